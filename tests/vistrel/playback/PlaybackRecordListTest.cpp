// The record file list over the recording stand-in of the library: results
// and their paging, the row texts and buttons, search errors, double clicks
// and the page's playback operations.
#include "operations/OperationsTestSupport.h"
#include "playback/CPlaybackRecordList.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

constexpr int kDevice = 7;
constexpr int64_t kBegin = 1700000000;

// Builds record number `index`: starts lie 100 seconds apart and the file name carries the number,
// so a row can be traced to its record. `onDevice` goes into Stream, which decides the unit of the
// size: with 0 the value counts as KiB, with 1 as bytes. The default 2048 on a device therefore
// reads as 2KB.
Tesra_RecordInfo makeRecord(int type, int64_t seconds = 60, int sizeKb = 2048, int onDevice = 1, int index = 0)
{
    Tesra_RecordInfo record {};
    record.DeviceID = kDevice;
    record.Channel = 1;
    record.Stream = onDevice;
    record.RecordType = type;
    record.FileSize = sizeKb;
    // Three different values, so that a mix-up of these fields on the way through a row and back
    // into a signal would show.
    record.Ext8 = 8;
    record.Ext24 = 24;
    record.Ext32 = 32;
    std::snprintf(record.FileName, sizeof record.FileName, "rec_%d.h264", index);
    record.BeginTime = kBegin + index * 100;
    // A negative length puts the end before the begin, which the length texts use as an edge case.
    record.EndTime = record.BeginTime + seconds;
    return record;
}

class PlaybackRecordListTest : public OperationsTest
{
protected:
    // The device is registered before the list is used, because rows and toasts show its name
    // "Gate".
    void SetUp() override
    {
        OperationsTest::SetUp();
        addDevice(kDevice, 4, "Gate");
        list = std::make_unique<CPlaybackRecordList>(256);
    }

    // The list is destroyed while the base fixture is still set up.
    void TearDown() override
    {
        list.reset();
        OperationsTest::TearDown();
    }

    // One search: its start, the results and its end.
    void search(const std::vector<Tesra_RecordInfo> &records)
    {
        // Clearing first keeps the results of an earlier search out of the counts. The closing
        // state change is what enables the table and the paging again.
        list->onClearRecordList();
        list->onSearchStateChanged(true);
        for (const Tesra_RecordInfo &record : records)
            list->onRecordSearched(record.DeviceID, record.Channel, record, 1);
        list->onSearchStateChanged(false);
    }

    // Records are numbered from 0, so with pages of twenty the file rec_20.h264 is the first row
    // of the second page.
    void searchCount(int count, int type = 3)
    {
        std::vector<Tesra_RecordInfo> records;
        for (int i = 0; i < count; ++i)
            records.push_back(makeRecord(type, 60, 2048, 1, i));
        search(records);
    }

    // The row and column must exist: the model's item() gives null for a missing one, and it is
    // used unchecked here.
    QString cell(int row, int column) const { return list->model()->item(row, column)->text(); }
    QString toast() const { return FancyMessageBox::instance()->text(); }
    QString pageText() const { return list->pageLabel()->text(); }

    // The tool tips of a row's buttons.
    QStringList buttons(int row) const
    {
        // Stays empty both for a row without a button widget and for a widget without buttons, so
        // an empty list does not tell the two apart.
        QStringList tips;
        QWidget *cellWidget
            = list->table()->indexWidget(list->model()->index(row, CPlaybackRecordList::OperationColumn));
        if (!cellWidget)
            return tips;
        for (QToolButton *button : cellWidget->findChildren<QToolButton *>())
            tips << button->toolTip();
        return tips;
    }

    std::unique_ptr<CPlaybackRecordList> list;
};

} // namespace

