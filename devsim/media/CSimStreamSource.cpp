/*
 * Produces a live stream of test pictures and, if configured, a tone, as frames with heads and due
 * times. After Open, NextDue gives the time of the next frame, and NextFrames emits what has come
 * due. Video and audio keep separate origins and counters, from which their due times are
 * computed. EncodeNext paints, encodes and wraps one picture, and on the way serves pending
 * requests for another codec or a key frame.
 */
#include "CSimStreamSource.h"

#include "CPrivateFrameHead.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace privateframe;

namespace {

constexpr size_t kAudioSamplesPerFrame = 320; // 40 ms at 8000 Hz
constexpr auto kAudioPeriod = std::chrono::milliseconds(40);
constexpr auto kMaxLag = std::chrono::milliseconds(500);

// Low byte first: 960 (0x03C0) is stored as C0 03.
void PutU16(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

// When Write returns 0 the frame is handed back without bytes, which EncodeNext treats as an
// error.
SimFrame MakeFrame(const FrameHead &head, const uint8_t *payload, std::chrono::steady_clock::time_point due)
{
    SimFrame frame;
    frame.kind = head.kind;
    frame.due = due;
    frame.bytes.resize(CPrivateFrameHead::HeadSize(head.kind) + head.length);
    const size_t headSize = CPrivateFrameHead::Write(head, frame.bytes.data());
    if (headSize == 0) {
        frame.bytes.clear();
        return frame;
    }
    if (head.length > 0)
        std::memcpy(frame.bytes.data() + headSize, payload, head.length);
    return frame;
}

} // namespace

CSimStreamSource::CSimStreamSource(const SimStreamSourceConfig &config)
    : m_config(config)
{ }

CSimStreamSource::~CSimStreamSource() = default;

// Opens the encoder, makes a new painter and restarts the pattern. Origins and pace counters are
// not touched here; Start sets them.
bool CSimStreamSource::Open()
{
    m_error.clear();
    if (m_config.fisheye && (m_config.fisheyeType < 1 || m_config.fisheyeType > 3)) {
        m_error = "fisheye type must be 1, 2 or 3";
        return false;
    }
    CSimVideoEncoder::Settings settings;
    settings.codec = m_config.codec;
    settings.idr = m_config.idr;
    settings.width = m_config.width;
    settings.height = m_config.height;
    settings.frameRate = m_config.frameRate;
    settings.bitRateKbps = m_config.bitRateKbps;
    settings.keyFrameInterval = m_config.keyFrameInterval;
    if (!m_encoder.Open(settings)) {
        m_error = m_encoder.ErrorText();
        return false;
    }
    m_painter.reset(new CTestPatternPainter(m_config.width, m_config.height, m_config.fisheye));
    m_videoIndex = 0;
    return true;
}

FrameTime CSimStreamSource::DeviceTime() const
{
    if (m_config.clock)
        return m_config.clock();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return FrameTime::FromTm(local);
}

// Channel 0 with stream 0 gives "CH01 M"; any other stream shows S.
std::string CSimStreamSource::Label() const
{
    char text[32];
    std::snprintf(text, sizeof(text), "CH%02d %s", m_config.channel + 1, m_config.stream == 0 ? "M" : "S");
    return text;
}

// With both counters at 0, the first picture and the first audio frame are due at now itself.
void CSimStreamSource::Start(Clock::time_point now)
{
    m_started = true;
    m_videoOrigin = now;
    m_audioOrigin = now;
    m_videoPaced = 0;
    m_audioPaced = 0;
}

// At 25 frames a second, the picture with m_videoPaced at 2 is due 80 ms after the origin.
CSimStreamSource::Clock::time_point CSimStreamSource::VideoDue() const
{
    // From the frame count, so the pace does not drift with rounding.
    return m_videoOrigin
        + std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(m_videoPaced) / m_config.frameRate));
}

CSimStreamSource::Clock::time_point CSimStreamSource::AudioDue() const
{
    return m_audioOrigin + m_audioPaced * kAudioPeriod;
}

CSimStreamSource::Clock::time_point CSimStreamSource::NextDue() const
{
    const auto video = VideoDue();
    if (!m_config.audio)
        return video;
    const auto audio = AudioDue();
    // On a tie video goes first, the same choice NextFrames makes.
    return audio < video ? audio : video;
}

// Works through the due frames in time order and returns how many were added. A lag up to kMaxLag
// is caught up: 410 ms behind at 25 frames a second means 11 pictures, due at 0 to 400 ms. A
// failing encoder ends the loop early with the reason in m_error, and frames already added stay in
// out.
size_t CSimStreamSource::NextFrames(Clock::time_point now, std::vector<SimFrame> &out)
{
    if (!m_encoder.IsOpen())
        return 0;
    if (!m_started)
        Start(now);
    const size_t before = out.size();

    // Fallen far behind (a stalled sender): start the pace again from now.
    if (now - VideoDue() > kMaxLag) {
        // m_videoIndex is left alone, so the painted pattern goes on from where it was while the
        // pace restarts.
        m_videoOrigin = now;
        m_videoPaced = 0;
    }
    if (m_config.audio && now - AudioDue() > kMaxLag) {
        m_audioOrigin = now;
        m_audioPaced = 0;
    }

    for (;;) {
        const auto video = VideoDue();
        const bool audioNext = m_config.audio && AudioDue() < video;
        const auto due = audioNext ? AudioDue() : video;
        if (due > now)
            break;
        const size_t first = out.size();
        if (audioNext) {
            AudioNext(out);
            ++m_audioPaced;
        } else {
            if (!EncodeNext(out))
                break;
            ++m_videoPaced;
        }
        // Replaces the time of encoding by the planned one, so info frames and their key frame
        // share one due time.
        for (size_t i = first; i < out.size(); ++i)
            out[i].due = due;
    }
    return out.size() - before;
}

