// The overlay page's parts on their own: the drag widgets and their limits,
// the OSD line budget, the channel names and OSD text dialogs on a record's
// name slots and OSD blocks, and the dot matrices of the overlay texts.
#include "../kit/KitTestSupport.h"
#include "devconfig/analysis/CChannelNameSet.h"
#include "devconfig/analysis/COSDInfoLineEdit.h"
#include "devconfig/analysis/COsdInfoDlg.h"
#include "devconfig/analysis/COsdInfoWidget.h"
#include "devconfig/analysis/COverplayOSDWidget.h"
#include "devconfig/analysis/CRegionalCoverageWidget.h"
#include "devconfig/analysis/OverlayDotMatrix.h"
#include "devconfig/analysis/OverlayLayout.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <vector>

// A named namespace keeps the layout's names to this file when it shares a
// translation unit with other tests.
namespace overlay_widgets_test {

using namespace overlay_layout;

namespace {

// The local point is derived from the widget's position at the time of the call, so a widget that
// has already moved during a drag still gets matching coordinates. The event is delivered
// directly, and its effect can be checked as soon as the call returns.
void mouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Drags a widget by a global offset: press, move, release.
void dragBy(QWidget *w, QPoint delta)
{
    // The grip point is taken once, two pixels inside the corner; working it out again after the
    // move would add the widget's own shift to the offset.
    const QPoint start = w->mapToGlobal(QPoint(2, 2));
    mouse(w, QEvent::MouseButtonPress, start);
    mouse(w, QEvent::MouseMove, start + delta);
    mouse(w, QEvent::MouseButtonRelease, start + delta);
}

// Builds a zeroed OSD block with each text at the start of its line slot, so an empty list gives
// four empty lines. The copy is not bounded: a text must fit its slot together with its
// terminator.
std::vector<char> osdBlock(const std::vector<const char *> &lines)
{
    std::vector<char> block(COsdInfoWidget::kBlockSize, 0);
    for (size_t i = 0; i < lines.size(); ++i)
        std::strcpy(block.data() + osdLine(int(i)), lines[i]);
    return block;
}

// The message box is a shared instance, so it is destroyed before and after each test; a toast
// from one test would otherwise be read by the next. The owner is shown because a child widget is
// visible only when its parent is. Members are destroyed in reverse order, so the owner goes
// before the test home.
class OverlayWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FancyMessageBox::destroyInstance();
        owner.resize(700, 600);
        owner.show();
    }
    void TearDown() override { FancyMessageBox::destroyInstance(); }

    CSkinTestHome home { true };
    QWidget owner;
};

TEST_F(OverlayWidgetsTest, TextWidgetDragsStayInsideTheArea)
{
    // The widget is on the stack although it has a parent. It is destroyed before the owner and
    // takes itself off the owner's list of children, so it is not deleted twice.
    COverplayOSDWidget title(&owner, 0);
    EXPECT_EQ(title.objectName(), QStringLiteral("OverPlayOSDLabel"));
    title.move(100, 100);
    title.resize(80, 24);
    // The arguments are left, top, width and height. For a title of 80 by 24 this leaves x from 10
    // to 10 + 550 - 80 = 480 and y from 20 to 20 + 500 - 24 = 496, the four corners used below.
    title.setBoundsAndText(10, 20, 550, 500, QStringLiteral("Gate"));
    title.show();
    EXPECT_EQ(title.anchor(), QPoint(100, 100));

    const struct
    {
        QPoint delta;
        QPoint end;
    } cases[] = {
        { { 1000, -1000 }, { 480, 20 } },
        { { -1000, 1000 }, { 10, 496 } },
        { { 1000, 1000 }, { 480, 496 } },
        { { -1000, -1000 }, { 10, 20 } },
    };
    for (const auto &c : cases) {
        // Each case starts again from the middle, so that both axes really run into their limits.
        title.move(100, 100);
        dragBy(&title, c.delta);
        EXPECT_EQ(title.pos(), c.end) << c.delta.x() << "," << c.delta.y();
        EXPECT_EQ(title.anchor(), c.end) << "the anchor is the top-left after a release";
        EXPECT_FALSE(title.isDragging());
    }

    // A second press during a drag does not restart it.
    title.move(100, 100);
    const QPoint start = title.mapToGlobal(QPoint(2, 2));
    mouse(&title, QEvent::MouseButtonPress, start);
    mouse(&title, QEvent::MouseMove, start + QPoint(30, 0));
    mouse(&title, QEvent::MouseButtonPress, start + QPoint(30, 0), Qt::RightButton);
    mouse(&title, QEvent::MouseMove, start + QPoint(50, 10));
    // The position follows from the first press point: 100 + 50 and 100 + 10.
    EXPECT_EQ(title.pos(), QPoint(150, 110));
    mouse(&title, QEvent::MouseButtonRelease, start + QPoint(50, 10));
    EXPECT_EQ(title.anchor(), QPoint(150, 110));
}