// Forty-five records make pages of 20, 20 and 5. The table and the page bar stay disabled from the
// start of the search to its end, and the buttons then follow the current page.
TEST_F(PlaybackRecordListTest, PagesOfTwentyAfterTheSearchEnds)
{
    list->onClearRecordList();
    list->onSearchStateChanged(true);
    EXPECT_FALSE(list->table()->isEnabled());
    EXPECT_FALSE(list->pageBar()->isEnabled());
    for (int i = 0; i < 45; ++i) {
        const Tesra_RecordInfo record = makeRecord(3, 60, 2048, 1, i);
        list->onRecordSearched(kDevice, 1, record, 1);
    }
    list->onRecordSearched(kDevice, 1, Tesra_RecordInfo {}, -2);
    list->onSearchStateChanged(false);
    EXPECT_TRUE(list->table()->isEnabled());

    EXPECT_EQ(list->totalLabel()->text(), "Total 45Records");
    EXPECT_EQ(pageText(), "1/3");
    EXPECT_EQ(list->model()->rowCount(), 20);
    EXPECT_FALSE(list->previousButton()->isEnabled());
    EXPECT_TRUE(list->nextButton()->isEnabled());

    list->nextButton()->click();
    list->nextButton()->click();
    EXPECT_EQ(pageText(), "3/3");
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(cell(0, 0), "Gate");
    // The third page starts at record 40, so its row 4 is record 44, the last one.
    EXPECT_EQ(list->model()->item(4, 0)->data(CPlaybackRecordList::FileNameRole).toString(), "rec_44.h264");
    EXPECT_FALSE(list->nextButton()->isEnabled());
    EXPECT_TRUE(list->previousButton()->isEnabled());

    list->previousButton()->click();
    EXPECT_EQ(pageText(), "2/3");

    list->pageSizeBox()->setCurrentIndex(4); // 100 rows
    // All 45 records fit on one page of 100, so the current page drops from 2 to 1 as well.
    EXPECT_EQ(pageText(), "1/1");
    EXPECT_EQ(list->model()->rowCount(), 45);
}

// A day's search arrives in pages over seconds: the first page is listed as
// its results come, and the end of the search keeps those rows (their
// selection and download marks) instead of building them again.
TEST_F(PlaybackRecordListTest, FirstPageShowsWhileTheSearchRuns)
{
    list->onClearRecordList();
    list->onSearchStateChanged(true);
    for (int i = 0; i < 3; ++i)
        list->onRecordSearched(kDevice, 1, makeRecord(3, 60, 2048, 1, i), 1);
    ASSERT_EQ(list->model()->rowCount(), 3) << "the first results are listed at once";
    EXPECT_EQ(list->model()->item(2, 0)->data(CPlaybackRecordList::FileNameRole).toString(), "rec_2.h264");
    EXPECT_EQ(list->totalLabel()->text(), "Total 3Records");
    EXPECT_FALSE(list->pageBar()->isEnabled()) << "paging waits for the end";

    // Records 3 to 44 arrive now. Rows stop at 20 while the total goes on counting to 45.
    for (int i = 3; i < 45; ++i)
        list->onRecordSearched(kDevice, 1, makeRecord(3, 60, 2048, 1, i), 1);
    ASSERT_EQ(list->model()->rowCount(), 20) << "one page, not more";
    EXPECT_EQ(list->model()->item(19, 0)->data(CPlaybackRecordList::FileNameRole).toString(), "rec_19.h264");
    EXPECT_EQ(list->totalLabel()->text(), "Total 45Records");

    // The item's address is kept to tell a row that stayed from one rebuilt with the same texts.
    // The download mark and the selection are set before the search ends, as they would be lost
    // with a rebuilt row.
    QStandardItem *kept = list->model()->item(4, 0);
    kept->setData(1, CPlaybackRecordList::FileDownloadStateRole);
    list->table()->selectRow(4);
    list->onRecordSearched(kDevice, 1, Tesra_RecordInfo {}, -2);
    list->onSearchStateChanged(false);
    EXPECT_EQ(list->model()->item(4, 0), kept) << "the rows shown are not rebuilt";
    EXPECT_EQ(kept->data(CPlaybackRecordList::FileDownloadStateRole).toInt(), 1);
    ASSERT_EQ(list->table()->selectionModel()->selectedRows().size(), 1);
    // The selection must still be on the same row, not merely on some row.
    EXPECT_EQ(list->table()->selectionModel()->selectedRows().first().row(), 4);
    EXPECT_EQ(list->model()->rowCount(), 20);
    EXPECT_EQ(pageText(), "1/3");
    EXPECT_TRUE(list->nextButton()->isEnabled());
}

TEST_F(PlaybackRecordListTest, NoResultsMakeNoPage)
{
    // With no results the label reads 0/0 and not 1/1, and both page buttons stay off.
    search({});
    EXPECT_EQ(list->totalLabel()->text(), "Total 0Records");
    EXPECT_EQ(pageText(), "0/0");
    EXPECT_FALSE(list->previousButton()->isEnabled());
    EXPECT_FALSE(list->nextButton()->isEnabled());

    // A new page size with nothing found still shows no page.
    list->pageSizeBox()->setCurrentIndex(0);
    EXPECT_EQ(pageText(), "0/0");
}

