// Downloads by file and by time, written by the SDK with progress; the bytes
// are exactly those the simulator says it sent.
#include "CRecordsTestBase.h"
#include "Trobble.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What SplitFile counts in a stream file. keyTimes gets one text for each key frame, in stream
// order, so its size equals keys.
struct Split
{
    int video = 0;
    int audio = 0;
    int keys = 0;
    std::vector<std::string> keyTimes;
};

// Every frame of a downloaded stream file, by Trobble.
Split SplitFile(const std::vector<uint8_t> &bytes)
{
    Split split;
    TROBBLE_HANDLE reader = Trobble_Create(nullptr);
    // The whole file goes in at once. The loop then takes frames until the reader returns null,
    // passing over kinds that are neither audio nor video.
    Trobble_InputData(reader, bytes.data(), int(bytes.size()));
    while (const TROBBLE_FRAME_INFO *frame = Trobble_GetNextFrame(reader)) {
        if (frame->nType == TROBBLE_FRAME_AUDIO) {
            ++split.audio;
        } else if (frame->nType == TROBBLE_FRAME_VIDEO) {
            ++split.video;
            if (frame->nSubType == TROBBLE_VIDEO_KEY) {
                ++split.keys;
                char text[32];
                // The same format as CRecordsTestBase::Text, so a key frame's time can be compared
                // directly with a file entry's begin.
                snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", frame->nYear, frame->nMonth, frame->nDay,
                    frame->nHour, frame->nMinute, frame->nSecond);
                split.keyTimes.push_back(text);
            }
        }
    }
    // The counts and time texts are copies held by the result, so nothing in it refers to the
    // reader any more.
    Trobble_Destroy(reader);
    return split;
}

