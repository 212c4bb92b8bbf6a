// Tour and view-project operations of the facade.
#include "OperationsTestSupport.h"

#include <QSignalSpy>

namespace {

using Args = std::vector<long long>;

// Zeroes the whole structure first, so that the name stays terminated and fields the test does not
// set hold zero.
Tesra_TourGroupInfo tourGroup(int id, const char *name)
{
    Tesra_TourGroupInfo group;
    std::memset(&group, 0, sizeof group);
    group.ID = id;
    std::strncpy(group.Name, name, sizeof group.Name - 1);
    return group;
}

// The first number is the project's own index, the second the group it belongs to; project(1, 2,
// "p") is project 1 of group 2.
Tesra_ProjectInfo project(int index, int group, const char *name)
{
    Tesra_ProjectInfo info;
    std::memset(&info, 0, sizeof info);
    info.TourIndex = index;
    info.GroupID = group;
    std::strncpy(info.Name, name, sizeof info.Name - 1);
    return info;
}

Tesra_ViewProjectInfo view(int id, const char *name)
{
    Tesra_ViewProjectInfo info;
    std::memset(&info, 0, sizeof info);
    info.ProjectID = id;
    std::strncpy(info.Name, name, sizeof info.Name - 1);
    return info;
}

} // namespace

// Name tests need an exact match. "Night" fails against "night" by case alone and "Gat" fails as a
// mere prefix of "Gate". For projects the group has to match too.
TEST_F(OperationsTest, TourNameTestsCompareWholeNamesAndGroups)
{
    CExportRecorder::AddTourGroup(tourGroup(1, "night"));
    CExportRecorder::AddTourGroup(tourGroup(2, "Gate"));
    CExportRecorder::AddTourProject(project(1, 1, "Round"));
    CExportRecorder::AddTourProject(project(2, 2, "Doors"));
    struct GroupCase
    {
        const char *name;
        bool exists;
    };
    for (const GroupCase &c : { GroupCase { "night", true }, GroupCase { "Night", false }, GroupCase { "Gat", false },
             GroupCase { "Gate", true } })
        EXPECT_EQ(facade->tourGroupExists(QString::fromUtf8(c.name)), c.exists) << c.name;
    EXPECT_TRUE(facade->tourProjectExists(QStringLiteral("Round"), 1));
    // The name exists, but under group 1, so asking in group 2 gives false.
    EXPECT_FALSE(facade->tourProjectExists(QStringLiteral("Round"), 2));
    EXPECT_TRUE(facade->tourProjectExists(QStringLiteral("Doors"), 2));
}

// With nothing added, both lookups must end in a plain false, including the project lookup in
// group 0.
TEST_F(OperationsTest, NameTestsWithoutRecordsAnswerFalse)
{
    EXPECT_FALSE(facade->tourGroupExists(QStringLiteral("a")));
    EXPECT_FALSE(facade->tourProjectExists(QStringLiteral("a"), 0));
}

// Loading sends its results through signals. The return value reports success and is not a count:
// it is 1 for two groups, for one project and for none.
TEST_F(OperationsTest, LoadingToursEmitsTheGroupsAndTheProjectsOfOneGroup)
{
    qRegisterMetaType<Tesra_TourGroupInfo>("Tesra_TourGroupInfo");
    qRegisterMetaType<Tesra_ProjectInfo>("Tesra_ProjectInfo");
    CExportRecorder::AddTourGroup(tourGroup(1, "a"));
    CExportRecorder::AddTourGroup(tourGroup(2, "b"));
    CExportRecorder::AddTourProject(project(1, 2, "p"));
    QSignalSpy groups(facade, &CGlobalLogic::tourGroupAdd);
    QSignalSpy projects(facade, &CGlobalLogic::projectAdded);
    EXPECT_EQ(facade->loadTourGroups(), 1);
    EXPECT_EQ(groups.count(), 2);
    EXPECT_EQ(facade->loadTourProjects(1), 1);
    // The only project belongs to group 2, so loading group 1 succeeds without emitting anything.
    EXPECT_EQ(projects.count(), 0);
    EXPECT_EQ(facade->loadTourProjects(2), 1);
    EXPECT_EQ(projects.count(), 1);
}

