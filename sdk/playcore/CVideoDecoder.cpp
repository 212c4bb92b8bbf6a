/*
 * Wraps one libavcodec context: Open builds it, Send feeds it a frame, and Receive is called for
 * the pictures that come out. One packet object is reused for every Send. SendEnd starts draining,
 * and Flush makes the decoder accept frames again.
 */
#include "CVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <cstring>

namespace playcore {

CVideoDecoder::CVideoDecoder()
    : m_packet(av_packet_alloc())
{ }

CVideoDecoder::~CVideoDecoder()
{
    Close();
    av_packet_free(&m_packet);
}

bool CVideoDecoder::Open(FrameCodec codec, int threads, bool lowDelay, const std::vector<uint8_t> &extradata)
{
    Close();
    const AVCodec *decoder = avcodec_find_decoder(codec == FrameCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    // An unknown codec falls to the H.264 lookup above, so it has to be refused here by value.
    if (!decoder || (codec != FrameCodec::H264 && codec != FrameCodec::H265))
        return false;
    m_context = avcodec_alloc_context3(decoder);
    if (!m_context)
        return false;
    m_context->thread_count = threads < 1 ? 1 : threads;
    m_context->thread_type = threads > 1 ? FF_THREAD_FRAME : 0;
    // Low delay is set only without frame threads, because libavcodec does not use frame threading
    // when this flag is on.
    if (lowDelay && threads <= 1)
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (!extradata.empty()) {
        // libavcodec frees this buffer with the context, so it must come from its own allocator,
        // with zeroed padding.
        m_context->extradata = static_cast<uint8_t *>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (m_context->extradata) {
            std::memcpy(m_context->extradata, extradata.data(), extradata.size());
            m_context->extradata_size = int(extradata.size());
        }
    }
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        avcodec_free_context(&m_context);
        return false;
    }
    m_codec = codec;
    // Keeps the count as asked, not the clamped one, so Matches() compares equal for the same
    // request.
    m_threads = threads;
    return true;
}

void CVideoDecoder::Close()
{
    avcodec_free_context(&m_context);
    m_codec = FrameCodec::Unknown;
    m_threads = 0;
}

bool CVideoDecoder::Send(const MediaFrame &frame)
{
    if (!m_context || frame.Size() == 0)
        return false;
    static_assert(MediaFrame::kPadding >= AV_INPUT_BUFFER_PADDING_SIZE, "frames carry the decoder's padding");
    // The payload outlives the call, so the packet only points at it.
    m_packet->data = const_cast<uint8_t *>(frame.Data());
    m_packet->size = int(frame.Size());
    m_packet->pts = frame.index;
    m_packet->dts = frame.index;
    m_packet->flags = frame.key ? AV_PKT_FLAG_KEY : 0;
    const int result = avcodec_send_packet(m_context, m_packet);
    // The packet never owns the payload; clearing it leaves no pointer into the caller's frame.
    m_packet->data = nullptr;
    m_packet->size = 0;
    // EAGAIN means pictures must be received first and this packet was not taken; it does not
    // count as a refusal.
    return result >= 0 || result == AVERROR(EAGAIN);
}

bool CVideoDecoder::SendEnd()
{
    return m_context && avcodec_send_packet(m_context, nullptr) >= 0;
}

bool CVideoDecoder::Receive(AVFrame *picture)
{
    if (!m_context)
        return false;
    // False covers "needs more input", "fully drained" and a decoding error alike.
    return avcodec_receive_frame(m_context, picture) == 0;
}

void CVideoDecoder::Flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
}

int CVideoDecoder::StreamFrameRate() const
{
    if (!m_context || m_context->framerate.num <= 0 || m_context->framerate.den <= 0)
        return 0;
    // Rounds to the nearest whole rate: 30000/1001 gives (30000 + 500) / 1001 = 30.
    return (m_context->framerate.num + m_context->framerate.den / 2) / m_context->framerate.den;
}

} // namespace playcore
