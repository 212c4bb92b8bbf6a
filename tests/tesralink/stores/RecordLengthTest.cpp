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
#include <functional>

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

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

uint32_t U32At(const QByteArray &bytes, qint64 offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return value;
}

void SetU32(QByteArray &bytes, qint64 offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (8 * i));
}

} // namespace

// Recordings whose writer never finished them, crafted in their header or
// their last bytes: the repair closes each so that the length reader and the
// repair read it again, with the frames it had and its movi list's size
// spanning them, and a second repair changes nothing; one it cannot read
// stays as it was. A stream list or the header list reaching past the frames
// kept (its parent's end, the chunks the repair cut) was closed with its 14
// frames and then cut short of its own end: neither could read the file
// again. A header chunk whose body runs past the end of its list got its
// frame count written over the movi list's head (the file read nothing
// after) or over the first frame's size (0.56 s read as 0.04 s).
TEST(RecordLength, ARepairedAviReadsBackWhateverItsHeaderClaims)
{
    CTempHome home;
    // 14 frames of the library's writer, its index not on the disk and its
    // last chunk cut after 1000 of its 65536 bytes.
    const QString written = home.FilePath("written.avi");
    ASSERT_TRUE(WriteAvi(written, 14));
    QByteArray base = ReadAll(written);
    const qint64 frames = base.lastIndexOf("idx1");
    ASSERT_GT(frames, 2048);
    base.truncate(frames);
    QByteArray cut = QByteArray("00dc") + QByteArray(4, '\0') + QByteArray(1000, '\x33');
    SetU32(cut, 4, 65536);
    base += cut;
    // Offsets of the writer's header: the header list, its stream list, the
    // JUNK before the movi list.
    const qint64 hdrl = 12;
    const qint64 strl = 88;
    const qint64 junk = 212;
    const qint64 avih = hdrl + 12;
    ASSERT_EQ(base.mid(avih, 8), QByteArray("avih\x38\0\0\0", 8));
    ASSERT_EQ(base.mid(junk, 4), QByteArray("JUNK"));
    const qint64 inCut = frames + 600; // past what a repair keeps
    const qint64 movi = 2036;
    ASSERT_EQ(base.mid(movi, 4), QByteArray("LIST"));
    // Puts a list right before the movi list, in the room of the JUNK, that
    // holds the head of a chunk and the first `inside` bytes of its body
    // (`body`, zeros after): the rest of the body runs past the list's end,
    // over the movi list's head and the first frame.
    const auto endsInChunk
        = [&](QByteArray &b, const char *type, const char *id, uint32_t size, int inside, QByteArray body = {}) {
              body = body.leftJustified(inside, '\0', true);
              QByteArray list = QByteArray("LIST") + QByteArray(4, '\0') + type + id + QByteArray(4, '\0') + body;
              SetU32(list, 4, uint32_t(list.size() - 8));
              SetU32(list, 16, size);
              const qint64 at = movi - list.size();
              SetU32(b, junk + 4, uint32_t(at - junk - 8));
              b.replace(at, list.size(), list);
          };
    // A video stream header's first fields: 25 frames a second, where they
    // lie inside its list.
    QByteArray videoHeader = QByteArray("vidsH264") + QByteArray(24, '\0');
    SetU32(videoHeader, 20, 1000);
    SetU32(videoHeader, 24, 25000);
    // The stream header then read is the only one: the writer's stream list
    // becomes a JUNK.
    const auto streamHeaderOnly = [&](QByteArray &b, int inside) {
        b.replace(strl, 4, "JUNK");
        endsInChunk(b, "strl", "strh", 56, inside, videoHeader);
    };
    const struct
    {
        const char *name;
        std::function<void(QByteArray &)> craft;
        uint32_t closed; // video frames once closed, 0 when left as it is
        double rate = 25; // frames a second read
    } cases[] = {
        { "as cut", [](QByteArray &) {}, 14 },
        { "stream list past its parent", [&](QByteArray &b) { SetU32(b, strl + 4, uint32_t(inCut - strl - 8)); }, 14 },
        { "header list past the frames", [&](QByteArray &b) { SetU32(b, hdrl + 4, uint32_t(inCut - hdrl - 8)); }, 14 },
        { "stream list past the file", [&](QByteArray &b) { SetU32(b, strl + 4, 0xFFFFFFF0); }, 14 },
        { "garbage after the frames", [&](QByteArray &b) { b.replace(frames, 1008, QByteArray(1008, '\xEE')); }, 14 },
        { "a chunk too long for a frame", [&](QByteArray &b) { SetU32(b, frames + 4, 0x7FFFFFFF); }, 14 },
        { "JUNK over the movi list", [&](QByteArray &b) { SetU32(b, junk + 4, uint32_t(inCut - junk - 8)); }, 0 },
        { "a stream list of no size", [&](QByteArray &b) { SetU32(b, strl + 4, 2); }, 0 },
        // The main header cut to 16 bytes (the frame count's field would be the stream list's head), the
        // bytes it lost added to the JUNK before the movi list, so that every chunk behind stays where it was.
        { "a main header without its frame count",
            [&](QByteArray &b) {
                SetU32(b, avih + 4, 16);
                b.remove(avih + 8 + 16, 40);
                SetU32(b, hdrl + 4, U32At(b, hdrl + 4) - 40);
                SetU32(b, junk - 40 + 4, U32At(b, junk - 40 + 4) + 40);
                b.insert(junk - 40 + 8, QByteArray(40, '\0'));
            },
            14 },
        { "no RIFF", [](QByteArray &b) { b.replace(0, 4, "RIFX"); }, 0 },
        { "an OpenDML header over the movi list's head", [&](QByteArray &b) { endsInChunk(b, "odml", "dmlh", 248, 0); },
            14 },
        { "a main header over the movi list's head", [&](QByteArray &b) { endsInChunk(b, "hdrl", "avih", 56, 16); },
            14 },
        { "a main header over the movi list's size", [&](QByteArray &b) { endsInChunk(b, "hdrl", "avih", 56, 12); },
            14 },
        { "a main header over the first frame's head", [&](QByteArray &b) { endsInChunk(b, "hdrl", "avih", 56, 4); },
            14 },
        { "a stream header over the movi list's head", [&](QByteArray &b) { streamHeaderOnly(b, 32); }, 14 },
        // Its scale and rate are the movi list's size and type: the fastest rate a camera sends.
        { "a stream header over the first frame's size", [&](QByteArray &b) { streamHeaderOnly(b, 16); }, 14, 60 },
    };
    // Each shape on its own: an assertion ends only its own.
    const auto check = [&](const auto &c) {
        const QString path = home.FilePath(QStringLiteral("%1.avi").arg(QLatin1String(c.name)));
        QByteArray crafted = base;
        c.craft(crafted);
        ASSERT_TRUE(WriteAll(path, crafted));
        double had = 0;
        const bool read = AviLength::MediaSeconds(path, &had);
        AviRepair::Result repaired;
        const bool closed = AviRepair::Close(path, &repaired);
        AviRepair::TakeMediaSeconds(path, nullptr);
        if (c.closed == 0) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(ReadAll(path), crafted);
            return;
        }
        ASSERT_TRUE(closed);
        EXPECT_EQ(repaired.videoFrames, c.closed);
        EXPECT_LT(repaired.fileBytes, crafted.size());
        const QByteArray once = ReadAll(path);
        double seconds = 0;
        ASSERT_TRUE(AviLength::MediaSeconds(path, &seconds)) << "the closed file reads no more";
        EXPECT_DOUBLE_EQ(seconds, c.closed / c.rate);
        if (read)
            EXPECT_GE(seconds, had);
        ASSERT_EQ(once.mid(movi, 4), QByteArray("LIST"));
        EXPECT_EQ(U32At(once, movi + 4), uint32_t(once.indexOf("idx1", movi) - movi - 8));
        AviRepair::Result again;
        ASSERT_TRUE(AviRepair::Close(path, &again)) << "the closed file closes no more";
        AviRepair::TakeMediaSeconds(path, nullptr);
        EXPECT_EQ(again.videoFrames, c.closed);
        EXPECT_EQ(ReadAll(path), once);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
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
