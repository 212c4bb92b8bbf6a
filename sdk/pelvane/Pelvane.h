/*
 * Pelvane: the maker's ONVIF client (our stand-in). Plain C functions that
 * reach ONVIF devices with SOAP 1.2 over HTTP and play their RTSP streams.
 * Only loopback devices (127.0.0.0/8) are reached; any other address fails at
 * once with PELVANE_ERR_OFFLINE.
 *
 * Conventions
 * - A log-in handle and a stream handle are positive ints (table numbers).
 * - Results: PELVANE_OK (0) or a positive value for success, a negative
 *   PELVANE_ERR_* for failure (the codes of the client's ONVIF error table).
 * - Every request is signed with a WS-Security UsernameToken whose password
 *   is a digest (SHA-1 of a fresh nonce, the creation time and the password):
 *   the password itself never leaves the PC, and each nonce is used once. The
 *   creation time follows the device's clock, read at log-in.
 * - Passwords never show in a log line or a logged address ("***" stands in).
 * - Callbacks run on the library's own threads (one per live stream, one per
 *   alarm subscription); the disconnect callback also on the thread of the
 *   call that found the log-in gone. User values are pointer-sized.
 * - Records are little-endian, packed, with the sizes and offsets below.
 * - Waits are in ms; the connect wait is also the wait for an answer.
 */
#ifndef PELVANE_H
#define PELVANE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PELVANE_BUILD)
#define PELVANE_API __attribute__((visibility("default")))
#else
#define PELVANE_API
#endif

/* Results. */
#define PELVANE_OK 0
#define PELVANE_ERR_FAILED (-10000) /* the device answered with a fault of no more precise meaning */
#define PELVANE_ERR_PARAM (-10002) /* bad argument, unknown handle, buffer too small, no such preset */
#define PELVANE_ERR_TIMEOUT (-10005) /* no answer within the wait */
#define PELVANE_ERR_ANSWER (-10006) /* the answer could not be read */
#define PELVANE_ERR_OFFLINE (-10012) /* not reachable, connection refused, or the log-in was dropped */
#define PELVANE_ERR_NO_CHANNEL (-10013) /* no such channel or stream on the device */
#define PELVANE_ERR_STREAM (-10015) /* the stream could not be opened or read */
#define PELVANE_ERR_STREAM_REFUSED (-10016) /* the device's stream address names another host or protocol */
#define PELVANE_ERR_NO_RIGHT (-11300) /* the device refused the operation */
#define PELVANE_ERR_PASSWORD (-11301) /* the device did not accept user and password */
#define PELVANE_ERR_NOT_SUPPORTED (-11404) /* no ONVIF operation for it, or the device lacks the service */

/* Device kinds (Pelvane_DeviceInfo.DeviceKind, Pelvane_LanDevice.DeviceKind). */
#define PELVANE_KIND_CAMERA 0 /* a network camera */
#define PELVANE_KIND_ENCODER 2 /* a video encoder of analog inputs */
#define PELVANE_KIND_NVR 3 /* a recorder of network cameras: see PELVANE_CFG_CHANNEL_TABLE */

/* Commands of Pelvane_GetDevConfig. */
#define PELVANE_CFG_GENERAL 0 /* Pelvane_GeneralConfig (160 bytes) */
#define PELVANE_CFG_CHANNEL_TABLE 11 /* Pelvane_ChannelTable (9860 bytes) */
#define PELVANE_CFG_CHANNEL_INDEX 46 /* a 32-bit index: the table entry in use */

/* Codes of Pelvane_DeviceControl. */
#define PELVANE_CTRL_REBOOT                                                                                            \
    0 /* no record; drops the log-in, and a log-in to the device is refused                                            \
         (PELVANE_ERR_OFFLINE) until it has gone down to restart (a minute at most) */
#define PELVANE_CTRL_CLEAR_LOG 2 /* ONVIF has no operation: PELVANE_ERR_NOT_SUPPORTED */
#define PELVANE_CTRL_SET_TIME 5 /* record: Pelvane_Time (60 bytes) */

