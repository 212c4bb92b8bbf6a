// The device's encode record (config id 41, and 43 for the snapshot view of
// the same layout): 3,917,164 bytes, little-endian, 32-bit integers. The
// pages touch only the fields named here and pass every other byte through,
// so the record is kept as plain bytes and read through the offsets below.
//
// Notation: n any channel 0 to 63, j a digital channel, L(n) the local
// settings block of channel n, D(i, j) a digital settings block. Every
// settings block is 396 bytes: the main-stream half at 0, the extra-stream
// half at 132 and the snapshot half at 264, each with the stream layout.
//
// The 32-entry resolution table, the compression names and the audio encode
// type names are shared by every page and dialog that shows the record.
#pragma once

#include "tesralink/TesraConfigRecords.h"

#include <cstddef>
#include <cstdint>

// The record itself, as bytes.
struct ENCODE_CONFIG_INFO
{
    uint8_t bytes[3917164];
};

static_assert(sizeof(ENCODE_CONFIG_INFO) == 3917164, "the encode record is 3917164 bytes");

// The first 28 bytes of a stream half: what the configuration library takes
// as the previous settings of a stream when its frame rate changes.
struct SDK_VIDEO_FORMAT
{
    int32_t Compression; // 0 to 8, index into the compression names
    int32_t Resolution; // 0 to 31, index into the resolution table
    int32_t BitRateControl; // 0 CBR, 1 VBR
    int32_t Quality; // 1 worst to 6 best
    int32_t FramesPerSecond; // from 1
    int32_t BitRate; // Kb/s
    int32_t IFrameInterval; // 1 to 12
};

static_assert(sizeof(SDK_VIDEO_FORMAT) == 28, "a stream format is 28 bytes");

