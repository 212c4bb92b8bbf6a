// Live view, tours, PTZ by window, sound, pictures, talk audio and local
// recording. Opening, closing and tours go through the live-view handle,
// whose events tell the outcome. Sound, pictures and local recording wait
// for their modules: requests that need a device answer that it is offline,
// requests that need video answer that nothing plays, and stops have
// nothing to stop.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "media/CDecodeChannelManager.h"

#include <vector>

using namespace ExportHelpers;

int Tesra_Client_StartPreview(int deviceId, int wnd, int channel, int stream, int keep)
{
    // The outcome comes as events; an opening that cannot even be asked for
    // says so here instead of reading as queued.
    if (!CDataCenter::Instance()->GetDeviceInfo(deviceId))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    if (!CMonitorHandle::Instance()->OpenVideo(deviceId, channel, wnd, stream, 1, 0, keep == 0, 0))
        return TESRA_CLIENT_ERROR_NO_WINDOW;
    return 1;
}

int Tesra_Client_StopPreviewByWnd(int wnd, int userSource)
{
    CMonitorHandle::Instance()->CloseVideobyWnd(wnd, 0, userSource);
    return 1;
}

int Tesra_Client_StopPreview(int deviceId, int channel)
{
    CMonitorHandle::Instance()->StopPreviewByChannel(deviceId, channel);
    return 1;
}

int Tesra_Client_StartPreviewAll(int stream)
{
    // Window by window against device by device: the first channel of each
    // device, as far as both go.
    const std::vector<DeviceInfoPtr> devices = CDataCenter::Instance()->GetDeviceList();
    const auto center = CMessageCenter::Instance();
    const auto handle = CMonitorHandle::Instance();
    size_t next = 0;
    for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND && next < devices.size(); ++wnd) {
        if (!center->GetWndInfo(wnd))
            continue;
        handle->OpenVideo(devices[next++]->DeviceID, 0, wnd, stream, 1, 0, true, 0);
    }
    return 1;
}

int Tesra_Client_DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    // Playback windows follow their playback.
    if (wnd >= TESRA_FIRST_PLAYBACK_WND)
        return 0;
    return CMonitorHandle::Instance()->DisplayRegion(wnd, x1, y1, x2, y2, a, b, flag) ? 1 : 0;
}

int Tesra_Client_GetVideoSize(int wnd, int *width, int *height)
{
    if (wnd >= TESRA_FIRST_PLAYBACK_WND)
        return 0;
    return CMonitorHandle::Instance()->GetVideoSize(wnd, width, height) ? 1 : 0;
}

int Tesra_Client_StartTour(int windowBase, int group)
{
    CMonitorHandle::Instance()->StartTour(windowBase, group);
    return 1;
}

int Tesra_Client_StopTour(void)
{
    CMonitorHandle::Instance()->StopTour(false);
    return 1;
}

int Tesra_Client_IsTouring(void)
{
    return CMessageCenter::Instance()->GetTourFlag() == 1 ? 1 : 0;
}

int Tesra_Client_IsAlarmLinking(void)
{
    return CMessageCenter::Instance()->GetTourFlag() == 2 ? 1 : 0;
}

int Tesra_Client_AlarmDraw(int index)
{
    CDecodeChannelManager::Instance()->getChannel(index);
    return 0;
}

int Tesra_Client_SendPTZCommand(int wnd, int command, int value, int extra)
{
    // A window that shows no live video has no channel to steer.
    if (!CMonitorHandle::Instance()->SendPTZCommand(wnd, command, value, extra))
        return WindowUnavailable(wnd);
    return 1;
}

int Tesra_Client_SetPlayRenderStatus(int firstWnd, int endWnd, int flag)
{
    CMonitorHandle::Instance()->SetPlayRenderStatus(firstWnd, endWnd, flag);
    return 1;
}

int Tesra_Client_SetFluencylevel(int level)
{
    // Kept at once for sessions opened later; the live-view module passes it
    // to those that run.
    CDataCenter::Instance()->SetFluencyLevel(level);
    CMonitorHandle::Instance()->SetFluencyLevel(level);
    return 1;
}

int Tesra_Client_IsSupportOpenGL(void)
{
    return CMonitorHandle::Instance()->TestOpenGL() ? 1 : 0;
}

bool Tesra_CLient_OpenAudioRecord(Tesra_AudioCaptureCallback, int, int, int, int, intptr_t, int)
{
    return false;
}

bool Tesra_CLient_CloseAudioRecord(int)
{
    return false;
}

int Tesra_CLient_InputAudioData(const unsigned char *, int, intptr_t)
{
    return 0;
}

bool Tesra_Client_OpenTalk(int, bool)
{
    return false;
}

bool Tesra_Client_CaptureByWnd(int, int, const char *)
{
    return false;
}

bool Tesra_Client_CaptureByChannel(int, int, int, const char *, int)
{
    return false;
}

int Tesra_Client_StartManualRecord(int, int, const char *)
{
    // Nothing is open to record.
    return TESRA_CLIENT_ERROR_INVALID_PARAM;
}

int Tesra_Client_StopManualRecord(int wnd)
{
    if (wnd < 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (wnd < TESRA_FIRST_PLAYBACK_WND)
        return 1;
    return CMessageCenter::Instance()->GetPlaybackWndInfo(wnd) ? 0 : TESRA_CLIENT_ERROR_INVALID_PARAM;
}

int Tesra_Client_isRecording(int)
{
    return 0;
}

int Tesra_Client_StartDevAlarmRecord(int deviceId, int, int, int64_t, int64_t, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StopDevAlarmRecord(int, int, int, int)
{
    return 1;
}

int Tesra_Client_StartAlarmRecord(int deviceId, int, int, int64_t, int64_t)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StopAlarmRecord(int, int, int, int64_t, int64_t)
{
    return 1;
}

int Tesra_Client_OpenSound(int wnd)
{
    return wnd < 0 ? 1 : WindowUnavailable(wnd);
}

int Tesra_Client_CloseSound(int)
{
    return 1;
}

bool Tesra_Client_isSounding(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot
        = wnd >= TESRA_FIRST_PLAYBACK_WND ? center->GetPlaybackWndInfo(wnd) : center->GetWndInfo(wnd);
    return slot && slot->GetSound();
}

int Tesra_Client_GetColorInfo(int, int *)
{
    return 0;
}

int Tesra_Client_SetColorInfo(int, const int *)
{
    return 0;
}

int Tesra_Client_StopAllRecord(void)
{
    return 1;
}
