/*
 * dhplay: vendor 3's stream player (our stand-in). Plays that vendor's
 * streams as the devices send them (a bare H.264 / H.265 elementary stream)
 * and its recordings into a host window.
 *
 * The client binds the player's operations by number; the table below gives
 * the function behind each number.
 *
 *   3 DHPLAY_OpenFile          19 DHPLAY_CloseStream             83 DHPLAY_GetStatistics
 *   4 DHPLAY_CloseFile         34 DHPLAY_SetStreamOpenMode       88 DHPLAY_SetColor
 *   5 DHPLAY_Play              38 DHPLAY_RefreshPlay             89 DHPLAY_GetColor
 *   6 DHPLAY_Stop              40 DHPLAY_GetPictureSize          94 DHPLAY_CapturePicture
 *   7 DHPLAY_Pause             42 DHPLAY_PlaySound               95 DHPLAY_SetFileEndCallBack
 *   8 DHPLAY_Fast              43 DHPLAY_StopSound               96 DHPLAY_StartDataRecord
 *   9 DHPLAY_Slow              47 DHPLAY_GetVolume               97 DHPLAY_StopDataRecord
 *  10 DHPLAY_OneByOne          49 DHPLAY_GetSourceBufferRemain  101 DHPLAY_QueryInfo
 *  11 DHPLAY_SetPlayPos        50 DHPLAY_ResetDecoder           125 DHPLAY_SetFileRefCallBack
 *  12 DHPLAY_GetPlayPos        55 DHPLAY_OneByOneBack           by name: DHPLAY_GetLastError,
 *                                                                  DHPLAY_GetDataRecordState,
 *                                                                  DHPLAY_SetDrawCallBack
 *  14 DHPLAY_SetVolume         70 DHPLAY_SetDisplayRegion
 *  17 DHPLAY_OpenStream        82 DHPLAY_ResetBuffer
 *  18 DHPLAY_InputData
 *
 * Conventions
 * - Ports are 0 to 1023, created on first use.
 * - Results: 1 success, 0 failure, then DHPLAY_GetLastError(port) says why
 *   (DHPLAY_ERR_*).
 * - A window handle is the address of the host's QWidget (see Plimsor.h for
 *   how it is painted); 0 plays without a window.
 * - The stream open mode may be set before the stream is opened: 0 live
 *   (shown at once, never blocks the feeder), 1 playback (paced;
 *   DHPLAY_InputData blocks while the buffer is full).
 * - Files: bare H.264 / H.265 streams, the maker's private-format recordings
 *   and AVI files.
 * - Colours 0 to 128 (64 neutral); volume 0 to 0xFFFF.
 */
#ifndef DHPLAY_H
#define DHPLAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(DHPLAY_BUILD)
#define DHPLAY_API __attribute__((visibility("default")))
#else
#define DHPLAY_API
#endif

#define DHPLAY_NOERROR 0
#define DHPLAY_ERR_PORT 1
#define DHPLAY_ERR_PARA 2
#define DHPLAY_ERR_ORDER 3
#define DHPLAY_ERR_BUF_OVER 4
#define DHPLAY_ERR_OPEN_FILE 5
#define DHPLAY_ERR_FILE_FORMAT 6
#define DHPLAY_ERR_DECODE 7
#define DHPLAY_ERR_NO_PICTURE 8
#define DHPLAY_ERR_WRITE_FILE 9
#define DHPLAY_ERR_SUPPORT 10
#define DHPLAY_ERR_MEMORY 11

#define DHPLAY_STREAM_REALTIME 0
#define DHPLAY_STREAM_FILE 1

/* DHPLAY_ResetBuffer */
#define DHPLAY_BUF_SOURCE 1
#define DHPLAY_BUF_AUDIO 2
#define DHPLAY_BUF_PICTURE 3

/* DHPLAY_CapturePicture */
#define DHPLAY_PIC_BMP 0
#define DHPLAY_PIC_JPEG 1

/* DHPLAY_QueryInfo: the time of the picture shown as six int32 (year, month
 * 1-12, day, hour, minute, second; 24 bytes). Streams that carry no time
 * (the vendor's bare streams) fail with DHPLAY_ERR_SUPPORT. */
#define DHPLAY_QUERY_FRAME_TIME 1

typedef struct DHPLAY_RECT
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} DHPLAY_RECT;

/* DHPLAY_GetStatistics (64 bytes): as PLIMSOR_STATISTICS. */
typedef struct DHPLAY_STATISTICS
{
    int32_t nFrameRate;
    int32_t nBitRateKbps;
    int32_t nWidth;
    int32_t nHeight;
    int64_t nInputBytes;
    int64_t nDecodedFrames;
    int64_t nShownFrames;
    int64_t nPaintedFrames;
    int64_t nDroppedFrames;
    int32_t nPaintedWidth;
    int32_t nPaintedHeight;
} DHPLAY_STATISTICS;

