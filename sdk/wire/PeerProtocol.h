// The other vendors' part of the device protocol (the range 0x1000-0x7FFF of
// WireProtocol.h): what the vendor 2 stand-in (sdk/hcravok) and the vendor 3
// stand-in (sdk/dhnetsdk) say to the simulator's devices of those vendors.
// Frames, payload fields and stream data are those of WireProtocol.h; each
// vendor has message types of its own, and its devices answer no other.
//
// Both vendors open a session the same way (CWireSession's Dialect):
//   Hello   req: u32 version, u8 0, i32 purpose (0 log-in, 2 a ticketed stream
//                connection)                          ans: i32 result, bytes nonce
//   Login   req: text user, bytes proof (CWireAuth::LoginProof)
//           ans: i32 result, bytes the vendor's information record
//   Logout, KeepAlive  req: -                         ans: i32 result
// Answers start with an i32 result: 1 success, or the vendor's own error
// number negated (HCRAVOK_ERR_* of HCRavok.h; n of the word 0x80000000 + n
// of DhNetSdk.h).
//
// Streams go on ticketed connections as with the maker's devices: the open
// request answers an id and a one-use ticket, a new connection says Hello
// with purpose 2 and proves the ticket with the attach request (proof
// CWireAuth::StreamProof); the device then sends StreamData frames (0x0800)
// with the id, each one whole private-format frame (PrivateFrame.h) for live
// and played media, and Bytes, Position, End for a download by file. The SDK
// stand-ins hand their callers the stream in the vendor's form.
//
// LAN search: a probe datagram to the discovery responder is answered by
// every device of that vendor with one datagram of the probe's type, then
// one of the probe's type + 1 with the i32 count.
#pragma once

#include <cstdint>

namespace wire {

// Vendor 2 (HCRavok). Channels count from 1.
namespace hik {
enum MsgType : uint16_t {
    MsgHello = 0x1001,
    MsgLogin = 0x1002, // info: HCRAVOK_DEVICE_INFO (80 bytes)
    MsgLogout = 0x1003,
    MsgKeepAlive = 0x1004,
    // RealPlay     req: i32 channel, i32 stream (0 main, 1 sub)
    //              ans: i32 result, u32 id, bytes ticket (32)
    // StreamAttach req: u32 id, bytes proof               ans: i32 result
    // KeyFrame     req: i32 channel, i32 stream           ans: i32 result
    MsgRealPlay = 0x1010,
    MsgStreamAttach = 0x1011,
    MsgKeyFrame = 0x1012,
    // Ptz          req: i32 channel, i32 command, i32 speed, i32 stop   ans: i32 result
    MsgPtz = 0x1020,
    // Reboot       req: -                                 ans: i32 result (the device then goes down)
    MsgReboot = 0x1030,
    // Probe (datagram) req: -     ans: text serial, text MAC, text address, u32 port, i32 channels,
    //                                  text name
    MsgProbe = 0x10F0,
    MsgProbeDone = 0x10F1,
};
} // namespace hik

// Vendor 3 (dhnetsdk). Channels count from 0; times are DHNET_TIME records
// (24 bytes) of the device's local time.
namespace dahua {
enum MsgType : uint16_t {
    MsgHello = 0x1101,
    MsgLogin = 0x1102, // info: DHNET_DEVICE_INFO (53 bytes)
    MsgLogout = 0x1103,
    MsgKeepAlive = 0x1104,
    // SetTime      req: bytes time                        ans: i32 result
    // GetConfig    req: i32 command, i32 channel (-1 the device)  ans: i32 result, bytes record
    MsgSetTime = 0x1110,
    MsgGetConfig = 0x1111,
    // RealPlay     req: i32 channel, i32 stream (0 main, 1 sub)
    //              ans: i32 result, u32 id, bytes ticket (32)
    // StreamAttach req: u32 id, bytes proof               ans: i32 result
    // KeyFrame     req: i32 channel, i32 stream           ans: i32 result
    MsgRealPlay = 0x1120,
    MsgStreamAttach = 0x1121,
    MsgKeyFrame = 0x1122,
    // Ptz          req: i32 form (0 basic, 1 extended), i32 channel, i32 code, i32 param1, i32 param2,
    //                   i32 param3, i32 stop              ans: i32 result
    MsgPtz = 0x1130,
    // RecordQuery  req: i32 channel, i32 record type, bytes begin, bytes end, u32 most
    //              ans: i32 result, bytes records (DHNET_RECORD_FILE, 196 each), from the oldest
    // PlayOpen     req: i32 channel, bytes begin, bytes end
    //              ans: i32 result, u32 id, bytes ticket (32), i64 the span's milliseconds,
    //                   i64 bytes the span's files hold
    // DownloadOpen req: bytes record (DHNET_RECORD_FILE)
    //              ans: i32 result, u32 id, bytes ticket (32), i64 nominal size
    // PlayAttach   req: u32 id, bytes proof               ans: i32 result
    // PlayControl  req: u32 id, i32 action (wire::PlayAction), i32 value   ans: i32 result
    MsgRecordQuery = 0x1140,
    MsgPlayOpen = 0x1141,
    MsgDownloadOpen = 0x1142,
    MsgPlayAttach = 0x1143,
    MsgPlayControl = 0x1144,
    // AlarmListen  req: i32 on                            ans: i32 result
    // Alarm        push: bytes DHNET_ALARM (100 bytes)
    MsgAlarmListen = 0x1150,
    MsgAlarm = 0x1151,
    // Reboot       req: -                                 ans: i32 result (the device then goes down)
    MsgReboot = 0x1160,
    // Probe (datagram) req: -     ans: bytes DHNET_LAN_DEVICE (156 bytes)
    MsgProbe = 0x11F0,
    MsgProbeDone = 0x11F1,
};
} // namespace dahua

} // namespace wire
