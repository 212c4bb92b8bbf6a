// The grid and sheet delegates and the function bar, offscreen, in a
// temporary application folder at interface scale 1.
#include "tvwall/CDecoderFuncBar.h"
#include "tvwall/QTVWallScene.h"
#include "ui/SkinTestHome.h"

#include "CTestHost.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

namespace {

// Paints single rows through the delegates into small images and checks chosen pixels, size hints
// and header text, then clicks through the function bar. The fixture fills a model with two
// top-level rows of one child each and shows it in a tree view. Option and paintRow fix the row at
// 200 by 20 pixels, so the pixel positions in the tests follow from that size.
class TvWallDelegatesTest : public ::testing::Test
{
protected:
    // The fixture's view is a widget: the application comes first.
    static void SetUpTestSuite() { EnsureTestApplication(); }

    void SetUp() override
    {
        home = std::make_unique<CSkinTestHome>(true);
        for (const char *name : { "Alpha", "Beta" }) {
            auto *top = new QStandardItem(QString::fromLatin1(name));
            top->appendRow(new QStandardItem(QStringLiteral("child of %1").arg(QString::fromLatin1(name))));
            model.appendRow(top);
        }
        view.setModel(&model);
    }

    QStyleOptionViewItem option() const
    {
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.rect = QRect(0, 0, 200, 20);
        // A fixed button colour makes the header shades predictable whatever the platform's
        // palette.
        o.palette.setBrush(QPalette::Button, QColor(200, 200, 200));
        return o;
    }

    template <typename Delegate> QImage paintRow(const Delegate &delegate, const QModelIndex &index) const
    {
        QImage image(200, 20, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; the fill makes two paintings of the same row
        // comparable as whole images.
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate.paint(&painter, option(), index);
        return image;
    }

    // Members are destroyed in reverse order: the view goes first, then the model it shows, then
    // the home.
    std::unique_ptr<CSkinTestHome> home;
    QStandardItemModel model;
    QTreeView view;
};

TEST_F(TvWallDelegatesTest, SizeHintsAddTheirMargins)
{
    const QModelIndex index = model.index(0, 0);
    QStyledItemDelegate styled;
    CTreeGridDelegate grid;
    // Measured against Qt's own delegate, so the result does not depend on the font: a base hint
    // of 40 by 16 would have to become 42 by 22.
    EXPECT_EQ(grid.sizeHint(option(), index), styled.sizeHint(option(), index) + QSize(2, 6));
    QItemDelegate plain;
    SheetDelegate sheet(&view);
    EXPECT_EQ(sheet.sizeHint(option(), index), plain.sizeHint(option(), index) + QSize(2, 4));
}

TEST_F(TvWallDelegatesTest, GridDelegateDrawsRightAndBottomLines)
{
    CTreeGridDelegate grid;
    const QImage image = paintRow(grid, model.index(0, 0));
    // In a 200 by 20 row the last column is x 199 and the last line is y 19.
    EXPECT_EQ(QColor(image.pixel(199, 5)), QColor(Qt::gray));
    EXPECT_EQ(QColor(image.pixel(100, 19)), QColor(Qt::gray));
}

TEST_F(TvWallDelegatesTest, SheetChildRowsPaintAsTheBaseDelegate)
{
    const QModelIndex child = model.index(0, 0, model.index(0, 0));
    QItemDelegate plain;
    SheetDelegate sheet(&view);
    // Comparing whole images catches a stray line or shade anywhere in the row.
    EXPECT_EQ(paintRow(sheet, child), paintRow(plain, child));
}

// The top line: an outline rule on row 0 of the strip and the highlight one
// lower, only below an expanded top-level row.
TEST_F(TvWallDelegatesTest, SheetHeaderGetsTheTopLineBelowAnExpandedRow)
{
    SheetDelegate sheet(&view);
    const QColor base(200, 200, 200);
    // From grey 200, darker(150) gives about 133, while lighter(130) overshoots 255 and ends as
    // white.
    const QRgb outline = base.darker(150).rgb();
    const QRgb highlight = base.lighter(130).rgb();

    const QImage first = paintRow(sheet, model.index(0, 0));
    EXPECT_EQ(first.pixel(100, 0), highlight);
    EXPECT_EQ(first.pixel(100, 19), outline);

    const QImage collapsed = paintRow(sheet, model.index(1, 0));
    EXPECT_EQ(collapsed.pixel(100, 0), highlight);

    // Row 1 itself does not change between the two paintings; only the state of the row above it
    // does, which the delegate reads from the view.
    view.expand(model.index(0, 0));
    const QImage below = paintRow(sheet, model.index(1, 0));
    EXPECT_EQ(below.pixel(100, 0), outline);
    EXPECT_EQ(below.pixel(100, 1), highlight);
    EXPECT_EQ(below.pixel(100, 19), outline);
    // The first row never gets one, even expanded.
    EXPECT_EQ(paintRow(sheet, model.index(0, 0)).pixel(100, 0), highlight);
}

TEST_F(TvWallDelegatesTest, SheetHeaderElidesLongTextsInTheMiddle)
{
    model.item(0)->setText(QStringLiteral("Start of a very long scheme header text that cannot fit at all End"));
    QStyleOptionViewItem o = option();
    const QString shown = SheetDelegate::headerText(o, model.index(0, 0));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Start"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("End"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // 178 is the row width of 200 less 22 pixels, which the text must leave free.
    EXPECT_LE(o.fontMetrics.horizontalAdvance(shown), 178);
    EXPECT_EQ(SheetDelegate::headerText(o, model.index(1, 0)), QStringLiteral("Beta"));
}

TEST_F(TvWallDelegatesTest, FunctionBarLaysOutItsButtonsAndReemitsTheirClicks)
{
    CDecoderFuncBar bar;
    EXPECT_EQ(bar.size(), QSize(300, 52));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(300, 52));
    bar.show();
    struct Case
    {
        QToolButton *button;
        int x;
        void (CDecoderFuncBar::*signal)();
    };
    // The buttons are 42 wide and start 79 apart (50, 129, 208), which leaves gaps of 37.
    const Case cases[] = { { bar.saveButton(), 50, &CDecoderFuncBar::savePreProgram },
        { bar.saveAsButton(), 129, &CDecoderFuncBar::saveAsPreProgram },
        { bar.addTourPlanButton(), 208, &CDecoderFuncBar::addTourPlan } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.button->geometry(), QRect(c.x, 0, 42, 42));
        EXPECT_EQ(c.button->objectName(), QStringLiteral("CommonToolButton"));
        EXPECT_FALSE(c.button->icon().availableSizes().isEmpty()); // the skin holds the picture
        QSignalSpy spy(&bar, c.signal);
        // click() emits before it returns, so the spy can be read at once without running the
        // event loop.
        c.button->click();
        EXPECT_EQ(spy.count(), 1);
    }
}

} // namespace
