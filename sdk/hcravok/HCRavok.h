/*
 * HCRavok: vendor 2's device network SDK (our stand-in). Log-in, live streams
 * with key frames, reboot and LAN search, over the device protocol of
 * sdk/wire (PeerProtocol.h). Only loopback devices (127.0.0.0/8) can be
 * reached.
 *
 * Conventions
 * - NET_DVR_Init comes first; until then, and after NET_DVR_Cleanup, every
 *   call fails with HCRAVOK_ERR_NOT_INIT.
 * - Log-in and stream handles count from 0; -1 is a failure.
 * - Calls that fail return -1 or 0 (FALSE) and set the calling thread's last
 *   error (NET_DVR_GetLastError); calls that succeed set it to 0.
 * - Channels count from 1.
 * - LAN search probes the discovery addresses of NET_DVR_SetDiscoveryAddresses,
 *   else those of the environment variable TESRA_DISCOVERY ("host:port,..."),
 *   else 127.0.0.1 at the default discovery port (broadcast does not cross
 *   the loopback interface).
 * - The data callback runs on the stream's own thread. It may stop its own
 *   stream. Once NET_DVR_StopRealPlay (or the log-out of its log-in) returns,
 *   it is neither running nor called again.
 * - Records are little-endian, packed, with the sizes below.
 */
#ifndef HCRAVOK_H
#define HCRAVOK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(HCRAVOK_BUILD)
#define HCRAVOK_API __attribute__((visibility("default")))
#else
#define HCRAVOK_API
#endif

/* Last-error numbers. */
#define HCRAVOK_ERR_NONE 0
#define HCRAVOK_ERR_PASSWORD 1 /* wrong password */
#define HCRAVOK_ERR_NO_RIGHT 2 /* the device refused the operation */
#define HCRAVOK_ERR_NOT_INIT 3 /* NET_DVR_Init was not called */
#define HCRAVOK_ERR_BUSY 4 /* the device takes no more connections or streams */
#define HCRAVOK_ERR_CONNECT 7 /* the device cannot be reached, or the connection was lost */
#define HCRAVOK_ERR_TIMEOUT 14 /* no answer within the wait */
#define HCRAVOK_ERR_PARAM 17 /* bad argument or unknown handle */
#define HCRAVOK_ERR_NOT_SUPPORTED 23 /* the device does not know the request */
#define HCRAVOK_ERR_NO_USER 47 /* no such user */
#define HCRAVOK_ERR_USER_LOCKED 48 /* the user is locked */

/* Data types of the real-play data callback. */
#define HCRAVOK_DATA_HEAD 1 /* the 40-byte stream head, once, before anything else */
#define HCRAVOK_DATA_STREAM 2 /* one access unit of the H.264 or H.265 stream, Annex B */
#define HCRAVOK_DATA_END 3 /* the device ended the stream: no bytes, and nothing follows */

#define HCRAVOK_STREAM_MAIN 0
#define HCRAVOK_STREAM_SUB 1

#define HCRAVOK_STREAM_HEAD_SIZE 40

/* What a log-in learns of the device (80 bytes). */
typedef struct HCRAVOK_DEVICE_INFO
{
    char SerialNumber[48]; /* 0: NUL-padded */
    uint8_t AlarmOutputs; /* 48 */
    uint8_t AlarmInputs; /* 49 */
    uint8_t AudioInputs; /* 50 */
    uint8_t TalkChannels; /* 51 */
    uint8_t AnalogChannels; /* 52 */
    uint8_t FirstChannel; /* 53: 1 */
    uint8_t StreamKinds; /* 54: 2, main and sub */
    uint8_t DigitalChannels; /* 55 */
    uint8_t FirstDigitalChannel; /* 56: after the analog channels */
    uint8_t Reserved[7]; /* 57 */
    char Model[16]; /* 64: NUL-padded */
} HCRAVOK_DEVICE_INFO;

/* A live stream request (20 bytes). */
typedef struct HCRAVOK_PREVIEW
{
    int32_t Channel; /* 0: from 1 */
    int32_t Stream; /* 4: HCRAVOK_STREAM_* */
    int32_t Reserved[3]; /* 8: 0 */
} HCRAVOK_PREVIEW;

/* Kinds of the exception notice. */
#define HCRAVOK_EXCEPTION_LOGIN_LOST 1 /* a log-in's connection to its device was lost */

