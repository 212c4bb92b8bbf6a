// The device protocol shared by our vendor SDK stand-ins and the device
// simulator. One small framed protocol over TCP (sessions with a device) and
// UDP (LAN search, directory look-up, network change without log-in).
//
// Frame: a 24-byte header, little-endian, followed by `length` payload bytes.
//
//   offset size field
//   0      4    magic   "TWR1" (0x31525754)
//   4      2    type    message type (ranges below)
//   6      2    flags   bit 0 answer, bit 1 push (device-initiated, no answer)
//   8      4    seq     request number chosen by the requester; an answer
//                       carries the number of its request; 0 for pushes
//   12     4    stream  stream id for stream-data frames, else 0
//   16     4    wait    the requester's wait in ms (devices record it; 0 none)
//   20     4    length  payload size, at most kMaxPayload
//
// A UDP datagram carries exactly one frame.
//
// Payloads are written with CWireWriter and read with CWireReader: a fixed
// sequence of fields per message type, each field one of
//   i32 / u32 (4 bytes), i64 (8 bytes), u8 (1 byte),
//   bytes / text (u32 length followed by that many bytes, no terminator).
// Every answer payload starts with an i32 result: 1 (or above) success, or a
// negative SDK error code. Fields added later go at the end of a payload, so
// older readers that stop early keep working.
//
// Message-type ranges:
//   0x0001-0x00FF session (hello, log-in, log-out, keep-alive)
//   0x0100-0x01FF configuration (numbered, device information, named JSON, time)
//   0x0200-0x02FF device control (PTZ, reboot, log, alarm channel, data upload)
//   0x0300-0x03FF device pushes (alarms, notices)
//   0x0400-0x04FF live streams (see below)
//   0x0500-0x05FF record search, playback, download, pictures (reserved)
//   0x0600-0x06FF talk (reserved)
//   0x0700-0x07FF file transfer and upgrade (reserved)
//   0x0800        stream data: media bytes of the stream in the header's
//                 `stream`; payload i32 data type, then the raw bytes
//   0x0900-0x09FF cloud account service (see below)
//   0x0F00-0x0FFF datagram messages (UDP)
//   0x1000-0x7FFF other vendors' stand-ins (PeerProtocol.h)
//
// Log-in is a challenge and response: Hello answers a random nonce, Login
// sends HMAC-SHA256(key = password, "login" | nonce | user) (see CWireAuth).
// No password crosses the wire.
//
// The cloud account service (the cloud client library and the simulator's
// cloud role) listens on a TCP port of its own. The client says CloudHello
// and gets a nonce; CloudLogin proves the account password with
// CWireCloud::LoginProof, so it never travels. A device's user name and
// password travel sealed (CWireCloud::SealCredentials) with a key derived
// from the account password and the connection's nonce. Results are the
// cloud library's codes (1 or above success, negative errors).
//
// Live streams travel on connections of their own, so that video never
// delays the answers on the log-in connection:
//   1. on the log-in connection LiveOpen (channel, stream) answers a stream
//      id and a one-use ticket (random, valid for 10 s, bound to that log-in);
//   2. the client opens a new TCP connection, says Hello with purpose
//      PurposeStream and sends LiveAttach with the stream id and
//      HMAC-SHA256(key = ticket, "stream" | nonce | stream id), so the ticket
//      itself is not replayed on the new connection;
//   3. the device then pushes the stream as StreamData frames (header
//      `stream` = the stream id, FlagPush): i32 data type (0: one whole
//      private-format frame, head first) followed by the frame's bytes. A new
//      viewer's first frame is a key frame (after the information frames of a
//      fisheye channel); a viewer that cannot keep up loses frames up to the
//      next key frame.
// Closing the stream connection stops the stream. The device closes it when
// the log-in that opened it logs out or loses its connection, and when the
// stream cannot be encoded. LiveKeyFrame on the log-in connection makes the
// next video frame of that stream a key frame (IDR with parameter sets) for
// every viewer.
//
// Recorded media, talk and file transfer use the same kind of ticketed
// connection: an Open request on the log-in connection answers an id and a
// one-use ticket, and the new connection (Hello with PurposeStream) proves it
// with PlayAttach, TalkAttach or FileAttach (the proof as for LiveAttach).
// Both sides then send StreamData frames with the id in `stream`:
//   - playback: the device sends Frame (one whole frame, head first) at the
//     pace of the frames' own times, scaled by the speed; Position now and
//     then; End after the last frame. PlayControl on the log-in connection
//     pauses, resumes, seeks and changes the speed;
//   - download: Bytes (the file's bytes in order), Position, End. A download
//     by file counts its position in bytes, every other kind in milliseconds
//     of recording from the begin of what is played;
//   - pictures: one Frame per picture (a key-frame head of encode type 3,
//     JPEG), End;
//   - talk: the client sends Frame (one talk packet with its 8-byte head),
//     the device sends Frame (one G.711 A-law audio frame with its head);
//   - file to the device, upgrade: the client sends Bytes, the device answers
//     Result once it has them all (and, for an upgrade, once it has applied
//     them); file from the device: Bytes, End.
// Closing the connection ends it, as do a log-out and a lost log-in link.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

