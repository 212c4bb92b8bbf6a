// The device log's entry texts, the export registry's files and tokens, and
// the log storage dialog's check boxes.
#include "logs/CDeviceLogExport.h"
#include "logs/CLogInfoDevice.h"
#include "logs/CLogStorage.h"

#include "CSmallDisk.h"
#include "CTestHost.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One call of parseLogInfo and the two texts it must return. The table is read by a single pass
// and later by two threads at once, so its rows stay const.
struct TextCase
{
    // Selects the type name. Groups 1 to 7 have one; 0, 8 and -1 lie outside that range, and both
    // texts then come back empty whatever the code and detail are.
    int group;
    // Selects the remark within the group. An alarm code packs two values: 16 is 1 x 15 + 1, the
    // second action with the second kind, and 45 is 3 x 15 + 0, an action without a name, which
    // leaves empty brackets in the remark.
    int code;
    // Goes into many remarks as it stands, unless the group knows the exact word: "GUISet" becomes
    // "GUI", while "guiset" differs in case and passes unchanged. Some codes ignore it, such as
    // 1/3 with its fixed "Recover Time".
    const char *detail;
    const char *type;
    // Empty for a code the group has no text for, as in 2/1. The type is still filled in then, so
    // the two fields have to be checked apart.
    const char *remark;
};

// Every row of the vocabulary, and the edges around it.
const TextCase kCases[] = {
    // SystemManager
    { 1, 0, "Abnormal", "SystemManager", "[Shut Down]Abnormal" },
    { 1, 1, "TimeChanged", "SystemManager", "[Time Changed]Check Time" },
    { 1, 1, "manual", "SystemManager", "[Time Changed]manual" },
    { 1, 2, "TimeChanged", "SystemManager", "[Modify Time]TimeChanged" },
    { 1, 3, "x", "SystemManager", "Recover Time" },
    { 1, 4, "ServerError", "SystemManager", "[NTP]Server Error" },
    { 1, 4, "ok", "SystemManager", "[NTP]ok" },
    { 1, 5, "admin", "SystemManager", "[Clear Log]admin" },
    { 1, 6, "admin", "SystemManager", "" },
    { 1, 7, "v2", "SystemManager", "[Upgrade]v2" },
    { 1, 8, "UpdateFailed", "SystemManager", "[Update]UpdateFailed" },
    { 1, 9, "t", "SystemManager", "[Set Time]t" },
    { 1, 10, "n", "SystemManager", "[Nat Server]n" },
    { 1, 11, "s", "SystemManager", "[Save System State]s" },
    { 1, 12, "s", "SystemManager", "" },
    { 1, -1, "s", "SystemManager", "" },
    // ConfigOperation
    { 2, 0, "GUISet", "ConfigOperation", "[Save Config]GUI" },
    { 2, 0, "NetCommon", "ConfigOperation", "[Save Config]NetCommon" },
    { 2, 0, "Play", "ConfigOperation", "[Save Config]Play Back" },
    { 2, 0, "VideoWidget", "ConfigOperation", "[Save Config]Video Widget" },
    { 2, 0, "VideoColor", "ConfigOperation", "[Save Config]Video Color" },
    { 2, 0, "OSDInfo", "ConfigOperation", "[Save Config]OSD Info" },
    { 2, 0, "BlindDetect", "ConfigOperation", "[Save Config]Camera Masking" },
    { 2, 0, "LossDetect", "ConfigOperation", "[Save Config]Loss Detect" },
    { 2, 0, "AlarmOut", "ConfigOperation", "[Save Config]Alarm Out" },
    { 2, 0, "LocalAlarm", "ConfigOperation", "[Save Config]Local Alarm" },
    { 2, 0, "Wifi", "ConfigOperation", "[Save Config]Wifi" },
    { 2, 0, "ClearDriver", "ConfigOperation", "[Save Config]Clear Driver" },
    { 2, 0, "NetIPConflict", "ConfigOperation", "[Save Config]NetIP Conflict" },
    { 2, 0, "StorageLowSpace", "ConfigOperation", "[Save Config]Storage Low Space" },
    { 2, 0, "StorageFailure", "ConfigOperation", "[Save Config]Storage Failure" },
    { 2, 0, "TranCommData", "ConfigOperation", "[Save Config]TranCommData" },
    { 2, 0, "guiset", "ConfigOperation", "[Save Config]guiset" },
    { 2, 0, "Unheard", "ConfigOperation", "[Save Config]Unheard" },
    { 2, 1, "GUISet", "ConfigOperation", "" },
    // StorageManager
    { 3, 0, "d", "StorageManager", "[Set Driver]d" },
    { 3, 1, "d", "StorageManager", "[ClearDriver]d" },
    { 3, 2, "d", "StorageManager", "Disk Over" },
    { 3, 3, "d", "StorageManager", "[Disk Changed]d" },
    { 3, 4, "d", "StorageManager", "[Disk Error]d" },
    { 3, 5, "d", "StorageManager", "" },
    // AlarmEvent: code = action x 15 + kind
    { 4, 0, "1", "AlarmEvent", "[Event Start]Local Alarm1 Channel" },
    { 4, 3, "2", "AlarmEvent", "[Event Start]Motion Detect2 Channel" },
    { 4, 16, "3", "AlarmEvent", "[Event Stop]Alarm Net3 Channel" },
    { 4, 21, "", "AlarmEvent", "[Event Stop]Video Split" },
    { 4, 37, "", "AlarmEvent", "[Event Latch]Storage Failure" },
    { 4, 27, "", "AlarmEvent", "[Event Stop]Video Analyse Channel" },
    { 4, 14, "4", "AlarmEvent", "[Event Start]Face Detection4 Channel" },
    { 4, 45, "1", "AlarmEvent", "[]Local Alarm1 Channel" },
    { 4, -1, "1", "AlarmEvent", "" },
    // RecordOperation: the detail never shows
    { 5, 0, "x", "RecordOperation", "[Record]Manual Record" },
    { 5, 1, "x", "RecordOperation", "[Record]Timing Record" },
    { 5, 2, "x", "RecordOperation", "[Record]Close Record" },
    { 5, 3, "x", "RecordOperation", "[Record]Unknown" },
    { 5, 4, "x", "RecordOperation", "" },
    // UserManager
    { 6, 0, "admin", "UserManager", "[Login]admin" },
    { 6, 1, "admin", "UserManager", "Logout" },
    { 6, 2, "a", "UserManager", "[Restore]a" },
    { 6, 3, "a", "UserManager", "[Add User]a" },
    { 6, 4, "a", "UserManager", "[Modify User]a" },
    { 6, 5, "a", "UserManager", "[Delete User]a" },
    { 6, 6, "a", "UserManager", "[Modify Password]a" },
    { 6, 7, "a", "UserManager", "[Add Group]a" },
    { 6, 8, "a", "UserManager", "[Delete Group]a" },
    { 6, 9, "a", "UserManager", "[Modify Group]a" },
    { 6, 10, "a", "UserManager", "" },
    // FileAccess
    { 7, 0, "f", "FileAccess", "[File Access Error]f" },
    { 7, 1, "f", "FileAccess", "[File Search]f" },
    { 7, 2, "f", "FileAccess", "[File Access]f" },
    { 7, 3, "f", "FileAccess", "" },
    // Groups without a name
    { 0, 0, "x", "", "" },
    { 8, 1, "x", "", "" },
    { -1, 1, "x", "", "" },
};

} // namespace

