/*
 * Wraps one libavcodec encoder behind a paint-then-encode cycle. Open checks the settings, then
 * creates the context, one reusable picture and one reusable packet; the caller paints what
 * Picture returns, and Encode stamps it, sends it and copies out the packets. The three libav
 * objects are created and freed together, so a failed Open leaves the encoder closed with only the
 * error text to read. The timestamp counter moves on with each picture sent and restarts when Open
 * succeeds.
 */
#include "CSimVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace {

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = { 0 };
    av_strerror(code, text, sizeof(text));
    return text;
}

} // namespace

CSimVideoEncoder::~CSimVideoEncoder()
{
    Close();
}

const char *CSimVideoEncoder::EncoderName(Codec codec)
{
    return codec == CodecH265 ? "libx265" : "libx264";
}

bool CSimVideoEncoder::IsAvailable(Codec codec)
{
    return avcodec_find_encoder_by_name(EncoderName(codec)) != nullptr;
}

// Callers pass in a fresh message and return the result directly. Close leaves m_error alone, so
// the text outlives the clean-up of a half-finished Open.
bool CSimVideoEncoder::Fail(const std::string &text)
{
    m_error = text;
    Close();
    return false;
}

bool CSimVideoEncoder::Open(const Settings &settings)
{
    // Reopening starts from nothing: the old context and picture go first, even if the new
    // settings are then refused.
    Close();
    m_error.clear();
    // Sizes must be even for 4:2:0; keep them within what the frame heads and encoders take.
    if (settings.width < 16 || settings.height < 16 || settings.width > 8192 || settings.height > 8192
        || settings.width % 2 || settings.height % 2)
        return Fail("picture size must be even and between 16 and 8192");
    if (settings.frameRate < 1 || settings.frameRate > 120)
        return Fail("frame rate must be 1 to 120");
    if (settings.bitRateKbps < 16 || settings.bitRateKbps > 100000)
        return Fail("bit rate must be 16 to 100000 kbit/s");
    if (settings.keyFrameInterval < 1 || settings.keyFrameInterval > 10000)
        return Fail("key-frame interval must be 1 to 10000 frames");

    const AVCodec *codec = avcodec_find_encoder_by_name(EncoderName(settings.codec));
    if (!codec)
        return Fail(std::string("encoder not available: ") + EncoderName(settings.codec));
    m_settings = settings;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet)
        return Fail("out of memory");

    m_context->width = settings.width;
    m_context->height = settings.height;
    m_context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which is why Encode can count m_pts up by one; at 25 frames a second,
    // pts 50 means two seconds.
    m_context->time_base = AVRational { 1, settings.frameRate };
    m_context->framerate = AVRational { settings.frameRate, 1 };
    m_context->bit_rate = int64_t(settings.bitRateKbps) * 1000;
    // Peak rate equals the average, and the buffer holds one second of it: 512 kbit/s gives 512000
    // bits. The upper limit of 100000 kbit/s gives 100000000, which still fits the int.
    m_context->rc_max_rate = m_context->bit_rate;
    m_context->rc_buffer_size = int(m_context->bit_rate);
    m_context->gop_size = settings.keyFrameInterval;
    // With the minimum equal to the maximum and scene-cut detection turned off below, the encoder
    // adds no key frames of its own between the regular ones.
    m_context->keyint_min = settings.keyFrameInterval;
    m_context->max_b_frames = 0;
    m_context->thread_count = 1;

    void *priv = m_context->priv_data;
    av_opt_set(priv, "preset", "ultrafast", 0);
    av_opt_set(priv, "tune", "zerolatency", 0);
    // A requested key frame must be an IDR one, so a client can start on it;
    // without IDR pictures the pictures are refreshed a column at a time, and
    // every key frame but the first is a recovery point.
    const bool idr = settings.idr || settings.codec == CodecH265;
    av_opt_set_int(priv, "forced-idr", idr ? 1 : 0, 0);
    if (settings.codec == CodecH265)
        av_opt_set(priv, "x265-params", "pools=none:frame-threads=1:scenecut=0:repeat-headers=1:log-level=error", 0);
    else
        av_opt_set(priv, "x264-params",
            idr ? "scenecut=0:sliced-threads=0" : "scenecut=0:sliced-threads=0:intra-refresh=1", 0);

    const int result = avcodec_open2(m_context, codec, nullptr);
    if (result < 0)
        return Fail(std::string("cannot open ") + EncoderName(settings.codec) + ": " + AvError(result));

    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = settings.width;
    m_frame->height = settings.height;
    // The library picks the row alignment here, so a row may take more bytes than the width;
    // painting has to step by the frame's linesize.
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return Fail("out of memory for the picture");
    m_pts = 0;
    return true;
}

void CSimVideoEncoder::Close()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

AVFrame *CSimVideoEncoder::Picture()
{
    if (!m_frame)
        return nullptr;
    // The encoder may still hold the previous picture; painting must not change it.
    if (av_frame_make_writable(m_frame) < 0)
        return nullptr;
    return m_frame;
}

// Picture must have been painted first. When this returns false, packets appended before the error
// stay in `out`.
bool CSimVideoEncoder::Encode(bool forceKey, std::vector<Packet> &out)
{
    if (!m_context) {
        m_error = "encoder not open";
        return false;
    }
    m_frame->pts = m_pts++;
    // A stream without IDR pictures has its recovery points at the interval only.
    const bool idr = m_settings.idr || m_settings.codec == CodecH265;
    // The same AVFrame serves every picture, so the type is written each time; otherwise one
    // forced key frame would make all later ones key frames too.
    m_frame->pict_type = forceKey && idr ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    int result = avcodec_send_frame(m_context, m_frame);
    if (result < 0) {
        m_error = "encoding failed: " + AvError(result);
        return false;
    }
    // One picture may yield no packet or several, so this drains the encoder until it asks for
    // more input (EAGAIN), which is the normal way out.
    for (;;) {
        result = avcodec_receive_packet(m_context, m_packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            m_error = "encoding failed: " + AvError(result);
            return false;
        }
        Packet packet;
        // The bytes are copied because av_packet_unref gives up the packet's buffer before the
        // next round.
        packet.data.assign(m_packet->data, m_packet->data + m_packet->size);
        packet.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
        out.push_back(std::move(packet));
        av_packet_unref(m_packet);
    }
}
