// Throughput of the simulator's stream sources at 640x360 (512 kbit/s) and
// 1920x1080 (4608 kbit/s), 25 frames a second, against the floor of bare
// libavcodec encoding of the same pictures with the same settings. Everything
// runs on one thread, so frames per CPU second are frames per second per core;
// a channel needs 25 of them.
#include "CRateReporter.h"
#include "CSimStreamSource.h"
#include "CTestPatternPainter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares the simulator's complete stream path with an encoder driven directly through
// libavcodec, and shows how many channels one core can carry. Both sides take size and bit rate
// from the same Picture constants, while the key frame distance and encoder options are set
// separately and must be kept in step. main registers the runs by name, and Summary later finds
// their rates by those names, so a renamed run must be changed in both places.
constexpr int kRate = 25;
constexpr int kChannels = 16;

struct Picture
{
    int width;
    int height;
    int kbps;
};
constexpr Picture kSmall { 640, 360, 512 };
constexpr Picture kFullHd { 1920, 1080, 4608 };

// Channel number and codec vary per caller; the picture defaults to the small one, which
// SixteenChannels relies on.
SimStreamSourceConfig Config(CSimVideoEncoder::Codec codec, int channel, const Picture &picture = kSmall)
{
    SimStreamSourceConfig config;
    config.channel = channel;
    config.stream = 1;
    config.codec = codec;
    config.width = picture.width;
    config.height = picture.height;
    config.frameRate = kRate;
    config.bitRateKbps = picture.kbps;
    // A key frame every 50 frames, or two seconds at 25 a second. BareEncode's gop_size has to
    // stay equal to this for a fair ratio.
    config.keyFrameInterval = 50;
    config.audio = true;
    return config;
}

