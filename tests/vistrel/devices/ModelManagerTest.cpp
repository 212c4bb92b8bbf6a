// The device models: headers, the items of groups and devices, moves,
// removal, check states and the two channel queries.
#include "ModelTestSupport.h"

#include <QSignalSpy>

namespace {

QStringList headers(QStandardItemModel *model)
{
    QStringList labels;
    for (int c = 0; c < model->columnCount(); ++c)
        labels << model->headerData(c, Qt::Horizontal).toString();
    return labels;
}

class ModelManagerTest : public ModelTest
{
};

} // namespace

TEST_F(ModelManagerTest, HeadersOfTheListModels)
{
    EXPECT_EQ(headers(m(5)), QStringList({ "", "Name", "CloudID", "IP/Port", "Vendor", "Group" }));
    EXPECT_EQ(headers(m(6)),
        QStringList({ "", "Name", "CloudID", "IP/Port", "Version", "Group", "Connect", "Pswd Status", "Record Status",
            "Connections", "Operation" }));
    EXPECT_EQ(headers(m(8)), QStringList({ "No.", "Processing Status", "Alarm Type", "Time", "Device", "Channel" }));
    EXPECT_EQ(headers(m(10)), QStringList({ "Plan Name", "Plan Description", "Operation" }));
    EXPECT_EQ(headers(m(11)),
        QStringList({ "", "Device Name", "Device Status", "Device Type", "Group", "Upgrade Progress", "Result" }));
    for (int type : { 0, 1, 2, 3, 4, 7, 9 })
        EXPECT_EQ(m(type)->columnCount(), 0) << type;
    EXPECT_EQ(manager->model(-1), nullptr);
    EXPECT_EQ(manager->model(12), nullptr);

    // Only the vendor types besides bit 0 bring the "Vendor" column.
    CExportRecorder::SetResult("Tesra_Client_GetVendorCap", 0x1);
    remake();
    EXPECT_EQ(headers(m(5)), QStringList({ "", "Name", "CloudID", "IP/Port", "Group" }));
}

