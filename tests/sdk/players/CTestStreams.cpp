/*
 * Produces the streams the player tests run on and the tools to check the results. MakeTestStream
 * drives a simulated encoder source and collects its frames in order; the TestStream methods then
 * flatten them either whole or with the private heads stripped. The rest reads and writes files,
 * keeps the Qt event loop turning while a test waits, and uses FFmpeg to examine a recorded video.
 */
#include "CTestStreams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>

using namespace privateframe;

std::vector<uint8_t> TestStream::Bytes() const
{
    std::vector<uint8_t> out;
    for (const SimFrame &frame : frames)
        out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
    return out;
}

// Keeps only key and video frames, in stream order, and cuts off the private head, whose size
// differs between the two kinds. What remains is the reference the splitter's output is compared
// with.
std::vector<std::vector<uint8_t>> TestStream::AnnexBUnits() const
{
    std::vector<std::vector<uint8_t>> units;
    for (const SimFrame &frame : frames) {
        if (frame.kind == KindKey)
            units.emplace_back(frame.bytes.begin() + kKeyHeadSize, frame.bytes.end());
        else if (frame.kind == KindVideo)
            units.emplace_back(frame.bytes.begin() + kVideoHeadSize, frame.bytes.end());
    }
    return units;
}

std::vector<uint8_t> TestStream::AnnexBBytes() const
{
    std::vector<uint8_t> out;
    for (const auto &unit : AnnexBUnits())
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Returns a stream without frames when the encoder is missing, the source does not open or a
// picture fails to encode, so callers must test frames.empty() before using it.
TestStream MakeTestStream(const TestStreamConfig &config)
{
    TestStream stream;
    if (!CSimVideoEncoder::IsAvailable(config.codec))
        return stream;
    SimStreamSourceConfig sim;
    sim.codec = config.codec;
    sim.width = config.width;
    sim.height = config.height;
    sim.frameRate = config.frameRate;
    sim.keyFrameInterval = config.keyFrameInterval;
    sim.idr = config.idr;
    sim.audio = config.audio;
    sim.fisheye = config.fisheye;
    sim.fisheyeType = 1;
    // A constant clock keeps the time of day out of the stream, so results do not depend on when
    // the test runs.
    sim.clock = []() {
        FrameTime time;
        time.year = 2024;
        time.month = 3;
        time.day = 5;
        time.hour = 14;
        time.minute = 7;
        time.second = 9;
        return time;
    };
    CSimStreamSource source(sim);
    if (!source.Open())
        return stream;
    for (int i = 0; i < config.videoFrames; ++i) {
        // Drops the pictures already made, so a caller never gets a shortened stream that looks
        // complete.
        if (!source.EncodeNext(stream.frames))
            return TestStream();
        if (config.audio) // 40 ms of sound a picture at 25 pictures a second
            source.AudioNext(stream.frames);
    }
    for (const SimFrame &frame : stream.frames) {
        if (frame.kind == KindKey || frame.kind == KindVideo)
            ++stream.videoCount;
    }
    return stream;
}

bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // too, because buffered data may reach the disk only here.
    return std::fclose(file) == 0 && ok;
}

// A file that cannot be opened and an empty file both give an empty vector.
std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::vector<uint8_t> out;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    std::fclose(file);
    return out;
}

std::vector<uint8_t> VendorStreamHead()
{
    return { 0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03, 0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x03, 0x10,
        0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00,
        0x04, 0x00, 0x00, 0x00 };
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout. It is tested again after each round of about 5 ms, and the wait can overrun the timeout
// by one such round.
bool PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeout.count())
            return false;
        // A nested loop delivers timers, paint events and queued signals to this thread while it
        // waits; plain sleeping would hold them back.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time)
{
    // The condition never holds, so the timeout is the normal way out and the result is ignored.
    PumpUntil([]() { return false; }, time);
}

// Counts the video packets in the container without decoding them. If the file does not open, no
// output is written; if it opens without a video stream, only hasAudio is set.
bool ProbeVideoFile(const std::string &path, int &frames, int &width, int &height, bool *hasAudio, double *frameRate)
{
    AVFormatContext *format = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    const int video = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    if (hasAudio)
        *hasAudio = ok && av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    ok = video >= 0;
    if (ok) {
        width = format->streams[video]->codecpar->width;
        height = format->streams[video]->codecpar->height;
        if (frameRate)
            *frameRate = av_q2d(format->streams[video]->avg_frame_rate);
        frames = 0;
        AVPacket *packet = av_packet_alloc();
        // Ends at the end of the file and on a read error alike, so a damaged file shows up as a
        // lower frame count, not as a false result.
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video)
                ++frames;
            // Releases the packet's data before the next read reuses the packet, including packets
            // of other streams.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return ok;
}
