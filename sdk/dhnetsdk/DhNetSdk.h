/*
 * dhnetsdk: vendor 3's device network SDK (our stand-in). Log-in, the device
 * clock, live streams, configuration reads, PTZ, record query, playback by
 * time, download by file, LAN search, alarms and reboot, over the device
 * protocol of sdk/wire (PeerProtocol.h). Only loopback devices (127.0.0.0/8)
 * can be reached.
 *
 * Conventions
 * - CLIENT_Init comes first; until then, and after CLIENT_Cleanup, every call
 *   fails with DHNET_ERR_NOT_INIT.
 * - Handles (log-in, live stream, playback, download) are ints above 1, never
 *   pointers; 0 is a failure.
 * - Calls that fail return 0 (FALSE) and set the calling thread's last error
 *   (CLIENT_GetLastError), the word DHNET_ERROR(n); calls that succeed set it
 *   to 0.
 * - Channels count from 0. Times are the device's local date and time.
 * - Callbacks run on the SDK's threads (one per log-in and one per stream,
 *   playback or download) and may call back into the SDK, stopping their own
 *   stream included. Once a stop or log-out returns, the callbacks of what it
 *   stopped are neither running nor called again.
 * - The data and position callbacks take the shapes of the client's own
 *   stream callbacks, so that it can hand its callbacks over as they are.
 * - The SDK draws nothing: window arguments are not used.
 * - LAN search probes the discovery addresses of CLIENT_SetDiscoveryAddresses,
 *   else those of the environment variable TESRA_DISCOVERY ("host:port,..."),
 *   else 127.0.0.1:34569.
 * - Records are little-endian, packed, with the sizes below.
 */
#ifndef DHNETSDK_H
#define DHNETSDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(DHNETSDK_BUILD)
#define DHNET_API __attribute__((visibility("default")))
#else
#define DHNET_API
#endif

/* Last-error words: DHNET_ERROR(n). */
#define DHNET_ERROR(n) (0x80000000u + (n))
#define DHNET_ERR_TIMEOUT DHNET_ERROR(2) /* no answer within the wait */
#define DHNET_ERR_NOT_SUPPORTED DHNET_ERROR(3) /* the device does not know the request */
#define DHNET_ERR_BAD_HANDLE DHNET_ERROR(4) /* no such handle */
#define DHNET_ERR_OFFLINE DHNET_ERROR(5) /* the device cannot be reached, or the connection was lost */
#define DHNET_ERR_PARAM DHNET_ERROR(7) /* bad argument, or a buffer too small */
#define DHNET_ERR_BUSY DHNET_ERROR(8) /* the device takes no more connections, streams or playbacks */
#define DHNET_ERR_NOT_INIT DHNET_ERROR(9) /* CLIENT_Init was not called */
#define DHNET_ERR_NO_RIGHT DHNET_ERROR(25) /* the device refused the operation */
#define DHNET_ERR_FILE DHNET_ERROR(29) /* the local file cannot be written */
#define DHNET_ERR_NOT_FOUND DHNET_ERROR(40) /* no such recording */
#define DHNET_ERR_PASSWORD DHNET_ERROR(100) /* wrong password */
#define DHNET_ERR_NO_USER DHNET_ERROR(101) /* no such user */
#define DHNET_ERR_USER_LOCKED DHNET_ERROR(104)
#define DHNET_ERR_BLACKLISTED DHNET_ERROR(105)
#define DHNET_ERR_NOT_LOGGED_IN DHNET_ERROR(107) /* the log-in handle is gone */

/* Kinds of CLIENT_RealPlayEx. */
#define DHNET_REALPLAY_DEFAULT 0 /* the main stream */
#define DHNET_REALPLAY_MAIN 2
#define DHNET_REALPLAY_SUB 3

/* Data types of the data callback. */
#define DHNET_DATA_STREAM 0 /* H.264 or H.265, Annex B, whole access units from a key frame on */

/* Record types of CLIENT_QueryRecordFile. */
#define DHNET_RECORD_ALL 0
#define DHNET_RECORD_ALARM 1
#define DHNET_RECORD_MOTION 2
#define DHNET_RECORD_REGULAR 3
#define DHNET_RECORD_MANUAL 4