TEST_F(ModelManagerTest, GroupsAndDevicesGetTheirItemsAndRoles)
{
    // The pictures differ, so the icon checks below mean something.
    EXPECT_NE(manager->skinIcon("/icons/DVR_Connected.png").cacheKey(),
        manager->skinIcon("/icons/DVR_Disconnected.png").cacheKey());

    const Tesra_DeviceGroupInfo none = group(0, "Default Group");
    const Tesra_DeviceGroupInfo lobby = group(7, "Lobby");
    load(none);
    load(lobby);
    const Tesra_DeviceInfo dvr = device(1, "Gate", 7, 0, 4, 8);
    const Tesra_DeviceInfo ipc = device(2, "Cam", 0, 2, 1, 0, 2, "SN2");
    const Tesra_DeviceInfo cloud = device(3, "Far", 0, 1, 2, 0, 0, "SN3", 2);
    QSignalSpy counts(manager, &CModelManager::updateAllDevicesNum);
    load(dvr);
    load(ipc);
    load(cloud);
    EXPECT_EQ(counts.count(), 3);
    EXPECT_EQ(manager->deviceCount(CModelManager::CountAdded), 3);

    for (int t = 0; t <= 4; ++t) {
        QStandardItem *g0 = manager->findGroupItem(t, 0);
        ASSERT_NE(g0, nullptr) << t;
        EXPECT_EQ(g0->text(), "Default Group");
        EXPECT_FALSE(g0->isEditable());
        EXPECT_TRUE(manager->findGroupItem(t, 7)->isEditable());
        EXPECT_EQ(g0->isCheckable(), t == 1);
        // Decoder lists get device rows only at a connection.
        QStandardItem *gate = dev(t, 1);
        if (t == 2 || t == 3) {
            EXPECT_EQ(gate, nullptr) << t;
            continue;
        }
        ASSERT_NE(gate, nullptr) << t;
        EXPECT_EQ(gate->parent(), manager->findGroupItem(t, 7));
        EXPECT_EQ(gate->isEditable(), t == 0) << t;
        EXPECT_EQ(gate->isCheckable(), t == 1) << t;
        EXPECT_EQ(gate->data(40).toInt(), t);
        EXPECT_EQ(gate->data(38).toInt(), 0);
        EXPECT_EQ(gate->data(54).toInt(), 7);
        EXPECT_EQ(gate->rowCount(), t == 1 ? 12 : 0) << t;
        EXPECT_TRUE(shows(gate, "/icons/DVR_Disconnected.png"));
        EXPECT_TRUE(shows(dev(t, 2), "/icons/IPC_Disconnected.png"));
        EXPECT_EQ(dev(t, 2)->data(37).toInt(), 1);
        EXPECT_EQ(dev(t, 2)->rowCount(), 0);
    }
    QStandardItem *gate = dev(1, 1);
    for (int j = 0; j < 12; ++j) {
        QStandardItem *channel = gate->child(j);
        EXPECT_EQ(channel->text(), QStringLiteral("Channel%1").arg(j + 1));
        EXPECT_EQ(channel->data(35).toInt(), j);
        EXPECT_EQ(channel->data(36).toInt(), 2);
        EXPECT_EQ(channel->data(38).toInt(), 1);
        EXPECT_TRUE(channel->isCheckable());
        EXPECT_FALSE(channel->isEditable());
    }

    // Added devices: one row each; the cloud column by vendor.
    ASSERT_EQ(m(6)->rowCount(), 3);
    QStandardItem *row = dev(6, 1);
    EXPECT_EQ(row->data(34).toString(), "_00aa");
    EXPECT_EQ(row->data(48).toInt(), 0);
    EXPECT_EQ(row->data(49).toInt(), -1);
    EXPECT_EQ(cell(6, 0, 1), "Gate");
    EXPECT_EQ(cell(6, 0, 2), ""); // maker's device, empty CloudID
    EXPECT_EQ(cell(6, 0, 3), "10.1.1.5:34567");
    EXPECT_EQ(cell(6, 0, 5), "Lobby");
    EXPECT_EQ(cell(6, 0, 6), "Not Connected");
    EXPECT_EQ(cell(6, 0, 9), "0");
    EXPECT_EQ(cell(6, 1, 2), "Not Available");
    EXPECT_EQ(cell(6, 1, 5), "Default Group");
    EXPECT_EQ(cell(6, 2, 2), "SN3");
    for (int vendor : { 1, 2, 3 }) {
        const Tesra_DeviceInfo other = device(10 + vendor, "Other", 0, 0, 1, 0, vendor, "SNX");
        load(other);
        EXPECT_EQ(cell(6, dev(6, other.DeviceID)->row(), 2), "Not Available") << vendor;
    }
    // After an update the empty CloudID reads "Not Available" too.
    Q_EMIT facade->updateDeviceInfo(dvr);
    EXPECT_EQ(cell(6, 0, 2), "Not Available");

    // Batch upgrade: devices that log in by cloud identifier are left out.
    EXPECT_NE(dev(11, 1), nullptr);
    EXPECT_NE(dev(11, 2), nullptr);
    EXPECT_EQ(dev(11, 3), nullptr);
    EXPECT_EQ(cell(11, dev(11, 2)->row(), 3), "IPC");
    EXPECT_EQ(cell(11, dev(11, 2)->row(), 4), "Default Group");
    EXPECT_EQ(cell(11, dev(11, 1)->row(), 2), "Not Connected");

    // A device the library cannot read gets nothing.
    Tesra_DeviceInfo ghost = dvr;
    ghost.DeviceID = 99;
    load(ghost);
    EXPECT_EQ(dev(6, 99), nullptr);
    EXPECT_EQ(manager->deviceCount(CModelManager::CountAdded), 6);

    TalkInfo talk;
    EXPECT_TRUE(CGlobalData::Instance()->findTalk(2, &talk));
    EXPECT_EQ(talk.vendorType, 2);
}

