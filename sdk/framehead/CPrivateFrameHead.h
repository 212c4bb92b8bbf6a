// Writes and reads the private frame heads of PrivateFrame.h.
#pragma once

#include "PrivateFrame.h"

#include <cstddef>
#include <cstdint>

class CPrivateFrameHead
{
public:
    enum ReadResult {
        ReadHead, // a whole head was read
        ReadNeedMore, // the bytes so far start a head but do not hold all of it
        ReadNotHead, // no head starts here
    };

    // The packed fields, exactly as the format gives them (32-bit ORs, no checks).
    static uint32_t PackTime(const privateframe::FrameTime &time);
    static privateframe::FrameTime UnpackTime(uint32_t word);
    static uint32_t PackVideoWord(int encodeType, int frameRate, int width, int height);
    // Fills encode type, frame rate, width and height of `head` from a video word.
    static void UnpackVideoWord(uint32_t word, privateframe::FrameHead &head);

    static size_t HeadSize(privateframe::FrameKind kind);
    // The kind whose start code begins `data` (at least 4 bytes); false for none.
    static bool KindOfStartCode(const uint8_t *data, privateframe::FrameKind &kind);

    // Writes the head of `head.kind` with `head.length` into `out`, which must
    // hold HeadSize(kind) bytes; returns the bytes written, 0 when the head
    // cannot carry the values (a negative size or rate, an encode type that
    // does not fit its nibble, a length beyond the kind's length field).
    static size_t Write(const privateframe::FrameHead &head, uint8_t *out);

    // Reads the head at the start of `data`. A head whose length exceeds the
    // format's limits is not a head.
    static ReadResult Read(const uint8_t *data, size_t size, privateframe::FrameHead &head);

    // The payload of one whole video frame (key or other), head first in
    // `frame`: for the players that take the bare stream. False for sound,
    // information frames, a JPEG picture and anything that is not exactly
    // one whole frame.
    static bool VideoPayload(const uint8_t *frame, size_t size, const uint8_t *&payload, size_t &length);
};
