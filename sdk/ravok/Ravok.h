/*
 * Ravok: the maker's device SDK (our stand-in). Plain C functions that reach
 * the maker's devices over the device protocol of sdk/wire. Only loopback
 * devices (127.0.0.0/8) can be reached; any other address fails at once with
 * RAVOK_ERR_OFFLINE.
 *
 * Conventions
 * - A log-in handle is a positive int (a table index, never a pointer).
 * - Calls that fail set the calling thread's last error (Ravok_GetLastError);
 *   successful calls set it to 0.
 * - User values of callbacks are pointer-sized (intptr_t).
 * - Callbacks run on the SDK's own threads (one reader thread per log-in and
 *   one per live stream), except the LAN search callback, which runs on the
 *   searching thread. A callback may call back into the SDK, Ravok_Logout
 *   included.
 * - Waits are in ms; a wait of 0 or below means the default of 5000 ms.
 * - Records are little-endian, packed, with the sizes and offsets below.
 *
 * Roles and our names for them (recorded media, talk, transfer, upgrade):
 *   find files                      Ravok_FindFile
 *   play a file / a time span       Ravok_PlayBackByName / Ravok_PlayBackByTime
 *   download a file / a time span   Ravok_GetFileByName / Ravok_GetFileByTime
 *   playback control                Ravok_PlayBackControl
 *   stop playback / download        Ravok_StopPlayBack / Ravok_StopGetFile
 *   picture download / its end      Ravok_GetNetPicV2 / Ravok_StopGetNetPic
 *   talk with the device / channel  Ravok_StartTalk / Ravok_StartChannelTalk
 *   stop talk / send talk audio     Ravok_StopTalk / Ravok_SendTalkData
 *   file send / file receive        Ravok_SendFile / Ravok_RecvFile
 *   upgrade log-in                  Ravok_Login (connect type 1 is a TCP log-in)
 *   upgrade start (two kinds)       Ravok_StartUpgrade / Ravok_StartUpgradeV2
 *   upgrade state / close           Ravok_GetUpgradeState / Ravok_CloseUpgradeHandle
 *   last error                      Ravok_GetLastError
 */
#ifndef RAVOK_H
#define RAVOK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RAVOK_BUILD)
#define RAVOK_API __attribute__((visibility("default")))
#else
#define RAVOK_API
#endif

/* Error codes (the maker's numbering). */
#define RAVOK_OK 0
#define RAVOK_ERR_NOT_SUPPORTED (-10000) /* command or name unknown to the device */
#define RAVOK_ERR_PARAM (-10002) /* bad argument, unknown handle, buffer too small */
#define RAVOK_ERR_TIMEOUT (-10005) /* no answer within the wait */
#define RAVOK_ERR_NOT_FOUND (-10010) /* no such file, or nothing in the span asked for */
#define RAVOK_ERR_NO_RIGHT (-11300) /* the device refused the operation */
#define RAVOK_ERR_PASSWORD (-11301) /* wrong password */
#define RAVOK_ERR_NO_USER (-11302) /* no such user */
#define RAVOK_ERR_USER_LOCKED (-11303)
#define RAVOK_ERR_BLACKLIST (-11304)
#define RAVOK_ERR_OFFLINE (-11307) /* not reachable, connection lost or refused */
#define RAVOK_ERR_REBOOT_NEEDED (-11400) /* done; takes effect after a reboot */
#define RAVOK_ERR_NET_REFUSED (-11404) /* network change refused */

/* Connect types of Ravok_Login. */
#define RAVOK_CONNECT_TCP 0 /* address or host name, or "host:port" */
#define RAVOK_CONNECT_CLOUD_SN 2 /* the address is a device serial number */
#define RAVOK_CONNECT_UUID 6 /* the address is a device UUID */

/* Message types of the message callback. */
#define RAVOK_MSG_ALARM 1 /* buffer: one Ravok_AlarmInfo */
#define RAVOK_MSG_DEVICE 2 /* other device messages (none sent yet) */

/* States of the connection-state callback. */
#define RAVOK_STATE_STREAM_LOST 1 /* a live stream's connection was lost; value: its channel */

/* Streams of Ravok_ClientInfo. */
#define RAVOK_STREAM_MAIN 0
#define RAVOK_STREAM_SUB 1

/* Data types of the real-play data callback. */
#define RAVOK_DATA_FRAME 0 /* one whole private-format frame, head first */

