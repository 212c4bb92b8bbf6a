// The plate list pages against the recording stand-in: the list mode page
// (function code 5) with its option rules, the import and export page
// (function code 7 with a file path, and the template copy) and the list
// operations page (function code 7 with the 34,820-byte query).
#include "LprPageTestSupport.h"
#include "TestPaths.h"
#include "devconfig/plate/CLPRBlackListOpertionWidget.h"
#include "devconfig/plate/CLPRBlackWhiteListImportOrExportWidget.h"
#include "devconfig/plate/CLprBlackWhiteListConfigWidget.h"
#include "platform/CAppFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

using Id = CLprBlackWhiteListConfigWidget;
using LprListModeTest = LprPageTest;
using LprListFileTest = LprPageTest;
using LprListSearchTest = LprPageTest;

// The checked state of buttons 0-19 as a string of 0 and 1.
std::string checks(const CLprBlackWhiteListConfigWidget &page)
{
    // Ids 0-9 are the black list's buttons and 10-19 the white list's in the same order, so a
    // position in the string is a button id. "0010001000" as the first half means ids 2 (close)
    // and 6 (exact). The tests split the string at 10 to compare the two lists.
    std::string s;
    for (int id = 0; id < 20; ++id)
        s += page.button(id)->isChecked() ? '1' : '0';
    return s;
}

TEST_F(LprListModeTest, AFreshPageChecksNothingAndOffersNoLength)
{
    CLprBlackWhiteListConfigWidget page;
    EXPECT_EQ(checks(page), std::string(20, '0'));
    // A length can be chosen only while "Plain Char" of the same list is checked, so with nothing
    // checked all three are disabled in both halves.
    for (int id : { Id::Length1, Id::Length2, Id::Length3 }) {
        EXPECT_FALSE(page.button(id)->isEnabled());
        EXPECT_FALSE(page.button(id + Id::WhiteOffset)->isEnabled());
    }
}

// One page goes through the whole chain of clicks, so each expected string builds on the rows
// before it. A row added or moved in the middle can change the strings of the rows after it.
TEST_F(LprListModeTest, TheOptionRulesFollowEachClick)
{
    CLprBlackWhiteListConfigWidget page;
    // Clicks in order (black ids), and the black half's checks after each:
    // offline, always, close, length 1-3, exact, ignore Chinese, similar, plain.
    struct Step
    {
        int id;
        // In "0010100011" ids 2, 4, 8 and 9 are checked: close, length 2, similar and plain. The
        // work mode buttons replace one another, while the loose options can be checked together.
        const char *black;
    } steps[] = {
        { Id::OffLineWork, "1000000000" }, { Id::Close, "0010000000" }, { Id::Exact, "0010001000" },
        { Id::Exact, "0010001000" }, // a checked "Exact" stays checked
        { Id::SimilarChar, "0010000010" }, // and goes when another option is clicked
        { Id::SimilarChar, "0010000010" }, // the only loose option stays checked
        { Id::PlainChar, "0010000011" }, { Id::Length2, "0010100011" },
        { Id::Exact, "0010101000" }, // "Exact" clears the loose options, not the length
    };
    for (const Step &s : steps) {
        page.button(s.id)->click();
        EXPECT_EQ(checks(page).substr(0, 10), s.black) << "after " << s.id;
        EXPECT_EQ(checks(page).substr(10), std::string(10, '0')) << "the white list moved";
    }
    // "Plain Char" offers the lengths; unchecking it keeps the checked one.
    EXPECT_FALSE(page.button(Id::Length2)->isEnabled());
    // The disabled length keeps its check, and that still matters: "Apply" sends it, as the black
    // half of the next test shows.
    EXPECT_TRUE(page.button(Id::Length2)->isChecked());
    // The black "Plain Char" is unchecked at this point, so the white lengths can only have been
    // enabled by the white list's own button.
    page.button(Id::WhiteOffset + Id::PlainChar)->click();
    EXPECT_TRUE(page.button(Id::WhiteOffset + Id::Length3)->isEnabled());
}

