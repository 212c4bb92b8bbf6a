// G.711 encoders of the talk audio sent to devices: 16-bit PCM samples in,
// one code byte per sample out. length is the input length in bytes (an odd
// last byte is dropped); *count becomes length / 2. Both return 1.
#pragma once

#include <cstdint>

// A-law (with its alternate-bit inversion): 0 encodes to 0xD5.
int encodeG711(const int16_t *samples, uint8_t *out, int length, int *count);
// mu-law: 0 encodes to 0xFF, -1 to 0x7F.
int encodeG711Alt(const int16_t *samples, uint8_t *out, int length, int *count);
