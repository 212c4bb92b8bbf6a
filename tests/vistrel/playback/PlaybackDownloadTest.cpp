// Downloads of the record file list over the recording stand-in of the
// library: the queue of file downloads, cancelling, failures, AVI copies,
// "Go to File", picture fetches and time-span downloads. The library's
// reports are raised through the facade's event callback.
#include "DownloadTestSupport.h"
#include "operations/OperationsTestSupport.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this slot by its name through the meta-object, so the name and the
    // QUrl parameter must match the setUrlHandler() call below.
    void open(const QUrl &url) { urls.append(url); }
};

constexpr int kDevice = 7;
constexpr int kChannel = 1;
// Seconds since the epoch. Every record time in these tests is an offset from it.
constexpr int64_t kBegin = 1700000000;

// The index fixes both name and time: records begin 10000 seconds apart and last 4000 by default,
// so they do not overlap. Index 1 is "rec_1.h264" from 1700010000 to 1700014000. Passing 0 for
// onDevice makes a local record.
Tesra_RecordInfo makeRecord(int index, int type = 3, int64_t seconds = 4000, int onDevice = 1)
{
    Tesra_RecordInfo record {};
    record.DeviceID = kDevice;
    record.Channel = kChannel;
    record.Stream = onDevice;
    record.RecordType = type;
    record.FileSize = 2048;
    std::snprintf(record.FileName, sizeof record.FileName, "rec_%d.h264", index);
    record.BeginTime = kBegin + index * 10000;
    record.EndTime = record.BeginTime + seconds;
    return record;
}

// Must follow the naming in makeRecord(). The raised reports identify a record by this name,
// together with device and channel.
QByteArray fileNameOf(int index)
{
    return QStringLiteral("rec_%1.h264").arg(index).toLatin1();
}

