// The tree view and its delegate on the real models: the check hot zone,
// which presses report which item, drag starts and selection by device.
#include "DeviceTreeTestSupport.h"

#include "ui/devicetree/CDeviceTreeDelegate.h"

#include <QFile>

namespace {

// Feeds mouse events to the viewport of a CDeviceTreeView in a shown pane and checks the item
// state, the current index and the signals that follow. Each test loads the world before it makes
// its pane, then finds its rows through the shared models. Recorders and spies are attached only
// once the pane exists, so what the tree emits while it is built is not counted. The number given
// to makePane() matters: the same press and move starts a drag in one kind and nothing in another.
class DeviceTreeViewTest : public DeviceTreeTest
{
protected:
    // Clicks the exact viewport point, without the scrollTo() and centring of click(), so a test
    // can aim at a single pixel; the row must already be in sight.
    void clickAt(CDeviceTreeView *view, const QPoint &p)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }

    // Builds the events by hand so that the held buttons can differ from the button that changed,
    // such as a right press while the left is down. The release leaves nothing held for the next
    // press.
    void press(CDeviceTreeView *view, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        QMouseEvent release(
            QEvent::MouseButtonRelease, p, view->viewport()->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    }

    void move(CDeviceTreeView *view, const QPoint &p)
    {
        QMouseEvent event(
            QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
};

TEST_F(DeviceTreeViewTest, TheCheckZoneEndsAt25PixelsAndPartlyCheckedBecomesUnchecked)
{
    loadWorld();
    CDeviceTreeView *view = treeOf(makePane(1))->view();
    CSignalRecorder recorder(view);
    QStandardItem *ipc = dev(1, kIpc);
    ASSERT_NE(ipc, nullptr);

    // Offsets count from the left edge of the item's rectangle, and 25 is the last pixel that
    // still toggles.
    clickAt(view, at(view, ipc->index(), 25));
    EXPECT_EQ(ipc->checkState(), Qt::Checked);
    // Emitted() empties the recorder, so the check after the next click sees that click's signals
    // alone.
    EXPECT_TRUE(Emitted(recorder).contains("checkChanged(?QModelIndex)"));

    // Past the zone the toolkit's own handling runs: a click on the text
    // toggles nothing.
    clickAt(view, at(view, ipc->index(), 26));
    EXPECT_EQ(ipc->checkState(), Qt::Checked);
    EXPECT_FALSE(Emitted(recorder).contains("checkChanged(?QModelIndex)"));

    clickAt(view, at(view, ipc->index(), 0));
    EXPECT_EQ(ipc->checkState(), Qt::Unchecked);

    {
        // The models never leave a device partly checked themselves.
        const QSignalBlocker quiet(ipc->model());
        // With the model's signals blocked, nothing that listens to it can react and replace this
        // state before the click. The blocker ends with the braces, so the click runs with signals
        // on.
        ipc->setCheckState(Qt::PartiallyChecked);
    }
    clickAt(view, at(view, ipc->index(), 10));
    EXPECT_EQ(ipc->checkState(), Qt::Unchecked);
}

TEST_F(DeviceTreeViewTest, PressesReportTheCurrentItemForOneButtonOnly)
{
    loadWorld();
    // Kind 8: a right click opens no menu.
    CDeviceTreeView *view = treeOf(makePane(8))->view();
    CSignalRecorder recorder(view);
    const QPoint empty(20, view->viewport()->height() - 5);
    ASSERT_FALSE(view->indexAt(empty).isValid());

    // Nothing current yet: a press on empty space reports nothing.
    press(view, empty, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(Emitted(recorder).isEmpty());

    const QModelIndex gate = indexOf(dev(0, kDvr));
    struct Case
    {
        Qt::MouseButton button;
        Qt::MouseButtons held;
        QString expected;
    } cases[] = {
        { Qt::LeftButton, Qt::LeftButton, "leftClicked" },
        { Qt::RightButton, Qt::RightButton, "rightClicked" },
        { Qt::RightButton, Qt::LeftButton | Qt::RightButton, "" },
        { Qt::MiddleButton, Qt::MiddleButton, "" },
    };
    for (const Case &c : cases) {
        press(view, at(view, gate), c.button, c.held);
        QStringList got = Emitted(recorder);
        // The release that press() sends may add this signal; the table compares only what the
        // press itself reports.
        got.removeAll("triggerBackContext()");
        EXPECT_EQ(got.join(' '), c.expected.isEmpty() ? "" : c.expected + "(?QModelIndex)") << int(c.held);
        EXPECT_EQ(view->currentIndex(), gate);
    }

    // Empty space reports the item that was current; a right release there
    // asks for the back menu.
    press(view, empty, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Emitted(recorder), QStringList { "leftClicked(?QModelIndex)" });
    // The recorder prints an index only as a type name, so a spy is needed to see which item was
    // reported.
    QSignalSpy lefts(view, &CDeviceTreeView::leftClicked);
    press(view, empty, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(lefts.size(), 1);
    EXPECT_EQ(lefts.at(0).at(0).value<QModelIndex>(), gate);
    press(view, empty, Qt::RightButton, Qt::RightButton);
    // The left press made for the spy is still in the recorder, hence the leftClicked before the
    // two signals of the right click.
    EXPECT_EQ(Emitted(recorder),
        (QStringList { "leftClicked(?QModelIndex)", "rightClicked(?QModelIndex)", "triggerBackContext()" }));
}

TEST_F(DeviceTreeViewTest, DragsStartFromConnectedSourcesInKindsZeroAndNine)
{
    loadWorld();
    connectDevice(kDvr);
    connectDevice(kIpc);
    struct Case
    {
        int usage;
        std::function<QModelIndex()> item;
        // Device, channel and pane kind as text: the whole DVR gives dragStart(11,-1,0), while the
        // single-channel device names its channel 0, as dragStart(12,0,0).
        QString expected;
    } cases[] = {
        { 0, [&] { return indexOf(dev(0, kDvr)); }, QString("dragStart(%1,-1,0)").arg(kDvr) },
        { 0, [&] { return indexOf(dev(0, kIpc)); }, QString("dragStart(%1,0,0)").arg(kIpc) },
        { 9, [&] { return indexOf(manager->findChannelItem(0, kDvr, 3, 2)); }, QString("dragStart(%1,3,9)").arg(kDvr) },
        { 0, [&] { return indexOf(dev(0, kNvr)); }, "" }, // offline
        { 0, [&] { return indexOf(manager->findGroupItem(0, 1)); }, "" },
        { 3, [&] { return indexOf(dev(0, kDvr)); }, "" },
        { 7, [&] { return indexOf(dev(0, kIpc)); }, "" },
    };
    for (const Case &c : cases) {
        CDeviceTreeView *view = treeOf(makePane(c.usage))->view();
        const QModelIndex index = c.item();
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        QSignalSpy drags(view, &CDeviceTreeView::dragStart);
        const QPoint start = at(view, index);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        move(view, start + QPoint(1, 0)); // below the drag distance
        EXPECT_EQ(drags.size(), 0);
        // Exactly the drag distance already counts, so the limit is inclusive.
        move(view, start + QPoint(QApplication::startDragDistance(), 0));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // No drag leaves a null QString, which compares equal to the empty expected text.
        const QString got = drags.isEmpty() ? QString()
                                            : QString("dragStart(%1,%2,%3)")
                                                  .arg(drags.at(0).at(0).toLongLong())
                                                  .arg(drags.at(0).at(1).toInt())
                                                  .arg(drags.at(0).at(2).toInt());
        EXPECT_EQ(got, c.expected) << c.usage << " " << index.data().toString().toStdString();
    }

    // A channel whose device identifier is 0 is no source.
    CDeviceTreeView *view = treeOf(makePane(0))->view();
    QStandardItem *channel = manager->findChannelItem(0, kDvr, 1, 2);
    channel->setData(0, CModelManager::RoleConnected);
    QSignalSpy drags(view, &CDeviceTreeView::dragStart);
    const QPoint start = at(view, channel->index());
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    move(view, start + QPoint(0, QApplication::startDragDistance() + 2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(drags.size(), 0);
    EXPECT_EQ(view->dragDevice(), 0);
    // The channel number is still noted, 1 beside device 0, although no drag starts.
    EXPECT_EQ(view->dragChannel(), 1);
}

TEST_F(DeviceTreeViewTest, SelectDeviceUsesTheDeviceTreeAndClearsForAnUnknownDevice)
{
    loadWorld();
    CDeviceTreeView *view = treeOf(makePane(8))->view();
    QSignalSpy lefts(view, &CDeviceTreeView::leftClicked);
    view->selectDevice(kNvr);
    EXPECT_EQ(view->currentIndex(), indexOf(dev(0, kNvr)));
    // No device of the world has the number 999, so the current index is cleared. leftClicked
    // still comes, with an invalid index that its listeners must expect.
    view->selectDevice(999);
    EXPECT_FALSE(view->currentIndex().isValid());
    ASSERT_EQ(lefts.size(), 2);
    EXPECT_EQ(lefts.at(0).at(0).value<QModelIndex>(), indexOf(dev(0, kNvr)));
    EXPECT_FALSE(lefts.at(1).at(0).value<QModelIndex>().isValid());
}

TEST_F(DeviceTreeViewTest, RowsAre25PixelsHighAtScale125WithTheConfiguredFontSize)
{
    QFile config(home.FilePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(config.open(QIODevice::Append));
    // The leading line break puts the section header on a line of its own. Zoom level 1 gives a
    // scale of 1 + 0.25 x 1 = 1.25.
    config.write("\n[GUI]\nCustomZoom=true\nZoomMultiple=1\nFontSize=11\n");
    config.close();
    // Read again after close(), which flushes the text to the file, and before the pane is made,
    // so that the view is built with the new scale and font.
    CMainIni::loadData();
    ASSERT_FLOAT_EQ(CMainIni::getScale(), 1.25f);
    loadWorld();
    CDeviceTreeView *view = treeOf(makePane(0))->view();
    const QModelIndex gate = indexOf(dev(0, kDvr));
    EXPECT_EQ(view->visualRect(gate).height(), 25);
    EXPECT_EQ(view->itemDelegate()->sizeHint(QStyleOptionViewItem(), gate).height(), 25);
    EXPECT_EQ(view->font().pointSize(), CMainIni::getFontSize());
}

} // namespace