// Numbers past the end land on the last page; zero and an empty field land on the first. The cases
// run in sequence, each from the page the one before it left: the empty field is tried on page 2,
// so going to page 1 is a real move.
TEST_F(PlaybackRecordListTest, GoClampsToThePagesThere)
{
    searchCount(45);
    const struct
    {
        const char *typed;
        const char *page;
    } cases[] = { { "99", "3/3" }, { "0", "1/3" }, { "2", "2/3" }, { "", "1/3" }, { "3", "3/3" } };
    for (const auto &c : cases) {
        list->pageEdit()->setText(c.typed);
        list->goButton()->click();
        EXPECT_EQ(pageText(), c.page) << c.typed;
        // The field is emptied after each jump, whether or not the number was in range.
        EXPECT_TRUE(list->pageEdit()->text().isEmpty());
    }
}

TEST_F(PlaybackRecordListTest, RecordLengthTexts)
{
    // Local files: the library gives their size in KiB.
    const struct
    {
        // Type 9 is a picture: its text is the size alone, without a length of time.
        int type;
        // Parts that are zero are left out: 5400 seconds give hours and minutes, 3600 just hours.
        // A negative length is shown as 0 seconds.
        int64_t seconds;
        // The larger unit starts above 1024, not at it: 1024 KiB stays "1024KB" and 1048576 KiB
        // stays "1024.0MB", while 1572864 / 1048576 gives "1.5GB".
        int sizeKb;
        // With a size of 0 the size part is missing but the space after the length remains.
        const char *text;
    } cases[] = {
        { 3, 5400, 2048, "1Hours30Minutes 2.0MB" },
        { 3, 3600, 2048, "1Hours 2.0MB" },
        { 3, 59, 2048, "59Seconds 2.0MB" },
        { 3, 600, 0, "10Minutes " },
        { 3, 60, 1024, "1Minutes 1024KB" },
        { 3, 60, 1048576, "1Minutes 1024.0MB" },
        { 3, 60, 1572864, "1Minutes 1.5GB" },
        { 9, 60, 500, "500KB" },
        { 3, -30, 10, "0Seconds 10KB" },
    };
    // The last argument, 0, makes these records local, so the sizes are taken as KiB.
    for (const auto &c : cases)
        EXPECT_EQ(CPlaybackRecordList::recordLengthText(makeRecord(c.type, c.seconds, c.sizeKb, 0)), c.text)
            << c.seconds << " " << c.sizeKb;

    // Files on a device: the devices give their size in bytes (the library
    // hands the same value back to seek in them), up to 4 GiB.
    const struct
    {
        int type;
        // Unsigned, as the sizes go past the range of a signed 32-bit number. The steps work as
        // for local files but begin at bytes: 1000 stays "1000B", 2048 is "2KB", and 1048576 is
        // still "1024KB".
        uint32_t bytes;
        const char *text;
    } deviceCases[] = {
        { 3, 4299161, "1Minutes 4.1MB" },
        { 3, 2097152, "1Minutes 2.0MB" },
        { 3, 1048576, "1Minutes 1024KB" },
        { 3, 2048, "1Minutes 2KB" },
        { 3, 1000, "1Minutes 1000B" },
        { 3, 0, "1Minutes " },
        { 3, 1610612736u, "1Minutes 1.5GB" },
        { 3, 3221225472u, "1Minutes 3.0GB" },
        { 9, 512000, "500KB" },
    };
    for (const auto &c : deviceCases) {
        Tesra_RecordInfo record = makeRecord(c.type, 60, 0, 1);
        // The field is signed, so 3221225472 is stored as -1073741824. It has to be read back as
        // unsigned to give 3.0GB.
        record.FileSize = int32_t(c.bytes);
        EXPECT_EQ(CPlaybackRecordList::recordLengthText(record), c.text) << c.bytes;
    }

    // The same rule seen through a listed row: 4299161 / 1048576 is about 4.1, and 5400 seconds
    // give one hour and thirty minutes.
    Tesra_RecordInfo shown = makeRecord(3, 5400, 0, 1);
    shown.FileSize = 4299161;
    search({ shown });
    EXPECT_EQ(cell(0, CPlaybackRecordList::LengthColumn), "1Hours30Minutes 4.1MB");
    EXPECT_EQ(cell(0, CPlaybackRecordList::BeginTimeColumn),
        QDateTime::fromSecsSinceEpoch(kBegin).toString("yyyy-MM-dd,hh:mm:ss"));
    EXPECT_EQ(cell(0, CPlaybackRecordList::RecordTypeColumn), "Regular");
}

