/*
 * Checks small kit widgets, above all a group of numbered check buttons laid out 32 to a row, with
 * an "All" button after the last one in use. Byte masks go in to set the checked or the enabled
 * state, and a mask of fixed length comes back out. The tests change the count up and down on one
 * group, since buttons beyond the count are hidden and must no longer be reported. The remaining
 * tests cover right presses in a list view, a slider with its label, a row of operation buttons
 * and an arrow box.
 */
#include "KitTestSupport.h"
#include "ui/CArrowWidget.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CMyListView.h"
#include "ui/CSliderWithLabel.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStringListModel>
#include <QToolButton>

#include <vector>

namespace {

// One byte per button, 1 where the index is listed. The indexes are not checked, so each must lie
// below size.
std::vector<unsigned char> Mask(int size, std::initializer_list<int> checked)
{
    std::vector<unsigned char> mask(static_cast<size_t>(size), 0);
    for (int i : checked)
        mask[static_cast<size_t>(i)] = 1;
    return mask;
}

std::vector<unsigned char> Full(int size)
{
    return std::vector<unsigned char>(static_cast<size_t>(size), 1);
}

// Returns the cell as x = column and y = row, so QPoint(16, 0) is the 17th cell of the first row.
// A widget outside the grid gives (-1, -1).
QPoint GridCell(CCheckGroupWidget &group, QWidget *widget)
{
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    const int index = group.grid()->indexOf(widget);
    if (index >= 0)
        group.grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

class CheckGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group.resize(700, 25);
        group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    }

    std::vector<unsigned char> Checked()
    {
        // Prefilled with a value that is neither 0 nor 1, so a byte that getCheckedMask leaves
        // unwritten shows up in the comparisons. The buffer always has room for MaxButtons bytes,
        // whatever the current count.
        std::vector<unsigned char> out(CCheckGroupWidget::MaxButtons, 0xEE);
        // Keeps the return value, which tells whether any button in use is checked. Tests must
        // call Checked() before they read it.
        last = group.getCheckedMask(out.data());
        return out;
    }

    CSkinTestHome home { true };
    CCheckGroupWidget group;
    bool last = false;
};

// With a single button there is nothing to gather, so "All" stays hidden.
TEST_F(CheckGroupTest, OneButtonHasNoAll)
{
    const auto mask = Mask(1, { 0 });
    group.setButtonCount(1, mask.data());
    EXPECT_FALSE(group.button(0)->isHidden());
    EXPECT_TRUE(group.button(0)->isChecked());
    EXPECT_EQ(group.button(0)->text(), "1");
    EXPECT_TRUE(group.checkAllButton()->isHidden());
    EXPECT_EQ(group.height(), 25);
    EXPECT_EQ(group.button(0)->size(), QSize(20, 20));
}

// Goes from 16 checked buttons to 4 on the same group. Buttons 4 to 15 were checked before, so
// they would leak into the result if hidden ones were still counted.
TEST_F(CheckGroupTest, LoweringTheCountHidesButtonsAndReportsOnlyThoseInUse)
{
    const auto sixteen = Full(16);
    group.setButtonCount(16, sixteen.data());
    EXPECT_TRUE(group.checkAllButton()->isChecked());
    EXPECT_EQ(GridCell(group, group.checkAllButton()), QPoint(16, 0));

    const auto four = Full(4); // exactly the bytes of the buttons in use
    group.setButtonCount(4, four.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(group.button(i)->isHidden(), i >= 4) << i;
    // "All" moves along with the count, from column 16 to column 4, right after the last button in
    // use.
    EXPECT_EQ(GridCell(group, group.checkAllButton()), QPoint(4, 0));
    EXPECT_TRUE(group.checkAllButton()->isChecked());
    const auto out = Checked();
    EXPECT_TRUE(last);
    for (int i = 0; i < CCheckGroupWidget::MaxButtons; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], i < 4 ? 1 : 0) << i;

    // A button in use unchecked: "All" starts unchecked, nothing reported for it.
    const auto three = Mask(4, { 0, 1, 3 });
    group.setButtonCount(4, three.data());
    EXPECT_FALSE(group.checkAllButton()->isChecked());
    EXPECT_EQ(Checked()[2], 0);

    const auto none = Mask(4, {});
    group.setButtonCount(4, none.data());
    Checked();
    EXPECT_FALSE(last);
}

// Button 32 opens the second row, as 32 / 32 = 1 and 32 % 32 = 0. "All" follows button 63 in
// column 32 of that row, one past the 32 button columns, and the height is 2 x 25 = 50.
TEST_F(CheckGroupTest, SixtyFourButtonsMakeTwoRows)
{
    const auto mask = Mask(64, { 0, 63 });
    group.setButtonCount(64, mask.data());
    EXPECT_EQ(GridCell(group, group.button(31)), QPoint(31, 0));
    EXPECT_EQ(GridCell(group, group.button(32)), QPoint(0, 1));
    EXPECT_EQ(GridCell(group, group.checkAllButton()), QPoint(32, 1));
    EXPECT_EQ(group.height(), 50);
    const auto out = Checked();
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[63], 1);
    EXPECT_EQ(out[64], 0);
}

