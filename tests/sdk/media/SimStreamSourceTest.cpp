/*
 * Runs simulated camera streams from end to end: CSimStreamSource produces framed video and audio,
 * Trobble cuts the bytes apart again, and libavcodec decodes the payloads as an independent judge.
 * Config supplies the common settings with a fixed wall clock, SplitFrames does the cutting, and
 * Decoder collects picture sizes and samples. A source has to be opened before it yields frames,
 * and its calls append to the caller's vector, which tests clear when they want only new frames.
 * Pacing, refused settings, the A-law encoder, the painted clock and the bit rate are checked more
 * directly, some of them without the reader.
 */
#include "CAlawTone.h"
#include "CSimStreamSource.h"
#include "CTestPatternPainter.h"
#include "Trobble.h"
#include "platform/G711.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace privateframe;

namespace {

// A plain libavcodec decoder for the payloads that Trobble cuts out.
class Decoder
{
public:
    // Leaves m_context null when the codec is missing or fails to open, which is what IsOpen
    // reports. Check that before calling Decode, which uses the context without a test of its own.
    explicit Decoder(AVCodecID id)
    {
        const AVCodec *codec = avcodec_find_decoder(id);
        if (!codec)
            return;
        m_context = avcodec_alloc_context3(codec);
        // Frame threading would hold pictures back for several packets; with one thread the tests
        // can expect a picture from each packet they send.
        m_context->thread_count = 1;
        // Raw A-law carries no header, so the decoder must be told the rate and the mono layout
        // before it is opened.
        if (codec->type == AVMEDIA_TYPE_AUDIO) {
            m_context->sample_rate = 8000;
            av_channel_layout_default(&m_context->ch_layout, 1);
        }
        if (avcodec_open2(m_context, codec, nullptr) < 0)
            avcodec_free_context(&m_context);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~Decoder()
    {
        // The libav free functions accept pointers to null, so this also works for a decoder that
        // never opened.
        avcodec_free_context(&m_context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
    }
    bool IsOpen() const { return m_context != nullptr; }

    // Decodes one packet; returns the pictures (or sample frames) that came out.
    int Decode(const uint8_t *data, int size)
    {
        // The copy goes into a packet allocated by libavcodec because decoders may read past the
        // end of the data, and av_new_packet adds the padding for that.
        if (av_new_packet(m_packet, size) < 0)
            return -1;
        std::memcpy(m_packet->data, data, size_t(size));
        const int sent = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0)
            return -1;
        int count = 0;
        // One packet can release several frames, so this drains until none is left. No
        // end-of-stream flush is ever sent, so a picture that the decoder still held back would be
        // missing from the count.
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            ++count;
            width = m_frame->width;
            height = m_frame->height;
            // Only packed 16-bit output is collected, the format the A-law decoder gives. With one
            // channel, nb_samples is also the number of int16_t values.
            if (m_frame->format == AV_SAMPLE_FMT_S16)
                samples.insert(samples.end(), reinterpret_cast<const int16_t *>(m_frame->data[0]),
                    reinterpret_cast<const int16_t *>(m_frame->data[0]) + m_frame->nb_samples);
        }
        return count;
    }