// Toasts depend on the result code, on the record type being searched and on the device's vendor.
// With vendor 2, the codes tried here both give the same "does not support" text in place of their
// own.
TEST_F(PlaybackRecordListTest, SearchErrorsShowTheirToast)
{
    Tesra_DeviceInfo hik;
    Tesra_InitDeviceInfo(&hik);
    hik.DeviceID = 9;
    hik.Vendor = 2;
    std::strcpy(hik.Name, "Hik");
    CExportRecorder::AddDevice(hik);

    const struct
    {
        // Channels count from 0 here and from 1 in the toast, so channel 2 reads "channel:3".
        // Record type 9 changes "file" to "picture".
        int device, channel, result, recordType;
        QString text;
    } cases[] = {
        { kDevice, 0, -1, 3, "Gatechannel:1no record file" },
        { kDevice, 2, -1, 9, "Gatechannel:3no record picture" },
        { kDevice, 0, -3, 3, "Hard disk sleep and wake up, please try again later" },
        { kDevice, 0, -4, 3, "The device does not support substream playback" },
        { kDevice, 0, -25, 3, "Function does not support" },
        { kDevice, 0, -5, 3, CGlobalLogic::errorText(-5) },
        { 9, 0, -1, 3, "Function does not support" },
        { 9, 0, -3, 3, "Function does not support" },
    };
    for (const auto &c : cases) {
        // A known text goes in first, so a case cannot pass on the toast left by the one before
        // it.
        showFancyMessage("before");
        // The type has to be set before the error arrives, because the wording for -1 depends on
        // it.
        list->onRecordTypeSearch(c.recordType);
        list->onRecordSearched(c.device, c.channel, Tesra_RecordInfo {}, c.result);
        EXPECT_EQ(toast(), c.text) << c.device << " " << c.result;
    }
    // Without this check the -5 case would prove nothing if the library's text were empty.
    EXPECT_FALSE(CGlobalLogic::errorText(-5).isEmpty());

    showFancyMessage("before");
    // Result -2 is the ordinary end of a search: it shows no toast, not even for the vendor 2
    // device. None of the error results above was counted as a record either.
    list->onRecordSearched(9, 0, Tesra_RecordInfo {}, -2);
    EXPECT_EQ(toast(), "before");
    EXPECT_EQ(list->recordCount(), 0);
}

TEST_F(PlaybackRecordListTest, RowsCarryTheirRecordAndButtons)
{
    Tesra_RecordInfo motion = makeRecord(2, 60, 100, 1, 0);
    motion.BeginTime = int64_t(4102444800); // beyond 32-bit seconds
    // The end was worked out from the old begin, so it has to be set again. Both times exceed
    // 2147483647 and would be damaged by a pass through a signed 32-bit integer.
    motion.EndTime = motion.BeginTime + 60;
    // One row for each rule about the buttons: a motion record with a size, a regular record with
    // size 0, and a picture.
    search({ motion, makeRecord(3, 60, 0, 1, 1), makeRecord(9, 0, 50, 1, 2) });
    EXPECT_EQ(cell(0, CPlaybackRecordList::RecordTypeColumn), "MotionAlarm");
    EXPECT_EQ(buttons(0), QStringList({ "Download", "Time Download" }));
    EXPECT_EQ(buttons(1), QStringList({ "Download" })) << "no time span of an empty file";
    EXPECT_EQ(buttons(2), QStringList({ "Download" })) << "no time span of a picture";
    EXPECT_EQ(cell(2, CPlaybackRecordList::RecordTypeColumn), "MotionAlarmPic");

    QSignalSpy alarm(list.get(), &CPlaybackRecordList::playAlarmRecord);
    QSignalSpy files(list.get(), &CPlaybackRecordList::playRecords);
    // A motion record is sent by itself through playAlarmRecord, a regular one as a list through
    // playRecords. The clicked column does not matter, as columns 3 and 0 show.
    list->onDoubleClickedRow(list->model()->index(0, 3));
    ASSERT_EQ(alarm.count(), 1);
    const auto played = alarm.at(0).at(0).value<Tesra_RecordInfo>();
    EXPECT_EQ(played.DeviceID, kDevice);
    EXPECT_EQ(played.Channel, 1);
    // The signal must carry the full record, rebuilt from what the row holds, so the fields are
    // compared one after another.
    EXPECT_EQ(played.BeginTime, motion.BeginTime);
    EXPECT_EQ(played.EndTime, motion.EndTime);
    EXPECT_EQ(played.FileSize, 100);
    EXPECT_EQ(played.Stream, 1);
    EXPECT_EQ(played.Ext8, 8);
    EXPECT_EQ(played.Ext24, 24);
    EXPECT_EQ(played.Ext32, 32);
    EXPECT_STREQ(played.FileName, "rec_0.h264");
    EXPECT_EQ(files.count(), 0);

    list->onDoubleClickedRow(list->model()->index(1, 0));
    ASSERT_EQ(files.count(), 1);
    const auto list1 = files.at(0).at(0).value<QList<Tesra_RecordInfo>>();
    ASSERT_EQ(list1.size(), 1);
    EXPECT_EQ(list1.front().RecordType, 3);
    // An invalid index plays nothing: the total stays at one alarm and one file.
    list->onDoubleClickedRow(QModelIndex());
    EXPECT_EQ(files.count() + alarm.count(), 2);
}