/* PTZ commands of presets and tours. */
#define RAVOK_PTZ_SET_PRESET 17
#define RAVOK_PTZ_CLEAR_PRESET 18
#define RAVOK_PTZ_GOTO_PRESET 19
#define RAVOK_PTZ_ADD_TOUR_POINT 26
#define RAVOK_PTZ_DEL_TOUR_POINT 27
#define RAVOK_PTZ_START_TOUR 28
#define RAVOK_PTZ_STOP_TOUR 29
#define RAVOK_PTZ_CLEAR_TOUR 30

/* Device control kinds. */
#define RAVOK_CTRL_REBOOT 0
#define RAVOK_CTRL_CLEAR_LOG 1

/* Device information kinds of Ravok_GetDevInfo. */
#define RAVOK_DEVINFO_LOGIN 1 /* the 832-byte Ravok_DeviceInfo */
#define RAVOK_DEVINFO_STATUS 2 /* the device's stored status record */
#define RAVOK_DEVINFO_EXTENDED 7 /* the device's stored extended record */

#pragma pack(push, 1)

/* Log-in information record, filled by Ravok_Login (832 bytes). */
typedef struct Ravok_DeviceInfo
{
    char SoftWareVersion[64]; /* 0 */
    char HardWareVersion[64]; /* 64 */
    char EncryptVersion[64]; /* 128 */
    int32_t BuildTime[8]; /* 192: year, month, day, weekday, hour, minute, second, 0 */
    char SerialNo[64]; /* 224 */
    int32_t ChannelNum; /* 288: analog channels */
    int32_t AudioInChannel; /* 292 */
    int32_t AlarmInPortNum; /* 296 */
    int32_t AlarmOutPortNum; /* 300 */
    int32_t TalkInChannel; /* 304 */
    int32_t TalkOutChannel; /* 308 */
    int32_t ExtraChannel; /* 312 */
    int32_t CombineSwitch; /* 316 */
    int32_t VideoOutChannel; /* 320 */
    int32_t DigChannel; /* 324: digital channels */
    int32_t DeviceRunTime; /* 328: minutes since the device started */
    int32_t DeviceType; /* 332 */
    char DeviceModel[64]; /* 336: the device information text */
    char UUID[44]; /* 400 */
    char CloudErrorCode[64]; /* 444: text, set when a cloud log-in fails */
    char Reserved[324]; /* 508 */
} Ravok_DeviceInfo;

/* LAN search entry (536 bytes), one per answering device. The texts are the
 * device's own settings as it reports them in its search answer (the simulator
 * fills them from its device configuration); the client copies each field by
 * its offset into its LAN device record, so the offsets are fixed. */
typedef struct Ravok_LanDevice
{
    char HostName[64]; /* 0 */
    uint8_t HostIP[4]; /* 64: a.b.c.d as four bytes, a first */
    uint8_t Submask[4]; /* 68 */
    uint8_t Gateway[4]; /* 72 */
    char Model[32]; /* 76 */
    char Pid[40]; /* 108: product id; empty on devices that skip the extended search */
    char Brand[8]; /* 148 */
    char ShortVersion[10]; /* 156 */
    char ProductType[42]; /* 166 */
    int32_t HttpPort; /* 208 */
    int32_t TcpPort; /* 212 */
    int32_t SslPort; /* 216 */
    int32_t UdpPort; /* 220 */
    int32_t MaxBps; /* 224 */
    int32_t Reserved1; /* 228 */
    int32_t MonMode; /* 232 */
    int32_t MaxConn; /* 236 */
    uint8_t UseHSDownLoad; /* 240 */
    char MAC[32]; /* 241 */
    char SerialNo[32]; /* 273 */
    char Reserved2[7]; /* 305 */
    int32_t DeviceKind; /* 312 */
    char CloudDomain[128]; /* 316 */
    char CloudKey[32]; /* 444 */
    char Reserved3[60]; /* 476 */
} Ravok_LanDevice;

/* Alarm record delivered with RAVOK_MSG_ALARM (172 bytes). */
typedef struct Ravok_AlarmInfo
{
    int32_t Channel; /* 0 */
    int32_t Event; /* 4: the device's event code */
    int32_t Status; /* 8: 1 started, 0 stopped */
    int32_t Year; /* 12: device local time of the alarm */
    int32_t Month; /* 16 */
    int32_t Day; /* 20 */
    int32_t WeekDay; /* 24: 0 Sunday */
    int32_t Hour; /* 28 */
    int32_t Minute; /* 32 */
    int32_t Second; /* 36 */
    int32_t Serial; /* 40: alarm number on the device */
    char Text[128]; /* 44: description */
} Ravok_AlarmInfo;

/* Network change without log-in (Ravok_SetConfigOverNet, 400 bytes). The
 * password is used for the proof only and is never sent. */