// Fixture that plays both ends: tests click the row buttons, read the calls the recorder kept, and
// raise the library's reports by hand. Nothing is transferred, so each step of a download happens
// exactly when a test says so.
class PlaybackDownloadTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        addDevice(kDevice, 4, "Gate");
        list = std::make_unique<CPlaybackRecordList>(256);
        // The toast box is one shared instance, so text left by an earlier test would otherwise be
        // read here.
        FancyMessageBox::instance()->setText(QString());
    }

    void TearDown() override
    {
        list.reset();
        OperationsTest::TearDown();
    }

    // Feeds the list as a search does: clear, begin, one report per record, end. The recorded
    // calls are dropped last, so that a test counts only what its own clicks cause.
    void search(const std::vector<Tesra_RecordInfo> &records)
    {
        list->onClearRecordList();
        list->onSearchStateChanged(true);
        for (const Tesra_RecordInfo &record : records)
            list->onRecordSearched(record.DeviceID, record.Channel, record, 1);
        list->onSearchStateChanged(false);
        CExportRecorder::ClearCalls();
    }

    // Row i shows the record with index i, which lets the tests use one number for the row and for
    // its reports.
    void searchFiles(int count)
    {
        std::vector<Tesra_RecordInfo> records;
        for (int i = 0; i < count; ++i)
            records.push_back(makeRecord(i));
        search(records);
    }

    // Button 0 is the file download and button 1 the time download. The result is null for a row
    // without the widget, so callers that use it directly need an existing row.
    QAbstractButton *button(int row, int which) const
    {
        QWidget *cell = list->table()->indexWidget(list->model()->index(row, CPlaybackRecordList::OperationColumn));
        const QList<QToolButton *> buttons = cell ? cell->findChildren<QToolButton *>() : QList<QToolButton *>();
        return which < buttons.size() ? buttons.at(which) : nullptr;
    }
    QString fileTip(int row) const { return button(row, 0)->toolTip(); }
    // A QIcon does not tell which file it came from, so the icon is compared through the button's
    // "iconFile" property.
    QString timeIcon(int row) const { return button(row, 1)->property("iconFile").toString(); }
    QStandardItem *item(int row) const { return list->model()->item(row, 0); }
    // The tests meet -1 here for a row without a download, also after a cancel or a failure.
    int fileState(int row) const { return item(row)->data(CPlaybackRecordList::FileDownloadStateRole).toInt(); }

    // Reading also clears the text. A second call therefore gives an empty string unless a new
    // toast came in between, which is how silence is tested.
    static QString takeToast()
    {
        const QString text = FancyMessageBox::instance()->text();
        FancyMessageBox::instance()->setText(QString());
        return text;
    }

    // The file names of the started file downloads, in order.
    static QStringList startedFiles()
    {
        QStringList names;
        for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_StartDownloadRecordFile")) {
            Tesra_RecordInfo record;
            // The recorder keeps the record as raw bytes, so it is copied into a real structure
            // before its fields are read.
            std::memcpy(&record, call.bytes.data(), sizeof record);
            names << QString::fromLatin1(record.FileName);
        }
        return names;
    }

    // The library's reports, as its event callback raises them.
    void progress(int index, long perMille, const QByteArray &localPath = "/dl/a.h265x", int handle = 11)
    {
        // The event carries pointers as integers. The name needs a local variable so that its
        // buffer lives until raise() returns. A perMille of 1000 means the file is complete.
        const QByteArray name = fileNameOf(index);
        raise(3, 10, kDevice, kChannel, handle, reinterpret_cast<intptr_t>(name.constData()),
            reinterpret_cast<intptr_t>(localPath.constData()), perMille);
    }
    void ended(int index, int state = -2)
    {
        // The end comes with the library's 416-byte entry of the file, its
        // name at byte 28.
        QByteArray entry(416, '\0');
        // The replaced length equals the inserted one, so the entry keeps its 416 bytes.
        // "rec_0.h264" fills bytes 28 to 37, and the zero after it ends the string.
        entry.replace(28, qMin(fileNameOf(index).size(), 107), fileNameOf(index).left(107));
        // State -2 is the ordinary end and says nothing about success: the list judges that by
        // whether 1000 per mille was reported before. State -1 is a refusal.
        raise(3, 12, kDevice, kChannel, state, reinterpret_cast<intptr_t>(entry.constData()));
    }
    void spanProgress(int index, long perMille, const QByteArray &localPath)
    {
        // Span reports have their own event, 11 instead of 10, but the same layout as those of a
        // file download.
        const QByteArray name = fileNameOf(index);
        raise(3, 11, kDevice, kChannel, 21, reinterpret_cast<intptr_t>(name.constData()),
            reinterpret_cast<intptr_t>(localPath.constData()), perMille);
    }
    void spanEnded(int index, int state)
    {
        // Unlike ended(), the end of a span carries a plain name and not the 416-byte entry.
        const QByteArray name = fileNameOf(index);
        raise(3, 13, kDevice, kChannel, state, reinterpret_cast<intptr_t>(name.constData()));
    }

    // Answers the next question box with its button `index`.
    static void answerQuestion(int index)
    {
        // Button 0 confirms the question and button 1 declines it. Call this before the click that
        // raises the box.
        whenModal<CMessageBox>([index](CMessageBox *box) { box->buttons().at(index)->click(); });
    }

    // Clicks the row's "Time Download" and accepts the span dialog with the
    // record's begin and begin + seconds.
    void downloadSpan(int row, int seconds)
    {
        // The handler must be in place before the click, which opens the dialog. The end is
        // counted from the dialog's own begin time, so the span starts where the record starts.
        whenModal<CDownloadByTimeDialog>([seconds](CDownloadByTimeDialog *dialog) {
            dialog->endEdit()->setDateTime(dialog->beginTime().addSecs(seconds));
            dialog->downloadButton()->click();
        });
        button(row, 1)->click();
    }

    std::unique_ptr<CPlaybackRecordList> list;
    ShownFiles shown;
};

} // namespace

