/*
 * PlayCtrl: vendor 2's stream player (our stand-in). Plays that vendor's
 * streams as the devices send them (a bare H.264 / H.265 elementary stream,
 * after a 40-byte stream head that is accepted and not needed) and its
 * recordings into a host window.
 *
 * Conventions
 * - Ports are 0 to 1023, created on first use.
 * - Results: 1 success, 0 failure, then PlayM4_GetLastError(port) says why
 *   (PLAYM4_ERR_*).
 * - A window handle is the address of the host's QWidget (see Plimsor.h for
 *   how it is painted); 0 plays without a window.
 * - Stream open mode 0 is live (shown at once, never blocks the feeder),
 *   1 playback (paced; PlayM4_InputData blocks while the buffer is full).
 * - Files: bare H.264 / H.265 streams (with or without the 40-byte head),
 *   the maker's private-format recordings and AVI files.
 */
#ifndef PLAYCTRL_H
#define PLAYCTRL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(PLAYCTRL_BUILD)
#define PLAYCTRL_API __attribute__((visibility("default")))
#else
#define PLAYCTRL_API
#endif

#define PLAYM4_NOERROR 0
#define PLAYM4_ERR_PORT 1
#define PLAYM4_ERR_PARA 2 /* bad argument, buffer too small */
#define PLAYM4_ERR_ORDER 3
#define PLAYM4_ERR_BUF_OVER 4
#define PLAYM4_ERR_OPEN_FILE 5
#define PLAYM4_ERR_FILE_FORMAT 6
#define PLAYM4_ERR_DECODE 7
#define PLAYM4_ERR_NO_PICTURE 8
#define PLAYM4_ERR_WRITE_FILE 9
#define PLAYM4_ERR_SUPPORT 10
#define PLAYM4_ERR_MEMORY 11

#define PLAYM4_STREAM_REALTIME 0
#define PLAYM4_STREAM_FILE 1

/* The stream head the vendor's devices send first (40 bytes); not needed. */
#define PLAYM4_STREAM_HEAD_SIZE 40

PLAYCTRL_API int PlayM4_OpenStream(
    int nPort, const unsigned char *pFileHeadBuf, unsigned int nSize, unsigned int nBufPoolSize);
PLAYCTRL_API int PlayM4_SetStreamOpenMode(int nPort, unsigned int nMode);
PLAYCTRL_API int PlayM4_InputData(int nPort, const unsigned char *pBuf, unsigned int nSize);
PLAYCTRL_API int PlayM4_CloseStream(int nPort);
PLAYCTRL_API int PlayM4_OpenFile(int nPort, const char *sFileName);
PLAYCTRL_API int PlayM4_CloseFile(int nPort);
PLAYCTRL_API int PlayM4_Play(int nPort, uintptr_t hWnd);
PLAYCTRL_API int PlayM4_Stop(int nPort);
/* Files: fraction of the file's pictures, 0.0 to 1.0. */
PLAYCTRL_API int PlayM4_SetPlayPos(int nPort, float fRelativePos);
PLAYCTRL_API float PlayM4_GetPlayPos(int nPort);
/* Milliseconds played up to the picture shown (its frame number over the frame rate). */
PLAYCTRL_API unsigned int PlayM4_GetPlayedTimeEx(int nPort);
/* The picture shown as a whole 24-bit BMP file: *pBmpSize gets its length,
 * also when the buffer is too small (then the result is 0). */
PLAYCTRL_API int PlayM4_GetBMP(int nPort, unsigned char *pBitmap, unsigned int nBufSize, unsigned int *pBmpSize);
PLAYCTRL_API unsigned int PlayM4_GetLastError(int nPort);
/* Called on the port's display thread after each picture is drawn into its
 * window, with a QPainter* over the picture as hDc; null removes it. */
typedef void (*PLAYM4_DrawCallBack)(int nPort, void *hDc, intptr_t nUser);
PLAYCTRL_API int PlayM4_SetDrawCallBack(int nPort, PLAYM4_DrawCallBack pCallBack, intptr_t nUser);
/* The size of the pictures being decoded. */
PLAYCTRL_API int PlayM4_GetPictureSize(int nPort, int *pWidth, int *pHeight);

#ifdef __cplusplus
}
#endif

#endif /* PLAYCTRL_H */
