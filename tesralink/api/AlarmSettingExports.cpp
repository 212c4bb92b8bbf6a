// The alarm reaction settings of a device channel, addressed by device and
// channel or by the live window that shows the channel.
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"

namespace {

// The device channel a live window shows; false without a slot or a device.
bool ChannelOfWindow(int wnd, int *deviceId, int *channel)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetWndInfo(wnd);
    if (!slot || slot->GetDeviceID() <= 0)
        return false;
    *deviceId = slot->GetDeviceID();
    *channel = slot->GetChannel();
    return true;
}

} // namespace

int Tesra_Client_GetDeviceAlarmSettingConfig(int deviceId, int channel, Tesra_AlarmSettingsInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    CDataCenter::Instance()->GetChannelAlarmSettings(deviceId, channel, out);
    return 1;
}

int Tesra_Client_SetDeviceAlarmSettingConfig(int deviceId, int channel, const Tesra_AlarmSettingsInfo *settings)
{
    if (!settings)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CDataCenter::Instance()->SetChannelAlarmSettings(deviceId, channel, *settings);
}

int Tesra_Client_SetAlarmSettings(int wnd, Tesra_AlarmSettingsInfo *settings)
{
    int deviceId = 0;
    int channel = 0;
    if (!settings || !ChannelOfWindow(wnd, &deviceId, &channel))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    settings->DevID = deviceId;
    settings->Channel = channel;
    return CDataCenter::Instance()->SetWindowAlarmSettings(deviceId, channel, *settings);
}

int Tesra_Client_GetAlarmSettings(int wnd, Tesra_AlarmSettingsInfo *settings)
{
    int deviceId = 0;
    int channel = 0;
    if (!settings || !ChannelOfWindow(wnd, &deviceId, &channel))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    settings->DevID = deviceId;
    settings->Channel = channel;
    // The whole record, as stored.
    if (!CDataCenter::Instance()->CopyAlarmSettings(deviceId, channel, settings))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return 1;
}
