// The maker's player fed with private-format streams, as a live or playback
// session feeds it.
#include "CPlayerFixture.h"
#include "Plimsor.h"

#include <QWidget>

#include <chrono>
#include <cstring>
#include <mutex>

using namespace std::chrono_literals;

namespace {

struct InfoRecorder
{
    std::mutex mutex;
    std::vector<std::pair<int, int>> frames; // kind, length
    std::atomic<bool> fisheyeTypeSeen { false };

    static void Callback(int port, int length, int kind, const unsigned char *data, int reserved, intptr_t user)
    {
        auto *self = reinterpret_cast<InfoRecorder *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->frames.emplace_back(kind, length);
        if (kind == PLIMSOR_INFO_FISHEYE && length == 40 && data[1] == 1)
            self->fisheyeTypeSeen = true;
    }
};

struct DecodeRecorder
{
    std::atomic<int> pictures { 0 };
    std::atomic<int> badSize { 0 };

    static void Callback(
        int port, const unsigned char *buffer, int size, int width, int height, int stamp, int type, intptr_t user)
    {
        auto *self = reinterpret_cast<DecodeRecorder *>(user);
        if (!buffer || type != PLIMSOR_DECODE_I420 || size != width * height * 3 / 2 || width != 320 || height != 180)
            ++self->badSize;
        ++self->pictures;
    }
};

PLIMSOR_STATISTICS Statistics(int port)
{
    PLIMSOR_STATISTICS stats {};
    EXPECT_EQ(1, PLIMSOR_GetStatistics(port, &stats));
    return stats;
}

CStreamFeeder::Input InputTo(int port)
{
    return [port](const uint8_t *data, int length) { return PLIMSOR_InputData(port, data, length) == 1; };
}

class PlimsorStream : public CPlayerFixture
{
protected:
    void TearDown() override
    {
        PLIMSOR_Stop(m_port);
        PLIMSOR_CloseStream(m_port);
        // The port outlives the test; its callbacks must not point into it.
        PLIMSOR_SetDrawCallBack(m_port, nullptr, 0);
        PLIMSOR_SetDecodeCallBack(m_port, nullptr, 0);
        PLIMSOR_SetInfoFrameCallBack_V2(m_port, nullptr, 0);
        const int defaults[2] = { 0, 1 };
        PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_KEEP_ASPECT, &defaults[0]);
        PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_RENDER, &defaults[1]);
        CPlayerFixture::TearDown();
    }

    void OpenLive()
    {
        ASSERT_EQ(1, PLIMSOR_OpenStream(m_port, nullptr, 0, 2048000));
        ASSERT_EQ(1, PLIMSOR_SetStreamOpenMode(m_port, PLIMSOR_STREAM_REALTIME));
    }

    // Two pictures of a stream, each one a key frame.
    static std::vector<std::vector<uint8_t>> TwoKeyPictures()
    {
        TestStreamConfig config;
        config.videoFrames = 2;
        config.keyFrameInterval = 1;
        return PerPicture(MakeTestStream(config));
    }

    int m_port = 3;
};

} // namespace

// A live stream bound to a window: every picture is decoded, painted at the
// window's size, drawn over through the draw callback once per picture, and
// the statistics show the frame and bit rates.
TEST_F(PlimsorStream, LiveStreamIsPaintedWithDrawCallbacksAndRates)
{
    TestStreamConfig config;
    config.videoFrames = 50;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());

    OpenLive();
    DrawCounter draws;
    draws.port = m_port;
    ASSERT_EQ(1, PLIMSOR_SetDrawCallBack(m_port, &DrawCounter::Callback, reinterpret_cast<intptr_t>(&draws)));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));

    CStreamFeeder feeder(PerPicture(stream), 25, 1000, InputTo(m_port));
    ASSERT_TRUE(PumpUntil([&]() { return feeder.Done(); }, 10s));
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nShownFrames >= 49; }, 3s));
    PumpFor(100ms);
    EXPECT_EQ(0, feeder.Refused());

    const PLIMSOR_STATISTICS stats = Statistics(m_port);
    EXPECT_EQ(50, stats.nDecodedFrames);
    EXPECT_EQ(320, stats.nWidth);
    EXPECT_EQ(180, stats.nHeight);
    EXPECT_GE(stats.nPaintedFrames, 10);
    EXPECT_EQ(320, stats.nPaintedWidth); // scaled to the window, not the picture
    EXPECT_EQ(240, stats.nPaintedHeight);
    if (kKeepsPace) {
        EXPECT_GT(stats.nFrameRate, 15); // the rate of the last second, when decoding keeps pace
    }
    EXPECT_LE(stats.nFrameRate, 30);
    EXPECT_GT(stats.nBitRateKbps, 0);
    EXPECT_GT(stats.nInputBytes, 0);

    // About once per picture: the pictures before the window was found have none.
    EXPECT_GE(draws.calls.load(), 45);
    EXPECT_LE(draws.calls.load(), int(stats.nShownFrames));
    EXPECT_EQ(320, draws.width.load());
    EXPECT_EQ(240, draws.height.load());
    EXPECT_FALSE(draws.wrongPort);

    int width = 0;
    int height = 0;
    ASSERT_EQ(1, PLIMSOR_GetPictureSize(m_port, &width, &height));
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    // The host's overlay drawn through the callback is in the painted picture.
    const QImage shown = m_window->grab().toImage();
    EXPECT_EQ(QColor(Qt::red), shown.pixelColor(1, 1));

    // Stopped: the window paints itself again.
    ASSERT_EQ(1, PLIMSOR_Stop(m_port));
    PumpFor(50ms);
    EXPECT_EQ(QColor(0, 0, 255), m_window->grab().toImage().pixelColor(160, 120));
}