typedef struct Ravok_NetConfig
{
    char HostName[64]; /* 0 */
    uint8_t HostIP[4]; /* 64 */
    uint8_t Submask[4]; /* 68 */
    uint8_t Gateway[4]; /* 72 */
    int32_t HttpPort; /* 76 */
    int32_t TcpPort; /* 80 */
    int32_t SslPort; /* 84 */
    int32_t UdpPort; /* 88 */
    int32_t MaxBps; /* 92 */
    int32_t Reserved1; /* 96 */
    int32_t MonMode; /* 100 */
    int32_t Reserved2; /* 104 */
    uint8_t UseHSDownLoad; /* 108 */
    char DeviceMAC[32]; /* 109: selects the device */
    char UserName[64]; /* 141 */
    char Password[64]; /* 205 */
    char LocalMAC[32]; /* 269: the PC interface's MAC */
    char Reserved3[3]; /* 301 */
    int32_t Value; /* 304 */
    char Reserved4[92]; /* 308 */
} Ravok_NetConfig;

/* Date and time as eight 32-bit words. */
typedef struct Ravok_Time
{
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t WeekDay;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t IsDst; /* set time: daylight saving flag; else reserved */
} Ravok_Time;

/* Device log query condition (72 bytes). */
typedef struct Ravok_LogQuery
{
    int32_t Type; /* 0 all, else the category of the type words (1 system, 2 config, 3 storage,
                     4 alarm, 5 record, 6 account, 7 file) */
    int32_t Position; /* first entry position to return */
    Ravok_Time Begin; /* 8 */
    Ravok_Time End; /* 40: a zero year means no limit */
} Ravok_LogQuery;

typedef struct Ravok_LogEntry
{
    char Type[24]; /* 0: the type word */
    char Text[100]; /* 24 */
    Ravok_Time Time; /* 124 */
    int32_t Position; /* 156 */
} Ravok_LogEntry;

/* Device log reply (20484 bytes): a page of up to 128 entries. */
typedef struct Ravok_LogReply
{
    int32_t Count;
    Ravok_LogEntry Entries[128];
} Ravok_LogReply;

/* Real-play request (20 bytes). */
typedef struct Ravok_ClientInfo
{
    int32_t Channel; /* 0: counted from 0 */
    int32_t Stream; /* 4: RAVOK_STREAM_MAIN or RAVOK_STREAM_SUB */
    int32_t Reserved[3]; /* 8: 0 */
} Ravok_ClientInfo;

/* Extended PTZ block: three values and the stop flag widened to 32 bits. */
typedef struct Ravok_PtzBlock
{
    int32_t Value1;
    int32_t Value2;
    int32_t Value3;
    int32_t Stop;
} Ravok_PtzBlock;

/* A preset, or a point of a tour, as the PTZ commands with a buffer read it
 * back (68 bytes). */
typedef struct Ravok_PtzPreset
{
    uint8_t Channel; /* 0 */
    uint8_t Preset; /* 1: preset number, 1-255 */
    uint8_t Reserved[2]; /* 2 */
    int32_t Stay; /* 4: a tour point's stay at the preset in seconds; 0 for a preset */
    char Name[60]; /* 8 */
} Ravok_PtzPreset;

/* Time of a search condition: six 32-bit words, device local time. */
typedef struct Ravok_SearchTime
{
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
} Ravok_SearchTime;

/* File search, playback and download by time (160 bytes). A file matches
 * when it overlaps [Begin, End). */
typedef struct Ravok_FindCondition
{
    int32_t Channel; /* 0: counted from 0 */
    int32_t FileType; /* 4: RAVOK_FILE_* (ignored by playback and download by time) */
    Ravok_SearchTime Begin; /* 8 */
    Ravok_SearchTime End; /* 32 */
    char FileName[36]; /* 56: Ravok_GetFileByTime leaves the device's name of the file here */
    int32_t Stream; /* 92: RAVOK_STREAM_MAIN or RAVOK_STREAM_SUB */
    char TypeText[32]; /* 96: RAVOK_FILE_SMART: the tag letters wanted, some of "IGSU" (empty: all four) */
    char Extension[32]; /* 128: RAVOK_FILE_SMART: "jpg" for pictures, else recordings ("h264") */
} Ravok_FindCondition;

/* One file found, and the file given to playback and download (188 bytes). */
typedef struct Ravok_FileEntry
{
    int32_t Channel; /* 0 */
    int32_t Size; /* 4: bytes; for recordings the nominal size (bit rate x length), the
                     download reports the true one */
    char FileName[108]; /* 8: the device's name; it names the file to play or download */
    Ravok_Time Begin; /* 116: year, month, day, weekday, hour, minute, second, 0 */
    Ravok_Time End; /* 148 */
    int32_t Disk; /* 180: the device's disk, 0 */
    int32_t Reserved; /* 184 */
} Ravok_FileEntry;