TEST_F(LprListModeTest, ApplyWritesThePartsExampleBytes)
{
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_LIST_MODE, {}, 1);
    CLprBlackWhiteListConfigWidget page;
    page.setDeviceChannel(9, 3);
    // The order matters. click() does nothing on a disabled button, so "Plain Char" must come
    // before the length it enables. The last "Exact" then clears "Plain Char" again but leaves
    // length 2 checked.
    for (int id : { Id::OffLineWork, Id::Exact, Id::PlainChar, Id::Length2, Id::Exact })
        page.button(id)->click();
    for (int id : { Id::AlwaysWork, Id::SimilarChar, Id::PlainChar, Id::Length3 })
        page.button(Id::WhiteOffset + id)->click();
    page.onBtnApply();
    settle();
    const ExportCall write = only("Tesra_Client_SetDeviceConfigByFunction");
    EXPECT_EQ(write.args.at(0), 9);
    EXPECT_EQ(write.args.at(2), TESRA_FUNC_LIST_MODE);
    // Four bytes for each list: list type, work mode, option flags, length. Black is type 0,
    // offline 1, exact 1, length 2. White is type 1, always 2, flags 12 = 4 (similar) + 8 (plain),
    // length 3.
    const std::vector<unsigned char> expected { 0, 1, 1, 2, 1, 2, 12, 3 };
    EXPECT_EQ(bytesOf(page.record()), expected);
    EXPECT_EQ(toast(), QStringLiteral("Set Black White List Mode Config Success"));
}

TEST_F(LprListModeTest, AReadSetsEachListItsRecordPartNamesAndKeepsWhatItCannotShow)
{
    CLprBlackWhiteListConfigWidget page;
    // These two clicks set states the first read must leave alone: black keeps "always" because
    // mode 3 matches no button, and white keeps "close" because its part is skipped.
    page.button(Id::AlwaysWork)->click();
    page.button(Id::WhiteOffset + Id::Close)->click();
    // Black: work mode 3 (none), flags exact + plain, length 0 (shows 1).
    // White part ignored: its list type is 0.
    const Tesra_LPRListModeRecord device { { 0, 3, 9, 0 }, { 0, 1, 2, 2 } };
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIST_MODE, bytesOf(device));
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Black White List Mode Config Success"));
    // Black ids 1, 3, 6 and 9: "always" from the click above, length 1 in place of the 0 read,
    // then exact and plain from flags 9 = 1 + 8. White id 2 is still the click.
    EXPECT_EQ(checks(page),
        "0101001001"
        "0010000000");
    EXPECT_TRUE(page.button(Id::Length1)->isEnabled()); // "Plain Char" read checked

    // The black part is skipped when its type is not 0; the white one taken
    // when above 0. A length of 4 shows "1".
    const Tesra_LPRListModeRecord second { { 1, 0, 1, 1 }, { 1, 2, 4, 4 } };
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIST_MODE, bytesOf(second));
    // Showing the page is what starts a read. show() on a widget that is already visible raises no
    // new show event, so it has to be hidden first.
    page.hide();
    page.show();
    settle();
    // The black half is as the first read left it, although the new record held other values for
    // it. In the white half mode 2 replaces "close" with "always" (id 1), length 4 falls back to
    // id 3 and flag 4 checks similar (id 8).
    EXPECT_EQ(checks(page),
        "0101001001"
        "0101000010");

    // A failed read changes no button.
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIST_MODE, bytesOf(device), 0);
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Black White List Mode Config Failed"));
    EXPECT_EQ(checks(page),
        "0101001001"
        "0101000010");
}

// Fixture for the import and export page. The page's file and folder dialogs are replaced by
// callbacks that return whatever the test put in "pick" and note what they were asked, so no
// dialog opens and a test decides the chosen path.
class LprListFiles : public LprPageTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because a widget cannot be created before the application
        // exists.
        LprPageTest::SetUp();
        // The templates as the build ships them, in this test's application folder.
        QDir().mkpath(CAppFolder::FilePath(QStringLiteral("PlateModel")));
        for (const char *name : { "WhiteList.csv", "BlackList.csv" }) {
            const QString shipped = TestPaths::AppDir() + QStringLiteral("/PlateModel/") + QLatin1String(name);
            // QFile::copy does not overwrite, so a template left in the target folder would fail
            // here too. A failed assertion ends SetUp early, and then "page" is still null.
            ASSERT_TRUE(QFile::copy(shipped, CAppFolder::FilePath(QStringLiteral("PlateModel/") + QLatin1String(name))))
                << shipped.toStdString();
        }
        ASSERT_TRUE(folder.isValid());
        page = std::make_unique<CLPRBlackWhiteListImportOrExportWidget>();
        page->setDeviceChannel(4, 1);
        // An empty "pick" stands for a dialog the operator cancelled.
        page->setFilePicker([this](const QString &caption, const QString &start, const QString &filter) {
            asked << caption << start << filter;
            return pick;
        });
        page->setFolderPicker([this](const QString &caption, const QString &start) {
            asked << caption << start;
            return pick;
        });
    }

    void TearDown() override
    {
        // The page goes before the base class is torn down and before "pick" and "asked", which
        // its callbacks reach through "this". reset() on a null pointer does nothing, so this also
        // holds when SetUp stopped early.
        page.reset();
        LprPageTest::TearDown();
    }

    // The directory and its contents are removed with the fixture, so each test starts with an
    // empty export folder.
    QTemporaryDir folder;
    // Built in SetUp, once the application is up.
    std::unique_ptr<CLPRBlackWhiteListImportOrExportWidget> page;
    QString pick;
    // Grows with every dialog call, three entries for a file and two for a folder. Clear it before
    // checking a later call.
    QStringList asked;
};

