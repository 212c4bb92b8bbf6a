// The playback tool panel: window modes, play source and play modes, frame
// buttons under synchronous play, speed and play/pause faces.
#include "CTestHost.h"
#include "playback/CPlaybackToolBtnPanel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace {

// A page stand-in that receives the open-file button's clicks.
class OpenFileHost : public QWidget
{
    Q_OBJECT

public:
    // Read directly by the button test, which has no signal to spy on for the open-file button and
    // checks this count instead.
    int opened = 0;

public Q_SLOTS:
    // The fixture never connects anything to this slot, so a click can reach it only if the panel
    // makes the connection itself to the page it is constructed with.
    void onOpenFile() { ++opened; }
};

// Gathers the texts in index order, so one list comparison checks the number of entries, their
// wording and their order together.
QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class PlaybackToolBtnPanelTest : public ::testing::Test
{
protected:
    // Builds a fresh page and panel for each test, so no selection or button state carries over.
    void SetUp() override
    {
        // Has to run before the page is made, because Qt aborts when a QWidget is constructed
        // without a QApplication.
        EnsureTestApplication();
        hostPage = std::make_unique<OpenFileHost>();
        // Held by a raw pointer that the fixture never deletes. The page it is built on goes away
        // with the fixture, so the pointer must not outlive a test.
        panel = new CPlaybackToolBtnPanel(hostPage.get());
    }

    // Callers dereference the result at once, so the id must be one the panel has a button for.
    QToolButton *button(int id) const { return panel->toolButton(id); }

    std::unique_ptr<OpenFileHost> hostPage;
    CPlaybackToolBtnPanel *panel = nullptr;
};

} // namespace

// Nothing is called on the panel first, so these checks pin down the state its constructor leaves.
TEST_F(PlaybackToolBtnPanelTest, StartsOnFourWindowsWithTheFileList)
{
    EXPECT_EQ(panel->wndModeBox()->currentIndex(), 1);
    EXPECT_EQ(
        entries(panel->wndModeBox()), QStringList({ "Split 1", "Split 4", "Split 9", "Split 16", "Full Screen" }));
    EXPECT_EQ(entries(panel->playModeBox()), QStringList({ "File", "Time", "Face" }));
    EXPECT_EQ(panel->playModeBox()->currentIndex(), 0);
    // isHidden() reads the widget's own flag and therefore works on a page that is never shown,
    // where isVisible() would be false for the children too.
    EXPECT_TRUE(panel->syncPlayBox()->isHidden());
    EXPECT_FALSE(panel->downloadButton()->isHidden());
    EXPECT_FALSE(panel->selectAllBox()->isHidden());
    EXPECT_FALSE(button(CPlaybackToolBtnPanel::PreFrameButton)->isEnabled());
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::NextFrameButton)->isEnabled());
    // Checked goes with the Play picture here, while a later test finds the button checked with
    // the Pause picture. The check state alone doesn't tell the face, so both are asserted.
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::PlayPauseButton)->isChecked());
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::PlayPauseButton)->styleSheet().contains("/buttons/PlayNormal.png"));
}

TEST_F(PlaybackToolBtnPanelTest, WindowModeAndFullScreen)
{
    // A spy records only what is emitted after it is made, so both come before the first
    // selection.
    QSignalSpy modes(panel, &CPlaybackToolBtnPanel::changeWindowMode);
    QSignalSpy maximize(panel, &CPlaybackToolBtnPanel::emitMaximizeWindow);

    // Entry 2 is "Split 9": the signal carries the window count 9, while splitIndex() keeps the
    // box index 2.
    panel->wndModeBox()->setCurrentIndex(2);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 9);
    EXPECT_EQ(panel->splitIndex(), 2);

    // Entry 4 is "Full Screen", which asks for maximizing and leaves splitIndex() at 2, so there
    // is a split to return to.
    panel->wndModeBox()->setCurrentIndex(4);
    ASSERT_EQ(maximize.count(), 1);
    EXPECT_TRUE(maximize.at(0).at(0).toBool());
    EXPECT_EQ(panel->splitIndex(), 2);

    // Leaving full screen puts the box back on the split shown.
    panel->onFullScreenChanged(true, 9);
    // While full screen is on, the count of 9 doesn't move the box off entry 4. With false, the
    // same 9 selects entry 2.
    EXPECT_EQ(panel->wndModeBox()->currentIndex(), 4);
    panel->onFullScreenChanged(false, 9);
    EXPECT_EQ(panel->wndModeBox()->currentIndex(), 2);

    panel->wndModeBox()->setCurrentIndex(4);
    // This call passes no window count, so the split has to come from what the panel remembers,
    // again entry 2.
    panel->onSetWndModeNum();
    EXPECT_EQ(panel->wndModeBox()->currentIndex(), 2);

    // No split entry has 7 windows, so the box falls back to entry 0, "Split 1", and the last mode
    // sent is 1.
    panel->onFullScreenChanged(false, 7);
    EXPECT_EQ(panel->wndModeBox()->currentIndex(), 0);
    EXPECT_EQ(modes.last().at(0).toInt(), 1);
}