// Interfaces follow the add and remove signals, so a change the library refuses must stay silent.
// Append and the project removal fail here with negative codes, the group removal with 0.
TEST_F(OperationsTest, TourChangesAreAnnouncedOnlyWhenTheLibraryTakesThem)
{
    QSignalSpy added(facade, &CGlobalLogic::tourGroupAdd);
    QSignalSpy removed(facade, &CGlobalLogic::tourGroupRemoved);
    QSignalSpy projectRemoved(facade, &CGlobalLogic::projectRemoved);
    Tesra_TourGroupInfo group = tourGroup(0, "new");
    CExportRecorder::SetResult("Tesra_Client_AppendTourGroup", -33);
    EXPECT_EQ(facade->appendTourGroup(&group), -33);
    // Zero counts as a refusal here just as a negative code does, so a check for negative values
    // alone would announce a removal that did not happen.
    CExportRecorder::SetResult("Tesra_Client_RemoveTourGroup", 0);
    EXPECT_EQ(facade->removeTourGroup(3), 0);
    CExportRecorder::SetResult("Tesra_Client_RemoveTourProject", -2);
    EXPECT_EQ(facade->removeTourProject(3), -2);
    // Counts cannot be negative, so a sum of 0 proves that none of the three signals was sent.
    EXPECT_EQ(added.count() + removed.count() + projectRemoved.count(), 0);

    CExportRecorder::SetResult("Tesra_Client_AppendTourGroup", 5);
    EXPECT_EQ(facade->appendTourGroup(&group), 5);
    ASSERT_EQ(added.count(), 1);
    EXPECT_STREQ(added[0][0].value<Tesra_TourGroupInfo>().Name, "new");
}

// Nothing sets a runner in this test, so start and stop go straight to the library with the
// arguments unchanged, -1 included.
TEST_F(OperationsTest, ToursRunOnTheLibrarysSchedulerUntilTheLiveViewSetsARunner)
{
    EXPECT_EQ(facade->startTour(64, -1), 1);
    EXPECT_EQ(only("Tesra_Client_StartTour").args, (Args { 64, -1 }));
    EXPECT_EQ(facade->stopTour(), 1);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopTour"), 1u);
}

// Saving has two side effects, a signal and a log row, and both depend on the library's answer.
// The refused save with -23 leaves neither, the accepted one with 12 leaves one of each.
TEST_F(OperationsTest, SavingAViewAnnouncesItAndWritesItsRow)
{
    QSignalSpy added(facade, &CGlobalLogic::viewProjectAdded);
    CExportRecorder::SetResult("Tesra_Client_CreateViewProject", -23);
    EXPECT_EQ(facade->createViewProject("Lobby", 0, 4), -23);
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(store->rows().isEmpty());

    CExportRecorder::SetResult("Tesra_Client_CreateViewProject", 12);
    EXPECT_EQ(facade->createViewProject("Lobby", 64, 9), 12);
    // The refused save was recorded too, so the last call is the one to compare.
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_CreateViewProject").back().args, (Args { 64, 9 }));
    ASSERT_EQ(added.count(), 1);
    // The announced number is the library's answer, 12, so a listener can use it as the new view's
    // ID.
    EXPECT_EQ(added[0][0].toInt(), 12);
    EXPECT_EQ(added[0][1].toString(), QStringLiteral("Lobby"));
    ASSERT_EQ(store->rows().size(), 1);
    EXPECT_EQ(store->rows()[0].SubType, 18);
}

// Looking up a view also logs that it was called up, but only after it was found: ID 9 returns 0
// without a row, ID 4 returns 1 and writes one.
TEST_F(OperationsTest, CallingAViewWritesARowOnlyForAKnownView)
{
    CExportRecorder::AddViewProject(view(4, "Yard"));
    Tesra_ViewProjectInfo record;
    EXPECT_EQ(facade->getViewProject(9, &record), 0);
    EXPECT_TRUE(store->rows().isEmpty());
    EXPECT_EQ(facade->getViewProject(4, &record), 1);
    ASSERT_EQ(store->rows().size(), 1);
    EXPECT_EQ(store->rows()[0].SubType, 20);
    // Only the presence of the view's name is tested, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(QString::fromUtf8(store->rows()[0].Text).indexOf(QStringLiteral("Yard")), -1);
}

// A load empties the listeners' list with one clear signal and then fills it with one signal per
// view, so loading again does not double the entries.
TEST_F(OperationsTest, LoadingViewsClearsTheListFirst)
{
    CExportRecorder::AddViewProject(view(1, "A"));
    CExportRecorder::AddViewProject(view(2, "B"));
    QSignalSpy cleared(facade, &CGlobalLogic::clearViewProjects);
    QSignalSpy added(facade, &CGlobalLogic::viewProjectAdded);
    EXPECT_EQ(facade->loadViewProjects(), 1);
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_EQ(added.count(), 2);
    // Views are announced in the order they were added, so the second signal carries B.
    EXPECT_EQ(added[1][1].toString(), QStringLiteral("B"));
}