/* Events of DHNET_ALARM. */
#define DHNET_EVENT_INPUT_1 1 /* alarm inputs 1 to 3 */
#define DHNET_EVENT_INPUT_2 2
#define DHNET_EVENT_INPUT_3 3
#define DHNET_EVENT_MOTION 4
#define DHNET_EVENT_VIDEO_LOSS 5
#define DHNET_EVENT_BLIND 6 /* the camera was covered (tampering) */
#define DHNET_EVENT_DISK_ERROR 11
#define DHNET_EVENT_DISK_FULL 12
#define DHNET_EVENT_VIDEO_ANALYSIS 25
#define DHNET_EVENT_HUMAN 39 /* a person was detected */
#define DHNET_EVENT_FACE 40 /* a face was detected */

/* The position callback's done value once everything was played or written. */
#define DHNET_POS_END 0xFFFFFFFFLL

/* Basic PTZ codes (CLIENT_PTZControl: param2 the speed, 1-8; for the lens
 * codes param2 too). */
#define DHNET_PTZ_UP 0
#define DHNET_PTZ_DOWN 1
#define DHNET_PTZ_LEFT 2
#define DHNET_PTZ_RIGHT 3
#define DHNET_PTZ_ZOOM_IN 4
#define DHNET_PTZ_ZOOM_OUT 5
#define DHNET_PTZ_FOCUS_NEAR 6
#define DHNET_PTZ_FOCUS_FAR 7
#define DHNET_PTZ_IRIS_OPEN 8
#define DHNET_PTZ_IRIS_CLOSE 9
#define DHNET_PTZ_LEFT_UP 32 /* param1 and param2: the two speeds */
#define DHNET_PTZ_RIGHT_UP 33
#define DHNET_PTZ_LEFT_DOWN 34
#define DHNET_PTZ_RIGHT_DOWN 35
/* Extended PTZ codes (CLIENT_DHPTZControlEx). */
#define DHNET_PTZ_GOTO_PRESET 10 /* param2 the preset (1-255) */
#define DHNET_PTZ_SET_PRESET 11 /* param2 the preset */
#define DHNET_PTZ_CLEAR_PRESET 12 /* param2 the preset */
#define DHNET_PTZ_TOUR 13 /* param1 the tour; param3 DHNET_PTZ_TOUR_START or _STOP */
#define DHNET_PTZ_ADD_TOUR_POINT 36 /* param1 the tour, param2 the preset, param3 the stay */
#define DHNET_PTZ_DEL_TOUR_POINT 37 /* param1 the tour, param2 the preset */
#define DHNET_PTZ_CLEAR_TOUR 38 /* param1 the tour */
#define DHNET_PTZ_TOUR_START 76
#define DHNET_PTZ_TOUR_STOP 96

#pragma pack(push, 1)

/* A date and time (24 bytes). */
typedef struct DHNET_TIME
{
    uint32_t Year;
    uint32_t Month; /* 1-12 */
    uint32_t Day;
    uint32_t Hour;
    uint32_t Minute;
    uint32_t Second;
} DHNET_TIME;

/* What a log-in learns of the device (53 bytes). */
typedef struct DHNET_DEVICE_INFO
{
    char SerialNumber[48]; /* 0: NUL-padded */
    uint8_t AlarmOutputs; /* 48 */
    uint8_t AlarmInputs; /* 49 */
    uint8_t TalkChannels; /* 50 */
    uint8_t DigitalChannels; /* 51 */
    uint8_t ChannelCount; /* 52: analog channels */
} DHNET_DEVICE_INFO;

/* CLIENT_SetNetworkParam (48 bytes). A field of 0 or below keeps its default. */
typedef struct DHNET_NET_PARAM
{
    int32_t LoginWaitMs; /* 0: the wait for each of the device's answers during a log-in (default 5000) */
    int32_t RequestWaitMs; /* 4: the wait for other answers where a call names none (default 5000) */
    int32_t Reserved[10]; /* 8: not used */
} DHNET_NET_PARAM;

/* One recording as the record query finds it and the download by file takes
 * it (196 bytes). FileId, Part, Stream, Tag and Disk identify it on the
 * device; a record is only good for the device that gave it. */
typedef struct DHNET_RECORD_FILE
{
    int32_t Channel; /* 0 */
    uint32_t Size; /* 4: bytes, as the device counts them */
    DHNET_TIME Begin; /* 8 */
    DHNET_TIME End; /* 32 */
    uint32_t FileId; /* 56 */
    uint32_t Part; /* 60 */
    uint8_t Stream; /* 64: 0 main, 1 sub */
    uint8_t Tag; /* 65: the recording's kind as a letter: 'R' regular, 'M' motion, 'A' alarm, 'H' manual, ... */
    uint8_t Disk; /* 66 */
    uint8_t Reserved; /* 67 */
    char Name[128]; /* 68: the device's name of the file, NUL-padded */
} DHNET_RECORD_FILE;

