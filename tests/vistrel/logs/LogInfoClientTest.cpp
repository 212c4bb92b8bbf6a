// The client log tab: search and its refusals, paging buttons, what a row
// shows, and the GBK CSV export.
#include "../ui/TextFits.h"
#include "LogTestSupport.h"
#include "TestPaths.h"
#include "core/CMainIni.h"
#include "logs/CLogInfoClient.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// Midnight of the test day. Records are placed by seconds from it, so their row times can be read
// off directly: 1 second gives "2026-05-06 00:00:01".
const QDateTime kDay(QDate(2026, 5, 6), QTime(0, 0, 0));

// Gives each test a new tab whose span is the whole test day, from 00:00:00 to 23:59:59. Tests
// write records first and then click, since a page of rows is filled by the search button.
class LogInfoClientTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
        page = std::make_unique<CLogInfoClient>();
        page->beginEdit()->setDateTime(kDay);
        page->endEdit()->setDateTime(kDay.addSecs(86399));
    }
    void TearDown() override
    {
        // The tab goes before the base class takes down what SetUp prepared ahead of it.
        page.reset();
        LogTest::TearDown();
    }

    // The message box is one shared object and keeps its last text, so this can return a message
    // from an earlier step.
    QString toast() const { return FancyMessageBox::instance()->text(); }
    // A cell outside the table gives an empty string too, so check the row count before expecting
    // "".
    QString cell(int row, int column) const { return page->model()->index(row, column).data().toString(); }

    // Returns raw bytes, so encoding and line ends can be compared. Empty also when the file can't
    // be opened.
    QByteArray exported() const
    {
        QFile file(page->exportFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<CLogInfoClient> page;
};

} // namespace

TEST_F(LogInfoClientTest, AFreshTabListsTheOperationKinds)
{
    EXPECT_EQ(page->kindBox()->count(), 1);
    EXPECT_EQ(page->kindBox()->currentText(), "Operation Log");
    ASSERT_EQ(page->subTypeBox()->count(), 19);
    EXPECT_EQ(page->subTypeBox()->itemText(3), "Start Preview");
    // The item's data, not its position, is the operation's number: item 3 holds 5 and item 18
    // holds 20.
    EXPECT_EQ(page->subTypeBox()->itemData(3).toInt(), 5);
    EXPECT_EQ(page->subTypeBox()->itemData(18).toInt(), 20);
    // Nothing has been searched yet, so there is no page to go to in either direction.
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_FALSE(page->nextButton()->isEnabled());
    EXPECT_EQ(page->model()->columnCount(), 7);
    EXPECT_EQ(page->model()->headerData(2, Qt::Horizontal).toString(), "User Name");
}

TEST_F(LogInfoClientTest, SearchRefusesAnEmptySpanAndSaysWhenNothingMatches)
{
    // One match first, so that the table has a row which the refusal must leave and the empty
    // search must remove.
    write({ LogRecord(0, 1, kDay.addSecs(60)) });
    page->searchButton()->click();
    ASSERT_EQ(page->model()->rowCount(), 1);

    // Equal times are refused as well, although the message speaks of "more than".
    page->endEdit()->setDateTime(page->beginEdit()->dateTime());
    page->searchButton()->click();
    EXPECT_EQ(toast(), "Begin time more than end time");
    EXPECT_EQ(page->model()->rowCount(), 1) << "the rows stay";

    // The span now ends at 30 seconds and the record lies at 60, so the search runs and finds
    // nothing.
    page->endEdit()->setDateTime(kDay.addSecs(30));
    page->searchButton()->click();
    EXPECT_EQ(toast(), "No logs");
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(LogInfoClientTest, PageButtonsFollowTheLookAheadRow)
{
    QList<Tesra_LogInfo> records;
    // 129 records are one more than a page of 128. That extra record is what enables the next
    // button, and it becomes the only row of the second page.
    for (int i = 0; i < 129; ++i)
        records << LogRecord(0, 1, kDay.addSecs(i));
    write(records);
    page->searchButton()->click();
    EXPECT_EQ(page->model()->rowCount(), 128);
    EXPECT_EQ(cell(127, 0), "128");
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_TRUE(page->nextButton()->isEnabled());

    page->nextButton()->click();
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "1") << "numbering starts again on every page";
    EXPECT_TRUE(page->previousButton()->isEnabled());
    EXPECT_FALSE(page->nextButton()->isEnabled());

    page->previousButton()->click();
    EXPECT_EQ(page->model()->rowCount(), 128);
    EXPECT_FALSE(page->previousButton()->isEnabled());
}