TEST_F(PlaybackDownloadTest, FileDownloadsRunOneAtATimeFromTheQueue)
{
    searchFiles(3);
    // No report arrives between the clicks, so the first row starts and the other two have to
    // wait.
    for (int row = 0; row < 3; ++row)
        button(row, 0)->click();
    EXPECT_EQ(startedFiles(), QStringList { "rec_0.h264" });
    // The queue holds row numbers, and the running row is not among them.
    EXPECT_EQ(list->downloadQueue(), QList<int>({ 1, 2 }));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(fileTip(row), "Cancel Download") << row;

    progress(0, 400);
    // The length cell carries the same per mille value as the report, here 400.
    EXPECT_EQ(list->model()->item(0, CPlaybackRecordList::LengthColumn)->data(32).toInt(), 400);
    // The button changes with the report of 1000, but the next download starts only with the end
    // event that follows.
    progress(0, 1000);
    EXPECT_EQ(fileTip(0), "Go to File");
    ended(0);
    EXPECT_EQ(startedFiles(), QStringList({ "rec_0.h264", "rec_1.h264" }));
    EXPECT_NE(takeToast(), "Download Finished") << "the queue goes on silently";
    EXPECT_TRUE(list->isDownloading());

    // The end of row 1 starts row 2, and the end of row 2 finds the queue empty. Only then does
    // the finished toast appear and the list turn idle.
    for (int index : { 1, 2 }) {
        progress(index, 1000, QStringLiteral("/dl/%1.h265x").arg(index).toLatin1());
        ended(index);
    }
    EXPECT_EQ(startedFiles().size(), 3);
    EXPECT_EQ(takeToast(), "Download Finished");
    EXPECT_FALSE(list->isDownloading());

    // The path shown is the one the progress reports named, not one built from the record's name.
    button(0, 0)->click();
    EXPECT_EQ(shown.paths(), QStringList { "/dl/a.h265x" });
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_ChangedRecordFormatFromH264ToAVI"), 0u)
        << "the download format asks for no copy";
}

TEST_F(PlaybackDownloadTest, CancellingAQueuedRowRemovesOnlyIt)
{
    searchFiles(3);
    for (int row = 0; row < 3; ++row)
        button(row, 0)->click();
    // Row 0 runs and rows 1 and 2 wait. Confirming the cancel of row 1 must shrink the queue from
    // 1, 2 to 2.
    answerQuestion(0);
    button(1, 0)->click();
    EXPECT_EQ(list->downloadQueue(), QList<int> { 2 });
    EXPECT_EQ(fileTip(1), "Download");
    EXPECT_EQ(fileState(1), -1);
    EXPECT_EQ(fileTip(2), "Cancel Download");
    EXPECT_TRUE(list->isDownloading());
    // A queued row has no transfer yet, so the library must not be asked to stop one.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopDownloadRecordFile"), 0u);

    // "No" keeps the row queued.
    answerQuestion(1);
    button(2, 0)->click();
    EXPECT_EQ(list->downloadQueue(), QList<int> { 2 });

    // When row 0 ends, row 2 starts directly, since the cancelled row 1 has left the queue.
    progress(0, 1000);
    ended(0);
    EXPECT_EQ(startedFiles(), QStringList({ "rec_0.h264", "rec_2.h264" }));
}

TEST_F(PlaybackDownloadTest, CancellingARunningDownloadGoesThroughTheLibrary)
{
    searchFiles(2);
    button(0, 0)->click();
    // The list learns the transfer's handle from a progress report, and 42 is what the stop call
    // must pass on.
    progress(0, 300, "/dl/a.h265x", 42);
    answerQuestion(0);
    button(0, 0)->click();
    EXPECT_EQ(only("Tesra_Client_StopDownloadRecordFile").args, std::vector<long long> { 42 });
    EXPECT_EQ(fileTip(0), "Cancel Download") << "the row changes at the library's end";
    // The end arrives at 300 of 1000, so it counts as a failure and the row returns to "Download"
    // with progress 0.
    ended(0);
    EXPECT_EQ(takeToast(), "Download Failed");
    EXPECT_EQ(fileTip(0), "Download");
    EXPECT_EQ(item(0)->data(CPlaybackRecordList::ProgressRole).toInt(), 0);
    EXPECT_FALSE(list->isDownloading());
}

