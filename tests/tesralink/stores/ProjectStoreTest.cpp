/*
 * Exercises the stores for tour projects, tour groups and view projects, where a project is one
 * row plus a row for each of its 64 windows. The fixture builds records whose windows differ from
 * each other, and the tests insert, change and delete them, then restart the store and compare
 * what the file gives back, often byte by byte. The rules for new ids, for names that occur twice
 * and for walks over changing tables are pinned down as well. The view tests also cover the event
 * raised by a deletion and the cleaning up after an insert that fails halfway.
 */
#include "StoreFixture.h"
#include "stores/CTourInfoManager.h"
#include "stores/CViewProjectInfoManager.h"

namespace {

struct ProjectStore : StoreTest
{
    void SetUp() override
    {
        StoreTest::SetUp();
        LogIn("alice");
    }
    static std::shared_ptr<CTourInfoManager> Tours() { return CTourInfoManager::Instance(); }
    static std::shared_ptr<CViewProjectInfoManager> Views() { return CViewProjectInfoManager::Instance(); }

    // Fills the 64 windows with values that follow from seed and position, so that swapped or lost
    // windows show up. With seed 7, window 3 is valid and has device 703, channel 3 and stream 1.
    static Tesra_ProjectInfo Tour(const QByteArray &name, int group, int seed = 1)
    {
        Tesra_ProjectInfo p;
        // Clears the bytes between the fields too, as the tests compare whole records with memcmp.
        std::memset(&p, 0, sizeof(p));
        copyTextField(p.Name, sizeof(p.Name), name);
        p.GroupID = group;
        p.StayTime = 15;
        p.WindowMode = 4;
        for (int i = 0; i < 64; ++i) {
            p.Wnd[i].Valid = i % 3 == 0;
            p.Wnd[i].DeviceID = seed * 100 + i;
            p.Wnd[i].Channel = i % 8;
            p.Wnd[i].Stream = i % 2;
        }
        return p;
    }
    // The first 9 windows are valid, to go with the window mode. The seed is the device of each
    // window, so two views of the same name can still be told apart.
    static Tesra_ViewProjectInfo View(const QByteArray &name, int seed = 1)
    {
        Tesra_ViewProjectInfo v;
        std::memset(&v, 0, sizeof(v));
        copyTextField(v.Name, sizeof(v.Name), name);
        v.WindowMode = 9;
        v.Reserved68 = 1234; // never stored
        for (int i = 0; i < 64; ++i) {
            v.Wnd[i].Valid = i < 9;
            v.Wnd[i].DeviceID = seed;
            v.Wnd[i].Channel = i;
            v.Wnd[i].Stream = 1;
        }
        return v;
    }
    // Replaces the store by a fresh one filled from the file. Projects and groups are read
    // separately; leaving one out would leave that part empty.
    static void RestartTours()
    {
        CTourInfoManager::UnInstance();
        ASSERT_TRUE(Tours()->readAllTourProjects());
        ASSERT_TRUE(Tours()->readAllTourGroups());
    }
    // Collects the indexes with the store's own walk, and so moves the cursor of a walk that a
    // test has under way.
    std::vector<int> TourKeys()
    {
        std::vector<int> keys;
        for (auto p = Tours()->getFirstTourProject(); p; p = Tours()->getNextTourProject())
            keys.push_back(p->TourIndex);
        return keys;
    }
};

} // namespace