    int width = 0;
    int height = 0;
    std::vector<int16_t> samples;

private:
    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
};

// The two vectors run in parallel: payloads[i] belongs to infos[i]. Read the bytes from payloads,
// since the pData kept in infos points to memory that is gone once SplitFrames returns.
struct Split
{
    std::vector<TROBBLE_FRAME_INFO> infos;
    std::vector<std::vector<uint8_t>> payloads;
};

// Sends every frame through a Trobble reader in pieces of 4000 bytes.
Split SplitFrames(const std::vector<SimFrame> &frames)
{
    std::vector<uint8_t> stream;
    for (const SimFrame &frame : frames)
        stream.insert(stream.end(), frame.bytes.begin(), frame.bytes.end());
    Split split;
    TROBBLE_HANDLE reader = Trobble_Create(nullptr);
    for (size_t at = 0; at < stream.size(); at += 4000) {
        Trobble_InputData(reader, stream.data() + at, int(std::min<size_t>(4000, stream.size() - at)));
        // Drained after each push, because one piece can complete several small frames while a
        // large frame needs several pieces.
        while (const TROBBLE_FRAME_INFO *info = Trobble_GetNextFrame(reader)) {
            split.infos.push_back(*info);
            // nLength counts the head as well, so the payload runs from nHeadLength to nLength,
            // not to their sum.
            split.payloads.emplace_back(info->pData + info->nHeadLength, info->pData + info->nLength);
        }
    }
    Trobble_Destroy(reader);
    return split;
}

SimStreamSourceConfig Config(CSimVideoEncoder::Codec codec)
{
    SimStreamSourceConfig config;
    config.codec = codec;
    config.width = 640;
    config.height = 360;
    config.frameRate = 25;
    config.keyFrameInterval = 50;
    // A clock that stands still makes the time in the key heads predictable, so tests can compare
    // it with exact numbers.
    config.clock = []() {
        FrameTime time;
        time.year = 2023;
        time.month = 12;
        time.day = 31;
        time.hour = 23;
        time.minute = 59;
        time.second = 59;
        return time;
    };
    return config;
}

// Adds nothing to the base class; it only gives the parameterised tests a suite name and the codec
// as their parameter.
class SimStreamEncoding : public testing::TestWithParam<CSimVideoEncoder::Codec>
{
};

} // namespace

