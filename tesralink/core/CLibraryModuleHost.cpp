/*
 * Passes calls on to CDataCenter, CMessageCenter and CMonitorHandle, converting std::string keys
 * to QString on the way. Each method fetches its target anew with Peek(), keeps it in a local for
 * the length of the call and tests it for null. Without a target, the methods that change or
 * announce something do nothing, and the queries return a fallback: 0, false, an empty string or
 * -1. The methods use no fields of this class, so the state they read and change lives in those
 * three objects.
 */
#include "CLibraryModuleHost.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "CMonitorHandle.h"
#include "platform/PathBytes.h"

int CLibraryModuleHost::GetClientType()
{
    const auto data = CDataCenter::Peek();
    // A caller can't tell this fallback 0 from a 0 that the data center itself returns.
    return data ? data->GetClientType() : 0;
}

int CLibraryModuleHost::GetDeviceLoginState(int deviceId)
{
    const auto data = CDataCenter::Peek();
    return data ? data->GetDeviceLoginState(deviceId) : 0;
}

void CLibraryModuleHost::SetDeviceLoginState(int deviceId, int state)
{
    if (const auto data = CDataCenter::Peek())
        data->SetDeviceLoginState(deviceId, state);
}

void CLibraryModuleHost::ResetOpenChannels(int deviceId)
{
    if (const auto data = CDataCenter::Peek())
        data->ResetOpenChannels(deviceId, 0, 0);
}

void CLibraryModuleHost::SetOpenChannel(int deviceId, int channel, int windowClass, int openFlag, int value)
{
    // The three numbers form one text key, in the order device, channel, window class: device 7,
    // channel 2 and class 1 give "7:2:1". Code that looks the entry up by key needs the same order
    // and separators.
    if (const auto data = CDataCenter::Peek())
        data->SetOpenChannel(QStringLiteral("%1:%2:%3").arg(deviceId).arg(channel).arg(windowClass), openFlag, value);
}

void CLibraryModuleHost::EndRemovalHandshake(int result)
{
    if (const auto data = CDataCenter::Peek()) {
        // The result must be stored before the semaphore is released. A thread waiting on it may
        // run at once and would otherwise read the previous result.
        data->SetRemovalResult(result);
        data->RemovalSemaphore().release();
    }
}

bool CLibraryModuleHost::IsSkedraDevice(int deviceId)
{
    const auto data = CDataCenter::Peek();
    return data && data->IsSkedraDevice(deviceId);
}

void CLibraryModuleHost::SetPlaybackSessionID(int wnd, int sessionId)
{
    const auto center = CMessageCenter::Peek();
    // Two things can be missing here, the message center or the slot for this window; both end as
    // a null slot and the session ID is dropped.
    if (CPlayWndInfo *slot = center ? center->GetPlaybackWndInfo(wnd) : nullptr)
        slot->SetSessionID(sessionId);
}

bool CLibraryModuleHost::GetPlaybackWnd(int wnd, int *playKind, int *playHandle)
{
    const auto center = CMessageCenter::Peek();
    const CPlayWndInfo *slot = center ? center->GetPlaybackWndInfo(wnd) : nullptr;
    // On false neither output is written, so callers must not read them. On true both are written
    // without a null check, so both pointers must be valid.
    if (!slot)
        return false;
    *playKind = slot->GetPlayKind();
    *playHandle = slot->GetPlayHandle();
    return true;
}

void CLibraryModuleHost::ResetPlaybackWnd(int wnd)
{
    const auto center = CMessageCenter::Peek();
    if (CPlayWndInfo *slot = center ? center->GetPlaybackWndInfo(wnd) : nullptr)
        slot->Reset();
}

void CLibraryModuleHost::NotifyUser(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    if (const auto center = CMessageCenter::Peek())
        center->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
}

void CLibraryModuleHost::SetChannelRecordFlag(const std::string &key, int flag)
{
    // Values that don't fit a byte become 1 instead of being cut off: 256 would otherwise wrap to
    // 0 and turn a nonzero flag into zero. So 0 stays 0, 255 stays 255, and both 256 and -1 give
    // 1.
    if (const auto data = CDataCenter::Peek())
        data->SetChannelRecordFlag(QString::fromStdString(key), uint8_t(flag >= 0 && flag <= 255 ? flag : 1));
}

std::string CLibraryModuleHost::GetAlarmRecordPath()
{
    const auto data = CDataCenter::Peek();
    // The folder's bytes as they are, UTF-8 or not.
    return data ? pathBytes(data->GetAlarmRecordPath()).toStdString() : std::string();
}

void CLibraryModuleHost::StopAllRecord()
{
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StopAllRecord();
}

void CLibraryModuleHost::StartPlanRecordByWnd(int window, const QString &path)
{
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StartPlanRecordByWnd(window, path);
}

void CLibraryModuleHost::StopPlanRecordByWnd(int window)
{
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StopPlanRecordByWnd(window);
}

