// Channel rows of the device trees: a device lists its channels under it
// whenever it has more than one, whatever type it reports, and the pages'
// trees hand on the channel the operator picked.
#include "DeviceTreeTestSupport.h"

namespace {

class DeviceTreeChannelsTest : public DeviceTreeTest
{
protected:
    static constexpr int kCamera = 21; // a camera (type 2) that reports four channels

    void loadCamera()
    {
        load(group(0, "Default Group"));
        load(device(kCamera, "Lobby", 0, 2, 4, 0));
        connectDevice(kCamera);
    }

    QStandardItem *channelRow(int type, int channel) const
    {
        QStandardItem *item = dev(type, kCamera);
        return item && channel < item->rowCount() ? item->child(channel) : nullptr;
    }
};

TEST_F(DeviceTreeChannelsTest, ADeviceListsItsChannelsWhenItHasMoreThanOne)
{
    struct Case
    {
        int type, analog, digital;
        int rows; // channel rows of the online device in the trees
    };
    const Case cases[] = {
        { 2, 4, 0, 4 }, // a camera with four channels
        { 2, 0, 2, 2 }, // a camera with two digital channels
        { 2, 1, 0, 0 }, // a plain camera: its item stands for its channel
        { 2, 0, 0, 0 }, // no channels reported yet
        { 0, 2, 0, 2 }, // a recorder
    };
    load(group(0, "Default Group"));
    int id = 30;
    for (const Case &c : cases) {
        ++id;
        load(device(id, "Cam", 0, c.type, c.analog, c.digital));
        connectDevice(id);
        const QString what = QStringLiteral("type %1, %2+%3 channels").arg(c.type).arg(c.analog).arg(c.digital);
        for (int type : { 0, 1 }) {
            QStandardItem *item = dev(type, id);
            ASSERT_NE(item, nullptr) << what.toStdString();
            EXPECT_EQ(item->rowCount(), c.rows) << what.toStdString() << " in model " << type;
            EXPECT_EQ(item->data(CModelManager::RoleIpc).toInt(), c.rows == 0 ? 1 : 0)
                << what.toStdString() << " in model " << type;
            if (c.rows > 1) {
                EXPECT_EQ(manager->findChannelItem(type, id, c.rows - 1, CModelManager::KindChannel),
                    item->child(c.rows - 1));
            }
        }
    }
}

TEST_F(DeviceTreeChannelsTest, ThePagesTreesHandOnThePickedChannel)
{
    loadCamera();
    ASSERT_NE(channelRow(0, 2), nullptr);
    ASSERT_NE(channelRow(1, 2), nullptr);

    // Live view, alarm settings, device configuration: a click names the channel.
    for (int usage : { 0, 3, 8 }) {
        CDeviceTreeWidget *pane = makePane(usage);
        CSignalRecorder recorder(pane);
        click(treeOf(pane)->view(), indexOf(channelRow(0, 2)));
        EXPECT_EQ(Emitted(recorder), QStringList { "channelClicked(21,2)" }) << usage;
    }

    // The live-view tree opens the double-clicked channel.
    {
        CDeviceTreeWidget *pane = makePane(0);
        CSignalRecorder recorder(pane);
        doubleClick(treeOf(pane)->view(), indexOf(channelRow(0, 2)));
        EXPECT_EQ(Emitted(recorder), (QStringList { "channelClicked(21,2)", "realPlay(21,2,0,0)" }));
    }

    // The recording plan's tree adds the double-clicked channel.
    {
        CDeviceTreeWidget *pane = makePane(9);
        CSignalRecorder recorder(pane);
        doubleClick(treeOf(pane)->view(), indexOf(channelRow(0, 2)));
        EXPECT_TRUE(
            Emitted(recorder).contains(QStringLiteral("addDeviceToSkedra(21,2,%1)").arg(channelRow(0, 2)->text())));
    }

    // The record searches take the checked channel.
    {
        CDeviceTreeWidget *pane = makePane(1);
        channelRow(1, 2)->setCheckState(Qt::Checked);
        EXPECT_EQ(pane->checkedChannels(), (QList<QPair<long, int>> { { kCamera, 2 } }));
        pane->clearChecks();
        // The whole device checked: each of its channels.
        dev(1, kCamera)->setCheckState(Qt::Checked);
        EXPECT_EQ(pane->checkedChannels(),
            (QList<QPair<long, int>> { { kCamera, 0 }, { kCamera, 1 }, { kCamera, 2 }, { kCamera, 3 } }));
    }
}

TEST_F(DeviceTreeChannelsTest, TheChannelNamesOfSuchADeviceAreAskedForAndShown)
{
    char *names = nullptr;
    QObject::connect(manager, &CModelManager::getChannelName, manager, [&names](long, char *b) { names = b; });
    loadCamera();
    ASSERT_NE(names, nullptr) << "no channel names were asked for";
    // Entries of 64 bytes, one per channel.
    std::strcpy(names + 2 * 64, "Stairs");
    Q_EMIT facade->updateChannelNames(kCamera, names, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(channelRow(0, 2)->text(), "Stairs");
    EXPECT_EQ(manager->channelName(kCamera, 2), "Stairs");
}

} // namespace