// Mend: a started download cancelled before its first report is stopped in
// the library once a report names its handle, and its end is no failure.
TEST_F(PlaybackDownloadTest, CancellingAStartedDownloadWithoutProgressStopsTheTransfer)
{
    searchFiles(3);
    button(0, 0)->click();
    // No report has come yet, so the list has no handle to stop. The row turns idle at once and
    // the stop is left for later.
    answerQuestion(0);
    button(0, 0)->click();
    EXPECT_EQ(fileTip(0), "Download");
    EXPECT_FALSE(list->isDownloading()) << "nothing else waits";

    // The first report brings handle 57 and with it the stop call. The second must neither stop
    // again nor move the row's progress.
    progress(0, 0, "/dl/a.h265x", 57);
    progress(0, 100, "/dl/a.h265x", 57);
    EXPECT_EQ(only("Tesra_Client_StopDownloadRecordFile").args, std::vector<long long> { 57 });
    EXPECT_EQ(item(0)->data(CPlaybackRecordList::ProgressRole).toInt(), 0) << "its reports no longer show";
    // This end belongs to a transfer the user gave up, so it passes without a toast.
    ended(0);
    EXPECT_EQ(takeToast(), "");

    // With others queued, the next starts when the cancelled transfer ends.
    button(1, 0)->click();
    button(2, 0)->click();
    answerQuestion(0);
    // Row 1 is cancelled before its first report while row 2 waits. The list stays busy and row 2
    // does not start yet, because the library still runs the transfer of row 1.
    button(1, 0)->click();
    EXPECT_TRUE(list->isDownloading());
    EXPECT_EQ(startedFiles(), QStringList({ "rec_0.h264", "rec_1.h264" }));
    progress(1, 10, "/dl/b.h265x", 58);
    ended(1);
    EXPECT_EQ(startedFiles(), QStringList({ "rec_0.h264", "rec_1.h264", "rec_2.h264" }));
    EXPECT_EQ(takeToast(), "");
}

TEST_F(PlaybackDownloadTest, EndsBeforeTheLastReportAndRefusals)
{
    searchFiles(2);
    button(0, 0)->click();
    // The last report stands at 500, so the end that follows is a failure and the bar goes back to
    // 0.
    progress(0, 500);
    ended(0);
    EXPECT_EQ(takeToast(), "Download Failed");
    EXPECT_EQ(fileState(0), -1);
    EXPECT_EQ(fileTip(0), "Download");
    EXPECT_EQ(list->model()->item(0, CPlaybackRecordList::LengthColumn)->data(32).toInt(), 0);
    EXPECT_FALSE(list->isDownloading());

    button(1, 0)->click();
    // A refusal, state -1, comes without progress and has its own toast, but the row turns idle
    // just as after a failure.
    ended(1, -1);
    EXPECT_EQ(takeToast(), "The current channel is being downloaded, please waiting!");
    EXPECT_EQ(fileTip(1), "Download");
    EXPECT_FALSE(list->isDownloading());
}

// Mend: a queued download that fails to start turns idle with a toast and
// the next is tried, so the list never stays busy without a transfer.
TEST_F(PlaybackDownloadTest, AQueuedStartThatFailsFreesItsRow)
{
    searchFiles(3);
    for (int row = 0; row < 3; ++row)
        button(row, 0)->click();
    // Set after row 0 has started, so only the starts from the queue fail.
    CExportRecorder::SetResult("Tesra_Client_StartDownloadRecordFile", 0);
    progress(0, 1000);
    ended(0);
    // The recorder also counts attempts that fail: one started file and two refused ones make 3.
    // The end of row 0 alone must work through the whole queue.
    EXPECT_EQ(startedFiles().size(), 3);
    EXPECT_EQ(fileTip(1), "Download");
    EXPECT_EQ(fileTip(2), "Download");
    EXPECT_TRUE(list->downloadQueue().isEmpty());
    EXPECT_FALSE(list->isDownloading());
    EXPECT_EQ(takeToast(), "Download Failed");

    // A first start that fails leaves the row idle, silently.
    button(1, 0)->click();
    EXPECT_EQ(fileTip(1), "Download");
    EXPECT_FALSE(list->isDownloading());
    EXPECT_EQ(takeToast(), "");
}

