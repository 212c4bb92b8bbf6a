// The tour groups page: adding with the next free name, renaming in place
// through the tree's editor, removing, and the lock while a tour runs.
#include "TourTestSupport.h"
#include "app/CFuncWidgetManager.h"
#include "liveview/tour/CTourConfigWidget.h"
#include "liveview/tour/CTourInfoList.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>

namespace {

// Adds renaming by keyboard to the page fixture, so that a test goes through the tree's real
// editor and not straight to the library.
class TourInfoListTest : public TourPageTest
{
protected:
    // Opens the tree's editor on the group's item, types the name and
    // presses Return, as the operator does.
    void Rename(CTourInfoList &page, int group, const QString &name)
    {
        // A failed ASSERT here leaves only Rename(); the calling test runs on and its own checks
        // then fail as well.
        QStandardItem *item = page.groupItem(group);
        ASSERT_NE(item, nullptr);
        page.onEditClicked(item->index());
        // The view puts its editor under the viewport, and findChild() returns the first match. An
        // editor left over from an earlier rename could therefore be taken for the new one.
        auto *editor = page.tree()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes on a queued call; the closed
        // editor then goes, so the next rename finds the new one.
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() when no event loop is running, so the
        // deferred deletes are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(TourInfoListTest, StartsOnTheRootAndShowsAPressedGroupsProjects)
{
    const int first = AddGroup(QStringLiteral("Tour Task 1"));
    const int second = AddGroup(QStringLiteral("Gates"));
    AddProject(second, QStringLiteral("Yard"));
    CTourInfoList page;
    page.show();
    ASSERT_EQ(page.rootItem()->rowCount(), 2);
    EXPECT_EQ(page.groupItem(first)->text(), QStringLiteral("Tour Task 1"));
    // The root is no group: while it is current there is no project pane to show and nothing to
    // delete.
    EXPECT_EQ(page.tree()->currentIndex(), page.rootItem()->index());
    EXPECT_FALSE(page.projectPage()->isVisible());
    EXPECT_FALSE(page.deleteButton()->isEnabled());

    // The handler is called directly, in place of a press on the row.
    page.onCurrentChanged(page.groupItem(second)->index());
    EXPECT_TRUE(page.projectPage()->isVisible());
    EXPECT_TRUE(page.deleteButton()->isEnabled());
    EXPECT_EQ(page.projectPage()->currentGroup(), second);
    EXPECT_EQ(page.projectPage()->tileArea()->title(), QStringLiteral("Gates"));
    EXPECT_EQ(page.projectPage()->layoutOrder().size(), 2); // one tile and Add

    page.onCurrentChanged(page.rootItem()->index());
    EXPECT_FALSE(page.projectPage()->isVisible());
    EXPECT_FALSE(page.deleteButton()->isEnabled());
}

TEST_F(TourInfoListTest, AddTakesTheNextFreeDefaultName)
{
    // The names leave a gap at 2. Two groups would suggest number 3, which is taken, so the new
    // one becomes 4 and the gap stays.
    AddGroup(QStringLiteral("Tour Task 1"));
    AddGroup(QStringLiteral("Tour Task 3"));
    CTourInfoList page;
    page.show();
    QTest::mouseClick(page.addButton(), Qt::LeftButton);

    ASSERT_EQ(page.rootItem()->rowCount(), 3);
    // The new group goes behind the two loaded ones, so it is row 2.
    QStandardItem *added = page.rootItem()->child(2);
    EXPECT_EQ(added->text(), QStringLiteral("Tour Task 4"));
    // The item carries the identifier the library gave the group.
    const int id = added->data(CTourInfoList::kGroupRole).toInt();
    // An item without this data would read as 0, so the check also catches a role that was never
    // set.
    EXPECT_GT(id, 0);
    EXPECT_EQ(GroupName(id), QStringLiteral("Tour Task 4"));
    EXPECT_FALSE(facade->tourGroupExists(QStringLiteral("Tour Task 2")));
    EXPECT_EQ(page.tree()->currentIndex(), added->index());
    EXPECT_EQ(page.projectPage()->currentGroup(), id);
    // The new group is selected and its pane shows at once, without a press.
    EXPECT_TRUE(page.projectPage()->isVisible());
    EXPECT_TRUE(page.deleteButton()->isEnabled());
    EXPECT_EQ(page.projectPage()->tileArea()->title(), QStringLiteral("Tour Task 4"));
}

TEST_F(TourInfoListTest, RenamesAreCheckedAndRefusalsRestoreTheName)
{
    const int lobby = AddGroup(QStringLiteral("Lobby"));
    AddGroup(QStringLiteral("Gates"));
    CTourInfoList page;
    page.show();
    // Drops whatever toast is pending, so the first case sees only its own.
    TakeToast();

    // The rows run in order on one group, and each starts from the name the row before it left. 63
    // characters are the longest name accepted, 64 are refused.
    const struct
    {
        QString name;
        QString toast;
        // Whether the group bears this row's name afterwards. It is also true for the last row,
        // where the name was already stored.
        bool stored;
    } cases[] = {
        { QStringLiteral("Gates"), QStringLiteral("Group name is already exist"), false },
        { QString(64, QLatin1Char('n')), QStringLiteral("Group Name length mast less than 64"), false },
        { QString(), QStringLiteral("Group Name length can not be empty"), false },
        { QString(63, QLatin1Char('n')), QStringLiteral("Group name edit success"), true },
        { QStringLiteral("H\u00e4lle"), QStringLiteral("Group name edit success"), true },
        // Its own name: nothing happens.
        { QStringLiteral("H\u00e4lle"), QString(), true },
    };
    // The name expected after each row: Lobby through the three refusals, then the 63 letters,
    // then the name with the umlaut.
    QString stored = QStringLiteral("Lobby");
    for (const auto &c : cases) {
        Rename(page, lobby, c.name);
        if (c.stored)
            stored = c.name;
        EXPECT_EQ(TakeToast(), c.toast) << c.name.toStdString();
        // Item and store are checked apart, because a refused name must vanish from the tree and
        // must not have reached the library.
        EXPECT_EQ(page.groupItem(lobby)->text(), stored) << c.name.toStdString();
        EXPECT_EQ(GroupName(lobby), stored) << c.name.toStdString();
    }
    EXPECT_EQ(page.projectPage()->tileArea()->title(), stored);
}

TEST_F(TourInfoListTest, RemovingTakesTheGroupsProjectsButNotWhileTouring)
{
    const int lobby = AddGroup(QStringLiteral("Lobby"));
    const int gates = AddGroup(QStringLiteral("Gates"));
    // Two projects in Lobby and one in Gates, so the counts 0 and 1 at the end show that only the
    // removed group lost its projects.
    AddProject(lobby, QStringLiteral("One"));
    AddProject(lobby, QStringLiteral("Two"));
    AddProject(gates, QStringLiteral("Three"));
    CTourInfoList page;
    page.show();
    page.onCurrentChanged(page.groupItem(lobby)->index());
    page.tree()->setCurrentIndex(page.groupItem(lobby)->index());

    // The delete button stays enabled during a tour. A click on a disabled button would do
    // nothing, so the toast shows that the handler itself refuses.
    runner->running = true;
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), QStringLiteral("please stop tour first"));
    EXPECT_EQ(GroupName(lobby), QStringLiteral("Lobby"));

