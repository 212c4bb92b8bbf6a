// Local seek: from Tesra_Client_SeekPlayback on a local file playing in a
// playback window to the first picture painted at the new place, against its
// floor in the same run, a bare libavformat seek of the same AVI file and
// libavcodec decoding up to the first picture at the target. Seeks alternate
// between a quarter and three quarters of the file, so pictures still on
// their way from before a seek never count. Both report one item per seek;
// the ratio is ours over the floor's.
#include "BenchMain.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "Plimsor.h"
#include "TesraLink.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The same number names the window when it is created, played into, sought in and asked for
// statistics.
constexpr int kWnd = 256;
constexpr int kSeconds = 40;
constexpr int kFrameRate = 25;
// Fractions of the file's length: with 40 s at 25 frames a second they are pictures 250 and 750,
// at 10 s and 30 s.
constexpr float kTargets[2] = { 0.25f, 0.75f };
using Clock = std::chrono::steady_clock;

// Waits with Qt's event loop running, so that events of this thread are still handled; a plain
// sleep would hold them up.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int64_t PaintedFrames()
{
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(kWnd, &stats);
    return stats.nPaintedFrames;
}

struct Setup
{
    CTempHome home;
    std::string avi;
    std::unique_ptr<QWidget> window;
    // Set by the conversion's callback and polled by Start; atomic, so it needs no lock whichever
    // thread makes the call.
    std::atomic<bool> converted { false };

    // A negative done ends the wait as well, so the flag says that the conversion is over and not
    // that it succeeded.
    static void OnConverted(int64_t done, int64_t total, void *user)
    {
        if (done == total || done < 0)
            static_cast<Setup *>(user)->converted = true;
    }

    bool Start()
    {
        TestStreamConfig config;
        config.videoFrames = kSeconds * kFrameRate;
        config.frameRate = kFrameRate;
        // One key frame a second, so decoding from the key frame before a target covers at most
        // about a second of pictures.
        config.keyFrameInterval = kFrameRate;
        config.width = 640;
        config.height = 360;
        config.audio = false;
        const TestStream stream = MakeTestStream(config);
        const std::string source = home.FilePath(QStringLiteral("rec.h264")).toStdString();
        avi = home.FilePath(QStringLiteral("rec.avi")).toStdString();
        if (stream.frames.empty() || !WriteBytes(source, stream.Bytes()))
            return false;
        // The call only has to start the conversion; its end is reported through OnConverted,
        // which gets this object as user.
        if (!PLIMSOR_ConvertToAvi(source.c_str(), avi.c_str(), 2, &Setup::OnConverted, this))
            return false;
        // Up to 200 waits of 50 ms, 10 s in all, left early once the flag is set.
        for (int i = 0; i < 200 && !converted; ++i)
            RunEvents(50);
        if (Tesra_Client_Init(0, nullptr, 0, 0) != 0)
            return false;
        window = MakeTestWindow(640, 360);
        window->show();
        Tesra_Client_CreatePlayWindow(kWnd, reinterpret_cast<uintptr_t>(window.get()), 1);
        Tesra_RecordInfo file;
        // The zeroed record keeps FileName terminated, because the copy below leaves its last byte
        // alone. The times span 40 s, the length of the recording.
        std::memset(&file, 0, sizeof(file));
        file.DeviceID = 1;
        file.BeginTime = 1000;
        file.EndTime = 1000 + kSeconds;
        std::strncpy(file.FileName, avi.c_str(), sizeof(file.FileName) - 1);
        if (Tesra_Client_PlaybackByFile(kWnd, &file, 1, 0, nullptr, 0) != 1)
            return false;
        // Gives playback about 2 s to paint, so the first measured seek starts from a running
        // picture and not from the opening of the file.
        for (int i = 0; i < 100 && PaintedFrames() == 0; ++i)
            RunEvents(20);
        return PaintedFrames() > 0;
    }
};

Setup *g_setup = nullptr;