TEST_F(PlaybackToolBtnPanelTest, LocalSourceOffersFileAndTimeAndStepsBothWays)
{
    QSignalSpy types(panel, &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    // Start from "Face", the entry the local list lacks, so the source change has to move the
    // selection. Clearing the spy then drops what this choice itself emitted.
    panel->playModeBox()->setCurrentIndex(2);
    types.clear();

    panel->onPlaySourceChanged(0);
    EXPECT_EQ(entries(panel->playModeBox()), QStringList({ "File", "Time" }));
    EXPECT_EQ(panel->playModeBox()->currentIndex(), 0);
    // Rebuilding the list may emit more than once, so the number of signals is left open and just
    // the last one has to report type 0.
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.last().at(0).toInt(), 0);
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::PreFrameButton)->isEnabled());
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::NextFrameButton)->isEnabled());
    EXPECT_TRUE(panel->downloadButton()->isHidden());
    EXPECT_TRUE(panel->selectAllBox()->isHidden());

    // Source 1 brings back the three entries and the button states the panel started with,
    // previous frame off included.
    panel->onPlaySourceChanged(1);
    EXPECT_EQ(entries(panel->playModeBox()), QStringList({ "File", "Time", "Face" }));
    EXPECT_FALSE(button(CPlaybackToolBtnPanel::PreFrameButton)->isEnabled());
    EXPECT_FALSE(panel->downloadButton()->isHidden());
    EXPECT_FALSE(panel->selectAllBox()->isHidden());
}

TEST_F(PlaybackToolBtnPanelTest, SyncPlayTurnsForwardSteppingOff)
{
    QSignalSpy sync(panel, &CPlaybackToolBtnPanel::changeSynPlayState);
    // Entry 1 is "Time", which swaps the download button for the synchronous play box.
    panel->playModeBox()->setCurrentIndex(1);
    EXPECT_FALSE(panel->syncPlayBox()->isHidden());
    EXPECT_TRUE(panel->downloadButton()->isHidden());

    panel->syncPlayBox()->setChecked(true);
    ASSERT_EQ(sync.count(), 1);
    // The signal carries the check state as an int, and Qt::Checked is 2.
    EXPECT_EQ(sync.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(button(CPlaybackToolBtnPanel::NextFrameButton)->isEnabled());
    // The time mode keeps Download and SelectAll away.
    EXPECT_TRUE(panel->downloadButton()->isHidden());

    panel->syncPlayBox()->setChecked(false);
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::NextFrameButton)->isEnabled());
}

TEST_F(PlaybackToolBtnPanelTest, SpeedFacesFollowEveryReport)
{
    QToolButton *fast = button(CPlaybackToolBtnPanel::FastButton);
    QToolButton *slow = button(CPlaybackToolBtnPanel::SlowButton);
    // Each row gives both buttons' faces for one speed. The tips follow its ratio to 1024: 4096 /
    // 1024 is X4 and 256 / 1024 is X1/4. At 1024 both buttons show their plain faces.
    const struct
    {
        int speed;
        const char *fastTip, *fastFace, *slowTip, *slowFace;
    } cases[] = {
        { 4096, "Fast X4", "/buttons/Fast_4X_Normal.png", "Slow", "/buttons/SlowNormal.png" },
        { 2048, "Fast X2", "/buttons/Fast_2X_Normal.png", "Slow", "/buttons/SlowNormal.png" },
        { 8192, "Fast X8", "/buttons/Fast_8X_Press.png", "Slow", "/buttons/SlowPress.png" },
        { 256, "Fast", "/buttons/FastNormal.png", "Slow X1/4", "/buttons/Slow_1_4X_Normal.png" },
        { 128, "Fast", "/buttons/FastNormal.png", "Slow X1/8", "/buttons/Slow_1_8X_Press.png" },
        { 1024, "Fast", "/buttons/FastNormal.png", "Slow", "/buttons/SlowNormal.png" },
    };
    // One panel goes through all the rows, so each report must also clear the face left by the row
    // before. The last row, 1024, has to undo "Slow X1/8" from 128.
    for (const auto &c : cases) {
        panel->onFastedSpeed(c.speed);
        panel->onSlowedSpeed(c.speed);
        EXPECT_EQ(fast->toolTip(), c.fastTip) << c.speed;
        EXPECT_TRUE(fast->styleSheet().contains(c.fastFace)) << c.speed;
        EXPECT_EQ(slow->toolTip(), c.slowTip) << c.speed;
        EXPECT_TRUE(slow->styleSheet().contains(c.slowFace)) << c.speed;
    }
}

