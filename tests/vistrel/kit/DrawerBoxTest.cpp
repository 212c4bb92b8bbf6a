/*
 * Drives a drawer box of titled items and pages by clicking titles and by calling its setters,
 * then checks which pages show and which signals arrive. In the default mode one page at most is
 * open: the changing signal carries the outgoing item and the changed signal the incoming one. The
 * tests also cover closing with -1, removal, multi-open mode and items without pages. The fixture
 * builds and shows three items first, so the tests start from a visible box with nothing open.
 */
#include "KitTestSupport.h"
#include "ui/CDrawerBox.h"
#include "ui/CDrawerBoxItem.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

class DrawerBoxTest : public ::testing::Test
{
protected:
    // Item i always owns page i here, so the two arrays let a test compare an item with its own
    // page after indexes have shifted.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QWidget;
            items[i] = box.addItem(QStringLiteral("Item %1").arg(i), pages[i]);
        }
        box.resize(190, 400);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    void Press(int i, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(items[i], button); }
    // Reads the page's own hidden flag rather than isVisible(), so the answer does not depend on
    // whether the box around it is shown.
    bool Open(int i) const { return !pages[i]->isHidden(); }

    // Declared before the box, so it is constructed first and destroyed last.
    CSkinTestHome home { true };
    CDrawerBox box;
    QWidget *pages[3] = {};
    CDrawerBoxItem *items[3] = {};
};

TEST_F(DrawerBoxTest, PressingTitlesOpensOnePage)
{
    QSignalSpy changing(&box, qOverload<int>(&CDrawerBox::currentItemChanging));
    QSignalSpy changed(&box, qOverload<int>(&CDrawerBox::currentItemChanged));
    QSignalSpy changedItem(&box, qOverload<CDrawerBoxItem *>(&CDrawerBox::currentItemChanged));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_FALSE(Open(0) || Open(1) || Open(2));
    EXPECT_EQ(items[0]->height(), 25);

    Press(0);
    ASSERT_EQ(changing.count(), 1);
    // The changing signal carries the index being left, so the first opening reports -1, while the
    // changed signal carries the new index 0.
    EXPECT_EQ(changing.at(0).at(0).toInt(), -1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changedItem.at(0).at(0).value<CDrawerBoxItem *>(), items[0]);
    EXPECT_TRUE(Open(0));
    EXPECT_TRUE(items[0]->isChecked());

    Press(1);
    EXPECT_EQ(changing.at(1).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 1);
    EXPECT_FALSE(Open(0));
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(box.currentPage(), pages[1]);

    // Pressing the open one keeps it open and reports again.
    Press(1);
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(changed.count(), 3);

    // A right press does nothing.
    Press(2, Qt::RightButton);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(Open(2));
}

TEST_F(DrawerBoxTest, MinusOneClosesButKeepsTheItemCurrent)
{
    box.setCurrentItem(1);
    box.setCurrentItem(-1);
    EXPECT_FALSE(Open(1));
    EXPECT_FALSE(items[1]->isChecked());
    // Closing with -1 hides the page and unchecks the title but leaves index 1 current, so
    // "current" does not imply "open".
    EXPECT_EQ(box.currentIndex(), 1);

    QSignalSpy changing(&box, qOverload<CDrawerBoxItem *>(&CDrawerBox::currentItemChanging));
    Press(1);
    ASSERT_EQ(changing.count(), 1);
    // Reopening the closed item names that same item as the outgoing one, because it never stopped
    // being current.
    EXPECT_EQ(changing.at(0).at(0).value<CDrawerBoxItem *>(), items[1]);
    EXPECT_TRUE(Open(1));

    box.setCurrentItem(7); // past the last item
    EXPECT_EQ(box.currentIndex(), 1);
}

TEST_F(DrawerBoxTest, RemovingItems)
{
    box.setCurrentItem(1);
    box.removeItem(items[1]);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentItem(), nullptr);
    EXPECT_EQ(box.currentPage(), nullptr);
    // Removing an item leaves its page as a child of the box, so the box still destroys it.
    EXPECT_EQ(pages[1]->parent(), &box) << "the page stays alive";
    box.removeItem(nullptr);

    // The item after a removed one opens its own page, not a neighbour's.
    box.setCurrentItem(1);
    // With items[1] gone, items[2] has moved from index 2 to index 1.
    EXPECT_EQ(box.currentItem(), items[2]);
    EXPECT_EQ(box.currentPage(), pages[2]);
    EXPECT_TRUE(Open(2));
    EXPECT_FALSE(Open(0));
    box.setCurrentItem(0);
    EXPECT_TRUE(Open(0));
    EXPECT_FALSE(Open(2));
}

TEST_F(DrawerBoxTest, MultiOpenTogglesWithoutSignals)
{
    box.setMultiOpen(true);
    QSignalSpy changed(&box, qOverload<int>(&CDrawerBox::currentItemChanged));
    Press(0);
    Press(2);
    EXPECT_TRUE(Open(0));
    EXPECT_TRUE(Open(2));
    Press(0);
    // In multi-open mode a second press on an open title closes it, unlike in the default mode.
    EXPECT_FALSE(Open(0));
    EXPECT_EQ(changed.count(), 0);
}

TEST(DrawerBox, ItemsWithoutPages)
{
    CSkinTestHome home(true);
    CDrawerBox box;
    CDrawerBoxItem *a = box.addItem("Decoder", nullptr);
    CDrawerBoxItem *b = box.addItem("Cameras", nullptr);
    box.setCurrentItem(b);
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(box.currentPage(), nullptr);
    box.setCurrentItem(a);
    EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(a->isChecked());
}

} // namespace