constexpr uint32_t kMagic = 0x31525754; // "TWR1"
constexpr size_t kHeaderSize = 24;
constexpr uint32_t kMaxPayload = 16u * 1024u * 1024u;
constexpr uint32_t kProtocolVersion = 1;
constexpr size_t kNonceSize = 32;
constexpr size_t kProofSize = 32;

// Default ports of a simulated device and of the simulator's services.
constexpr uint16_t kDefaultDevicePort = 34567;
constexpr uint16_t kDefaultDiscoveryPort = 34569;
constexpr uint16_t kDefaultControlPort = 34580;
constexpr uint16_t kDefaultCloudPort = 15010;

enum Flags : uint16_t {
    FlagAnswer = 0x0001,
    FlagPush = 0x0002,
};

enum MsgType : uint16_t {
    // Session.
    // Hello      req: u32 version, u8 encrypt, i32 purpose (0 log-in, 1 request without log-in,
    //                 2 live stream)
    //            ans: i32 result, bytes nonce, text serial
    // Login      req: text user, bytes proof     ans: i32 result, bytes info (832), i32 session id
    // Logout     req: -                          ans: i32 result
    // KeepAlive  req: -                          ans: i32 result
    MsgHello = 0x0001,
    MsgLogin = 0x0002,
    MsgLogout = 0x0003,
    MsgKeepAlive = 0x0004,

    // Configuration.
    // GetConfig      req: i32 command, i32 channel, u32 capacity    ans: i32 result, bytes record
    // SetConfig      req: i32 command, i32 channel, bytes record    ans: i32 result
    // GetDevInfo     req: i32 kind, u32 capacity                    ans: i32 result, bytes record
    // JsonGet        req: text name, i32 command id, i32 channel    ans: i32 result, text answer
    // JsonSet        req: text name, i32 command id, i32 channel, text payload
    //                ans: i32 result, text answer
    // JsonRequest    as JsonSet; the answer text is what the caller wants
    // NoLoginJsonGet req: text name                                 ans: i32 result, text answer
    // NoLoginJsonSet req: text name, text payload                   ans: i32 result, text answer
    //                The password reset's secrets never travel: "CheckSafetyAnswer" sends
    //                "AnswerProof" and "CheckVerifyCode" "VerifyProof" (hex of CWireAuth::ResetProof
    //                over the compact JSON answers array or the code) in place of "Answer" and
    //                "VerifyCode"; "SetNewPassword" sends "NewPasswordSealed" (hex of
    //                CWireAuth::SealResetPassword with the secret a right check proved) in place
    //                of "NewPassword". The user is "UserName" as sent (may be empty).
    //                "ChangeRandomUser" sends "RandomProof" (ResetProof with the random
    //                password as secret over "RandomName") and "NewPwdSealed"
    //                (SealResetPassword with that secret over "NewName") in place of
    //                "RandomPwd" and "NewPwd".
    // SetTime        req: bytes time record (32)                    ans: i32 result
    MsgGetConfig = 0x0101,
    MsgSetConfig = 0x0102,
    MsgGetDevInfo = 0x0103,
    MsgJsonGet = 0x0110,
    MsgJsonSet = 0x0111,
    MsgJsonRequest = 0x0112,
    MsgNoLoginJsonGet = 0x0113,
    MsgNoLoginJsonSet = 0x0114,
    MsgSetTime = 0x0120,

