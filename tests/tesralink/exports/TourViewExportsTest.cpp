/*
 * Exercises the library's calls for tour groups, tour projects and view projects, from creation
 * through editing and listing to removal. A local struct extends the shared exports fixture with
 * an admin log-in, builders for zeroed records and a way to fake a playing window. Both tests
 * create data, restart, log in again and only then read back, so the values checked there must
 * have survived the restart. Refused calls are checked by their exact result, since some answer 0
 * and others an error code.
 */
#include "CExportsFixture.h"
#include "core/CMessageCenter.h"

#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct TourViewExports : CExportsFixture
{
    void SetUp() override
    {
        // The base set-up must run before LogIn, which works on the session it prepares.
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }

    static Tesra_TourGroupInfo Group(const char *name)
    {
        Tesra_TourGroupInfo group;
        // Clears the fields a test does not set, so no stack garbage reaches the library; the ID
        // stays 0 until the append fills it in.
        std::memset(&group, 0, sizeof(group));
        std::strcpy(group.Name, name);
        return group;
    }

    static Tesra_ProjectInfo Project(int group, const char *name, int device)
    {
        Tesra_ProjectInfo project;
        std::memset(&project, 0, sizeof(project));
        project.GroupID = group;
        std::strcpy(project.Name, name);
        project.StayTime = 15;
        project.WindowMode = 4;
        // Only the third slot is used: valid, on the given device, channel 3. The other slots keep
        // Valid at 0 from the memset.
        project.Wnd[2] = { 1, { 0, 0, 0 }, device, 3, 1 };
        return project;
    }

    // Every project the iterators give, by name.
    static std::vector<std::string> ProjectNames()
    {
        std::vector<std::string> names;
        Tesra_ProjectInfo project;
        // Any result but 1 ends the walk, so an error looks like the end of the list and an empty
        // list gives an empty vector.
        for (int r = Tesra_Client_GetFirstTourProject(&project); r == 1; r = Tesra_Client_GetNextTourProject(&project))
            names.push_back(Name(project.Name));
        return names;
    }

    // A live window that shows a device channel.
    static void Play(int wnd, int device, int channel, int stream)
    {
        // Writes the state straight into the shared window record, so a window counts as playing
        // without a device or a stream behind it.
        CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(wnd);
        slot->SetDeviceID(device);
        slot->SetChannel(channel);
        slot->SetStreamType(stream);
        slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
        slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    }
};

} // namespace