/* Picture download condition of Ravok_GetNetPicV2 (104 bytes). */
typedef struct Ravok_PictureCondition
{
    int32_t Channel; /* 0 */
    int32_t Kind; /* 4: RAVOK_PICTURE_ALL */
    char Type[32]; /* 8: "F" */
    Ravok_Time Begin; /* 40: year, month, day, -, hour, minute, second, - */
    Ravok_Time End; /* 72 */
} Ravok_PictureCondition;

#pragma pack(pop)

/* File types of Ravok_FindCondition. Recordings carry their kind as a tag in
 * the file name: "[A]" alarm, "[M]" motion, "[R]" regular, "[H]" manual,
 * "[I]", "[G]", "[S]", "[U]" video analysis. Pictures are taken at the start
 * of alarm recordings (every tag but R and H). */
#define RAVOK_FILE_ALL 0 /* every recording */
#define RAVOK_FILE_ALARM 1
#define RAVOK_FILE_MOTION 2
#define RAVOK_FILE_REGULAR 3
#define RAVOK_FILE_MANUAL 4
#define RAVOK_FILE_KEY 5 /* none are kept */
#define RAVOK_FILE_PICTURES 10 /* pictures: 10 + the recording type above (10 every picture) */
#define RAVOK_FILE_SMART 18 /* the analysis tags of TypeText, recordings or pictures by Extension */
#define RAVOK_FIND_PAGE 64 /* most entries one Ravok_FindFile returns */

/* Ravok_PictureCondition.Kind: every picture of the span. */
#define RAVOK_PICTURE_ALL 24

/* Actions of Ravok_PlayBackControl. */
#define RAVOK_PLAY_PAUSE 0
#define RAVOK_PLAY_RESUME 1
#define RAVOK_PLAY_SEEK 2 /* value: seconds from the begin of the file or span */
#define RAVOK_PLAY_FAST 3 /* value 0-3: normal, 2, 4, 8 times */
#define RAVOK_PLAY_SLOW 4 /* value 0-3: normal, 1/2, 1/4, 1/8 */

/* The last position a playback or download reports. */
#define RAVOK_POS_END 0xFFFFFFFFu

/* Kind of the talk data callback: audio from the device. */
#define RAVOK_TALK_FROM_DEVICE 1

/* Types of the file send callback. */
#define RAVOK_SEND_DONE 1 /* the device took the whole file */
#define RAVOK_SEND_FAILED 2 /* not taken as it is; value: 603 taken but a reboot applies it, else -(SDK error) */
#define RAVOK_SEND_LOST 3 /* the connection ended first */
/* Status of the file receive callback on success (else the SDK error). */
#define RAVOK_RECV_DONE 100

/* Upgrade states (Ravok_GetUpgradeState). */
#define RAVOK_UPGRADE_DONE 1
#define RAVOK_UPGRADE_RUNNING 2
#define RAVOK_UPGRADE_FAILED 3

/* Callbacks. */
typedef void (*Ravok_DisconnectCallback)(int loginHandle, const char *address, int port, intptr_t user);
/* Returns non-zero when the message was taken. reserved is always 0. */
typedef int (*Ravok_MessageCallback)(
    int loginHandle, char *buffer, int length, intptr_t user, int msgType, int reserved);
/* One result of a running data upload: the upload's name and its JSON text,
 * valid during the call only. */
typedef void (*Ravok_UploadDataCallback)(
    int loginHandle, const char *name, const char *json, int length, intptr_t user);
/* (log-in handle, state 1 = a sub-connection of the log-in was lost, value: its channel, user). */
typedef void (*Ravok_ConnectStateCallback)(int loginHandle, int state, int value, intptr_t user);
/* Live stream data: (stream handle, RAVOK_DATA_*, bytes, their count, user).
 * The bytes are valid during the call only. The result is not used. */
typedef int (*Ravok_RealDataCallback)(int streamHandle, int dataType, unsigned char *buffer, int size, intptr_t user);
/* LAN search with callback: one call per answering device. */
typedef void (*Ravok_SearchCallback)(Ravok_LanDevice *entry, intptr_t user);