/* PTZ codes of Pelvane_PTZControl. Moves (0-9) run until a call with the stop
 * flag; the first parameter is the speed 1 (slow) to 8. Presets take the
 * preset number (1-255) as the first parameter. Anything else (focus, iris,
 * tours, lights) has no operation in the ONVIF PTZ service and is refused
 * with PELVANE_ERR_NOT_SUPPORTED. */
#define PELVANE_PTZ_UP 0
#define PELVANE_PTZ_DOWN 1
#define PELVANE_PTZ_LEFT 2
#define PELVANE_PTZ_RIGHT 3
#define PELVANE_PTZ_UP_LEFT 4
#define PELVANE_PTZ_DOWN_LEFT 5
#define PELVANE_PTZ_UP_RIGHT 6
#define PELVANE_PTZ_DOWN_RIGHT 7
#define PELVANE_PTZ_ZOOM_IN 8
#define PELVANE_PTZ_ZOOM_OUT 9
#define PELVANE_PTZ_SET_PRESET 16
#define PELVANE_PTZ_CLEAR_PRESET 17
#define PELVANE_PTZ_GOTO_PRESET 18

/* Pelvane_FrameInfo.nType */
#define PELVANE_FRAME_LIVE 0
#define PELVANE_FRAME_PROGRESS 1 /* a frame of a recording: nDone of nTotal (not used by live streams) */
/* The live stream ended by itself (the camera closed it, it brought no video
 * for 6 s, or reading it failed): no bytes, and nothing follows; stop it to
 * free it. */
#define PELVANE_FRAME_END 2

#pragma pack(push, 1)

/* Device information (Pelvane_GetDeviceInfo, 456 bytes). */
typedef struct Pelvane_DeviceInfo
{
    char SerialNo[64]; /* 0 */
    char Manufacturer[64]; /* 64 */
    char Model[64]; /* 128 */
    char FirmwareVersion[32]; /* 192 */
    char HardwareId[32]; /* 224 */
    int32_t VideoSources; /* 256: channels */
    int32_t DeviceKind; /* 260: PELVANE_KIND_* */
    int32_t Profiles; /* 264: media profiles */
    int32_t PtzNodes; /* 268: 0 without a PTZ service */
    int32_t Events; /* 272: 1 with an event service */
    char EndpointAddress[64]; /* 276: "urn:uuid:..." */
    char Reserved[116]; /* 340 */
} Pelvane_DeviceInfo;

/* General record (PELVANE_CFG_GENERAL, 160 bytes). */
typedef struct Pelvane_GeneralConfig
{
    int32_t VideoSources; /* 0 */
    int32_t AudioSources; /* 4 */
    int32_t AudioOutputs; /* 8 */
    int32_t Profiles; /* 12 */
    int32_t PtzNodes; /* 16 */
    int32_t AlarmInputs; /* 20: input connectors */
    int32_t DeviceKind; /* 24 */
    int32_t AlarmOutputs; /* 28: relay outputs */
    char Reserved[128]; /* 32 */
} Pelvane_GeneralConfig;

/* One entry of the channel table (304 bytes): a way the device's channels
 * are laid out. The six counts go by picture height: up to 1080, 1440, 1944,
 * 2160 lines, higher, unknown. */
typedef struct Pelvane_ChannelMode
{
    int32_t Digital[6]; /* 0: channels fed by network cameras */
    char Name[128]; /* 24 */
    int32_t Analog[6]; /* 152: channels of the device's own inputs */
    char Reserved[128]; /* 176 */
} Pelvane_ChannelMode;

/* Channel table (PELVANE_CFG_CHANNEL_TABLE, 9860 bytes). */
#define PELVANE_MAX_CHANNEL_MODES 32
typedef struct Pelvane_ChannelTable
{
    int32_t Count; /* 0 */
    Pelvane_ChannelMode Modes[PELVANE_MAX_CHANNEL_MODES]; /* 4 */
    char Reserved[128]; /* 9732 */
} Pelvane_ChannelTable;

