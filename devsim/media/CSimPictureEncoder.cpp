/*
 * Draws one test pattern picture and compresses it to JPEG with libavcodec. Each Encode call sets
 * up its own codec context, frame and painter, so only the error text outlives a call in the
 * object. The steps depend on their order: open the codec, allocate the planes, paint, send, then
 * collect the packets. On failure the output is empty and the error text says why.
 */
#include "CSimPictureEncoder.h"

#include "CTestPatternPainter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace {

// Fine enough to read the burnt-in clock, small enough to download quickly.
constexpr int kQuality = 5;

struct ContextFree
{
    // The libav free functions take the address of a pointer so they can clear it; here that is
    // just the parameter's own copy.
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

} // namespace

bool CSimPictureEncoder::IsAvailable()
{
    return avcodec_find_encoder(AV_CODEC_ID_MJPEG) != nullptr;
}

bool CSimPictureEncoder::Encode(int width, int height, bool fisheye, const privateframe::FrameTime &time,
    const std::string &label, std::vector<uint8_t> &jpeg)
{
    jpeg.clear();
    m_error.clear();
    // The 4:2:0 format halves the colour planes in both directions, so odd sizes are refused.
    if (width < 16 || height < 16 || width > 8192 || height > 8192 || width % 2 || height % 2) {
        m_error = "picture size must be even and between 16 and 8192";
        return false;
    }
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        m_error = "the MJPEG encoder is not available";
        return false;
    }
    std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        m_error = "out of memory for the picture";
        return false;
    }
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->time_base = AVRational { 1, 25 };
    // Fixes the quantizer instead of aiming at a bit rate. The quality is given in lambda units,
    // hence the factor FF_QP2LAMBDA.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * kQuality;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        m_error = "the MJPEG encoder refused the picture size";
        return false;
    }
    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        m_error = "out of memory for the picture";
        return false;
    }
    CTestPatternPainter painter(width, height, fisheye);
    CTestPatternPainter::Planes planes;
    planes.y = frame->data[0];
    planes.u = frame->data[1];
    planes.v = frame->data[2];
    planes.yStride = frame->linesize[0];
    planes.uStride = frame->linesize[1];
    planes.vStride = frame->linesize[2];
    // The picture index is the second within the hour: 12:03:20 gives 200.
    painter.Paint(planes, time.second + 60 * time.minute, time, label);
    frame->quality = context->global_quality;
    frame->pts = 0;
    // The null frame tells the encoder that no more input comes, so the loop below gets whatever
    // it still holds and then ends.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0) {
        m_error = "the MJPEG encoder failed";
        return false;
    }
    while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
        jpeg.insert(jpeg.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
    }
    if (jpeg.empty()) {
        m_error = "the MJPEG encoder gave no picture";
        return false;
    }
    return true;
}