    runner->running = false;
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(GroupName(lobby).isEmpty());
    EXPECT_EQ(facade->getTourProjectsCountByGroupID(lobby), 0);
    EXPECT_EQ(facade->getTourProjectsCountByGroupID(gates), 1);
    EXPECT_EQ(page.groupItem(lobby), nullptr);
    // With its group gone, the page falls back to the root, which hides the project pane again.
    EXPECT_EQ(page.tree()->currentIndex(), page.rootItem()->index());
    EXPECT_FALSE(page.projectPage()->isVisible());
}

TEST_F(TourInfoListTest, ARunningTourLocksThePageWhenShown)
{
    CTourInfoList page;
    // Set after the page is built but before it is shown, so the lock has to come from showing it.
    runner->running = true;
    page.show();
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(TakeToast(), QStringLiteral("please stop tour first"));

    // Hidden and shown again because the tour's state is looked at on show; the second show has to
    // lift the lock without a toast.
    page.hide();
    runner->running = false;
    page.show();
    EXPECT_TRUE(page.isEnabled());
    EXPECT_TRUE(TakeToast().isEmpty());
}

TEST_F(TourInfoListTest, IsTheFactorysTourConfigPage)
{
    AddGroup(QStringLiteral("Lobby"));
    QWidget *page = CFuncWidgetManager::Instance()->getPage(10);
    auto *tours = qobject_cast<CTourInfoList *>(page);
    // The cast gives null for a missing page as well as for one of another type, so this check
    // covers both.
    ASSERT_NE(tours, nullptr);
    EXPECT_EQ(tours->rootItem()->rowCount(), 1);
    // A second request returns the same page instead of building another.
    EXPECT_EQ(CFuncWidgetManager::Instance()->getPage(10), page);
    // Ends the factory inside the test, before the fixture takes down the library the page was
    // filled from.
    CFuncWidgetManager::UnInstance();
}

} // namespace