/* Live request (Pelvane_RealPlay, 136 bytes). */
typedef struct Pelvane_ClientInfo
{
    int32_t Channel; /* 0: counted from 0 */
    int32_t Stream; /* 4: 0 main, 1 sub */
    char Reserved[128]; /* 8: zero */
} Pelvane_ClientInfo;

/* What a data callback is told about a block (64 bytes). */
typedef struct Pelvane_FrameInfo
{
    int32_t nType; /* 0: PELVANE_FRAME_* */
    int32_t nFrameType; /* 4: 0 key frame, 1 other video frame */
    int32_t nEncodeType; /* 8: 2 H.264 */
    int32_t nWidth; /* 12 */
    int32_t nHeight; /* 16 */
    int32_t nFrameRate; /* 20 */
    int32_t nYear, nMonth, nDay, nHour, nMinute, nSecond; /* 24: device local time in the frame's head */
    int32_t nDone; /* 48: progress frames */
    int32_t nTotal; /* 52 */
    uint32_t nStampMs; /* 56: the frame's stream time */
    int32_t nReserved; /* 60 */
} Pelvane_FrameInfo;

/* PTZ request (Pelvane_PTZControl, 20 bytes). */
typedef struct Pelvane_PtzCommand
{
    int32_t Code; /* PELVANE_PTZ_* */
    int32_t Param1; /* speed or preset */
    int32_t Param2;
    int32_t Reserved1;
    int32_t Reserved2;
} Pelvane_PtzCommand;

/* Time record (PELVANE_CTRL_SET_TIME, 60 bytes): UTC fields, and the PC's
 * zone as minutes west of UTC (a PC at UTC+8 sends -480). */
typedef struct Pelvane_Time
{
    int32_t Year; /* 0 */
    int32_t Month; /* 4 */
    int32_t Day; /* 8 */
    int32_t Reserved1; /* 12 */
    int32_t Hour; /* 16 */
    int32_t Minute; /* 20 */
    int32_t Second; /* 24 */
    int32_t BiasMinutes; /* 28 */
    char Reserved2[28]; /* 32 */
} Pelvane_Time;

/* Discovery entry (Pelvane_SearchDevice, 720 bytes). Texts are empty where
 * the device's answer does not tell them. */
typedef struct Pelvane_LanDevice
{
    char SerialNo[64]; /* 0 */
    char Endpoint[64]; /* 64: "urn:uuid:..." */
    int32_t DeviceKind; /* 128 */
    char Model[64]; /* 132: the hardware scope */
    char HostName[64]; /* 196: the name scope, its bytes as sent: NUL-padded, or the first 64 bytes of a longer
                          name without a terminator */
    char Manufacturer[64]; /* 260 */
    char IP[32]; /* 324 */
    char Mask[32]; /* 356 */
    char Gateway[32]; /* 388 */
    char MAC[32]; /* 420 */
    char XAddr[128]; /* 452: the device service's address */
    int32_t Port; /* 580: its HTTP port */
    int32_t MetadataVersion; /* 584 */
    int32_t Secure; /* 588: 1 when the address is https */
    char Reserved[128]; /* 592 */
} Pelvane_LanDevice;

