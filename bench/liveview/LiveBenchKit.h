// Helpers the live-video benchmarks share: CPU clocks, running the GUI
// thread's events for a while, and the floor of bare single-thread decoding.
#pragma once

#include <QEventLoop>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <ctime>
#include <vector>

namespace livebench {

inline double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the GUI thread's event loop for a while.
inline void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Decodes a captured H.264 stream once on this thread; adds the thread CPU
// seconds spent and the frames decoded.
inline void DecodeOnce(const std::vector<std::vector<uint8_t>> &payloads, double *cpu, int64_t *frames)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (const auto &payload : payloads) {
        packet->data = const_cast<uint8_t *>(payload.data());
        packet->size = int(payload.size());
        if (avcodec_send_packet(context, packet) == 0) {
            while (avcodec_receive_frame(context, frame) == 0)
                ++*frames;
        }
    }
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, frame) == 0)
        ++*frames;
    *cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

} // namespace livebench