// About one second of a stream is split by Trobble and decodes to the
// configured size; a requested key frame is one a new client can start on.
TEST_P(SimStreamEncoding, SplitsAndDecodesToTheConfiguredSize)
{
    const CSimVideoEncoder::Codec codec = GetParam();
    if (!CSimVideoEncoder::IsAvailable(codec))
        GTEST_SKIP() << CSimVideoEncoder::EncoderName(codec) << " is not offered by this libavcodec";
    const bool h265 = codec == CSimVideoEncoder::CodecH265;
    CSimStreamSource source(Config(codec));
    ASSERT_TRUE(source.Open()) << source.ErrorText();

    std::vector<SimFrame> frames;
    for (int i = 0; i < 25; ++i) {
        // Video is encoded before audio in each round, so the first frame in the vector is the
        // opening key frame that is checked below.
        ASSERT_TRUE(source.EncodeNext(frames)) << source.ErrorText();
        source.AudioNext(frames);
    }
    const Split split = SplitFrames(frames);
    ASSERT_EQ(frames.size(), split.infos.size());

    Decoder decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    ASSERT_TRUE(decoder.IsOpen());
    int pictures = 0;
    int keys = 0;
    for (size_t i = 0; i < split.infos.size(); ++i) {
        const TROBBLE_FRAME_INFO &info = split.infos[i];
        if (info.nType != TROBBLE_FRAME_VIDEO)
            continue;
        EXPECT_EQ(h265 ? TROBBLE_ENCODE_H265 : TROBBLE_ENCODE_H264, info.nEncodeType);
        EXPECT_EQ(640, info.nWidth);
        EXPECT_EQ(360, info.nHeight);
        EXPECT_EQ(25, info.nFrameRate);
        // P-frames carry no time or size in their heads. These checks hold for them because the
        // reader repeats what the latest key frame said.
        EXPECT_EQ(2023, info.nYear);
        EXPECT_EQ(59, info.nSecond);
        if (info.nSubType == TROBBLE_VIDEO_KEY)
            ++keys;
        // The payloads are decoded in stream order by one decoder, as each P-frame builds on the
        // pictures before it.
        const int decoded = decoder.Decode(split.payloads[i].data(), int(split.payloads[i].size()));
        ASSERT_GE(decoded, 0) << "frame " << i;
        pictures += decoded;
    }
    EXPECT_EQ(TROBBLE_VIDEO_KEY, split.infos[0].nSubType);
    EXPECT_EQ(1, keys); // one every 50 frames
    // As many pictures as calls to EncodeNext, with no flush, so the encoder neither delays nor
    // drops a picture.
    EXPECT_EQ(25, pictures);
    EXPECT_EQ(640, decoder.width);
    EXPECT_EQ(360, decoder.height);

    // A key frame on request, with its parameter sets: a fresh decoder starts on it.
    frames.clear();
    // This frame is number 26 of an interval of 50, so it is a P-frame, and the key frame after it
    // can only come from the request.
    ASSERT_TRUE(source.EncodeNext(frames));
    source.RequestKeyFrame();
    ASSERT_TRUE(source.EncodeNext(frames));
    ASSERT_TRUE(source.EncodeNext(frames));
    const Split later = SplitFrames(frames);
    ASSERT_EQ(3u, later.infos.size());
    EXPECT_EQ(TROBBLE_VIDEO_P, later.infos[0].nSubType);
    EXPECT_EQ(TROBBLE_VIDEO_KEY, later.infos[1].nSubType);
    Decoder joining(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    // The new decoder has seen nothing else, so a picture here proves that the key frame brings
    // its own parameter sets. The next call shows that the following P-frame needs nothing older.
    EXPECT_EQ(1, joining.Decode(later.payloads[1].data(), int(later.payloads[1].size())));
    EXPECT_EQ(1, joining.Decode(later.payloads[2].data(), int(later.payloads[2].size())));
    EXPECT_EQ(640, joining.width);
}

INSTANTIATE_TEST_SUITE_P(Codecs, SimStreamEncoding,
    testing::Values(CSimVideoEncoder::CodecH264, CSimVideoEncoder::CodecH265),
    [](const testing::TestParamInfo<CSimVideoEncoder::Codec> &info) {
        // Becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
        // underscores and wants each name to be unique.
        return std::string(info.param == CSimVideoEncoder::CodecH265 ? "H265" : "H264");
    });

TEST(SimStreamSource, PacesVideoAndAudioAndSkipsAheadWhenFarBehind)
{
    SimStreamSourceConfig config = Config(CSimVideoEncoder::CodecH264);
    config.width = 160;
    config.height = 96;
    CSimStreamSource source(config);
    ASSERT_TRUE(source.Open()) << source.ErrorText();

    const auto start = CSimStreamSource::Clock::now();
    source.Start(start);
    std::vector<SimFrame> frames;
    // Time is passed in, so the test does not sleep. Steps of 7 ms do not divide the 40 ms period,
    // and they end at 994 ms, which is why one more call at exactly 1000 ms is needed to collect
    // the last frames.
    for (int ms = 0; ms <= 1000; ms += 7)
        source.NextFrames(start + std::chrono::milliseconds(ms), frames);
    source.NextFrames(start + std::chrono::milliseconds(1000), frames);

    int video = 0;
    int audio = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        (frames[i].kind == KindAudio ? audio : video) += 1;
        if (i > 0) {
            // Equal times are allowed, since video and audio fall due at the same moments.
            EXPECT_LE(frames[i - 1].due, frames[i].due);
        }
    }
    // Due at 0, 40, ..., 1000 ms: 26 of each.
    EXPECT_EQ(26, video);
    // An audio frame of 320 samples at 8000 Hz lasts 40 ms, the same as a picture at 25 fps, hence
    // the equal counts.
    EXPECT_EQ(26, audio);
    EXPECT_EQ(KindKey, frames[0].kind); // video goes first when both fall due
    EXPECT_GT(source.NextDue(), start + std::chrono::milliseconds(1000));

    // Five seconds without a call: the stream goes on from now, no burst.
    frames.clear();
    source.NextFrames(start + std::chrono::seconds(6), frames);
    // Catching up on 5 s would give 125 pictures and 125 audio frames; at most one of each may
    // come out.
    EXPECT_LE(frames.size(), 2u);
    EXPECT_GT(source.NextDue(), start + std::chrono::seconds(6));
}

