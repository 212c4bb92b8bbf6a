#include "SimAbilities.h"

#include <iterator>

namespace simabilities {

namespace {

const char *const kEncode[] = { "DoubleStream", "CombineStream", "SnapStream", "WaterMark", "IFrameRange", "LowBitRate",
    "SmartH264", "IntelligentEncode", "SmartH264Plus", "SmartH264V2", "CustomChnDAMode", "SmartEncodeDigital",
    "MultiChannel" };
const char *const kAlarm[] = { "MotionDetect", "BlindDetect", "LossDetect", "AlarmConfig", "NetAlarm", "NetIpConflict",
    "NetAbort", "StorageNotExist", "StorageLowSpace", "StorageFailure", "VideoAnalyze", "NetAbortExtend", "IPCAlarm",
    "Consumer433Alarm", "ConsumerRemote", "SerialAlarm", "NewVideoAnalyze", "PIRAlarm", "BlurCheck", "433Alarm",
    "PIRDetect", "HumanDection", "HumanDectionDVR", "HumanDectionNVR", "NewVideoAnalyze_digit", "HumanDectionNVRNew",
    "PEAInHumanPed", "FaceDetect", "HumanDVRSupportLevel", "LightContrl" };
const char *const kNetServer[] = { "NetIPFilter", "NetDHCP", "NetDDNS", "NetEmail", "NetMutliCast", "NetNTP",
    "NetPPPoE", "NetDNS", "NetPemra", "Net3G", "NetMobile", "NetUPNP", "NetFTP", "NetWifi", "NetAlarmCenter",
    "NetPlatMega", "NetPlatXingWang", "NetPlatShiSou", "NetPlatVVEye", "NetRTSP", "NetPhoneShortMsg",
    "NetPhoneMultimediaMsg", "NetDAS", "NetLocalSdkPlatform", "NetGodEyeAlarm", "NetNat", "NetVPN", "NetKeyboard",
    "NetSPVMN", "NetPMS", "NetKaiCong", "MACProtocol", "ZelkHeartBeat", "MonitorPlatform", "NetAnJuP2P", "NetTUTKIOTC",
    "NetBaiduCloud", "NetMobileWatch", "NetBjlThy", "NetOpenVPN", "NATProtocol", "PlatFormGBeyes", "NetGlobalEyes",
    "NetDataLink", "NetWifiMode", "NetIPv6", "NetPMSV2", "Net4G", "NetSPVMNSIP", "RTMP", "IPAdaptive",
    "OnvifPwdCheckout", "SerialTrans", "DualEthernet", "NetMidDAS", "NetEmailTLS", "NetGa1400" };
const char *const kPreview[] = { "Tour", "GUISet" };
const char *const kComm[] = { "CommRS485", "CommRS232" };
const char *const kInput[] = { "NoSupportChinese" };
const char *const kTip[] = { "NoBeepTipShow", "NoFTPTipShow", "NoEmailTipShow", "NoDiskManagerButtonShow" };
const char *const kMobile[] = { "StatusExchange", "DelaySet", "CarPlateSet", "GpsTiming", "DVRBootType" };
const char *const kOther[] = { "DownLoadPause", "USBsupportRecord", "SDsupportRecord", "SupportOnvifClient",
    "SupportNetLocalSearch", "SupportMaxPlayback", "SupportNVR", "SupportC7Platform", "SupportMailTest",
    "SupportOSDInfo", "HideDigital", "NotSupportAH", "NotSupportAV", "SupportBT", "NotSupportTalk", "AlterDigitalName",
    "SupportShowConnectStatus", "SupportPlayBackExactSeek", "TitleAndStateUpload", "NOHDDRECORD", "MusicFilePlay",
    "SupportSetDigIP", "SupportShowProductType", "SupportCamareStyle", "Supportonviftitle", "SupportDimenCode",
    "SupportStorageNAS", "ShowFalseCheckTime", "SupportTimeZone", "ShowAlarmLevelRegion", "SupportPOS",
    "HddLowSpaceUseMB", "SupportCustomOemInfo", "SupportDigitalEncode", "SupportResumePtzState", "SupportSnapCfg",
    "SupportAbnormitySendMail", "SupportDigitalPre", "SupportWriteLog", "SuppportChangeOnvifPort",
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
const char *const kCarShape[] = { "CarShapeDetection" };

struct Group
{
    const char *member;
    const char *const *names;
    int count;
};
// In byte order.
const Group kGroups[] = {
    { "EncodeFunction", kEncode, int(std::size(kEncode)) },
    { "AlarmFunction", kAlarm, int(std::size(kAlarm)) },
    { "NetServerFunction", kNetServer, int(std::size(kNetServer)) },
    { "PreviewFunction", kPreview, int(std::size(kPreview)) },
    { "CommFunction", kComm, int(std::size(kComm)) },
    { "InputMethod", kInput, int(std::size(kInput)) },
    { "TipShow", kTip, int(std::size(kTip)) },
    { "MobileDVR", kMobile, int(std::size(kMobile)) },
    { "OtherFunction", kOther, int(std::size(kOther)) },
    { "AlarmFunction", kCarShape, int(std::size(kCarShape)) },
};
static_assert(std::size(kEncode) + std::size(kAlarm) + std::size(kNetServer) + std::size(kPreview) + std::size(kComm)
            + std::size(kInput) + std::size(kTip) + std::size(kMobile) + std::size(kOther) + std::size(kCarShape)
        == kBytes,
    "one name per byte");

} // namespace

Flag FlagOf(int byte)
{
    if (byte < 0)
        return { nullptr, nullptr };
    for (const Group &group : kGroups) {
        if (byte < group.count)
            return { group.member, group.names[byte] };
        byte -= group.count;
    }
    return { nullptr, nullptr };
}

bool Set(QJsonObject &abilities, int byte)
{
    const Flag flag = FlagOf(byte);
    if (!flag.group)
        return false;
    const QString member = QString::fromLatin1(flag.group);
    QJsonObject group = abilities.value(member).toObject();
    group.insert(QString::fromLatin1(flag.name), true);
    abilities.insert(member, group);
    return true;
}

} // namespace simabilities
