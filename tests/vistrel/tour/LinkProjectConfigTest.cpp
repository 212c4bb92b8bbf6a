// The alarm-link project dialog: numbering windows, saving to and loading
// from the program-wide config.ini, and binding channels for show.
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "liveview/tour/CAlarmLinkChannelSetWidget.h"
#include "liveview/tour/CAlarmLinkNodeWidget.h"
#include "liveview/tour/CLinkProjectConfig.h"
#include "liveview/tour/CTourNodeWnd.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CVideoWnd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QValidator>

#include <cstring>

namespace {

// Runs the alarm-link project dialog against a config.ini in a temporary home: windows are
// numbered, the project is saved and announced by a signal, and the file or a second dialog shows
// what was kept. initProject comes first in each dialog's use, with -1 for a new project and an
// index from 0 up to load the stored one. Other tests cover the side editor, channels bound for
// show and the tile that displays a saved project.
class LinkProjectConfigTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // A queued or recorded signal argument needs its type known by name; the spies below read
        // the project back out of projectEdited.
        qRegisterMetaType<AlarmLinkSetInfo>("AlarmLinkSetInfo");
    }

    // Opens the file anew on each call, so a check reads what was stored and not what a dialog
    // holds in memory.
    static CIniFile config() { return CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini"))); }

    static QString toast() { return FancyMessageBox::instance()->text(); }

    CTempHome home;
};

TEST_F(LinkProjectConfigTest, SaveWritesTheNumberedWindowsOfTheLayout)
{
    CLinkProjectConfig dialog;
    dialog.initProject(-1);
    dialog.show();
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Unbinding Channel"));
    // Windows are indexed from 0 here but shown from 1, so index 1 reads as WndNum:2.
    ASSERT_TRUE(dialog.setVideoNum(0, QStringLiteral("5")));
    ASSERT_TRUE(dialog.setVideoNum(1, QStringLiteral("6")));
    // Window 9 lies outside the four-window layout: kept, not saved.
    ASSERT_TRUE(dialog.setVideoNum(8, QStringLiteral("9")));
    EXPECT_EQ(dialog.windowText(1), QStringLiteral("WndNum:2 - VideoNum:6"));
    QSignalSpy edited(&dialog, &CLinkProjectConfig::projectEdited);

    dialog.onSave();
    const CIniFile ini = config();
    // Windows 3 and 4 of the layout have no number and leave no trailing dashes.
    EXPECT_EQ(ini.String(QStringLiteral("AlarmGlobal/AlarmSet")), QStringLiteral("5-6"));
    EXPECT_EQ(ini.String(QStringLiteral("AlarmGlobal/AlarmWndNum")), QStringLiteral("4"));
    EXPECT_EQ(ini.String(QStringLiteral("AlarmGlobal/AlarmName")), QStringLiteral("Project 1"));
    ASSERT_EQ(edited.count(), 1);
    const auto project = edited.at(0).at(0).value<AlarmLinkSetInfo>();
    EXPECT_EQ(project.valid, 1);
    EXPECT_EQ(project.videoNums, QStringLiteral("5-6"));
    EXPECT_EQ(project.wndNum, 4);
    // A successful save also closes the dialog.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LinkProjectConfigTest, AGapBetweenNumberedWindowsReadsBackInPlace)
{
    {
        CLinkProjectConfig dialog;
        dialog.initProject(-1);
        // The larger layout is not needed for the numbers themselves, but shows that the window
        // count is stored and read back too.
        dialog.onSetShowWndNum(9);
        ASSERT_TRUE(dialog.setVideoNum(1, QStringLiteral("5")));
        ASSERT_TRUE(dialog.setVideoNum(3, QStringLiteral("7")));
        dialog.onSave();
    }
    // The position carries the window: "", "5", "", "7" joined by dashes gives "-5--7". The empty
    // parts before a number must stay, or 5 and 7 would move to windows 1 and 2.
    EXPECT_EQ(config().String(QStringLiteral("AlarmGlobal/AlarmSet")), QStringLiteral("-5--7"));

    CLinkProjectConfig dialog;
    dialog.initProject(0);
    EXPECT_EQ(dialog.windowCount(), 9);
    const QString expected[] = { QString(), QStringLiteral("5"), QString(), QStringLiteral("7"), QString() };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.videoNum(i), expected[i]) << i;
    EXPECT_EQ(dialog.windowText(2), QStringLiteral("Unbinding Channel"));
    EXPECT_EQ(dialog.windowText(3), QStringLiteral("WndNum:4 - VideoNum:7"));
}

