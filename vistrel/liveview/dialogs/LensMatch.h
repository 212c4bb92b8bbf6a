// The image matching function of the maker's library (libquodrel) that the
// multi-lens join hands its picture to, declared from its contract:
// picture is the address of an OpenCV matrix (8-bit, one or three channels,
// the left lens's half beside the right lens's half); out is two integers the
// caller zeroes, written only on a match: out[0] the mean difference of the
// matched strips in tenths of a level, out[1] the signed overlap in pixels.
// scale reduces the picture for a first search (1 or more); threshold is the
// largest mean difference, in tenths of a level, that still counts as a
// match. Returns 1 when the halves matched, 0 otherwise.
#pragma once

#include <cstdint>

extern "C" unsigned char match(const void *picture, int32_t *out, float scale, int32_t threshold);