// The decode callback sees every picture as packed I420; information frames
// of a fisheye stream reach their callback with their kinds and sizes; with
// rendering off the player decodes but leaves the window alone.
TEST_F(PlimsorStream, DecodeAndInformationCallbacks)
{
    TestStreamConfig config;
    config.videoFrames = 20;
    config.fisheye = true;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());

    OpenLive();
    DecodeRecorder decoded;
    InfoRecorder infos;
    ASSERT_EQ(1, PLIMSOR_SetDecodeCallBack(m_port, &DecodeRecorder::Callback, reinterpret_cast<intptr_t>(&decoded)));
    ASSERT_EQ(1, PLIMSOR_SetInfoFrameCallBack_V2(m_port, &InfoRecorder::Callback, reinterpret_cast<intptr_t>(&infos)));
    const int off = 0;
    ASSERT_EQ(1, PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_RENDER, &off));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    const std::vector<uint8_t> bytes = stream.Bytes();
    ASSERT_EQ(1, PLIMSOR_InputData(m_port, bytes.data(), int(bytes.size())));
    ASSERT_TRUE(PumpUntil([&]() { return decoded.pictures >= 20; }, 5s));

    EXPECT_EQ(0, decoded.badSize.load());
    std::lock_guard<std::mutex> lock(infos.mutex);
    ASSERT_EQ(4u, infos.frames.size()); // before each of the two key frames
    EXPECT_EQ(std::make_pair(PLIMSOR_INFO_FISHEYE, 40), infos.frames[0]);
    EXPECT_EQ(std::make_pair(PLIMSOR_INFO_RECTS, 64), infos.frames[1]);
    EXPECT_TRUE(infos.fisheyeTypeSeen);
    EXPECT_EQ(0, Statistics(m_port).nPaintedFrames);
}

// The player's own recording: a ".avi" name gets an AVI file from the next
// key frame on, any other name the stream byte for byte.
TEST_F(PlimsorStream, OwnRecordingAsAviOrAsTheStream)
{
    TestStreamConfig config;
    config.videoFrames = 30;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());
    const auto pictures = PerPicture(stream);

    OpenLive();
    ASSERT_EQ(0, PLIMSOR_StartDataRecord(m_port, nullptr, 0));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(m_port));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, 0));
    for (size_t i = 0; i < 5; ++i)
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
    ASSERT_EQ(1, PLIMSOR_StartDataRecord(m_port, Path("rec.AVI").c_str(), 0));
    EXPECT_EQ(0, PLIMSOR_StartDataRecord(m_port, Path("second.avi").c_str(), 0));
    EXPECT_EQ(PLIMSOR_ERR_ORDER, PLIMSOR_GetLastError(m_port));
    for (size_t i = 5; i < pictures.size(); ++i)
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
    ASSERT_EQ(1, PLIMSOR_StopDataRecord(m_port));
    EXPECT_EQ(0, PLIMSOR_StopDataRecord(m_port));

    int frames = 0;
    int width = 0;
    int height = 0;
    bool audio = false;
    ASSERT_TRUE(ProbeVideoFile(Path("rec.AVI"), frames, width, height, &audio));
    EXPECT_EQ(20, frames); // from the key frame of picture 10
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    EXPECT_TRUE(audio);

    ASSERT_EQ(1, PLIMSOR_StartDataRecord(m_port, Path("rec.h264").c_str(), 0));
    std::vector<uint8_t> sent;
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
        sent.insert(sent.end(), pictures[i].begin(), pictures[i].end());
    }
    // Closing the stream ends the recording too.
    ASSERT_EQ(1, PLIMSOR_CloseStream(m_port));
    EXPECT_EQ(sent, ReadBytes(Path("rec.h264")));
}