/* One device the LAN search found (176 bytes). */
typedef struct HCRAVOK_LAN_DEVICE
{
    char IPv4[16]; /* 0: dotted, NUL-padded */
    char MAC[32]; /* 16: "00:11:22:33:44:55" */
    char SerialNumber[48]; /* 48 */
    char DeviceName[64]; /* 96: the name the device gives, its bytes as it sent them: NUL-padded, or the first
                            64 bytes of a name of 64 bytes or more, without a terminator */
    int32_t Port; /* 160: the device's service port */
    int32_t Channels; /* 164 */
    int32_t Reserved[2]; /* 168 */
} HCRAVOK_LAN_DEVICE;

/* Stream handle, HCRAVOK_DATA_*, the bytes, their count, the user value. */
typedef void (*HCRAVOK_RealDataCallback)(
    int lRealHandle, uint32_t dwDataType, uint8_t *pBuffer, uint32_t dwBufSize, void *pUser);

/* An exception notice: its kind (HCRAVOK_EXCEPTION_*), the log-in handle, a
 * further handle (-1: none), the user value. A lost log-in is told once, on
 * the log-in's own thread, when the device closes the connection or stays
 * silent past the keep-alive; never for a log-in logged out, nor once
 * NET_DVR_Logout or NET_DVR_Cleanup returned. The handle stays the log-in's
 * (its calls fail with HCRAVOK_ERR_CONNECT) until it is logged out. */
typedef void (*HCRAVOK_ExceptionCallback)(uint32_t dwType, int lUserID, int lHandle, void *pUser);

/* Both return 1, or 0 (Cleanup without Init). Cleanup logs everything out. */
HCRAVOK_API int NET_DVR_Init(void);
HCRAVOK_API int NET_DVR_Cleanup(void);

HCRAVOK_API uint32_t NET_DVR_GetLastError(void);

/* Sets the exception notice (null: none). Once it returns, a notice it
 * replaced is not running and is not called again, unless it is called from
 * inside that notice. Always 1; it works before NET_DVR_Init as well. */
HCRAVOK_API int NET_DVR_SetExceptionCallBack(HCRAVOK_ExceptionCallback fExceptionCallBack, void *pUser);

/* A dotted address or host name, its port, the user and password (which never
 * travel: the log-in is a challenge and response); lpDeviceInfo is zeroed,
 * then filled. The log-in handle, or -1. */
HCRAVOK_API int NET_DVR_Login_V30(const char *sDVRIP, uint16_t wDVRPort, const char *sUserName, const char *sPassword,
    HCRAVOK_DEVICE_INFO *lpDeviceInfo);
/* Stops the log-in's streams first. 1 or 0. */
HCRAVOK_API int NET_DVR_Logout(int lUserID);

/* Starts a live stream: the callback gets the stream head, then the stream
 * from a key frame on (no sound). bBlocked is not used: the call returns once
 * the stream is attached. The stream handle, or -1. */
HCRAVOK_API int NET_DVR_RealPlay_V30(int lUserID, const HCRAVOK_PREVIEW *lpPreviewInfo,
    HCRAVOK_RealDataCallback fRealDataCallBack, void *pUser, int bBlocked);
HCRAVOK_API int NET_DVR_StopRealPlay(int lRealHandle);

/* The next picture of the channel's main / sub stream is a key frame. 1 or 0. */
HCRAVOK_API int NET_DVR_MakeKeyFrame(int lUserID, int lChannel);
HCRAVOK_API int NET_DVR_MakeKeyFrameSub(int lUserID, int lChannel);

/* The device answers, then goes down; the log-in is lost. 1 or 0. */
HCRAVOK_API int NET_DVR_RebootDVR(int lUserID);

/* Where LAN searches send their probes: "127.0.0.1:34569,127.0.0.1:40000".
 * A null or empty list returns to the environment variable TESRA_DISCOVERY,
 * else the default. 1. */
HCRAVOK_API int NET_DVR_SetDiscoveryAddresses(const char *sList);
/* Probes the LAN for waitMs (0: 3 s) and writes up to dwBufLen / 176 entries
 * into pBuf, each device once; *pdwRetLen gets their bytes. 1 when the
 * search ran (also without answers), 0 when no probe could be sent. */
HCRAVOK_API int NET_DVR_SearchDevices(char *pBuf, uint32_t dwBufLen, uint32_t *pdwRetLen, int waitMs);

#ifdef __cplusplus
}
#endif

#endif /* HCRAVOK_H */
