#include "SetvaneStreamRates.h"

#include <cstring>

namespace setvane {
namespace {

constexpr int kResolutions = 32;
constexpr int kQualities = 6;

// Kb/s at the full frame rate, one row per resolution table entry.
constexpr int32_t kGeneral[kResolutions][kQualities] = {
    { 512, 768, 1024, 1536, 2048, 2560 },
    { 384, 512, 768, 1024, 1536, 2048 },
    { 384, 512, 768, 1024, 1536, 2048 },
    { 64, 192, 384, 512, 768, 1024 },
    { 64, 128, 192, 384, 448, 512 },
    { 512, 768, 896, 1280, 1536, 2048 },
    { 256, 384, 512, 640, 768, 1024 },
    { 512, 768, 896, 1280, 1536, 2048 },
    { 64, 128, 192, 384, 448, 512 },
    { 64, 128, 256, 448, 512, 768 },
    { 896, 1024, 1536, 2048, 3072, 4096 },
    { 1024, 1536, 2048, 2560, 3072, 4096 },
    { 1024, 1536, 2048, 3072, 4096, 5120 },
    { 1024, 2048, 3072, 4096, 6144, 8192 },
    { 1024, 2048, 3072, 4096, 6144, 8192 },
    { 1177, 2355, 3532, 4710, 7065, 10240 },
    { 1280, 2560, 3840, 5120, 7680, 10240 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 2048, 3072, 4096, 6144, 8192, 10240 },
    { 1024, 1536, 2048, 2560, 3072, 4096 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 2048, 4096, 6144, 8192, 11264, 13312 },
    { 512, 768, 1024, 1536, 2048, 2560 },
    { 1024, 1536, 2048, 2560, 3072, 4096 },
    { 512, 768, 896, 1280, 1536, 2048 },
    { 1024, 1536, 2048, 3072, 4096, 5120 },
    { 1024, 2048, 3072, 4096, 6144, 8192 },
    { 1280, 2560, 3840, 5120, 7680, 10240 },
    { 1536, 3072, 4096, 6144, 8192, 10240 },
};

constexpr int32_t kH265[kResolutions][kQualities] = {
    { 332, 499, 665, 998, 1331, 1664 },
    { 249, 332, 499, 665, 998, 1331 },
    { 249, 332, 499, 665, 998, 1331 },
    { 41, 124, 249, 332, 499, 665 },
    { 41, 83, 124, 249, 291, 332 },
    { 332, 499, 582, 832, 998, 1331 },
    { 166, 249, 332, 416, 499, 665 },
    { 332, 499, 582, 832, 998, 1331 },
    { 41, 83, 124, 249, 291, 332 },
    { 41, 83, 166, 291, 332, 499 },
    { 582, 665, 998, 1331, 1996, 2662 },
    { 665, 998, 1331, 1664, 1996, 2662 },
    { 665, 998, 1331, 1996, 2662, 3328 },
    { 665, 1331, 1996, 2662, 3993, 5324 },
    { 665, 1331, 1996, 2662, 3993, 5324 },
    { 765, 1530, 2295, 3061, 4592, 6656 },
    { 832, 1664, 2496, 3328, 4992, 6656 },
    { 998, 1996, 2662, 3993, 5324, 6656 },
    { 1331, 1996, 2662, 3993, 5324, 6656 },
    { 665, 998, 1331, 1664, 1996, 2662 },
    { 998, 1996, 2662, 3993, 5324, 6656 },
    { 998, 1996, 2662, 3993, 5324, 6656 },
    { 998, 1996, 2662, 3993, 5324, 6656 },
    { 998, 1996, 2662, 3993, 5324, 6656 },
    { 1331, 2662, 3993, 5324, 7321, 8652 },
    { 332, 499, 665, 998, 1331, 1664 },
    { 582, 665, 998, 1331, 1996, 2662 },
    { 332, 499, 582, 832, 998, 1327 },
    { 665, 998, 1331, 1996, 2662, 3328 },
    { 665, 1331, 1996, 2662, 3993, 5324 },
    { 832, 1664, 2496, 3328, 4992, 6656 },
    { 1331, 1996, 2665, 3993, 5324, 6656 },
};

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
    int32_t v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// The channel's current settings block, as the encode page picks it.
int BlockOf(const unsigned char *record, int channel)
{
    const int local = Int(record, kLocalCount);
    if (channel + 1 <= local || Int(record, kHasDigital) == 0)
        return LocalBlock(channel);
    const int digital = channel - local;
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
    for (int q = 0; q < kQualities; ++q)
        table[q] = 0;
    if (resolution >= 0 && resolution < kResolutions) {
        const auto &row = Int(record, half + kCompression) == kH265Code ? kH265[resolution] : kGeneral[resolution];
        for (int q = 0; q < kQualities; ++q)
            table[q] = int32_t(int64_t(row[q]) * fps / full);
    }
    const int32_t stored = Int(record, half + kBitRate);
    return stored < 0 ? 0 : stored;
}

} // namespace setvane