/* Start and end; Ravok_Init may be called again to replace the callback. */
RAVOK_API int Ravok_Init(Ravok_DisconnectCallback callback, intptr_t user);
RAVOK_API void Ravok_Cleanup(void);
/* 196-byte application information; kept for the cloud directory. */
RAVOK_API int Ravok_InitAppInfo(const void *info, int size);
/* Directory ("P2P") server "host[:port]" for cloud log-ins; reserved must be 0. */
RAVOK_API int Ravok_SetP2PServer(const char *address, int reserved);
/* Non-zero: no directory look-ups (cloud log-ins then fail with RAVOK_ERR_OFFLINE). */
RAVOK_API int Ravok_SetSkipP2P(int skip);
/* Asks devices for encrypted sessions; the flag travels in the hello. */
RAVOK_API int Ravok_SetEncrypt(int on);
RAVOK_API int Ravok_SetMessCallBack(Ravok_MessageCallback callback, intptr_t user);
RAVOK_API int Ravok_SetConnectStateCallBack(Ravok_ConnectStateCallback callback, intptr_t user);
/* Connect time-out per attempt and number of attempts. */
RAVOK_API int Ravok_SetConnectTime(int waitMs, int tries);
RAVOK_API int Ravok_GetLastError(void);
/* Discovery addresses for LAN search, network change and the default
 * directory: "127.0.0.1:34569,127.0.0.1:40000". A null or empty list returns
 * to the environment variable TESRA_DISCOVERY, or else 127.0.0.1:34569. */
RAVOK_API int Ravok_SetDiscoveryAddresses(const char *list);

/* Log-in: handle > 0, or a negative error (also in *error). info must hold
 * 832 bytes. For RAVOK_CONNECT_TCP the address may be "host:port" (port is
 * then ignored); cloud serial and UUID log-ins ask the directory. */
RAVOK_API int Ravok_Login(const char *address, int port, const char *user, const char *password, Ravok_DeviceInfo *info,
    int *error, int connectType);
RAVOK_API int Ravok_Logout(int loginHandle);

/* Live streams. Ravok_RealPlay starts a channel's main or sub stream on a
 * connection of its own: the stream handle (> 0), or 0 with the reason in the
 * last error. The device starts every stream with a key frame, and frames
 * that arrive before a data callback is set wait for it, so nothing is lost
 * between the start and Ravok_SetRealDataCallBack. The callback gets one
 * whole private-format frame a call, on the stream's own thread; a null
 * callback removes it. Once Ravok_SetRealDataCallBack or Ravok_StopRealPlay
 * returns, the callback they replaced or stopped does not run again (when
 * called from inside that callback, it still finishes its own call). A lost
 * stream connection is reported to the connection-state callback with
 * RAVOK_STATE_STREAM_LOST and the channel; Ravok_StopRealPlay still frees
 * the handle. Ravok_Logout stops the log-in's streams. The other three
 * calls return 1 or 0. */
RAVOK_API int Ravok_RealPlay(int loginHandle, const Ravok_ClientInfo *info);
RAVOK_API int Ravok_SetRealDataCallBack(int streamHandle, Ravok_RealDataCallback callback, intptr_t user);
RAVOK_API int Ravok_StopRealPlay(int streamHandle);
/* The next video frame of that channel's stream is a key frame (IDR with
 * parameter sets), for every viewer of the stream. 1 or 0. */
RAVOK_API int Ravok_MakeKeyFrame(int loginHandle, int channel, int stream);

/* Numbered configuration: > 0 success, *length the record's size. */
RAVOK_API int Ravok_GetDevConfig(
    int loginHandle, int command, int channel, void *buffer, int size, int *length, int waitMs);
/* The same with the channel before the command. */
RAVOK_API int Ravok_GetDevConfigByChannel(
    int loginHandle, int channel, int command, void *buffer, int size, int *length, int waitMs);
RAVOK_API int Ravok_SetDevConfig(int loginHandle, int command, int channel, const void *buffer, int size, int waitMs);
/* Device information of a kind (RAVOK_DEVINFO_*) into a sized buffer: 1 or 0. */
RAVOK_API int Ravok_GetDevInfo(int loginHandle, void *buffer, int size, int kind, int waitMs);

/* Named JSON. The answer is one JSON object with "Name", "Ret" (100 success),
 * "SessionID" and the payload under the name. Gets return 1 on success (the
 * device's "Ret" is in the text), sets 1 when the device answered "Ret" 100.
 * Answers longer than the buffer fail with RAVOK_ERR_PARAM. */
RAVOK_API int Ravok_GetDevConfig_JsonV2(
    int loginHandle, const char *name, int commandId, int channel, char *buffer, int size, int *length, int waitMs);
/* Without a command id (the device's default id for reads, 1042). */
RAVOK_API int Ravok_GetDevConfig_Json(
    int loginHandle, const char *name, int channel, char *buffer, int size, int *length, int waitMs);