/* Alarm delivered by a pull-point subscription (Pelvane_SetAlarmCallBack, 236 bytes). */
typedef struct Pelvane_AlarmInfo
{
    int32_t Channel; /* 0: the video source's channel (also from a detector's video source
                        configuration), an input's index from 0 (its place in the device's list
                        of digital inputs, else its token's number counted from 1: "Input_1" is
                        0), or -1 when none is named */
    int32_t Event; /* 4: 1 motion, 2 input, 3 tampering, 0 other */
    int32_t Status; /* 8: 1 started, 0 stopped: the message's named state item (State, IsMotion,
                       LogicalState, IsTamper) */
    int32_t Year, Month, Day, Hour, Minute, Second; /* 12: UTC time of the message (a time
                                                       without a zone is UTC) */
    char Topic[128]; /* 36 */
    char Source[72]; /* 164: the source token that named the channel */
} Pelvane_AlarmInfo;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(Pelvane_DeviceInfo) == 456, "device information is 456 bytes");
static_assert(sizeof(Pelvane_GeneralConfig) == 160, "general record is 160 bytes");
static_assert(sizeof(Pelvane_ChannelMode) == 304, "channel mode is 304 bytes");
static_assert(sizeof(Pelvane_ChannelTable) == 9860, "channel table is 9860 bytes");
static_assert(sizeof(Pelvane_ClientInfo) == 136, "live request is 136 bytes");
static_assert(sizeof(Pelvane_FrameInfo) == 64, "frame information is 64 bytes");
static_assert(sizeof(Pelvane_PtzCommand) == 20, "PTZ request is 20 bytes");
static_assert(sizeof(Pelvane_Time) == 60, "time record is 60 bytes");
static_assert(sizeof(Pelvane_LanDevice) == 720, "discovery entry is 720 bytes");
static_assert(sizeof(Pelvane_AlarmInfo) == 236, "alarm record is 236 bytes");
#endif

/* A block of a live stream: one whole private-format frame, head first
 * (key frames carry encode type 2, the picture size and the frame rate). */
typedef int (*Pelvane_DataCallBack)(
    int streamHandle, const Pelvane_FrameInfo *info, const unsigned char *buffer, int size, intptr_t user);
/* A log-in was lost. reason: PELVANE_ERR_OFFLINE when the device rebooted or
 * stopped answering (also when it answers only HTTP server errors),
 * PELVANE_ERR_PASSWORD when it refuses the log-in's user and password (as
 * after its password was changed). The handle is dead from then on; log out
 * to free it. */
typedef void (*Pelvane_DisconnectCallBack)(int loginHandle, const char *address, int port, int reason, intptr_t user);
typedef void (*Pelvane_AlarmCallBack)(int loginHandle, const Pelvane_AlarmInfo *alarm, intptr_t user);
/* The alarms of a log-in cannot be had (lost 1) while the device answers: its
 * subscription stayed lost for some seconds (its event service refusing the
 * account, missing or failing). httpStatus: what the event service answered
 * (401, 404, 500, ...), 0 for a SOAP fault or no answer; cause: why, as a
 * text for a log line or the operator ("the subscription failed with HTTP
 * 404: the event service is not at its address"), valid while the callback
 * runs. Told once, and once more (lost 0, httpStatus 0, cause "") when a pull
 * is answered again. Runs on the subscription's thread. */
typedef void (*Pelvane_AlarmStateCallBack)(int loginHandle, int lost, int httpStatus, const char *cause, intptr_t user);

PELVANE_API int Pelvane_Init(void);
/* Logs every log-in out and stops every stream; forgets what was learnt of
 * the devices (how they number their inputs). */
PELVANE_API int Pelvane_Cleanup(void);
PELVANE_API int Pelvane_SetDisconnectCallBack(Pelvane_DisconnectCallBack callback, intptr_t user);
PELVANE_API int Pelvane_SetAlarmCallBack(Pelvane_AlarmCallBack callback, intptr_t user);
PELVANE_API int Pelvane_SetAlarmStateCallBack(Pelvane_AlarmStateCallBack callback, intptr_t user);
/* Connect and answer wait per attempt, and the number of attempts. */
PELVANE_API int Pelvane_SetConnectTime(int waitMs, int tries);
/* Where WS-Discovery probes go: "127.0.0.1:34569,127.0.0.1:40000". A null or
 * empty list returns to the environment variable TESRA_DISCOVERY, or else
 * 127.0.0.1:34569. */
PELVANE_API int Pelvane_SetDiscoveryAddresses(const char *list);