// Brightness changes the painted picture; letter-boxing keeps the picture's
// shape with black bars; a display region shows a part of the picture.
TEST_F(PlimsorStream, ColourAspectAndRegionChangeThePaintedPicture)
{
    const auto pictures = TwoKeyPictures();
    ASSERT_EQ(2u, pictures.size());

    OpenLive();
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    auto showOne = [&](size_t i) {
        const int64_t before = Statistics(m_port).nPaintedFrames;
        EXPECT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
        return PumpUntil([&]() { return Statistics(m_port).nPaintedFrames > before; }, 3s);
    };
    ASSERT_TRUE(showOne(0));
    const double normal = WindowBrightness();

    ASSERT_EQ(1, PLIMSOR_SetColor(m_port, 0, 128, 64, 64, 64));
    ASSERT_TRUE(showOne(1));
    const double bright = WindowBrightness();
    ASSERT_EQ(1, PLIMSOR_SetColor(m_port, 0, 0, 64, 64, 64));
    ASSERT_TRUE(showOne(0));
    const double dark = WindowBrightness();
    EXPECT_GT(bright, normal + 20);
    EXPECT_LT(dark, normal - 20);
    int b = 0, c = 0, s = 0, h = 0;
    ASSERT_EQ(1, PLIMSOR_GetColor(m_port, 0, &b, &c, &s, &h));
    EXPECT_EQ(0, b);
    EXPECT_EQ(64, h);
    EXPECT_EQ(0, PLIMSOR_SetColor(m_port, 0, 129, 64, 64, 64));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(m_port));
    ASSERT_EQ(1, PLIMSOR_SetColor(m_port, 0, 64, 64, 64, 64));

    // 320 x 180 in 320 x 240: 30 rows of black above and below.
    const int on = 1;
    ASSERT_EQ(1, PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_KEEP_ASPECT, &on));
    ASSERT_TRUE(showOne(1));
    const QImage boxed = m_window->grab().toImage();
    EXPECT_EQ(QColor(Qt::black), boxed.pixelColor(160, 5));
    EXPECT_EQ(QColor(Qt::black), boxed.pixelColor(160, 235));
    const PLIMSOR_STATISTICS stats = Statistics(m_port);
    EXPECT_EQ(320, stats.nPaintedWidth);
    EXPECT_EQ(180, stats.nPaintedHeight);
    const int offValue = 0;
    ASSERT_EQ(1, PLIMSOR_SetPlayerParam(m_port, PLIMSOR_PARAM_KEEP_ASPECT, &offValue));

    ASSERT_TRUE(showOne(0));
    const QImage whole = m_window->grab().toImage();
    const PLIMSOR_RECT quarter = { 0, 0, 4096, 4096 };
    ASSERT_EQ(1, PLIMSOR_SetDisplayRegion(m_port, 0, &quarter, 0, 1));
    ASSERT_TRUE(showOne(0));
    const QImage zoomed = m_window->grab().toImage();
    EXPECT_NE(whole, zoomed);
    ASSERT_EQ(1, PLIMSOR_SetDisplayRegion(m_port, 0, nullptr, 0, 0));
    ASSERT_TRUE(showOne(0));
    EXPECT_EQ(whole, m_window->grab().toImage());
}

