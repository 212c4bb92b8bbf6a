// Reading a recording's length from files made to mislead it: broken frame
// heads, headers that claim what the file does not hold, a frame rate that
// does not match the frames' times.
#include "CTestHost.h"
#include "StreamFile.h"
#include "util/AviLength.h"
#include "util/AviRepair.h"
#include "util/CFileWindow.h"
#include "util/CMediaClock.h"
#include "util/StreamLength.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <cmath>

namespace {

// Bytes this process has read from files so far (/proc/self/io).
qint64 BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

bool Append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Patches the little-endian 32-bit value at `offset`.
bool PutU32(const QString &path, qint64 offset, uint32_t value)
{
    QFile file(path);
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes, 4) == 4;
}

const QDateTime kKeyTime(QDate(2024, 5, 7), QTime(10, 0, 0));

} // namespace

// A stream file whose frames are followed by 2 MB of heads that are none (a
// start code, then a length no frame has), then frames again: every byte is
// read about once (it was 64 KiB per 8 bytes, 7 s here and a minute for
// 20 MB), and the frames on both sides count.
TEST(RecordLength, BrokenHeadsInAStreamFileAreSteppedOverInLinearTime)
{
    CTempHome home;
    const QString path = home.FilePath("broken.h264");
    ASSERT_TRUE(WriteStream(path, kKeyTime, 2));
    QByteArray broken;
    for (int i = 0; i < 2 * 1024 * 1024 / 8; ++i)
        broken += QByteArray::fromHex("000001fdffffffff");
    ASSERT_TRUE(Append(path, broken));
    const QString after = home.FilePath("after.h264");
    ASSERT_TRUE(WriteStream(after, kKeyTime.addSecs(4), 2));
    QFile tail(after);
    ASSERT_TRUE(tail.open(QIODevice::ReadOnly));
    ASSERT_TRUE(Append(path, tail.readAll()));
    const qint64 size = QFileInfo(path).size();

    const qint64 before = BytesRead();
    double seconds = 0;
    ASSERT_TRUE(StreamLength::MediaSeconds(path, &seconds));
    const qint64 read = BytesRead() - before;
    EXPECT_DOUBLE_EQ(seconds, 8);
    EXPECT_LT(read, 2 * size) << "bytes read for a file of " << size;

    // The library's end stops the scan: no length, and nothing more read.
    CFileWindow::StopScans(true);
    EXPECT_FALSE(StreamLength::MediaSeconds(path, &seconds));
    CFileWindow::StopScans(false);
}

