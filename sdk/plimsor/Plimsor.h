/*
 * Plimsor: the maker's stream player (our stand-in). Plays the maker's
 * private-format streams and recordings into a host window, with sound,
 * pictures, its own recording, file conversion to AVI and microphone capture.
 *
 * The client binds the player's operations by number; the table below gives
 * the function behind each number.
 *
 *   1 PLIMSOR_OpenFile              36 PLIMSOR_RefreshPlay           71 PLIMSOR_GetStatistics
 *   2 PLIMSOR_CloseFile             38 PLIMSOR_GetPictureSize        77 PLIMSOR_SetColor
 *   3 PLIMSOR_Play                  40 PLIMSOR_PlaySound             78 PLIMSOR_GetColor
 *   4 PLIMSOR_Stop                  41 PLIMSOR_StopSound             82 PLIMSOR_CapturePicture
 *   5 PLIMSOR_Pause                 44 PLIMSOR_GetVolume             83 PLIMSOR_StartDataRecord
 *   6 PLIMSOR_Fast                  46 PLIMSOR_GetSourceBufferRemain 84 PLIMSOR_StopDataRecord
 *   7 PLIMSOR_Slow                  47 PLIMSOR_ResetDecoder          85 PLIMSOR_SetFluency
 *   8 PLIMSOR_OneByOne              50 PLIMSOR_SetDisplayBuf         89 PLIMSOR_StopAudioCapture
 *   9 PLIMSOR_OneByOneBack          52 PLIMSOR_SetFileRefCallBack    95 PLIMSOR_GetPlayedTimeEx
 *  10 PLIMSOR_SetPlayPos            61 PLIMSOR_SetDisplayRegion      98 PLIMSOR_ConvertToAvi
 *  11 PLIMSOR_GetPlayPos            67 PLIMSOR_SetDrawCallBack      104 PLIMSOR_SetPlayerParam
 *  13 PLIMSOR_SetFileEndCallBack    68 PLIMSOR_SetDecodeMode        105 PLIMSOR_InputDataEx
 *  14 PLIMSOR_SetVolume             70 PLIMSOR_ResetBuffer
 *  15 PLIMSOR_ReleaseSoundDevice
 *  17 PLIMSOR_OpenStream            by name: PLIMSOR_SetInfoFrameCallBack_V2,
 *  18 PLIMSOR_InputData                      PLIMSOR_StartAudioCapture,
 *  19 PLIMSOR_CloseStream                    PLIMSOR_SetAudioCaptureSource,
 *                                            PLIMSOR_GetDataRecordState
 *  26 PLIMSOR_SetDecodeCallBack
 *  31 PLIMSOR_SetPicQuality
 *  33 PLIMSOR_SetStreamOpenMode
 *  35 PLIMSOR_GetLastError
 *
 * Conventions
 * - Ports are 0 to 1023, each an independent player, created on first use.
 * - BOOL results: 1 success, 0 failure; PLIMSOR_GetLastError(port) then says
 *   why (PLIMSOR_ERR_*). Calls that name no port (capture, conversion) keep
 *   their error on port 0.
 * - A window handle is the address of the host's QWidget. The player checks
 *   it once against the application's widgets and paints each picture,
 *   scaled to the widget, in the widget's own paint event; it never asks the
 *   widget for a native window.
 * - Callbacks run on the port's play thread (file conversion and audio
 *   capture: on their own threads). User values are pointer-sized.
 * - A stream carries private frames: video (H.264 / H.265) from its first key
 *   frame on, G.711 audio and information frames.
 * - Files: the maker's recordings (".h264" / ".h265" with frame heads), bare
 *   H.264 / H.265 streams and AVI files.
 * - Sound goes to the default audio output at 8000 Hz; with no audio device
 *   sound calls still succeed and nothing is heard.
 */
#ifndef PLIMSOR_H
#define PLIMSOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PLIMSOR_BUILD)
#define PLIMSOR_API __attribute__((visibility("default")))
#else
#define PLIMSOR_API
#endif

