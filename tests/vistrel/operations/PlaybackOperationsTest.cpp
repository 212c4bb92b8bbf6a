// Record search, playback, download and conversion operations of the facade.
#include "OperationsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using Args = std::vector<long long>;

// Builds a search result whose unset fields are zero, so tests can compare records or their bytes.
// The end lies 60 after the begin: begin 100 gives end 160.
Tesra_RecordInfo record(int device, int channel, const char *name, qint64 begin)
{
    Tesra_RecordInfo info;
    std::memset(&info, 0, sizeof info);
    info.DeviceID = device;
    info.Channel = channel;
    // Copying one byte less than the field holds leaves the last byte from the memset as
    // terminator, even when a name is too long.
    std::strncpy(info.FileName, name, sizeof info.FileName - 1);
    info.BeginTime = begin;
    info.EndTime = begin + 60;
    return info;
}

} // namespace

TEST_F(OperationsTest, LocalSearchWithoutResultsReportsOneEmptyFailure)
{
    // The spy can only store arguments whose type is known to the meta-type system, so the record
    // type is registered before the search emits it.
    qRegisterMetaType<Tesra_RecordInfo>("Tesra_RecordInfo");
    QSignalSpy found(facade, &CGlobalLogic::recordSearched);
    EXPECT_EQ(facade->queryLocalRecordByChannel(2, 1, 1000, 2000, 0), 0);
    const Args args = only("Tesra_Client_QureyLocalRecordByChannel").args;
    // The facade adds the last argument, 1024, itself; the caller passes only the first five.
    EXPECT_EQ(args, (Args { 2, 1, 1000, 2000, 0, 1024 }));
    ASSERT_EQ(found.count(), 1);
    // An empty search still emits once, so a listener waiting for an answer gets one: result -1
    // with a zeroed record.
    EXPECT_EQ(found[0][3].toInt(), -1);
    const auto empty = found[0][2].value<Tesra_RecordInfo>();
    Tesra_RecordInfo zero;
    std::memset(&zero, 0, sizeof zero);
    // The comparison covers the raw bytes, padding included, which is why the expected record is
    // built by memset and not field by field.
    EXPECT_EQ(std::memcmp(&empty, &zero, sizeof zero), 0);
}

TEST_F(OperationsTest, LocalSearchWithThreeResultsEndsWithTheFirstRepeated)
{
    CExportRecorder::SetLocalRecords(
        { record(2, 1, "a.h264", 100), record(2, 1, "b.h264", 200), record(2, 1, "c.h264", 300) });
    QSignalSpy found(facade, &CGlobalLogic::recordSearched);
    EXPECT_EQ(facade->queryLocalRecordByChannel(2, 1, 0, 1000, 0), 3);
    ASSERT_EQ(found.count(), 4);
    const char *names[] = { "a.h264", "b.h264", "c.h264", "a.h264" };
    const int results[] = { 1, 1, 1, -2 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(found[i][2].value<Tesra_RecordInfo>().FileName, names[i]);
        EXPECT_EQ(found[i][3].toInt(), results[i]);
    }
}

// A pause has two outcomes on two signals. A call the library accepts announces the paused style,
// while an error code comes back to the caller unchanged and announces the stopped style instead.
TEST_F(OperationsTest, PauseReportsPausedOrStopped)
{
    QSignalSpy paused(facade, &CGlobalLogic::emitChangedPausedStyle);
    QSignalSpy stopped(facade, &CGlobalLogic::emitChangedStopedStyle);
    CExportRecorder::SetPlaybackStatus(1);
    EXPECT_EQ(facade->pausePlayback(256), 1);
    ASSERT_EQ(paused.count(), 1);
    EXPECT_TRUE(paused[0][0].toBool());

    CExportRecorder::SetResult("Tesra_Client_PasuePlayback", -23);
    EXPECT_EQ(facade->pausePlayback(256), -23);
    // Still the one signal from the first call: the failed pause must not announce itself as
    // paused as well.
    EXPECT_EQ(paused.count(), 1);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped[0][0].toBool());
}

TEST_F(OperationsTest, PlaybackByFileCopiesTheListAndPassesStartZeroForAnInvalidTime)
{
    const QList<Tesra_RecordInfo> files = { record(2, 0, "a", 100), record(2, 0, "b", 200) };
    // A default QDateTime is invalid and reaches the library as start 0, while the valid time
    // below arrives as its seconds, 5000.
    facade->playbackByFile(257, files, QDateTime());
    facade->playbackByFile(257, files, QDateTime::fromSecsSinceEpoch(5000));
    const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_PlaybackByFile");
    ASSERT_EQ(calls.size(), 2u);
    // The middle argument is the number of records in the list, here 2.
    EXPECT_EQ(calls[0].args, (Args { 257, 2, 0 }));
    EXPECT_EQ(calls[1].args, (Args { 257, 2, 5000 }));
    ASSERT_EQ(calls[0].bytes.size(), 2 * sizeof(Tesra_RecordInfo));
    Tesra_RecordInfo second;
    // The recorded bytes hold the records back to back, so the second one starts one record size
    // into the buffer.
    std::memcpy(&second, calls[0].bytes.data() + sizeof second, sizeof second);
    EXPECT_STREQ(second.FileName, "b");
}