TEST_F(ProjectStore, TourProjectsRoundTripAndTakeTheNextIndex)
{
    EXPECT_EQ(Tours()->getFirstTourProject(), nullptr);
    Tesra_ProjectInfo a = Tour("Halle 'Nord'", 1, 1);
    Tesra_ProjectInfo b = Tour("Tor", 2, 2);
    ASSERT_TRUE(Tours()->insertTourProject(&a));
    ASSERT_TRUE(Tours()->insertTourProject(&b));
    // The insert writes the new index into the caller's record, which is why that record can be
    // compared whole with the stored one later.
    EXPECT_EQ(a.TourIndex, 1);
    EXPECT_EQ(b.TourIndex, 2);
    // Two projects with 64 windows each: windows that are not valid are stored too.
    EXPECT_EQ(Rows(home.FilePath("data/users/alice/tour.db"), "SELECT count(*) FROM ProjectVideo")[0][0], "128");

    RestartTours();
    const auto back = Tours()->getTourProject(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back.get(), &a, sizeof(a)), 0);
    EXPECT_EQ(Tours()->getTourProjectCount(), 2);
    EXPECT_EQ(Tours()->getTourProjectCountOfGroup(2), 1);

    // After projects 1, 2 and 5 the next is 6; removing the highest gives its index again.
    Tesra_ProjectInfo c = Tour("c", 1);
    ASSERT_TRUE(Tours()->insertTourProject(&c));
    // The index that the record carries from the insert before is ignored, so the same record can
    // be inserted again and becomes projects 3, 4 and 5.
    ASSERT_TRUE(Tours()->insertTourProject(&c));
    ASSERT_TRUE(Tours()->insertTourProject(&c));
    ASSERT_TRUE(Tours()->deleteTourProject(3));
    ASSERT_TRUE(Tours()->deleteTourProject(4));
    EXPECT_EQ(TourKeys(), (std::vector<int> { 1, 2, 5 }));
    // The gap at 3 and 4 is not filled: the new index is one above the highest in the table, here
    // 5 + 1.
    ASSERT_TRUE(Tours()->insertTourProject(&c));
    EXPECT_EQ(c.TourIndex, 6);
    ASSERT_TRUE(Tours()->deleteTourProject(6));
    ASSERT_TRUE(Tours()->insertTourProject(&c));
    EXPECT_EQ(c.TourIndex, 6);
    // Rows of a project not in memory are deleted all the same.
    EXPECT_TRUE(Tours()->deleteTourProject(42));
}

TEST_F(ProjectStore, TourUpdatesKeepMemoryAndFileTogether)
{
    Tesra_ProjectInfo a = Tour("a", 1);
    ASSERT_TRUE(Tours()->insertTourProject(&a));
    // Differs in name, group, stay time and windows, and carries index 0. The index given to the
    // update decides which project is changed, and the stored one keeps it.
    Tesra_ProjectInfo changed = Tour("renamed", 3, 7);
    changed.StayTime = 99;
    ASSERT_TRUE(Tours()->updateTourProject(1, &changed));
    EXPECT_EQ(Tours()->getTourProject(1)->TourIndex, 1);
    // The group moves in the file too, so a reload keeps it.
    RestartTours();
    const auto back = Tours()->getTourProject(1);
    ASSERT_NE(back, nullptr);
    // The expected record needs the index it was stored under before the bytes can be equal.
    changed.TourIndex = 1;
    EXPECT_EQ(std::memcmp(back.get(), &changed, sizeof(changed)), 0);
    // Goes by the group number in the projects; no tour group 3 was ever inserted.
    EXPECT_TRUE(Tours()->deleteTourProjectsOfGroup(3));
    EXPECT_EQ(Tours()->getTourProjectCount(), 0);
    // The 64 window rows have to go with their project, or a later one with the same index would
    // find them.
    EXPECT_EQ(Rows(home.FilePath("data/users/alice/tour.db"), "SELECT count(*) FROM ProjectVideo")[0][0], "0");

    // Not in memory: false.
    EXPECT_FALSE(Tours()->updateTourProject(8, &changed));
}