TEST_F(PlaybackToolBtnPanelTest, PlayPauseFaceAndStopFollowTheirInputs)
{
    QToolButton *play = button(CPlaybackToolBtnPanel::PlayPauseButton);
    // The panel's own signal is the input here: the face must have changed by the time the emit
    // returns, as no event loop runs in between.
    Q_EMIT panel->emitChangedPausedStyle(true);
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(play->toolTip(), "Pause");
    // The rule has to be written for the checked state, or the Pause picture would not apply to
    // the button while it is checked.
    EXPECT_TRUE(play->styleSheet().startsWith("QToolButton:checked"));
    EXPECT_TRUE(play->styleSheet().contains("/buttons/PauseNormal.png"));

    // After a frame step the face offers Play again.
    Q_EMIT panel->emitChangedPausedStyleFrame(false);
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(play->toolTip(), "Play");
    EXPECT_TRUE(play->styleSheet().contains("/buttons/PlayNormal.png"));

    // The argument is the enabled state wanted for the stop button, so false greys it out.
    Q_EMIT panel->emitChangedStopedStyle(false);
    EXPECT_FALSE(button(CPlaybackToolBtnPanel::StopButton)->isEnabled());
    Q_EMIT panel->emitChangedStopedStyle(true);
    EXPECT_TRUE(button(CPlaybackToolBtnPanel::StopButton)->isEnabled());
}

TEST_F(PlaybackToolBtnPanelTest, ButtonsRaiseTheirSignals)
{
    QSignalSpy slow(panel, &CPlaybackToolBtnPanel::slow);
    QSignalSpy preFrame(panel, &CPlaybackToolBtnPanel::preFrame);
    QSignalSpy playOrPause(panel, &CPlaybackToolBtnPanel::playOrPause);
    QSignalSpy nextFrame(panel, &CPlaybackToolBtnPanel::nextFrame);
    QSignalSpy fast(panel, &CPlaybackToolBtnPanel::fast);
    QSignalSpy stop(panel, &CPlaybackToolBtnPanel::stop);
    QSignalSpy download(panel, &CPlaybackToolBtnPanel::download);
    QSignalSpy selectAll(panel, &CPlaybackToolBtnPanel::changeSelectAllState);

    // click() does nothing on a disabled button, so without this call the preFrame spy would stay
    // at 0.
    panel->onPlaySourceChanged(0); // enables the previous frame
    // Relies on the button ids running without a gap from 0 to StopButton. An id placed after
    // StopButton would not be clicked.
    for (int id = 0; id <= CPlaybackToolBtnPanel::StopButton; ++id)
        button(id)->click();
    // Source 0 has hidden this button, but click() depends on the enabled state and not on
    // visibility, so the signal still comes.
    panel->downloadButton()->click();
    panel->selectAllBox()->setChecked(true);

    EXPECT_EQ(hostPage->opened, 1);
    // The signal's name is streamed out so that a failure tells which of the eight spies was off.
    for (QSignalSpy *spy : { &slow, &preFrame, &playOrPause, &nextFrame, &fast, &stop, &download, &selectAll })
        EXPECT_EQ(spy->count(), 1) << spy->signal().constData();
    EXPECT_EQ(selectAll.at(0).at(0).toInt(), 2);
}

#include "PlaybackToolBtnPanelTest.moc"