TEST(SimStreamSource, FisheyeChannelsSendInformationBeforeEveryKeyFrame)
{
    SimStreamSourceConfig config = Config(CSimVideoEncoder::CodecH264);
    config.width = 320;
    config.height = 240;
    config.keyFrameInterval = 3;
    config.fisheye = true;
    config.fisheyeType = 3;
    // An audio frame would also report subtype 0 and could not be told from a key frame in the
    // list of kinds below.
    config.audio = false;
    CSimStreamSource source(config);
    ASSERT_TRUE(source.Open()) << source.ErrorText();
    std::vector<SimFrame> frames;
    // Six pictures with an interval of 3 put key frames at pictures 0 and 3, so the information
    // frames must appear twice.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(source.EncodeNext(frames));

    const Split split = SplitFrames(frames);
    std::vector<int> kinds; // 4 and 8 for information, 0 key, 1 other video
    for (size_t i = 0; i < split.infos.size(); ++i) {
        const TROBBLE_FRAME_INFO &info = split.infos[i];
        kinds.push_back(info.nSubType);
        if (info.nType != TROBBLE_FRAME_OTHER)
            continue;
        const std::vector<uint8_t> &payload = split.payloads[i];
        if (info.nSubType == TROBBLE_INFO_FISHEYE) {
            ASSERT_EQ(kFisheyeInfoSize, payload.size());
            EXPECT_EQ(3, payload[1]);
            // Two-byte values are stored low byte first. For a picture of 320 x 240 the centre is
            // 320 / 2 = 160, and the radius is half the height, 120.
            EXPECT_EQ(160, payload[2] | (payload[3] << 8)); // centre x
            EXPECT_EQ(120, payload[6] | (payload[7] << 8)); // radius
        } else {
            ASSERT_EQ(kRectInfoSize, payload.size());
            EXPECT_EQ(1, payload[1]);
            EXPECT_EQ(8192, payload[8] | (payload[9] << 8));
        }
    }
    EXPECT_EQ((std::vector<int> { 4, 8, 0, 1, 1, 4, 8, 0, 1, 1 }), kinds);
}

TEST(SimStreamSource, RefusesSettingsItCannotEncode)
{
    struct Case
    {
        int width, height, rate, kbps, interval, fisheyeType;
    };
    // Each row departs from a usable setting in one value only: an odd width, a height of 8, a
    // zero rate, a zero bit rate, a zero interval, and fisheye type 4. A refusal can therefore be
    // put down to that value.
    const Case cases[] = { { 641, 360, 25, 512, 25, 1 }, { 640, 8, 25, 512, 25, 1 }, { 640, 360, 0, 512, 25, 1 },
        { 640, 360, 25, 0, 25, 1 }, { 640, 360, 25, 512, 0, 1 }, { 640, 360, 25, 512, 25, 4 } };
    for (const Case &c : cases) {
        SimStreamSourceConfig config;
        config.width = c.width;
        config.height = c.height;
        config.frameRate = c.rate;
        config.bitRateKbps = c.kbps;
        config.keyFrameInterval = c.interval;
        // Switched on for all rows so that the fisheye type matters in the last one.
        config.fisheye = true;
        config.fisheyeType = c.fisheyeType;
        CSimStreamSource source(config);
        EXPECT_FALSE(source.Open()) << c.width << "x" << c.height;
        EXPECT_FALSE(source.ErrorText().empty());
        std::vector<SimFrame> frames;
        // After a failed Open the source must stay unusable, and the caller's vector must be left
        // as it was.
        EXPECT_FALSE(source.EncodeNext(frames));
        EXPECT_TRUE(frames.empty());
    }
}

