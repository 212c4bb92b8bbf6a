// The tour project dialog: binding channels to windows, the stay time that
// follows the layout, the checks of a save and a save the library refuses.
#include "TourTestSupport.h"
#include "liveview/tour/CTourProjectConfig.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/video/CVideoWnd.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// Gives the dialog tests a device with several channels, one with a single channel and an empty
// group to store projects in.
class TourProjectConfigTest : public TourPageTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the devices and the group are added through its
        // library.
        TourPageTest::SetUp();
        // Not logged in: the test never lets the library connect.
        lobby = facade->addDevice(0, 0, QStringLiteral("127.0.0.5"), 34567, QString(), QStringLiteral("admin"),
            QStringLiteral("pw"), QStringLiteral("Lobby"), 1, 4, 1, 0);
        hall = facade->addDevice(0, 0, QStringLiteral("127.0.0.6"), 34567, QString(), QStringLiteral("admin"),
            QStringLiteral("pw"), QStringLiteral("Hall"), 1, 1, 2, 0);
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on
        // both devices.
        ASSERT_GT(lobby, 0);
        ASSERT_GT(hall, 0);
        group = AddGroup(QStringLiteral("Lobby tours"));
    }

    // Counts in the store and not in the dialog, so it shows whether a save really went through.
    int ProjectCount() { return facade->getTourProjectsCountByGroupID(group); }

    int lobby = 0;
    int hall = 0;
    int group = 0;
};

TEST_F(TourProjectConfigTest, ChannelsBindToTheActiveWindowOnceEach)
{
    CTourProjectConfig dialog(nullptr, 0);
    // -1 begins a new project; a TourIndex would load a stored one.
    dialog.initProject(-1, group);
    dialog.show();
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Project 1"));
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Unbinding Channel"));

    // The arguments begin with device, channel and stream. Channels count from 0 but are shown
    // from 1, so 2 reads as 3, and stream 1 is the sub stream.
    dialog.onBindChannel(lobby, 2, 1, 0);
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Lobby - 3 - Sub Stream"));
    // A successful binding moves on to the next window, so channels picked one after another fill
    // the grid.
    EXPECT_EQ(dialog.videoGrid()->activeWndIndex(), 1);

    // The same channel elsewhere, whatever the stream, is refused.
    dialog.onBindChannel(lobby, 2, 0, 0);
    EXPECT_EQ(TakeToast(), QStringLiteral("Channel has been binded!"));
    EXPECT_EQ(dialog.windowText(1), QStringLiteral("Unbinding Channel"));
    EXPECT_FALSE(dialog.project().Wnd[1].Valid);
    // The refusal does not move on, so window 1 still takes the next channel.
    EXPECT_EQ(dialog.videoGrid()->activeWndIndex(), 1);
    // Its own window takes the new stream.
    EXPECT_TRUE(dialog.bindChannel(0, lobby, 2, 0));
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Lobby - 3 - Main Stream"));
    EXPECT_EQ(dialog.project().Wnd[0].Stream, 0);

    // A single-channel device shows its name only; an unknown device binds nothing.
    dialog.onBindChannel(hall, 0, 1, 0);
    EXPECT_EQ(dialog.windowText(1), QStringLiteral("Hall - Sub Stream"));
    dialog.onBindChannel(9999, 0, 0, 0);
    EXPECT_EQ(dialog.windowText(2), QStringLiteral("Unbinding Channel"));
    EXPECT_TRUE(TakeToast().isEmpty());

    // A window's close button unbinds it.
    dialog.onVideoOpration(dialog.videoGrid()->getWndHandle(1), BTN_CLOSE);
    // The binding has to go from the record as well as from the caption, because the record is
    // what gets saved.
    EXPECT_EQ(dialog.windowText(1), QStringLiteral("Unbinding Channel"));
    EXPECT_FALSE(dialog.project().Wnd[1].Valid);

    // Made before the save, since a spy counts only the signals sent after it was attached.
    QSignalSpy edited(&dialog, &CTourProjectConfig::projectEdited);
    dialog.onSave();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(edited.count(), 1);
    const Tesra_ProjectInfo saved = edited[0][0].value<Tesra_ProjectInfo>();
    // The signal carries the record as stored, with the TourIndex the library gave it.
    EXPECT_GT(saved.TourIndex, 0);
    Tesra_ProjectInfo stored;
    ASSERT_EQ(facade->getTourProject(saved.TourIndex, &stored), 1);
    EXPECT_STREQ(stored.Name, "Project 1");
    EXPECT_EQ(stored.GroupID, group);
    EXPECT_EQ(stored.WindowMode, 4);
    // The new project was left at its default layout: 4 windows x 5 seconds.
    EXPECT_EQ(stored.StayTime, 20);
    EXPECT_EQ(stored.Wnd[0].DeviceID, lobby);
    EXPECT_EQ(stored.Wnd[0].Channel, 2);
    EXPECT_FALSE(stored.Wnd[1].Valid);

    // Loaded, the text has no blank after the last dash.
    dialog.initProject(saved.TourIndex, group);
    EXPECT_EQ(dialog.currentProject(), saved.TourIndex);
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Lobby - 3 -Main Stream"));
    EXPECT_EQ(dialog.windowText(1), QStringLiteral("Unbinding Channel"));
}

