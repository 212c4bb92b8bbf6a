// The device's network-common record (NET_CONFIG_INFO, 3024 bytes) as the
// TCP/IP page (config id 2) and the RTSP page (config id 12) use it, and the
// port check both run before a save.
#pragma once

#include "tesralink/TesraConfigRecords.h"

#include <QString>

namespace NetCommonRecord {

constexpr int kTcpIpConfigId = tesraconfig::kNetCommon;
constexpr int kRtspConfigId = tesraconfig::kNetRtsp;
constexpr int kLength = tesraconfig::kNetCommonLength;

constexpr int kDhcpAvailable = 0;
constexpr int kAdapAvailable = 1;
constexpr int kOnvifPortAvailable = 3;
constexpr int kOnvifProtectAvailable = 5;
constexpr int kAddress = 72;
constexpr int kMask = 76;
constexpr int kGateway = 80;
constexpr int kHttpPort = 84;
constexpr int kTcpPort = 88;
constexpr int kPolicy = 112;
constexpr int kHighSpeedDownload = 116;
constexpr int kMac = 117;
constexpr int kMacWidth = 152 - 117;
constexpr int kDhcpOn = 152;
constexpr int kAdapOn = 317;
constexpr int kPrimaryDns = 320;
constexpr int kSecondaryDns = 324;
constexpr int kOnvifPort = 552;
constexpr int kRtspBlock = 2608; // the RTSP block, 412 bytes; its first byte is the switch
constexpr int kRtspBlockLength = 412;
constexpr int kRtspEnable = 2608;
constexpr int kRtspPort = 2680;
constexpr int kOnvifProtectOn = 3020;

// Ports the device keeps for itself.
constexpr int kReservedPorts[] = { 34568, 34569, 34570 };

// The TCP, HTTP, RTSP and (when the record offers it) ONVIF ports as the
// record holds them: none may be reserved and no two may be equal. Returns
// the message of the first fault, translated in `context`; empty when the
// ports may be saved.
QString portConflict(const char *record, const char *context);

} // namespace NetCommonRecord