class RavokDownloadTest : public CRecordsTestBase
{
protected:
    std::string Path(const char *name) { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // Returns the first match in the order of the search. With no match the test is marked as
    // failed and goes on with a zeroed entry.
    Ravok_FileEntry FindOne(int channel, const char *begin, const char *end, int fileType = 0)
    {
        const std::vector<Ravok_FileEntry> files = FindAll(m_login, Condition(channel, begin, end, fileType));
        EXPECT_FALSE(files.empty());
        return files.empty() ? Ravok_FileEntry {} : files.front();
    }

    // The last journalled download; its bytes and digest against the file.
    void ExpectJournalled(const std::vector<uint8_t> &file, int downloads)
    {
        // The wait ends as soon as there are enough entries, and the check after it asks for
        // exactly that many. The count covers all downloads of the test so far, so a second
        // download passes 2. An unexpected extra entry fails here.
        const QJsonArray journal = WaitForJournal("download", downloads, 3s);
        ASSERT_EQ(journal.size(), downloads);
        const QJsonObject last = journal.last().toObject();
        EXPECT_TRUE(last.value("complete").toBool());
        // Compared as 64-bit integers, so a large file's size is not cut on either side.
        EXPECT_EQ(last.value("bytes").toInteger(), qint64(file.size()));
        EXPECT_EQ(last.value("sha256").toString().toStdString(), Sha256(file));
    }

    // The folder and its files are deleted with the fixture. As googletest builds a new fixture
    // for each test, no test sees the files of another.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RavokDownloadTest, AFileDownloadHoldsExactlyWhatTheDeviceSent)
{
    // The span is exactly one of channel 1's 4 s files, so the counts further down can be fixed
    // numbers.
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    CPositionRecorder positions;
    const std::string path = Path("file.h264");
    const int handle
        = Ravok_GetFileByName(m_login, &entry, path.c_str(), &CPositionRecorder::Callback, positions.User(), 0);
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    // The end has to be reported before the download is stopped; an earlier stop could leave a
    // file that is only partly written.
    ASSERT_TRUE(positions.WaitForEnd(10s));
    EXPECT_EQ(Ravok_StopGetFile(handle), 1);
    // The first stop released the handle, so a second one finds nothing to stop and returns 0.
    EXPECT_EQ(Ravok_StopGetFile(handle), 0);

    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    ExpectJournalled(bytes, 1);
    // Progress in bytes, up to the whole file, then the end.
    const std::vector<CPositionRecorder::Call> calls = positions.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The last report is left out because its done value is the end mark and not a number of
    // bytes. Writing the limit as i + 1 keeps the unsigned size from wrapping.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, bytes.size());
        EXPECT_LE(calls[i].done, calls[i].total);
    }
    // The report just before the end mark must show the complete size. The check for at least two
    // reports above makes this index valid.
    EXPECT_EQ(calls[calls.size() - 2].done, bytes.size());
    EXPECT_EQ(calls.back().done, RAVOK_POS_END);
    // The private-format stream of the file: four seconds at ten frames a second.
    const Split split = SplitFile(bytes);
    // 4 s at 10 frames a second give 40 video frames, one key frame a second gives 4, and 100
    // audio frames mean 25 a second.
    EXPECT_EQ(split.video, 40);
    EXPECT_EQ(split.audio, 100);
    ASSERT_EQ(split.keys, 4);
    EXPECT_EQ(split.keyTimes.front(), Text(entry.Begin));
}

TEST_F(RavokDownloadTest, ATimeSpanDownloadLeavesTheNameInsideItsField)
{
    struct Case
    {
        const char *begin;
        const char *end;
        const char *name; // the file's name in the folder and in the field
        std::vector<std::string> keys;
    };
    // Both spans last four seconds and do not line up with file limits: 10:00:02 to 10:00:06 takes
    // the second half of one 4 s file and the first half of the next. The end is not included, so
    // the last key frame is the one at 10:00:05. Channel 1 appears as CH02 in the name. In the
    // second name only nine digits of the end, 202403050, are left in front of the extension.
    const Case cases[] = {
        { "2024-03-05 10:00:02", "2024-03-05 10:00:06", "CH02M_20240305100002-100006.h264",
            { "2024-03-05 10:00:02", "2024-03-05 10:00:03", "2024-03-05 10:00:04", "2024-03-05 10:00:05" } },
        // Across midnight the device's name is longer than the field: cut inside it, extension kept.
        { "2024-03-04 23:59:58", "2024-03-05 00:00:02", "CH02M_20240304235958-202403050.h264",
            { "2024-03-04 23:59:58", "2024-03-04 23:59:59", "2024-03-05 00:00:00", "2024-03-05 00:00:01" } },
    };
    int downloads = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.begin);
        Ravok_FindCondition condition = Condition(1, c.begin, c.end);
        // Leaves no zero byte in the field, so the terminator that the check below relies on has
        // to come from the SDK.
        memset(condition.FileName, 'Z', sizeof(condition.FileName));
        strncpy(condition.TypeText, "keep", sizeof(condition.TypeText) - 1);
        strncpy(condition.Extension, "these", sizeof(condition.Extension) - 1);
        const Ravok_FindCondition before = condition;
        CPositionRecorder positions;
        const std::string folder = m_dir.path().toStdString();
        // The target is a folder here, so the SDK chooses the file's name and writes it back into
        // the condition. The same name is then used to open the file.
        const int handle = Ravok_GetFileByTime(
            m_login, &condition, folder.c_str(), 1, &CPositionRecorder::Callback, positions.User(), 0);
        ASSERT_GT(handle, 0) << Ravok_GetLastError();
        ++downloads;
        // Terminated inside the field, and what follows the field is as it was.
        EXPECT_EQ(std::string(condition.FileName), c.name);
        // A name written past its field would change these bytes. The comparison starts at Stream
        // because the name itself is meant to change.
        EXPECT_EQ(memcmp(reinterpret_cast<const char *>(&condition) + offsetof(Ravok_FindCondition, Stream),
                      reinterpret_cast<const char *>(&before) + offsetof(Ravok_FindCondition, Stream),
                      sizeof(condition) - offsetof(Ravok_FindCondition, Stream)),
            0);
        ASSERT_TRUE(positions.WaitForEnd(10s));
        EXPECT_EQ(Ravok_StopGetFile(handle), 1);
        const std::vector<uint8_t> bytes = ReadFile(folder + "/" + c.name);
        ExpectJournalled(bytes, downloads);
        const Split split = SplitFile(bytes);
        EXPECT_EQ(split.video, 40);
        EXPECT_EQ(split.keyTimes, c.keys);
        const std::vector<CPositionRecorder::Call> calls = positions.Calls();
        // For a time span the total is 4000, the four seconds in milliseconds, whereas a download
        // by file reports its size in bytes.
        EXPECT_EQ(calls.front().total, 4000u);
        EXPECT_EQ(calls.back().done, RAVOK_POS_END);
    }
    // A file path is taken as it is; only mode 1 is offered.
    Ravok_FindCondition condition = Condition(1, "2024-03-05 10:00:02", "2024-03-05 10:00:06");
    CPositionRecorder positions;
    const std::string path = Path("span.h264");
    // The user value is 0, which the callback could not handle, so this also relies on a refused
    // call making no report.
    EXPECT_EQ(Ravok_GetFileByTime(m_login, &condition, path.c_str(), 2, &CPositionRecorder::Callback, 0, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
    const int handle
        = Ravok_GetFileByTime(m_login, &condition, path.c_str(), 1, &CPositionRecorder::Callback, positions.User(), 0);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(positions.WaitForEnd(10s));
    EXPECT_EQ(Ravok_StopGetFile(handle), 1);
    // Just one entry more than after the loop: the call refused for its mode must not have started
    // a download on the device.
    ExpectJournalled(ReadFile(path), downloads + 1);
}

TEST_F(RavokDownloadTest, AStalledDownloadReportsNoProgress)
{
    // The entry is looked up before the stall is set, and the stall is set before the download it
    // is meant for.
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    ASSERT_TRUE(
        m_sim.Control(QJsonObject { { "cmd", "stall" }, { "device", 0 }, { "after", 0 } }).value("ok").toBool());
    CPositionRecorder positions;
    const std::string path = Path("stalled.h264");
    const int handle
        = Ravok_GetFileByName(m_login, &entry, path.c_str(), &CPositionRecorder::Callback, positions.User(), 0);
    ASSERT_GT(handle, 0);
    // The device has started sending once the stream is attached; an
    // unstalled download reports within tens of milliseconds from there, so
    // a grace of half a second lets wrong progress show.
    ASSERT_EQ(WaitForJournal("playAttach", 1, 10s).size(), 1);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(positions.Calls().empty());
    // Holds both when the file was created empty and when it does not exist, as ReadFile gives no
    // bytes in either case.
    EXPECT_TRUE(ReadFile(path).empty());
    // A stalled download does not finish by itself, so the test ends it here and only then waits
    // for its journal entry.
    EXPECT_EQ(Ravok_StopGetFile(handle), 1);
    const QJsonArray journal = WaitForJournal("download", 1, 3s);
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.at(0).toObject().value("stalled").toBool());
    EXPECT_FALSE(journal.at(0).toObject().value("complete").toBool());
    EXPECT_EQ(journal.at(0).toObject().value("bytes").toInt(), 0);

    // The stall was for that one download.
    CPositionRecorder again;
    // The same entry and path are used again with a new recorder, so the end awaited below can
    // only belong to this download.
    const int next = Ravok_GetFileByName(m_login, &entry, path.c_str(), &CPositionRecorder::Callback, again.User(), 0);
    ASSERT_GT(next, 0);
    EXPECT_TRUE(again.WaitForEnd(10s));
    EXPECT_EQ(Ravok_StopGetFile(next), 1);
}

