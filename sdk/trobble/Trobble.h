/*
 * Trobble: the maker's reader of private-format streams and files.
 *
 * One reader (a TROBBLE_HANDLE) has two independent inputs:
 *   - the frame splitter: Trobble_InputData pushes stream bytes in pieces of
 *     any size; Trobble_GetNextFrame takes the next whole frame, or NULL when
 *     the bytes so far hold none. Call it until it gives NULL after each push.
 *   - the picture reader: Trobble_InputPicData pushes the bytes of a picture
 *     download; Trobble_GetNextPicture takes the next JPEG picture. Each
 *     picture travels as a key-frame head of encode type 3 (JPEG) with the
 *     picture's time, followed by the JPEG bytes; other frames are skipped.
 *
 * Bytes that form no frame (garbage, a stream joined in the middle) are
 * skipped. The first frame after skipped bytes reports nContinuous 0 unless
 * it is a key frame: whatever depended on the lost bytes cannot be decoded,
 * so a consumer waits for the next key frame.
 *
 * The records returned belong to the reader: they and the bytes they point to
 * stay valid until the next call on the same reader. A reader is used by one
 * thread at a time (calls are serialised inside, so concurrent calls do not
 * corrupt it, but a record taken on one thread can be overwritten by another).
 *
 * Results: 1 success, 0 failure (null or destroyed handle, null data, a
 * negative length, or about 16 MiB already waiting in the reader).
 */
#ifndef TROBBLE_H
#define TROBBLE_H

#include <stddef.h>
#include <stdint.h>

#if defined(TROBBLE_BUILD)
#define TROBBLE_API __attribute__((visibility("default")))
#else
#define TROBBLE_API
#endif