// The limits cross when the widget is wider than its area: the largest x is 10 + 200 - 300 = -90,
// below the smallest, 10. Each drag must stop at the limit on its own side without then being
// corrected by the other one. std::clamp cannot stand in for this, because it requires the lower
// bound not to exceed the upper.
TEST_F(OverlayWidgetsTest, TextWidgetWiderThanItsArea)
{
    COverplayOSDWidget wide(&owner, 1);
    wide.move(10, 20);
    wide.resize(300, 24);
    wide.setBoundsAndText(10, 20, 200, 100, QStringLiteral("2024-3-5 7:8:9"));
    wide.show();
    // Maximum x is -90: right ends there, left at the minimum.
    dragBy(&wide, { 500, 0 });
    // The drag asks for 10 + 500 = 510, which is above -90 and is cut to it; it is not raised to
    // 10 afterwards.
    EXPECT_EQ(wide.x(), -90);
    dragBy(&wide, { -500, 0 });
    // From -90 the drag asks for -590, which is below 10 and is raised to it.
    EXPECT_EQ(wide.x(), 10);
}

TEST_F(OverlayWidgetsTest, OsdWidgetTakesTheFirstLongestLine)
{
    COsdInfoWidget osd(&owner);
    osd.resize(100, 96);
    // The second and third lines are both nine characters long, so the tie shows that a later line
    // must be strictly longer to replace the first.
    const std::vector<char> block = osdBlock({ "abcde", "123456789", "ABCDEFGHI", "" });
    osd.setOsdLines(10, 20, 550, 500, 4, block.data());
    EXPECT_EQ(osd.label()->text(), QStringLiteral("123456789"));

    // Empty lines keep the label's text.
    const std::vector<char> empty = osdBlock({});
    osd.setOsdLines(10, 20, 550, 500, 4, empty.data());
    EXPECT_EQ(osd.label()->text(), QStringLiteral("123456789"));

    // A line filling its slot without a terminator reads only its slot.
    std::vector<char> full(COsdInfoWidget::kBlockSize, 'x');
    // Every byte of the block is filled, so only the slot's size can end the read; a plain C
    // string read would run on into the next line.
    osd.setOsdLines(10, 20, 550, 500, 4, full.data());
    EXPECT_EQ(osd.line(0).size(), kOsdLineSize);

    osd.move(50, 50);
    osd.show();
    osd.setOsdLines(10, 20, 550, 500, 4, block.data());
    dragBy(&osd, { 1000, 1000 });
    // The limits are 460 and 424, from the area's far edges less the widget's size of 100 by 96.
    EXPECT_EQ(osd.pos(), QPoint(10 + 550 - 100, 20 + 500 - 96));
}

