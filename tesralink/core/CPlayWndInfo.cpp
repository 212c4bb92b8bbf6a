/*
 * Keeps the play state of one window and brings it back to its starting values by copying from a
 * blank slot, so the member initialisers are the one place that defines an idle window.
 */
#include "CPlayWndInfo.h"

#include "CDataCenter.h"
#include "util/TextHelpers.h"

#include <ctime>

CPlayWndInfo::CPlayWndInfo(int wndNo)
    : m_wndNo(wndNo)
{
    Reset();
}

// Leaves out Reset: the static blank slot is built inside Reset, which would otherwise enter
// itself again while that slot is still being initialised.
CPlayWndInfo::CPlayWndInfo(int wndNo, Blank)
    : m_wndNo(wndNo)
{ }

void CPlayWndInfo::Reset()
{
    // The members' initial values are the reset state.
    static const CPlayWndInfo blank(0, Blank {});
    CopyPlayFields(blank);
    // Set after the copy, which brings the blank slot's reset time of 0.
    m_resetTime = static_cast<int64_t>(std::time(nullptr));
}

// A play field added to the class must be copied here too, or Reset leaves its old value.
void CPlayWndInfo::CopyPlayFields(const CPlayWndInfo &o)
{
    m_playState = o.m_playState.load();
    m_playKind = o.m_playKind.load();
    m_openRequest = o.m_openRequest.load();
    m_streamType = o.m_streamType.load();
    m_reconnect = o.m_reconnect.load();
    m_monitorValue = o.m_monitorValue.load();
    m_deviceId = o.m_deviceId.load();
    m_channel = o.m_channel.load();
    m_speed = o.m_speed.load();
    m_fileValue[0] = o.m_fileValue[0].load();
    m_fileValue[1] = o.m_fileValue[1].load();
    m_handleValue = o.m_handleValue.load();
    m_sessionId = o.m_sessionId.load();
    m_playHandle = o.m_playHandle.load();
    for (int i = 0; i < 3; ++i)
        m_playValue[i] = o.m_playValue[i].load();
    m_byTime = o.m_byTime.load();
    m_fileEnd = o.m_fileEnd.load();
    m_manualRecord = o.m_manualRecord.load();
    m_sound = o.m_sound.load();
    m_handleValue2 = o.m_handleValue2.load();
    m_resetTime = o.m_resetTime.load();
    m_openTime = o.m_openTime.load();
    m_extra[0] = o.m_extra[0].load();
    m_extra[1] = o.m_extra[1].load();
}

int CPlayWndInfo::GetDeviceName(char *out, size_t size) const
{
    Tesra_DeviceInfo device;
    if (!out || size == 0 || !CDataCenter::Instance()->CopyDeviceInfo(m_deviceId.load(), &device))
        return 0;
    utf8ToLocal8Bit(device.Name, out, size);
    return 1;
}