/* One device the LAN search found (156 bytes). */
typedef struct DHNET_LAN_DEVICE
{
    char IP[16]; /* 0 */
    int32_t Port; /* 16 */
    char Mask[16]; /* 20 */
    char Gateway[16]; /* 36 */
    char MAC[32]; /* 52 */
    char SerialNumber[48]; /* 84 */
    char Model[16]; /* 132 */
    int32_t Channels; /* 148 */
    int32_t HttpPort; /* 152 */
} DHNET_LAN_DEVICE;

/* One alarm a listening log-in receives (100 bytes). */
typedef struct DHNET_ALARM
{
    int32_t Channel; /* 0: from 0 */
    int32_t Event; /* 4: DHNET_EVENT_*; the device may send others */
    int32_t Status; /* 8: 1 began, 0 ended */
    DHNET_TIME Time; /* 12 */
    char Text[64]; /* 36: NUL-padded */
} DHNET_ALARM;

#pragma pack(pop)

/* Log-in handle, device address, port, user value: the log-in's connection was lost. */
typedef void (*DHNET_DisconnectCallback)(int loginHandle, const char *address, int port, void *user);
/* Handle of a live stream or playback, its log-in handle, user value: its connection was lost. */
typedef void (*DHNET_StreamLostCallback)(int handle, int loginHandle, void *user);
/* Handle, DHNET_DATA_*, the bytes, their count, user value; the result is not used. */
typedef int (*DHNET_DataCallback)(int handle, int dataType, const unsigned char *buffer, int size, void *user);
/* Handle, total, done, user value. Playback: milliseconds of the span;
 * download: bytes. done is DHNET_POS_END once all was played or written. */
typedef void (*DHNET_PosCallback)(int handle, int64_t total, int64_t done, void *user);
/* Log-in handle, the alarm, user value. */
typedef void (*DHNET_AlarmCallback)(int loginHandle, const DHNET_ALARM *alarm, void *user);

/* 1, or 0 when the SDK is running already. The callback may be null. */
DHNET_API int CLIENT_Init(DHNET_DisconnectCallback cbDisConnect, void *dwUser);
/* Told when a stream or playback connection ends without being stopped; null: nobody. */
DHNET_API int CLIENT_SetStreamLostCallBack(DHNET_StreamLostCallback cbLost, void *dwUser);
/* Logs everything out. */
DHNET_API void CLIENT_Cleanup(void);
/* The wait for a connection (ms, 0: 5000) and the attempts (0: 1). */
DHNET_API void CLIENT_SetConnectTime(int nWaitTime, int nTryTimes);
DHNET_API void CLIENT_SetNetworkParam(const DHNET_NET_PARAM *pNetParam);

DHNET_API uint32_t CLIENT_GetLastError(void);

/* A dotted address or host name, its port, the user and password (which never
 * travel: the log-in is a challenge and response); lpDeviceInfo is zeroed,
 * then filled; *error (may be null) gets n of the last error, 0 on success.
 * The log-in handle, or 0. */
DHNET_API int CLIENT_Login(const char *pchDVRIP, uint16_t wDVRPort, const char *pchUserName, const char *pchPassword,
    DHNET_DEVICE_INFO *lpDeviceInfo, int *error);
/* Stops the log-in's streams, playbacks and downloads first. */
DHNET_API int CLIENT_Logout(int lLoginID);

/* Sets the device clock to this local date and time. */
DHNET_API int CLIENT_SetupDeviceTime(int lLoginID, const DHNET_TIME *pDeviceTime);

/* Starts a live stream (DHNET_REALPLAY_*); its data goes to the callback set
 * with CLIENT_SetRealDataCallBack. Until the first callback is set the stream
 * waits (the device drops what a viewer does not take, up to the next key
 * frame). The stream handle, or 0. */
DHNET_API int CLIENT_RealPlayEx(int lLoginID, int nChannelID, uintptr_t hWnd, int rType);
/* Replaces the stream's callback; null stops delivery. */
DHNET_API int CLIENT_SetRealDataCallBack(int lRealHandle, DHNET_DataCallback cbRealData, void *dwUser);
DHNET_API int CLIENT_StopRealPlayEx(int lRealHandle);
/* The next picture of the channel's stream (0 main, 1 sub) is a key frame. */
DHNET_API int CLIENT_MakeKeyFrame(int lLoginID, int nChannelID, int nStream);