TEST_F(PlaybackDownloadTest, FinishedH265xDownloadsBecomeAvi)
{
    // The format is set before the download finishes, because the report of 1000 per mille asks
    // for the copy.
    CMainIni::setPlaybackDownFormat(1);
    searchFiles(2);
    button(0, 0)->click();
    progress(0, 1000, "/dl/Gate_2_2024.h265x");
    // The conversion is requested before the end event is raised. The copy keeps folder and stem,
    // and only ".h265x" becomes ".avi".
    const ExportCall conversion = only("Tesra_Client_ChangedRecordFormatFromH264ToAVI");
    EXPECT_EQ(conversion.text, "/dl/Gate_2_2024.h265x");
    EXPECT_EQ(conversion.text2, "/dl/Gate_2_2024.avi");
    EXPECT_EQ(conversion.args, std::vector<long long> { 1 });
    ended(0);
    button(0, 0)->click();
    // "Go to File" leads to the copy and no longer to the stream file.
    EXPECT_EQ(shown.paths(), QStringList { "/dl/Gate_2_2024.avi" });

    CExportRecorder::ClearCalls();
    button(1, 0)->click();
    // A finished ".h264" file is not converted, even with AVI asked for. The calls were cleared
    // above, so the count concerns this row alone.
    progress(1, 1000, "/dl/other.h264");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_ChangedRecordFormatFromH264ToAVI"), 0u);
}

TEST_F(PlaybackDownloadTest, SelectedRowsAndLocalFiles)
{
    std::vector<Tesra_RecordInfo> records { makeRecord(0), makeRecord(1), makeRecord(2) };
    search(records);
    // No row is checked yet, so the request ends in a toast and starts nothing.
    list->onDownloadBySelect();
    EXPECT_EQ(takeToast(), "Please select a record file!");

    button(1, 0)->click(); // running
    // The number is a Qt check state: 2 is Qt::Checked, and the 0 used further down is
    // Qt::Unchecked.
    list->onSelectAllChanged(2);
    list->onDownloadBySelect();
    // The second request must not queue rows 0 and 2 again.
    list->onDownloadBySelect();
    EXPECT_EQ(startedFiles(), QStringList { "rec_1.h264" });
    EXPECT_EQ(list->downloadQueue(), QList<int>({ 0, 2 })) << "queued once, the running row skipped";
    list->onSelectAllChanged(0);
    EXPECT_EQ(item(0)->checkState(), Qt::Unchecked);

    // A local record's button shows the file itself.
    list->onGetRecordSource(1);
    // A local record's FileName is the full path on disk, so the button can show it without any
    // download.
    Tesra_RecordInfo local = makeRecord(5, 3, 60, 0);
    std::strcpy(local.FileName, "/disk/Records/Local Records/a.h264");
    search({ local });
    button(0, 0)->click();
    EXPECT_EQ(shown.paths(), QStringList { "/disk/Records/Local Records/a.h264" });
}

TEST_F(PlaybackDownloadTest, APictureFetchEndsInItsPicture)
{
    // Type 10 with no duration is a picture. A double click fetches it through the same file
    // download reports, but its end emits playPicture instead of changing the row or showing a
    // toast.
    search({ makeRecord(0, 10, 0) });
    QSignalSpy pictures(list.get(), &CPlaybackRecordList::playPicture);
    list->onDoubleClickedRow(list->model()->index(0, 0));
    ASSERT_TRUE(list->isDownloading());
    progress(0, 1000, "/dl/Temp.jpg");
    ended(0);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_FALSE(list->isDownloading());
    EXPECT_EQ(fileTip(0), "Download") << "a fetch leaves the row as it was";
    EXPECT_NE(takeToast(), "Download Finished");
}