/* Log-in: reads the device's clock, checks user and password with a signed
 * request and learns the device's services and media profiles. Handle > 0, or
 * a negative error (also in *error). The three reserved values must be 0.
 * A failing device is logged once with the cause, again when the cause
 * changes or a minute later, and once when a log-in to it works again. */
PELVANE_API int Pelvane_Login(const char *address, int port, const char *user, const char *password, int reserved1,
    int reserved2, int reserved3, int *error);
PELVANE_API int Pelvane_Logout(int loginHandle);

/* Device information; command 0 and channel -1, size at least 456. */
PELVANE_API int Pelvane_GetDeviceInfo(int loginHandle, int command, int channel, void *buffer, int size);
/* Configuration by command (PELVANE_CFG_*); *returned gets the record size. */
PELVANE_API int Pelvane_GetDevConfig(int loginHandle, int command, int channel, void *buffer, int size, int *returned);

/* Live stream of a channel's profile: stream handle > 0 or a negative error.
 * The first block is a key frame; each block is one picture, handed out as
 * soon as it is complete. An opening leaves one log line when it
 * fails (why, and which transports it went through); a server that answers
 * nothing for the whole connect wait fails it with PELVANE_ERR_TIMEOUT on the
 * first transport. A channel beyond the device's video sources fails with
 * PELVANE_ERR_NO_CHANNEL and a line saying the device has fewer now. */
PELVANE_API int Pelvane_RealPlay(
    int loginHandle, Pelvane_ClientInfo request, Pelvane_DataCallBack callback, intptr_t user);
/* Stops the stream; its callback is not called once this returned. May be
 * called from inside the stream's own callback. */
PELVANE_API int Pelvane_StopRealPlay(int streamHandle);
/* Asks the device for a key frame on the channel's stream: 1 or an error. */
PELVANE_API int Pelvane_MakeKeyFrame(int loginHandle, int channel, int stream);

/* PTZ: 1 done, or a negative error. A non-zero stop flag stops a move. */
PELVANE_API int Pelvane_PTZControl(int loginHandle, int channel, Pelvane_PtzCommand command, int stop);

/* WS-Discovery: probes the discovery addresses and waits up to waitMs for
 * answers; *found (in: the capacity of entries) gets the number of distinct
 * devices. 1 when the probe went out, 0 when it could not. */
PELVANE_API int Pelvane_SearchDevice(Pelvane_LanDevice *entries, int capacity, int *found, int waitMs);

/* Device control (PELVANE_CTRL_*): 0 done or a negative error. */
PELVANE_API int Pelvane_DeviceControl(int loginHandle, int code, const void *record, int size);

/* Alarms: a pull-point subscription whose messages reach the alarm callback,
 * kept up until unsubscribed or logged out, and renewed well before the time
 * the device granted runs out (at half of it, never more often than every
 * quarter of a second); a device that refuses to renew gets a new
 * subscription in place of the old one each time, before that runs out. A
 * property's state at the start of a subscription (Initialized) is an alarm
 * only when it is active (or differs from what was reported before); a
 * change is a start or an end; a deleted property ends only an active alarm.
 * A failed pull or renewal, a subscription the device forgets and one it
 * refuses or does not answer, the first as any later one, are made good
 * again after growing pauses, and a loss that lasts goes to the alarm state
 * callback; the log-in is reported lost only when the device itself stops
 * answering or refuses the log-in's credentials. An input's number counts
 * from 0 once the device named an input token numbered 0, in this and its
 * later log-ins. 1 once subscribed or to be subscribed again;
 * PELVANE_ERR_NOT_SUPPORTED for a device without an event service (logged
 * once: it gives no alarms), whose log-in is watched all the same until
 * unsubscribed or logged out: asked GetDeviceInformation at the pace of the
 * pulls (every ten seconds), and its clock after a failure, it is reported
 * lost as above. */
PELVANE_API int Pelvane_SubscribeAlarm(int loginHandle);
PELVANE_API int Pelvane_UnsubscribeAlarm(int loginHandle);

#ifdef __cplusplus
}
#endif

#endif /* PELVANE_H */