/* Last errors. */
#define PLIMSOR_NOERROR 0
#define PLIMSOR_ERR_PORT 1 /* port out of range */
#define PLIMSOR_ERR_PARA 2 /* bad argument, buffer too small */
#define PLIMSOR_ERR_ORDER 3 /* not in a state for this call */
#define PLIMSOR_ERR_BUF_OVER 4 /* stream buffer full */
#define PLIMSOR_ERR_OPEN_FILE 5 /* a file (or the audio input) cannot be opened */
#define PLIMSOR_ERR_FILE_FORMAT 6
#define PLIMSOR_ERR_DECODE 7
#define PLIMSOR_ERR_NO_PICTURE 8 /* nothing decoded yet */
#define PLIMSOR_ERR_WRITE_FILE 9
#define PLIMSOR_ERR_SUPPORT 10 /* not for this input (a live stream, a file) */
#define PLIMSOR_ERR_MEMORY 11
#define PLIMSOR_ERR_BUSY 12

/* PLIMSOR_SetStreamOpenMode */
#define PLIMSOR_STREAM_REALTIME 0 /* live: shown as soon as decoded, never blocks the feeder */
/* playback: paced, speed steps; while playing, PLIMSOR_InputData blocks as long as the
 * buffer is full (Stop, CloseStream and ResetBuffer let it go); not playing, a full
 * buffer refuses the data with PLIMSOR_ERR_BUF_OVER */
#define PLIMSOR_STREAM_FILE 1

/* PLIMSOR_SetDecodeMode */
#define PLIMSOR_DECODE_NORMAL 1
#define PLIMSOR_DECODE_KEY_FRAMES 2

/* PLIMSOR_ResetBuffer */
#define PLIMSOR_BUF_SOURCE 1 /* stream input not yet decoded; video then waits for a key frame */
#define PLIMSOR_BUF_AUDIO 2
#define PLIMSOR_BUF_PICTURE 3 /* a picture waiting to be painted */

/* PLIMSOR_CapturePicture */
#define PLIMSOR_PIC_BMP 0 /* 24-bit BMP at the picture's size */
#define PLIMSOR_PIC_JPEG 1

/* PLIMSOR_SetPlayerParam */
#define PLIMSOR_PARAM_KEEP_ASPECT 0 /* non-zero: letter-box instead of filling the window (corridor streams) */
#define PLIMSOR_PARAM_RENDER                                                                                           \
    1 /* non-zero (default): the player paints; 0: it only decodes (another renderer draws)                            \
       */

/* The 8192 x 8192 space of display regions. */
#define PLIMSOR_REGION_SCALE 8192

/* Kinds of information frames. */
#define PLIMSOR_INFO_FISHEYE 4 /* 40 bytes: byte 1 fisheye type, bytes 2-11 five int16 lens values */
#define PLIMSOR_INFO_RECTS 8 /* 64 bytes: byte 1 count, from byte 4 rectangles of four uint16 */

/* Type value of the decode callback. */
#define PLIMSOR_DECODE_I420 3

typedef struct PLIMSOR_RECT
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} PLIMSOR_RECT;

/* PLIMSOR_GetStatistics (64 bytes). */
typedef struct PLIMSOR_STATISTICS
{
    int32_t nFrameRate; /* pictures shown in the last full second */
    int32_t nBitRateKbps; /* input of the last full second */
    int32_t nWidth; /* decoded picture */
    int32_t nHeight;
    int64_t nInputBytes; /* since the stream or file was opened */
    int64_t nDecodedFrames;
    int64_t nShownFrames; /* handed to the window (or played without one) */
    int64_t nPaintedFrames; /* pictures painted by the window, each once */
    int64_t nDroppedFrames; /* never shown: a live backlog, or a painter slower than the stream */
    int32_t nPaintedWidth; /* the last painted picture, in device pixels */
    int32_t nPaintedHeight;
} PLIMSOR_STATISTICS;

/* Port, QPainter* over the picture about to be shown, user. */
typedef void (*PLIMSOR_DrawCallBack)(int nPort, void *hDc, intptr_t nUser);
/* Port, packed I420 picture (Y, U, V planes without padding), its size, width,
 * height, time stamp in ms, type (PLIMSOR_DECODE_I420), user. */
typedef void (*PLIMSOR_DecodeCallBack)(
    int nPort, const unsigned char *pBuf, int nSize, int nWidth, int nHeight, int nStamp, int nType, intptr_t nUser);
/* Port, payload length, kind (PLIMSOR_INFO_*), payload, reserved (0), user. */
typedef void (*PLIMSOR_InfoFrameCallBack)(
    int nPort, int nLength, int nKind, const unsigned char *pData, int nReserved, intptr_t nUser);
