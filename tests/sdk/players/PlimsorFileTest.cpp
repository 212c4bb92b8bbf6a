// The maker's player on recorded files: play to the end, pictures, pause,
// single steps, speed and position, and conversion to AVI.
#include "CPlayerFixture.h"
#include "Plimsor.h"

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace std::chrono_literals;

namespace {

struct Progress
{
    std::mutex mutex;
    std::vector<int64_t> done;
    int64_t total = 0;

    static void Callback(int64_t done, int64_t total, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->done.push_back(done);
        self->total = total;
    }
    bool Finished()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !done.empty() && (done.back() == total || done.back() < 0);
    }
};

uint32_t Le32(const std::vector<uint8_t> &bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24;
}

int64_t Shown(int port)
{
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(port, &stats);
    return stats.nShownFrames;
}

class PlimsorFile : public CPlayerFixture
{
protected:
    void SetUp() override
    {
        CPlayerFixture::SetUp();
        TestStreamConfig config;
        config.videoFrames = 50;
        m_stream = MakeTestStream(config);
        ASSERT_FALSE(m_stream.frames.empty());
        m_file = Path("rec.h264");
        ASSERT_TRUE(WriteBytes(m_file, m_stream.Bytes()));
    }
    void TearDown() override
    {
        PLIMSOR_CloseFile(m_port);
        // The port outlives the test; its callbacks must not point into it.
        PLIMSOR_SetFileEndCallBack(m_port, nullptr, nullptr);
        PLIMSOR_SetFileRefCallBack(m_port, nullptr, nullptr);
        CPlayerFixture::TearDown();
    }
    // The index of the picture shown, from the position.
    int ShownIndex() { return int(std::lround(PLIMSOR_GetPlayPos(m_port) * 49)); }
    bool WaitIndex(int index)
    {
        return PumpUntil([&]() { return ShownIndex() == index; }, 3s);
    }

    TestStream m_stream;
    std::string m_file;
    int m_port = 300;
};

} // namespace

// A file plays at its frame rate to its end; the end is reported once, with
// the port, and the position is then 1.
TEST_F(PlimsorFile, PlaysToItsEndAndReportsIt)
{
    FileEndCounter end;
    ASSERT_EQ(1, PLIMSOR_SetFileEndCallBack(m_port, &FileEndCounter::Callback, &end));
    FileEndCounter indexed;
    ASSERT_EQ(1, PLIMSOR_SetFileRefCallBack(m_port, &FileEndCounter::Callback, &indexed));
    ASSERT_EQ(1, PLIMSOR_OpenFile(m_port, m_file.c_str()));
    EXPECT_EQ(1, indexed.calls.load());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    ASSERT_TRUE(PumpUntil([&]() { return end.calls > 0; }, 6s));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1600ms); // 50 pictures at 25 a second
    if (kKeepsPace) {
        EXPECT_LT(took, 4s);
    }
    PumpFor(100ms);
    EXPECT_EQ(1, end.calls.load());
    EXPECT_EQ(m_port, end.port.load());
    EXPECT_FLOAT_EQ(1.0f, PLIMSOR_GetPlayPos(m_port));
    EXPECT_EQ(50, Shown(m_port));
    // The last picture's time: the key frame's head time plus 9 pictures.
    const int64_t time = PLIMSOR_GetPlayedTimeEx(m_port);
    std::tm tm {};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    EXPECT_EQ(int64_t(std::mktime(&tm)), time); // 9 / 25 s later, within the same second
    EXPECT_EQ(0, PLIMSOR_OneByOne(m_port)); // nothing after the end
}