// Milliseconds from the seek to the first picture painted near the target; -1 when none came.
double SeekToPicture(float target)
{
    // Read before the seek, so that a picture painted right after it already counts as new.
    const int64_t before = PaintedFrames();
    const auto begin = Clock::now();
    // The position is passed in thousandths of the file: 0.25 becomes 250.
    Tesra_Client_SeekPlayback(kWnd, int(target * 1000));
    const auto deadline = begin + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        // Handles events for about 1 ms at most before the count is looked at again, which keeps
        // the measured end close to the real one.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // A new picture alone is not enough, as it may come from the old place. The 0.02 allowed
        // is 0.8 s of a 40 s file, while the two targets lie 20 s apart.
        if (PaintedFrames() > before && std::fabs(PLIMSOR_GetPlayPos(kWnd) - target) < 0.02f)
            return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }
    return -1;
}

void LibrarySeek(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        const double ms = SeekToPicture(kTargets[n++ % 2]);
        if (ms < 0) {
            state.SkipWithError("no picture at the new place");
            return;
        }
        // Manual time is in seconds, while SeekToPicture returns milliseconds.
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor: the same file, one demuxer and decoder opened once, a seek to
// the key frame before the target and decoding up to the target's picture.
void BareSeek(benchmark::State &state)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, g_setup->avi.c_str(), nullptr, nullptr) != 0
        || avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("libavformat cannot open the file");
        return;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream *stream = format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // When the container gives no picture count, the 1000 pictures the test stream was made with
    // are used.
    const int64_t frames = stream->nb_frames > 0 ? stream->nb_frames : kSeconds * kFrameRate;
    // The frame rate turned over is the length of one picture, 1/25 s, which serves as the time
    // base for counting in pictures.
    const AVRational perFrame = av_inv_q(stream->avg_frame_rate.num ? stream->avg_frame_rate : AVRational { 25, 1 });
    int n = 0;
    for (auto _ : state) {
        const int64_t targetFrame = int64_t(kTargets[n++ % 2] * float(frames));
        // Converts a picture number to the stream's own time units: picture 250 at 1/25 s is 10 s.
        const int64_t target = av_rescale_q(targetFrame, perFrame, stream->time_base);
        // The backward flag picks a key frame at or before the target; decoding can't start
        // cleanly from any other picture.
        av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
        // Drops pictures and references left from the old place. Otherwise, going from three
        // quarters back to one quarter, a left-over late picture would pass the timestamp test
        // below at once.
        avcodec_flush_buffers(decoder);
        bool reached = false;
        while (!reached && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) == 0) {
                // Takes out all pictures that are ready, even once the target is reached, so the
                // decoder has room for the next packet.
                while (avcodec_receive_frame(decoder, frame) == 0)
                    reached = reached || frame->best_effort_timestamp >= target;
            }
            // Done for packets of other streams too, since the one packet object is filled again
            // by the next read.
            av_packet_unref(packet);
        }
        if (!reached) {
            state.SkipWithError("the target was not reached");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it; widgets must not outlive the application
    // object.
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_setup = &setup;
    // Twenty seeks are ten to each target. Manual time takes just the span measured in
    // SeekToPicture.
    benchmark::RegisterBenchmark("LocalSeekToPaintedPicture", LibrarySeek)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareSeekAndDecode", BareSeek)->Iterations(20)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        const auto ours = reporter.Rate("LocalSeekToPaintedPicture");
        const auto floor = reporter.Rate("BareSeekAndDecode");
        // Rates are inverses of times, so the floor's rate is on top: 50 seeks a second against
        // 200 prints 4.00.
        if (ours && floor && *ours > 0)
            std::printf(
                "local seek to the painted picture takes %.2f times the bare seek and decode\n", *floor / *ours);
    });
    // Playback ends first, then the window it painted into goes, then the library is closed. Left
    // to Setup's destructor, the window would go only after the library.
    Tesra_Client_StopPlayback(kWnd);
    setup.window.reset();
    Tesra_Client_UnInit();
    return result;
}