    // Device control.
    // Ptz          req: i32 form (0 simple, 1 with values, 2 extended, 3 with values and a
    //                   buffer), i32 channel, i32 command, i32 value1, i32 value2, i32 value3,
    //                   i32 stop, and for form 3 bytes buffer
    //              ans: i32 result, and for form 3 bytes answer (empty: none)
    // DevControl   req: i32 kind (0 reboot, 1 clear log)                  ans: i32 result
    // LogQuery     req: bytes condition (72)                             ans: i32 result, bytes reply
    // AlarmListen  req: i32 on                                            ans: i32 result
    // UploadData   req: i32 on, i32 kind, i32 value1, i32 value2, text    ans: i32 result
    MsgPtz = 0x0201,
    MsgDevControl = 0x0202,
    MsgLogQuery = 0x0203,
    MsgAlarmListen = 0x0210,
    MsgUploadData = 0x0220,

    // Pushes from the device (FlagPush).
    // Alarm   i32 message type (1 alarm), bytes alarm record (172)
    // Notice  i32 state, i32 value
    // Upload  text name of the upload (as started with UploadData), text JSON of one result
    MsgAlarm = 0x0301,
    MsgNotice = 0x0302,
    MsgUpload = 0x0303,

    // Live streams (see above).
    // LiveOpen      req: i32 channel, i32 stream (0 main, 1 sub)
    //               ans: i32 result, u32 stream id, bytes ticket (32)
    // LiveAttach    req: u32 stream id, bytes proof     ans: i32 result
    // LiveKeyFrame  req: i32 channel, i32 stream          ans: i32 result
    MsgLiveFirst = 0x0400,
    MsgLiveOpen = 0x0401,
    MsgLiveAttach = 0x0402,
    MsgLiveKeyFrame = 0x0403,
    MsgLiveLast = 0x04FF,

    // Record search, playback, download, pictures (see above).
    // FindFile     req: bytes condition (160), u32 most entries
    //              ans: i32 result, bytes entries (188 each, at most 64)
    // PlayOpen     req: i32 mode (PlayMode), bytes file entry (188) or condition (160)
    //              ans: i32 result, u32 id, bytes ticket (32), text the device's name of
    //                   what it sends
    // PlayAttach   req: u32 id, bytes proof                      ans: i32 result
    // PlayControl  req: u32 id, i32 action (PlayAction), i32 value  ans: i32 result
    // PictureOpen  req: bytes condition (104)
    //              ans: i32 result, u32 id, bytes ticket (32), i32 picture count
    MsgPlaybackFirst = 0x0500,
    MsgFindFile = 0x0501,
    MsgPlayOpen = 0x0502,
    MsgPlayAttach = 0x0503,
    MsgPlayControl = 0x0504,
    MsgPictureOpen = 0x0505,
    MsgPlaybackLast = 0x05FF,

    // Talk.
    // TalkOpen     req: i32 channel (-1 the device)    ans: i32 result, u32 id, bytes ticket (32)
    // TalkAttach   req: u32 id, bytes proof             ans: i32 result
    MsgTalkFirst = 0x0600,
    MsgTalkOpen = 0x0601,
    MsgTalkAttach = 0x0602,
    MsgTalkLast = 0x06FF,

    // File transfer and upgrade. A file transfer needs the "OPFile" JSON
    // announcement of the same log-in first; an upgrade does not.
    // FileOpen     req: i32 direction (0 to the device, 1 from it), i32 channel, i64 size
    //              ans: i32 result, u32 id, bytes ticket (32), i64 size of what follows
    // UpgradeOpen  req: i32 kind (0 or 1, by the start call), i64 size
    //              ans: i32 result, u32 id, bytes ticket (32)
    // FileAttach   req: u32 id, bytes proof             ans: i32 result
    MsgFileFirst = 0x0700,
    MsgFileOpen = 0x0701,
    MsgUpgradeOpen = 0x0702,
    MsgFileAttach = 0x0703,
    MsgFileLast = 0x07FF,
    MsgStreamData = 0x0800,