// A hidden window draws nothing (no scaling, no overlay through the draw
// callback); shown again it gets the latest picture, and a window that changes
// size while no pictures come gets the shown picture drawn anew at its size.
TEST_F(PlimsorStream, HiddenWindowDrawsNothingAndResizedWindowIsDrawnAgain)
{
    const auto pictures = TwoKeyPictures();
    ASSERT_EQ(2u, pictures.size());

    OpenLive();
    DrawCounter draws;
    draws.port = m_port;
    ASSERT_EQ(1, PLIMSOR_SetDrawCallBack(m_port, &DrawCounter::Callback, reinterpret_cast<intptr_t>(&draws)));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    auto feed = [&](size_t i) {
        const int64_t before = Statistics(m_port).nDecodedFrames;
        EXPECT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
        return PumpUntil([&]() { return Statistics(m_port).nDecodedFrames > before; }, 3s);
    };
    ASSERT_TRUE(feed(0));
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nPaintedFrames > 0; }, 3s));
    PumpFor(50ms);
    const int drawnShown = draws.calls.load();
    EXPECT_GE(drawnShown, 1);
    const QImage first = m_window->grab().toImage();

    m_window->hide();
    PumpFor(50ms);
    ASSERT_TRUE(feed(1));
    PumpFor(100ms);
    EXPECT_EQ(drawnShown, draws.calls.load());

    m_window->show();
    ASSERT_TRUE(PumpUntil([&]() { return draws.calls.load() > drawnShown; }, 3s));
    PumpFor(100ms);
    EXPECT_EQ(drawnShown + 1, draws.calls.load());
    const QImage latest = m_window->grab().toImage();
    EXPECT_NE(first, latest);
    EXPECT_EQ(QColor(Qt::red), latest.pixelColor(1, 1)); // the overlay of the redraw

    m_window->resize(160, 120);
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nPaintedWidth == 160; }, 3s));
    EXPECT_EQ(120, Statistics(m_port).nPaintedHeight);
    EXPECT_EQ(160, draws.width.load());
}

// A playback stream (open mode 1) holds the feeder back while its buffer is
// full, instead of losing data; Stop lets the feeder go.
TEST_F(PlimsorStream, PlaybackStreamHoldsTheFeederBackUntilStopped)
{
    TestStreamConfig config;
    config.videoFrames = 40;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());
    ASSERT_EQ(1, PLIMSOR_OpenStream(m_port, nullptr, 0, 4096));
    ASSERT_EQ(1, PLIMSOR_SetStreamOpenMode(m_port, PLIMSOR_STREAM_FILE));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    ASSERT_EQ(1, PLIMSOR_Pause(m_port, 1));

    const std::vector<uint8_t> bytes = stream.Bytes();
    std::atomic<bool> returned { false };
    std::thread feeder([&]() {
        for (size_t at = 0; at < bytes.size(); at += 2000)
            PLIMSOR_InputData(m_port, bytes.data() + at, int(std::min<size_t>(2000, bytes.size() - at)));
        returned = true;
    });
    PumpFor(300ms);
    EXPECT_FALSE(returned);
    EXPECT_GT(PLIMSOR_GetSourceBufferRemain(m_port), 0);
    ASSERT_EQ(1, PLIMSOR_Stop(m_port));
    feeder.join();
    EXPECT_TRUE(returned);
}

// Sound on a machine without an audio device: the calls work, nothing
// blocks, and the picture goes on. The talk player plays without a window.
TEST_F(PlimsorStream, SoundWithoutAnAudioDeviceNeverBlocks)
{
    TestStreamConfig config;
    config.videoFrames = 10;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());

    const int talk = 499;
    ASSERT_EQ(1, PLIMSOR_OpenStream(talk, nullptr, 0, 1024000));
    ASSERT_EQ(1, PLIMSOR_SetStreamOpenMode(talk, PLIMSOR_STREAM_REALTIME));
    ASSERT_EQ(1, PLIMSOR_Play(talk, 0));
    ASSERT_EQ(1, PLIMSOR_PlaySound(talk));
    ASSERT_EQ(1, PLIMSOR_SetVolume(talk, 0x8000));
    EXPECT_EQ(0x8000, PLIMSOR_GetVolume(talk));
    const auto start = std::chrono::steady_clock::now();
    for (const SimFrame &frame : stream.frames) {
        if (frame.kind == privateframe::KindAudio) {
            ASSERT_EQ(1, PLIMSOR_InputData(talk, frame.bytes.data(), int(frame.bytes.size())));
        }
    }
    PumpFor(100ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(1, PLIMSOR_ReleaseSoundDevice());
    EXPECT_EQ(1, PLIMSOR_StopSound(talk));
    EXPECT_EQ(1, PLIMSOR_Stop(talk));
    EXPECT_EQ(1, PLIMSOR_CloseStream(talk));
}

// The window goes away while pictures arrive: nothing is painted any more
// and nothing breaks. A handle that is no widget of the application plays
// without a picture.
TEST_F(PlimsorStream, WindowGoneOrNotAWidget)
{
    TestStreamConfig config;
    config.videoFrames = 30;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());
    const auto pictures = PerPicture(stream);

    OpenLive();
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    for (size_t i = 0; i < 10; ++i)
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nPaintedFrames > 0; }, 3s));
    m_window.reset();
    for (size_t i = 10; i < 20; ++i)
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nDecodedFrames == 20; }, 3s));
    PumpFor(50ms);
    const int64_t painted = Statistics(m_port).nPaintedFrames;
    ASSERT_EQ(1, PLIMSOR_Stop(m_port));

    int notAWidget = 0;
    ASSERT_EQ(1, PLIMSOR_Play(m_port, reinterpret_cast<uintptr_t>(&notAWidget)));
    for (size_t i = 20; i < 30; ++i)
        ASSERT_EQ(1, PLIMSOR_InputData(m_port, pictures[i].data(), int(pictures[i].size())));
    ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nDecodedFrames == 30; }, 3s));
    PumpFor(50ms);
    EXPECT_EQ(painted, Statistics(m_port).nPaintedFrames);
}