TEST_F(PlaybackDownloadTest, ATimeSpanDownloadsAndItsFileIsRenamed)
{
    QTemporaryDir temp;
    // A ".h264" in the folder's name is not the file's extension.
    const QString folder = temp.path() + "/x.h264";
    ASSERT_TRUE(QDir().mkpath(folder));
    CExportRecorder::SetDownloadPath(folder.toStdString());
    searchFiles(1);

    downloadSpan(0, 1000);
    // The call takes its span as a raw structure, so the size is checked before the copy. Begin
    // and end are the record's begin and 1000 seconds after it, while Text still names the whole
    // record.
    const ExportCall call = only("Tesra_Client_DownloadByTime");
    Tesra_TimeRecordInfo span;
    ASSERT_EQ(call.bytes.size(), sizeof span);
    std::memcpy(&span, call.bytes.data(), sizeof span);
    EXPECT_EQ(span.DeviceID, kDevice);
    EXPECT_EQ(span.Channel, kChannel);
    EXPECT_EQ(span.Ext8[0], 3);
    EXPECT_EQ(span.BeginTime, kBegin);
    EXPECT_EQ(span.EndTime, kBegin + 1000);
    EXPECT_STREQ(span.Text, "rec_0.h264");
    EXPECT_TRUE(list->isDownloading());

    // A quarter of the record: 100 per mille is step 7 of 16.
    spanProgress(0, 100, (folder + "/Gate_span.h264").toUtf8());
    EXPECT_EQ(timeIcon(0), "/icons/TimeDownload7.png");
    // A click during the span gives a toast instead of a second dialog, so no modal handler is set
    // here.
    button(0, 1)->click();
    EXPECT_EQ(takeToast(), "the record is downloading, please wait a moment");

    // The recording library writes no files, so the test creates the one to be renamed. It is
    // closed before the report of 1000 per mille.
    QFile written(folder + "/Gate_span.h264");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    spanProgress(0, 1000, (folder + "/Gate_span.h264").toUtf8());
    spanEnded(0, -2);
    EXPECT_EQ(timeIcon(0), "/icons/flag.png");
    EXPECT_FALSE(list->isDownloading());
    // The rename need not be done when the end event returns, hence the wait of up to 2 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder + "/Gate_span.h265x"); }, 2000));
    EXPECT_FALSE(QFile::exists(folder + "/Gate_span.h264"));
    // A replacement of ".h264" over the whole path would have hit the folder "x.h264" too.
    EXPECT_TRUE(QDir(folder).exists());

    // After a finished span the button opens this dialog instead of the one that asks for times.
    whenModal<CDownloadByTimeFinishedDialog>([](CDownloadByTimeFinishedDialog *d) { d->openFileButton()->click(); });
    button(0, 1)->click();
    EXPECT_EQ(shown.paths(), QStringList { folder + "/Gate_span.h265x" });

    // "Continue download" asks for a further span of the same record.
    CExportRecorder::ClearCalls();
    // One click leads through two dialogs in turn, so both handlers are set beforehand. Each is
    // tied to its dialog's type.
    whenModal<CDownloadByTimeFinishedDialog>([](CDownloadByTimeFinishedDialog *d) { d->continueButton()->click(); });
    whenModal<CDownloadByTimeDialog>([](CDownloadByTimeDialog *d) { d->downloadButton()->click(); });
    button(0, 1)->click();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_DownloadByTime"), 1u);
}

// Mend: the rename works on the file's name only, inside the download folder,
// whatever path the device reports; with AVI asked for, the copy is named.
TEST_F(PlaybackDownloadTest, ASpanFileNamedOutsideTheFolderStaysWhereItIs)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/download";
    ASSERT_TRUE(QDir().mkpath(folder));
    CExportRecorder::SetDownloadPath(folder.toStdString());
    CMainIni::setPlaybackDownFormat(1);
    // Two files share the name, one beside the download folder and one in it, so the test can tell
    // which of them was renamed.
    for (const QString &path : { temp.path() + "/evil.h264", folder + "/evil.h264" }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    searchFiles(1);
    downloadSpan(0, 600);
    // The reported path climbs out of the folder to the first file. Only "evil.h264" is taken from
    // it, so the file in the folder becomes "evil.h265x" and the outer one keeps its name.
    spanProgress(0, 1000, (folder + "/../evil.h264").toUtf8());
    // The conversion follows the rename, since its source is the ".h265x" name. The wait for the
    // call therefore covers both steps.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return CExportRecorder::CountOf("Tesra_Client_ChangedRecordFormatFromH264ToAVI") == 1; }, 2000));
    EXPECT_TRUE(QFile::exists(temp.path() + "/evil.h264"));
    EXPECT_TRUE(QFile::exists(folder + "/evil.h265x"));
    const ExportCall conversion = only("Tesra_Client_ChangedRecordFormatFromH264ToAVI");
    EXPECT_EQ(QString::fromStdString(conversion.text), folder + "/evil.h265x");
    EXPECT_EQ(QString::fromStdString(conversion.text2), folder + "/evil.avi");
    // The row keeps the name of the copy, without its folder.
    EXPECT_EQ(item(0)->data(CPlaybackRecordList::TimeFileNameRole).toString(), "evil.avi");
}

