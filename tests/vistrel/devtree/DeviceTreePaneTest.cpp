// The device pane: title buttons per usage kind, the checked-channel walk,
// view projects and selection on request of a page.
#include "DeviceTreeTestSupport.h"

#include "ui/CMyListView.h"

#include <QToolButton>

namespace {

class DeviceTreePaneTest : public DeviceTreeTest
{
protected:
    // Finds the buttons by object name. Callers rely on the order: index 0 is "Devices" and index
    // 1 is "View".
    static QList<QToolButton *> titleButtons(CDeviceTreeWidget *pane)
    {
        return pane->findChildren<QToolButton *>(QStringLiteral("DeviceTreeTitleButton"));
    }

    // Turns the list into text such as "14:0 14:1", which keeps the order and reads well when a
    // comparison fails.
    static QString pairs(const QList<QPair<long, int>> &list)
    {
        QStringList texts;
        for (const auto &p : list)
            texts << QString("%1:%2").arg(p.first).arg(p.second);
        return texts.join(' ');
    }
};

TEST_F(DeviceTreePaneTest, TitleButtonsShowInLiveViewAndTourPanesOnly)
{
    loadWorld();
    for (int usage = 0; usage <= 9; ++usage) {
        CDeviceTreeWidget *pane = makePane(usage);
        const QList<QToolButton *> buttons = titleButtons(pane);
        // Both buttons exist in every kind of pane and are merely hidden in some, so their number
        // does not depend on the usage.
        ASSERT_EQ(buttons.size(), 2);
        // Kinds 4 to 6 show the buttons as well, besides 0 and 7.
        const bool titled = usage == 0 || usage == 7 || (usage >= 4 && usage <= 6);
        EXPECT_EQ(buttons.at(0)->isVisible(), titled) << usage;
        EXPECT_EQ(buttons.at(1)->isVisible(), titled) << usage;
        EXPECT_TRUE(pane->deviceTree()->isVisible()) << usage;
        EXPECT_FALSE(pane->viewList()->isVisible()) << usage;
    }
    // The first pane made is the one of usage 0. Its two buttons switch between tree and list, and
    // exactly one of them is visible at a time.
    CDeviceTreeWidget *live = panes.front().get();
    QTest::mouseClick(titleButtons(live).at(1), Qt::LeftButton);
    EXPECT_FALSE(live->deviceTree()->isVisible());
    EXPECT_TRUE(live->viewList()->isVisible());
    QTest::mouseClick(titleButtons(live).at(0), Qt::LeftButton);
    EXPECT_TRUE(live->deviceTree()->isVisible());
    EXPECT_FALSE(live->viewList()->isVisible());
    EXPECT_EQ(titleButtons(live).at(0)->text(), "Devices");
    EXPECT_EQ(titleButtons(live).at(1)->text(), "View");
}

TEST_F(DeviceTreePaneTest, CheckedChannelsWalkTheCheckableTree)
{
    loadWorld();
    CDeviceTreeWidget *pane = makePane(1);
    CSignalRecorder recorder(pane);

    // With nothing checked the request ends in a toast and emits no signal, not even the closing
    // notice.
    pane->onGetSelectedChannels();
    EXPECT_EQ(Emitted(recorder), QStringList());
    EXPECT_EQ(takeToast(), "Select Some Channels Please!");

    // A whole single-channel device is channel 0; a whole recorder every
    // channel; a partly checked one its checked channels.
    dev(1, kIpc)->setCheckState(Qt::Checked);
    dev(1, kNvr)->setCheckState(Qt::Checked);
    // No device is connected in this test: unlike the device tree, the checkable model has channel
    // rows for an offline recorder too.
    manager->findChannelItem(1, kDvr, 3, 2)->setCheckState(Qt::Checked);
    manager->findChannelItem(1, kDvr, 10, 2)->setCheckState(Qt::Checked);
    // The order is that of the rows, not of the checking: device 14 in the default group comes
    // before 11 and 12 in the second one, although 12 was checked first.
    EXPECT_EQ(pairs(pane->checkedChannels()), "14:0 14:1 11:3 11:10 12:0");
    pane->onGetSelectedChannels();
    // One signal per channel, then a single notice at the end.
    EXPECT_EQ(Emitted(recorder),
        (QStringList { "channelSelected(14,0)", "channelSelected(14,1)", "channelSelected(11,3)",
            "channelSelected(11,10)", "channelSelected(12,0)", "noticeHasSelectedChannels(true)" }));
    EXPECT_EQ(takeToast(), "");

    // The playback page's tree change clears every check.
    pane->onChangeDeviceTreeStatue(1);
    EXPECT_EQ(pairs(pane->checkedChannels()), "");
    EXPECT_EQ(dev(1, kIpc)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dev(1, kNvr)->checkState(), Qt::Unchecked);
}

TEST_F(DeviceTreePaneTest, CheckChangesInUnusedKindsReportEveryCheckedChannel)
{
    loadWorld();
    CDeviceTreeWidget *pane = makePane(4);
    CSignalRecorder recorder(pane);
    // Checking the default group by its hot zone checks both its recorders.
    CDeviceTreeView *view = pane->deviceTree()->view();
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, Qt::NoModifier, at(view, indexOf(manager->findGroupItem(1, 0)), 5));
    // One click on the group gives one run of signals: first the clearing, then both channels of
    // each recorder, then one notice. A page can therefore rebuild its list from scratch.
    EXPECT_EQ(Emitted(recorder),
        (QStringList { "clearSourcetable()", "changedChannelCheck(13,0)", "changedChannelCheck(13,1)",
            "changedChannelCheck(14,0)", "changedChannelCheck(14,1)", "noticeHasSelectedChannels(true)" }));
}