TEST_F(ProjectStore, TourCursorsEndUntilTheyStartAgain)
{
    Tesra_ProjectInfo a = Tour("a", 1);
    ASSERT_TRUE(Tours()->insertTourProject(&a));
    ASSERT_TRUE(Tours()->insertTourProject(&a));
    ASSERT_NE(Tours()->getFirstTourProject(), nullptr);
    ASSERT_NE(Tours()->getNextTourProject(), nullptr);
    EXPECT_EQ(Tours()->getNextTourProject(), nullptr);
    // Added after the walk has ended, this project is not picked up by a further step. A new walk
    // has to be started with the first project.
    ASSERT_TRUE(Tours()->insertTourProject(&a));
    EXPECT_EQ(Tours()->getNextTourProject(), nullptr);
    EXPECT_EQ(Tours()->getFirstTourProject()->TourIndex, 1);
    // A walk whose record is removed goes on with the next higher one.
    ASSERT_TRUE(Tours()->deleteTourProject(2));
    EXPECT_EQ(Tours()->getNextTourProject()->TourIndex, 3);
}

TEST_F(ProjectStore, TourGroups)
{
    Tesra_TourGroupInfo g {};
    copyTextField(g.Name, sizeof(g.Name), QByteArray("Früh'schicht"));
    ASSERT_TRUE(Tours()->insertTourGroup(&g));
    EXPECT_EQ(g.ID, 1);
    // Same name: the new row's own id, both in memory.
    Tesra_TourGroupInfo twin = g;
    ASSERT_TRUE(Tours()->insertTourGroup(&twin));
    EXPECT_EQ(twin.ID, 2);
    EXPECT_EQ(Tours()->getTourGroupCount(), 2);
    // Where a name occurs twice, the later group is found.
    EXPECT_EQ(Tours()->getTourGroupByName(QString::fromUtf8("Früh'schicht"))->ID, 2);

    Tesra_ProjectInfo p = Tour("p", 1);
    ASSERT_TRUE(Tours()->insertTourProject(&p));
    // Removing a group that is not stored removes none of its projects.
    EXPECT_FALSE(Tours()->deleteTourGroup(7));
    ASSERT_TRUE(Tours()->deleteTourGroup(1));
    ASSERT_TRUE(Tours()->deleteTourProjectsOfGroup(1));
    EXPECT_EQ(Tours()->getTourProjectCount(), 0);

    // Ids are not reused after a removal.
    Tesra_TourGroupInfo next {};
    copyTextField(next.Name, sizeof(next.Name), QByteArray("Nacht"));
    ASSERT_TRUE(Tours()->insertTourGroup(&next));
    EXPECT_EQ(next.ID, 3);
    copyTextField(next.Name, sizeof(next.Name), QByteArray("Nacht 2"));
    EXPECT_TRUE(Tours()->updateTourGroup(3, &next));
    // An unknown id is reported and does not create a group.
    EXPECT_FALSE(Tours()->updateTourGroup(99, &next));

    RestartTours();
    // Groups 2 and 3 are left. No default group is added, as the device store does.
    EXPECT_EQ(Tours()->getTourGroupCount(), 2);
    EXPECT_STREQ(Tours()->getTourGroup(3)->Name, "Nacht 2");
    Tesra_TourGroupInfo read {};
    // Returns 1 for the group it found and fills the caller's record; without a record to fill it
    // returns -1.
    EXPECT_EQ(Tours()->readTourGroup(2, &read), 1);
    EXPECT_STREQ(read.Name, "Früh'schicht");
    EXPECT_EQ(Tours()->readTourGroup(2, nullptr), -1);
}

TEST_F(ProjectStore, ViewProjectsRoundTrip)
{
    Tesra_ViewProjectInfo a = View("Lager 'Ost'", 1);
    Tesra_ViewProjectInfo b = View("Lager 'Ost'", 2);
    // The insert returns the new id and also writes it into the record.
    EXPECT_EQ(Views()->insertViewProject(&a), 1);
    EXPECT_EQ(Views()->insertViewProject(&b), 2);
    EXPECT_EQ(a.ProjectID, 1);
    // Where a name occurs twice, the first project is found, the other way round than with tour
    // groups.
    EXPECT_EQ(Views()->getViewProjectByName("Lager 'Ost'")->ProjectID, 1);
    EXPECT_EQ(Views()->getViewProjectByName(nullptr), nullptr);

    CViewProjectInfoManager::UnInstance();
    ASSERT_TRUE(Views()->readAllViewProjects());
    const auto back = Views()->getViewProject(2);
    ASSERT_NE(back, nullptr);
    // The record as inserted, with its new id 2, but with the reserved field at 0, since that
    // value does not reach the file.
    Tesra_ViewProjectInfo expected = b;
    expected.Reserved68 = 0;
    EXPECT_EQ(std::memcmp(back.get(), &expected, sizeof(expected)), 0);
    EXPECT_EQ(Views()->getViewProjectCount(), 2);

    b.WindowMode = 16;
    EXPECT_TRUE(Views()->updateViewProject(2, &b));
    EXPECT_EQ(Views()->getViewProject(2)->WindowMode, 16);
    EXPECT_FALSE(Views()->updateViewProject(5, &b));
}

