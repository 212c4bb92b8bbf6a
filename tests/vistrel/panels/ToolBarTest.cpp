// The window tool bar and the split and tour tool bar.
#include "../kit/KitTestSupport.h"
#include "liveview/CMonitorToolBar.h"
#include "liveview/CVoiceControl.h"
#include "ui/CSkinManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <cstring>

namespace {

// Sets up the skin home anew for each test, before the tool bars that need it are created.
class MonitorToolBarTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true, ScaleConfig(0) };
};

// The layout can be set from outside, and button and menu action must then follow without a page
// signal, or the caller would be told of its own change. Indexes 6, 9 and 10 are the buttons for
// 4, 9 and 16 windows.
TEST_F(MonitorToolBarTest, SetShowWndNoShowsTheLayoutWithoutASignal)
{
    CMonitorToolBar bar;
    QSignalSpy pages(&bar, &CMonitorToolBar::changePageNum);
    QToolButton *four = bar.button(6);
    QToolButton *nine = bar.button(9);
    QToolButton *sixteen = bar.button(10);

    bar.SetShowWndNo(4);
    bar.SetShowWndNo(9);
    EXPECT_FALSE(four->isChecked());
    EXPECT_TRUE(nine->isChecked());
    EXPECT_TRUE(bar.layoutAction(9)->isChecked());
    EXPECT_FALSE(bar.layoutAction(4)->isChecked());

    bar.SetShowWndNo(16);
    bar.SetShowWndNo(25);
    // 25 windows are shown by a menu action only, so no button may stay checked. The 16 button
    // remains the current layout button all the same.
    EXPECT_FALSE(sixteen->isChecked());
    EXPECT_TRUE(bar.layoutAction(25)->isChecked());
    EXPECT_EQ(bar.currentLayoutButton(), sixteen);
    // Checks the button by hand to prove that setting the same layout again still clears it.
    sixteen->setChecked(true);
    bar.SetShowWndNo(25);
    EXPECT_FALSE(sixteen->isChecked());
    EXPECT_TRUE(bar.layoutAction(25)->isChecked());

    bar.SetShowWndNo(9);
    // Neither the earlier button nor the earlier action may survive a change to 64.
    bar.SetShowWndNo(64);
    EXPECT_FALSE(nine->isChecked());
    EXPECT_FALSE(bar.layoutAction(25)->isChecked());
    EXPECT_TRUE(pages.isEmpty());
}

// Compares choices made by the user, which are reported, with states set from outside, which are
// not.
TEST_F(MonitorToolBarTest, ButtonsReportChoices)
{
    CMonitorToolBar bar;
    EXPECT_EQ(bar.height(), 25);
    QSignalSpy pages(&bar, &CMonitorToolBar::changePageNum);
    QSignalSpy buttons(&bar, &CMonitorToolBar::wndBtnClicked);

    bar.button(7)->click(); // the 6-window layout
    EXPECT_TRUE(bar.button(7)->isChecked());
    bar.layoutAction(36)->trigger();
    // Button and action exclude each other: choosing 36 in the menu releases the button for 6
    // windows.
    EXPECT_FALSE(bar.button(7)->isChecked());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 6);
    EXPECT_EQ(pages.at(1).at(0).toInt(), 36);

    // Button index and reported type differ: index 1 reports type 2 and index 2 reports type 1.
    const struct
    {
        int button;
        int type;
    } cases[] = { { 0, 0 }, { 1, 2 }, { 2, 1 } };
    for (const auto &c : cases) {
        bar.button(c.button)->click();
        ASSERT_EQ(buttons.size(), 1) << c.button;
        // Taking the entry out empties the spy, so the count of 1 holds again in the next round.
        EXPECT_EQ(buttons.takeFirst().at(0).value<Btn_Type_EX>(), c.type) << c.button;
    }
    EXPECT_TRUE(bar.button(2)->isChecked());
    bar.button(3)->click(); // Audio only toggles
    EXPECT_TRUE(buttons.isEmpty());
    EXPECT_TRUE(bar.button(3)->isChecked());

    // Clears the record and audio buttons that the clicks above had checked. A state change that
    // comes from a window must not look like a click, so no signal follows.
    bar.setWndBtnState(BTN_RECORD, 0);
    bar.setWndBtnState(BTN_CAPTURE, 1);
    bar.setWndBtnState(BTN_AUDIO, 0);
    EXPECT_FALSE(bar.button(2)->isChecked());
    EXPECT_FALSE(bar.button(3)->isChecked());
    EXPECT_TRUE(buttons.isEmpty());

    bar.setButtonsEnabled(false);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(bar.button(i)->isEnabled()) << i;
    // Only the window buttons 0 to 4 are switched off; button 5 stays usable without a window.
    EXPECT_TRUE(bar.button(5)->isEnabled());

    CVoiceControl *voice = bar.voiceControl();
    EXPECT_EQ(voice->size(), QSize(30, 70));
    EXPECT_TRUE(voice->actions().isEmpty());
    EXPECT_EQ(bar.button(4)->menu(), voice);
}