TEST_F(DeviceTreePaneTest, ViewProjectsOpenOnDoubleClickAndAreRemovedFromTheirMenu)
{
    manager->onViewProjectAdded(7, QStringLiteral("Lobby"));
    manager->onViewProjectAdded(9, QStringLiteral("Parking"));
    CDeviceTreeWidget *pane = makePane(0);
    // The list is hidden until this button is pressed, and the clicks below need it on screen.
    QTest::mouseClick(titleButtons(pane).at(1), Qt::LeftButton);
    CMyListView *list = pane->viewList();
    CSignalRecorder recorder(pane);
    const QModelIndex parking = list->model()->index(1, 0);
    const QPoint p = list->visualRect(parking).center();
    DoubleClickAt(list->viewport(), p);
    // The signal carries the project's id 9 and not its row 1.
    EXPECT_EQ(Emitted(recorder), QStringList { "doubleClickedView(9)" });

    const auto removeAt = [&](const QPoint &point) {
        // Has to be set up before the right click, which opens the menu that this handler answers.
        WhenShown<QMenu>([](QMenu *menu) {
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().at(0)->text(), "Remove");
            QTest::mouseClick(
                menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().at(0)).center());
        });
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, point);
    };
    // A refusal keeps the row; no question is asked before a removal.
    CExportRecorder::SetResult("Tesra_Client_RemoveViewProject", 0);
    // The library result 0 is a refusal. The row stays where it was, so the same point can be used
    // for the second attempt.
    removeAt(p);
    EXPECT_EQ(list->model()->rowCount(), 2);
    CExportRecorder::SetResult("Tesra_Client_RemoveViewProject", 1);
    removeAt(p);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Lobby");
    const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_RemoveViewProject");
    // The refused attempt counts as a call too, so the successful one is at index 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.at(1).args.at(0), 9);
}

TEST_F(DeviceTreePaneTest, SelectingADeviceChannelNeedsItInTheDeviceTree)
{
    loadWorld();
    // Gives the recorder its channel rows; without them the first selection below would find
    // nothing, as it does for the offline one.
    connectDevice(kDvr);
    CDeviceTreeWidget *pane = makePane(0);
    CSignalRecorder recorder(pane);
    CDeviceTreeView *view = pane->deviceTree()->view();

    pane->onSelectDeviceChannel(kDvr, 5);
    EXPECT_EQ(view->currentIndex(), indexOf(manager->findChannelItem(0, kDvr, 5, 2)));
    pane->onSelectDeviceChannel(kNvr, 1); // offline: no channel rows
    EXPECT_EQ(view->currentIndex(), indexOf(manager->findChannelItem(0, kDvr, 5, 2)));
    pane->onSelectDeviceChannel(kIpc, 0); // the device item stands for its channel
    EXPECT_EQ(view->currentIndex(), indexOf(dev(0, kIpc)));
    // Selecting on request moves the current row silently, so a page that asks for it gets no
    // click signal back.
    EXPECT_EQ(Emitted(recorder), QStringList());

    // selectDevice runs the click handling: an offline device reports device 0.
    CDeviceTreeWidget *config = makePane(8);
    CSignalRecorder configured(config);
    config->selectDevice(kDvr);
    config->selectDevice(kNvr);
    // Channel -1 stands for the device row itself, as the recorder has several channels and none
    // was picked.
    EXPECT_EQ(Emitted(configured), (QStringList { "channelClicked(11,-1)", "channelClicked(0,-1)" }));
}

} // namespace
