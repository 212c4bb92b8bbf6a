// H.264 supplemental enhancement information: what the recorders and the
// players' own recordings need of it to begin a stream without IDR pictures.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether an H.264 SEI unit (its header byte first, `size` bytes at most)
// holds a recovery point: its messages' types and sizes are read up to its
// trailing bits, a few messages at most.
bool h264SeiHasRecoveryPoint(const uint8_t *nal, size_t size);
