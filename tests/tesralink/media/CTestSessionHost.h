// A session host of the test's own: a device table, the record format, and
// the events the sessions raise, in a recorder.
#pragma once

#include "CTestHost.h"
#include "media/ISessionHost.h"

#include <map>
#include <vector>

class CTestSessionHost : public ISessionHost
{
public:
    bool GetDevice(int deviceId, Tesra_DeviceInfo *device) override
    {
        const auto found = devices.find(deviceId);
        if (found == devices.end())
            return false;
        *device = found->second;
        return true;
    }
    void SetStreamLogin(int deviceId, int which, int loginHandle) override
    {
        (which == 3 ? devices[deviceId].LoginHandle3 : devices[deviceId].LoginHandle2) = loginHandle;
    }
    int GetClientType() override { return 0; }
    int GetRecordFormat() override { return recordFormat; }
    int GetFluencyLevel() override { return 0; }
    bool GetWindow(int, uintptr_t *hwnd, int *playState) override
    {
        *hwnd = 0;
        *playState = 0;
        return windows;
    }
    void CloseVideoByWnd(int wnd) override { closedWindows.push_back(wnd); }
    void NotifyUser(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6) override
    {
        CEventRecorder::Callback(type, subType, v1, v2, v3, v4, v5, v6, events.UserValue());
    }

    std::map<int, Tesra_DeviceInfo> devices;
    int recordFormat = 0;
    bool windows = false; // whether every window has a slot
    std::vector<int> closedWindows;
    CEventRecorder events;
};