TEST_F(LogInfoClientTest, RowsShowUserTypeDeviceChannelAndRemark)
{
    // The last two arguments are device and channel. Device 4242 is unknown and gets a text, while
    // -1 leaves the cell empty; channels count from 0 and show from 1, so 7 becomes "8" and -1
    // becomes "".
    write({ LogRecord(0, 5, kDay.addSecs(1), "", "Main", 0, 4242, -1),
        LogRecord(0, 23, kDay.addSecs(2), "bob", "Device Playback", 0, -1, 0),
        LogRecord(0, 99, kDay.addSecs(3), "bob", "plain text", 0, 0, 7) });
    page->searchButton()->click();
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), "2026-05-06 00:00:01");
    EXPECT_EQ(cell(0, 2), "admin") << "an empty name shows the logged-in user";
    EXPECT_EQ(cell(0, 3), "Start Preview");
    EXPECT_EQ(cell(0, 4), "Device Not Exist");
    EXPECT_EQ(cell(0, 5), "");
    EXPECT_EQ(cell(0, 6), "Stream Type:Main Stream");
    EXPECT_EQ(cell(1, 2), "bob");
    EXPECT_EQ(cell(1, 3), "Call Tour");
    EXPECT_EQ(cell(1, 4), "");
    EXPECT_EQ(cell(1, 5), "1");
    // Number 99 has no operation name, so the type stays empty but the row is still listed.
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(cell(2, 5), "8");
    EXPECT_EQ(page->model()->index(0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// "Main" is looked for anywhere in the text and before "Sub", so "Sub and Main" counts as the main
// stream. The search heeds case: "main stream" matches nothing and is returned unchanged.
TEST(LogInfoClientText, RemarksAreTestedInOrder)
{
    const struct
    {
        const char *info;
        const char *remark;
    } cases[] = {
        { "Main", "Stream Type:Main Stream" },
        { "View Name : Mainhall", "Stream Type:Main Stream" },
        { "Sub and Main", "Stream Type:Main Stream" },
        { "Subway", "Stream Type:Sub Stream" },
        { "x Local Playback", "Local Playback" },
        { "Device Playback", "Device Playback" },
        { "main stream", "main stream" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLogInfoClient::remarkText(QString::fromUtf8(c.info)), c.remark) << c.info;
}

TEST_F(LogInfoClientTest, TheExportMatchesTheGoldenFile)
{
    const QString folder = home.FilePath(QStringLiteral("exports"));
    CMainIni::setLogExportPath(folder);
    QDir().mkpath(folder);
    // Covers a quote, a leading "=", an empty user, an unknown device and a user name outside
    // ASCII. The last record falls one second after the span's end and must be absent.
    write({ LogRecord(0, 5, QDateTime(kDay.date(), QTime(7, 8, 9)), "admin", "Main stream", 0, -1, 0),
        LogRecord(0, 18, QDateTime(kDay.date(), QTime(7, 8, 10)), "", "View Name : say \"hi\"", 0, -1, -1),
        LogRecord(0, 99, QDateTime(kDay.date(), QTime(7, 8, 11)), "admin", "=cmd|' /C calc'!A0", 0, 4242, -1),
        LogRecord(0, 1, QDateTime(kDay.date(), QTime(7, 8, 12)), "\xe5\xbc\xa0\xe4\xb8\x89", "Sub", 0, -1, 2),
        // Outside the span.
        LogRecord(0, 1, kDay.addDays(1)) });
    // No search was clicked, so the export has to fetch the span's records itself and can't rely
    // on the table.
    page->exportButton()->click();
    EXPECT_EQ(toast(), "Client log info export success");
    const QString name = QFileInfo(page->exportFilePath()).fileName();
    // The stamp changes from run to run, so only its shape is checked: four digits and five pairs,
    // as in 2026-05-06-07-08-09.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Client_Operation_Log_\\d{4}(-\\d\\d){5}\\.csv$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(QFileInfo(page->exportFilePath()).absolutePath(), folder);
    QFile golden(TestPaths::SourceFile("tests/fixtures/logs/client_export.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the fixture also fixes the encoding, the quoting and the line
    // ends.
    EXPECT_EQ(exported(), golden.readAll());
}

TEST_F(LogInfoClientTest, AnExportWithoutRowsHoldsTheHeaderOnly)
{
    CMainIni::setLogExportPath(home.FilePath(QStringLiteral("exports")));
    QDir().mkpath(home.FilePath(QStringLiteral("exports")));
    page->exportButton()->click();
    EXPECT_EQ(toast(), "Client log info export success");
    const QByteArray bytes = exported();
    // The quote is the very first byte, so no byte order mark may come before it; the heading
    // follows in GBK.
    EXPECT_TRUE(bytes.startsWith("\"\xd0\xf2\xba\xc5\",\"")) << bytes.toHex().toStdString();
    // A single line end means the header and no rows.
    EXPECT_EQ(bytes.count("\r\n"), 1);
}

TEST_F(LogInfoClientTest, AnExportThatCannotBeWrittenSaysSo)
{
    // A folder below a plain file cannot exist, whoever runs the test.
    QFile blocker(home.FilePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CMainIni::setLogExportPath(home.FilePath(QStringLiteral("blocker/log")));
    // A record inside the span, so the failure can't be put down to an empty result.
    write({ LogRecord(0, 1, kDay.addSecs(5)) });
    page->exportButton()->click();
    EXPECT_EQ(toast(), "Client log info export failed");
}

TEST_F(LogInfoClientTest, TheTypeBoxesShowTheirItemsWhole)
{
    // Declared before the tab, so it is in place when the tab is built and is destroyed after it.
    CProgramFont font;
    CLogInfoClient fresh;
    LayOutUnshown(&fresh);
    for (QComboBox *box : { fresh.kindBox(), fresh.subTypeBox() }) {
        ASSERT_GT(box->count(), 0);
        // Measures against the widest item of the box, not just the one selected at the moment.
        EXPECT_GE(ComboTextRoom(box), WidestItemWidth(box)) << qPrintable(box->currentText());
    }
    EXPECT_GE(fresh.kindBox()->width(), 100) << "the given width stays the floor";
}