/* Port, user: the end of a played file; the frame index of an opened file is complete. */
typedef void (*PLIMSOR_FileCallBack)(int nPort, void *pUser);
/* Done, total, user: done equals total once, when the AVI file is complete; -1 when it failed. */
typedef void (*PLIMSOR_ConvertCallBack)(int64_t nDone, int64_t nTotal, void *pUser);
/* A block of captured 16-bit PCM: data, length in bytes, user. */
typedef void (*PLIMSOR_AudioCaptureCallBack)(const char *pData, int nLength, intptr_t nUser);
/* A capture source in place of the microphone: fill at most nSize bytes, return how many. */
typedef int (*PLIMSOR_AudioSourceCallBack)(char *pBuffer, int nSize, intptr_t nUser);

/* Files */
PLIMSOR_API int PLIMSOR_OpenFile(int nPort, const char *sFileName);
PLIMSOR_API int PLIMSOR_CloseFile(int nPort); /* stops playing first */
/* Called once the file's frame index is complete, inside PLIMSOR_OpenFile. */
PLIMSOR_API int PLIMSOR_SetFileRefCallBack(int nPort, PLIMSOR_FileCallBack pCallBack, void *pUser);
/* Called once when the last picture of a played file has been shown. */
PLIMSOR_API int PLIMSOR_SetFileEndCallBack(int nPort, PLIMSOR_FileCallBack pCallBack, void *pUser);

/* Streams. The header is not needed and may be null; nBufferSize bounds the
 * bytes waiting to be decoded (at least 1024). */
PLIMSOR_API int PLIMSOR_OpenStream(int nPort, const unsigned char *pHeader, int nHeaderSize, int nBufferSize);
PLIMSOR_API int PLIMSOR_SetStreamOpenMode(int nPort, int nMode); /* before or after opening */
PLIMSOR_API int PLIMSOR_InputData(int nPort, const unsigned char *pBuf, int nSize);
/* nType 0: the same as PLIMSOR_InputData; other types are refused. */
PLIMSOR_API int PLIMSOR_InputDataEx(int nPort, const unsigned char *pBuf, int nSize, int nType);
PLIMSOR_API int PLIMSOR_CloseStream(int nPort); /* stops playing and the player's own recording */
PLIMSOR_API int PLIMSOR_GetSourceBufferRemain(int nPort); /* bytes waiting; 0 on failure */
PLIMSOR_API int PLIMSOR_ResetBuffer(int nPort, int nBufType);
/* Forgets the decoder's reference pictures: showing resumes at the next key frame. */
PLIMSOR_API int PLIMSOR_ResetDecoder(int nPort);

/* Play. hWnd 0 plays without a window; while playing, PLIMSOR_Play with 0
 * resumes normal play (after a pause or frame steps) in the same window, and
 * with another handle moves the picture there. */
PLIMSOR_API int PLIMSOR_Play(int nPort, uintptr_t hWnd);
PLIMSOR_API int PLIMSOR_Stop(int nPort);
PLIMSOR_API int PLIMSOR_Pause(int nPort, int nPause);
/* Speed steps from 1/8 to 8 times (files and playback streams). */
PLIMSOR_API int PLIMSOR_Fast(int nPort);
PLIMSOR_API int PLIMSOR_Slow(int nPort);
PLIMSOR_API int PLIMSOR_OneByOne(int nPort); /* pauses and shows the next picture */
PLIMSOR_API int PLIMSOR_OneByOneBack(int nPort); /* files: pauses and shows the previous picture */
/* Files: the position as the fraction of the file's pictures, 0.0 (first) to 1.0 (last). */
PLIMSOR_API int PLIMSOR_SetPlayPos(int nPort, float fRelativePos);
PLIMSOR_API float PLIMSOR_GetPlayPos(int nPort);
/* Seconds since 1970 (local wall time of the heads) of the picture shown; 0 when unknown. */
PLIMSOR_API int64_t PLIMSOR_GetPlayedTimeEx(int nPort);
PLIMSOR_API int PLIMSOR_RefreshPlay(int nPort);
/* Pictures a playback stream gathers before it starts showing (1 to 50; default 1). */
PLIMSOR_API int PLIMSOR_SetDisplayBuf(int nPort, int nFrames);
PLIMSOR_API int PLIMSOR_SetDecodeMode(int nPort, int nMode);
/* 1 to 7: on live streams 1-3 decode on one thread, 4-6 on two, 7 on three
 * (each more thread adds a picture of delay and takes more load). */
PLIMSOR_API int PLIMSOR_SetFluency(int nPort, int nLevel);
PLIMSOR_API int PLIMSOR_SetPicQuality(int nPort, int bHighQuality); /* bicubic instead of bilinear scaling */
PLIMSOR_API int PLIMSOR_SetPlayerParam(int nPort, int nParam, const int *pValue);