namespace EncodeRecord {

constexpr int kConfigId = tesraconfig::kEncodeConfig;
constexpr int kSnapshotConfigId = tesraconfig::kEncodeSnapshot;
constexpr int kLength = tesraconfig::kEncodeConfigLength;
constexpr int kChannels = 64;

// ---- device-wide bytes ----
constexpr int kStaticProfileAbility = 6; // byte: device type 2 offers static profiles
constexpr int kCapacityExtraShareFlag = 7; // byte: even share counts all local extra streams
constexpr int kPreviewFirstTableFlag = 8; // byte, passed to the remote preview dialog
constexpr int kPreviewSecondTableFlag = 9; // byte, passed to the remote preview dialog
constexpr int kH265Chosen = 10; // byte: 1 when the last chosen compression is H.265
constexpr int kH265Chosen2 = 11; // byte: written with byte 10
constexpr int kSmartPlusOffered = 13; // byte: H264+/H265+ modes offered
constexpr int kSmartPerStream = 14; // byte: one smart box per stream
constexpr int kRemotePreviewShown = 15; // byte: "Remote Preview" row shown
constexpr int kAudioEncodeShown = 16; // byte: audio encode type row shown
constexpr int kLocalChannelCount = 20; // int32: L
constexpr int kHasDigitalChannels = 24; // int32
constexpr int kMainFrameRateCount = 32; // int32: frame-rate choices, main stream
constexpr int kExtraFrameRateCount = 36; // int32: frame-rate choices, extra stream

// byte: digital channel n (counted over all channels) may be chosen
constexpr int digitalChoosable(int n)
{
    return 40 + n;
}
// NUL-terminated text: connection state of digital channel j
constexpr int digitalStateText(int j)
{
    return 332 + 214 * j;
}
constexpr int kDigitalStateTextMax = 214;
// int32: digital channel j is listed only when this is 0
constexpr int digitalHidden(int j)
{
    return 13868 + 19356 * j;
}

// ---- capacity ----
constexpr int kTotalCapacity = 1252648; // int32: pixels per frame x fps
constexpr int kEvenExtraShare = 1252652; // int32: extra streams limited to an even share
constexpr int channelCap(int n)
{
    return 1252656 + 4 * n;
} // int32, 0 no cap
// int32 mask: extra resolutions channel n allows with main resolution r
constexpr int extraAllowedMask(int n, int r)
{
    return 1254356 + 128 * n + 4 * r;
}

// ---- snapshot resolution masks ----
constexpr int snapshotChannelMask(int n)
{
    return 1252912 + 4 * n;
} // int32, 0: device mask
constexpr int kSnapshotDeviceMask = 1254204; // int32

// int32: video standard of channel n, used when L is below 1
constexpr int channelVideoStandard(int n)
{
    return 1262560 + 9932 * n;
}

// ---- settings blocks ----
constexpr int kBlockSize = 396;
constexpr int kMainHalf = 0;
constexpr int kExtraHalf = 132;
constexpr int kSnapshotHalf = 264;
constexpr int kHalfSize = 132;
constexpr int digitalBlock(int i, int j)
{
    return 2258644 + 25344 * i + 396 * j;
}
constexpr int localBlock(int n)
{
    return 3880660 + 396 * n;
}
// byte: video-on byte of D(c, c)'s main half; 1 selects block D(d, c) (and
// L(c) for the snapshot page), anything else block 0
constexpr int digitalBlockSelector(int c)
{
    return digitalBlock(c, c) + 40;
}
// byte: video-on byte of D(c, c)'s snapshot half; 1 lets the snapshot page
// read L(c), anything else L(0)
constexpr int snapshotBlockSelector(int c)
{
    return digitalBlock(c, c) + kSnapshotHalf + 40;
}

// Offsets inside a stream half.
constexpr int kCompression = 0;
constexpr int kResolution = 4;
constexpr int kBitRateControl = 8;
constexpr int kQuality = 12;
constexpr int kFrameRate = 16;
constexpr int kBitRate = 20;
constexpr int kIFrameInterval = 24;
constexpr int kFormatSize = 28; // the SDK_VIDEO_FORMAT part of a half
constexpr int kVideoOn = 40; // byte
constexpr int kAudioOn = 41; // byte

static_assert(offsetof(SDK_VIDEO_FORMAT, Resolution) == kResolution, "resolution at 4");
static_assert(offsetof(SDK_VIDEO_FORMAT, FramesPerSecond) == kFrameRate, "frame rate at 16");
static_assert(offsetof(SDK_VIDEO_FORMAT, IFrameInterval) == kIFrameInterval, "interval at 24");

constexpr int kVideoStandard = 3906120; // int32: 0 first pixel column, else second

// ---- static encode profiles ----
constexpr int staticProfilePosition(int n)
{
    return 3914356 + 24 * n;
} // int32, 1-based
constexpr int staticProfileCode(int n)
{
    return 3914360 + 24 * n;
} // int32, item data
constexpr int kStaticProfileSet = 3915892; // int32, bits 0..2
constexpr int kStaticProfileChosen = 3915896; // int32, 0-based

// ---- smart encode ----
constexpr int smartOneBox(int n)
{
    return 3915916 + n;
} // byte: 0 off, 1 on
constexpr int smartEntry(int n)
{
    return 3915980 + 12 * n;
} // 12 bytes
constexpr int kSmartMainPlus = 0; // byte in the entry
constexpr int kSmartExtraPlus = 1; // byte in the entry
constexpr int kSmartMainAi = 4; // int32 in the entry
constexpr int kSmartExtraAi = 8; // int32 in the entry

// ---- remote preview ----
constexpr int kPreviewFormat = 3916764; // 32 bytes
constexpr int kPreviewAbility = 3916796; // 32 bytes
constexpr int kPreviewBlockSize = 32;

// ---- audio and offers ----
constexpr int kAudioTypesOffered = 3916828; // int32 bit set, t = 0..17
constexpr int kAudioTypeChosen = 3916832; // int32
constexpr int kMainResolutionOffer = 3916836; // int32[32]
constexpr int kExtraResolutionOffer = 3916964; // int32[32]
constexpr int kMainCompressionOffer = 3917092; // int32[9]
constexpr int kExtraCompressionOffer = 3917128; // int32[9]
constexpr int mainResolutionOffer(int r)
{
    return kMainResolutionOffer + 4 * r;
}
constexpr int extraResolutionOffer(int r)
{
    return kExtraResolutionOffer + 4 * r;
}
constexpr int mainCompressionOffer(int v)
{
    return kMainCompressionOffer + 4 * v;
}
constexpr int extraCompressionOffer(int v)
{
    return kExtraCompressionOffer + 4 * v;
}

static_assert(kExtraCompressionOffer + 4 * 9 == kLength, "the offers end the record");

// ---- access ----
inline int32_t readInt(const void *record, int offset)
{
    const auto *p = static_cast<const uint8_t *>(record) + offset;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

inline void writeInt(void *record, int offset, int32_t value)
{
    auto *p = static_cast<uint8_t *>(record) + offset;
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint8_t readByte(const void *record, int offset)
{
    return static_cast<const uint8_t *>(record)[offset];
}

inline void writeByte(void *record, int offset, uint8_t value)
{
    static_cast<uint8_t *>(record)[offset] = value;
}

// ---- names and tables ----
constexpr int kResolutionCount = 32;
constexpr int kCompressionCount = 9;
constexpr int kAudioTypeCount = 18;
constexpr int kCompressionH264 = 7; // shown as "H.265X" on devices with that ability
constexpr int kCompressionH265 = 8;
constexpr int kResolution5M = 18;
constexpr int kResolution1080P = 14;
// Ability byte of Tesra_DeviceAbility: the device encodes H.265X.
constexpr int kH265XAbility = 198;

struct ResolutionEntry
{
    const char *name; // untranslated; pages translate it in their own context
    int32_t pixels[2]; // per frame: [0] standard 0, [1] any other standard
    uint32_t compatibleExtra; // bit r: entry r allowed as extra with this main
};

// Bit r of a resolution mask is entry r.
constexpr uint32_t bit(int r)
{
    return 1u << r;
}

inline constexpr ResolutionEntry kResolutionTable[kResolutionCount] = {
    { "D1", { 405504, 337920 }, 0x5b },
    { "HD1", { 202752, 168960 }, 0x1a },
    { "BCIF", { 202752, 168960 }, 0x1c },
    { "CIF", { 101376, 84480 }, 0x18 },
    { "QCIF", { 25344, 21120 }, 0x10 },
    { "VGA", { 307200, 307200 }, 0x60 },
    { "QVGA", { 76800, 76800 }, 0x40 },
    { "SVCD", { 230400, 230400 }, 0x80 },
    { "QQVGA", { 20480, 20480 }, 0x100 },
    { "ND1", { 46080, 46080 }, 0x200 },
    { "960H", { 534528, 445440 }, 0x5b },
    { "720P", { 921600, 921600 }, 0x487b },
    { "960P", { 1228800, 1228800 }, 0x5b },
    { "UXGA", { 1920000, 1920000 }, 0x5b },
    { "1080P", { 2073600, 2073600 }, 0x487b },
    { "WUXGA", { 2304000, 2304000 }, 0x85b },
    { "2.5M", { 2635776, 2635776 }, 0x85b },
    { "3M", { 3145728, 3145728 }, 0x85b },
    { "5M", { 4915200, 4915200 }, 0x5b },
    { "1080N", { 1019520, 1019520 }, 0xc59 },
    { "4M", { 3686400, 3686400 }, 0x85b },
    { "6M", { 6291456, 6291456 }, 0x4841 },
    { "8M", { 7990272, 7990272 }, 0x4841 },
    { "12M", { 12000000, 12000000 }, 0x4841 },
    { "4K", { 8294400, 8294400 }, 0x4849 },
    { "720N", { 460800, 460800 }, 0x18 },
    // 1024 x 576: the extra choices of the other wide main resolutions below 720P.
    { "WSVGA", { 589824, 589824 }, 0x5b },
    // 640 x 360: itself and QVGA, like VGA.
    { "NHD", { 230400, 230400 }, bit(27) | 0x40 },
    { "3M_N", { 1572864, 1572864 }, 0x49 },
    { "4M_N", { 1843200, 1843200 }, 0x49 },
    { "5M_N", { 2457600, 2457600 }, 0x49 },
    { "4K_N", { 4147200, 4147200 }, 0x49 },
};

// Pixels per frame of entry r in the given video standard; 0 outside 0..31.
constexpr int32_t resolutionPixels(int r, int standard)
{
    return (r < 0 || r >= kResolutionCount) ? 0 : kResolutionTable[r].pixels[standard == 0 ? 0 : 1];
}

constexpr uint32_t compatibleExtraMask(int r)
{
    return (r < 0 || r >= kResolutionCount) ? 0u : kResolutionTable[r].compatibleExtra;
}

constexpr const char *resolutionName(int r)
{
    return (r < 0 || r >= kResolutionCount) ? "" : kResolutionTable[r].name;
}

inline constexpr const char *kCompressionNames[kCompressionCount] = {
    "DIVX MPEG4",
    "MS MPEG4",
    "MPEG2",
    "MPEG1",
    "H.263",
    "MJPG",
    "FCC MPEG4",
    "H.264",
    "H.265",
};

// Compression v's name; value 7 reads "H.265X" on a device with that ability.
constexpr const char *compressionName(int v, bool h265x)
{
    return (v < 0 || v >= kCompressionCount) ? "" : (v == kCompressionH264 && h265x) ? "H.265X" : kCompressionNames[v];
}

inline constexpr const char *kAudioTypeNames[kAudioTypeCount] = {
    "NONE",
    "G729_8K",
    "G726_16K",
    "G726_24K",
    "G726_32K",
    "G726_40K",
    "PCM_8K16b",
    "PCM_A",
    "PCM_U",
    "ADPCM_8K16b",
    "ADPCM_16K16b",
    "G711A_8K16b",
    "MPEG2",
    "AMR_8K16b",
    "G711U_8K16b",
    "IMA_ADPCM_8K16b",
    "AAC_8K16b",
    "AAC_44100Hz",
};

} // namespace EncodeRecord