// The tone decodes (with libavcodec's own A-law decoder) to a 1 kHz sine.
TEST(SimStreamSource, AudioIsAnAlawTone)
{
    // A-law stores its bits XORed with 0x55. Undone, the four codes are 0x80, 0x00, 0xFF and 0x7F:
    // the top bit is set for values from zero up, and the rest is the magnitude.
    EXPECT_EQ(0xD5, g711ALawEncode(0));
    EXPECT_EQ(0x55, g711ALawEncode(-1));
    EXPECT_EQ(0xAA, g711ALawEncode(32767));
    EXPECT_EQ(0x2A, g711ALawEncode(-32768));

    // Every sample value comes back within its segment's quantisation step.
    {
        std::vector<uint8_t> codes;
        for (int sample = -32768; sample <= 32767; ++sample)
            codes.push_back(g711ALawEncode(int16_t(sample)));
        Decoder ramp(AV_CODEC_ID_PCM_ALAW);
        ASSERT_TRUE(ramp.IsOpen());
        ramp.Decode(codes.data(), int(codes.size()));
        ASSERT_EQ(codes.size(), ramp.samples.size());
        int worst = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            const int sample = int(i) - 32768;
            // The steps of A-law grow with the sample, so the allowance does too: |sample| / 32,
            // plus the 16 checked below. A sample of 16384 may be off by 512 + 16, one near zero
            // by 16.
            const int error = std::abs(ramp.samples[i] - sample) - std::abs(sample) / 32;
            worst = std::max(worst, error);
        }
        EXPECT_LE(worst, 16);
    }

    SimStreamSourceConfig config = Config(CSimVideoEncoder::CodecH264);
    config.width = 160;
    config.height = 96;
    CSimStreamSource source(config);
    ASSERT_TRUE(source.Open());
    std::vector<SimFrame> frames;
    for (int i = 0; i < 5; ++i)
        source.AudioNext(frames);
    // No picture is encoded here, so the stream is nothing but audio, and the reader has to find
    // its frames without a key frame.
    const Split split = SplitFrames(frames);
    ASSERT_EQ(5u, split.infos.size());

    Decoder decoder(AV_CODEC_ID_PCM_ALAW);
    ASSERT_TRUE(decoder.IsOpen());
    for (const auto &payload : split.payloads) {
        EXPECT_EQ(320u, payload.size());
        decoder.Decode(payload.data(), int(payload.size()));
    }
    // Five frames of 320 samples, or 200 ms at 8000 Hz.
    ASSERT_EQ(1600u, decoder.samples.size());
    int crossings = 0;
    int peak = 0;
    for (size_t i = 1; i < decoder.samples.size(); ++i) {
        // Counts changes of sign between neighbours, with zero on the positive side. The margin of
        // 2 below covers a crossing lost at either end.
        crossings += (decoder.samples[i - 1] < 0) != (decoder.samples[i] < 0);
        peak = std::max(peak, std::abs(int(decoder.samples[i])));
    }
    EXPECT_NEAR(400, crossings, 2); // 200 ms of 1 kHz, two crossings a period
    EXPECT_NEAR(16384, peak, 1024);
}

// The clock is burnt in with the built-in font: the first digit of the year
// shows as its glyph, white on black, at the text's scale.
TEST(SimStreamSource, BurnsTheClockIntoThePicture)
{
    const int width = 640, height = 360, scale = 2, margin = 8;
    std::vector<uint8_t> y(size_t(width * height)), u(size_t(width * height / 4)), v(u.size());
    CTestPatternPainter painter(width, height, false);
    CTestPatternPainter::Planes planes;
    // The planes are 4:2:0: full size for luma, half the width and half the height for each chroma
    // plane. There is no padding, so the pixel at x, y is y[y * width + x].
    planes.y = y.data();
    planes.u = u.data();
    planes.v = v.data();
    planes.yStride = width;
    planes.uStride = planes.vStride = width / 2;
    FrameTime time;
    time.year = 2024;
    time.month = 3;
    time.day = 5;
    time.hour = 14;
    time.minute = 7;
    time.second = 9;
    EXPECT_EQ("2024-03-05 14:07:09", CTestPatternPainter::ClockText(time));
    painter.Paint(planes, 0, time, "CH01 M");

    // One byte per glyph row, with bit 4 as the leftmost of five cells. Row 0 is 0x0E = 01110, so
    // its cells 1 to 3 are lit.
    const uint8_t two[7] = { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F };
    const int left = margin + scale;
    const int top = margin + scale;
    for (int gy = 0; gy < 7; ++gy) {
        for (int gx = 0; gx < 5; ++gx) {
            const bool on = two[gy] & (0x10 >> gx);
            // Samples the top left pixel of each scaled cell. Cell 1 of row 0 lies at x = 10 + 1 *
            // 2 = 12, y = 10, so it is read at 10 * 640 + 12 = 6412. 235 and 16 are white and
            // black in video-range luma.
            const uint8_t pixel = y[size_t((top + gy * scale) * width + left + gx * scale)];
            EXPECT_EQ(on ? 235 : 16, pixel) << "glyph cell " << gx << "," << gy;
        }
    }
}

