// The by-name keys of the device's ability record (config code 0): each of
// its bytes is the flag of one key of the device's "SystemFunction" answer,
// group by group in byte order. One table for the library, which fills the
// record from the answer, and the simulator, which answers by it, so a byte
// means the same flag on both sides.
//
// Header only, C++; it includes nothing but the record lengths.
#pragma once

#include "RecordLengths.h"

namespace tesraability {

// Maps each byte of the ability record to a key, purely through position. The name arrays hold the
// keys of one group each, and kGroups strings them together in record order, pairing each array
// with the "SystemFunction" member it belongs to and its length. A byte's index is therefore the
// sizes of all earlier groups plus the name's place in its own array: "DoubleStream" is byte 0 and
// "MultiChannel" byte 12. Inserting, removing or reordering a name shifts the meaning of bytes,
// and the compile-time checks at the end compare counts, not order.
inline constexpr const char *const kEncode[] = { "DoubleStream", "CombineStream", "SnapStream", "WaterMark",
    "IFrameRange", "LowBitRate", "SmartH264", "IntelligentEncode", "SmartH264Plus", "SmartH264V2", "CustomChnDAMode",
    "SmartEncodeDigital", "MultiChannel" };
// Bytes 13 to 42. The spellings, such as "HumanDection" and "LightContrl", are key text rather
// than labels, so tidying one would change the key it stands for.
inline constexpr const char *const kAlarm[] = { "MotionDetect", "BlindDetect", "LossDetect", "AlarmConfig", "NetAlarm",
    "NetIpConflict", "NetAbort", "StorageNotExist", "StorageLowSpace", "StorageFailure", "VideoAnalyze",
    "NetAbortExtend", "IPCAlarm", "Consumer433Alarm", "ConsumerRemote", "SerialAlarm", "NewVideoAnalyze", "PIRAlarm",
    "BlurCheck", "433Alarm", "PIRDetect", "HumanDection", "HumanDectionDVR", "HumanDectionNVR", "NewVideoAnalyze_digit",
    "HumanDectionNVRNew", "PEAInHumanPed", "FaceDetect", "HumanDVRSupportLevel", "LightContrl" };
// Bytes 43 to 99: the 13 and 30 names of the two groups before it put "NetIPFilter" at 43.
inline constexpr const char *const kNetServer[] = { "NetIPFilter", "NetDHCP", "NetDDNS", "NetEmail", "NetMutliCast",
    "NetNTP", "NetPPPoE", "NetDNS", "NetPemra", "Net3G", "NetMobile", "NetUPNP", "NetFTP", "NetWifi", "NetAlarmCenter",
    "NetPlatMega", "NetPlatXingWang", "NetPlatShiSou", "NetPlatVVEye", "NetRTSP", "NetPhoneShortMsg",
    "NetPhoneMultimediaMsg", "NetDAS", "NetLocalSdkPlatform", "NetGodEyeAlarm", "NetNat", "NetVPN", "NetKeyboard",
    "NetSPVMN", "NetPMS", "NetKaiCong", "MACProtocol", "ZelkHeartBeat", "MonitorPlatform", "NetAnJuP2P", "NetTUTKIOTC",
    "NetBaiduCloud", "NetMobileWatch", "NetBjlThy", "NetOpenVPN", "NATProtocol", "PlatFormGBeyes", "NetGlobalEyes",
    "NetDataLink", "NetWifiMode", "NetIPv6", "NetPMSV2", "Net4G", "NetSPVMNSIP", "RTMP", "IPAdaptive",
    "OnvifPwdCheckout", "SerialTrans", "DualEthernet", "NetMidDAS", "NetEmailTLS", "NetGa1400" };
// Bytes 100 and 101.
inline constexpr const char *const kPreview[] = { "Tour", "GUISet" };
inline constexpr const char *const kComm[] = { "CommRS485", "CommRS232" };
inline constexpr const char *const kInput[] = { "NoSupportChinese" };
// Bytes 105 to 108, after the single input-method name at 104.
inline constexpr const char *const kTip[]
    = { "NoBeepTipShow", "NoFTPTipShow", "NoEmailTipShow", "NoDiskManagerButtonShow" };
inline constexpr const char *const kMobile[]
    = { "StatusExchange", "DelaySet", "CarPlateSet", "GpsTiming", "DVRBootType" };
// Bytes 114 to 228, the longest group. A name added in the middle would move all the later ones,
// and "CarShapeDetection" behind them, by one byte.
inline constexpr const char *const kOther[] = { "DownLoadPause", "USBsupportRecord", "SDsupportRecord",
    "SupportOnvifClient", "SupportNetLocalSearch", "SupportMaxPlayback", "SupportNVR", "SupportC7Platform",
    "SupportMailTest", "SupportOSDInfo", "HideDigital", "NotSupportAH", "NotSupportAV", "SupportBT", "NotSupportTalk",
    "AlterDigitalName", "SupportShowConnectStatus", "SupportPlayBackExactSeek", "TitleAndStateUpload", "NOHDDRECORD",
    "MusicFilePlay", "SupportSetDigIP", "SupportShowProductType", "SupportCamareStyle", "Supportonviftitle",
    "SupportDimenCode", "SupportStorageNAS", "ShowFalseCheckTime", "SupportTimeZone", "ShowAlarmLevelRegion",
    "SupportPOS", "HddLowSpaceUseMB", "SupportCustomOemInfo", "SupportDigitalEncode", "SupportResumePtzState",
    "SupportSnapCfg", "SupportAbnormitySendMail", "SupportDigitalPre", "SupportWriteLog", "SuppportChangeOnvifPort",
    "SupportCommDataUpload", "SupportTextPassword", "SupportCloudUpgrade", "SupportUserProgram",
    "SupportModifyFrontcfg", "SupportFTPTest", "SupportPtzIdleState", "SupportImpRecord", "SupportCameraMotorCtrl",
    "SupportEncodeAddBeep", "SupportFishEye", "SupportSPVMNNasServer", "SupportSmallChnTitleFont",
    "SupportCfgCloudupgrade", "SupportStorageFailReboot", "SupportSplitControl", "SupportRTSPClient",
    "SupportLowLuxMode", "SupportSwitchResolution", "SupportSlowMotion", "SupportCorridorMode", "SupportWIFINVR",
    "SupportSnapSchedule", "SupportPWDSafety", "SupportPlateDetect", "SupportBreviary", "SupportIntelligentPlayBack",
    "SupportFaceDetect", "SupportDeviceInfoNew", "SupportBallCameraTrackDetect", "SpecialNight",
    "SupportSetHardwareAbility", "SupportSafetyEmail", "SupportSensorAbilitySetting", "SupportAlarmVoiceTips",
    "SupportAlarmLinkLight", "SupportSetRtcTime", "SupportAudioFormat", "SupportSoftPhotosensitive",
    "SupportCloudUpgradeIPC", "SupportFileUpgradeIPC", "SupportParkingGuide", "SupportLimitNetLoginUsers",
    "SupportCoaxialParamCtrl", "SupportShowH265X", "SupportLogStorageCtrl", "SupportAdminContactInfo",
    "SupportWarnWeakPWD", "SupportStringChangedXPOE", "SupportAlarmVoiceTipsType", "SupportAcrossIPCTalk",
    "SupportSetVolume", "SupportFaceDetectV2", "SupportFaceksHumanDetect", "SupportFacekshttpcommunication",
    "SupportFaceRecognition", "SupportCustomizeLpRect", "NoSupportSafetyQuestion", "SupportSysRemoteCtrl",
    "SupportAlarmVoiceTipInterval", "SupportSnapshotConfigV2", "SupportEncodeLock", "SupportHideNormalDLMode",
    "SupportExtPlayBack", "SupportExportIPCLog", "SupportShowIPCParam", "SupportMultiTransData",
    "SupportCustomLocalAlarmAudio", "SupportTargetDetect", "SupportSmartAppFaceDetect", "SupportSmartAppHumanDetect",
    "SupportNetDetect", "SupportSetInVolume", "SupportAIBox", "SupportRestoreConfigV2" };
// Byte 229, the last. It has an array of its own because its byte doesn't adjoin the other
// "AlarmFunction" names, which end at 42.
inline constexpr const char *const kCarShape[] = { "CarShapeDetection" };

// Takes the array by reference so that its length is deduced from its type; a plain pointer, such
// as Group::names, doesn't compile here.
template <int N> constexpr int count(const char *const (&)[N])
{
    return N;
}

// One run of consecutive record bytes. It owns nothing: the pointers refer to string literals and
// to the constant arrays above, which last for the whole program.
struct Group
{
    // Not unique across kGroups: "AlarmFunction" occurs twice, so a search that stops at the first
    // match misses byte 229.
    const char *member; // the member of "SystemFunction"
    const char *const *names;
    // Kept beside the pointer because names no longer carries the array's length.
    int count;
};

// In byte order; the last group is a second "AlarmFunction" entry.
inline constexpr Group kGroups[] = {
    { "EncodeFunction", kEncode, count(kEncode) },
    { "AlarmFunction", kAlarm, count(kAlarm) },
    { "NetServerFunction", kNetServer, count(kNetServer) },
    { "PreviewFunction", kPreview, count(kPreview) },
    { "CommFunction", kComm, count(kComm) },
    { "InputMethod", kInput, count(kInput) },
    { "TipShow", kTip, count(kTip) },
    { "MobileDVR", kMobile, count(kMobile) },
    { "OtherFunction", kOther, count(kOther) },
    { "AlarmFunction", kCarShape, count(kCarShape) },
};

// The record's bytes: one name each.
constexpr int kBytes = devicerecords::kSystemFunctionLength;

// Adds up the group sizes at compile time: 13 + 30 + 57 + 2 + 2 + 1 + 4 + 5 + 115 + 1 = 230.
constexpr int namesInGroups()
{
    int total = 0;
    for (const Group &group : kGroups)
        total += group.count;
    return total;
}
// Ties the tables to the record length declared in RecordLengths.h, so changing either one alone
// stops the build.
static_assert(namesInGroups() == kBytes, "one name per byte of the ability record");
// Catches a name moved between groups, which leaves the total unchanged: 31 alarm names and 56
// network names still add up to 87.
static_assert(count(kEncode) == 13 && count(kAlarm) == 30 && count(kNetServer) == 57 && count(kOther) == 115,
    "the groups' byte ranges");

} // namespace tesraability