TEST_F(OperationsTest, DownloadsWriteARowOnlyWhenTheLibraryTakesThem)
{
    // A null range is answered with -1 before the library is called, and nothing is logged.
    EXPECT_EQ(facade->downloadByTime(nullptr), -1);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_DownloadByTime"), 0u);
    EXPECT_TRUE(store->rows().isEmpty());

    const Tesra_RecordInfo file = record(3, 1, "x", 1700000000);
    CExportRecorder::SetResult("Tesra_Client_StartDownloadRecordFile", -5);
    EXPECT_EQ(facade->startDownloadRecordFile(&file), -5);
    // A negative answer leaves the log untouched. The next attempt with the same file returns 4
    // and adds the first row.
    EXPECT_TRUE(store->rows().isEmpty());
    CExportRecorder::SetResult("Tesra_Client_StartDownloadRecordFile", 4);
    EXPECT_EQ(facade->startDownloadRecordFile(&file), 4);
    ASSERT_EQ(store->rows().size(), 1);
    EXPECT_EQ(store->rows()[0].SubType, 11);
    EXPECT_EQ(store->rows()[0].DeviceID, 3);

    Tesra_TimeRecordInfo range;
    std::memset(&range, 0, sizeof range);
    range.DeviceID = 3;
    range.BeginTime = 1700000000;
    range.EndTime = 1700000600;
    // The row for a download by time comes on top of the earlier file download, hence two rows.
    EXPECT_EQ(facade->downloadByTime(&range), 1);
    EXPECT_EQ(store->rows().size(), 2);
}

// Logs two playbacks on window 256, each giving a start row (9) and an end row (10). The last
// value of the raised event, 0 or 1, decides between the local and the device text, and the end
// row has to repeat the text of its own start.
TEST_F(OperationsTest, PlaybackEndsAreLoggedByTheirSource)
{
    facade->playbackByFile(256, { record(2, 0, "a", 100) }, QDateTime());
    // A local playback starts (extra 0) and reaches its end.
    raise(3, 15, 2, 0, 0, 0, 256, 0);
    // Position -1 marks the end of the playback. It carries no source, so the facade has to
    // remember the one from the start event.
    CExportRecorder::RaisePosition(256, -1, 0);
    EXPECT_EQ(facade->playbackSource(), 0);
    // Then a playback from the device.
    raise(3, 15, 2, 0, 0, 0, 256, 1);
    CExportRecorder::RaisePosition(256, -1, 0);

    const QList<Tesra_LogInfo> rows = store->rows();
    ASSERT_EQ(rows.size(), 4);
    const int subTypes[] = { 9, 10, 9, 10 };
    const char *texts[] = { "Local Playback", "Local Playback", "Device Playback", "Device Playback" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].SubType, subTypes[i]) << i;
        EXPECT_STREQ(rows[i].Text, texts[i]) << i;
    }
}

TEST_F(OperationsTest, DownloadProgressCarriesItsOwnTextCopies)
{
    std::vector<QStringList> seen;
    // Declared after the vector, the receiver is destroyed before it, which ends the connection
    // while the slot's target still exists.
    QObject receiver;
    QObject::connect(
        facade, &CGlobalLogic::updateDownloadFilesPos, &receiver,
        [&](long, int, int, QString name, QString path, long) {
            seen.push_back({ name, path });
        },
        Qt::QueuedConnection);
    // The name holds 399 characters plus its terminator, longer than what the facade passes on.
    char name[400];
    std::memset(name, 'n', sizeof name - 1);
    name[sizeof name - 1] = '\0';
    char path[] = "/records/a.h264";
    raise(3, 10, 1, 0, 7, reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(path), 50);
    // The library's buffers are gone once the event returns.
    std::memset(name, 'x', 10);
    path[1] = 'X';
    // The queued slot runs only here, after both buffers were overwritten, so a signal that
    // carried the raw pointers would show the changed text.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    // The 399 characters arrive cut to 255, and the overwritten first ten do not show.
    EXPECT_EQ(seen[0][0], QString(255, QLatin1Char('n')));
    EXPECT_EQ(seen[0][1], QStringLiteral("/records/a.h264"));
}

TEST_F(OperationsTest, OnlyASubmittedConversionSourceIsRemoved)
{
    const QString submitted = home.FilePath(QStringLiteral("a.h264"));
    const QString other = home.FilePath(QStringLiteral("b.h264"));
    // Both files must really exist at the start, or the later checks on which one is gone would
    // prove nothing.
    for (const QString &path : { submitted, other }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    facade->changedRecordFormatFromH264ToAVI(submitted, home.FilePath(QStringLiteral("a.avi")), 1);
    const QByteArray submitted8 = submitted.toUtf8();
    const QByteArray other8 = other.toUtf8();
    // This path was never handed to a conversion, so its report must not delete the file, although
    // the event looks the same as the next one.
    raise(3, 26, 0, 0, 0, reinterpret_cast<intptr_t>(other8.constData()));
    raise(3, 26, 0, 0, 0, reinterpret_cast<intptr_t>(submitted8.constData()));
    // The removal waits for the converter to let go of the file.
    EXPECT_TRUE(QFile::exists(submitted));
    // The wait runs the event loop, which a delayed removal needs, and returns as soon as the file
    // is gone; 15000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(submitted); }, 15000));
    EXPECT_TRUE(QFile::exists(other));
    // A second report of the same file removes nothing more. A removal would
    // come the converter's two seconds after the report: the grace outlasts
    // them, with room for a coarse timer's lateness.
    QFile again(submitted);
    // Opening for writing creates the file anew under the same path, so that a repeated report has
    // something it could delete.
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    raise(3, 26, 0, 0, 0, reinterpret_cast<intptr_t>(submitted8.constData()));
    QTest::qWait(2300);
    EXPECT_TRUE(QFile::exists(submitted));
}
