// The configuration window against the real library and the simulator:
// picking a device reads its abilities and decides the buttons, a page
// reads its record once, a save the device takes only after a restart asks
// for one, a device that drops off the network leaves the window unbound,
// and the example recorder of devsim/examples offers every page.
#include "ConfigDevsimSupport.h"
#include "TestPaths.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "ui/CButtonPanel.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedLayout>

#include <chrono>
#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace {

class ConfigFrameDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(RecorderProfile()), recorder(NoDiskProfile()) }));
        updates = std::make_unique<QSignalSpy>(window, &CDeviceConfigWidget::updateConfig);
    }

    void TearDown() override
    {
        updates.reset();
        ConfigDevsimTest::TearDown();
    }

    // A recorder of four channels with motion detection, alarm input and
    // output, PTZ over RS-485 and snapshots.
    static QJsonObject RecorderProfile()
    {
        return QJsonObject { { "name", "Rec" }, { "deviceType", 0 }, { "analogChannels", 4 }, { "alarmInputs", 4 },
            { "alarmOutputs", 1 },
            { "abilities",
                QJsonObject { { "EncodeFunction", QJsonObject { { "SnapStream", true } } },
                    { "AlarmFunction", QJsonObject { { "MotionDetect", true }, { "AlarmConfig", true } } },
                    { "CommFunction", QJsonObject { { "CommRS485", true } } } } } };
    }
    // The same without a disk.
    static QJsonObject NoDiskProfile()
    {
        QJsonObject p = RecorderProfile();
        p.insert("abilities", QJsonObject { { "OtherFunction", QJsonObject { { "NOHDDRECORD", true } } } });
        return p;
    }

    CDeviceConfigPanel *panel() const { return window->panel(); }
    bool groupsEnabled() const { return panel()->groupPanel(3)->isEnabledTo(panel()); }
    std::set<int> shown() const
    {
        std::set<int> result;
        for (int g : { 3, 4, 5, 6 }) {
            QButtonGroup *group = panel()->groupPanel(g)->buttonGroup();
            for (QAbstractButton *b : group->buttons()) {
                if (!b->isHidden())
                    result.insert(group->id(b));
            }
        }
        return result;
    }
    int abilityReads(int device)
    {
        int n = 0;
        for (const QJsonValue &entry : sim.Received(device)) {
            if (entry.toObject().value("name").toString() == "SystemFunction")
                ++n;
        }
        return n;
    }
    // The answers of a config id the window passed to the pages.
    int answers(int cmd, long login = -1) const
    {
        int n = 0;
        for (const QList<QVariant> &u : *updates)
            n += u.at(0).toInt() == cmd && (login < 0 || u.at(1).toLongLong() == login) ? 1 : 0;
        return n;
    }
    // Picks a device in the tree and waits for its abilities.
    void pickDevice(int index)
    {
        const long id = ids[size_t(index)];
        updates->clear();
        window->selectDevice(id);
        ASSERT_TRUE(PumpEvents([&] { return answers(0, id) > 0; }, 15s)) << "the abilities did not arrive";
        EXPECT_EQ(g_configLogin, id);
    }

    std::unique_ptr<QSignalSpy> updates;
};

} // namespace

TEST_F(ConfigFrameDevsimTest, APickReadsTheAbilitiesAndDecidesTheButtons)
{
    const int before = abilityReads(0);
    pickDevice(0);
    EXPECT_GT(abilityReads(0), before);
    EXPECT_TRUE(g_deviceAbility->has(13));
    EXPECT_TRUE(groupsEnabled());
    std::set<int> buttons = shown();
    // PTZ over RS-485 shows for the device too, snapshots by its stream.
    for (int id : { 17, 33, 34, 22, 19, 23, 28, 44, 18, 30, 31, 32, 41, 36, 37, 38 })
        EXPECT_TRUE(buttons.count(id)) << id;
    for (int id : { 52, 27, 21, 53 })
        EXPECT_FALSE(buttons.count(id)) << id;

    pickDevice(1);
    buttons = shown();
    EXPECT_FALSE(g_deviceAbility->has(13));
    for (int id : { 30, 31, 32, 53 })
        EXPECT_FALSE(buttons.count(id)) << id;
    EXPECT_TRUE(buttons.count(17));
}

