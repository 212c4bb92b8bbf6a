// The cells of the tour project dialog and of the alarm-link dialog name the
// channel each window shows, for devices logged in on the simulator: the
// maker's devices report their own type, so a camera of several channels
// (type 2) is named with its channel as the other families' recorders are,
// and a camera of one channel by its name alone.
#include "CDevsimFixture.h"
#include "core/DevsimDevices.h"
#include "core/FacadeTestSupport.h"
#include "liveview/tour/CLinkProjectConfig.h"
#include "liveview/tour/CTourProjectConfig.h"

#include "ui/video/CVideoWnd.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const char kPassword[] = "cells-pw";

class TourCellsDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        // The maker's devices report type 2 unless told otherwise.
        const QJsonObject north { { "users", users }, { "analogChannels", 2 } };
        const QJsonObject door { { "users", users }, { "analogChannels", 1 } };
        const QJsonObject hall { { "users", users }, { "analogChannels", 2 }, { "vendor", "hikvision" } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { north, door, hall } } }, &error)) << error;
        FacadeTest::SetUp();
        logInAdmin();
        northId = AddDevsimDevice(facade, sim, 0, "North NVR", 0, kPassword);
        doorId = AddDevsimDevice(facade, sim, 1, "Door", 0, kPassword);
        hallId = AddDevsimDevice(facade, sim, 2, "Hall", 2, kPassword);
        for (int device : { northId, doorId, hallId })
            ASSERT_TRUE(PumpEvents([&] { return DeviceLoggedIn(facade, device); }, 20s)) << "device " << device;
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        ASSERT_GT(facade->getDeviceInfo(northId, &info), 0);
        ASSERT_EQ(info.DeviceType, 2);
        ASSERT_EQ(info.AnalogChan + info.DigitalChan, 2);
    }

    void TearDown() override
    {
        FacadeTest::TearDown();
        sim.Stop();
    }

    CDevsimFixture sim;
    int northId = 0;
    int doorId = 0;
    int hallId = 0;
};

} // namespace

TEST_F(TourCellsDevsimTest, EveryChannelOfACameraOfSeveralChannelsIsNamed)
{
    const int group = [this] {
        Tesra_TourGroupInfo made;
        std::memset(&made, 0, sizeof made);
        std::strcpy(made.Name, "Rounds");
        EXPECT_EQ(facade->appendTourGroup(&made), 1);
        return made.ID;
    }();
    CTourProjectConfig tour(nullptr, 0);
    tour.initProject(-1, group);
    tour.show();
    CLinkProjectConfig link;
    link.initProject(-1);

    const struct
    {
        int device;
        int channel;
        int stream;
        QString bound; // as the operator binds it
        QString loaded; // as a stored project shows it
    } cells[] = {
        { northId, 0, 0, "North NVR - 1 - Main Stream", "North NVR - 1 -Main Stream" },
        { northId, 1, 1, "North NVR - 2 - Sub Stream", "North NVR - 2 -Sub Stream" },
        { doorId, 0, 0, "Door - Main Stream", "Door - Main Stream" },
        { hallId, 0, 0, "Hall - 1 - Main Stream", "Hall - 1 -Main Stream" },
        { hallId, 1, 0, "Hall - 2 - Main Stream", "Hall - 2 -Main Stream" },
    };
    int window = 0;
    for (const auto &c : cells) {
        ASSERT_TRUE(tour.bindChannel(window, c.device, c.channel, c.stream)) << window;
        EXPECT_EQ(tour.windowText(window), c.bound);
        ASSERT_TRUE(link.bindChannel(window, c.device, c.channel, c.stream)) << window;
        EXPECT_EQ(link.windowText(window), c.bound);
        ++window;
    }

    QSignalSpy edited(&tour, &CTourProjectConfig::projectEdited);
    tour.videoGrid()->SetShowWndNum(6);
    tour.stayTimeEdit()->setText(QStringLiteral("60"));
    tour.onSave();
    ASSERT_EQ(edited.count(), 1);
    tour.initProject(edited[0][0].value<Tesra_ProjectInfo>().TourIndex, group);
    window = 0;
    for (const auto &c : cells)
        EXPECT_EQ(tour.windowText(window++), c.loaded);
}
