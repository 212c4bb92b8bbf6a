// Shared set-up of the SDK tests: a simulator with three devices of known
// settings, the SDK initialised and pointed at the simulator's discovery port.
#pragma once

#include "CDevsimFixture.h"
#include "Ravok.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CRavokTestBase : public ::testing::Test
{
protected:
    static QJsonObject DeviceConfig(int index);
    static QJsonObject SimConfig();

    void SetUp() override;
    void TearDown() override;

    // Logs in to device index with its configured admin password.
    int Login(int index, Ravok_DeviceInfo *info = nullptr);
    static std::string Password(int index) { return "pw-" + std::to_string(index) + "-secret"; }
    static QJsonObject ParseAnswer(const char *text);

    CDevsimFixture m_sim;
};

// Collects disconnect callbacks for waiting on them.
class CDisconnectRecorder
{
public:
    struct Call
    {
        int handle;
        std::string address;
        int port;
    };
    static void Callback(int handle, const char *address, int port, intptr_t user);
    bool WaitFor(int handle, std::chrono::milliseconds timeout, Call *found = nullptr);
    size_t Count();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};
