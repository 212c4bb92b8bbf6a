// The window overlays and the window panel that holds them.
#include "DisplayTestSupport.h"
#include "ui/video/CMonitorWidget.h"
#include "ui/video/CPlayBackViewWidget.h"
#include "ui/video/CTourViewWidget.h"
#include "ui/video/CVideoWindow.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

using OverlayTest = OperationsTest;

// Drives a single live overlay without a panel or a display around it. Other tests pick buttons by
// index, so the order of names checked here is what they rely on: 1 is record, 2 is snapshot and 3
// is audio.
TEST_F(OverlayTest, LiveOverlayButtonsAndSelectors)
{
    QWidget parent;
    CMonitorWidget w(&parent, 0, 6);
    QStringList names;
    for (QToolButton *b : w.buttons())
        names << b->objectName();
    EXPECT_EQ(names,
        QStringList(
            { "MultiLensJoin_Btn", "Record_Btn", "Snapshot_Btn", "Audio_Btn", "PTZ_Btn", "Color_Btn", "Close_Btn" }));

    QSignalSpy fish(&w, &CVideoWidget::sig_ChangeFishMode);
    QSignalSpy proportion(&w, &CVideoWidget::sig_ChangeProtortion);
    QSignalSpy activated(&w, &CVideoWidget::sig_activWnd);

    w.setFishModes(true, 2);
    // The mode number chooses both the list and the entry: 2 selects the third of four entries, 4
    // switches to a list that starts with Wall_P180, and 7 belongs to neither and leaves the
    // selector empty.
    EXPECT_EQ(w.fishModeSelector()->count(), 4);
    EXPECT_EQ(w.fishModeSelector()->currentIndex(), 2);
    EXPECT_EQ(w.fishModeSelector()->itemText(2), QStringLiteral("Ceil_2P"));
    w.setFishModes(true, 4);
    EXPECT_EQ(w.fishModeSelector()->itemText(0), QStringLiteral("Wall_P180"));
    w.setFishModes(true, 7);
    EXPECT_EQ(w.fishModeSelector()->count(), 0);
    // Filling the selector from code must stay silent; otherwise showing a mode would be taken for
    // the operator's choice.
    EXPECT_EQ(fish.count(), 0);

    // Already at 0: nothing comes, and the flag waits for the next change,
    // which then activates nothing.
    w.setProportionIndex(0);
    EXPECT_EQ(proportion.count(), 0);
    // The change itself is reported, but the flag left by setProportionIndex is used up here and
    // holds back the activation. The next change finds it cleared and activates the window.
    w.proportionSelector()->setCurrentIndex(2);
    EXPECT_EQ(proportion.count(), 1);
    EXPECT_EQ(activated.count(), 0);
    w.proportionSelector()->setCurrentIndex(3);
    EXPECT_EQ(activated.count(), 1);

    // Snapshot is not checkable; record and audio are.
    w.slot_setBtnCheck(BTN_CAPTURE, true);
    EXPECT_FALSE(w.buttons().at(2)->isChecked());
    w.slot_setBtnCheck(BTN_AUDIO, true);
    EXPECT_TRUE(w.buttons().at(3)->isChecked());
    w.slot_resetWnd();
    EXPECT_FALSE(w.buttons().at(3)->isChecked());
}

TEST_F(OverlayTest, PlaybackCloseNeverShowsAndOtherModesShowNoButtons)
{
    QWidget parent;
    CPlayBackViewWidget playback(&parent, 0, 6, 2);
    CPlayBackViewWidget other(&parent, 1, 6, 3);
    // Child widgets count as hidden until their parent is first shown, so without this step the
    // isHidden() checks would say nothing about the overlays' own choice.
    parent.show();
    EXPECT_TRUE(playback.closeButton()->isHidden());
    EXPECT_FALSE(playback.recordButton()->isHidden());
    for (QToolButton *b : { other.recordButton(), other.snapshotButton(), other.audioButton(), other.closeButton() })
        EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(other.titleBar()->isHidden());
}