// Mend: a span that cannot start leaves its row idle with a toast.
TEST_F(PlaybackDownloadTest, ASpanThatCannotStartLeavesItsRowIdle)
{
    searchFiles(1);
    // A result of 0 means the library did not start the span, so no report will come to free the
    // row.
    CExportRecorder::SetResult("Tesra_Client_DownloadByTime", 0);
    downloadSpan(0, 600);
    EXPECT_EQ(takeToast(), "Download Failed");
    EXPECT_EQ(item(0)->data(CPlaybackRecordList::TimeDownloadStateRole).toInt(), 0);
    EXPECT_FALSE(list->isDownloading());

    // A refusal by the library turns the running span idle again.
    CExportRecorder::SetResult("Tesra_Client_DownloadByTime", 1);
    downloadSpan(0, 600);
    spanProgress(0, 20, "/dl/s.h264");
    // Progress of 20 has already changed the row, so the refusal must also put back the icon and
    // the tooltip.
    spanEnded(0, -1);
    EXPECT_EQ(takeToast(), "The current channel is being downloaded, please waiting!");
    EXPECT_EQ(timeIcon(0), "/icons/TimeDownload.png");
    EXPECT_EQ(button(0, 1)->toolTip(), "Download");
    EXPECT_FALSE(list->isDownloading());
}

TEST_F(PlaybackDownloadTest, FileDownloadsWaitForARunningSpan)
{
    searchFiles(2);
    downloadSpan(0, 600);
    // Spans and files share one transfer at a time: the click only queues row 1 although no file
    // download runs.
    button(1, 0)->click();
    EXPECT_EQ(list->downloadQueue(), QList<int> { 1 });
    EXPECT_TRUE(startedFiles().isEmpty());
    // The report of 1000 per mille is enough to start the queue. No end event is raised here.
    spanProgress(0, 1000, "/dl/s.h264");
    EXPECT_EQ(startedFiles(), QStringList { "rec_1.h264" }) << "the queue starts when the span ends";
}

// The progress reaches the bar that the length cell paints.
TEST_F(PlaybackDownloadTest, TheRowsBarShowsTheProgress)
{
    searchFiles(1);
    // The list must be shown, and wide enough for the length column to lie inside the viewport, or
    // the grabbed image would not contain the bar.
    list->resize(1100, 200);
    list->show();
    // Counts only pixels of exactly Qt::green, so a bar painted in another shade would count as
    // none.
    auto greenPixels = [this] {
        const QImage image = list->table()->viewport()->grab().toImage();
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                green += image.pixelColor(x, y) == QColor(Qt::green);
        }
        return green;
    };
    button(0, 0)->click();
    // Nothing else in the table is green. Without this check the count after the report would
    // prove little.
    EXPECT_EQ(greenPixels(), 0);
    progress(0, 500);
    EXPECT_GT(greenPixels(), 0);
}

// Without a session bus "Go to File" opens the file's folder, and never runs
// anything through a shell.
TEST_F(PlaybackDownloadTest, WithoutAFileManagerTheFolderOpens)
{
    // Takes away the replacement that records shown paths, so that showFile() goes its own way to
    // the desktop.
    CFileLocator::setShower(nullptr);
    // Both variables are removed, since a client can also find the session bus through the runtime
    // directory. The old values are kept and put back, because the environment belongs to the
    // whole test process.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // A shell would split this name at the blank and the semicolon and expand "$(x)". The expected
    // URL is just the parent folder, "/records/download".
    CFileLocator::showFile(QStringLiteral("/records/download/a b;$(x).avi"));
    // The handler refers to a local object, so it is removed before the test returns.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(catcher.urls, QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/records/download")) });
}

#include "PlaybackDownloadTest.moc"