TEST_F(TourViewExports, ToursRoundTripThroughTheirIteratorsAndPersist)
{
    Tesra_TourGroupInfo day = Group("Day");
    Tesra_TourGroupInfo night = Group("Night");
    // The append writes the new ID into the caller's record; the projects below need it as their
    // GroupID.
    ASSERT_EQ(Tesra_Client_AppendTourGroup(&day), 1);
    ASSERT_EQ(Tesra_Client_AppendTourGroup(&night), 1);
    ASSERT_GT(night.ID, day.ID);
    Tesra_ProjectInfo p[4] = { Project(day.ID, "D1", 5), Project(day.ID, "D2", 6), Project(night.ID, "N1", 7),
        Project(night.ID, "N2", 8) };
    // Taken by reference because the append stores each TourIndex in the record, and later calls
    // use it as the key. A copy would lose it.
    for (Tesra_ProjectInfo &project : p)
        ASSERT_EQ(Tesra_Client_AppendTourProject(&project), 1);
    EXPECT_EQ(Tesra_Client_GetTourGroupCount(), 2);
    EXPECT_EQ(Tesra_Client_GetTourProjectsCount(), 4);
    EXPECT_EQ(Tesra_Client_GetTourProjectsCountByGroupID(night.ID), 2);

    // Starting from a copy keeps the group and window slots, so the edit changes just the name and
    // stay time.
    Tesra_ProjectInfo edited = p[1];
    std::strcpy(edited.Name, "D2 late");
    edited.StayTime = 40;
    ASSERT_EQ(Tesra_Client_EditTourProject(p[1].TourIndex, &edited), 1);
    Tesra_TourGroupInfo renamed = Group("Evening");
    // The new record's own ID is 0; the group to change is chosen by the first argument, and it
    // keeps its ID.
    ASSERT_EQ(Tesra_Client_EditTourGroup(night.ID, &renamed), 1);

    Restart();
    LogIn("admin", "quast");
    EXPECT_EQ(ProjectNames(), (std::vector<std::string> { "D1", "D2 late", "N1", "N2" }));
    Tesra_ProjectInfo read;
    ASSERT_EQ(Tesra_Client_GetTourProject(p[1].TourIndex, &read), 1);
    EXPECT_EQ(read.StayTime, 40);
    EXPECT_EQ(read.Wnd[2].Valid, 1);
    EXPECT_EQ(read.Wnd[2].DeviceID, 6);
    EXPECT_EQ(read.Wnd[2].Channel, 3);
    Tesra_TourGroupInfo group;
    ASSERT_EQ(Tesra_Client_GetFirstTourGroup(&group), 1);
    EXPECT_EQ(Name(group.Name), "Day");
    ASSERT_EQ(Tesra_Client_GetNextTourGroup(&group), 1);
    EXPECT_EQ(Name(group.Name), "Evening");
    // Walking past the last group answers this error rather than 0.
    EXPECT_EQ(Tesra_Client_GetNextTourGroup(&group), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);

    // A group goes with its projects.
    EXPECT_EQ(Tesra_Client_RemoveTourGroup(night.ID), 1);
    EXPECT_EQ(ProjectNames(), (std::vector<std::string> { "D1", "D2 late" }));
    EXPECT_EQ(Tesra_Client_RemoveTourProject(p[0].TourIndex), 1);
    EXPECT_EQ(Tesra_Client_RemoveTourProject(p[0].TourIndex), 0);
    EXPECT_EQ(Tesra_Client_GetTourProject(p[0].TourIndex, &read), 0);
    EXPECT_EQ(Tesra_Client_GetTourGroup(night.ID, &group), 0);
    EXPECT_EQ(Tesra_Client_GetFirstTourProject(nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_GetTourGroup(day.ID, nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
}

TEST_F(TourViewExports, ViewProjectsSaveThePlayingWindowsOfARange)
{
    EXPECT_EQ(Tesra_Client_CreateViewProject("Wide", 250, 250), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_CreateViewProject("Big", 0, 65), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_CreateViewProject(nullptr, 0, 4), TESRA_CLIENT_ERROR_INVALID_PARAM);
    // A count of 16 passes the range check that refuses 65, so this call fails only because
    // nothing plays yet.
    EXPECT_EQ(Tesra_Client_CreateViewProject("Idle", 0, 16), TESRA_CLIENT_ERROR_NOT_PLAYING);

    Play(5, 11, 2, 1);
    // First window 4 and count 4 cover windows 4 to 7. Slots count from the first window, so
    // playing window 5 is saved in slot 5 - 4 = 1 and its neighbours stay invalid.
    const int id = Tesra_Client_CreateViewProject("Hall", 4, 4);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Tesra_Client_CreateViewProject("Hall", 4, 4), TESRA_CLIENT_ERROR_VIEWPROJECT_NAMEHASEXIST);
    Play(20, 12, 0, 0);
    const int second = Tesra_Client_CreateViewProject("Yard", 20, 1);
    // The refused duplicate in between used up no ID.
    ASSERT_EQ(second, id + 1);

    Restart();
    LogIn("admin", "quast");
    Tesra_ViewProjectInfo view;
    ASSERT_EQ(Tesra_Client_GetViewProject(id, &view), 1);
    EXPECT_EQ(Name(view.Name), "Hall");
    EXPECT_EQ(view.WindowMode, 4);
    EXPECT_EQ(view.Wnd[0].Valid, 0);
    EXPECT_EQ(view.Wnd[1].Valid, 1);
    EXPECT_EQ(view.Wnd[1].DeviceID, 11);
    EXPECT_EQ(view.Wnd[1].Channel, 2);
    EXPECT_EQ(view.Wnd[1].Stream, 1);
    EXPECT_EQ(view.Wnd[2].Valid, 0);
    int count = 0;
    for (int r = Tesra_Client_GetFirstViewProject(&view); r == 1; r = Tesra_Client_GetNextViewProject(&view))
        ++count;
    EXPECT_EQ(count, 2);

    // Drops earlier events, so the one awaited below can only come from this removal.
    events.Clear();
    EXPECT_EQ(Tesra_Client_RemoveViewProject(id), 1);
    TestEvent removed;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_VIEW_REMOVED, 1s, &removed));
    EXPECT_EQ(removed.v[0], -1);
    // A project that is not there is not removed.
    EXPECT_EQ(Tesra_Client_RemoveViewProject(id), 0);
    EXPECT_EQ(Tesra_Client_GetViewProject(id, &view), 0);
}
