// The maker's private frame heads for callers that write their own stream
// files. The packing matches what the AVI writer reads back: bits 8-9 of
// width / 8 and height / 8 go to bits 4-5 and 6-7 of the video word's low
// byte instead of spilling into the next field.
#include "TesraLink.h"

#include <cstdio>
#include <cstring>

namespace {

void PutU32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The head of `kind` into `out` (16 bytes of room); its size, 0 for no head.
size_t BuildHead(const PrivateFrameInfo *frame, int kind, int length, unsigned char *out)
{
    const uint32_t size = uint32_t(length);
    switch (kind) {
    case 0: {
        const uint32_t w8 = frame->Width / 8u;
        const uint32_t h8 = frame->Height / 8u;
        const uint32_t video = 2u | ((w8 >> 8) & 3u) << 4 | ((h8 >> 8) & 3u) << 6 | uint32_t(frame->FrameRate) << 8
            | (w8 & 0xFFu) << 16 | (h8 & 0xFFu) << 24;
        const uint32_t time = uint32_t(frame->Second) | uint32_t(frame->Minute) << 6 | uint32_t(frame->Hour) << 12
            | uint32_t(frame->Day) << 17 | uint32_t(frame->Month) << 22 | uint32_t(frame->Year - 2000) << 26;
        const unsigned char code[4] = { 0, 0, 1, 0xFC };
        std::memcpy(out, code, 4);
        PutU32(out + 4, video);
        PutU32(out + 8, time);
        PutU32(out + 12, size);
        return 16;
    }
    case 1: {
        const unsigned char code[4] = { 0, 0, 1, 0xFD };
        std::memcpy(out, code, 4);
        PutU32(out + 4, size);
        return 8;
    }
    case 2: {
        const unsigned char head[6] = { 0, 0, 1, 0xFA, 0x0E, 0x02 };
        std::memcpy(out, head, 6);
        out[6] = uint8_t(size);
        out[7] = uint8_t(size >> 8);
        return 8;
    }
    default:
        return 0;
    }
}

} // namespace

int AddPrivateHead(const PrivateFrameInfo *frame, int kind, int length, void *stream)
{
    auto *file = static_cast<std::FILE *>(stream);
    if (!file)
        return -2;
    if (!frame || length < 0)
        return -1;
    unsigned char head[16];
    const size_t headSize = BuildHead(frame, kind, length, head);
    std::fwrite(head, 1, headSize, file);
    if (frame->Data && length > 0)
        std::fwrite(frame->Data, 1, size_t(length), file);
    return 1;
}

int AddPrivateHead1(const PrivateFrameInfo *frame, unsigned char *buffer, int kind, int length)
{
    if (!buffer)
        return -2;
    if (!frame || length < 0)
        return -1;
    const size_t headSize = BuildHead(frame, kind, length, buffer);
    if (frame->Data && length > 0)
        std::memcpy(buffer + headSize, frame->Data, size_t(length));
    return 1;
}
