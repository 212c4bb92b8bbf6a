// The configuration window against the real library and the simulator: the
// simulator runs the recorders a test describes, each is added with the
// admin's password and waited for online, and the window is shown.
#pragma once

#include "CDevsimFixture.h"
#include "app/CFuncWidgetManager.h"
#include "core/FacadeTestSupport.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <vector>

class ConfigDevsimTest : public FacadeTest
{
protected:
    static constexpr const char *kPassword = "config-pw";

    // A recorder of four channels without audio; `extra` adds or replaces fields.
    static QJsonObject recorder(const QJsonObject &extra = {})
    {
        QJsonObject device { { "name", "Rec" }, { "deviceType", 0 }, { "analogChannels", 4 },
            { "channelDefaults", QJsonObject { { "audio", false } } } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            device.insert(it.key(), it.value());
        device.insert("users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } });
        return device;
    }

    // Starts the simulator with the devices, logs in, adds each one (or the
    // first `added`) and waits until all are online; then shows the
    // configuration window.
    void startDevices(const QJsonArray &devices, size_t added = size_t(-1))
    {
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        FacadeTest::SetUp();
        FancyMessageBox::destroyInstance();
        models = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        for (size_t i = 0; i < std::min(added, sim.Devices().size()); ++i) {
            const CDevsimFixture::Device &d = sim.Devices().at(i);
            ids.push_back(facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
                QStringLiteral("admin"), QString::fromLatin1(kPassword), QStringLiteral("Rec%1").arg(i), 0, 0, 0, 2));
            ASSERT_GT(ids.back(), 0);
        }
        id = ids.front();
        ASSERT_TRUE(PumpEvents(
            [&] {
                for (long device : ids) {
                    if (!online(device))
                        return false;
                }
                return true;
            },
            std::chrono::seconds(30)))
            << "not online";
        window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        ASSERT_NE(window, nullptr);
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
    }

    // The library starts in startDevices, once the simulator runs and the
    // case has written what the library reads at its start.
    void SetUp() override { }

    void TearDown() override
    {
        CFuncWidgetManager::UnInstance();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        sim.Stop();
    }

    bool online(long device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }
    static bool answered(const QSignalSpy &updates, int cmd)
    {
        for (const QList<QVariant> &u : updates) {
            if (u.at(0).toInt() == cmd)
                return true;
        }
        return false;
    }
    // Binds a device's channel and waits for the device's abilities.
    void bind(long device, int channel)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(device, channel);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, std::chrono::seconds(15))) << "no abilities";
    }
    // What a device keeps under a command and channel; empty until stored.
    QByteArray stored(int command, int channel, int device = 0)
    {
        const QJsonObject answer = sim.Control(
            QJsonObject { { "cmd", "binary" }, { "device", device }, { "command", command }, { "channel", channel } });
        return QByteArray::fromHex(answer.value("hex").toString().toLatin1());
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
    std::vector<long> ids;
    long id = 0; // the first device
    CDeviceConfigWidget *window = nullptr;
};
