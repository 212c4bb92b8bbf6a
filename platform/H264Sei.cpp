#include "H264Sei.h"

bool h264SeiHasRecoveryPoint(const uint8_t *nal, size_t size)
{
    size_t at = 1;
    // A value of a message head: 255 for each FF byte, then the last byte.
    const auto value = [&](size_t *out) {
        *out = 0;
        while (at < size && nal[at] == 0xFF) {
            *out += 255;
            ++at;
        }
        if (at >= size)
            return false;
        *out += nal[at++];
        return true;
    };
    // Each message is a type, a size and its payload.
    for (int message = 0; message < 8 && at < size; ++message) {
        size_t type = 0;
        size_t length = 0;
        if (!value(&type) || !value(&length))
            return false;
        if (type == 6)
            return true;
        // The trailing bits of the SEI follow its last message.
        if (length >= size - at || nal[at + length] == 0x80)
            return false;
        at += length;
    }
    return false;
}