#ifdef __cplusplus
#define TROBBLE_STATIC_ASSERT static_assert
extern "C" {
#else
#define TROBBLE_STATIC_ASSERT _Static_assert
#endif

typedef void *TROBBLE_HANDLE;

/* nType */
#define TROBBLE_FRAME_VIDEO 1
#define TROBBLE_FRAME_AUDIO 2
#define TROBBLE_FRAME_OTHER 3 /* information frames */

/* nSubType of video frames; information frames carry their kind instead. */
#define TROBBLE_VIDEO_KEY 0
#define TROBBLE_VIDEO_P 1
#define TROBBLE_INFO_FISHEYE 4
#define TROBBLE_INFO_RECTS 8

/* nEncodeType */
#define TROBBLE_ENCODE_UNKNOWN (-1) /* a P-frame before the stream's first key frame */
#define TROBBLE_ENCODE_H264 2
#define TROBBLE_ENCODE_JPEG 3
#define TROBBLE_ENCODE_H265 5
#define TROBBLE_AUDIO_G711A 14 /* audio frames: the codec byte of the head */

/*
 * Description of one frame. Byte offsets: the original 32-bit layout had the
 * data pointer at 0 and a reserved 32-bit value at 4; here the pointer is
 * 8 bytes wide and covers both, so every later field keeps its offset and the
 * record keeps its size of 88 bytes.
 *
 *   0  pData            the whole frame, head first
 *   8  nLength          bytes of head and payload
 *   12 nContinuous      0: bytes were lost right before this (non-key) frame; else 1
 *   16 nType            TROBBLE_FRAME_*
 *   20 nSubType         video: 0 key, 1 other; information: its kind; audio: 0
 *   24 nEncodeType      video: 2 H.264, 5 H.265 (a P-frame takes the stream's
 *                       latest key frame's, -1 before any); audio: 14; else 0
 *   28 nFrameRate       \
 *   32 nWidth            > of the latest key frame, as its head reads
 *   36 nHeight          /  (PrivateFrame.h says where a head cannot carry them)
 *   40 nYear .. 60 nSecond  the latest key frame's head time (six values)
 *   64 nHeadLength      16 for key frames, else 8
 *   68 nPayloadLength   nLength - nHeadLength
 *   72 nAudioChannels   audio: 1
 *   76 nAudioBits       audio: 16, the width of the samples the A-law expands to
 *   80 nAudioSampleRate audio: 8000
 *   84 nReserved        0
 */
typedef struct TROBBLE_FRAME_INFO
{
    const unsigned char *pData;
    int nLength;
    int nContinuous;
    int nType;
    int nSubType;
    int nEncodeType;
    int nFrameRate;
    int nWidth;
    int nHeight;
    int nYear;
    int nMonth;
    int nDay;
    int nHour;
    int nMinute;
    int nSecond;
    int nHeadLength;
    int nPayloadLength;
    int nAudioChannels;
    int nAudioBits;
    int nAudioSampleRate;
    int nReserved;
} TROBBLE_FRAME_INFO;

TROBBLE_STATIC_ASSERT(sizeof(void *) != 8 || sizeof(TROBBLE_FRAME_INFO) == 88, "frame record is 88 bytes");
TROBBLE_STATIC_ASSERT(sizeof(void *) != 8 || offsetof(TROBBLE_FRAME_INFO, nLength) == 8, "length at 8");
TROBBLE_STATIC_ASSERT(offsetof(TROBBLE_FRAME_INFO, nType) == 16 || sizeof(void *) != 8, "kind at 16");
TROBBLE_STATIC_ASSERT(offsetof(TROBBLE_FRAME_INFO, nEncodeType) == 24 || sizeof(void *) != 8, "encode at 24");
TROBBLE_STATIC_ASSERT(offsetof(TROBBLE_FRAME_INFO, nAudioBits) == 76 || sizeof(void *) != 8, "bits at 76");
TROBBLE_STATIC_ASSERT(offsetof(TROBBLE_FRAME_INFO, nAudioSampleRate) == 80 || sizeof(void *) != 8, "rate at 80");

/*
 * One picture of a picture download (48 bytes here; pointer at 0, 8 bytes).
 *   0  pData    the JPEG bytes, head removed
 *   8  nLength  their count
 *   12 nWidth, 16 nHeight
 *   20 nYear, 24 nMonth, 28 nDay, 32 nHour, 36 nMinute, 40 nSecond: the time in the picture's head
 *   44 nReserved
 */
typedef struct TROBBLE_PICTURE_INFO
{
    const unsigned char *pData;
    int nLength;
    int nWidth;
    int nHeight;
    int nYear;
    int nMonth;
    int nDay;
    int nHour;
    int nMinute;
    int nSecond;
    int nReserved;
} TROBBLE_PICTURE_INFO;

TROBBLE_STATIC_ASSERT(sizeof(void *) != 8 || sizeof(TROBBLE_PICTURE_INFO) == 48, "picture record is 48 bytes");

/* Creates a reader. The argument is reserved: pass NULL. NULL when out of memory. */
TROBBLE_API TROBBLE_HANDLE Trobble_Create(void *pReserved);

/* Destroys a reader; NULL is accepted and ignored (result 0). */
TROBBLE_API int Trobble_Destroy(TROBBLE_HANDLE hReader);

/* Pushes stream bytes into the frame splitter. */
TROBBLE_API int Trobble_InputData(TROBBLE_HANDLE hReader, const unsigned char *pData, int nLength);

/* The next whole frame, or NULL when none is complete yet. */
TROBBLE_API const TROBBLE_FRAME_INFO *Trobble_GetNextFrame(TROBBLE_HANDLE hReader);

/* Pushes the bytes of a picture download into the picture reader. */
TROBBLE_API int Trobble_InputPicData(TROBBLE_HANDLE hReader, const unsigned char *pData, int nLength);

/* The next whole picture, or NULL when none is complete yet. */
TROBBLE_API const TROBBLE_PICTURE_INFO *Trobble_GetNextPicture(TROBBLE_HANDLE hReader);

#ifdef __cplusplus
}
#endif

#endif /* TROBBLE_H */