TEST_F(ModelManagerTest, ChannelNameAndAvailability)
{
    load(group(0, ""));
    const Tesra_DeviceInfo dvr = device(1, "Gate", 0, 0, 4, 8);
    const Tesra_DeviceInfo ipc = device(2, "Cam", 0, 2, 1, 0);
    load(dvr);
    load(ipc);
    // The last digital channel has no source.
    dev(1, 1)->child(11)->setData(0, 59);
    dev(1, 1)->child(5)->setText("Door");

    const struct
    {
        long device;
        int channel;
        int available;
        const char *name;
    } cases[] = {
        { 1, 0, 1, "Channel1" },
        { 1, 3, 1, "Channel4" },
        { 1, 5, 1, "Door" },
        { 1, 11, 0, "Channel12" },
        { 1, 12, 0, "Channel13" },
        { 1, -1, 0, "Channel0" },
        { 2, 0, 1, "Channel1" },
        { 2, 2, 1, "Channel3" },
        { 42, 0, 0, "Channel1" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(manager->isChannelAvailable(c.device, c.channel), c.available) << c.device << " " << c.channel;
        EXPECT_EQ(manager->channelName(c.device, c.channel), c.name) << c.device << " " << c.channel;
    }
    // Analog channels are available whatever their item says.
    dev(1, 1)->child(1)->setData(0, 59);
    EXPECT_EQ(manager->isChannelAvailable(1, 1), 1);

    EXPECT_EQ(manager->findChannelItem(1, 1, 3, 2), dev(1, 1)->child(3));
    EXPECT_EQ(manager->findChannelItem(1, 1, -1, 2), dev(1, 1));
    EXPECT_EQ(manager->findChannelItem(1, 2, 5, 2), dev(1, 2)); // an IPC stands for its channel
    EXPECT_EQ(manager->findChannelItem(1, 1, 30, 2), nullptr);
    EXPECT_EQ(manager->findChannelItem(0, 1, 0, 2), nullptr); // type 0 has no channels while offline
}

TEST_F(ModelManagerTest, UpdatesMoveDevicesAndRemovalTidiesEverything)
{
    load(group(0, ""));
    load(group(5, "North"));
    Tesra_DeviceInfo dvr = device(1, "Gate", 0, 0, 2, 0);
    const Tesra_DeviceInfo other = device(2, "Yard", 5, 0, 1, 0);
    load(dvr);
    load(other);

    dvr.GroupID = 5;
    std::strcpy(dvr.Name, "Front");
    CExportRecorder::AddDevice(dvr);
    Q_EMIT facade->updateDeviceInfo(dvr);
    for (int t : { 0, 1, 4 }) {
        QStandardItem *north = manager->findGroupItem(t, 5);
        ASSERT_EQ(north->rowCount(), 2) << t;
        EXPECT_EQ(north->child(1), dev(t, 1)) << t; // appended last, channels along
        EXPECT_EQ(dev(t, 1)->text(), "Front");
        EXPECT_EQ(dev(t, 1)->data(54).toInt(), 5);
        EXPECT_EQ(manager->findGroupItem(t, 0)->rowCount(), 0);
    }
    EXPECT_EQ(dev(1, 1)->rowCount(), 2);
    EXPECT_EQ(cell(6, 0, 5), "North");
    EXPECT_EQ(cell(11, 0, 1), "Front");
    EXPECT_EQ(dev(11, 1)->data(48).toInt(), 1);

    // A group that a tree lacks leaves the device where it was there.
    m(4)->removeRow(manager->findGroupItem(4, 5)->row());
    dvr.GroupID = 0;
    Q_EMIT facade->updateDeviceInfo(dvr);
    EXPECT_EQ(dev(0, 1)->parent(), manager->findGroupItem(0, 0));
    EXPECT_EQ(dev(4, 1), nullptr); // it went with the removed group row

    // Removal: the online count drops for a device shown online, and the
    // signal comes between the two row removals.
    manager->onDeviceStatusChanged(1, 1);
    ASSERT_EQ(manager->deviceCount(CModelManager::CountOnline), 1);
    bool addedRowGone = false;
    bool upgradeRowLeft = false;
    QObject::connect(manager, &CModelManager::removeDevice, manager, [&](long id) {
        EXPECT_EQ(id, 1);
        addedRowGone = dev(6, 1) == nullptr;
        upgradeRowLeft = dev(11, 1) != nullptr;
    });
    Q_EMIT facade->deviceRemoved(dvr);
    EXPECT_TRUE(addedRowGone);
    EXPECT_TRUE(upgradeRowLeft);
    EXPECT_EQ(dev(11, 1), nullptr);
    for (int t = 0; t <= 4; ++t)
        EXPECT_EQ(dev(t, 1), nullptr) << t;
    EXPECT_EQ(manager->deviceCount(CModelManager::CountAdded), 1);
    EXPECT_EQ(manager->deviceCount(CModelManager::CountOnline), 0);
    TalkInfo talk;
    EXPECT_FALSE(CGlobalData::Instance()->findTalk(1, &talk));

    Q_EMIT facade->groupRemoved(5);
    for (int t = 0; t <= 3; ++t)
        EXPECT_EQ(manager->findGroupItem(t, 5), nullptr) << t;
    // The device rows of the lists stay: the facade removes them one by one.
    EXPECT_NE(dev(6, 2), nullptr);
}

TEST_F(ModelManagerTest, CheckStatesPropagateInTheCheckableTree)
{
    load(group(0, ""));
    load(device(1, "Gate", 0, 0, 3, 0));
    load(device(2, "Yard", 0, 0, 2, 0));
    QStandardItem *g = manager->findGroupItem(1, 0);
    QStandardItem *gate = dev(1, 1);

    g->setCheckState(Qt::Checked);
    for (QStandardItem *d : { gate, dev(1, 2) }) {
        EXPECT_EQ(d->checkState(), Qt::Checked);
        for (int j = 0; j < d->rowCount(); ++j)
            EXPECT_EQ(d->child(j)->checkState(), Qt::Checked);
    }
    // One channel off: the device stays checked (items are not tristate).
    gate->child(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(gate->checkState(), Qt::Checked);
    EXPECT_EQ(manager->siblingsCheckState(gate->child(1)), Qt::PartiallyChecked);
    gate->child(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(gate->checkState(), Qt::Checked);
    // The last one off unchecks the device; the group is never recomputed.
    gate->child(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(gate->checkState(), Qt::Unchecked);
    EXPECT_EQ(g->checkState(), Qt::Checked);
    // Checking every channel checks the device again.
    for (int j = 0; j < 3; ++j)
        gate->child(j)->setCheckState(Qt::Checked);
    EXPECT_EQ(gate->checkState(), Qt::Checked);
    EXPECT_EQ(manager->siblingsCheckState(g), Qt::Checked);
}

// An online device whose alarms cannot be had says so in its Connect cell,
// with the cause in the cell's tooltip; when its alarms come again, or its
// status changes, the cell is its status's again. An offline device's cell
// stays as it is.
TEST_F(ModelManagerTest, ADeviceWithoutAlarmsSaysSoInTheDeviceList)
{
    load(group(0, ""));
    load(device(1, "Gate", 0, 2, 1, 0, 1));
    const QString cause
        = QStringLiteral("the subscription failed with HTTP 401: the event service refuses the account");
    const auto tip = [&] { return m(6)->index(0, 6).data(Qt::ToolTipRole).toString(); };
    Q_EMIT facade->updateDeviceAlarmState(1, true, cause);
    EXPECT_EQ(cell(6, 0, 6), "Not Connected");

    manager->onDeviceStatusChanged(1, 1);
    Q_EMIT facade->updateDeviceAlarmState(1, true, cause);
    EXPECT_EQ(cell(6, 0, 6), "No alarms");
    EXPECT_EQ(tip(), cause);
    Q_EMIT facade->updateDeviceAlarmState(1, false, QString());
    EXPECT_EQ(cell(6, 0, 6), "Connected");
    EXPECT_EQ(tip(), "Connected");

    Q_EMIT facade->updateDeviceAlarmState(1, true, cause);
    manager->onDeviceStatusChanged(1, 0);
    EXPECT_EQ(cell(6, 0, 6), "Offline");
    EXPECT_EQ(tip(), "Offline");
}
