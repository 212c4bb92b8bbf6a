/*
 * Ties each configuration function id to its page class, two yes-or-no rules and, for all ids but
 * one, a button with its group, icon and texts. The whole set is one constant table, handed out
 * complete through rows() or a row at a time through rowOf(). The rules are captureless lambdas or
 * plain functions that judge only the Facts passed to them, so nothing here holds state between
 * calls. Conditions that several rows share sit in small helpers above the table. Button texts are
 * stored untranslated, marked for the CDeviceConfigWidget context, so they need translating where
 * they are shown. The compiler checks the shape of the rows before anything runs.
 */
#include "ConfigFunctions.h"

#include "devconfig/alarm/CAlarmInputConfig.h"
#include "devconfig/alarm/CAlarmOutputConfig.h"
#include "devconfig/alarm/CVideoDetectConfig.h"
#include "devconfig/analysis/CCameraParamConfig.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/CPTZConfig.h"
#include "devconfig/analysis/CVideoAnalyseConfig.h"
#include "devconfig/channels/CAIBox.h"
#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CDigitalChannelStatusConfig.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "devconfig/maintenance/CSystemConfig.h"
#include "devconfig/maintenance/CSystemVersion.h"
#include "devconfig/maintenance/CUserManagerConfig.h"
#include "devconfig/network/CNetworkConfig.h"
#include "devconfig/network/cuartconfig.h"
#include "devconfig/record/CDiskConfig.h"
#include "devconfig/record/CRecordConfig.h"
#include "devconfig/record/CSnapConfig.h"
#include "devconfig/record/CSnapScheduleConfig.h"
#include "devconfig/smart/CCarParkingConfig.h"
#include "devconfig/smart/CCarShapeDetect.h"
#include "devconfig/smart/CDVRHumanDetect.h"
#include "devconfig/smart/CExceptionHandling.h"
#include "devconfig/smart/CFaceMotionDetectConfig.h"
#include "devconfig/smart/CIntelligentAlarmConfig.h"