namespace {

// The bit rate of a few seconds of a stream's video, in kbit/s.
double MeasuredKbps(const SimStreamSourceConfig &config, double seconds)
{
    CSimStreamSource source(config);
    if (!source.Open())
        return -1;
    const int frames = int(seconds * config.frameRate);
    size_t bytes = 0;
    std::vector<SimFrame> out;
    for (int i = 0; i < frames; ++i) {
        // EncodeNext appends, so without this the earlier frames would be added up again in every
        // round.
        out.clear();
        if (!source.EncodeNext(out))
            return -1;
        for (const SimFrame &frame : out)
            bytes += frame.bytes.size();
    }
    return double(bytes) * 8.0 / seconds / 1000.0;
}

struct RateCase
{
    const char *name;
    CSimVideoEncoder::Codec codec;
    int width, height, rate, kbps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RateCase; otherwise a failure shows the parameter as raw bytes.
void PrintTo(const RateCase &c, std::ostream *out)
{
    *out << c.name << " " << c.width << "x" << c.height << "@" << c.rate << " " << c.kbps << " kbit/s";
}

class SimStreamBitRate : public testing::TestWithParam<RateCase>
{
};

} // namespace

// The pattern has detail and motion enough that the encoder spends what it is
// given, as a camera would: within a quarter of the configured rate.
TEST_P(SimStreamBitRate, LandsWithinAQuarterOfTheConfiguredRate)
{
    const RateCase c = GetParam();
    if (!CSimVideoEncoder::IsAvailable(c.codec))
        GTEST_SKIP() << CSimVideoEncoder::EncoderName(c.codec) << " is not offered by this libavcodec";
    SimStreamSourceConfig config = Config(c.codec);
    config.width = c.width;
    config.height = c.height;
    config.frameRate = c.rate;
    config.bitRateKbps = c.kbps;
    // A key frame every two seconds, so the four measured seconds hold two of them and their cost
    // is spread over a whole number of intervals.
    config.keyFrameInterval = 2 * c.rate;
    config.audio = false;
    const double kbps = MeasuredKbps(config, 4.0);
    RecordProperty("kbps", int(kbps));
    // For 512 kbit/s the accepted range is 384 to 640.
    EXPECT_NEAR(c.kbps, kbps, c.kbps * 0.25) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Streams, SimStreamBitRate,
    testing::Values(RateCase { "MainH264", CSimVideoEncoder::CodecH264, 640, 360, 25, 512 },
        RateCase { "SubH264", CSimVideoEncoder::CodecH264, 320, 180, 15, 128 },
        RateCase { "FullHdH264", CSimVideoEncoder::CodecH264, 1920, 1080, 25, 4096 },
        RateCase { "MainH265", CSimVideoEncoder::CodecH265, 640, 360, 25, 512 },
        RateCase { "SubH265", CSimVideoEncoder::CodecH265, 320, 180, 15, 128 }),
    [](const testing::TestParamInfo<RateCase> &info) { return std::string(info.param.name); });