/* Display. Region number 0 only; the rectangle is in the 8192 x 8192 space
 * over the picture; null or bEnable 0 shows the whole picture. The region is
 * shown in the port's own window (hDestWnd is not used). */
PLIMSOR_API int PLIMSOR_SetDisplayRegion(
    int nPort, int nRegionNum, const PLIMSOR_RECT *pSrcRect, uintptr_t hDestWnd, int bEnable);
/* Colour values 0 to 128, 64 neutral. Region number 0 only. */
PLIMSOR_API int PLIMSOR_SetColor(int nPort, int nRegionNum, int nBrightness, int nContrast, int nSaturation, int nHue);
PLIMSOR_API int PLIMSOR_GetColor(
    int nPort, int nRegionNum, int *pBrightness, int *pContrast, int *pSaturation, int *pHue);

/* Callbacks (null removes). */
PLIMSOR_API int PLIMSOR_SetDrawCallBack(int nPort, PLIMSOR_DrawCallBack pCallBack, intptr_t nUser);
PLIMSOR_API int PLIMSOR_SetDecodeCallBack(int nPort, PLIMSOR_DecodeCallBack pCallBack, intptr_t nUser);
PLIMSOR_API int PLIMSOR_SetInfoFrameCallBack_V2(int nPort, PLIMSOR_InfoFrameCallBack pCallBack, intptr_t nUser);

/* Pictures and statistics. */
PLIMSOR_API int PLIMSOR_GetPictureSize(int nPort, int *pWidth, int *pHeight);
PLIMSOR_API int PLIMSOR_CapturePicture(int nPort, const char *sFileName, int nFormat);
PLIMSOR_API int PLIMSOR_GetStatistics(int nPort, PLIMSOR_STATISTICS *pStat);

/* Sound of a port (several ports may sound at once). Volume 0 to 0xFFFF. */
PLIMSOR_API int PLIMSOR_PlaySound(int nPort);
PLIMSOR_API int PLIMSOR_StopSound(int nPort);
PLIMSOR_API int PLIMSOR_SetVolume(int nPort, unsigned short nVolume);
PLIMSOR_API unsigned short PLIMSOR_GetVolume(int nPort);
/* Lets go of the audio device where no port has anything left to play. */
PLIMSOR_API int PLIMSOR_ReleaseSoundDevice(void);

/* The player's own recording of a stream: a name ending in ".avi" gets an AVI
 * file from the next key frame on, any other the stream byte for byte.
 * nReserved is not used. */
PLIMSOR_API int PLIMSOR_StartDataRecord(int nPort, const char *sFileName, int nReserved);
PLIMSOR_API int PLIMSOR_StopDataRecord(int nPort);
/* 1 while the player's own recording writes, 0 when none runs, -1 when a
 * write to its file failed (a full disk): it writes no more, and
 * PLIMSOR_StopDataRecord closes the file with what reached it. */
PLIMSOR_API int PLIMSOR_GetDataRecordState(int nPort);

/* Converts a recording into an AVI file (nMode 2, the only mode). True when
 * the source opened and the target was created; the rest runs on its own
 * thread, which reports through the callback. */
PLIMSOR_API int PLIMSOR_ConvertToAvi(
    const char *sSource, const char *sTarget, int nMode, PLIMSOR_ConvertCallBack pCallBack, void *pUser);

/* Microphone capture for talk (one at a time): 16-bit mono PCM at nSamplesPerSec
 * (8000 to 48000) in blocks of nLength bytes. 0 with PLIMSOR_GetLastError(0)
 * PLIMSOR_ERR_OPEN_FILE when there is no audio input. */
PLIMSOR_API int PLIMSOR_StartAudioCapture(
    PLIMSOR_AudioCaptureCallBack pCallBack, int nBitsPerSample, int nSamplesPerSec, int nLength, intptr_t nUser);
PLIMSOR_API int PLIMSOR_StopAudioCapture(void);
/* A source in place of the microphone for the captures that start after it
 * (null: the microphone again); asked for one block every block's duration. */
PLIMSOR_API int PLIMSOR_SetAudioCaptureSource(PLIMSOR_AudioSourceCallBack pSource, intptr_t nUser);

PLIMSOR_API int PLIMSOR_GetLastError(int nPort);

#ifdef __cplusplus
}
#endif

#endif /* PLIMSOR_H */