namespace configfunctions {

// Fills a rule's place in the table and ignores its argument. What marks it is its address,
// because a real condition can return false as well. It sits outside the unnamed namespace, so
// other source files can name it and compare a row's rule with it.
bool keep(const Facts &)
{
    // Taken as an ordinary verdict this would be a no. Rows 33 and 17 use keep for one rule and
    // row 29 uses it for both, so running the rule without first comparing it with keep would read
    // as turning those rows down.
    return false;
}

namespace {

// Not a channel of a device that is no camera: the device's own pages.
bool deviceWide(const Facts &f)
{
    // Same as "no channel is picked, or it is a camera". The device itself passes, a camera passes
    // with or without channel set, and only a channel of a device that is not a camera fails.
    return !(f.channel && !f.ipc);
}

// Used negated in both rules of rows 30, 31, 32 and 53, so when it holds, the disk, record and
// both snapshot rows all answer no, whatever their other conditions say.
bool noDisk(const Facts &f)
{
    return f.A(133);
}

// A camera, or a channel with pictures of its own.
bool wideEncode(const Facts &f)
{
    // A camera passes at once. Otherwise channel must be set, and available counts only together
    // with A(147): with analog 4, ch 2 passes even when available is false, while ch 5 needs both
    // A(147) and available. The noSource fact is left out on purpose of the callers' needs, as
    // they combine it with this result in different ways.
    return f.ipc || (f.channel && ((f.A(147) && f.available) || f.ch < f.analog));
}

// The device with digital channels, or a digital channel.
bool channelSide(const Facts &f)
{
    // With analog 4 and digital 2, the device itself passes, ch 3 fails and ch 4 passes, as the
    // digital channels start right at analog. With analog 0, every ch from 0 up passes. Cameras
    // are not ruled out here; row 40 adds that test itself.
    return (!f.channel && f.digital > 0) || (f.channel && f.ch >= f.analog);
}

// clang-format off
constexpr Row kTable[] = {
    { 33, 3, "SystemConfig.png", "SystemConfig", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "System Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "System Config"), &CSystemConfig::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        keep },
    { 17, 3, "Network.png", "Network", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Network"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Network"), &CNetworkConfig::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        keep },
    { 18, 3, "EncodeConfig.png", "EncodeConfig", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Encode Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Encode Config"), &CEncodeConfig::staticMetaObject,
        [](const Facts &f) { return (f.channel && (f.A(147) || f.ch < f.analog)) || f.ipc; },
        [](const Facts &f) {
        // Stricter than the rule just before it, which lets a channel with A(147) through without
        // asking for available. Such a channel with ch at or above analog therefore passes that
        // rule but fails this one while available is false.
        const bool e = wideEncode(f);
        // The two tests of -1 split this into two cases. For ch -1 the answer depends on digital
        // alone: 0 gives yes even with noSource set, 8 gives no even for a camera. For any other
        // ch the last part is true, and the answer is e without noSource.
        return ((e && !f.noSource) || f.ch == -1) && !(f.ch == -1 && f.digital > 0);
    } },
    { 20, 3, "CameraParam.png", "CameraParam", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Camera Param"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Camera Param"), &CCameraParamConfig::staticMetaObject,
        [](const Facts &f) { return (f.A(158) && f.digital != 0) || f.ipc; },
        [](const Facts &f) { return ((f.A(158) && f.digital != 0 && !f.ipc && f.ch >= f.analog) || f.ipc) && f.channel && !f.noSource; } },
    { 44, 3, "OutputMode.png", "OutputMode", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Overlay"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Overlay"), &COutputModeConfig::staticMetaObject,
        keep,
        [](const Facts &f) { return !f.noSource; } },
    { 19, 3, "PTZConfig.png", "PTZConfig", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "PTZ Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "PTZ Config"), &CPTZConfig::staticMetaObject,
        [](const Facts &f) { return f.channel && f.analog != 0 && f.ch < f.analog && f.A(102); },
        [](const Facts &f) { return f.analog != 0 && f.ch < f.analog && f.A(102) && !f.noSource; } },
    { 21, 3, "Network.png", "Network", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "UART Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "UART Config"), &cuartconfig::staticMetaObject,
        [](const Facts &f) { return f.A(103) && (!f.channel || f.ipc); },
        [](const Facts &f) { return f.A(103) && (!f.channel || f.ipc); } },
    { 34, 3, "VersionInfo.png", "VersionInfo", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Version Info"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Version Info"), &CSystemVersion::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        keep },
    { 23, 4, "VideoDetect.png", "VideoDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Video Detect"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Video Detect"), &CVideoDetectConfig::staticMetaObject,
        [](const Facts &f) { return !f.smart(); },
        [](const Facts &f) { return wideEncode(f) ? !f.smart() && f.videoDetect() && (!f.noSource || f.ch == -1) : !f.smart() && f.ch == -1; } },
    { 52, 4, "VideoDetect.png", "VideoDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Smart alert"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Smart alert"), &CVideoDetectConfig::staticMetaObject,
        [](const Facts &f) { return f.smart(); },
        [](const Facts &f) { return wideEncode(f) ? f.smart() && f.videoDetect() && (!f.noSource || f.ch == -1) : f.smart() && f.ch == -1; } },
    { 22, 4, "ExceptionHandling.png", "ExceptionHandling", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Abnormality"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Exception Handling"), &CExceptionHandling::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        keep },
    { 24, 4, "AlarmInfoVideoAnalyse.png", "AlarmInfoVideoAnalyse", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Video Analysis"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Video Analysis"), &CVideoAnalyseConfig::staticMetaObject,
        [](const Facts &f) { return (f.A(29) || f.A(23)) && f.channel && f.alarmOut > 0; },
        [](const Facts &f) { return (f.A(29) || f.A(23)) && f.channel && f.alarmOut >= 0; } },
    { 55, 4, "HumanMotionDetect.png", "HumanMotionDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Human Detect"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Human Detect"), &CDVRHumanDetect::staticMetaObject,
        [](const Facts &f) { return f.A(35); },
        [](const Facts &f) { return f.A(35) && (!f.noSource || f.ch == -1); } },
    { 56, 4, "CarShapeDetect.png", "CarShapeDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "CarShape Detect"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "CarShape Detect"), &CCarShapeDetect::staticMetaObject,
        [](const Facts &f) { return f.A(229) && f.ch < f.analog && f.analog > 0; },
        [](const Facts &f) { return f.A(229) && f.ch < f.analog && f.analog > 0 && (!f.noSource || f.ch == -1); } },
    { 25, 4, "FaceMotionDetect.png", "FaceMotionDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Face Detect"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Face Detect"), &CFaceMotionDetectConfig::staticMetaObject,
        [](const Facts &f) { return f.A(206) && f.A(40) && f.channel && !f.ipc; },
        [](const Facts &f) { return f.A(206) && f.A(40) && f.channel && !f.noSource && !f.ipc; } },
    { 26, 4, "LicensePlateDetect.png", "LicensePlateDetect", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "License Plate Detect"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "License Plate Detect"), &CCarParkingConfig::staticMetaObject,
        [](const Facts &f) { return f.A(195) && f.channel && f.ch < f.analog; },
        [](const Facts &f) { return f.A(195) && f.channel && !f.noSource && f.ch < f.analog; } },
    { 27, 4, "AlarmIn.png", "AlarmIn", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Alarm Input"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Alarm Input"), &CAlarmInputConfig::staticMetaObject,
        [](const Facts &f) { return (f.A(16) || f.A(17)) && (f.channel || f.ipc) && (f.alarmIn > f.ch || (f.alarmIn < f.ch && f.ch >= f.analog)); },
        [](const Facts &f) { return wideEncode(f) && (f.A(16) || f.A(17)) && (f.channel || f.ipc) && (f.alarmIn > f.ch || f.ch >= f.analog) && !f.noSource; } },
    { 28, 4, "AlarmOut.png", "AlarmOut", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Alarm Output"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Alarm Output"), &CAlarmOutputConfig::staticMetaObject,
        [](const Facts &f) { return f.A(16) && (!f.channel || f.ipc) && f.alarmOut > 0; },
        [](const Facts &f) { return f.A(16) && (!f.channel || f.ipc) && f.alarmOut > 0 && !f.noSource; } },
    { 30, 5, "DiskManager.png", "DiskManager", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Disk Manager"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Disk Manager"), &CDiskConfig::staticMetaObject,
        [](const Facts &f) { return (!f.channel || f.ipc) && !noDisk(f); },
        [](const Facts &f) { return (!f.channel || f.ipc) && !noDisk(f); } },
    { 31, 5, "RecordSettings.png", "RecordSettings", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Record Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Record Config"), &CRecordConfig::staticMetaObject,
        [](const Facts &f) { return !noDisk(f); },
        [](const Facts &f) { return !noDisk(f); } },
    { 32, 5, "Pictures.png", "Pictures", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Snap Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Snap Config"), &CSnapConfig::staticMetaObject,
        [](const Facts &f) { return !noDisk(f) && (f.channel || f.ipc || !f.A(176)); },
        [](const Facts &f) { return f.A(2) && f.analog != 0 && !f.noSource && !f.A(176) && !noDisk(f); } },
    { 53, 5, "Pictures.png", "Pictures", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Snap Config"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Snap Config"), &CSnapScheduleConfig::staticMetaObject,
        [](const Facts &f) { return !noDisk(f) && (f.channel || f.ipc || f.A(176)); },
        [](const Facts &f) { return !f.noSource && f.A(176) && !noDisk(f); } },
    { 40, 6, "DigitalChannel.png", "DigitalChannel", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Digital Channel"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Digital Channel"), &CDigitalChannelConfig::staticMetaObject,
        [](const Facts &f) { return !f.ipc; },
        [](const Facts &f) { return channelSide(f) && !f.ipc; } },
    { 41, 6, "ChannelMode.png", "ChannelMode", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Channel Mode"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Channel Mode"), &CChannelModeConfig::staticMetaObject,
        [](const Facts &f) { return !f.ipc; },
        [](const Facts &f) { return !f.channel && !f.ipc && !f.noSource; } },
    { 42, 6, "ChannelStatus.png", "ChannelStatus", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Channel Status"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Channel Status"), &CDigitalChannelStatusConfig::staticMetaObject,
        [](const Facts &f) { return !f.ipc; },
        [](const Facts &f) { return channelSide(f); } },
    { 36, 6, "DeviceUserManager.png", "DeviceUserManager", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "User Manager"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "User Manager"), &CUserManagerConfig::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        [](const Facts &f) { return (!f.channel || f.ipc) && !f.noSource; } },
    { 37, 6, "Default.png", "Default", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Default"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "Default"), &CResumeDefaultConfig::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        [](const Facts &f) { return (!f.channel || f.ipc) && !f.noSource; } },
    { 38, 6, "MoreFunction.png", "MoreFunction", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "More"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "More"), &COtherToolFunctionConfig::staticMetaObject,
        [](const Facts &f) { return deviceWide(f); },
        [](const Facts &f) { return (!f.channel || f.ipc) && !f.noSource; } },
    { 43, 6, "AIBOX.png", "AIBOX", QT_TRANSLATE_NOOP("CDeviceConfigWidget", "AIBOX"),
        QT_TRANSLATE_NOOP("CDeviceConfigWidget", "AIBOX"), &CAIBox::staticMetaObject,
        [](const Facts &f) { return f.A(227) && (!f.channel || f.ipc); },
        [](const Facts &f) { return f.A(227) && (!f.channel || f.ipc) && !f.noSource; } },
    // The intelligent alarm pages: no button of their own.
    { 29, 0, nullptr, nullptr, nullptr, nullptr, &CIntelligentAlarmConfig::staticMetaObject,
        keep,
        keep },
};
// clang-format on