RAVOK_API int Ravok_SetDevConfig_Json(
    int loginHandle, const char *name, int commandId, int channel, const char *text, int length, int waitMs);
/* Request with answer: the answer's length in bytes (>= 0) or an error. The
 * answer buffer is sized here too (answerSize), unlike the original form. */
RAVOK_API int Ravok_DevConfig_JsonRequest(int loginHandle, const char *name, int commandId, int channel,
    const char *text, int length, char *answer, int answerSize, int waitMs);
/* The same with a length out-value: > 0 on success. */
RAVOK_API int Ravok_DevConfig_JsonRequestEx(int loginHandle, const char *name, int commandId, int channel,
    const char *text, int length, char *answer, int answerSize, int *answerLength, int waitMs);
/* Without log-in, addressed by device address and port: > 0 on success.
 * Devices answer only their password-reset family of names this way. */
RAVOK_API int Ravok_GetDevConfig_JsonNoLogin(
    const char *address, int port, const char *name, char *buffer, int size, int *length, int waitMs);
RAVOK_API int Ravok_SetDevConfig_JsonNoLogin(const char *address, int port, const char *name, const char *text,
    char *answer, int answerSize, int *answerLength, int waitMs);

/* Network change without log-in: command 20, sub-command 254, a
 * Ravok_NetConfig of 400 bytes. 1 on success or a negative error. */
RAVOK_API int Ravok_SetConfigOverNet(int command, int subCommand, const void *record, int size, int waitMs);

/* LAN search: fills whole 536-byte entries, *returned the bytes written. 1 when
 * the search ran (also when nothing answered), 0 on failure. The search ends
 * when every discovery address has answered, or when the wait runs out. */
RAVOK_API int Ravok_SearchDevice(char *buffer, int bufferSize, int *returned, int waitMs);
/* The same, calling back once per device on the calling thread. */
RAVOK_API int Ravok_SearchDeviceEx(Ravok_SearchCallback callback, intptr_t user, int waitMs);

/* PTZ: simple (commands 0-13: move and lens), with three values, extended. 1 or 0. */
RAVOK_API int Ravok_PTZControl(int loginHandle, int channel, int command, int stop, int speed);
RAVOK_API int Ravok_PTZControlEx(
    int loginHandle, int channel, int command, int value1, int value2, int value3, int stop);
RAVOK_API int Ravok_PTZControlExtend(int loginHandle, int channel, const Ravok_PtzBlock *block);
/* PTZ with three values and a buffer: the buffer's size bytes go to the
 * device with the command, and the device's answer is written over the start
 * of the buffer (RAVOK_ERR_PARAM when it does not fit). 1 or 0. Answers of
 * the preset and tour commands (value1, value2, value3 as below):
 *   RAVOK_PTZ_SET_PRESET   (preset)             the preset's Ravok_PtzPreset
 *   RAVOK_PTZ_CLEAR_PRESET (preset)             the same; the preset also leaves every tour
 *   RAVOK_PTZ_GOTO_PRESET  (preset)             the same; an unknown preset fails
 *   RAVOK_PTZ_ADD_TOUR_POINT (tour, preset, stay)   the tour number as one byte, then the
 *                                               point's Ravok_PtzPreset (69 bytes)
 *   RAVOK_PTZ_DEL_TOUR_POINT (tour, preset)     the same for the first point of that preset
 *   RAVOK_PTZ_CLEAR_TOUR   (tour)               the tour number as one byte
 * Other commands answer nothing and leave the buffer as it was. Presets and
 * tours change the same way through Ravok_PTZControlEx. */
RAVOK_API int Ravok_PTZControlWithBuffer(int loginHandle, int channel, int command, int value1, int value2, int value3,
    int stop, char *buffer, int size, int waitMs);

/* Sets the device clock from a Ravok_Time (local time and daylight flag). 1 or 0. */
RAVOK_API int Ravok_SetDevTime(int loginHandle, const Ravok_Time *time, int reserved);

/* Alarm channel: after the start the device pushes its alarms to the message
 * callback. 1 or 0. */
RAVOK_API int Ravok_SetupAlarmChan(int loginHandle);
RAVOK_API int Ravok_CloseAlarmChan(int loginHandle);

/* Reboot (RAVOK_CTRL_REBOOT) or clear the device log (RAVOK_CTRL_CLEAR_LOG). 1 or 0. */
RAVOK_API int Ravok_ControlDevice(int loginHandle, int kind, int waitMs);