void CLibraryModuleHost::StartPlanRecordByChannel(int deviceId, int channel, const QString &path)
{
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StartPlanRecordByChannel(deviceId, channel, path);
}

void CLibraryModuleHost::StopPlanRecordByChannel(int deviceId, int channel)
{
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StopPlanRecordByChannel(deviceId, channel);
}

// ---------------------------------------------------------------- PTZ caches and LAN results

bool CLibraryModuleHost::FindPtzPreset(const std::string &key, int preset, void *out)
{
    const auto data = CDataCenter::Peek();
    // When there is no data center the call returns false and out is left as it was.
    return data && data->FindPtzPreset(QString::fromStdString(key), preset, out);
}

void CLibraryModuleHost::SetPtzPreset(const std::string &key, const void *record)
{
    if (const auto data = CDataCenter::Peek())
        data->SetPtzPreset(QString::fromStdString(key), record);
}

void CLibraryModuleHost::RemovePtzPreset(const std::string &key, int preset)
{
    if (const auto data = CDataCenter::Peek())
        data->RemovePtzPreset(QString::fromStdString(key), preset);
}

void CLibraryModuleHost::RemovePresetFromTours(const std::string &key, int preset)
{
    if (const auto data = CDataCenter::Peek())
        data->RemovePresetFromTours(QString::fromStdString(key), preset);
}

void CLibraryModuleHost::AddTourPoint(const std::string &key, int tour, const void *point)
{
    if (const auto data = CDataCenter::Peek())
        data->AddTourPoint(QString::fromStdString(key), tour, point);
}

void CLibraryModuleHost::RemoveTourPoint(const std::string &key, int tour, int preset, int position)
{
    if (const auto data = CDataCenter::Peek())
        data->RemoveTourPoint(QString::fromStdString(key), tour, preset, position);
}

void CLibraryModuleHost::ClearTour(const std::string &key, int tour)
{
    if (const auto data = CDataCenter::Peek())
        data->ClearTour(QString::fromStdString(key), tour);
}

int CLibraryModuleHost::GetChannelPtzState(const std::string &key, int out[4])
{
    const auto data = CDataCenter::Peek();
    // The fallback is -1 here, not 0, and the four values in out are then left unwritten, so check
    // the result before using them.
    return data ? data->GetChannelPtzState(QString::fromStdString(key), out) : -1;
}

void CLibraryModuleHost::SetChannelPtzState(const std::string &key, const int values[4])
{
    if (const auto data = CDataCenter::Peek())
        data->SetChannelPtzState(QString::fromStdString(key), values);
}

void CLibraryModuleHost::StoreLanDevice(const std::string &idText, const Tesra_LanDeviceInfo &record)
{
    if (const auto data = CDataCenter::Peek())
        data->StoreLanDevice(QString::fromStdString(idText), record);
}

void CLibraryModuleHost::StoreDeviceBaseRecord(int deviceId, const void *record, int size)
{
    // QByteArray takes a negative size as a request to measure the data up to its first zero byte,
    // which doesn't suit a binary record, so such sizes are turned away. A size of 0 with a valid
    // pointer passes and stores an empty record.
    if (!record || size < 0)
        return;
    // This QByteArray constructor copies the bytes, so the caller may reuse or free its buffer
    // after the call.
    if (const auto data = CDataCenter::Peek())
        data->SetDeviceBaseRecord(deviceId, QByteArray(static_cast<const char *>(record), size));
}

int CLibraryModuleHost::FindLanDevice(const std::string &idText, Tesra_LanDeviceInfo *out)
{
    const auto data = CDataCenter::Peek();
    // The fallback matches the 0 that CLanDeviceCache::Find() gives for an unknown ID text, and
    // out isn't touched.
    return data ? data->FindLanDevice(QString::fromStdString(idText), out) : 0;
}

int CLibraryModuleHost::CountLanDevicesAtAddress(const Tesra_LanDeviceInfo &record)
{
    const auto data = CDataCenter::Peek();
    return data ? data->CountDevicesAtAddress(record) : 0;
}

void CLibraryModuleHost::UpdateLanDevice(const std::string &idText, const Tesra_LanDeviceInfo &record)
{
    if (const auto data = CDataCenter::Peek())
        data->UpdateLanDevice(QString::fromStdString(idText), record);
}

int CLibraryModuleHost::DeviceIdOf(const std::string &idText)
{
    const auto data = CDataCenter::Peek();
    // A missing data center and an unknown ID text both lead to a null pointer, so the check below
    // covers the two cases and returns 0 for either.
    const DeviceInfoPtr device = data ? data->GetDeviceByID(QString::fromStdString(idText)) : nullptr;
    return device ? device->DeviceID : 0;
}

int CLibraryModuleHost::EditDevice(int deviceId, const Tesra_DeviceInfo &record)
{
    const auto data = CDataCenter::Peek();
    // Here -1 means that no data center was there to take the edit; otherwise its own result is
    // passed back unchanged.
    return data ? data->EditDevice(deviceId, record) : -1;
}