TEST_F(TourProjectConfigTest, StayTimeFollowsTheLayoutAndCoversEveryCamera)
{
    CTourProjectConfig dialog(nullptr, 0);
    dialog.initProject(-1, group);
    dialog.show();

    // t1 is 5: up to 64 x 5 x 10 seconds.
    int pos = 0;
    // validate() takes its text and position by reference, so both have to be variables.
    QString text = QStringLiteral("3200");
    EXPECT_EQ(dialog.stayTimeEdit()->validator()->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("3201");
    EXPECT_NE(dialog.stayTimeEdit()->validator()->validate(text, pos), QValidator::Acceptable);
    // The validator lets 0 through; the lower bound depends on the bound cameras and is checked
    // when saving.
    text = QStringLiteral("0");
    EXPECT_EQ(dialog.stayTimeEdit()->validator()->validate(text, pos), QValidator::Acceptable);

    // Nothing is bound yet, so the save stops at the camera check.
    dialog.onSave();
    EXPECT_EQ(TakeToast(), QStringLiteral("Bind at least one camera !"));

    // Window 3 is made active so that the return to window 0 after the layout change can be seen.
    dialog.videoGrid()->SetActiveWnd(3);
    dialog.splitBar()->splitButtons()->button(9)->click();
    EXPECT_EQ(dialog.videoGrid()->windowsShown(), 9);
    // 9 windows x 5 seconds; the new layout replaces the earlier stay time.
    EXPECT_EQ(dialog.stayTimeEdit()->text(), QStringLiteral("45"));
    EXPECT_EQ(dialog.videoGrid()->activeWndIndex(), 0);

    // Three cameras need 3 x 5 = 15 seconds. The bound cameras count here, not the 9 windows, so
    // 14 is refused and 15 itself passes.
    for (int channel = 0; channel < 3; ++channel)
        dialog.onBindChannel(lobby, channel, 0, 0);
    dialog.stayTimeEdit()->setText(QStringLiteral("14"));
    dialog.onSave();
    EXPECT_EQ(TakeToast(), QStringLiteral("stay time max more than 15 seconds"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ProjectCount(), 0);

    dialog.stayTimeEdit()->setText(QStringLiteral("15"));
    dialog.onSave();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(ProjectCount(), 1);
    Tesra_ProjectInfo stored;
    ASSERT_EQ(facade->getFirstTourProject(&stored), 1);
    EXPECT_EQ(stored.StayTime, 15);
    EXPECT_EQ(stored.WindowMode, 9);
}

TEST_F(TourProjectConfigTest, NamesAreCheckedBeforeTheyAreStored)
{
    const int other = AddGroup(QStringLiteral("Gates"));
    AddProject(group, QStringLiteral("Morning"));
    AddProject(group, QStringLiteral("Evening"));
    CTourProjectConfig dialog(nullptr, 0);
    dialog.initProject(-1, group);
    dialog.show();
    // Two projects are stored in the group, so the suggestion is number 3.
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Project 3"));
    // With a camera bound, a refused save can only be due to the name.
    dialog.onBindChannel(lobby, 0, 0, 0);

    const struct
    {
        QString name;
        QString toast;
    } refused[] = {
        { QStringLiteral("Morning"), QStringLiteral("Tour name already exist !") },
        { QStringLiteral("Bob's"), QStringLiteral("name can't contains American single quotes!") },
    };
    for (const auto &c : refused) {
        dialog.nameEdit()->setText(c.name);
        dialog.onSave();
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_TRUE(dialog.isVisible());
    }
    // Still Morning and Evening: neither refused name was stored.
    EXPECT_EQ(ProjectCount(), 2);

    // The same name in another group is fine; Save And Continue then
    // prepares the next new project.
    dialog.initProject(-1, other);
    // initProject() has emptied the windows, so the new project needs a camera of its own before
    // it can be saved.
    dialog.onBindChannel(lobby, 0, 0, 0);
    dialog.nameEdit()->setText(QStringLiteral("Morning"));
    dialog.onContinue();
    EXPECT_EQ(facade->getTourProjectsCountByGroupID(other), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.currentProject(), -1);
    // The other group now holds one project, so the next suggestion is 2, counted for that group
    // alone.
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Project 2"));
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Unbinding Channel"));
}

TEST_F(TourProjectConfigTest, ASaveTheLibraryRefusesKeepsTheDialogOpen)
{
    const int project = AddProject(group, QStringLiteral("Morning"));
    CTourProjectConfig dialog(nullptr, 0);
    dialog.initProject(project, group);
    dialog.show();
    // Binding makes the next window active, which is why the last check looks at the active index
    // minus 1.
    dialog.onBindChannel(lobby, 1, 0, 0);
    dialog.nameEdit()->setText(QStringLiteral("Noon"));
    // Removed behind the dialog's back: the edit has nothing to change.
    ASSERT_EQ(facade->removeTourProject(project), 1);

    QSignalSpy edited(&dialog, &CTourProjectConfig::projectEdited);
    dialog.onSave();
    EXPECT_TRUE(dialog.isVisible());
    // The library answers the edit of a missing project with 0, and the dialog shows the text for
    // that result.
    EXPECT_EQ(TakeToast(), CGlobalLogic::errorText(0));
    // Save And Continue must hold back too: going on to a new project would clear what was typed.
    dialog.onContinue();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edited.count(), 0);
    // Nothing typed is lost.
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Noon"));
    // The dialog still refers to the removed project and has not turned the edit into a new one.
    EXPECT_EQ(dialog.currentProject(), project);
    EXPECT_TRUE(dialog.project().Wnd[dialog.videoGrid()->activeWndIndex() - 1].Valid);
}

// View projects the user already has when logging in: "Yard" of 16
// windows and "Wall" of 65.
class TourProjectViewTest : public TourProjectConfigTest
{
protected:
    void SetUp() override
    {
        // The view file has to exist before the base class logs in, so it is written ahead of
        // TourProjectConfigTest::SetUp().
        const QString folder = home.FilePath(QStringLiteral("data/users/admin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            // The connection and the query live in a block of their own, because removeDatabase()
            // must not be called while either still uses the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("view-seed"));
            db.setDatabaseName(folder + QStringLiteral("/view.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                              "ProjectID INTEGER,Name VARCHAR(64) NOT NULL,WindowMode INTEGER NOT "
                                              "NULL,isValid INTEGER NOT NULL)")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                              "ProjectID INTEGER NOT NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER "
                                              "NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid "
                                              "INTEGER)")));
            // ProjectID is the number that the video rows refer to and that the test passes to
            // onBindView().
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode, isValid) VALUES "
                                              "(1, 'Yard', 16, 1), (2, 'Wall', 65, 1)")));
            // Device 1 is the first device the test adds.
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ProjectVideo (ProjectID, WndNo, DeviceID, Channel, "
                                              "Stream, isValid) VALUES (1, 0, 1, 0, 0, 1), (1, 3, 1, 1, 1, 1), "
                                              "(1, 9, 1, 0, 1, 1), (1, 12, 999, 0, 0, 1), (1, 20, 1, 3, 0, 1), "
                                              "(2, 0, 1, 2, 0, 1)")));
        }
        // Drops the named connection, so the seeding leaves none behind when the library opens the
        // file itself.
        QSqlDatabase::removeDatabase(QStringLiteral("view-seed"));
        TourProjectConfigTest::SetUp();
        // The seeded rows name device 1, so the views fit only if Lobby got that identifier.
        ASSERT_EQ(lobby, 1);
    }
};