    // Cloud account service. Requests other than CloudHello and
    // CloudTestUpdate need a CloudLogin on the connection first.
    // CloudHello        req: u32 version                     ans: i32 result, bytes nonce
    // CloudLogin        req: text account, bytes proof        ans: i32 result
    // CloudDeviceList   req: -                                ans: i32 count or error, then per device:
    //                                                              text serial, text name, bytes credentials
    // CloudAddDevice    req: text serial, text name, text address, text port, bytes credentials
    //                                                         ans: i32 result
    // CloudChangeDevice req: text serial, text name, bytes credentials   ans: i32 result
    // CloudDeleteDevice req: text serial                      ans: i32 result
    // CloudTestUpdate   req: text product, text build, text host version
    //                                                         ans: i32 result, i32 status, text version,
    //                                                              text info, text detail
    MsgCloudHello = 0x0901,
    MsgCloudLogin = 0x0902,
    MsgCloudDeviceList = 0x0903,
    MsgCloudAddDevice = 0x0904,
    MsgCloudChangeDevice = 0x0905,
    MsgCloudDeleteDevice = 0x0906,
    MsgCloudTestUpdate = 0x0907,

    // Datagrams.
    // Probe            req: i32 vendor family (-1 all, 0 the maker's)   ans: bytes LAN entry (536), one per device
    // ProbeDone        ans to Probe after the last entry: i32 count
    // DirectoryLookup  req: text id, i32 kind (0 serial, 1 UUID)        ans: i32 result, text address, u32 port
    // NetChallenge     req: text device MAC                            ans: i32 result, bytes nonce
    // NetConfig        req: text device MAC, bytes record (400, password bytes zero), text user, bytes proof
    //                  ans: i32 result
    MsgProbe = 0x0F01,
    MsgProbeDone = 0x0F02,
    MsgDirectoryLookup = 0x0F03,
    MsgNetChallenge = 0x0F04,
    MsgNetConfig = 0x0F05,

    MsgOtherVendorFirst = 0x1000,
    MsgOtherVendorLast = 0x7FFF,
};

// SDK error codes that devices and the SDK report (the maker's numbering).
enum Error : int32_t {
    ErrNone = 0,
    ErrNotSupported = -10000, // the device does not know the command or name
    ErrParam = -10002, // bad argument, unknown handle, buffer too small
    ErrTimeout = -10005, // no answer within the wait
    ErrNotFound = -10010, // no such file, or nothing in the span asked for
    ErrNoRight = -11300, // the device refused the operation
    ErrPassword = -11301, // wrong password
    ErrNoUser = -11302, // no such user
    ErrUserLocked = -11303,
    ErrBlackList = -11304,
    ErrOffline = -11307, // not connected, connection lost or refused
    ErrRebootNeeded = -11400, // done; takes effect after the device reboots
    ErrNetRefused = -11404, // network change refused
};

// Hello purposes.
enum HelloPurpose : int32_t {
    PurposeLogin = 0,
    PurposeNoLogin = 1,
    PurposeStream = 2, // a ticketed connection (LiveAttach, PlayAttach, TalkAttach, FileAttach)
};

// Data types of StreamData frames.
enum StreamDataType : int32_t {
    StreamDataFrame = 0, // one whole private-format frame, head first
    StreamDataEnd = 1, // nothing follows: all was sent
    StreamDataPosition = 2, // u32 total, u32 done (bytes or milliseconds, by kind)
    StreamDataBytes = 3, // the next bytes of a file
    StreamDataResult = 4, // i32 result (1 or an SDK error), text (an upgrade: the new version)
};

// Modes of PlayOpen.
enum PlayMode : int32_t {
    PlayByFile = 0, // file entry
    PlayByTime = 1, // condition: channel, begin, end, stream
    DownloadByFile = 2, // file entry
    DownloadByTime = 3, // condition
};

// Actions of PlayControl.
enum PlayAction : int32_t {
    PlayPause = 0,
    PlayResume = 1,
    PlaySeek = 2, // value: seconds from the begin of what is played
    PlayFast = 3, // value 0-3: normal, 2, 4 or 8 times
    PlaySlow = 4, // value 0-3: normal, 1/2, 1/4 or 1/8
};

constexpr size_t kTicketSize = 32;

struct WireHeader
{
    uint32_t magic = kMagic;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t seq = 0;
    uint32_t stream = 0;
    uint32_t wait = 0;
    uint32_t length = 0;
};

} // namespace wire