TEST_F(PlaybackRecordListTest, LocalRecordsReadSmartAlertAndGoToFile)
{
    // Source 1 stands for local files. Type 2 then reads "Smart alert" and its row has no buttons,
    // while a regular record gets "Go to File" instead of the downloads.
    list->onGetRecordSource(1);
    EXPECT_FALSE(list->deviceSource());
    search({ makeRecord(2, 60, 10, 0, 0), makeRecord(3, 60, 10, 0, 1) });
    EXPECT_EQ(cell(0, CPlaybackRecordList::RecordTypeColumn), "Smart alert");
    EXPECT_TRUE(buttons(0).isEmpty());
    EXPECT_EQ(buttons(1), QStringList({ "Go to File" }));
    EXPECT_FALSE(list->model()->item(1, 0)->data(CPlaybackRecordList::DeviceSourceRole).toBool());

    // A source of -1 is ignored, so the list stays on local files until 0 switches it back to the
    // device.
    list->onGetRecordSource(-1);
    EXPECT_FALSE(list->deviceSource());
    list->onGetRecordSource(0);
    EXPECT_EQ(list->recordTypeText(2), "MotionAlarm");
    // Both 15 and -1 read as "All".
    EXPECT_EQ(list->recordTypeText(15), "All");
    EXPECT_EQ(list->recordTypeText(-1), "All");
}

TEST_F(PlaybackRecordListTest, PictureFetchBlocksPagingUntilItEnds)
{
    // The list has to know that pictures are searched: a double click then fetches the file from
    // the device. The 25 pictures make two pages, so there is a next page to refuse.
    list->onRecordTypeSearch(9);
    std::vector<Tesra_RecordInfo> pictures;
    for (int i = 0; i < 25; ++i)
        pictures.push_back(makeRecord(9, 0, 50, 1, i));
    search(pictures);

    list->onDoubleClickedRow(list->model()->index(0, 0));
    const std::vector<ExportCall> fetches = CExportRecorder::CallsOf("Tesra_Client_StartDownloadRecordFile");
    ASSERT_EQ(fetches.size(), 1u);
    Tesra_RecordInfo asked;
    // The call's raw bytes are checked for their length before they are copied into the structure,
    // as a shorter buffer would be read past its end.
    ASSERT_EQ(fetches[0].bytes.size(), sizeof asked);
    std::memcpy(&asked, fetches[0].bytes.data(), sizeof asked);
    EXPECT_EQ(asked.Ext16, 0);
    EXPECT_STREQ(asked.FileName, "rec_0.h264");
    // Nothing in this test reports the end of the fetch, so it counts as running through the
    // checks below.
    EXPECT_TRUE(list->isDownloading());

    // While it runs a second picture is not fetched and paging is refused.
    list->onDoubleClickedRow(list->model()->index(1, 0));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDownloadRecordFile"), 1u);
    list->nextButton()->click();
    EXPECT_EQ(pageText(), "1/2");
    EXPECT_EQ(toast(), "the record is downloading, please wait a moment");
    list->pageSizeBox()->setCurrentIndex(0);
    // The box has already changed its own index when the list hears of it, so refusing means
    // setting it back to 1, the entry for 20 rows.
    EXPECT_EQ(list->pageSizeBox()->currentIndex(), 1);
    EXPECT_EQ(list->pageSize(), 20);
}

