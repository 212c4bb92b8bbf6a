// Reading a recording's length from files made to mislead it: broken frame
// heads, headers that claim what the file does not hold, a frame rate that
// does not match the frames' times.
#include "CTestHost.h"
#include "StreamFile.h"
#include "util/AviLength.h"
#include "util/AviRepair.h"
#include "util/CFileWindow.h"
#include "util/StreamLength.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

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