// Counts are clamped at both ends: 500 and 300 become 128, and -3 becomes 0. Since the mask holds
// just 128 bytes, the clamp must come before the mask is read.
TEST_F(CheckGroupTest, AtMost128Buttons)
{
    const auto mask = Full(CCheckGroupWidget::MaxButtons); // no byte past 128
    group.setButtonCount(500, mask.data());
    EXPECT_EQ(group.buttonCount(), 128);
    EXPECT_EQ(group.button(128), nullptr);
    EXPECT_EQ(group.height(), 100) << "four rows of 25";
    EXPECT_EQ(GridCell(group, group.checkAllButton()), QPoint(32, 3));
    const auto out = Checked();
    EXPECT_EQ(out[127], 1);

    group.setButtonCountWithMask(300, mask.data());
    EXPECT_EQ(group.buttonCount(), 128);
    // With no buttons in use a null mask is accepted, and so is a null output buffer further down.
    group.setButtonCount(-3, nullptr);
    EXPECT_EQ(group.buttonCount(), 0);
    EXPECT_TRUE(group.checkAllButton()->isHidden());
    EXPECT_FALSE(group.getCheckedMask(nullptr));
}

// setButtonCountWithMask sets which buttons are enabled, whereas setButtonCount sets which are
// checked. "All" acts on the enabled buttons in use and leaves the others alone.
TEST_F(CheckGroupTest, AllSkipsHiddenAndDisabledButtons)
{
    const auto enabled = Mask(4, { 0, 2, 3 });
    group.setButtonCountWithMask(4, enabled.data());
    EXPECT_FALSE(group.button(1)->isEnabled());
    QTest::mouseClick(group.checkAllButton(), Qt::LeftButton);
    EXPECT_TRUE(group.button(0)->isChecked());
    EXPECT_FALSE(group.button(1)->isChecked()) << "disabled buttons keep their state";
    EXPECT_TRUE(group.button(2)->isChecked());
    QTest::mouseClick(group.checkAllButton(), Qt::LeftButton);
    EXPECT_FALSE(group.button(0)->isChecked());

    // Checking every visible button by hand checks "All", hidden ones aside.
    const auto none = Mask(8, {});
    const auto enableAll = Full(8);
    // Enables all eight, unchecks them, then hides 4 to 7. Those four stay unchecked, so "All" can
    // become checked below only if hidden buttons are left out of the tally.
    group.setButtonCountWithMask(8, enableAll.data());
    group.setButtonCount(8, none.data());
    group.setButtonCount(4, none.data());
    for (int i = 0; i < 4; ++i) {
        // Still unchecked before each click, so "All" turns on with the fourth button and no
        // sooner.
        EXPECT_FALSE(group.checkAllButton()->isChecked());
        QTest::mouseClick(group.button(i), Qt::LeftButton);
    }
    EXPECT_TRUE(group.checkAllButton()->isChecked());
    QTest::mouseClick(group.button(2), Qt::LeftButton);
    EXPECT_FALSE(group.checkAllButton()->isChecked());
}

// Zoom level 4 doubles the sizes: 40 buttons need two rows of 50, hence 100, and a button grows
// from 20 to 40.
TEST(CheckGroup, ScaledSizes)
{
    CSkinTestHome home(true, ScaleConfig(4));
    CCheckGroupWidget group;
    const auto mask = Full(40);
    group.setButtonCount(40, mask.data());
    EXPECT_EQ(group.height(), 100);
    EXPECT_EQ(group.button(0)->size(), QSize(40, 40));
}

TEST(SmallWidgets, ListViewReportsRightPressesAlone)
{
    CSkinTestHome home(true);
    QStringListModel model({ "Camera 1", "Camera 2" });
    CMyListView view;
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy right(&view, &CMyListView::rightClicked);
    // visualRect is in viewport coordinates, which is why the mouse events go to the viewport and
    // not to the view.
    const QPoint second = view.visualRect(model.index(1)).center();
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, second);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, second);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).toModelIndex().row(), 1);

    // Left and right held together: nothing.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    // The right button causes this press while the left is also down, so a check of the causing
    // button alone would wrongly report it.
    QMouseEvent both(QEvent::MouseButtonPress, QPointF(second), view.viewport()->mapToGlobal(QPointF(second)),
        Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &both);
    EXPECT_EQ(right.count(), 1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, second);

    // Left press: nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(model.index(0)).center());
    EXPECT_EQ(right.count(), 1);
}

TEST(SmallWidgets, SliderLabelAndOperationRowAndArrow)
{
    CSkinTestHome home(true);
    CSliderWithLabel slider;
    slider.setRange(-100, 100);
    slider.setValue(-5);
    EXPECT_EQ(slider.label()->text(), "-5");
    EXPECT_EQ(slider.value(), -5);
    // Moving the inner slider directly must update the label too, not just setValue on the outer
    // widget.
    slider.slider()->setValue(42);
    EXPECT_EQ(slider.label()->text(), "42");

    CItemOperationWidget row;
    // A null button is ignored, and the id passed with it does not stick.
    row.addButton(nullptr, 3);
    EXPECT_EQ(row.id(), -1);
    auto *button = new QToolButton;
    // The row becomes the parent and so deletes the button, which is why nothing here frees it.
    row.addButton(button, -1);
    EXPECT_EQ(button->parentWidget(), &row);

    CArrowWidget arrow;
    EXPECT_EQ(arrow.arrowSide(), CArrowWidget::Top);
    // Markup comes back exactly as it was given.
    arrow.setText("<b>plain</b>");
    EXPECT_EQ(arrow.text(), "<b>plain</b>");
}

} // namespace
