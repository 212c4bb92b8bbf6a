// A device's factory encode record (ENCODE_CONFIG_INFO, config 41 and 43):
// what the simulator answers until the client stores one, and what tests
// build their expectations on.
//
// Profile: 4 local channels (optionally 4 digital ones after them), PAL
// (video standard 0, 25 fps); main stream offers D1, 960H, 720P, 960P,
// 1080P, 3M, 1080N and 4M, extra stream QCIF, CIF, HD1 and D1; both offer
// H.264 (shown as H.265X where the device says so) and H.265. Every channel
// starts at 1080P + D1, 25 fps, H.265, and the device's encode capacity is
// exactly that for all local channels: 4 x (1080P + D1) x 25.
#pragma once

#include "setvane_records.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace setvane {

struct EncodeProfile
{
    static constexpr int kLocalChannels = 4;
    static constexpr int kDigitalChannels = 4;
    static constexpr int32_t kPixels1080P = 2073600;
    static constexpr int32_t kPixelsD1 = 405504; // standard 0
    static constexpr int32_t kCapacity = kLocalChannels * (kPixels1080P + kPixelsD1) * 25;
    static constexpr int kMainResolutions[] = { 0, 10, 11, 12, 14, 17, 19, 20 };
    static constexpr int kExtraResolutions[] = { 0, 1, 3, 4 };

    // Offsets of the fields the profile sets.
    static constexpr int kLocalCount = 20;
    static constexpr int kHasDigital = 24;
    static constexpr int kMainFrameRates = 32;
    static constexpr int kExtraFrameRates = 36;
    static constexpr int kRemotePreviewShown = 15;
    static constexpr int kTotalCapacity = 1252648;
    static constexpr int kSnapshotDeviceMask = 1254204;
    static constexpr int kVideoStandard = 3906120;
    static constexpr int kPreviewFormat = 3916764;
    static constexpr int kPreviewAbility = 3916796;
    static constexpr int kMainResolutionOffer = 3916836;
    static constexpr int kExtraResolutionOffer = 3916964;
    static constexpr int kMainCompressionOffer = 3917092;
    static constexpr int kExtraCompressionOffer = 3917128;
    static constexpr int kHalf = 132;
    static constexpr int kSnapshotHalf = 264;
    static constexpr int LocalBlock(int n) { return 3880660 + 396 * n; }
    static constexpr int DigitalBlock(int i, int j) { return 2258644 + 25344 * i + 396 * j; }
    static constexpr int ExtraAllowed(int n, int r) { return 1254356 + 128 * n + 4 * r; }
    static constexpr int DigitalChoosable(int n) { return 40 + n; }
    static constexpr int DigitalStateText(int j) { return 332 + 214 * j; }

    static void Put(std::vector<char> &r, int offset, int32_t value) { std::memcpy(r.data() + offset, &value, 4); }

    // compression, resolution, control, quality, fps, bit rate, I-frame interval, video on
    static void PutHalf(std::vector<char> &r, int at, int32_t compression, int32_t resolution, int32_t quality,
        int32_t fps, int32_t bitRate, bool videoOn)
    {
        Put(r, at + 0, compression);
        Put(r, at + 4, resolution);
        Put(r, at + 8, 0);
        Put(r, at + 12, quality);
        Put(r, at + 16, fps);
        Put(r, at + 20, bitRate);
        Put(r, at + 24, 2);
        r[size_t(at + 40)] = videoOn ? 1 : 0;
    }

    static void PutBlock(std::vector<char> &r, int block)
    {
        PutHalf(r, block, 8, 14, 4, 25, 4096, true); // main: H.265 1080P
        PutHalf(r, block + kHalf, 8, 0, 4, 25, 1024, true); // extra: H.265 D1
        PutHalf(r, block + kSnapshotHalf, 0, 3, 3, -5, 0, false); // snapshot: CIF, one every 5 s
    }

    static std::vector<char> Build(bool withDigital = false)
    {
        std::vector<char> r(SETVANE_ENCODE_CONFIG_SIZE, 0);
        r[kRemotePreviewShown] = 1;
        Put(r, kLocalCount, kLocalChannels);
        Put(r, kMainFrameRates, 25);
        Put(r, kExtraFrameRates, 25);
        Put(r, kTotalCapacity, kCapacity);
        Put(r, kVideoStandard, 0);
        uint32_t extraMask = 0;
        for (int e : kExtraResolutions)
            extraMask |= 1u << e;
        const int channels = kLocalChannels + (withDigital ? kDigitalChannels : 0);
        for (int n = 0; n < channels; ++n) {
            for (int res = 0; res < 32; ++res)
                Put(r, ExtraAllowed(n, res), int32_t(extraMask));
        }
        for (int n = 0; n < kLocalChannels; ++n)
            PutBlock(r, LocalBlock(n));
        if (withDigital) {
            Put(r, kHasDigital, 1);
            for (int j = 0; j < kDigitalChannels; ++j) {
                r[size_t(DigitalChoosable(kLocalChannels + j))] = 1;
                std::memcpy(r.data() + DigitalStateText(j), "Connected", 10);
                PutBlock(r, DigitalBlock(j, 0));
            }
        }
        // Snapshots: CIF, D1, 720P and 1080P for every channel.
        Put(r, kSnapshotDeviceMask, (1 << 0) | (1 << 3) | (1 << 11) | (1 << 14));
        for (int e : kMainResolutions)
            Put(r, kMainResolutionOffer + 4 * e, 1);
        for (int e : kExtraResolutions)
            Put(r, kExtraResolutionOffer + 4 * e, 1);
        for (int v : { 7, 8 }) {
            Put(r, kMainCompressionOffer + 4 * v, 1);
            Put(r, kExtraCompressionOffer + 4 * v, 1);
        }
        // Remote preview: H.265 CIF at 10 fps, quality 3; offers H.264/H.265
        // and QCIF, CIF and D1, no capacity limit.
        Put(r, kPreviewFormat + 0, 8);
        Put(r, kPreviewFormat + 4, 3);
        Put(r, kPreviewFormat + 12, 3);
        Put(r, kPreviewFormat + 16, 10);
        Put(r, kPreviewFormat + 24, 2);
        r[size_t(kPreviewFormat + 28)] = 1; // enabled
        Put(r, kPreviewAbility, (1 << 7) | (1 << 8));
        Put(r, kPreviewAbility + 16, (1 << 0) | (1 << 3) | (1 << 4));
        return r;
    }
};

} // namespace setvane
