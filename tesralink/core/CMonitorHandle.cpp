#include "CMonitorHandle.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "util/CSingletonHolder.h"

namespace {
CSingletonHolder<CMonitorHandle> g_holder;
}

std::shared_ptr<CMonitorHandle> CMonitorHandle::Instance()
{
    return g_holder.Get([] { return new CMonitorHandle; });
}

void CMonitorHandle::UnInstance()
{
    g_holder.Release();
}

void CMonitorHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CMonitorHandle::OnNotify(const LogicMsg &) { }

void CMonitorHandle::CloseDeviceVideo(int deviceId)
{
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(deviceId);
    if (device && device->LoginHandle > 0) {
        const auto center = CMessageCenter::Instance();
        for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND; ++wnd) {
            CPlayWndInfo *slot = center->GetWndInfo(wnd);
            if (slot && slot->GetDeviceID() == deviceId)
                slot->Reset();
        }
        for (int i = 0; i < 9; ++i) {
            CPlayWndInfo *slot = center->GetExtraWndInfo(i);
            if (slot && slot->GetDeviceID() == deviceId)
                slot->Reset();
        }
        LogicMsg close;
        close.Id() = 154;
        close.DeviceId() = deviceId;
        close.At(16) = 1;
        CAppThread::Post(close);
    }
    LogicMsg talk;
    talk.Id() = 353;
    talk.DeviceId() = deviceId;
    CAppThread::Post(talk);
}
