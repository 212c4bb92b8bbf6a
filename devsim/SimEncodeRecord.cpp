/*
 * Turns a simulated device's channel settings into the encode record, a flat byte buffer of fixed
 * size. StreamsOf collects and limits the channels; Build then zeroes a buffer and writes the
 * offers, the capacity and one block for each channel at the offsets Profile gives. ResolutionOf
 * links the parts: the index it returns is both the value stored in a stream's half and the bit
 * set in the offer masks. Build takes the analog count as the border between local and digital
 * blocks, so the channel list must hold the analog channels first.
 */
#include "SimEncodeRecord.h"

#include "SetvaneEncodeProfile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace simencode {

namespace {

using Profile = setvane::EncodeProfile;

// The limit for analog and digital channels together; StreamsOf and Build both apply it.
constexpr int kChannelSlots = 64;
constexpr int kCompressionH264 = 7;
constexpr int kCompressionH265 = 8;
constexpr int kQuality = 4;
constexpr int kAudioOn = 41;
constexpr int kIFrameInterval = 24;

// The resolution table by picture size (video standard 0), in table order.
struct Size
{
    int width;
    int height;
};
// An entry's position is the number written to the record and its bit in the 32-bit offer masks,
// so entries can't be reordered and a 33rd would not fit the masks.
constexpr Size kSizes[32] = {
    { 704, 576 }, // D1
    { 704, 288 }, // HD1
    { 352, 576 }, // BCIF
    { 352, 288 }, // CIF
    { 176, 144 }, // QCIF
    { 640, 480 }, // VGA
    { 320, 240 }, // QVGA
    { 480, 480 }, // SVCD
    { 160, 128 }, // QQVGA
    { 240, 192 }, // ND1
    { 928, 576 }, // 960H
    { 1280, 720 }, // 720P
    { 1280, 960 }, // 960P
    { 1600, 1200 }, // UXGA
    { 1920, 1080 }, // 1080P
    { 1920, 1200 }, // WUXGA
    { 1872, 1408 }, // 2.5M
    { 2048, 1536 }, // 3M
    { 2560, 1920 }, // 5M
    { 944, 1080 }, // 1080N
    { 2560, 1440 }, // 4M
    { 3072, 2048 }, // 6M
    { 3264, 2448 }, // 8M
    { 4000, 3000 }, // 12M
    { 3840, 2160 }, // 4K
    { 640, 720 }, // 720N
    { 1024, 576 }, // WSVGA
    { 640, 360 }, // NHD
    { 1024, 1536 }, // 3M_N
    { 1280, 1440 }, // 4M_N
    { 1280, 1920 }, // 5M_N
    { 1920, 2160 }, // 4K_N
};

// The index is not checked, so it must be 0 to 31, as ResolutionOf returns it. Widening the width
// first keeps the product in 64 bits.
int64_t PixelsOf(int resolution)
{
    return int64_t(kSizes[resolution].width) * kSizes[resolution].height;
}

int IFrameSeconds(const SimStreamConfig &stream)
{
    // Adding half the rate rounds to the nearest second: at 25 fps, 37 frames give 49 / 25 = 1 and
    // 38 give 50 / 25 = 2. A rate of 0 divides by 1 instead.
    const int seconds = (stream.KeyFrameFrames() + stream.frameRate / 2) / std::max(1, stream.frameRate);
    return std::clamp(seconds, 1, 12);
}

// The interval and audio switch go in after the profile's half is written, so the channel's own
// values are the ones that stay. Codec and audio belong to the channel, so its main and extra
// halves agree on them.
void PutHalf(std::vector<char> &r, int at, const SimChannelConfig &channel, const SimStreamConfig &stream)
{
    Profile::PutHalf(r, at, channel.h265 ? kCompressionH265 : kCompressionH264,
        ResolutionOf(stream.width, stream.height), kQuality, stream.frameRate, stream.BitRateKbps(), true);
    Profile::Put(r, at + kIFrameInterval, IFrameSeconds(stream));
    r[size_t(at + kAudioOn)] = channel.audio ? 1 : 0;
}

void PutBlock(std::vector<char> &r, int block, const SimChannelConfig &channel)
{
    PutHalf(r, block, channel, channel.main);
    PutHalf(r, block + Profile::kHalf, channel, channel.sub);
    Profile::PutHalf(r, block + Profile::kSnapshotHalf, 0, 3, 3, -5, 0, false); // CIF, one every 5 s
}

} // namespace

Streams StreamsOf(const SimDeviceConfig &device)
{
    Streams streams;
    streams.analogChannels = std::clamp(device.analogChannels, 0, kChannelSlots);
    // Digital channels get only the slots analog ones leave: 40 analog and 30 configured digital
    // channels end as 40 and 24.
    streams.digitalChannels = std::clamp(device.digitalChannels, 0, kChannelSlots - streams.analogChannels);
    for (int n = 0; n < streams.analogChannels + streams.digitalChannels; ++n)
        streams.channels.push_back(device.ChannelOf(n));
    return streams;
}

int ResolutionOf(int width, int height)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (int r = 0; r < int(std::size(kSizes)); ++r) {
        // The distance is the sum of both differences, and only a smaller one replaces the best,
        // so the first entry wins a tie. 800x600 gives D1 with 96 + 24 = 120, ahead of 960H with
        // 128 + 24 = 152. Even 0x0 gets an entry.
        const int distance = std::abs(kSizes[r].width - width) + std::abs(kSizes[r].height - height);
        if (distance < bestDistance) {
            best = r;
            bestDistance = distance;
        }
    }
    return best;
}

