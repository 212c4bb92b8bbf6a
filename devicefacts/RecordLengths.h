// The lengths of the configuration records a device keeps, one constant a
// record: one table for the library's table of configuration codes, the
// configuration library's stand-in and the simulator, so all of them agree on
// every length. A record that several requests read or save (the network
// record, the motion record, a user entry) has one length here.
//
// Header only, C++; it includes nothing.
#pragma once

namespace devicerecords {

// clang-format off
constexpr int kSystemFunctionLength = 230; // the ability record: a flag a byte
constexpr int kSystemVersionLength = 1076;
constexpr int kNetCommonLength = 3024; // the network record; its RTSP block at 2608
constexpr int kNetDasLength = 264;
constexpr int kNetCloudLength = 84;
constexpr int kNetEmailLength = 716;
constexpr int kNetFtpLength = 472;
constexpr int kNetDdnsLength = 2048;
constexpr int kNetPppoeLength = 212;
constexpr int kNetIpFilterLength = 516;
constexpr int kNetNtpLength = 216;
constexpr int kNetPemraLength = 1720;
constexpr int kNet3gLength = 472;
constexpr int kNetMobileLength = 208;
constexpr int kNetUpnpLength = 16;
constexpr int kNetWifiLength = 452;
constexpr int kWifiDevicesLength = 4484;
constexpr int kNetAlarmCenterLength = 1380;
constexpr int kNetPmsLength = 232;
constexpr int kNetPmsClearLength = 4;
constexpr int kNetPhoneMsgLength = 56;
constexpr int kNetPhoneMmsLength = 140;
constexpr int kNetDomainServerLength = 228;
constexpr int kNetGodEyeLength = 140;
constexpr int kNetKeyboardLength = 2104;
constexpr int kNetLocalSdkPlatformLength = 144;
constexpr int kNetSpvmnLength = 9068;
constexpr int kNetVpnLength = 212;
constexpr int kNetIpv6Length = 168;
constexpr int kNetTutkLength = 392;
constexpr int kDiskInfoLength = 5608;
constexpr int kRecordConfigLength = 1372;
constexpr int kSnapshotConfigLength = 1356;
constexpr int kGeneralConfigLength = 8812;
constexpr int kResumeDefaultLength = 14;
constexpr int kEncodeConfigLength = 3917164;
constexpr int kOutputModeLength = 1413528; // the display record, then the general record
constexpr int kPtzConfigLength = 17428;
constexpr int kCameraParamLength = 90872;
constexpr int kAbnormalAlarmLength = 12888;
constexpr int kMotionAlarmLength = 122140;
constexpr int kShelterAlarmLength = 33800;
constexpr int kVideoLossAlarmLength = 33796;
constexpr int kAlarmInLength = 198420;
constexpr int kAlarmOutLength = 528;
constexpr int kUserManageLength = 727732;
constexpr int kUserLength = 6632; // a user entry, as added or deleted
constexpr int kGroupLength = 6468; // a group entry, as added or deleted
constexpr int kModifyUserLength = 6664;
constexpr int kModifyGroupLength = 6500;
constexpr int kModifyPasswordLength = 288;
constexpr int kDigitChannelLength = 1239336;
constexpr int kRemoteChannelInfoLength = 216;
constexpr int kNetSearchLength = 137220;
constexpr int kDeviceNetworkLength = 220;
constexpr int kUartConfigLength = 3308;
constexpr int kAutoMaintainLength = 3084; // the auto-maintain record, the upgrade record at 96
constexpr int kExportConfigLength = 65604;
constexpr int kDecoderStateLength = 13696;
constexpr int kChannelModeLength = 4696;
constexpr int kPlateCheckLength = 2744;
constexpr int kBlurCheckLength = 2596;
constexpr int kFaceCheckLength = 18208;
constexpr int kSafeQuestionLength = 4016;
constexpr int kVideoAnalyseLength = 14184;
constexpr int kSerialTransLength = 84;
constexpr int kSnapScheduleLength = 591112;
constexpr int kHumanDetectLength = 196092;
constexpr int kLightingLength = 516;
constexpr int kLightingStateLength = 168;
constexpr int kLogStorageLength = 2;
constexpr int kFaceMotionCheckLength = 33844;
constexpr int kParkingDetectLength = 9216;
constexpr int kIpcLostLogLength = 64268;
constexpr int kVideoColorLength = 204;
constexpr int kCarShapeDetectLength = 196092;
constexpr int kAudioVolumeLength = 2564; // the volume record of a live window
// clang-format on

} // namespace devicerecords
