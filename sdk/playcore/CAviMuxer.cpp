#include "CAviMuxer.h"

#include "platform/G711.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cstdio>

namespace playcore {

namespace {

// Width and height from the parameter sets of a key frame, and the frame
// rate where their timing names one (0 where not).
bool ProbeSize(const MediaFrame &key, int &width, int &height, int &frameRate)
{
    const AVCodecID id = key.codec == FrameCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    AVCodecParserContext *parser = av_parser_init(id);
    const AVCodec *codec = avcodec_find_decoder(id);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool found = false;
    if (context && id == AV_CODEC_ID_H264)
        context->ticks_per_frame = 2; // H.264's timing counts fields, as its decoder would say
    if (parser && context) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const uint8_t *data = key.Data();
        int left = int(key.Size());
        while (left > 0) {
            const int used
                = av_parser_parse2(parser, context, &out, &outSize, data, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used <= 0)
                break;
            data += used;
            left -= used;
        }
        // Push the end so a parser that waits for the next unit looks at this one.
        av_parser_parse2(parser, context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (parser->width > 0 && parser->height > 0) {
            width = parser->width;
            height = parser->height;
            found = true;
        }
        const AVRational rate = context->framerate;
        frameRate = rate.num > 0 && rate.den > 0 ? int((rate.num + rate.den / 2) / rate.den) : 0;
    }
    avcodec_free_context(&context);
    av_parser_close(parser);
    return found;
}

} // namespace

CAviMuxer::CAviMuxer()
    : m_packet(av_packet_alloc())
{ }

CAviMuxer::~CAviMuxer()
{
    if (m_format)
        Close();
    av_packet_free(&m_packet);
}

bool CAviMuxer::Open(const std::string &path, bool withAudio)
{
    if (m_format)
        return false;
    if (avformat_alloc_output_context2(&m_format, nullptr, "avi", path.c_str()) < 0 || !m_format)
        return false;
    if (avio_open(&m_format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(m_format);
        m_format = nullptr;
        return false;
    }
    m_path = path;
    m_withAudio = withAudio;
    m_started = false;
    m_failed = false;
    m_videoCount = 0;
    m_audioSamples = 0;
    return true;
}

bool CAviMuxer::Start(const MediaFrame &key)
{
    int width = 0;
    int height = 0;
    int streamRate = 0;
    if (!ProbeSize(key, width, height, streamRate))
        return false;
    // The frame's head names the rate, or else the stream's timing does (a
    // bare stream carries nothing else); 25 where neither does.
    const auto usable = [](int rate) { return rate > 0 && rate <= 120; };
    m_frameRate = usable(key.frameRate) ? key.frameRate : usable(streamRate) ? streamRate : 25;

    AVStream *video = avformat_new_stream(m_format, nullptr);
    if (!video)
        return false;
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = key.codec == FrameCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    if (key.codec == FrameCodec::H265)
        video->codecpar->codec_tag = MKTAG('H', 'E', 'V', 'C');
    video->codecpar->width = width;
    video->codecpar->height = height;
    video->time_base = AVRational { 1, m_frameRate };
    video->avg_frame_rate = AVRational { m_frameRate, 1 };

    if (m_withAudio) {
        AVStream *audio = avformat_new_stream(m_format, nullptr);
        if (!audio)
            return false;
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_PCM_ALAW;
        audio->codecpar->sample_rate = 8000;
        av_channel_layout_default(&audio->codecpar->ch_layout, 1);
        audio->codecpar->bits_per_coded_sample = 8;
        audio->codecpar->block_align = 1;
        audio->codecpar->bit_rate = 64000;
        audio->time_base = AVRational { 1, 8000 };
    }
    if (avformat_write_header(m_format, nullptr) < 0)
        return false;
    m_started = true;
    return true;
}

bool CAviMuxer::WritePacket(
    int stream, const uint8_t *data, size_t size, int64_t pts, int64_t duration, bool key, AVRational timeBase)
{
    // The packet only points at the bytes: they outlive the call.
    m_packet->data = const_cast<uint8_t *>(data);
    m_packet->size = int(size);
    m_packet->stream_index = stream;
    m_packet->pts = pts;
    m_packet->dts = pts;
    m_packet->duration = duration;
    m_packet->flags = key ? AV_PKT_FLAG_KEY : 0;
    av_packet_rescale_ts(m_packet, timeBase, m_format->streams[stream]->time_base);
    const int result = av_write_frame(m_format, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (result < 0)
        m_failed = true;
    return result >= 0;
}

bool CAviMuxer::WriteVideo(const MediaFrame &frame)
{
    if (!m_format || m_failed)
        return false;
    if (frame.codec != FrameCodec::H264 && frame.codec != FrameCodec::H265)
        return true;
    if (!m_started) {
        // A stream without IDR pictures begins at a recovery point that
        // brings its parameter sets.
        int width = 0;
        int height = 0;
        int rate = 0;
        if (!frame.key && !(frame.recoveryPoint && ProbeSize(frame, width, height, rate)))
            return true;
        if (!Start(frame)) {
            m_failed = true;
            return false;
        }
    }
    // Recovery points are where the file can be joined, as key frames are.
    const bool written = WritePacket(0, frame.Data(), frame.Size(), m_videoCount, 1, frame.key || frame.recoveryPoint,
        AVRational { 1, m_frameRate });
    ++m_videoCount;
    // A second of pictures goes to the system at once: a program killed
    // while it records loses no more than that. A write the system refuses
    // (a full disk) shows only here, as the stream's error.
    if (written && m_frameRate > 0 && m_videoCount % m_frameRate == 0) {
        avio_flush(m_format->pb);
        if (m_format->pb->error < 0) {
            m_failed = true;
            return false;
        }
    }
    return written;
}

bool CAviMuxer::WriteAudio(const MediaFrame &frame)
{
    if (!m_format || m_failed)
        return false;
    if (!m_started || !m_withAudio || frame.Size() == 0)
        return true;
    const uint8_t *data = frame.Data();
    size_t samples = frame.Size();
    if (frame.codec == FrameCodec::Ulaw) {
        m_alaw.resize(samples);
        for (size_t i = 0; i < samples; ++i)
            m_alaw[i] = g711ALawEncode(g711MuLawDecode(data[i]));
        data = m_alaw.data();
    } else if (frame.codec == FrameCodec::Pcm16) {
        samples = frame.Size() / 2;
        m_alaw.resize(samples);
        for (size_t i = 0; i < samples; ++i)
            m_alaw[i] = g711ALawEncode(int16_t(data[2 * i] | (data[2 * i + 1] << 8)));
        data = m_alaw.data();
    } else if (frame.codec != FrameCodec::Alaw) {
        return true;
    }
    const bool written = WritePacket(1, data, samples, m_audioSamples, int64_t(samples), true, AVRational { 1, 8000 });
    m_audioSamples += int64_t(samples);
    return written;
}

bool CAviMuxer::Close()
{
    if (!m_format)
        return false;
    bool ok = m_started && !m_failed;
    // After a failed write the stream writes nothing more: no trailer goes
    // after what did not reach the file, which keeps its frames as far as
    // they got there.
    if (m_started && !m_failed && av_write_trailer(m_format) < 0)
        ok = false;
    if (avio_closep(&m_format->pb) < 0)
        ok = false;
    avformat_free_context(m_format);
    m_format = nullptr;
    if (!m_started)
        std::remove(m_path.c_str()); // nothing was recorded: no empty file left behind
    return ok;
}

} // namespace playcore