TEST_F(LprListFiles, EmptyPathsSendNothing)
{
    struct Case
    {
        void (CLPRBlackWhiteListImportOrExportWidget::*slot)();
        const char *notice;
    } cases[] = {
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnImportWhite, "Please select a file." },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnImportBlack, "Please select a file." },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportWhite, "Please select a path." },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportBlack, "Please select a path." },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelWhite, "Please select a path." },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelBlack, "Please select a path." },
    };
    for (const Case &c : cases) {
        clearToast();
        ((*page).*c.slot)();
        EXPECT_EQ(toast(), QLatin1String(c.notice));
    }
    // Counted once after the loop, so it covers all six slots.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDeviceConfigByFunction"), 0u);
    // The page is never shown here, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the button itself is hidden.
    EXPECT_FALSE(page->applyButton()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->importPathWhite()->isEnabled());
}

TEST_F(LprListFiles, ImportAndExportSendTheirSubCodesAndPaths)
{
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIST_FILE, {}, 1);
    const QString dir = folder.path();
    const QString file = folder.filePath(QStringLiteral("mine.csv"));
    pick = file;
    page->onBtnImportBrowseWhite();
    // The dialog starts at the path already in the field, which is still empty on the first
    // browse. The later black export browse starts at the folder picked before.
    EXPECT_EQ(asked, QStringList({ "Open File", "", "White List(*.csv)" }));
    page->onBtnImportBrowseBlack();
    pick = dir;
    page->onBtnExportBrowseWhite();
    page->onBtnExportBrowseBlack();
    asked.clear();
    pick.clear(); // a cancelled dialog keeps the path
    page->onBtnExportBrowseBlack();
    EXPECT_EQ(asked, QStringList({ "Open Directory", dir }));
    EXPECT_EQ(page->exportPathBlack()->text(), dir);

    // Each answer comes back with the sub-code in the channel's place; one
    // request at a time, so the notices come in order.
    const struct
    {
        void (CLPRBlackWhiteListImportOrExportWidget::*slot)();
        // The black list's codes are the white list's plus 6: import 4 and 10, export 5 and 11.
        int subCode;
        QString path;
        const char *notice;
    } expected[] = {
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnImportWhite, 4, file, "Import White ListSuccess" },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportWhite, 5, dir + "/WhiteList.csv",
            "Export White ListSuccess" },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnImportBlack, 10, file, "Import Black ListSuccess" },
        { &CLPRBlackWhiteListImportOrExportWidget::onBtnExportBlack, 11, dir + "/BlackList.csv",
            "Export Black ListSuccess" },
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.subCode);
        // Calls and notice are cleared for each row, so a result left by the row before cannot
        // satisfy these checks.
        CExportRecorder::ClearCalls();
        clearToast();
        ((*page).*e.slot)();
        settle();
        const ExportCall call = only("Tesra_Client_GetDeviceConfigByFunction");
        EXPECT_EQ(call.args.at(0), 4);
        EXPECT_EQ(call.args.at(2), TESRA_FUNC_LIST_FILE);
        EXPECT_EQ(call.args.at(3), 0); // no buffer
        EXPECT_EQ(call.args.at(4), e.subCode);
        EXPECT_EQ(call.args.at(5), 0);
        EXPECT_EQ(QString::fromStdString(call.text), e.path);
        EXPECT_EQ(toast(), QLatin1String(e.notice));
    }
}

