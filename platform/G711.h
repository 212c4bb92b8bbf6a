// G.711 audio: the one codec of the talk and device audio, shared by the
// library, the player stand-ins and the device simulator.
//
// The block encoders take 16-bit PCM samples and write one code byte per
// sample. length is the input length in bytes (an odd last byte is dropped);
// *count becomes length / 2. Both return 1.
#pragma once

#include <cstdint>

// A-law (with its alternate-bit inversion): 0 encodes to 0xD5.
int encodeG711(const int16_t *samples, uint8_t *out, int length, int *count);
// mu-law: 0 encodes to 0xFF, -1 to 0x7F.
int encodeG711Alt(const int16_t *samples, uint8_t *out, int length, int *count);

// One sample each way. The decoders give the middle of the code's step.
uint8_t g711ALawEncode(int16_t sample);
uint8_t g711MuLawEncode(int16_t sample);
int16_t g711ALawDecode(uint8_t code);
int16_t g711MuLawDecode(uint8_t code);