TEST_F(OverlayTest, PanelReusesOverlaysAndKeepsItsMaximum)
{
    CVideoWnd panel;
    panel.init(0, 64, 6);
    panel.SetShowWndNum(16);
    QList<void *> handles;
    for (int i = 0; i < 16; ++i)
        handles << panel.getWndHandle(i);
    // Going to 0 and back to 9 must reuse the 16 overlays: the counts stay at 16 and the first
    // nine handles are unchanged. Handles are given to the library, so replacing an overlay would
    // leave it with a stale one.
    panel.SetShowWndNum(0);
    panel.SetShowWndNum(9);
    EXPECT_EQ(panel.windowsCreated(), 16);
    EXPECT_EQ(panel.windowsPlaced(), 16);
    EXPECT_EQ(panel.getWndCount(0), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel.getWndHandle(i), handles.at(i));

    CVideoWnd small;
    small.init(4, 9, 6);
    // 16 exceeds this panel's maximum of 9. The request is not cut down to 9: a single window
    // exists afterwards, and the valid request for 9 creates the rest.
    small.SetShowWndNum(16);
    EXPECT_EQ(small.windowsCreated(), 1);
    small.SetShowWndNum(9);
    small.SetShowWndNum(1);
    EXPECT_EQ(small.windowsCreated(), 9);
    EXPECT_EQ(small.windowsPlaced(), 9);
    EXPECT_EQ(small.getWndCount(0), 1);
}

TEST_F(OverlayTest, ActiveNextWrapsButNotWhileEnlarged)
{
    CVideoWnd panel;
    panel.init(0, 64, 6);
    panel.SetShowWndNum(4);
    // Position 3 is the last of four, so the next step has to wrap to 0. The spy is created
    // afterwards and does not see this call.
    panel.SetActiveWnd(3);
    QSignalSpy active(&panel, &CVideoWnd::activeWnd);
    panel.ActiveNext();
    EXPECT_EQ(panel.activeWndIndex(), 0);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0).toInt(), 0);

    // Enlarges window 0. The other windows are then out of view, so ActiveNext must leave the
    // active index alone.
    panel.layoutFrame()->changeShowMode(panel.getWndHandle(0));
    ASSERT_NE(panel.getWndMode(), 0);
    panel.ActiveNext();
    EXPECT_EQ(panel.activeWndIndex(), 0);
}

TEST_F(OverlayTest, DoubleClickWithoutAutoStreamAsksNoStream)
{
    CVideoWnd panel;
    panel.init(0, 64, 6);
    panel.SetShowWndNum(4);
    QSignalSpy stream(&panel, &CVideoWnd::sig_DoubleClickChangedStreamType);
    QSignalSpy twoLens(&panel, &CVideoWnd::sig_DoubleClickGetScaleTwoLensAbility);
    // Called by name through the meta-object system. Sender and panel share a thread, so the slot
    // runs at once and the spies can be read on the next line.
    QMetaObject::invokeMethod(&panel, "slot_dbWndClick", Q_ARG(void *, panel.getWndHandle(1)));
    EXPECT_EQ(stream.count(), 0);
    EXPECT_EQ(twoLens.count(), 1);
}

TEST_F(OverlayTest, ChannelOpenLooksOnlyAtShownWindows)
{
    CVideoWnd panel;
    panel.init(0, 64, 6);
    panel.SetShowWndNum(9);
    // Channel 2 of device 7 packs to 33554432 + 7 = 33554439; isChannelOpen takes the two parts as
    // device first, then channel.
    const int key = (2 << 24) | 7;
    void *handle = panel.getWndHandle(6);
    panel.setWndStatus(handle, 1);
    panel.setWndValue(handle, key);
    EXPECT_TRUE(panel.isChannelOpen(7, 2));
    EXPECT_FALSE(panel.isChannelOpen(7, 1));
    // Position 6 keeps its status and key but is no longer among the shown positions 0 to 3, so
    // the channel must read as not open.
    panel.SetShowWndNum(4);
    EXPECT_FALSE(panel.isChannelOpen(7, 2));
}

TEST_F(OverlayTest, TourCloseShowsOnTheActiveWindowOnly)
{
    CVideoWnd panel;
    panel.init(6, 64, 6);
    panel.SetShowWndNum(4);
    // isVisible() is true only if all parents are shown too, so the panel itself has to be on
    // screen for the title bar checks to mean anything.
    panel.show();
    panel.SetActiveWnd(0);
    // The cast relies on init() having been given kind 6, for which the panel creates tour
    // overlays.
    auto *first = static_cast<CTourViewWidget *>(panel.wndAt(0));
    auto *second = static_cast<CTourViewWidget *>(panel.wndAt(1));
    EXPECT_TRUE(first->titleBar()->isVisible());
    EXPECT_FALSE(second->titleBar()->isVisible());
    panel.SetActiveWnd(1);
    EXPECT_FALSE(first->titleBar()->isVisible());
    EXPECT_TRUE(second->titleBar()->isVisible());
}