TEST_F(RavokDownloadTest, APictureDownloadsAsItsJpeg)
{
    const Ravok_FileEntry picture = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:01:00", RAVOK_FILE_PICTURES);
    CPositionRecorder positions;
    const std::string path = Path("picture.jpg");
    const int handle
        = Ravok_GetFileByName(m_login, &picture, path.c_str(), &CPositionRecorder::Callback, positions.User(), 0);
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    ASSERT_TRUE(positions.WaitForEnd(10s));
    EXPECT_EQ(Ravok_StopGetFile(handle), 1);
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 4u);
    // FF D8 is the marker that every JPEG file starts with. The size check above makes both reads
    // valid.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    int width = 0;
    int height = 0;
    EXPECT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), width, height));
    // The picture has the size of channel 1's main stream. Both values started at 0, so a failed
    // decoding shows up here as well.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    ExpectJournalled(bytes, 1);
    // A picture does not play.
    EXPECT_EQ(Ravok_PlayBackByName(m_login, &picture, &CPositionRecorder::Callback, nullptr, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
}

TEST_F(RavokDownloadTest, UnknownFilesAndBadPathsFail)
{
    Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    // The folders in this path do not exist. The SDK is expected to refuse the call as a wrong
    // argument and not to create them.
    EXPECT_EQ(Ravok_GetFileByName(m_login, &entry, Path("no/such/folder/x").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    entry.Channel = 2; // the name is channel 1's
    EXPECT_EQ(Ravok_GetFileByName(m_login, &entry, Path("x").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_FOUND);
    // The name is expected to be looked up among the recordings like any other, where it matches
    // nothing, and not to be followed as a path.
    strcpy(entry.FileName, "../../etc/passwd");
    EXPECT_EQ(Ravok_GetFileByName(m_login, &entry, Path("x").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_FOUND);
    // No log-in of this test gave out this handle. The entry is still the unknown one from above,
    // so the offline error shows that the session is checked before the file.
    EXPECT_EQ(Ravok_GetFileByName(m_login + 99, &entry, Path("x").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_OFFLINE);
}