TEST_F(PlaybackRecordListTest, FailedPictureFetchLeavesTheListFree)
{
    // A result of 0 makes the start of the fetch fail.
    CExportRecorder::SetResult("Tesra_Client_StartDownloadRecordFile", 0);
    list->onRecordTypeSearch(9);
    search({ makeRecord(9, 0, 50, 1, 0), makeRecord(9, 0, 50, 1, 1) });
    list->table()->selectRow(0);
    list->onPlayRecord(0);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDownloadRecordFile"), 1u) << "one row, one fetch";
    // If a failed start left the list marked as downloading, the next picture would be refused as
    // in the test above.
    EXPECT_FALSE(list->isDownloading());

    // Next picture: the row below the selection, none past the last row.
    list->onNextFrame(256);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDownloadRecordFile"), 2u);
    EXPECT_EQ(list->table()->currentIndex().row(), 1);
    list->table()->selectRow(1);
    list->onNextFrame(256);
    // Row 1 is the last, so there is no picture after it and the count stays at 2.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDownloadRecordFile"), 2u);
    // While pictures are listed, the next-frame command moves through rows and is not passed to
    // the library's playback.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_PlaybackNextFrame"), 0u);
}

TEST_F(PlaybackRecordListTest, PlayingTheSelectionAndThePagesOperations)
{
    searchCount(3);
    QSignalSpy files(list.get(), &CPlaybackRecordList::playRecords);
    QSignalSpy stopped(list.get(), &CPlaybackRecordList::playbackStoped);
    QSignalSpy paused(list.get(), &CPlaybackRecordList::playbackPaused);

    // Nothing is selected yet, so the list asks for a selection and reports playback as stopped
    // and paused, which the page needs to reset its buttons.
    list->onPlayRecord(0);
    EXPECT_EQ(toast(), "Please select a record file!");
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toBool());
    ASSERT_EQ(paused.count(), 1);
    EXPECT_TRUE(paused.at(0).at(0).toBool());
    EXPECT_EQ(files.count(), 0);

    list->table()->selectRow(2);
    list->onPlayRecord(0);
    ASSERT_EQ(files.count(), 1);
    EXPECT_STREQ(files.at(0).at(0).value<QList<Tesra_RecordInfo>>().front().FileName, "rec_2.h264");

    // Drops the calls made so far, so that the counts below belong to these six operations.
    CExportRecorder::ClearCalls();
    list->onPlayOrPause(3);
    list->StopPlayback(258);
    list->onPreFrame(258);
    list->onNextFrame(258);
    list->onPlaybackFasted(1);
    list->onPlaybackSlowed(1);
    // onPlayOrPause takes an offset from the list's first window: 256 + 3 is 259.
    EXPECT_EQ(only("Tesra_Client_PasuePlayback").args, std::vector<long long>({ 259 }));
    for (const char *name : { "Tesra_Client_StopPlayback", "Tesra_Client_PlaybackPreFrame",
             "Tesra_Client_PlaybackNextFrame", "Tesra_Client_FastPlayback", "Tesra_Client_SlowPlayback" })
        EXPECT_EQ(CExportRecorder::CountOf(name), 1u) << name;
}

TEST_F(PlaybackRecordListTest, DownloadMarksTellWhetherADownloadRuns)
{
    searchCount(3);
    // Starts as true because the answer comes back through this argument; a call that wrote
    // nothing would leave it true and fail the first check.
    bool downloading = true;
    list->onIsDownloading(downloading);
    EXPECT_FALSE(downloading);
    for (int role :
        { int(CPlaybackRecordList::FileDownloadStateRole), int(CPlaybackRecordList::TimeDownloadStateRole) }) {
        list->model()->item(1, 0)->setData(1, role);
        list->onIsDownloading(downloading);
        EXPECT_TRUE(downloading) << role;
        // The mark is taken off again so that the second role is tested by itself.
        list->model()->item(1, 0)->setData(0, role);
    }

    // Clearing removes the rows and the stored records alike, so the label returns to 0/0.
    list->onClearRecordList();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(pageText(), "0/0");
    EXPECT_EQ(list->totalCount(), 0);
}
