// The split bar's tour group selector filled from the real library's tour
// groups through the facade, logged in as the built-in administrator.
#include "../core/FacadeTestSupport.h"
#include "ui/CVToolBtnPanel.h"

#include <QComboBox>

#include <cstring>

namespace {

// The panel is built once and kept alive while groups are added and removed behind it through the
// facade. updateTourTask() runs before the list is first read and again after each change, and the
// list is then compared as pairs of text and id.
const int kSplits[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };

class TourGroupSelectorTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // A fatal assertion inside logInAdmin() only leaves that helper; the wrapper makes this
        // set-up stop as well.
        ASSERT_NO_FATAL_FAILURE(logInAdmin());
    }

    int addGroup(const char *name)
    {
        Tesra_TourGroupInfo group;
        std::memset(&group, 0, sizeof group);
        // strncpy() adds no terminator when the name fills the space, so the last byte stays the
        // zero from memset().
        std::strncpy(group.Name, name, sizeof group.Name - 1);
        EXPECT_EQ(facade->appendTourGroup(&group), 1);
        return group.ID;
    }
};

QList<QPair<QString, int>> items(const QComboBox *box)
{
    QList<QPair<QString, int>> list;
    for (int i = 0; i < box->count(); ++i)
        list.append({ box->itemText(i), box->itemData(i).toInt() });
    return list;
}

TEST_F(TourGroupSelectorTest, AllThenTheLibrarysGroupsKeepingThePosition)
{
    CVToolBtnPanel panel(kSplits, 9, nullptr, 0);
    // Before the first fill the id reads 0, which differs from the -1 of "ALL".
    EXPECT_EQ(panel.currentTourGroup(), 0);
    panel.updateTourTask();
    const QList<QPair<QString, int>> allOnly { { "ALL", -1 } };
    EXPECT_EQ(items(panel.tourGroupSelector()), allOnly);
    EXPECT_EQ(panel.currentTourGroup(), -1);

    const int lobby = addGroup("Lobby");
    const int gates = addGroup("Gates \xc3\xa9st"); // UTF-8 from the store
    panel.updateTourTask();
    const QList<QPair<QString, int>> all { { "ALL", -1 }, { "Lobby", lobby },
        { QString::fromUtf8("Gates \xc3\xa9st"), gates } };
    EXPECT_EQ(items(panel.tourGroupSelector()), all);

    // Index 2 is the last entry, so removing its group later leaves the position past the end.
    panel.tourGroupSelector()->setCurrentIndex(2);
    EXPECT_EQ(panel.currentTourGroup(), gates);
    Q_EMIT panel.updateTourStatus(true);
    EXPECT_FALSE(panel.tourGroupSelector()->isEnabled());

    // The position stays; past the end it falls back to "ALL".
    panel.updateTourTask();
    EXPECT_EQ(panel.currentTourGroup(), gates);
    ASSERT_EQ(facade->removeTourGroup(gates), 1);
    panel.updateTourTask();
    EXPECT_EQ(panel.tourGroupSelector()->currentIndex(), 0);
    EXPECT_EQ(panel.currentTourGroup(), -1);
}

} // namespace