// A picture of the frame shown: a 24-bit BMP of the picture's size, or a JPEG.
TEST_F(PlimsorFile, PictureOfTheCurrentFrame)
{
    ASSERT_EQ(1, PLIMSOR_OpenFile(m_port, m_file.c_str()));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    ASSERT_TRUE(PumpUntil([&]() { return Shown(m_port) >= 3; }, 3s));
    ASSERT_EQ(1, PLIMSOR_CapturePicture(m_port, Path("shot.bmp").c_str(), PLIMSOR_PIC_BMP));
    ASSERT_EQ(1, PLIMSOR_CapturePicture(m_port, Path("shot.jpg").c_str(), PLIMSOR_PIC_JPEG));
    EXPECT_EQ(0, PLIMSOR_CapturePicture(m_port, Path("shot.png").c_str(), 7));
    EXPECT_EQ(0, PLIMSOR_CapturePicture(m_port, Path("no/such/folder/shot.bmp").c_str(), PLIMSOR_PIC_BMP));
    EXPECT_EQ(PLIMSOR_ERR_WRITE_FILE, PLIMSOR_GetLastError(m_port));

    const std::vector<uint8_t> bmp = ReadBytes(Path("shot.bmp"));
    const uint32_t row = (320 * 3 + 3) & ~3u;
    ASSERT_EQ(54 + row * 180, bmp.size());
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    EXPECT_EQ(bmp.size(), Le32(bmp, 2));
    EXPECT_EQ(54u, Le32(bmp, 10));
    EXPECT_EQ(40u, Le32(bmp, 14));
    EXPECT_EQ(320u, Le32(bmp, 18));
    EXPECT_EQ(180u, Le32(bmp, 22));
    EXPECT_EQ(24, bmp[28]);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Path("shot.bmp"))));
    EXPECT_EQ(QSize(320, 180), image.size());
    QImage jpeg;
    ASSERT_TRUE(jpeg.load(QString::fromStdString(Path("shot.jpg")), "JPG"));
    EXPECT_EQ(QSize(320, 180), jpeg.size());
}

// Pause holds the picture; single steps go one picture forward and back
// (back across a key frame too); a position jumps, also while paused; speed
// steps make the file play faster, within eight times.
TEST_F(PlimsorFile, PauseStepPositionAndSpeed)
{
    ASSERT_EQ(1, PLIMSOR_OpenFile(m_port, m_file.c_str()));
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 0.2f)); // before play: where it starts
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    ASSERT_TRUE(PumpUntil([&]() { return ShownIndex() >= 12; }, 3s));
    ASSERT_EQ(1, PLIMSOR_Pause(m_port, 1));
    PumpFor(100ms);
    const int held = ShownIndex();
    PumpFor(300ms);
    EXPECT_EQ(held, ShownIndex());

    ASSERT_EQ(1, PLIMSOR_OneByOne(m_port));
    EXPECT_TRUE(WaitIndex(held + 1));
    ASSERT_EQ(1, PLIMSOR_OneByOne(m_port));
    EXPECT_TRUE(WaitIndex(held + 2));
    ASSERT_EQ(1, PLIMSOR_OneByOneBack(m_port));
    EXPECT_TRUE(WaitIndex(held + 1));
    PumpFor(200ms);
    EXPECT_EQ(held + 1, ShownIndex()); // still paused

    // Back from a key frame: the picture before it needs the previous key frame.
    const int64_t before = Shown(m_port);
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 30.0f / 49));
    EXPECT_TRUE(WaitIndex(30));
    EXPECT_TRUE(PumpUntil([&]() { return Shown(m_port) == before + 1; }, 3s));
    ASSERT_EQ(1, PLIMSOR_OneByOneBack(m_port));
    EXPECT_TRUE(WaitIndex(29)); // the position says 29 from the start of the seek
    // Exactly one more picture, 29, and then nothing while paused.
    EXPECT_TRUE(PumpUntil([&]() { return Shown(m_port) == before + 2; }, 3s));
    PumpFor(200ms);
    EXPECT_EQ(before + 2, Shown(m_port));
    EXPECT_EQ(29, ShownIndex());

    // A step back at once after a jump goes back from where the jump lands.
    // The jump's own picture may show first when the step comes late.
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 40.0f / 49));
    ASSERT_EQ(1, PLIMSOR_OneByOneBack(m_port));
    EXPECT_TRUE(PumpUntil([&]() { return Shown(m_port) >= before + 3; }, 3s));
    PumpFor(100ms);
    EXPECT_EQ(39, ShownIndex());
    EXPECT_LE(Shown(m_port), before + 4);

    // Resume at eight times: the rest of the file goes by in well under a second.
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 0.0f));
    EXPECT_TRUE(WaitIndex(0));
    ASSERT_EQ(1, PLIMSOR_Fast(m_port));
    ASSERT_EQ(1, PLIMSOR_Fast(m_port));
    ASSERT_EQ(1, PLIMSOR_Fast(m_port));
    EXPECT_EQ(0, PLIMSOR_Fast(m_port));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(1, PLIMSOR_Play(m_port, 0)); // play again without a window: resume
    ASSERT_TRUE(PumpUntil([&]() { return ShownIndex() == 49; }, 3s));
    if (kKeepsPace) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }

    // And slower than normal: half speed shows about 12 pictures a second.
    // The speed goes down before the jump back: the other way round, a test
    // held up between the two sees the file run to its end at eight times.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(1, PLIMSOR_Slow(m_port));
    const auto back = std::chrono::steady_clock::now();
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 0.0f));
    PumpFor(1000ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
    if (kKeepsPace) {
        EXPECT_GE(ShownIndex(), 8);
    }
    EXPECT_LE(ShownIndex(), int(seconds * 12.5) + 4); // from the start, at half speed
}

