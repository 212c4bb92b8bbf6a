// The two dialogs of a time-span download: the span's limits and order
// check, the commit of a value being typed, and the finished dialog's choices.
#include "DownloadTestSupport.h"
#include "operations/OperationsTestSupport.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "ui/FancyMessageBox.h"

#include <QDateTimeEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The dialogs are fed made-up records around one fixed begin time, so each limit reads as an
// offset in seconds. The order check is driven by clicking the download button without exec(),
// then reading the dialog's result and the text of the shared message box. The finished dialog is
// run with exec(), so its answer is scheduled beforehand with whenModal().
constexpr int64_t kBegin = 1700000000;

Tesra_RecordInfo spanRecord(int64_t seconds = 3600)
{
    Tesra_RecordInfo record {};
    record.BeginTime = kBegin;
    record.EndTime = kBegin + seconds;
    return record;
}

QDateTime at(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

class DownloadByTimeDialogTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // The message box is one shared instance, so a text left by an earlier test is cleared.
        FancyMessageBox::instance()->setText(QString());
    }
};

} // namespace

TEST_F(DownloadByTimeDialogTest, TheEditsKeepInsideTheRecord)
{
    const Tesra_RecordInfo record = spanRecord();
    CDownloadByTimeDialog dialog(&record);
    EXPECT_EQ(dialog.objectName(), "CDownloadByTimeDialog");
    EXPECT_EQ(dialog.beginTime(), at(kBegin));
    EXPECT_EQ(dialog.endTime(), at(kBegin + 3600));
    // Both values lie outside the record's 0 to 3600 seconds, so the edits must pull them back to
    // its two ends.
    dialog.beginEdit()->setDateTime(at(kBegin - 100));
    dialog.endEdit()->setDateTime(at(kBegin + 5000));
    EXPECT_EQ(dialog.beginTime(), at(kBegin));
    EXPECT_EQ(dialog.endTime(), at(kBegin + 3600));
    // The begin may still pass the record's end; the order check refuses it.
    dialog.beginEdit()->setDateTime(at(kBegin + 4000));
    EXPECT_EQ(dialog.beginTime(), at(kBegin + 4000));
}

TEST_F(DownloadByTimeDialogTest, OnlyABeginBeforeTheEndIsAccepted)
{
    const Tesra_RecordInfo record = spanRecord();
    const struct
    {
        int64_t begin, end;
        bool accepted;
    } cases[] = {
        { kBegin + 10, kBegin + 20, true },
        { kBegin + 20, kBegin + 20, false },
        { kBegin + 3000, kBegin + 20, false },
        { kBegin + 4000, kBegin + 3600, false },
    };
    for (const auto &c : cases) {
        // A new dialog for each case keeps an earlier acceptance out of the result.
        CDownloadByTimeDialog dialog(&record);
        dialog.beginEdit()->setDateTime(at(c.begin));
        dialog.endEdit()->setDateTime(at(c.end));
        // Cleared before the click, so an empty text afterwards shows that no refusal was raised.
        FancyMessageBox::instance()->setText(QString());
        dialog.downloadButton()->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.begin - kBegin;
        EXPECT_EQ(FancyMessageBox::instance()->text(), c.accepted ? "" : "Begin time must be earlier end time.");
    }
    // A record without length can never be accepted.
    const Tesra_RecordInfo empty = spanRecord(0);
    // Both edits start at the same second here, and the begin must be strictly earlier than the
    // end.
    CDownloadByTimeDialog dialog(&empty);
    dialog.downloadButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(DownloadByTimeDialogTest, AValueBeingTypedIsCommittedFirst)
{
    const Tesra_RecordInfo record = spanRecord();
    CDownloadByTimeDialog dialog(&record);
    dialog.show();
    dialog.activateWindow();
    // Typed keys reach the edit through the focus, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QDateTimeEdit *end = dialog.endEdit();
    end->setFocus();
    end->setSelectedSection(QDateTimeEdit::MinuteSection);
    const int minute = end->dateTime().time().minute();
    // Half an hour away modulo 60 never equals the present minute: 13 gives "43" and 45 gives
    // "15".
    const QString typed = QStringLiteral("%1").arg((minute + 30) % 60, 2, 10, QLatin1Char('0'));
    // Without keyboard tracking the value follows only on a commit.
    end->setKeyboardTracking(false);
    // Only the first digit is typed, so the section is still incomplete at the click. The check
    // below therefore asks only that the end has moved, not for an exact minute.
    QTest::keyClicks(end, typed.left(1));
    dialog.downloadButton()->click();
    EXPECT_NE(dialog.endTime(), at(kBegin + 3600)) << "the typed minute counts";
}

TEST_F(DownloadByTimeDialogTest, TheFinishedDialogsChoices)
{
    using Dialog = CDownloadByTimeFinishedDialog;
    const struct
    {
        QToolButton *(Dialog::*button)() const;
        int choice;
    } cases[] = {
        { &Dialog::openFileButton, Dialog::OpenFilePath },
        { &Dialog::continueButton, Dialog::ContinueDownload },
        { &Dialog::cancelButton, Dialog::CancelChoice },
    };
    for (const auto &c : cases) {
        Dialog dialog;
        // Scheduled before exec(), which blocks: the timer fires inside the dialog's own event
        // loop and clicks the button there.
        whenModal<Dialog>([&c](Dialog *d) { (d->*c.button)()->click(); });
        dialog.exec();
        EXPECT_EQ(dialog.choice(), c.choice);
    }
    Dialog closed;
    EXPECT_EQ(closed.choice(), 0);
    whenModal<Dialog>([](Dialog *d) { d->close(); });
    closed.exec();
    EXPECT_EQ(closed.choice(), 0) << "closed by its frame";
    EXPECT_EQ(closed.size(), QSize(185, 120));
}