TEST_F(ProjectStore, RemovingAViewProjectRaisesItsEventOnce)
{
    Tesra_ViewProjectInfo a = View("one");
    Tesra_ViewProjectInfo b = View("two");
    ASSERT_EQ(Views()->insertViewProject(&a), 1);
    ASSERT_EQ(Views()->insertViewProject(&b), 2);

    // The host reads the record during the event.
    struct Seen
    {
        int id = 0;
        QByteArray name;
        int count = 0;
    } seen;
    // The callback is a plain function and cannot capture anything, so the address of the result
    // travels as the user value and is cast back inside.
    CMessageCenter::Instance()->SetCallback(
        [](int type, int subType, intptr_t, intptr_t, intptr_t, intptr_t v4, intptr_t, intptr_t, intptr_t user) {
            // Other events may arrive as well; just the one for a removed view project is counted.
            if (type != 3 || subType != 22)
                return;
            auto *s = reinterpret_cast<Seen *>(user);
            // The fifth value is the address of the removed record. Id and name are copied here,
            // so the checks below do not need the record after the event.
            const auto *record = reinterpret_cast<const Tesra_ViewProjectInfo *>(v4);
            s->id = record->ProjectID;
            s->name = QByteArray(record->Name);
            ++s->count;
        },
        reinterpret_cast<intptr_t>(&seen));
    EXPECT_TRUE(Views()->deleteViewProject(2));
    EXPECT_TRUE(Views()->deleteViewProject(9)); // not stored: no event
    // Takes the callback off before the checks, so no later event can write to the local result
    // once the test has ended.
    CMessageCenter::Instance()->SetCallback(nullptr, 0);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.id, 2);
    EXPECT_EQ(seen.name, "two");
    // Its id is given again.
    EXPECT_EQ(Views()->insertViewProject(&b), 2);
    ASSERT_NE(Views()->getFirstViewProject(), nullptr);
    ASSERT_NE(Views()->getNextViewProject(), nullptr);
    EXPECT_EQ(Views()->getNextViewProject(), nullptr);
}

// A failed insert leaves no window rows behind that a later project of the
// same id would inherit.
TEST_F(ProjectStore, AFailedProjectInsertLeavesNoRows)
{
    // Creates the database and its tables first, as the trigger below needs the Projects table.
    Views();
    {
        // The extra connection lives in a block of its own: Qt wants the database and query
        // objects gone before the connection is removed by name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "view-writer");
        db.setDatabaseName(home.FilePath("data/users/alice/view.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The project row is refused: its insert fails after the window rows.
        ASSERT_TRUE(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON Projects BEGIN SELECT RAISE(FAIL, 'no'); END"));
    }
    QSqlDatabase::removeDatabase("view-writer");
    Tesra_ViewProjectInfo a = View("a", 5);
    // The failure gives -1 in place of an id, and the project must not stay in memory either.
    EXPECT_EQ(Views()->insertViewProject(&a), -1);
    EXPECT_EQ(Views()->getViewProjectCount(), 0);
    EXPECT_EQ(Rows(home.FilePath("data/users/alice/view.db"), "SELECT count(*) FROM ProjectVideo")[0][0], "0");
}
