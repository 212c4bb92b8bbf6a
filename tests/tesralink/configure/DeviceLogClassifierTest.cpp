// The classification of a device's raw log entries into category, sub-code,
// name and info.
#include "modules/DeviceLogClassifier.h"
#include "TesraLink.h"

#include <gtest/gtest.h>

#include <string>

// Each table row pairs a type word and a text with the four fields the classifier must fill. The
// two event rows write their sub-code as a sum, 15 + 3 = 18 and 30 + 9 = 39.
TEST(DeviceLogClassifier, ClassifiesByTypeWordAndText)
{
    struct Case
    {
        const char *type;
        const char *text;
        // Compared with the record's SubType, while subCode below is compared with Extra.
        int category;
        int subCode;
        const char *name;
        const char *info;
    } cases[] = {
        { "LogIn", "admin Network", 6, 0, "", "admin Network" },
        { "LogIn", "admin,Network", 6, 0, "admin", "Network" },
        { "LogIn", "admin,205", 6, 0, "admin", "Userislocked!" },
        { "LogOut", "admin,Network", 6, 1, "admin", "LogOut" },
        { "FileSearch", "2024-01-02 03:04:05, 7, A", 7, 1, "", "SearchAlarm" },
        { "FileSearch", "2024-01-02 03:04:05, 7, ?", 7, 1, "", "SearchAll" },
        { "FileSearch", "not a search,x", 7, 1, "not a search", "x" },
        { "FileAccess", "Download,ch1", 7, 2, "Download", "Download" },
        { "FileAccessError", "Write", 7, 0, "", "IWriteFileFailed" },
        { "SaveConfig", "admin:General.General", 2, 0, "admin", ":General.General" },
        { "ShutDown", "Abnormal[3]", 1, 0, "", "Abnormal" },
        { "ShutDown", "Normal[3]", 1, 0, "", "Normal" },
        { "NatServer", "Update host ip 1.2.3.4", 1, 10, "&Update host ip", "" },
        { "EventStop", "MotionDetect 2", 4, 15 + 3, "", " 2" },
        { "EventLatch", "NetAbort", 4, 30 + 9, "", "" },
        { "Record", "Timing,ch2", 5, 1, "", "ch2" },
        { "Record", "Timing", 5, 0, "", "" },
        { "DiskOver", "x", 3, 2, "", "DiskOver" },
        { "Mystery", "a,b", 8, 0, "a", "b" },
        // "%" never acts as a format: it is removed.
        { "Reboot", "%s%n100%", 1, 6, "", "sn100" },
    };
    for (const Case &c : cases) {
        // The rows share the same EXPECT lines, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.type) + " / " + c.text);
        // A fresh zeroed record for each row, so nothing carries over from the row before.
        Tesra_LogInfo record {};
        ClassifyDeviceLogEntry(c.type, c.text, &record);
        EXPECT_EQ(record.SubType, c.category);
        EXPECT_EQ(record.Extra, c.subCode);
        EXPECT_STREQ(record.DeviceName, c.name);
        EXPECT_STREQ(record.Text, c.info);
    }
}

TEST(DeviceLogClassifier, LongTextsAreCutToTheirFields)
{
    // The comma parts the text, so 100 characters head for DeviceName and 400 for Text.
    const std::string longName(100, 'n');
    const std::string text = longName + "," + std::string(400, 'i');
    Tesra_LogInfo record {};
    ClassifyDeviceLogEntry("Mystery", text.c_str(), &record);
    // std::string stops at the first zero byte, so a length of sizeof - 1 shows two things at
    // once: the field is filled as far as it can be, and its last byte is still the terminator.
    EXPECT_EQ(std::string(record.DeviceName).size(), sizeof(record.DeviceName) - 1);
    EXPECT_EQ(std::string(record.Text).size(), sizeof(record.Text) - 1);
}