// Runs the table in order on one thread and goes on after a mismatch, so one run reports each row
// that differs.
TEST(DeviceLogText, EveryRowAndItsEdges)
{
    EnsureTestApplication();
    for (const TextCase &c : kCases) {
        const CLogInfoDevice::LogText text = CLogInfoDevice::parseLogInfo(c.group, c.code, QString::fromUtf8(c.detail));
        // The detail is part of the message because group and code alone don't name a row: 2/0
        // occurs many times.
        EXPECT_EQ(text.type.toStdString(), c.type) << c.group << "/" << c.code << " " << c.detail;
        EXPECT_EQ(text.remark.toStdString(), c.remark) << c.group << "/" << c.code << " " << c.detail;
    }
}

TEST(DeviceLogText, NothingCarriesOverAndThreadsDoNotMeet)
{
    EnsureTestApplication();
    // An entry without a remark after one with a remark.
    EXPECT_FALSE(CLogInfoDevice::parseLogInfo(1, 5, QStringLiteral("admin")).remark.isEmpty());
    // Group 1 code 6 has no remark, so a text kept from the call before, "[Clear Log]admin", would
    // show up here.
    EXPECT_TRUE(CLogInfoDevice::parseLogInfo(1, 6, QStringLiteral("admin")).remark.isEmpty());
    // Group 9 has no name; a type left over from the calls before would read "SystemManager".
    EXPECT_TRUE(CLogInfoDevice::parseLogInfo(9, 0, QStringLiteral("admin")).type.isEmpty());

    // Both threads add to this one count, so it has to be atomic.
    std::atomic<int> wrong { 0 };
    // Walks the whole table 300 times, starting at the given row. Each result is compared with its
    // own row, so a text that the other thread's call had left in shared storage would count as
    // wrong.
    auto run = [&wrong](int offset) {
        for (int round = 0; round < 300; ++round) {
            for (size_t i = 0; i < std::size(kCases); ++i) {
                // The modulo wraps round at the end of the table, so each row is still visited
                // once a round whatever the offset.
                const TextCase &c = kCases[(i + size_t(offset)) % std::size(kCases)];
                const CLogInfoDevice::LogText text
                    = CLogInfoDevice::parseLogInfo(c.group, c.code, QString::fromUtf8(c.detail));
                if (text.type != QString::fromUtf8(c.type) || text.remark != QString::fromUtf8(c.remark))
                    ++wrong;
            }
        }
    };
    std::thread a(run, 0);
    // Starting seven rows further on makes the threads ask for different texts: at i = 0 one wants
    // "[Shut Down]Abnormal" and the other "[Clear Log]admin". Equal rows would hide a mix-up.
    std::thread b(run, 7);
    a.join();
    b.join();
    // Read after both joins, when no thread can still add to it.
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// Builds an entry for the export callback, with the group in SubType and the code in Extra. The
// time is fixed, so the expected files can spell out "2026-03-04 05:06:07".
Tesra_LogInfo Entry(int group, int code, const char *user, const char *text)
{
    Tesra_LogInfo entry;
    // Clearing the entry also supplies the closing zero, which strncpy leaves out when a text
    // reaches its limit.
    std::memset(&entry, 0, sizeof entry);
    entry.SubType = group;
    entry.Extra = code;
    entry.Year = 2026;
    entry.Month = 3;
    entry.Day = 4;
    entry.Hour = 5;
    entry.Minute = 6;
    entry.Second = 7;
    std::strncpy(entry.DeviceName, user, sizeof entry.DeviceName - 1);
    std::strncpy(entry.Text, text, sizeof entry.Text - 1);
    return entry;
}

// Reads without text mode, so "\r\n" is compared as written on each platform. A file that can't be
// opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DeviceLogExport, EachTokenWritesItsOwnQuotedFile)
{
    EnsureTestApplication();
    CTempHome home;
    CDeviceLogExport *registry = CDeviceLogExport::instance();
    // Made before the first callback, since a spy records only what is sent after its
    // construction.
    QSignalSpy results(registry, &CDeviceLogExport::exportResult);
    QString first;
    QString second;
    // Two exports in the same second get two files.
    const intptr_t a = registry->start(home.Path(), QStringLiteral("2026-01-01-00-00-00"), &first);
    const intptr_t b = registry->start(home.Path(), QStringLiteral("2026-01-01-00-00-00"), &second);
    // Zero means that no export was started, and the calls below would then test nothing.
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(QFileInfo(first).fileName(), "Device_Log_2026-01-01-00-00-00.csv");
    EXPECT_EQ(QFileInfo(second).fileName(), "Device_Log_2026-01-01-00-00-00_2.csv");

    const Tesra_LogInfo login = Entry(6, 0, "=cmd|' /C calc'!A0", "say \"hi\"");
    // Each call adds one row to the file of the token in its last argument. Both calls pass 2, yet
    // the rows are numbered 1 and 2, so the number is a count of the export's own rows and not
    // that argument.
    CDeviceLogExport::callback(&login, 2, a);
    CDeviceLogExport::callback(&login, 2, a);
    const Tesra_LogInfo reboot = Entry(1, 6, "-x", "");
    CDeviceLogExport::callback(&reboot, 1, b);
    // A null entry with -200 ends the export of this token alone; the other one keeps running.
    CDeviceLogExport::callback(nullptr, -200, a);
    // Late calls for a finished token and for one never handed out are dropped.
    CDeviceLogExport::callback(&login, 1, a);
    CDeviceLogExport::callback(&login, 1, 987654);
    CDeviceLogExport::callback(nullptr, -200, 987654);
    CDeviceLogExport::callback(&login, 1, 0);

    // Each field is quoted and a quote inside it is doubled. The user name begins with "=", which
    // a spreadsheet would take for a formula, so an apostrophe goes in front; the remark begins
    // with "[" and gets none.
    EXPECT_EQ(ReadAll(first),
        "\"No.\",\"Time\",\"UserName\",\"Type\",\"Remark\"\r\n"
        "\"1\",\"2026-03-04 05:06:07\",\"'=cmd|' /C calc'!A0\",\"UserManager\",\"[Login]say \"\"hi\"\"\"\r\n"
        "\"2\",\"2026-03-04 05:06:07\",\"'=cmd|' /C calc'!A0\",\"UserManager\",\"[Login]say \"\"hi\"\"\"\r\n");
    // Numbering starts at 1 again in the second file, "-" gets the apostrophe as well, and an
    // empty remark keeps its pair of quotes. This export is still running, so the row must reach
    // the file before the end call.
    EXPECT_EQ(ReadAll(second),
        "\"No.\",\"Time\",\"UserName\",\"Type\",\"Remark\"\r\n"
        "\"1\",\"2026-03-04 05:06:07\",\"'-x\",\"SystemManager\",\"\"\r\n");
    EXPECT_FALSE(registry->isRunning(a));
    EXPECT_TRUE(registry->isRunning(b));
    // The end call for the unknown token sends no signal, so the only result is the one for the
    // first token.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0).at(0).value<intptr_t>(), a);
    EXPECT_EQ(results.at(0).at(1).toInt(), -200);
    // Ends an export without an end call from the callback; the token is no longer running
    // afterwards.
    registry->finish(b);
    EXPECT_FALSE(registry->isRunning(b));

    // A folder that cannot take the file gives no token.
    QString missing;
    EXPECT_EQ(registry->start(home.Path() + QStringLiteral("/no/such/folder"), QStringLiteral("x"), &missing), 0);
}

// A full disk takes the header but not the lines: the export ends failed,
// never "success" with a cut file.
TEST(DeviceLogExport, LinesAFullDiskRefusesEndTheExportFailed)
{
    EnsureTestApplication();
    CSmallDisk disk("64k");
    // Mounting depends on the rights of whoever runs the test, so a refusal skips it instead of
    // failing it.
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    CDeviceLogExport *registry = CDeviceLogExport::instance();
    QSignalSpy results(registry, &CDeviceLogExport::exportResult);
    QString path;
    const intptr_t token = registry->start(disk.Path(), QStringLiteral("full"), &path);
    ASSERT_NE(token, 0);
    // Filled only after start(), so that the header is in place and the token is valid. On a disk
    // already full, start() itself could fail and no row would be tried.
    ASSERT_TRUE(disk.Fill());
    // More than the slack of the file's last block.
    const Tesra_LogInfo login = Entry(6, 0, "admin", QByteArray(100, 'x').constData());
    for (int i = 0; i < 100; ++i)
        CDeviceLogExport::callback(&login, 1, token);
    // The end call carries -200, the code of a complete export, but the rows refused before it
    // must decide the result.
    CDeviceLogExport::callback(nullptr, -200, token);
    // One result for the whole export: the refused rows don't each send their own.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), CDeviceLogExport::kWriteFailed);
    EXPECT_FALSE(registry->isRunning(token));
}

TEST(LogStorage, TheRecordSetsTheBoxesAndMemoryGovernsFlash)
{
    EnsureTestApplication();
    CLogStorage dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_LogStorageDlg");
    EXPECT_EQ(dialog.windowTitle(), "Log Storage Ctrl");
    // No device is set until setLogStorage names one.
    EXPECT_EQ(dialog.deviceId(), -1);
    struct Case
    {
        // The two bytes of a record in their order, memory first. Any value but 0 should tick its
        // box, which is why one row uses 2.
        char memory, flash;
        // Flash can be ticked and disabled at once, as with 0/1: memory off locks the box, but the
        // record's value still shows.
        bool memoryTicked, flashEnabled, flashTicked;
    };
    const Case cases[] = {
        { 0, 0, false, false, false },
        { 0, 1, false, false, true },
        { 1, 0, true, true, false },
        { 2, 1, true, true, true },
    };
    // One dialog takes the records in turn, so each has to undo the one before: after 0/1, the
    // record 1/0 must enable flash and untick it.
    for (const Case &c : cases) {
        const char record[2] = { c.memory, c.flash };
        dialog.setLogStorage(7, record);
        // The casts print the bytes as numbers; as plain char they would come out as control
        // characters.
        EXPECT_EQ(dialog.memoryCheck()->isChecked(), c.memoryTicked) << int(c.memory) << int(c.flash);
        EXPECT_EQ(dialog.flashCheck()->isEnabled(), c.flashEnabled) << int(c.memory) << int(c.flash);
        EXPECT_EQ(dialog.flashCheck()->isChecked(), c.flashTicked) << int(c.memory) << int(c.flash);
    }
    EXPECT_EQ(dialog.deviceId(), 7);

    dialog.show();
    // The last record, 2/1, left both boxes ticked, so this click turns memory off. Unlike a
    // record with memory 0, the click also drops the flash tick.
    dialog.memoryCheck()->click(); // off: flash off and disabled
    EXPECT_FALSE(dialog.memoryCheck()->isChecked());
    EXPECT_FALSE(dialog.flashCheck()->isEnabled());
    EXPECT_FALSE(dialog.flashCheck()->isChecked());
    dialog.memoryCheck()->click(); // on again: flash enabled, unticked
    EXPECT_TRUE(dialog.flashCheck()->isEnabled());
    // The tick lost with memory isn't brought back; flash has to be chosen again.
    EXPECT_FALSE(dialog.flashCheck()->isChecked());
}