TEST_F(LprListFiles, AnswerNoticesNameOperationListAndResult)
{
    // The sub-code splits into operation + 6 x list: 9 is 3 (seek) on list 1 (black), and 13 is 1
    // (delete) on list 2, which has no name. Results above 0 are successes, so 2 succeeds and -3
    // fails. The parts are joined as they stand, without added spaces.
    const struct
    {
        int subCode;
        int result;
        const char *notice;
    } cases[] = {
        { 4, 1, "Import White ListSuccess" }, { 5, 0, "Export White ListFailed" },
        { 10, -3, "Import Black ListFailed" }, { 11, 2, "Export Black ListSuccess" }, { 3, 1, "SeekWhite ListSuccess" },
        { 9, 0, "SeekBlack ListFailed" }, { 13, 1, "DeleteSuccess" }, // no list 2
        { -7, 0, "Failed" }, // no operation, no list
    };
    for (const auto &c : cases) {
        clearToast();
        // The answer is raised without a request before it, so the notice must come from the
        // event's own values. The sub-code travels in the channel's place.
        raise(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION, 4, c.subCode, TESRA_FUNC_LIST_FILE, 0, 0, c.result);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast(), QLatin1String(c.notice)) << c.subCode;
    }
}

TEST_F(LprListFiles, ATemplateIsCopiedOnceAndNeverOverAFile)
{
    pick = folder.path();
    page->onBtnExportBrowseWhite();
    page->onBtnExportBrowseBlack();
    page->onBtnExportModelWhite();
    EXPECT_EQ(toast(), QStringLiteral("Export model success."));
    QFile copied(folder.filePath(QStringLiteral("WhiteList.csv")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    const QByteArray content = copied.readAll();
    EXPECT_TRUE(content.startsWith("Plate,BeginTime,EndTime\n"));
    // The heading and one more line, each ended by a newline.
    EXPECT_EQ(content.count('\n'), 2);
    // A QFile that is still open cannot be opened again, and the same object is reused below.
    copied.close();

    page->onBtnExportModelWhite();
    EXPECT_EQ(toast(), QStringLiteral("Export model failed."));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), content);
    copied.close();

    // The black template is its own file; without a template there is nothing to copy.
    page->onBtnExportModelBlack();
    EXPECT_EQ(toast(), QStringLiteral("Export model success."));
    // The exported copy is removed as well, so that the missing template is the only reason left
    // for the next copy to fail.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("BlackList.csv"))));
    ASSERT_TRUE(QFile::remove(CAppFolder::FilePath(QStringLiteral("PlateModel/BlackList.csv"))));
    page->onBtnExportModelBlack();
    EXPECT_EQ(toast(), QStringLiteral("Export model failed."));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDeviceConfigByFunction"), 0u);
}

TEST_F(LprListFiles, APathLongerThanTheLibraryTakesIsRefused)
{
    // 515 bytes pass whole; 516 would be cut by the library into another name.
    const QString fits = QStringLiteral("/") + QString(514, QLatin1Char('p'));
    pick = fits;
    page->onBtnImportBrowseWhite();
    page->onBtnImportWhite();
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfigByFunction").at(0).text, fits.toStdString());

    pick = fits + QChar(0x00E9); // 517 bytes in UTF-8
    page->onBtnImportBrowseBlack();
    page->onBtnImportBlack();
    EXPECT_EQ(toast(), QStringLiteral("The path is too long."));
    // An export adds "/BlackList.csv" to the folder.
    pick = QStringLiteral("/") + QString(501, QLatin1Char('q'));
    page->onBtnExportBrowseBlack();
    page->onBtnExportBlack();
    // The one call is the 515-byte import; neither refused path reached the library.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDeviceConfigByFunction"), 1u);
}

TEST_F(LprListSearchTest, AFreshPageSearchesTheWhiteListByPlate)
{
    CLPRBlackListOpertionWidget page;
    // isVisible() is false for every child until the page itself is shown, so the visibility
    // checks below need this.
    page.show();
    EXPECT_EQ(page.listCombo()->currentText(), QStringLiteral("White List"));
    EXPECT_EQ(page.seekModeCombo()->currentText(), QStringLiteral("Plate"));
    EXPECT_EQ(page.plateLabel()->text(), QStringLiteral("Plate"));
    EXPECT_TRUE(page.plateEdit()->isVisible());
    EXPECT_FALSE(page.beginEdit()->isVisible());
    EXPECT_EQ(page.beginEdit()->date(), QDate::currentDate());
    EXPECT_EQ(page.endEdit()->date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(page.model()->columnCount(), 3);
    EXPECT_EQ(page.model()->rowCount(), 0);
    // The query buffer does not exist until a search is made.
    EXPECT_EQ(page.queryBuffer(), nullptr);

    page.seekModeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page.plateLabel()->text(), QStringLiteral("Date"));
    EXPECT_FALSE(page.plateEdit()->isVisible());
    EXPECT_TRUE(page.endEdit()->isVisible());
    page.seekModeCombo()->setCurrentIndex(0);
    EXPECT_TRUE(page.plateEdit()->isVisible());
    EXPECT_FALSE(page.endEdit()->isVisible());

    // An empty plate: a notice, nothing sent, the headers stay.
    page.onBtnSeek();
    EXPECT_EQ(toast(), QStringLiteral("Empty Plate Code"));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDeviceConfigByFunction"), 0u);
    // A search that is sent clears the headers too, so three columns show that the refusal came
    // before the table was touched.
    EXPECT_EQ(page.model()->columnCount(), 3);
}