TEST_F(MonitorToolBarTest, PicturesAreBuiltIn)
{
    // The ":/" prefix reads from the resources compiled into the program, so this also fails when
    // a picture is left out of the build.
    for (const char *name :
        { "stop", "snapshot", "unrecord", "audio", "arrow_left", "button1 normal", "button6 press" })
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/images/%1.png").arg(QLatin1String(name)))) << name;
}

const int kLiveSplits[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };
// The same list as above but without 25.
const int kDialogSplits[] = { 1, 4, 6, 8, 9, 16, 36, 64 };

// Returns the IDs in the group's own order, so a comparison also covers the order in which the
// buttons were added.
QList<int> splitIds(const CVToolBtnPanel &panel)
{
    QList<int> ids;
    for (QAbstractButton *button : panel.splitButtons()->buttons())
        ids.append(panel.splitButtons()->id(button));
    return ids;
}

// The last constructor argument selects the kind of bar. With 0 it has three function buttons and
// the tour selector; with 1 or 2 it has only the split buttons, and no tour group can be chosen.
TEST_F(MonitorToolBarTest, SplitBarsOfTheOwners)
{
    CVToolBtnPanel live(kLiveSplits, 9, nullptr, 0);
    EXPECT_EQ(splitIds(live), QList<int>({ 1, 4, 6, 8, 9, 16, 25, 36, 64 }));
    ASSERT_NE(live.functionButtons(), nullptr);
    EXPECT_EQ(live.functionButtons()->buttons().size(), 3);
    EXPECT_EQ(live.splitButtons()->button(4)->toolTip(), "4 Split");
    // Maximize sits among the split buttons; Save View, Tour and the selector apart.
    EXPECT_EQ(live.functionButtons()->button(0)->parentWidget(), live.splitButtons()->button(64)->parentWidget());
    EXPECT_EQ(live.functionButtons()->button(2)->parentWidget(), live.tourGroupSelector()->parentWidget());
    EXPECT_NE(live.functionButtons()->button(1)->parentWidget(), live.splitButtons()->button(1)->parentWidget());
    EXPECT_FALSE(live.tourGroupSelector()->isHidden());
    EXPECT_TRUE(live.volumeGroup()->isHidden());

    for (int flag : { 1, 2 }) {
        const int *splits = flag == 1 ? kDialogSplits : kLiveSplits;
        // The panel gets a bare pointer and a count, so the count must match the length of the
        // list passed with it.
        const int count = flag == 1 ? 8 : 9;
        CVToolBtnPanel owner(splits, count, nullptr, flag);
        EXPECT_EQ(splitIds(owner).size(), count);
        EXPECT_EQ(owner.functionButtons(), nullptr);
        EXPECT_TRUE(owner.tourGroupSelector()->isHidden());
        EXPECT_EQ(owner.currentTourGroup(), 0);
        // Button 25 is there only for flag 2, because only that round passes the list that
        // contains it.
        EXPECT_EQ(owner.splitButtons()->button(25) != nullptr, flag == 2);
    }

    QSignalSpy modes(&live, &CVToolBtnPanel::changeWindowMode);
    QSignalSpy functions(&live, &CVToolBtnPanel::triggerFunction);
    live.splitButtons()->button(25)->click();
    live.functionButtons()->button(1)->click();
    ASSERT_EQ(modes.size(), 1);
    // The button's ID in its group is the value sent, so the split signal carries the number of
    // windows.
    EXPECT_EQ(modes.at(0).at(0).toInt(), 25);
    ASSERT_EQ(functions.size(), 1);
    EXPECT_EQ(functions.at(0).at(0).toInt(), 1);
}

