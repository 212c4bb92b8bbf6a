// Live view, tours, PTZ by window, sound, pictures, talk audio and local
// recording. Until the live-view and login modules run, no device is logged
// in and no window plays: requests that need a device answer that it is
// offline, requests that need video answer that nothing plays, and stops
// have nothing to stop.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"

using namespace ExportHelpers;

int Tesra_Client_StartPreview(int deviceId, int, int, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StopPreviewByWnd(int wnd, int)
{
    // A window kept for a device that never played is let go.
    const auto center = CMessageCenter::Instance();
    if (CPlayWndInfo *slot = center->GetWndInfo(wnd)) {
        if (slot->GetPlayKind() == CPlayWndInfo::KIND_NONE)
            slot->Reset();
    }
    return 1;
}

int Tesra_Client_StopPreview(int, int)
{
    return 1;
}

int Tesra_Client_StartPreviewAll(int)
{
    const auto center = CDataCenter::Instance();
    const DeviceInfoPtr first = center->GetDeviceAt(0);
    return first ? DeviceUnavailable(first->DeviceID) : 1;
}

int Tesra_Client_DisplayRegion(int, int, int, int, int, int, int, int)
{
    return 0;
}

int Tesra_Client_GetVideoSize(int, int *, int *)
{
    return 0;
}

int Tesra_Client_StartTour(int, int)
{
    return TESRA_CLIENT_ERROR_NOT_SUPPORT;
}

int Tesra_Client_StopTour(void)
{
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

int Tesra_Client_AlarmDraw(int)
{
    return 0;
}

int Tesra_Client_SendPTZCommand(int wnd, int, int, int)
{
    return WindowUnavailable(wnd);
}

int Tesra_Client_SetPlayRenderStatus(int firstWnd, int, int)
{
    return WindowUnavailable(firstWnd);
}

int Tesra_Client_SetFluencylevel(int level)
{
    CDataCenter::Instance()->SetFluencyLevel(level);
    return 1;
}

int Tesra_Client_IsSupportOpenGL(void)
{
    return 0;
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
