// The check combo box: item data and icons, the select-all item, and flips
// by pointer on the closed box and in the open list.
#include "../kit/KitTestSupport.h"
#include "ui/CCheckCombox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

namespace {

// The data joins the last two arguments of addCheckItem and the mark, 0 or 1, with colons: adding
// an unmarked item with 5 and 2 gives "5:2:0".
QString Data(const CCheckCombox &box, int index)
{
    return box.itemData(index).toString();
}

QStringList AllData(const CCheckCombox &box)
{
    QStringList all;
    for (int i = 0; i < box.count(); ++i)
        all << Data(box, i);
    return all;
}

} // namespace

TEST(CheckCombox, ItemDataAndIconFollowTheMark)
{
    // The home comes before the box, so the skin is there when the icons are needed and outlasts
    // the box.
    CSkinTestHome home(true);
    CCheckCombox box;
    box.addCheckItem("Gate:Channel 3", false, 5, 2);
    EXPECT_EQ(Data(box, 0), "5:2:0");
    // The key changes when the icon is replaced, so it is kept before the flip for comparison.
    const qint64 unchecked = box.itemIcon(0).cacheKey();
    EXPECT_FALSE(box.itemIcon(0).isNull()) << "uncheck.png of the skin";
    box.toggleItem(0);
    EXPECT_EQ(Data(box, 0), "5:2:1");
    EXPECT_NE(box.itemIcon(0).cacheKey(), unchecked) << "the icon is replaced with the mark";
    EXPECT_FALSE(box.itemIcon(0).isNull());
    // The list has one item, so 1 is just past its end, and -1 is what Qt uses for no item.
    box.toggleItem(1);
    box.toggleItem(-1);
    EXPECT_EQ(Data(box, 0), "5:2:1") << "indexes outside the list are ignored";
}

TEST(CheckCombox, SelectAllItemSetsTheOthers)
{
    CSkinTestHome home(true);
    CCheckCombox box;
    // The item with -100 twice is the select-all item; its flip passes its new mark to the others.
    box.addCheckItem("All", false, -100, -100);
    box.addCheckItem("a", false, 1, 0);
    box.addCheckItem("b", true, 2, 1);
    QSignalSpy changed(&box, &CCheckCombox::checkedStateChange);

    // Item b is already marked and stays so: the others take the new mark and are not flipped one
    // by one.
    box.toggleItem(0);
    EXPECT_EQ(AllData(box), (QStringList { "-100:-100:1", "1:0:1", "2:1:1" }));
    ASSERT_EQ(changed.size(), 1);
    // The second argument of the signal is the new mark.
    EXPECT_EQ(changed.at(0).at(1).toBool(), true);

    box.toggleItem(1);
    EXPECT_EQ(AllData(box), (QStringList { "-100:-100:1", "1:0:0", "2:1:1" }))
        << "an ordinary flip leaves the select-all item";
    // The count has not moved, so an ordinary flip sends no signal.
    EXPECT_EQ(changed.size(), 1);

    box.toggleItem(0);
    EXPECT_EQ(AllData(box), (QStringList { "-100:-100:0", "1:0:0", "2:1:0" }));

    box.setItemChecked(0, true);
    EXPECT_EQ(AllData(box), (QStringList { "-100:-100:1", "1:0:0", "2:1:0" })) << "setItemChecked sets one item";
    // The second select-all flip and setItemChecked together add just one signal.
    EXPECT_EQ(changed.size(), 2);
}

TEST(CheckCombox, PressOnTheIconColumnOfTheClosedBoxFlipsWithoutOpening)
{
    CSkinTestHome home(true);
    CCheckCombox empty;
    empty.resize(200, 25);
    ASSERT_TRUE(ShowActive(&empty));
    QTest::mouseClick(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
    EXPECT_FALSE(empty.view()->isVisible()) << "an empty box opens nothing";

    CCheckCombox box;
    box.resize(200, 25);
    box.addCheckItem("a", false, 1, 0);
    box.addCheckItem("b", false, 2, 0);
    // The second item is made current, to show that the press flips the current item and not
    // simply the first.
    box.setCurrentIndex(1);
    ASSERT_TRUE(ShowActive(&box));
    const int icon = box.iconSize().width();
    // Press and release are sent apart because the flip is expected on the press itself. An x
    // equal to the icon width still counts as the icon column; one pixel more does not.
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(icon, 12));
    EXPECT_EQ(Data(box, 1), "2:0:1");
    EXPECT_EQ(Data(box, 0), "1:0:0");
    EXPECT_FALSE(box.view()->isVisible());
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(icon, 12));

    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(icon + 1, 12));
    EXPECT_EQ(Data(box, 1), "2:0:1") << "past the icon the press opens the list";
    // The list may become visible only after further events, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&box] { return box.view()->isVisible(); }));
    // The qualified name runs QComboBox's own hidePopup and passes by an override in CCheckCombox.
    box.QComboBox::hidePopup();
}

TEST(CheckCombox, ListClickOverTheIconColumnFlipsAndStaysOpen)
{
    CSkinTestHome home(true);
    CCheckCombox box;
    box.resize(200, 25);
    box.addCheckItem("a", false, 1, 0);
    box.addCheckItem("b", false, 2, 0);
    ASSERT_TRUE(ShowActive(&box));
    const int icon = box.iconSize().width();
    const int left = box.mapToGlobal(QPoint(0, 0)).x();

    // The pointer is where the click is, in the box's coordinates: x is
    // measured from the box's left edge, whatever the list's own position.
    auto clickRow = [&](int row, int x) {
        QAbstractItemView *view = box.view();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The event only has to hit the row, so it lies 2 pixels inside its left edge for every x.
        // Whether the item flips depends on the cursor, which must therefore be placed before the
        // click is sent.
        const QPoint local(rect.left() + 2, rect.center().y());
        QCursor::setPos(left + x, view->viewport()->mapToGlobal(local).y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, local);
    };

    box.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&box] { return box.view()->isVisible(); }));
    clickRow(1, icon);
    EXPECT_EQ(Data(box, 1), "2:0:1") << "x equal to the icon width flips";
    EXPECT_TRUE(box.view()->isVisible()) << "and the list stays open";

    // The event falls at the same spot within its row as before; only the cursor is one pixel
    // further right, and that alone turns the flip into a plain pick.
    clickRow(0, icon + 1);
    EXPECT_EQ(Data(box, 0), "1:0:0") << "one pixel further only picks";
    EXPECT_TRUE(QTest::qWaitFor([&box] { return !box.view()->isVisible(); })) << "and closes the list";
    EXPECT_EQ(box.currentIndex(), 0);
}