void CSimStreamSource::AudioNext(std::vector<SimFrame> &out)
{
    std::vector<uint8_t> samples;
    m_tone.Next(kAudioSamplesPerFrame, samples);
    FrameHead head;
    head.kind = KindAudio;
    head.length = uint32_t(samples.size());
    out.push_back(MakeFrame(head, samples.data(), Clock::now()));
}

void CSimStreamSource::AppendInfoFrames(std::vector<SimFrame> &out, Clock::time_point due) const
{
    uint8_t fisheye[kFisheyeInfoSize] = { 0 };
    fisheye[0] = kInfoFisheye;
    fisheye[1] = uint8_t(m_config.fisheyeType);
    // Half the shorter side: 1920x1080 gives a radius of 540 around the middle at 960, 540.
    const int radius = (m_config.width < m_config.height ? m_config.width : m_config.height) / 2;
    PutU16(fisheye + 2, uint32_t(m_config.width / 2));
    PutU16(fisheye + 4, uint32_t(m_config.height / 2));
    PutU16(fisheye + 6, uint32_t(radius));
    PutU16(fisheye + 8, uint32_t(radius));
    PutU16(fisheye + 10, 0);

    uint8_t rects[kRectInfoSize] = { 0 };
    rects[0] = kInfoRects;
    rects[1] = 1;
    PutU16(rects + 4, 0);
    PutU16(rects + 6, 0);
    PutU16(rects + 8, 8192);
    PutU16(rects + 10, 8192);

    FrameHead head;
    head.kind = KindInfo;
    head.infoKind = kInfoFisheye;
    head.length = kFisheyeInfoSize;
    out.push_back(MakeFrame(head, fisheye, due));
    head.infoKind = kInfoRects;
    head.length = kRectInfoSize;
    out.push_back(MakeFrame(head, rects, due));
}

bool CSimStreamSource::EncodeNext(std::vector<SimFrame> &out)
{
    // The exchange leaves -1 behind, so a request is served once. Asking for the codec already in
    // use changes nothing.
    const int codec = m_codecRequested.exchange(-1);
    if (codec >= 0 && codec != int(m_config.codec)) {
        // A new encoder: its first picture is a key frame of the new codec.
        CSimVideoEncoder::Settings settings = m_encoder.CurrentSettings();
        settings.codec = CSimVideoEncoder::Codec(codec);
        if (!m_encoder.Open(settings)) {
            m_error = m_encoder.ErrorText();
            return false;
        }
        // Set only after the encoder has opened, because the encodeType in the key frame's head is
        // derived from it.
        m_config.codec = settings.codec;
    }
    AVFrame *picture = m_encoder.Picture();
    if (!picture) {
        m_error = m_encoder.IsOpen() ? "out of memory for the picture" : "encoder not open";
        return false;
    }
    // Read once, so the clock painted into the picture and the time in the key frame's head agree.
    const FrameTime clock = DeviceTime();
    CTestPatternPainter::Planes planes;
    planes.y = picture->data[0];
    planes.u = picture->data[1];
    planes.v = picture->data[2];
    planes.yStride = picture->linesize[0];
    planes.uStride = picture->linesize[1];
    planes.vStride = picture->linesize[2];
    m_painter->Paint(planes, m_videoIndex, clock, Label());

    const bool forceKey = m_keyRequested.exchange(false);
    m_packets.clear();
    if (!m_encoder.Encode(forceKey, m_packets)) {
        m_error = m_encoder.ErrorText();
        return false;
    }
    ++m_videoIndex;

    const auto now = Clock::now();
    // If the encoder returns no packet for a picture, nothing is added, yet the call succeeds and
    // the pace advances.
    for (const CSimVideoEncoder::Packet &packet : m_packets) {
        FrameHead head;
        head.length = uint32_t(packet.data.size());
        if (packet.key) {
            if (m_config.fisheye)
                AppendInfoFrames(out, now);
            head.kind = KindKey;
            head.encodeType = m_config.codec == CSimVideoEncoder::CodecH265 ? EncodeH265 : EncodeH264;
            head.frameRate = m_config.frameRate;
            head.width = m_config.width;
            head.height = m_config.height;
            head.time = clock;
        } else {
            // Codec, rate, size and time are filled in for key frames alone; other pictures get
            // just kind and length here.
            head.kind = KindVideo;
        }
        SimFrame frame = MakeFrame(head, packet.data.data(), now);
        if (frame.bytes.empty()) {
            m_error = "encoded frame too large for its head";
            return false;
        }
        out.push_back(std::move(frame));
    }
    return true;
}