// The simulator's own path: paint, encode, wrap in private heads, plus the
// audio frames that go with each video frame's 40 ms.
void SimStream(benchmark::State &state, CSimVideoEncoder::Codec codec, Picture picture)
{
    CSimStreamSource source(Config(codec, 0, picture));
    if (!source.Open()) {
        state.SkipWithError(source.ErrorText().c_str());
        return;
    }
    std::vector<SimFrame> frames;
    for (auto _ : state) {
        // Empties the list but keeps its storage, so later iterations seldom allocate for it.
        frames.clear();
        if (!source.EncodeNext(frames)) {
            state.SkipWithError(source.ErrorText().c_str());
            // SkipWithError does not leave a range-based loop by itself, so the return is needed.
            return;
        }
        source.AudioNext(frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Sixteen channels served round-robin by one thread, as a simulator would.
void SixteenChannels(benchmark::State &state)
{
    // Each channel has a source of its own, so encoder state is never shared between channels.
    std::vector<std::unique_ptr<CSimStreamSource>> sources;
    for (int i = 0; i < kChannels; ++i) {
        sources.emplace_back(new CSimStreamSource(Config(CSimVideoEncoder::CodecH264, i)));
        if (!sources.back()->Open()) {
            state.SkipWithError(sources.back()->ErrorText().c_str());
            return;
        }
    }
    std::vector<SimFrame> frames;
    for (auto _ : state) {
        for (auto &source : sources) {
            frames.clear();
            source->EncodeNext(frames);
            source->AudioNext(frames);
        }
        benchmark::DoNotOptimize(frames.data());
    }
    // One iteration encodes 16 frames, one per channel, so the rate is in single frames and can be
    // set against 16 x 25.
    state.SetItemsProcessed(state.iterations() * kChannels);
}

// The floor: the same pictures, painted beforehand, through a bare encoder
// with the same settings; no painting, no heads, no copies, no audio.
void BareEncode(benchmark::State &state, const char *encoderName, Picture picture)
{
    // Looks up a particular library by name, as a codec id could yield some other encoder. The
    // result is null when FFmpeg was built without it.
    const AVCodec *codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) {
        state.SkipWithError("encoder not available");
        return;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->width = picture.width;
    context->height = picture.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so pts can simply count pictures: pts 25 is one second in.
    context->time_base = AVRational { 1, kRate };
    context->framerate = AVRational { kRate, 1 };
    // Widened before multiplying; 4608 kbit/s becomes 4,608,000 bits a second.
    context->bit_rate = int64_t(picture.kbps) * 1000;
    // With the peak rate equal to the average and a buffer of one second's bits, the encoder is
    // held close to a constant rate.
    context->rc_max_rate = context->bit_rate;
    context->rc_buffer_size = int(context->bit_rate);
    // Equal maximum and minimum distances, together with scenecut=0 below, fix the key frames at
    // every 50th picture, so the costly frames come equally often in each run.
    context->gop_size = 50;
    context->keyint_min = 50;
    // Without B-frames no picture has to wait for a later one.
    context->max_b_frames = 0;
    context->thread_count = 1;
    // Private options are read when the encoder opens, so they must be set before avcodec_open2.
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    // libx265 takes its own option string. Here pools and frame threads are limited as well, since
    // its threading is not governed by thread_count alone.
    if (std::strcmp(encoderName, "libx265") == 0)
        av_opt_set(context->priv_data, "x265-params", "pools=none:frame-threads=1:scenecut=0:log-level=error", 0);
    else
        av_opt_set(context->priv_data, "x264-params", "scenecut=0:sliced-threads=0", 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        state.SkipWithError("encoder did not open");
        return;
    }

    // Two seconds of pictures, cycled.
    CTestPatternPainter painter(picture.width, picture.height, false);
    std::vector<AVFrame *> pictures;
    for (int i = 0; i < 2 * kRate; ++i) {
        AVFrame *frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = picture.width;
        frame->height = picture.height;
        // Allocates the planes from the format and size, so those three fields must be set first.
        av_frame_get_buffer(frame, 0);
        CTestPatternPainter::Planes planes;
        planes.y = frame->data[0];
        planes.u = frame->data[1];
        planes.v = frame->data[2];
        // Strides are passed separately because FFmpeg may pad each line for alignment, making it
        // longer than the picture is wide.
        planes.yStride = frame->linesize[0];
        planes.uStride = frame->linesize[1];
        planes.vStride = frame->linesize[2];
        privateframe::FrameTime time;
        // Pictures 0 to 24 show second 0 and pictures 25 to 49 show second 1.
        time.second = i / kRate;
        painter.Paint(planes, i, time, "CH01 S");
        pictures.push_back(frame);
    }

    AVPacket *packet = av_packet_alloc();
    int64_t pts = 0;
    for (auto _ : state) {
        // The picture index wraps while pts keeps rising: pts 50 reuses picture 0. Timestamps that
        // jumped back with the cycle would upset the encoder.
        AVFrame *frame = pictures[size_t(pts % int64_t(pictures.size()))];
        frame->pts = pts++;
        avcodec_send_frame(context, frame);
        // Takes out whatever is ready until the encoder asks for more input. Packets left inside
        // would in time make it refuse new frames. The one packet is reused, so its data is
        // released after each round.
        while (avcodec_receive_packet(context, packet) == 0) {
            benchmark::DoNotOptimize(packet->data);
            av_packet_unref(packet);
        }
    }
    state.SetItemsProcessed(state.iterations());

    av_packet_free(&packet);
    for (AVFrame *frame : pictures)
        av_frame_free(&frame);
    avcodec_free_context(&context);
}

void Summary(const CRateReporter &reporter, const char *name, const Picture &picture)
{
    const auto sim = reporter.Rate(std::string("SimStream/") + name);
    const auto bare = reporter.Rate(std::string("BareEncode/") + name);
    // A run left out by a command line filter has no rate, and a zero floor could not be divided
    // by.
    if (!sim || !bare || *bare <= 0) {
        std::printf("%s: no result\n", name);
        return;
    }
    // Channels per core is the frame rate over 25: 1000 frames/s would carry 40 channels.
    std::printf("%s %dx%d@25 %d kbit/s: simulator %.0f frames/s per core, bare libavcodec %.0f; ratio %.2f; "
                "%.1f channels per core (simulator), %.1f (floor)\n",
        name, picture.width, picture.height, picture.kbps, *sim, *bare, *sim / *bare, *sim / kRate, *bare / kRate);
}

} // namespace

int main(int argc, char **argv)
{
    // Process CPU time: an encoder's helper threads count against the core too.
    benchmark::RegisterBenchmark("SimStream/H264", SimStream, CSimVideoEncoder::CodecH264, kSmall)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BareEncode/H264", BareEncode, "libx264", kSmall)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("SimStream/H265", SimStream, CSimVideoEncoder::CodecH265, kSmall)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BareEncode/H265", BareEncode, "libx265", kSmall)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("SimStream/H264-1080p", SimStream, CSimVideoEncoder::CodecH264, kFullHd)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BareEncode/H264-1080p", BareEncode, "libx264", kFullHd)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("SixteenChannels/H264", SixteenChannels)->MeasureProcessCPUTime();

    // Removes the library's own flags from argc and argv, so the check that follows sees only what
    // it did not understand.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    Summary(reporter, "H264", kSmall);
    Summary(reporter, "H265", kSmall);
    Summary(reporter, "H264-1080p", kFullHd);
    if (const auto sixteen = reporter.Rate("SixteenChannels/H264")) {
        // 16 x 25 gives 400 frames/s, so a measured 800 prints as 2.00x real time.
        const double needed = kChannels * kRate;
        std::printf("16 channels of 640x360@25 H.264 on one core: %.0f of %.0f frames/s needed (%.2fx real time)\n",
            *sixteen, needed, *sixteen / needed);
    }
    benchmark::Shutdown();
    return 0;
}
