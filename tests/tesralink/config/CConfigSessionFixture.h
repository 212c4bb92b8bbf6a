// The device configuration session's tests against the simulator: a host
// that keeps device records and log-in states, devices logged in through the
// maker's adapter, and sessions opened per device.
#pragma once

#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "TesraLink.h"
#include "media/ISessionHost.h"
#include "util/IModuleHost.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <map>
#include <memory>
#include <mutex>

class CDeviceConfigSession;
class CZelkConnect;

// The library's view of the devices: their records and log-in states.
class CConfigTestHost : public ISessionHost, public IModuleHost
{
public:
    bool GetDevice(int deviceId, Tesra_DeviceInfo *device) override;
    int32_t EnsureStatusBlock(int deviceId) override;
    void SetStreamLogin(int, int, int) override { }
    void SetChannelByte(int deviceId, ChannelTable table, int channel, uint8_t value) override;
    int GetClientType() override { return 0; }
    int GetRecordFormat() override { return 0; }
    int GetFluencyLevel() override { return 0; }
    bool GetWindow(int, uintptr_t *, int *) override { return false; }
    void CloseVideoByWnd(int) override { }
    void NotifyUser(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override { }
    int GetDeviceLoginState(int deviceId) override;
    void SetDeviceLoginState(int, int) override { }
    void ResetOpenChannels(int) override { }
    void SetOpenChannel(int, int, int, int, int) override { }
    void EndRemovalHandshake(int) override { }
    bool IsSkedraDevice(int) override { return false; }

    std::mutex mutex;
    std::map<int, Tesra_DeviceInfo> devices;
    std::map<int, int> states;
};

class CConfigSessionFixture : public ::testing::Test
{
protected:
    // Device i of the simulator is device i + 1 of the host, logged in.
    void SetUp() override;
    void TearDown() override;
    // The simulator's description; two default devices unless overridden.
    virtual QJsonObject SimulatorConfig() const;

    CDeviceConfigSession *Open(int deviceId);
    intptr_t User(int deviceId);
    QJsonValue StoredJson(int device, const char *name);
    // The binary record the simulator stores under command and channel.
    QByteArray StoredRecord(int device, int command, int channel);

    CTempHome m_home;
    CDevsimFixture m_sim;
    std::shared_ptr<CConfigTestHost> m_host = std::make_shared<CConfigTestHost>();
    std::shared_ptr<CZelkConnect> m_adapter;
    std::map<int, std::unique_ptr<CDeviceConfigSession>> m_sessions;
};