TEST_F(TourProjectViewTest, AViewBringsItsLayoutAndChannels)
{
    CTourProjectConfig dialog(nullptr, 0);
    dialog.initProject(-1, group);
    dialog.show();
    // bindChannel() names its window, so window 5 is bound without being active. It shows later
    // whether a view keeps or clears earlier bindings.
    dialog.bindChannel(5, lobby, 3, 0);

    // Wall has 65 windows, one more than the limit. It is refused before anything changes, so
    // window 5 keeps its channel.
    dialog.onBindView(2);
    EXPECT_EQ(TakeToast(), QStringLiteral("Max Window Num is 64"));
    EXPECT_TRUE(dialog.project().Wnd[5].Valid);

    dialog.onBindView(1);
    EXPECT_EQ(dialog.videoGrid()->windowsShown(), 16);
    // The view's layout sets the stay time as a click on the split bar does: 16 x 5 = 80.
    EXPECT_EQ(dialog.stayTimeEdit()->text(), QStringLiteral("80"));
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Lobby - 1 - Main Stream"));
    EXPECT_EQ(dialog.windowText(3), QStringLiteral("Lobby - 2 - Sub Stream"));
    // Window 9 repeats window 0's channel, device 999 is unknown, window 20
    // lies past the layout; window 5's earlier binding is gone.
    for (int window : { 5, 9, 12, 20 }) {
        // Caption and record are both checked, so that no binding is left in the record behind an
        // empty caption.
        EXPECT_EQ(dialog.windowText(window), QStringLiteral("Unbinding Channel")) << window;
        EXPECT_FALSE(dialog.project().Wnd[window].Valid) << window;
    }
    // This comes from the repeated channel in window 9; the channel of window 0, which came first,
    // stays bound.
    EXPECT_EQ(TakeToast(), QStringLiteral("Channel has been binded!"));
}

} // namespace