/* Device log page into a Ravok_LogReply (size at least 20484). 1 or 0. */
RAVOK_API int Ravok_FindDevLog(int loginHandle, const Ravok_LogQuery *query, void *reply, int size, int waitMs);

/* Data upload from the device: start (kind, two values, a name) and stop. 1 or 0. */
RAVOK_API int Ravok_StartUploadData(int loginHandle, int kind, int value1, int value2, const char *text);
RAVOK_API int Ravok_StopUploadData(int loginHandle, int kind, const char *text);
/* Where the results of every log-in's uploads go (null: dropped). */
RAVOK_API int Ravok_SetUploadDataCallBack(Ravok_UploadDataCallback callback, intptr_t user);

/* Recorded media, talk, file transfer and upgrade.
 *
 * Playback, download, picture, talk and transfer handles are positive and
 * never equal a live stream handle. Each runs on a connection of its own,
 * and its callbacks run on that connection's thread; once a stop call (or
 * Ravok_Logout, which ends them all) returns, its callbacks do not run again
 * (called from inside one, that one still finishes). */

/* Playback and download position: (handle, total, done, user). Downloads by
 * file count bytes; playback and downloads by time count milliseconds of
 * recording from the begin of the file or span. The last call of a playback
 * or download that reached its end has done = RAVOK_POS_END. */
typedef void (*Ravok_PosCallback)(int handle, unsigned int total, unsigned int done, intptr_t user);
/* One picture (a key-frame head of encode type 3, then the JPEG bytes) and
 * the number of pictures the download holds. */
typedef void (*Ravok_PictureCallback)(unsigned char *buffer, int size, int total, intptr_t user);
/* Talk audio from the device: one packet, an audio frame head and its
 * G.711 A-law bytes; kind RAVOK_TALK_FROM_DEVICE. */
typedef void (*Ravok_TalkDataCallback)(int talkHandle, char *data, int length, char kind, intptr_t user);
/* End of a file send: (log-in handle, RAVOK_SEND_*, value, 0, user). */
typedef void (*Ravok_FileSendCallback)(int loginHandle, int type, int value, int reserved, intptr_t user);
/* End of a file receive: (log-in handle, the channel given to Ravok_RecvFile, 0,
 * RAVOK_RECV_DONE or an SDK error, user). */
typedef void (*Ravok_FileRecvCallback)(int loginHandle, int value, int reserved, int status, intptr_t user);
/* Upgrade progress: (log-in handle, upgrade handle, total bytes, bytes sent,
 * user), whenever the percentage sent changes; sent = -1 once all is sent
 * and the device writes it; the last call comes in the state
 * RAVOK_UPGRADE_DONE (sent = total) or RAVOK_UPGRADE_FAILED (sent = the
 * device's SDK error). */
typedef void (*Ravok_UpgradeCallback)(int loginHandle, int upgradeHandle, int total, int sent, intptr_t user);

/* Search: 1 with *count entries written to buffer (whole Ravok_FileEntry
 * records, at most RAVOK_FIND_PAGE and what size holds), sorted by begin;
 * 0 on failure (RAVOK_ERR_TIMEOUT when the device did not answer in time). */
RAVOK_API int Ravok_FindFile(
    int loginHandle, const Ravok_FindCondition *condition, void *buffer, int size, int *count, int waitMs);

/* Playback: a handle, or 0 with the last error (RAVOK_ERR_NOT_FOUND for a
 * file the device does not have). The device sends the frames at the pace of
 * their times (by the speed); each reaches the data callback as one whole
 * frame (RAVOK_DATA_FRAME). Ravok_PlayBackByTime plays the stream's
 * recordings from the key frame at or before Begin up to End. */
RAVOK_API int Ravok_PlayBackByName(int loginHandle, const Ravok_FileEntry *file, Ravok_PosCallback position,
    Ravok_RealDataCallback data, intptr_t user);
RAVOK_API int Ravok_PlayBackByTime(int loginHandle, const Ravok_FindCondition *condition, Ravok_RealDataCallback data,
    intptr_t dataUser, Ravok_PosCallback position, intptr_t positionUser);
/* Download into a local file (created or truncated): a handle or 0. A
 * recording downloads as its private-format stream, a picture as its JPEG
 * bytes. Ravok_GetFileByTime takes mode 1 (the span into one file); its path
 * is a file, or a folder in which the file is made under the device's name
 * for it. That name, made a safe file name and cut (keeping its extension) to
 * at most 35 bytes, is left in condition->FileName, terminated within its 36
 * bytes; nothing after the field changes. */
RAVOK_API int Ravok_GetFileByName(int loginHandle, const Ravok_FileEntry *file, const char *path,
    Ravok_PosCallback position, intptr_t user, int reserved);
