/*
 * Computes six selectable bit rates for one stream straight from the raw bytes of an encode
 * record. StreamRates checks its arguments, has BlockOf locate the channel's local or digital
 * settings block, then scales a row of the shared rate tables by the clamped frame rate. Nothing
 * is kept between calls.
 */
#include "SetvaneStreamRates.h"

#include "devicefacts/BitRates.h"

#include <cstring>

namespace setvane {
namespace {

using tesrarates::kGeneral;
using tesrarates::kH265;
using tesrarates::kQualities;
using tesrarates::kResolutions;

// Encode record offsets (ENCODE_CONFIG_INFO).
constexpr int kLocalCount = 20;
constexpr int kHasDigital = 24;
constexpr int kVideoStandard = 3906120;
constexpr int LocalBlock(int n)
{
    return 3880660 + 396 * n;
}
constexpr int DigitalBlock(int i, int j)
{
    return 2258644 + 25344 * i + 396 * j;
}
constexpr int kHalf = 132;
constexpr int kCompression = 0;
constexpr int kResolution = 4;
constexpr int kFrameRate = 16;
constexpr int kBitRate = 20;
constexpr int kVideoOn = 40;
constexpr int kH265Code = 8;

int32_t Int(const unsigned char *record, int offset)
{
    // Copying the bytes avoids an unaligned or aliasing read through a cast pointer.
    int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// The channel's current settings block, as the encode page picks it.
int BlockOf(const unsigned char *record, int channel)
{
    const int local = Int(record, kLocalCount);
    // With 4 local channels, 0 to 3 stay local and channel 4 becomes digital index 0.
    if (channel + 1 <= local || Int(record, kHasDigital) == 0)
        return LocalBlock(channel);
    const int digital = channel - local;
    // The local count comes from the record, so a negative one could push the index past 63.
    if (digital < 0 || digital > 63)
        return LocalBlock(channel);
    const int k = record[DigitalBlock(channel, channel) + kVideoOn] == 1 ? channel : 0;
    return DigitalBlock(digital, k);
}

} // namespace

int StreamRates(const void *encodeRecord, int channel, int stream, int32_t *table)
{
    if (!encodeRecord || !table || channel < -1 || channel > 63 || (stream != 0 && stream != 1))
        return -1;
    // The whole device (-1) is read as its first channel, as the encode page
    // shows it.
    channel = channel < 0 ? 0 : channel;
    const auto *record = static_cast<const unsigned char *>(encodeRecord);
    const int half = BlockOf(record, channel) + kHalf * stream;
    const int full = Int(record, kVideoStandard) == 0 ? 25 : 30;
    int fps = Int(record, half + kFrameRate);
    fps = fps < 1 ? 1 : (fps > full ? full : fps);
    const int resolution = Int(record, half + kResolution);
    // Cleared first, so an unknown resolution leaves six zeros instead of a previous call's rates.
    for (int q = 0; q < kQualities; ++q)
        table[q] = 0;
    if (resolution >= 0 && resolution < kResolutions) {
        const auto &row = Int(record, half + kCompression) == kH265Code ? kH265[resolution] : kGeneral[resolution];
        // Widened before multiplying to avoid overflow; division truncates, so 4096 at 10 of 25
        // fps gives 1638.
        for (int q = 0; q < kQualities; ++q)
            table[q] = int32_t(int64_t(row[q]) * fps / full);
    }
    // A negative stored rate becomes 0, keeping -1 for rejected arguments.
    const int32_t stored = Int(record, half + kBitRate);
    return stored < 0 ? 0 : stored;
}

} // namespace setvane