// A file converted to AVI: the converter reports progress as bytes done of
// the file's size and finishes exactly once with done equal to total; the
// AVI file has every picture and the sound.
TEST_F(PlimsorFile, ConversionToAvi)
{
    Progress progress;
    ASSERT_EQ(1, PLIMSOR_ConvertToAvi(m_file.c_str(), Path("out.avi").c_str(), 2, &Progress::Callback, &progress));
    ASSERT_TRUE(PumpUntil([&]() { return progress.Finished(); }, 10s));
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        EXPECT_EQ(int64_t(m_stream.Bytes().size()), progress.total);
        EXPECT_EQ(progress.total, progress.done.back());
        for (size_t i = 1; i < progress.done.size(); ++i)
            EXPECT_LT(progress.done[i - 1], progress.done[i]);
        EXPECT_EQ(1, std::count(progress.done.begin(), progress.done.end(), progress.total));
    }
    int frames = 0;
    int width = 0;
    int height = 0;
    bool audio = false;
    ASSERT_TRUE(ProbeVideoFile(Path("out.avi"), frames, width, height, &audio));
    EXPECT_EQ(50, frames);
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    EXPECT_TRUE(audio);

    // The players play the result.
    ASSERT_EQ(1, PLIMSOR_OpenFile(m_port, Path("out.avi").c_str()));
    ASSERT_EQ(1, PLIMSOR_SetPlayPos(m_port, 1.0f));
    ASSERT_EQ(1, PLIMSOR_Play(m_port, Hwnd()));
    EXPECT_TRUE(WaitIndex(49));

    EXPECT_EQ(0, PLIMSOR_ConvertToAvi(m_file.c_str(), Path("x.avi").c_str(), 1, nullptr, nullptr));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(0));
    EXPECT_EQ(0, PLIMSOR_ConvertToAvi(Path("missing.h264").c_str(), Path("x.avi").c_str(), 2, nullptr, nullptr));
    EXPECT_EQ(PLIMSOR_ERR_OPEN_FILE, PLIMSOR_GetLastError(0));
    EXPECT_EQ(0, PLIMSOR_ConvertToAvi(m_file.c_str(), Path("no/folder/x.avi").c_str(), 2, nullptr, nullptr));
    EXPECT_EQ(PLIMSOR_ERR_OPEN_FILE, PLIMSOR_GetLastError(0));
}

TEST_F(PlimsorFile, RefusesFilesItCannotPlay)
{
    EXPECT_EQ(0, PLIMSOR_OpenFile(m_port, Path("missing.h264").c_str()));
    EXPECT_EQ(PLIMSOR_ERR_OPEN_FILE, PLIMSOR_GetLastError(m_port));
    ASSERT_TRUE(WriteBytes(Path("text.h264"), std::vector<uint8_t>(4000, 'a')));
    EXPECT_EQ(0, PLIMSOR_OpenFile(m_port, Path("text.h264").c_str()));
    EXPECT_EQ(PLIMSOR_ERR_FILE_FORMAT, PLIMSOR_GetLastError(m_port));
    ASSERT_EQ(1, PLIMSOR_OpenFile(m_port, m_file.c_str()));
    EXPECT_EQ(0, PLIMSOR_OpenFile(m_port, m_file.c_str()));
    EXPECT_EQ(PLIMSOR_ERR_ORDER, PLIMSOR_GetLastError(m_port));
    EXPECT_EQ(0, PLIMSOR_SetPlayPos(m_port, 1.5f));
    EXPECT_EQ(0, PLIMSOR_StartDataRecord(m_port, Path("r.h264").c_str(), 0));
    EXPECT_EQ(PLIMSOR_ERR_SUPPORT, PLIMSOR_GetLastError(m_port));
}