TEST_F(LprListSearchTest, APlateOnTheBlackListAndDatesOnTheWhiteListMakeTheirQueries)
{
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_LIST_FILE, {}, 1);
    CLPRBlackListOpertionWidget page;
    page.setDeviceChannel(6, 2);
    page.listCombo()->setCurrentIndex(1);
    page.plateEdit()->setText(QStringLiteral("ABC"));
    page.onBtnSeek();
    settle();
    ASSERT_NE(page.queryBuffer(), nullptr);
    const ExportCall seek = only("Tesra_Client_GetDeviceConfigByFunction");
    EXPECT_EQ(seek.args.at(0), 6);
    EXPECT_EQ(seek.args.at(1), 2);
    EXPECT_EQ(seek.args.at(2), TESRA_FUNC_LIST_FILE);
    // The library fills a copy of the query, never the page's own.
    EXPECT_NE(seek.args.at(3), static_cast<long long>(reinterpret_cast<intptr_t>(page.queryBuffer())));
    // Seek is 3 for the white list and 3 + 6 = 9 for the black one.
    EXPECT_EQ(seek.args.at(4), 9);
    EXPECT_EQ(seek.args.at(5), 512);
    EXPECT_EQ(seek.text, "");
    const unsigned char *q = page.queryBuffer();
    // Four bytes are compared so that the terminating NUL is checked with the plate.
    EXPECT_EQ(std::memcmp(q, "ABC\0", 4), 0);
    for (int i = 4; i < TESRA_LPR_LIST_QUERY_SIZE; ++i)
        ASSERT_EQ(q[i], 0) << i;
    EXPECT_EQ(page.model()->columnCount(), 0); // cleared with its headers

    CExportRecorder::ClearCalls();
    page.listCombo()->setCurrentIndex(0);
    page.seekModeCombo()->setCurrentIndex(1);
    page.beginEdit()->setDate(QDate(2026, 3, 1));
    page.endEdit()->setDate(QDate(2026, 2, 1)); // not compared
    page.onBtnSeek();
    settle();
    const ExportCall byDate = only("Tesra_Client_GetDeviceConfigByFunction");
    EXPECT_EQ(byDate.args.at(4), 3);
    // "q" was taken before this search, so the checks through it below rely on the buffer staying
    // in place.
    EXPECT_EQ(page.queryBuffer(), q); // the same buffer
    // Bytes 0-19 hold the plate. "ABC" from the first search must be gone, or a search by date
    // would still carry a plate.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(q[i], 0) << i;
    // The begin date is at byte 20 and the end date at 44, each as ten characters and a NUL, hence
    // 11 bytes compared.
    EXPECT_EQ(std::memcmp(q + 20, "2026-03-01\0", 11), 0);
    EXPECT_EQ(std::memcmp(q + 44, "2026-02-01\0", 11), 0);
    for (int i = 68; i < TESRA_LPR_LIST_QUERY_SIZE; ++i)
        ASSERT_EQ(q[i], 0) << i;

    // A plate longer than 19 bytes is cut at a character boundary.
    page.seekModeCombo()->setCurrentIndex(0);
    page.plateEdit()->setText(QString(6, QChar(0x4EAC)) + QStringLiteral("AB")); // 18 + 2 bytes
    page.onBtnSeek();
    // The field holds 19 bytes and a NUL: six 3-byte letters take 18, "A" is the 19th and "B" is
    // dropped. The QByteArray reads up to the first NUL, so a missing terminator would show here
    // as well.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(q)), QString(6, QChar(0x4EAC)).toUtf8() + "A");
}

} // namespace