/* A numbered configuration record of the device for a channel (-1 the device).
 * *lpBytesReturned gets its length; a buffer too small fails with
 * DHNET_ERR_PARAM and the length. waittime 0: the default. */
DHNET_API int CLIENT_GetDevConfig(int lLoginID, int dwCommand, int lChannel, void *lpOutBuffer,
    uint32_t dwOutBufferSize, uint32_t *lpBytesReturned, int waittime);

/* Basic PTZ (DHNET_PTZ_UP ... _RIGHT_DOWN); dwStop 1 ends the move. pReserved not used. */
DHNET_API int CLIENT_PTZControl(int lLoginID, int nChannelID, int dwPTZCommand, uint8_t param1, uint8_t param2,
    uint8_t param3, int dwStop, void *pReserved);
/* Extended PTZ (presets and tours). */
DHNET_API int CLIENT_DHPTZControlEx(
    int lLoginID, int nChannelID, int dwPTZCommand, int lParam1, int lParam2, int lParam3, int dwStop);

/* The recordings of a channel's main stream that overlap [begin, end), oldest
 * first, as many as the buffer holds (bufferSize / 196); *filecount gets how
 * many. pchCardid and bTime are not used (null, 0). 1 also when nothing was
 * found. */
DHNET_API int CLIENT_QueryRecordFile(int lLoginID, int nChannelId, int nRecordFileType, const DHNET_TIME *tmStart,
    const DHNET_TIME *tmEnd, const char *pchCardid, DHNET_RECORD_FILE *nriFileinfo, int maxlen, int *filecount,
    int waittime, int bTime);

/* Plays a channel's recordings of [begin, end) at their own pace. The playback
 * handle, or 0. */
DHNET_API int CLIENT_PlayBackByTimeEx(int lLoginID, int nChannelID, const DHNET_TIME *lpStartTime,
    const DHNET_TIME *lpStopTime, uintptr_t hWnd, DHNET_PosCallback cbDownLoadPos, void *dwPosUser,
    DHNET_DataCallback fDownLoadDataCallBack, void *dwDataUser);
/* Writes a recording to a new local file (the device's own format: private
 * frames that the player opens). The download handle, or 0. A file that
 * cannot be written ends the download without reporting its end. */
DHNET_API int CLIENT_DownloadByRecordFile(int lLoginID, const DHNET_RECORD_FILE *lpRecordFile,
    const char *sSavedFileName, DHNET_PosCallback cbDownLoadPos, void *dwUserData);
DHNET_API int CLIENT_PausePlayBack(int lPlayHandle, int bPause);
/* To offsettime seconds from the span's begin; an offsettime of 0xFFFFFFFF
 * seeks to offsetbyte of the bytes the span's files hold instead. */
DHNET_API int CLIENT_SeekPlayBack(int lPlayHandle, uint32_t offsettime, uint32_t offsetbyte);
DHNET_API int CLIENT_StopPlayBack(int lPlayHandle);
/* Stops a download; the file keeps what was written. */
DHNET_API int CLIENT_StopDownload(int lFileHandle);

/* Where LAN searches send their probes: "127.0.0.1:34569,127.0.0.1:40000".
 * A null or empty list returns to the environment variable TESRA_DISCOVERY,
 * or else 127.0.0.1:34569. Kept across CLIENT_Cleanup; 1. */
DHNET_API int CLIENT_SetDiscoveryAddresses(const char *list);
/* Fills pBuf with DHNET_LAN_DEVICE entries (as many as fit); *pRetLen gets
 * their bytes. 1 when the search ran. waittime 0: the default. */
DHNET_API int CLIENT_SearchDevices(char *pBuf, int bufLen, int *pRetLen, int waittime);

/* bOpen 1: the device sends its alarms to the callback (may be null); 0: it stops. */
DHNET_API int CLIENT_AlarmListen(int lLoginID, int bOpen, DHNET_AlarmCallback cbAlarm, void *dwUser);

/* The device answers, then goes down; the log-in is lost. */
DHNET_API int CLIENT_RebootDev(int lLoginID);

#ifdef __cplusplus
}
#endif

#endif /* DHNETSDK_H */
