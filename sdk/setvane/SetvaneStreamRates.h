// The bit rates the library offers for one stream of a channel's encode
// settings (GetCodeStreamValue and FrameChange).
//
// Rule: the stream's row of the bit-rate table (the H.265 table when the
// stream's compression is H.265, code 8; the general table otherwise) gives
// six rates, one per picture quality 1..6, at the full frame rate of the
// video standard (25 for standard 0, 30 otherwise). Each is scaled by the
// stream's frame rate: rate = table x fps / full rate, with fps clamped to
// 1..full rate. The six rates go to table[0..5]; every other integer of the
// table is left as it was. A resolution outside the table gives no rates.
#pragma once

#include <cstdint>

namespace setvane {

// Fills table[0..5] for stream 0 (main) or 1 (extra) of the channel's
// current settings block in the encode record. Returns the stream's stored
// bit rate (the value a caller selects by), or -1 for a channel outside
// 0..63 or another stream.
int StreamRates(const void *encodeRecord, int channel, int stream, int32_t *table);

} // namespace setvane