TEST_F(ConfigFrameDevsimTest, APageReadsItsRecordOnceAndAsksForARestartWhenASaveNeedsOne)
{
    pickDevice(0);
    ASSERT_TRUE(sim.ClearReceived(0));
    updates->clear();
    auto *system = qobject_cast<CConfigPageBase *>(window->pageOf(33));
    ASSERT_NE(system, nullptr);
    QSignalSpy reads(system, &CConfigPageBase::getConfig);
    window->onFunctionSelected(33);
    ASSERT_TRUE(PumpEvents([&] { return system->isEnabled(); }, 15s)) << "the system record did not arrive";
    EXPECT_EQ(reads.size(), 1);
    EXPECT_EQ(answers(39), 1);

    // The device takes the general settings only after a restart ("Ret" 603).
    ASSERT_TRUE(sim.SetNextRet(0, 603, "General.General"));
    bool asked = false;
    WhenShown<CMessageBox>([&](CMessageBox *box) {
        asked = true;
        box->buttons().at(0)->click();
    });
    system->onSaveConfig();
    ASSERT_TRUE(PumpEvents([&] { return asked; }, 15s)) << "no restart question";
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(0, "control").isEmpty(); }, 15s)) << "no reboot";
    EXPECT_EQ(sim.Received(0, "control").at(0).toObject().value("control").toInt(), 0); // a reboot
    // Every buffer the library was lent came back with its answer.
    EXPECT_TRUE(PumpEvents([&] { return window->requestsOut() == 0; }, 15s)) << window->requestsOut() << " still out";
}

TEST_F(ConfigFrameDevsimTest, ADeviceThatDropsLeavesTheWindowUnbound)
{
    pickDevice(0);
    ASSERT_TRUE(groupsEnabled());
    ASSERT_TRUE(sim.Drop(0));
    EXPECT_TRUE(PumpEvents([&] { return window->boundLogin() == 0; }, 30s)) << "still bound";
    EXPECT_FALSE(groupsEnabled());
    EXPECT_EQ(window->stack()->currentWidget(), panel());
}

namespace {

// The example recorder of devsim/examples offers every page: those of the
// device when it is picked, those of a channel when one is.
class EveryPageDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        const QString path = TestPaths::SourceFile("devsim/examples/every-page.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonObject example
            = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray().at(0).toObject();
        example.insert("address", "127.0.9.30");
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(example) }));
    }

    std::set<int> shownFor(int channel)
    {
        if (channel < 0) {
            QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
            window->selectDevice(id);
            EXPECT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        } else {
            EXPECT_NO_FATAL_FAILURE(bind(id, channel));
        }
        std::set<int> result;
        for (int g : { 3, 4, 5, 6 }) {
            QButtonGroup *group = window->panel()->groupPanel(g)->buttonGroup();
            for (QAbstractButton *b : group->buttons()) {
                if (!b->isHidden())
                    result.insert(group->id(b));
            }
        }
        return result;
    }
};

} // namespace

TEST_F(EveryPageDevsimTest, TheExampleRecorderOffersEveryPage)
{
    // Smart alert stands for Video Detect and the snapshot schedule's Snap
    // Config for the plain one; the device's own pages when it is picked.
    const std::set<int> device = shownFor(-1);
    for (int id : { 17, 33, 34, 19, 21, 44, 52, 22, 55, 56, 28, 30, 31, 32, 40, 41, 42, 36, 37, 38, 43 })
        EXPECT_TRUE(device.count(id)) << "device: " << id;
    // A channel's: its encoding, video analysis, face and plate detection, alarm input.
    const std::set<int> channel = shownFor(0);
    for (int id : { 18, 19, 52, 24, 55, 56, 25, 26, 27, 31, 32 })
        EXPECT_TRUE(channel.count(id)) << "channel 1: " << id;
}
