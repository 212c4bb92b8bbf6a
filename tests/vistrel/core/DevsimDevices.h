// Devices of a running devsim added to the facade of a test.
#pragma once

#include "CDevsimFixture.h"
#include "core/CGlobalLogic.h"

#include <QString>

#include <gtest/gtest.h>

// Whether the library has logged the device in.
inline bool DeviceLoggedIn(CGlobalLogic *facade, int device)
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
}

// devsim's device `index` as `name` of `vendor` (0 our own, 2 Hikvision),
// added without the duplicate checks, so two devices can share a name, and
// logged in as admin with `password`. The device id, or 0 and a failure.
inline int AddDevsimDevice(
    CGlobalLogic *facade, const CDevsimFixture &sim, int index, const char *name, int vendor, const char *password)
{
    const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
    const int device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
        QStringLiteral("admin"), QString::fromLatin1(password), QString::fromLatin1(name), vendor, 0, 2, 0);
    EXPECT_GT(device, 0);
    if (device > 0 && !DeviceLoggedIn(facade, device))
        facade->deviceLogin(device);
    return device;
}