TEST_F(LinkProjectConfigTest, HandEditedKeysAreHeldToTheGrid)
{
    // Seventy numbers for a grid of at most 64 windows.
    QStringList parts;
    for (int i = 0; i < 70; ++i)
        parts.append(QString::number(i + 1));
    CIniFile ini = config();
    ini.SetString(QStringLiteral("AlarmGlobal/AlarmSet"), parts.join(QLatin1Char('-')));
    ini.SetString(QStringLiteral("AlarmGlobal/AlarmWndNum"), QStringLiteral("100"));
    ini.SetString(QStringLiteral("AlarmGlobal/AlarmName"), QStringLiteral("North"));

    CLinkProjectConfig dialog;
    dialog.initProject(3);
    // The stored 100 is cut to 64.
    EXPECT_EQ(dialog.windowCount(), 64);
    // The index passed in is kept as given, although the name and numbers come from the one set of
    // keys written above.
    EXPECT_EQ(dialog.projectIndex(), 3);
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("North"));
    // The last window gets the 64th number, and parts 65 to 70 have no window to go to.
    EXPECT_EQ(dialog.videoNum(63), QStringLiteral("64"));

    ini.SetString(QStringLiteral("AlarmGlobal/AlarmWndNum"), QStringLiteral("-3"));
    dialog.initProject(0);
    // A negative count becomes 0 windows, and the same dialog can be loaded again after the file
    // has changed.
    EXPECT_EQ(dialog.windowCount(), 0);
}

TEST_F(LinkProjectConfigTest, RefusalsKeepTheDialogAndItsNumbers)
{
    CLinkProjectConfig dialog;
    dialog.initProject(-1);
    dialog.show();
    QSignalSpy edited(&dialog, &CLinkProjectConfig::projectEdited);
    dialog.onSave();
    EXPECT_EQ(toast(), QStringLiteral("Bind at least one camera !"));
    EXPECT_TRUE(dialog.isVisible());
    // The refusal comes before anything is written, so an earlier project in the file would not be
    // overwritten by an empty one.
    EXPECT_FALSE(config().Contains(QStringLiteral("AlarmGlobal/AlarmSet")));

    ASSERT_TRUE(dialog.setVideoNum(2, QStringLiteral("12")));
    // A number is not replaced in place: the window has to be cleared first, even for a different
    // number.
    EXPECT_FALSE(dialog.setVideoNum(2, QStringLiteral("13")));
    EXPECT_EQ(toast(), QStringLiteral("Channel has been binded!"));
    EXPECT_EQ(dialog.videoNum(2), QStringLiteral("12"));
    EXPECT_FALSE(dialog.setVideoNum(3, QString()));

    // The window's close button clears its number; then a new one takes.
    dialog.onVideoOpration(dialog.videoPanel()->getWndHandleByNo(2), BTN_CAPTURE);
    // The capture button must leave the number alone; the same slot gets both buttons.
    EXPECT_EQ(dialog.videoNum(2), QStringLiteral("12"));
    dialog.onVideoOpration(dialog.videoPanel()->getWndHandleByNo(2), BTN_CLOSE);
    EXPECT_TRUE(dialog.videoNum(2).isEmpty());
    EXPECT_EQ(dialog.windowText(2), QStringLiteral("Unbinding Channel"));
    EXPECT_TRUE(dialog.setVideoNum(2, QStringLiteral("13")));
    // None of these steps saved anything.
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(LinkProjectConfigTest, TheSideEditorNumbersWindowAfterWindow)
{
    CLinkProjectConfig dialog;
    dialog.initProject(-1);
    dialog.show();
    CAlarmLinkChannelSetWidget *side = dialog.sideEditor();
    QLineEdit *edit = side->videoNumEdit();
    int pos = 0;
    // validate takes its text and position by non-const reference, so both have to be variables.
    QString letters = QStringLiteral("1a");
    EXPECT_EQ(edit->validator()->validate(letters, pos), QValidator::Invalid);

    dialog.videoPanel()->SetActiveWnd(1);
    // The side editor has to be told the window as well; it then shows index 1 as number 2.
    dialog.setWndNum(1);
    EXPECT_EQ(side->window(), 1);
    EXPECT_EQ(side->windowNumberLabel()->text(), QStringLiteral("2"));
    // Return with an empty editor changes nothing.
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.videoNum(1).isEmpty());

    QTest::keyClicks(edit, QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.videoNum(1), QStringLiteral("42"));
    // Accepting a number moves the active window from 1 to 2, so a row of windows can be numbered
    // without the mouse.
    EXPECT_EQ(dialog.videoPanel()->activeWndIndex(), 2);
}

