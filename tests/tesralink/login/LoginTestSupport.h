// Helpers of the log-in road's tests: waiting for a state the library raises
// no event for, finding the dispatcher's thread, a device's record and the
// login module.
#pragma once

#include "CTestHost.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

// Polls for a state another thread reaches, without running the caller's
// events; true as soon as `done` holds.
inline bool Eventually(
    const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::milliseconds(15000))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The thread the dispatcher raises its events on: a PTZ result it is handed
// comes back as event (3, 18).
inline std::thread::id DispatcherThread(const CEventRecorder &events)
{
    LogicMsg probe;
    probe.Id() = MSG_NOTE_PTZ_RESULT;
    probe.Kind() = LOGIC_MSG_NOTIFY;
    probe.DeviceId() = -77;
    CMessageCenter::Instance()->PushIncoming(probe);
    TestEvent found;
    EXPECT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PTZ_RESULT && e.v[0] == -77;
        },
        std::chrono::milliseconds(5000), &found));
    return found.thread;
}

// A copy of the device's record; the test fails when there is none.
inline Tesra_DeviceInfo DeviceRecord(int id)
{
    Tesra_DeviceInfo record;
    std::memset(&record, 0, sizeof(record));
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(id, &record), 1);
    return record;
}

// The running library's login module.
inline CLoginDeviceMdl *RunningLoginModule()
{
    return CMessageCenter::Instance()->GetLogicMdl()->LoginModule();
}