// Calls that do not fit: out-of-range ports, input before opening, bad values.
TEST_F(PlimsorStream, RefusesCallsThatDoNotFit)
{
    EXPECT_EQ(0, PLIMSOR_OpenStream(-1, nullptr, 0, 4096));
    EXPECT_EQ(PLIMSOR_ERR_PORT, PLIMSOR_GetLastError(-1));
    EXPECT_EQ(0, PLIMSOR_Play(1024, 0));
    EXPECT_EQ(PLIMSOR_ERR_PORT, PLIMSOR_GetLastError(1024));

    const uint8_t byte = 0;
    EXPECT_EQ(0, PLIMSOR_InputData(m_port, &byte, 1));
    EXPECT_EQ(PLIMSOR_ERR_ORDER, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_Play(m_port, 0));
    EXPECT_EQ(PLIMSOR_ERR_ORDER, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_OpenStream(m_port, nullptr, 0, 100));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(m_port));

    OpenLive();
    EXPECT_EQ(0, PLIMSOR_OpenStream(m_port, nullptr, 0, 4096));
    EXPECT_EQ(PLIMSOR_ERR_ORDER, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_InputData(m_port, nullptr, 10));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_InputDataEx(m_port, &byte, 1, 1));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    EXPECT_EQ(0, PLIMSOR_OneByOneBack(m_port));
    EXPECT_EQ(PLIMSOR_ERR_SUPPORT, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_Fast(m_port));
    EXPECT_EQ(PLIMSOR_ERR_SUPPORT, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_SetPlayPos(m_port, 0.5f));
    int width = 0;
    EXPECT_EQ(0, PLIMSOR_GetPictureSize(m_port, &width, nullptr));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_GetPictureSize(m_port, &width, &width));
    EXPECT_EQ(PLIMSOR_ERR_NO_PICTURE, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_CapturePicture(m_port, Path("none.bmp").c_str(), PLIMSOR_PIC_BMP));
    EXPECT_EQ(PLIMSOR_ERR_NO_PICTURE, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_SetDecodeMode(m_port, 3));
    EXPECT_EQ(0, PLIMSOR_SetFluency(m_port, 8));
    EXPECT_EQ(0, PLIMSOR_SetDisplayBuf(m_port, 0));
    EXPECT_EQ(0, PLIMSOR_ResetBuffer(m_port, 4));
    EXPECT_EQ(1, PLIMSOR_ResetBuffer(m_port, PLIMSOR_BUF_SOURCE));
}

// A closed port keeps no picture of its stream (nor the decoder's buffers
// it points into): ports are never deleted, and a playback window that
// closed held its last picture for the rest of the run. The next stream
// decodes and paints as before.
TEST_F(PlimsorStream, AClosedPortLetsGoOfItsPictures)
{
    for (int round = 0; round < 2; ++round) {
        OpenLive();
        ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
        for (const std::vector<uint8_t> &picture : TwoKeyPictures())
            ASSERT_EQ(1, PLIMSOR_InputData(m_port, picture.data(), int(picture.size())));
        ASSERT_TRUE(PumpUntil([&]() { return Statistics(m_port).nDecodedFrames >= 1; }, 5s)) << "round " << round;
        int width = 0;
        int height = 0;
        ASSERT_EQ(1, PLIMSOR_GetPictureSize(m_port, &width, &height));
        EXPECT_EQ(320, width);
        ASSERT_EQ(1, PLIMSOR_Stop(m_port));
        ASSERT_EQ(1, PLIMSOR_CloseStream(m_port));
        EXPECT_EQ(0, PLIMSOR_GetPictureSize(m_port, &width, &height)) << "round " << round;
        EXPECT_EQ(PLIMSOR_ERR_NO_PICTURE, PLIMSOR_GetLastError(m_port));
        EXPECT_EQ(0, PLIMSOR_CapturePicture(m_port, Path("closed.bmp").c_str(), PLIMSOR_PIC_BMP));
    }
}