TEST(SplitBarSettingTest, ForbidChangeKeepsTheLayout)
{
    // Needs a configuration of its own, so it builds its home here in place of the fixture's.
    CSkinTestHome home(true, "[GUI]\nForbidChange=true\n");
    CVToolBtnPanel panel(kLiveSplits, 9, nullptr, 0);
    QSignalSpy modes(&panel, &CVToolBtnPanel::changeWindowMode);
    FancyMessageBox::instance()->clear();
    panel.splitButtons()->button(4)->click();
    // A refused click sends no mode change; the user gets a message in its place.
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Cannot change window mode");
}

// The tour state arrives as a signal of the panel itself, so the test emits it from outside. While
// a tour runs the icon offers to stop it, and the group cannot be switched until it ends.
TEST_F(MonitorToolBarTest, TourStateLocksTheSelector)
{
    CVToolBtnPanel panel(kLiveSplits, 9, nullptr, 0);
    EXPECT_EQ(panel.tourIconPath(), skinPath() + "/buttons/StartTour.png");
    Q_EMIT panel.updateTourStatus(true);
    EXPECT_EQ(panel.tourIconPath(), skinPath() + "/buttons/StopTour.png");
    EXPECT_FALSE(panel.tourGroupSelector()->isEnabled());
    Q_EMIT panel.updateTourStatus(false);
    EXPECT_EQ(panel.tourIconPath(), skinPath() + "/buttons/StartTour.png");
    EXPECT_TRUE(panel.tourGroupSelector()->isEnabled());
}

// The device block is raw bytes. The word at offset 0 decides whether the control is shown, the
// one at 36 holds the volume, and the one at 40 is written together with it.
TEST_F(MonitorToolBarTest, VolumeControlFollowsTheDeviceBlock)
{
    CVToolBtnPanel panel(kLiveSplits, 9, nullptr, 0);
    QSignalSpy saves(&panel, &CVToolBtnPanel::saveValumeData);
    unsigned char block[CVToolBtnPanel::kVolumeConfigSize] = {};
    const qint32 volume = 70;
    // Copied bytewise, because a byte array gives no guarantee of the alignment an integer needs.
    std::memcpy(block + 36, &volume, 4);
    panel.setVolumeConfig(block);
    EXPECT_TRUE(panel.volumeGroup()->isHidden()); // word 0 is 0

    const qint32 on = 1;
    std::memcpy(block, &on, 4);
    panel.setVolumeConfig(block);
    EXPECT_FALSE(panel.volumeGroup()->isHidden());
    EXPECT_EQ(panel.volumeSlider()->value(), 70);
    EXPECT_EQ(panel.volumeLabel()->text(), "70");

    panel.volumeSlider()->setValue(45);
    EXPECT_EQ(panel.volumeLabel()->text(), "45");
    qint32 words[2] = {};
    // Reads both words back at once: moving the slider to 45 has to write the same value at
    // offsets 36 and 40.
    std::memcpy(words, panel.volumeConfig() + 36, 8);
    EXPECT_EQ(words[0], 45);
    EXPECT_EQ(words[1], 45);
    // A change of value updates the block but does not save yet, which keeps a drag from causing a
    // save at each step.
    EXPECT_TRUE(saves.isEmpty());
    panel.volumeSlider()->setSliderDown(true);
    // Letting go of the slider is what triggers the save, exactly once per drag.
    panel.volumeSlider()->setSliderDown(false);
    EXPECT_EQ(saves.size(), 1);

    // A missing block counts as no volume control and hides the group again.
    panel.setVolumeConfig(nullptr);
    EXPECT_TRUE(panel.volumeGroup()->isHidden());
}

} // namespace