TEST_F(OverlayWidgetsTest, CoverageWidgetLooks)
{
    CRegionalCoverageWidget white(QRect(10, 20, 550, 500), &owner, true);
    EXPECT_EQ(white.objectName(), QStringLiteral("CoverageWidget"));
    // The area gives the starting corner only; the size starts at 100 by 100 whatever the area
    // measures.
    EXPECT_EQ(white.geometry(), QRect(10, 20, 100, 100));
    ASSERT_NE(white.closeButton(), nullptr);
    EXPECT_EQ(white.palette().color(QPalette::Window), QColor(Qt::white));
    white.show();
    white.closeButton()->click();
    // Closing hides the widget and does not delete it, which matters here because it lives on the
    // stack.
    EXPECT_TRUE(white.isHidden());

    // The flag selects both the look and the control: with false there is no close button, and the
    // colour is a translucent green.
    CRegionalCoverageWidget green(QRect(10, 20, 550, 500), &owner, false);
    EXPECT_EQ(green.closeButton(), nullptr);
    const QColor colour = green.palette().color(QPalette::Window);
    EXPECT_EQ(colour.green(), 255);
    EXPECT_EQ(colour.red(), 0);
    EXPECT_LT(colour.alpha(), 255);
}

TEST_F(OverlayWidgetsTest, OsdLineBudget)
{
    const QString ideograph = QString::fromUtf8("\xe4\xb8\xad"); // U+4E2D
    // A character in U+4E00..U+9FA5 costs two units and any other costs one, with 32 units to
    // spend. Seventeen ideographs would cost 34, so 16 remain; after 31 letters one unit is left,
    // which is too little for an ideograph but enough for a letter.
    const struct
    {
        QString typed;
        QString kept;
    } cases[] = {
        { ideograph.repeated(17), ideograph.repeated(16) },
        { QString(31, QLatin1Char('a')) + ideograph, QString(31, QLatin1Char('a')) },
        { QString(33, QLatin1Char('a')), QString(32, QLatin1Char('a')) },
        // The first character past the budget ends the text, even when a
        // later one would fit.
        { QString(30, QLatin1Char('a')) + ideograph + ideograph + QStringLiteral("b"),
            QString(30, QLatin1Char('a')) + ideograph },
        { QString(31, QLatin1Char('a')) + ideograph + QStringLiteral("b"), QString(31, QLatin1Char('a')) },
        // A character outside the basic plane is one unit and never cut in half.
        { QString(31, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80") + QStringLiteral("b"),
            QString(31, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80") },
        // Characters outside U+4E00..U+9FA5 count one unit.
        { QString::fromUtf8("\xe3\x81\x82").repeated(33), QString::fromUtf8("\xe3\x81\x82").repeated(32) },
    };
    COSDInfoLineEdit edit(&owner, 32);
    for (const auto &c : cases) {
        edit.clear();
        // The text goes in at the cursor of a cleared field, so each case starts with the full
        // budget although the field is reused.
        edit.insert(c.typed);
        EXPECT_EQ(edit.text(), c.kept) << c.typed.toStdString();
        // The cursor counts UTF-16 units and not budget units: 31 letters and a character outside
        // the basic plane use 32 of the budget but put the cursor at 33.
        EXPECT_EQ(edit.cursorPosition(), c.kept.size());
    }
}

// Runs the dialog modally and, once it is up, lets act work on it.
template <typename Dialog, typename Act> int runModal(Dialog &dialog, Act act)
{
    // The call is queued before exec starts and runs once the dialog's event loop is turning. The
    // act must close the dialog, or exec does not return.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    return dialog.exec();
}

// Finds a button by its exact text. A miss is recorded with ADD_FAILURE because the fatal
// assertions cannot be used in a function that returns a value; the caller then gets null, so a
// caller that clicks the result relies on the text being there.
QToolButton *buttonOf(QWidget *dialog, const QString &text)
{
    for (QToolButton *b : dialog->findChildren<QToolButton *>()) {
        if (b->text() == text)
            return b;
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

TEST_F(OverlayWidgetsTest, ChannelNamesDialogRows)
{
    // The number of name fields in a row depends on the channel count: 64 channels stand four to a
    // row in 16 rows, while 8 and 5 stand two to a row. Five therefore fill two rows and leave one
    // field in the third.
    const struct
    {
        int n;
        int rows;
        int pairsInLastRow;
    } cases[] = { { 64, 16, 4 }, { 8, 4, 2 }, { 5, 3, 1 } };
    std::vector<char> names(kNamesSize, 0);
    for (const auto &c : cases) {
        CChannelNameSet dialog;
        dialog.setChannelNames(names.data(), nullptr, nullptr, c.n, c.n, 0);
        auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(dialog.edits().size(), c.n);
        int lastRow = 0;
        int inLast = 0;
        for (int i = 0; i < c.n; ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(dialog.edits().at(i)), &row, &column, &rowSpan, &columnSpan);
            // The fields are visited in channel order, which fills the rows from top to bottom, so
            // a higher row number means a new row and the count starts again.
            if (row > lastRow) {
                lastRow = row;
                inLast = 0;
            }
            ++inLast;
        }
        EXPECT_EQ(lastRow + 1, c.rows) << c.n;
        EXPECT_EQ(inLast, c.pairsInLastRow) << c.n;
        // The button row lies below the last row of pairs.
        int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
        QToolButton *ok = buttonOf(&dialog, QStringLiteral("OK"));
        // The OK button sits in a layout nested in the grid, so the grid cannot be asked for it
        // directly. Each nested layout is searched instead; if none holds the button, row stays -1
        // and the check fails.
        for (int i = 0; i < grid->count(); ++i) {
            QLayout *inner = grid->itemAt(i)->layout();
            if (inner && inner->indexOf(ok) >= 0)
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        // Rows count from zero, so the number of rows is also the index of the first row below
        // them.
        EXPECT_EQ(row, c.rows) << c.n;
    }
}

TEST_F(OverlayWidgetsTest, ChannelNamesDialogWritesBackOnlyOnOk)
{
    std::vector<char> names(kNamesSize, 0);
    for (int i = 0; i < kChannels; ++i)
        std::snprintf(names.data() + kNameSize * i, kNameSize, "cam%d", i + 1);
    const std::vector<char> before = names;

    CChannelNameSet cancelled;
    cancelled.setChannelNames(names.data(), nullptr, nullptr, 4, 4, 0);
    EXPECT_EQ(cancelled.edits().at(2)->text(), QStringLiteral("cam3"));
    // The edit is made before Cancel is clicked, so the unchanged buffer shows that typing alone
    // does not reach the caller's names.
    const int rc = runModal(cancelled, [](CChannelNameSet &d) {
        d.edits().at(0)->setText(QStringLiteral("changed"));
        buttonOf(&d, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(rc, int(QDialog::Rejected));
    EXPECT_EQ(names, before);

    // 63 bytes: no toast; 64: the toast; the dialog still confirms, and the
    // slot keeps 63 bytes and its terminator.
    CChannelNameSet dialog;
    dialog.setChannelNames(names.data(), nullptr, nullptr, 4, 4, 0);
    const int ok = runModal(dialog, [](CChannelNameSet &d) {
        // The 63-byte name has to come first: once the 64-byte name has raised the toast, its
        // absence could no longer be checked.
        d.edits().at(1)->setText(QString(63, QLatin1Char('n')));
        EXPECT_TRUE(FancyMessageBox::instance()->text().isEmpty());
        d.edits().at(0)->setText(QString(64, QLatin1Char('m')));
        EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("The channel name is too long!"));
        buttonOf(&d, QStringLiteral("OK"))->click();
    });
    ASSERT_EQ(ok, int(QDialog::Accepted));
    // The accepted names reach the caller's buffer only through this call; closing the dialog does
    // not write them.
    EXPECT_EQ(dialog.getChannelNames(names.data()), 1);
    // The array is built up to the first zero byte, so a length of exactly 63 also proves that the
    // terminator is in the slot's last byte.
    EXPECT_EQ(QByteArray(names.data()), QByteArray(63, 'm'));
    EXPECT_EQ(QByteArray(names.data() + kNameSize), QByteArray(63, 'n'));
    // Slots 4..63 go back as they came.
    EXPECT_EQ(std::memcmp(names.data() + 2 * kNameSize, before.data() + 2 * kNameSize, kNamesSize - 2 * kNameSize), 0);
}

TEST_F(OverlayWidgetsTest, OsdDialogReadsAndWritesOneChannelsLines)
{
    // The filler is the letter Z and not zero, so lines without a terminator can be tested and a
    // stray zero written outside the slots would be noticed.
    std::vector<char> blocks(size_t(kOsdBlockSize) * kChannels, '\x5a');
    std::strcpy(blocks.data() + kOsdBlockSize * 3 + osdLine(0), "first");
    std::strcpy(blocks.data() + kOsdBlockSize * 3 + osdLine(3), "fourth");
    const std::vector<char> before = blocks;

    COsdInfoDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_COsdInfoDlg"));
    // The pointer is to the blocks of all channels, and the dialog finds channel 3's block from
    // the index itself.
    dialog.setOsdLines(4, 3, blocks.data());
    EXPECT_EQ(dialog.lineEdit(0)->text(), QStringLiteral("first"));
    EXPECT_EQ(dialog.lineEdit(3)->text(), QStringLiteral("fourth"));
    // A line without its terminator is read within its slot, then held to the budget.
    EXPECT_EQ(dialog.lineEdit(1)->text(), QString(32, QLatin1Char('Z')));

    const int rc = runModal(dialog, [](COsdInfoDlg &d) {
        d.lineEdit(1)->setText(QStringLiteral("second"));
        d.findChild<QToolButton *>(QStringLiteral("btnOK"))->click();
    });
    ASSERT_EQ(rc, int(QDialog::Accepted));
    dialog.getOsdLines(blocks.data());
    const char *channel = blocks.data() + kOsdBlockSize * 3;
    EXPECT_STREQ(channel + osdLine(1), "second");
    EXPECT_STREQ(channel + osdLine(0), "first");
    // Only channel 3's line slots changed.
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The offset is relative to channel 3's block and is negative for the channels before it,
        // so those count as outside the lines.
        const int at = int(i) - kOsdBlockSize * 3;
        const bool inLines = at >= kOsdLines && at < kOsdLines + kOsdLineCount * kOsdLineSize;
        if (!inLines)
            ASSERT_EQ(blocks[i], before[i]) << i;
    }
}

// Reads one dot of a packed matrix, with rows of width / 8 bytes and the leftmost dot in the
// highest bit. With a width of 16, dot (10, 2) is in byte 2 * 2 + 1 = 5, shifted right by 7 - 2 =
// 5. The width must be a multiple of 8.
int bitAt(const overlay_matrix::Matrix &m, int x, int y)
{
    const uint8_t byte = uint8_t(m.bits.at(y * (m.width / 8) + x / 8));
    return (byte >> (7 - x % 8)) & 1;
}

TEST_F(OverlayWidgetsTest, DotMatricesOfTheTexts)
{
    // An empty text still counts as one line, so the height stays 24 while the width, and with it
    // the data, is empty.
    const overlay_matrix::Matrix empty = overlay_matrix::render({ QString() });
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 24);
    EXPECT_TRUE(empty.bits.isEmpty());

    const overlay_matrix::Matrix a = overlay_matrix::render({ QStringLiteral("A") });
    EXPECT_EQ(a.height, 24);
    EXPECT_GE(a.width, 8);
    EXPECT_EQ(a.width % 8, 0);
    // Rows are padded to whole bytes, so a width of 16 would take 16 * 24 / 8 = 48 bytes.
    EXPECT_EQ(a.bits.size(), a.width * 24 / 8);
    // The bits are the image's ink, leftmost pixel in bit 7.
    int width = 0;
    const QImage image = overlay_matrix::drawLines({ QStringLiteral("A") }, &width);
    // This format keeps the leftmost pixel in bit 0, the reverse of the matrix, so the image's
    // bytes cannot be copied over unchanged.
    EXPECT_EQ(image.format(), QImage::Format_MonoLSB);
    EXPECT_EQ(image.width(), overlay_matrix::kImageWidth);
    int ink = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Any pixel darker than grey 200 counts as ink.
            const bool black = qGray(image.pixel(x, y)) < 200;
            ASSERT_EQ(bitAt(a, x, y), black ? 1 : 0) << x << "," << y;
            ink += black;
        }
    }
    // A blank image would agree with a blank matrix, so a minimum of ink is required as well.
    EXPECT_GT(ink, 10);

    // Four OSD lines: 96 rows, every row as wide as the widest line, the
    // short lines' bands zero on their right.
    const overlay_matrix::Matrix osd = overlay_matrix::render(
        { QStringLiteral("i"), QStringLiteral("WWWWWWWW"), QString(), QString::fromUtf8("\xe4\xb8\xad") });
    EXPECT_EQ(osd.height, 96);
    EXPECT_EQ(osd.width % 8, 0);
    EXPECT_GE(osd.width, 48);
    for (int y = 0; y < 24; ++y)
        for (int x = 16; x < osd.width; ++x)
            ASSERT_EQ(bitAt(osd, x, y), 0);
    // The empty third line still takes its 24 rows, 48 to 71; if it were skipped, the ideograph
    // would move up into this band.
    int thirdBand = 0;
    for (int y = 48; y < 72; ++y)
        for (int x = 0; x < osd.width; ++x)
            thirdBand += bitAt(osd, x, y);
    EXPECT_EQ(thirdBand, 0);
    int ideograph = 0;
    for (int y = 72; y < 96; ++y)
        for (int x = 0; x < 16; ++x)
            ideograph += bitAt(osd, x, y);
    EXPECT_GT(ideograph, 10) << "the Song face draws the ideograph";

    // A text wider than the image stays inside it and inside the area.
    const overlay_matrix::Matrix longest = overlay_matrix::render({ QString(300, QLatin1Char('W')),
        QString(300, QLatin1Char('W')), QString(300, QLatin1Char('W')), QString(300, QLatin1Char('W')) });
    EXPECT_EQ(longest.width, overlay_matrix::kMaxWidth);
    std::vector<char> record(kMatrixRoom + 16, '\x11');
    overlay_matrix::store(record.data(), 0, kMatrixRoom, longest);
    // The filler byte just behind the area must survive; the area is the header of kMatrixBits
    // bytes followed by kMatrixRoom bytes for the dots.
    EXPECT_EQ(record[kMatrixRoom + kMatrixBits], '\x11');

    // Bits beyond the area's room are never written.
    overlay_matrix::Matrix oversized;
    // A width of 8 makes each row one byte, so the height equals the number of bytes and the
    // matrix is consistent, only 100 bytes too long for the room.
    oversized.width = 8;
    oversized.height = kMatrixRoom + 100;
    oversized.bits = QByteArray(kMatrixRoom + 100, '\xff');
    std::vector<char> bounded(8 + kMatrixRoom + 16, '\x11');
    overlay_matrix::store(bounded.data(), 0, kMatrixRoom, oversized);
    // The last byte of the room is still filled, so an oversized matrix is cut to the room and not
    // refused. The cast is needed because a signed char holding 0xff would compare as -1.
    EXPECT_EQ(uint8_t(bounded[8 + kMatrixRoom - 1]), 0xff);
    EXPECT_EQ(bounded[8 + kMatrixRoom], '\x11');

    // A shorter second matrix leaves the first one's tail behind it.
    std::vector<char> area(8 + kMatrixRoom, 0);
    // The larger matrix must be stored first, so that the second one leaves some of its bytes
    // uncovered.
    overlay_matrix::store(area.data(), 0, kMatrixRoom, osd);
    overlay_matrix::store(area.data(), 0, kMatrixRoom, a);
    // Storing replaces the header and as many bytes as the new matrix has; the rest of the area is
    // not cleared, so a reader has to go by the stored width and height.
    EXPECT_EQ(std::memcmp(area.data() + 8 + a.bits.size(), osd.bits.constData() + a.bits.size(),
                  size_t(osd.bits.size() - a.bits.size())),
        0);
}

} // namespace

} // namespace overlay_widgets_test
