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
#include <malloc.h>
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

// The heap in use (the allocator's own count, free memory it keeps left out).
inline size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The floor of bare decoding: the captured H.264 stream (whole groups of
// pictures from a key frame, so it can be played in a loop) through one
// decoder opened once, on this thread, with the settings a live player uses
// for small pictures (one thread, low delay); `rounds` times over. Adds the
// thread CPU seconds spent and the pictures decoded; `heldMiB`, when given,
// gets the heap the open decoder holds after the stream (its pictures and
// tables).
inline void DecodeOnce(const std::vector<std::vector<uint8_t>> &payloads, double *cpu, int64_t *frames, int rounds = 1,
    double *heldMiB = nullptr)
{
    // Padded copies, as the player's frames are.
    std::vector<std::vector<uint8_t>> padded;
    for (const auto &payload : payloads) {
        padded.emplace_back(payload);
        padded.back().resize(payload.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    }
    const size_t heapBefore = HeapInUse();
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // One round unmeasured: the decoder's first allocations are not a picture's cost.
    for (int round = -1; round < rounds; ++round) {
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        int64_t decoded = 0;
        for (size_t i = 0; i < padded.size(); ++i) {
            packet->data = padded[i].data();
            packet->size = int(payloads[i].size());
            if (avcodec_send_packet(context, packet) == 0) {
                while (avcodec_receive_frame(context, frame) == 0)
                    ++decoded;
            }
        }
        if (round >= 0) {
            *cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
            *frames += decoded;
        }
    }
    if (heldMiB)
        *heldMiB = double(HeapInUse() - heapBefore) / (1024.0 * 1024.0);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// Keeps whole groups of pictures: from the first key frame up to the last
// key frame (not included). Empty without two key frames.
inline std::vector<std::vector<uint8_t>> WholeGroups(
    const std::vector<std::vector<uint8_t>> &payloads, const std::vector<bool> &keys)
{
    size_t first = keys.size();
    size_t last = keys.size();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i])
            continue;
        if (first == keys.size())
            first = i;
        last = i;
    }
    if (first >= last)
        return {};
    return std::vector<std::vector<uint8_t>>(payloads.begin() + long(first), payloads.begin() + long(last));
}

} // namespace livebench
