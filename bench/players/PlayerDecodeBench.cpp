// The maker's player on a live stream: decoding, converting and scaling to the
// window in one pass, the draw callback and the hand-over to the GUI thread,
// per picture, against the floor of bare libavcodec decoding of the same
// stream on one thread. Both run on one decode thread (a live stream's
// default), so the ratio is what the player adds per picture.
#include "CSimStreamSource.h"
#include "Plimsor.h"

#include <QApplication>
#include <QWidget>

#include "CRateReporter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRate = 25;
constexpr int kBatch = 25; // one second of pictures per iteration

struct StreamCase
{
    const char *name;
    CSimVideoEncoder::Codec codec;
    int width;
    int height;
    int frames;
    int port;
};

const StreamCase kCases[] = {
    { "H264_640x360", CSimVideoEncoder::CodecH264, 640, 360, 250, 0 },
    { "H264_1280x720", CSimVideoEncoder::CodecH264, 1280, 720, 125, 1 },
    { "H265_640x360", CSimVideoEncoder::CodecH265, 640, 360, 250, 2 },
};

// One stream, made once: its private frames grouped per picture (with the
// sound after it) and its bare video payloads.
struct Stream
{
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> payloads;
};

const Stream &StreamFor(const StreamCase &c)
{
    static std::map<std::string, Stream> streams;
    auto found = streams.find(c.name);
    if (found != streams.end())
        return found->second;
    Stream &stream = streams[c.name];
    SimStreamSourceConfig config;
    config.codec = c.codec;
    config.width = c.width;
    config.height = c.height;
    config.frameRate = kRate;
    config.bitRateKbps = c.width >= 1280 ? 2048 : 512;
    config.keyFrameInterval = 50;
    CSimStreamSource source(config);
    if (!CSimVideoEncoder::IsAvailable(c.codec) || !source.Open())
        return stream;
    for (int i = 0; i < c.frames; ++i) {
        std::vector<SimFrame> frames;
        if (!source.EncodeNext(frames))
            break;
        source.AudioNext(frames);
        std::vector<uint8_t> picture;
        for (const SimFrame &frame : frames) {
            picture.insert(picture.end(), frame.bytes.begin(), frame.bytes.end());
            if (frame.kind == privateframe::KindKey)
                stream.payloads.emplace_back(frame.bytes.begin() + privateframe::kKeyHeadSize, frame.bytes.end());
            else if (frame.kind == privateframe::KindVideo)
                stream.payloads.emplace_back(frame.bytes.begin() + privateframe::kVideoHeadSize, frame.bytes.end());
        }
        stream.pictures.push_back(std::move(picture));
    }
    return stream;
}

// The floor: each payload through a bare decoder, on this thread.
void BareDecode(benchmark::State &state, StreamCase c)
{
    const Stream &stream = StreamFor(c);
    const AVCodec *codec
        = avcodec_find_decoder(c.codec == CSimVideoEncoder::CodecH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (stream.payloads.empty() || !codec) {
        state.SkipWithError("no stream or no decoder");
        return;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *picture = av_frame_alloc();
    size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            const std::vector<uint8_t> &payload = stream.payloads[next];
            next = (next + 1) % stream.payloads.size();
            av_new_packet(packet, int(payload.size()));
            std::memcpy(packet->data, payload.data(), payload.size());
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(context, picture) == 0) {
                benchmark::DoNotOptimize(picture->data[0]);
                av_frame_unref(picture);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// Counts the pictures the player has handed to the window.
struct Handed
{
    std::mutex mutex;
    std::condition_variable changed;
    int64_t count = 0;

    static void Callback(int, void *, intptr_t user)
    {
        auto *self = reinterpret_cast<Handed *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->count;
        self->changed.notify_all();
    }
};

// Our path: the private stream into a live player bound to a window of
// 640 x 360; an iteration ends when the batch's last picture was handed over.
void PlayerDecode(benchmark::State &state, StreamCase c)
{
    const Stream &stream = StreamFor(c);
    if (stream.pictures.empty()) {
        state.SkipWithError("no stream");
        return;
    }
    QWidget window;
    window.resize(640, 360);
    window.show();
    Handed handed;
    const int port = c.port;
    PLIMSOR_OpenStream(port, nullptr, 0, 64 << 20);
    PLIMSOR_SetStreamOpenMode(port, PLIMSOR_STREAM_REALTIME);
    PLIMSOR_SetDrawCallBack(port, &Handed::Callback, reinterpret_cast<intptr_t>(&handed));
    PLIMSOR_Play(port, reinterpret_cast<uintptr_t>(&window));
    // The window is found on this (the GUI) thread.
    QApplication::processEvents();

    // Warm up: the first key frame and one picture handed over.
    size_t next = 0;
    auto feed = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::vector<uint8_t> &picture = stream.pictures[next];
            next = (next + 1) % stream.pictures.size();
            PLIMSOR_InputData(port, picture.data(), int(picture.size()));
        }
    };
    auto waitFor = [&](int64_t count) {
        std::unique_lock<std::mutex> lock(handed.mutex);
        return handed.changed.wait_for(lock, std::chrono::seconds(10), [&]() { return handed.count >= count; });
    };
    feed(1);
    if (!waitFor(1)) {
        state.SkipWithError("the player showed nothing");
        return;
    }
    int64_t expected = 1;
    for (auto _ : state) {
        feed(kBatch);
        expected += kBatch;
        if (!waitFor(expected)) {
            state.SkipWithError("pictures were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(port, &stats);
    state.counters["dropped"] = double(stats.nDroppedFrames);
    PLIMSOR_Stop(port);
    PLIMSOR_CloseStream(port);
    PLIMSOR_SetDrawCallBack(port, nullptr, 0);
}

void Summary(const CRateReporter &reporter, const StreamCase &c)
{
    const auto ours = reporter.rates.find(std::string("PlayerDecode/") + c.name);
    const auto bare = reporter.rates.find(std::string("BareDecode/") + c.name);
    if (ours == reporter.rates.end() || bare == reporter.rates.end() || ours->second <= 0) {
        std::printf("%s: no result\n", c.name);
        return;
    }
    std::printf("%s to a 640x360 window: player %.0f pictures/s (%.2f ms each), bare libavcodec %.0f (%.2f ms); "
                "ratio %.2f\n",
        c.name, ours->second, 1000.0 / ours->second, bare->second, 1000.0 / bare->second, bare->second / ours->second);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const StreamCase &c : kCases) {
        benchmark::RegisterBenchmark((std::string("BareDecode/") + c.name).c_str(), BareDecode, c)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("PlayerDecode/") + c.name).c_str(), PlayerDecode, c)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const StreamCase &c : kCases)
        Summary(reporter, c);
    benchmark::Shutdown();
    return 0;
}