// An AVI file's length is what its frames hold: a header that claims
// 0xFFFFFFFF frames gave a row running to 2106, one whose heads claim one
// frame a second stretched 4 s of frames (their key frames' times tell
// them) to 100 s, when the file is closed after a failed write too.
TEST(RecordLength, AnAviIsAsLongAsTheFramesItHoldsAndTheirTimes)
{
    CTempHome home;
    const QString claims = home.FilePath("claims.avi");
    ASSERT_TRUE(WriteAvi(claims, 100));
    // The main header's frame count and the video stream's length.
    ASSERT_TRUE(PutU32(claims, 32 + 16, 0xFFFFFFFF));
    ASSERT_TRUE(PutU32(claims, 108 + 32, 0xFFFFFFFF));
    double seconds = 0;
    ASSERT_TRUE(AviLength::MediaSeconds(claims, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 4);

    // 100 frames in 4 s, a key frame every 25 with its time, heads of 1 fps.
    const QString slow = home.FilePath("slow.avi");
    ASSERT_TRUE(WriteAvi(slow, 100, 1, kKeyTime, 25));
    ASSERT_TRUE(AviLength::MediaSeconds(slow, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 4);
    AviRepair::Result repaired;
    ASSERT_TRUE(AviRepair::Close(slow, &repaired));
    EXPECT_EQ(repaired.videoFrames, 100u);
    EXPECT_DOUBLE_EQ(repaired.seconds, 4);
    ASSERT_TRUE(AviRepair::TakeMediaSeconds(slow, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 4);

    // A file without key times: its frames at its rate, the frames cut by
    // the end of the file left out.
    const QString cut = home.FilePath("cut.avi");
    ASSERT_TRUE(WriteAvi(cut, 50));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 50 * 16 - 8 - 20));
    ASSERT_TRUE(AviLength::MediaSeconds(cut, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 49.0 / 25);
}

// Key frames name their time to the whole second: 235 frames at 15 a
// second are 15.67 s long wherever in a second the first one came (with the
// first 0.93 s into a second, the key frames' seconds alone gave 16.33 s,
// and the recording's row 17 s), also when the file is closed after a
// failed write.
TEST(RecordLength, KeyTimesToTheSecondDoNotStretchTheFramesBetweenThem)
{
    CTempHome home;
    const double frames = 235.0 / 15;
    for (const double firstAt : { 0.0, 0.25, 0.5, 0.93, 0.999 }) {
        SCOPED_TRACE(firstAt);
        const QString path = home.FilePath(QStringLiteral("phase-%1.avi").arg(firstAt));
        ASSERT_TRUE(WriteAvi(path, 235, 15, kKeyTime, 5, firstAt));
        double seconds = 0;
        ASSERT_TRUE(AviLength::MediaSeconds(path, &seconds));
        EXPECT_NEAR(seconds, frames, 1.0 / 15);
        AviRepair::Result repaired;
        ASSERT_TRUE(AviRepair::Close(path, &repaired));
        EXPECT_NEAR(repaired.seconds, frames, 1.0 / 15);
        AviRepair::TakeMediaSeconds(path, nullptr);
    }
}

// A damaged or crafted header's rate never stretches a frame past a second:
// one chunk at scale 0xFFFFFFFF and rate 1 read as 4,294,967,295 s, three as
// 12,884,901,885 s, an avih frame time at its largest with no strh rate as
// 326,418 s. The length and the file closed after a failed write read the
// same, at most a second a frame.
TEST(RecordLength, AHeadersRateCountsOnlyWithinWhatACameraSends)
{
    CTempHome home;
    const struct
    {
        const char *name;
        int frames;
        uint32_t scale;
        uint32_t rate;
        uint32_t frameMicros;
        double seconds;
    } cases[] = {
        { "one-slow", 1, 0xFFFFFFFF, 1, 40000, 1 },
        { "three-slow", 3, 0xFFFFFFFF, 1, 40000, 3 },
        { "main-header", 3, 0, 0, 0xFFFFFFFF, 3 },
        { "too-fast", 120, 1, 0xFFFFFFFF, 40000, 2 },
        { "as-written", 50, 1000, 25000, 40000, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.FilePath(QStringLiteral("%1.avi").arg(QLatin1String(c.name)));
        ASSERT_TRUE(WriteAvi(path, c.frames));
        ASSERT_TRUE(PutU32(path, 32, c.frameMicros));
        ASSERT_TRUE(PutU32(path, 108 + 20, c.scale));
        ASSERT_TRUE(PutU32(path, 108 + 24, c.rate));
        double seconds = 0;
        ASSERT_TRUE(AviLength::MediaSeconds(path, &seconds));
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
        AviRepair::Result repaired;
        ASSERT_TRUE(AviRepair::Close(path, &repaired));
        EXPECT_EQ(repaired.videoFrames, uint32_t(c.frames));
        EXPECT_DOUBLE_EQ(repaired.seconds, c.seconds);
        AviRepair::TakeMediaSeconds(path, nullptr);
    }
}

namespace {

// The largest resident size since the last reset, and the reset.
qint64 PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

// An AVI of a million empty chunks after its frames (8 MiB): closing it cost
// memory in proportion to its chunks (+56 MB); it is walked again instead of
// kept, and its index written block by block.
TEST(RecordLength, ClosingAnAviOfManyChunksTakesNoMemoryForThem)
{
    CTempHome home;
    const QString path = home.FilePath("many.avi");
    ASSERT_TRUE(WriteAvi(path, 25));
    // The writer's index and the header's sizes go: a file cut before its end.
    qint64 frames = -1;
    {
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        frames = written.readAll().lastIndexOf("idx1");
    }
    ASSERT_GT(frames, 0);
    ASSERT_TRUE(QFile::resize(path, frames));
    const int kChunks = 1024 * 1024;
    QByteArray empty;
    for (int i = 0; i < 1024; ++i)
        empty += QByteArray::fromHex("4a554e4b00000000"); // "JUNK", 0 bytes
    for (int i = 0; i < kChunks / 1024; ++i)
        ASSERT_TRUE(Append(path, empty));
    if (!ResetPeakResident() || PeakResidentKiB() < 0)
        GTEST_SKIP() << "the peak resident size cannot be read";
    const qint64 before = PeakResidentKiB();
    AviRepair::Result repaired;
    ASSERT_TRUE(AviRepair::Close(path, &repaired));
    const qint64 grown = PeakResidentKiB() - before;
    EXPECT_EQ(repaired.videoFrames, 25u);
    EXPECT_DOUBLE_EQ(repaired.seconds, 1);
    EXPECT_EQ(repaired.fileBytes, frames + 8 * qint64(kChunks) + 8 + 16 * 25);
    EXPECT_LT(grown, 8 * 1024) << "KiB grown while closing " << kChunks << " chunks";
    AviRepair::TakeMediaSeconds(path, nullptr);
}

// The one rule for a row's end: never before its start, never past the last
// second a row holds, and no length converted to an integer it does not fit.
TEST(RecordLength, ARowEndsWithinItsTimes)
{
    const struct
    {
        uint32_t begin;
        double seconds;
        uint32_t end;
    } cases[] = {
        { 1000, 2.1, 1003 },
        { 1000, 0, 1000 },
        { 1000, -5, 1000 },
        { 1000, std::nan(""), 1000 },
        { 1000, 12884901885.0, UINT32_MAX },
        { 1000, 1e300, UINT32_MAX },
        { UINT32_MAX - 1, 5, UINT32_MAX },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMediaClock::EndAfter(c.begin, c.seconds), c.end) << c.begin << " + " << c.seconds;
}