constexpr std::size_t kCount = sizeof(kTable) / sizeof(kTable[0]);

// Every row is whole: its page, both rules (keep where the moment leaves the
// button as it is), a button in a group or none at all; one row a function.
constexpr bool rowsWhole()
{
    // Walks by index rather than by range, because the duplicate check below needs to know which
    // rows came earlier.
    for (std::size_t i = 0; i < kCount; ++i) {
        const Row &row = kTable[i];
        // Applies to row 29 too, although it has no button. A user of the table can call both
        // rules of any row without a null test, so a rule with nothing to decide has to be keep,
        // not nullptr.
        if (!row.page || !row.onBinding || !row.onAnswer)
            return false;
        // True only when all four parts are there. False does not mean there is no button: a row
        // with just an icon also gives false, which is why the group 0 case below tests each part
        // by itself.
        const bool button = row.icon && row.name && row.text && row.tip;
        // Group 0 must have none of the four parts, so row 29 passes and a group 0 row with only
        // an icon fails. Any other row needs a group from 3 to 6 and a complete button; groups 1,
        // 2, 7 or a negative one fail. A new group needs these bounds widened.
        if (row.group == 0 ? row.icon || row.name || row.text || row.tip : row.group < 3 || row.group > 6 || !button)
            return false;
        // Compares each pair of rows once, and does nothing for the first row. The ids are not in
        // ascending order (33, 17, 18, 20, 44), so looking at neighbours alone would miss a
        // repeat.
        for (std::size_t j = 0; j < i; ++j) {
            // Only the id has to be unique. Rows 23 and 52 share a page class, and rows 17 and 21
            // share an icon and a name, so none of those can serve as a key to a row.
            if (kTable[j].function == row.function)
                return false;
        }
    }
    return true;
}
// A half-filled row or a repeated id stops the build here, so the lookups below need no checks of
// their own. Only the shape is tested: the rules are not called, and a wrong condition still
// compiles.
static_assert(rowsWhole(), "every function's row is whole, one row a function");

} // namespace

// Gives the rows in table order: groups 3, 4, 5 and 6, then the group 0 row. That last row has
// null icon, name and texts, so a caller making buttons has to skip it.
RowList rows()
{
    // The count comes from the size of the array, so a new row is included without a second edit.
    // The table has static storage and stays valid for the whole run.
    return RowList { kTable, kCount };
}

// Finds a row by a plain search from the top. A result that is not null does not promise a button:
// id 29 finds a row whose texts are null.
const Row *rowOf(int function)
{
    // The loop variable must stay a reference. Its address is returned, and with a copy the caller
    // would get a pointer to a local that is already gone.
    for (const Row &row : kTable) {
        // The first match is the only one, as the check above has ruled out repeated ids.
        if (row.function == function)
            return &row;
    }
    // Reached for an id without a row, such as 35, so callers must test the result before using
    // it.
    return nullptr;
}

} // namespace configfunctions
