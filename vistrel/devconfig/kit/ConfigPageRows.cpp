/*
 * Holds a compile-time table that maps each configuration code to its button, toast names and
 * answer check. The table is sorted by code, and rowsWhole verifies order and completeness during
 * the build, so a faulty row stops compilation instead of showing up at run time. Callers get at
 * it through rows() for the whole table or rowOf() for one code; both hand out pointers into
 * static storage, which stay valid for the program's life and need no freeing.
 */
#include "ConfigPageRows.h"

#include <QtGlobal>

namespace configpages {

namespace {

namespace t = tesraconfig;

constexpr Answer kChecked = Answer::RecordLength;
constexpr Answer kAny = Answer::AnyLength;
// A translated name needs NAME around its text in the row as well, or the translation tools do not
// collect it.
constexpr Names kTr = Names::Translated;
constexpr Names kAsIs = Names::Verbatim;

// Leaves the literal unchanged and only marks it for extraction; the translation happens at run
// time in pageName. The context string has to stay the class whose tr() is called there, otherwise
// the lookup finds nothing and the source text is shown.
#define NAME(text) QT_TRANSLATE_NOOP("CConfigPageBase", text)

// Function buttons (the window's function ids) of the pages.
enum : int {
    kPanel = 0,
    // Many rows share this button, so `function` does not identify a row; only the code does.
    kNetwork = 17,
    kEncode = 18,
    kPtz = 19,
    kCamera = 20,
    kUart = 21,
    kException = 22,
    kVideoDetect = 23,
    kVideoAnalyse = 24,
    kFaceMotion = 25,
    kParking = 26,
    // Some of these names also exist in tesraconfig with another meaning: in `{ t::kAlarmIn,
    // kAlarmIn, ... }` the first is the configuration code and the second this button id. Both end
    // up as int, so the compiler does not notice a mix-up.
    kAlarmIn = 27,
    kAlarmOut = 28,
    kIntelligent = 29,
    kDisk = 30,
    kRecord = 31,
    kSnap = 32,
    kSystem = 33,
    kVersion = 34,
    // Of this button's codes only kUserManage has a toast name, and just for a failed read; a save
    // result of it starts without a page name.
    kUsers = 36,
    kDefault = 37,
    // The kExportConfig row reads as "Export Config" when a read fails and as "Import Config" for
    // a save result. The file codes 359 and 360 have one of these names each and leave the other
    // empty.
    kMore = 38,
    kDigitalChannel = 40,
    kChannelMode = 41,
    kChannelStatus = 42,
    kOverlay = 44,
    kSnapSchedule = 53,
    kHumanDetect = 55,
    kCarShape = 56,
};

// clang-format off
constexpr Row kTable[] = {
    { t::kSystemFunction, kPanel, "", "", kTr, kChecked },
    { t::kSystemVersion, kVersion, "", "", kTr, kChecked },
    { t::kNetCommon, kNetwork, "TCP/IP", "TCP/IP", kAsIs, kChecked },
    { t::kNetDas, kNetwork, NAME("DAS"), NAME("DAS"), kTr, kChecked },
    { t::kNetCloud, kNetwork, NAME("Cloud"), NAME("Cloud"), kTr, kChecked },
    { t::kNetEmail, kNetwork, NAME("Email"), NAME("Email"), kTr, kChecked },
    { t::kNetFtp, kNetwork, "FTP", "FTP", kAsIs, kChecked },
    { t::kNetDdns, kNetwork, "DDNS", "DDNS", kAsIs, kChecked },
    { t::kNetPppoe, kNetwork, NAME("PPPoE"), NAME("PPPoE"), kTr, kChecked },
    { t::kNetRtsp, kNetwork, NAME("RTSP"), NAME("RTSP"), kTr, kChecked },
    { t::kNetIpFilter, kNetwork, "", "", kTr, kChecked },
    { t::kNetNtp, kNetwork, "", "", kTr, kChecked },
    { t::kNetPemra, kNetwork, "", "", kTr, kChecked },
    { t::kNet3g, kNetwork, "", "", kTr, kChecked },
    { t::kNetMobile, kNetwork, "", "", kTr, kChecked },
    { t::kNetUpnp, kNetwork, "", "", kTr, kChecked },
    { t::kNetWifi, kNetwork, "", "", kTr, kChecked },
    { t::kWifiDevices, kNetwork, "", "", kTr, kChecked },
    { t::kNetAlarmCenter, kNetwork, "", "", kTr, kChecked },
    { t::kNetPms, kNetwork, "", "", kTr, kChecked },
    { t::kNetPhoneMsg, kNetwork, "", "", kTr, kChecked },
    { t::kNetPhoneMms, kNetwork, "", "", kTr, kChecked },
    { t::kNetDomainServer, kNetwork, "", "", kTr, kChecked },
    { t::kNetGodEye, kNetwork, "", "", kTr, kChecked },
    { t::kNetKeyboard, kNetwork, "", "", kTr, kChecked },
    { t::kNetLocalSdkPlatform, kNetwork, "", "", kTr, kChecked },
    { t::kNetSpvmn, kNetwork, "", NAME("SPVMN"), kTr, kChecked },
    { t::kNetVpn, kNetwork, "", "", kTr, kChecked },
    { t::kNetIpv6, kNetwork, "", "", kTr, kChecked },
    { t::kNetTutk, kNetwork, "", "", kTr, kAny },
    { t::kDiskInfo, kDisk, "", "", kTr, kChecked },
    { t::kRecordConfig, kRecord, "", NAME("Record Config"), kTr, kChecked },
    { t::kSnapshotConfig, kSnap, "", "", kTr, kChecked },
    { t::kGeneralConfig, kSystem, NAME("System"), NAME("System"), kTr, kChecked },
    { t::kResumeDefault, kDefault, "", "", kTr, kChecked },
    // A failed read names the channel: "Channel <n> Encode".
    { t::kEncodeConfig, kEncode, NAME("Encode"), NAME("Encode"), kTr, kChecked },
    { t::kOutputMode, kOverlay, "", "", kTr, kChecked },
    { t::kEncodeSnapshot, kEncode, "", "", kTr, kChecked },
    { t::kPtzConfig, kPtz, NAME("PTZ"), NAME("PTZ"), kTr, kChecked },
    { t::kCameraParam, kCamera, NAME("Camera"), NAME("Camera"), kTr, kChecked },
    { t::kAbnormalAlarm, kException, NAME("Exception"), NAME("Exception"), kTr, kChecked },
    { t::kMotionAlarm, kVideoDetect, NAME("Motion Detect"), NAME("Motion Detect"), kTr, kChecked },
    { t::kShelterAlarm, kVideoDetect, NAME("Camera Masking"), NAME("Camera Masking"), kTr, kChecked },
    { t::kVideoLossAlarm, kVideoDetect, NAME("Video Loss Detect"), NAME("Video Loss Detect"), kTr, kChecked },
    { t::kAlarmIn, kAlarmIn, "", "", kTr, kChecked },
    { t::kAlarmOut, kAlarmOut, "", "", kTr, kChecked },
    { t::kUserManage, kUsers, NAME("User Manager"), "", kTr, kChecked },
    { t::kUserManageReload, kUsers, "", "", kTr, kChecked },
    { t::kDigitChannel, kDigitalChannel, "", "", kTr, kChecked },
    { t::kRemoteChannelInfo, kDigitalChannel, "", "", kTr, kChecked },
    { t::kUartConfig, kUart, NAME("UART"), NAME("UART"), kTr, kChecked },
    { t::kAutoMaintain, kMore, NAME("Config"), NAME("Auto Maintain"), kTr, kChecked },
    { t::kExportConfig, kMore, NAME("Export Config"), NAME("Import Config"), kTr, kChecked },
    { t::kDecoderState, kChannelStatus, "", "", kTr, kChecked },
    { t::kChannelMode, kChannelMode, "", "", kTr, kAny },
    { t::kPlateCheck, kIntelligent, "", "", kTr, kChecked },
    { t::kBlurCheck, kIntelligent, "", "", kTr, kChecked },
    { t::kFaceCheck, kIntelligent, "", "", kTr, kChecked },
    { t::kSafeQuestion, kUsers, "", "", kTr, kAny },
    { t::kVideoAnalyse, kVideoAnalyse, NAME("Video Intelligent Analyse"), NAME("Video Intelligent Analyse"), kTr,
        kChecked },
    { t::kSerialTrans, kNetwork, "", "", kTr, kAny },
    { t::kSnapSchedule, kSnapSchedule, "", "", kTr, kChecked },
    { t::kHumanDetect, kHumanDetect, "", "", kTr, kChecked },
    { kHumanMotionDetect, kPanel, NAME("Human Motion Detect"), NAME("Human Motion Detect"), kTr, kAny },
    { t::kFaceMotionCheck, kFaceMotion, NAME("Face Detect"), NAME("Face Detect"), kTr, kAny },
    { t::kParkingDetect, kParking, "", "", kTr, kAny },
    { kExportConfigFile, kMore, NAME("Export Config"), "", kTr, kAny },
    { kImportConfigFile, kMore, "", NAME("Import Config"), kTr, kAny },
    { t::kCarShapeDetect, kCarShape, NAME("CarShape Detect"), NAME("CarShape Detect"), kTr, kChecked },
};
// clang-format on

#undef NAME

// Taken from the array itself, so a new row is counted and checked without a further edit.
constexpr std::size_t kCount = sizeof(kTable) / sizeof(kTable[0]);

// Every row is whole: both names given (maybe empty), the names' kind and
// the answer check chosen; one row a code, by code.
constexpr bool rowsWhole()
{
    for (std::size_t i = 0; i < kCount; ++i) {
        const Row &row = kTable[i];
        // A row written with fewer fields is zero-filled: missing names become null and missing
        // enumerators become Unset, the first value of both enums. This test catches either case,
        // which is why Unset has to stay first.
        if (!row.readName || !row.saveName || row.names == Names::Unset || row.answer == Answer::Unset)
            return false;
        // The comparison with the previous row is `>=`, so it rejects duplicates as well as wrong
        // order: 303 followed by 359 passes, while 303 after 303 or 303 after 359 fails.
        if (i > 0 && kTable[i - 1].code >= row.code)
            return false;
    }
    return true;
}
// A new row has to go in at its sorted place, not at the end: a code 340, for example, belongs
// after the row of 303 and before that of 359.
static_assert(rowsWhole(), "every configuration code's row is whole, one row a code, by code");

} // namespace

RowList rows()
{
    // Only a pointer and a count are returned; the rows are not copied.
    return RowList { kTable, kCount };
}

const Row *rowOf(int code)
{
    // A linear scan that stops at the first match, which is also the only one because the codes
    // strictly increase. Callers have to test for null, as readName and saveName do before they
    // touch the names.
    for (const Row &row : kTable) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

} // namespace configpages