TEST_F(LinkProjectConfigTest, ChannelsAndViewsAreShownWithoutChangingTheNumbers)
{
    logInAdmin();
    const int camera = facade->addDevice(0, 0, QStringLiteral("127.0.9.30"), 80, QString(), QStringLiteral("admin"),
        QStringLiteral("secret"), QStringLiteral("Lobby"), 1, 4, 1, 0);
    ASSERT_GT(camera, 0);
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // The device's own record supplies the name and type that the expected text is built from.
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(camera, &info), 1);

    CLinkProjectConfig dialog;
    dialog.initProject(-1);
    ASSERT_TRUE(dialog.bindChannel(0, camera, 2, 0));
    const QString name = QString::fromLocal8Bit(info.Name);
    // Channel index 2 is shown as 3. This device of type 2 would go by its name alone, one of
    // another type by name and channel.
    EXPECT_EQ(dialog.windowText(0),
        info.DeviceType == 2 ? name + QStringLiteral(" - Main Stream") : name + QStringLiteral(" - 3 - Main Stream"));
    EXPECT_FALSE(dialog.bindChannel(1, 9999, 0, 1));
    // Binding a channel is for show only and gives the window no number, so it would not be saved.
    EXPECT_TRUE(dialog.videoNum(0).isEmpty());
    dialog.onUnBindWindow(0);
    EXPECT_EQ(dialog.windowText(0), QStringLiteral("Unbinding Channel"));

    Tesra_ProjectInfo tour;
    std::memset(&tour, 0, sizeof tour);
    EXPECT_FALSE(CLinkProjectConfig::hasBoundWindow(tour));
    // The last of the 64 windows is marked, so a search that stopped early would miss it.
    tour.Wnd[63].Valid = 1;
    EXPECT_TRUE(CLinkProjectConfig::hasBoundWindow(tour));
}

TEST_F(LinkProjectConfigTest, TileShowsTheSavedProjectAndAsksForEditOrRemoval)
{
    CLinkProjectConfig dialog;
    dialog.initProject(-1);
    ASSERT_TRUE(dialog.setVideoNum(0, QStringLiteral("5")));
    QSignalSpy edited(&dialog, &CLinkProjectConfig::projectEdited);
    dialog.onSave();
    ASSERT_EQ(edited.count(), 1);
    AlarmLinkSetInfo project = edited.at(0).at(0).value<AlarmLinkSetInfo>();
    // Changed from the saved 4, so the preview shows that it follows the project it is given.
    project.wndNum = 9;

    CAlarmLinkNodeWidget tile;
    EXPECT_EQ(tile.projectIndex(), -1);
    // A tile without a project has index -1 and a title of its own, which setProject replaces.
    EXPECT_EQ(tile.title(), QStringLiteral("Project 1"));
    tile.setProject(0, project);
    tile.resize(150, 115);
    tile.show();
    EXPECT_EQ(tile.title(), QStringLiteral("Alarm Link Project"));
    EXPECT_EQ(tile.preview()->wndNum(), 9);

    QSignalSpy edit(&tile, &CAlarmLinkNodeWidget::edit);
    QSignalSpy remove(&tile, &CAlarmLinkNodeWidget::remove);
    QTest::mouseClick(tile.preview(), Qt::LeftButton);
    // The right click must ask for nothing; the single edit below comes from the left one.
    QTest::mouseClick(tile.preview(), Qt::RightButton);
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).toInt(), 0);
    tile.closeButton()->click();
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.at(0).at(0).toInt(), 0);
    // Asking for removal must not also count as a click that asks for editing.
    EXPECT_EQ(edit.count(), 1);
}

} // namespace