RAVOK_API int Ravok_GetFileByTime(int loginHandle, Ravok_FindCondition *condition, const char *path, int mode,
    Ravok_PosCallback position, intptr_t user, int reserved);
/* RAVOK_PLAY_* on a playback (pause and resume also on a download): 1 or 0. */
RAVOK_API int Ravok_PlayBackControl(int handle, int action, int value, int reserved);
RAVOK_API int Ravok_StopPlayBack(int handle);
RAVOK_API int Ravok_StopGetFile(int handle);

/* Pictures of a channel's span: the number of pictures (>= 1), delivered one
 * per callback, or 0 (RAVOK_ERR_NOT_FOUND when the span holds none).
 * Ravok_StopGetNetPic ends the log-in's picture downloads: 1 or 0. */
RAVOK_API int Ravok_GetNetPicV2(
    int loginHandle, const Ravok_PictureCondition *condition, Ravok_PictureCallback callback, intptr_t user);
RAVOK_API int Ravok_StopGetNetPic(int loginHandle, int reserved);

/* Talk with the device or one channel: a talk handle or 0. The device sends
 * its audio back as 40 ms packets. Ravok_SendTalkData sends one packet (its
 * 8-byte head and the payload the head announces): 1 or 0. */
RAVOK_API int Ravok_StartTalk(int loginHandle, Ravok_TalkDataCallback callback, intptr_t user);
RAVOK_API int Ravok_StartChannelTalk(int loginHandle, int channel, Ravok_TalkDataCallback callback, intptr_t user);
RAVOK_API int Ravok_StopTalk(int talkHandle);
RAVOK_API int Ravok_SendTalkData(int talkHandle, const char *data, int size);

/* File transfer after the device accepted an "OPFile" announcement of the
 * same log-in. Only the bytes travel, never the local path; the device names
 * what it keeps. Ravok_SendFile: a handle (non-zero) or 0; its size must be
 * the announced one. Ravok_RecvFile writes what the device sends into path:
 * a handle (> 0) or a negative SDK error. */
RAVOK_API int Ravok_SendFile(int loginHandle, const char *path, Ravok_FileSendCallback callback, intptr_t user);
RAVOK_API int Ravok_RecvFile(int loginHandle, const char *path, int size, int channel, int reserved,
    Ravok_FileRecvCallback callback, intptr_t user, int waitMs);

/* Upgrade from a file (two kinds of image): an upgrade handle > 0, or 0 with
 * the last error. The device reboots with its new version once it reported
 * RAVOK_UPGRADE_DONE. Ravok_GetUpgradeState: RAVOK_UPGRADE_*, 0 for an
 * unknown handle. Ravok_CloseUpgradeHandle ends a running upgrade and frees
 * the handle: 1 or 0. */
RAVOK_API int Ravok_StartUpgrade(
    int loginHandle, const char *path, int reserved, Ravok_UpgradeCallback callback, intptr_t user);
RAVOK_API int Ravok_StartUpgradeV2(
    int loginHandle, const char *path, int reserved, Ravok_UpgradeCallback callback, intptr_t user);
RAVOK_API int Ravok_GetUpgradeState(int upgradeHandle);
RAVOK_API int Ravok_CloseUpgradeHandle(int upgradeHandle);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(Ravok_SearchTime) == 24, "Ravok_SearchTime size");
static_assert(sizeof(Ravok_FindCondition) == 160, "Ravok_FindCondition size");
static_assert(sizeof(Ravok_FileEntry) == 188, "Ravok_FileEntry size");
static_assert(sizeof(Ravok_PictureCondition) == 104, "Ravok_PictureCondition size");
static_assert(sizeof(Ravok_DeviceInfo) == 832, "Ravok_DeviceInfo size");
static_assert(sizeof(Ravok_ClientInfo) == 20, "Ravok_ClientInfo size");
static_assert(sizeof(Ravok_LanDevice) == 536, "Ravok_LanDevice size");
static_assert(sizeof(Ravok_AlarmInfo) == 172, "Ravok_AlarmInfo size");
static_assert(sizeof(Ravok_NetConfig) == 400, "Ravok_NetConfig size");
static_assert(sizeof(Ravok_LogQuery) == 72, "Ravok_LogQuery size");
static_assert(sizeof(Ravok_LogEntry) == 160, "Ravok_LogEntry size");
static_assert(sizeof(Ravok_LogReply) == 20484, "Ravok_LogReply size");
static_assert(sizeof(Ravok_PtzPreset) == 68, "Ravok_PtzPreset size");
#endif

#endif /* RAVOK_H */