/* Port, user: the end of a played file; the index of an opened file is complete. */
typedef void (*DHPLAY_FileCallBack)(int nPort, void *pUser);

DHPLAY_API int DHPLAY_OpenFile(int nPort, const char *sFileName);
DHPLAY_API int DHPLAY_CloseFile(int nPort);
DHPLAY_API int DHPLAY_SetFileRefCallBack(int nPort, DHPLAY_FileCallBack pCallBack, void *pUser);
DHPLAY_API int DHPLAY_SetFileEndCallBack(int nPort, DHPLAY_FileCallBack pCallBack, void *pUser);

DHPLAY_API int DHPLAY_SetStreamOpenMode(int nPort, int nMode);
/* The head may be null; nBufferSize bounds the bytes waiting (at least 1024). */
DHPLAY_API int DHPLAY_OpenStream(int nPort, const unsigned char *pHeader, int nHeaderSize, int nBufferSize);
DHPLAY_API int DHPLAY_InputData(int nPort, const unsigned char *pBuf, int nSize);
DHPLAY_API int DHPLAY_CloseStream(int nPort);
DHPLAY_API int DHPLAY_GetSourceBufferRemain(int nPort);
DHPLAY_API int DHPLAY_ResetBuffer(int nPort, int nBufType);
DHPLAY_API int DHPLAY_ResetDecoder(int nPort);

/* hWnd 0 plays without a window, or, while playing, resumes normal play. */
DHPLAY_API int DHPLAY_Play(int nPort, uintptr_t hWnd);
DHPLAY_API int DHPLAY_Stop(int nPort);
DHPLAY_API int DHPLAY_Pause(int nPort, int nPause);
DHPLAY_API int DHPLAY_Fast(int nPort);
DHPLAY_API int DHPLAY_Slow(int nPort);
DHPLAY_API int DHPLAY_OneByOne(int nPort);
DHPLAY_API int DHPLAY_OneByOneBack(int nPort);
DHPLAY_API int DHPLAY_SetPlayPos(int nPort, float fRelativePos);
DHPLAY_API float DHPLAY_GetPlayPos(int nPort);
DHPLAY_API int DHPLAY_RefreshPlay(int nPort);

/* The region is in pixels of the decoded picture; null or bEnable 0 shows
 * the whole picture. Region 0 only, shown in the port's own window. */
DHPLAY_API int DHPLAY_SetDisplayRegion(
    int nPort, int nRegionNum, const DHPLAY_RECT *pSrcRect, uintptr_t hDestWnd, int bEnable);
DHPLAY_API int DHPLAY_SetColor(int nPort, int nRegionNum, int nBrightness, int nContrast, int nSaturation, int nHue);
DHPLAY_API int DHPLAY_GetColor(
    int nPort, int nRegionNum, int *pBrightness, int *pContrast, int *pSaturation, int *pHue);

DHPLAY_API int DHPLAY_GetPictureSize(int nPort, int *pWidth, int *pHeight);
/* By name: called on the port's display thread after each picture is drawn
 * into its window, with a QPainter* over the picture as hDc; null removes it. */
typedef void (*DHPLAY_DrawCallBack)(int nPort, void *hDc, intptr_t nUser);
DHPLAY_API int DHPLAY_SetDrawCallBack(int nPort, DHPLAY_DrawCallBack pCallBack, intptr_t nUser);
DHPLAY_API int DHPLAY_CapturePicture(int nPort, const char *sFileName, int nFormat);
DHPLAY_API int DHPLAY_GetStatistics(int nPort, DHPLAY_STATISTICS *pStat);
DHPLAY_API int DHPLAY_QueryInfo(int nPort, int nCmdType, char *pBuf, int nBufLen, int *pRetLen);

DHPLAY_API int DHPLAY_PlaySound(int nPort);
DHPLAY_API int DHPLAY_StopSound(int nPort);
DHPLAY_API int DHPLAY_SetVolume(int nPort, unsigned short nVolume);
DHPLAY_API unsigned short DHPLAY_GetVolume(int nPort);

/* A name ending in ".avi" records an AVI file from the next key frame on, any
 * other the stream byte for byte. nReserved is not used. */
DHPLAY_API int DHPLAY_StartDataRecord(int nPort, const char *sFileName, int nReserved);
DHPLAY_API int DHPLAY_StopDataRecord(int nPort);
/* 1 while the player's own recording writes, 0 when none runs, -1 when a
 * write to its file failed (a full disk): it writes no more, and
 * DHPLAY_StopDataRecord closes the file with what reached it. */
DHPLAY_API int DHPLAY_GetDataRecordState(int nPort);

DHPLAY_API int DHPLAY_GetLastError(int nPort);

#ifdef __cplusplus
}
#endif

#endif /* DHPLAY_H */