QByteArray Build(const Streams &streams)
{
    std::vector<char> r(SETVANE_ENCODE_CONFIG_SIZE, 0);
    const int local = streams.analogChannels;
    // Limits the list again, since a caller can fill Streams without StreamsOf.
    const int all = std::min(int(streams.channels.size()), kChannelSlots);
    r[Profile::kRemotePreviewShown] = 1;
    Profile::Put(r, Profile::kLocalCount, local);
    Profile::Put(r, Profile::kVideoStandard, 0);

    // What the factory offers, and what the channels stream besides.
    uint32_t mainOffer = 0;
    // Bit n stands for entry n of kSizes, so a channel whose size is already in the factory set
    // changes nothing.
    uint32_t extraOffer = 0;
    for (int e : Profile::kMainResolutions)
        mainOffer |= 1u << e;
    for (int e : Profile::kExtraResolutions)
        extraOffer |= 1u << e;
    // Starting at 25 keeps the offered rate from falling below 25 when the channels run slower.
    int mainRates = 25;
    int extraRates = 25;
    int64_t capacity = 0;
    for (int n = 0; n < all; ++n) {
        const SimChannelConfig &channel = streams.channels[n];
        const int mainResolution = ResolutionOf(channel.main.width, channel.main.height);
        const int extraResolution = ResolutionOf(channel.sub.width, channel.sub.height);
        mainOffer |= 1u << mainResolution;
        extraOffer |= 1u << extraResolution;
        mainRates = std::max(mainRates, channel.main.frameRate);
        extraRates = std::max(extraRates, channel.sub.frameRate);
        // Capacity is pixels per second over both streams of local channels only. 1080P and CIF,
        // each at 25 fps, add 51840000 + 2534400 = 54374400.
        if (n < local) {
            capacity += PixelsOf(mainResolution) * channel.main.frameRate
                + PixelsOf(extraResolution) * channel.sub.frameRate;
        }
    }
    Profile::Put(r, Profile::kMainFrameRates, mainRates);
    Profile::Put(r, Profile::kExtraFrameRates, extraRates);
    // The field has 32 bits, so a larger sum stops at INT32_MAX instead of wrapping to a negative
    // number; 40 channels of 1080P with CIF at 25 fps already reach it.
    Profile::Put(r, Profile::kTotalCapacity, int32_t(std::min<int64_t>(capacity, INT32_MAX)));
    for (int n = 0; n < all; ++n) {
        for (int res = 0; res < 32; ++res)
            Profile::Put(r, Profile::ExtraAllowed(n, res), int32_t(extraOffer));
    }
    // The same masks again, spread out as one 0 or 1 in four bytes for each table entry.
    for (int e = 0; e < 32; ++e) {
        Profile::Put(r, Profile::kMainResolutionOffer + 4 * e, (mainOffer >> e) & 1);
        Profile::Put(r, Profile::kExtraResolutionOffer + 4 * e, (extraOffer >> e) & 1);
    }
    for (int v : { kCompressionH264, kCompressionH265 }) {
        Profile::Put(r, Profile::kMainCompressionOffer + 4 * v, 1);
        Profile::Put(r, Profile::kExtraCompressionOffer + 4 * v, 1);
    }

    // The smaller bound guards against a list shorter than the analog count.
    for (int n = 0; n < std::min(local, all); ++n)
        PutBlock(r, Profile::LocalBlock(n), streams.channels[n]);
    if (all > local) {
        Profile::Put(r, Profile::kHasDigital, 1);
        // j counts digital channels from 0, while DigitalChoosable takes the number among all
        // channels: with 4 analog channels, j = 0 is channel 4.
        for (int j = 0; local + j < all; ++j) {
            r[size_t(Profile::DigitalChoosable(local + j))] = 1;
            static const char kConnected[] = "Connected";
            // std::end lies past the closing NUL, so ten bytes are copied and the text is
            // terminated.
            std::copy(std::begin(kConnected), std::end(kConnected), r.begin() + Profile::DigitalStateText(j));
            PutBlock(r, Profile::DigitalBlock(j, 0), streams.channels[local + j]);
        }
    }

    // Snapshots: CIF, D1, 720P and 1080P for every channel.
    Profile::Put(r, Profile::kSnapshotDeviceMask, (1 << 0) | (1 << 3) | (1 << 11) | (1 << 14));
    // Remote preview: H.265 CIF at 10 fps, quality 3; offers H.264/H.265
    // and QCIF, CIF and D1, no capacity limit.
    Profile::Put(r, Profile::kPreviewFormat + 0, kCompressionH265);
    Profile::Put(r, Profile::kPreviewFormat + 4, 3);
    Profile::Put(r, Profile::kPreviewFormat + 12, 3);
    Profile::Put(r, Profile::kPreviewFormat + 16, 10);
    Profile::Put(r, Profile::kPreviewFormat + 24, 2);
    r[size_t(Profile::kPreviewFormat + 28)] = 1; // enabled
    // Codecs and resolutions are bit numbers here: 128 + 256 = 384 for the codecs, 1 + 8 + 16 = 25
    // for the sizes.
    Profile::Put(r, Profile::kPreviewAbility, (1 << kCompressionH264) | (1 << kCompressionH265));
    Profile::Put(r, Profile::kPreviewAbility + 16, (1 << 0) | (1 << 3) | (1 << 4));
    return QByteArray(r.data(), qsizetype(r.size()));
}

} // namespace simencode
