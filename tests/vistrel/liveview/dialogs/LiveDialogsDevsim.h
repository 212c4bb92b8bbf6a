// A simulated device logged in through the facade, for the live dialogs that
// read and write its configuration: the administrator logged in, one device
// "Hall" with two channels and the given stored records, online.
#pragma once

#include "CDevsimFixture.h"
#include "core/FacadeTestSupport.h"
#include "ravok/Ravok.h"
#include "ui/FancyMessageBox.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>

class LiveDialogsDevsim : public FacadeTest
{
protected:
    static constexpr char kDevicePassword[] = "dlg-pw";

    // configs: devsim's "configs" entries ({"command", "channel", "hex"}).
    void startDevice(const QJsonArray &configs = QJsonArray())
    {
        const QJsonObject simulated {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "channelDefaults", QJsonObject { { "audio", false } } }, { "configs", configs }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        logInAdmin();
        addHall();
    }

    // Adds the simulated device to the logged-in user's list and waits until
    // it is online.
    void addHall()
    {
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        waitOnline();
    }

    void waitOnline()
    {
        if (!online())
            facade->deviceLogin(device);
        ASSERT_TRUE(PumpEvents([&] { return online(); }, std::chrono::seconds(15))) << "the device did not log in";
    }

    // FacadeTest's set-up runs from startDevice, after the simulator started.
    void SetUp() override { }
    void TearDown() override
    {
        FacadeTest::TearDown();
        sim.Stop();
    }

    bool online()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }

    static QString lastToast() { return FancyMessageBox::instance() ? FancyMessageBox::instance()->text() : QString(); }
    static void clearToast() { showFancyMessage(QString()); }

    CDevsimFixture sim;
    int device = 0;
};
