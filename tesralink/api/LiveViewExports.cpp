// Live view, tours, PTZ by window, sound, pictures, talk audio and local
// recording. They go through the live-view handle, whose events and
// notifications tell the outcome; playback windows (256 and up) belong to
// the playback handle.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "core/CPlaybackHandle.h"
#include "media/CDecodeChannelManager.h"
#include "modules/CLogicMdl.h"
#include "stores/CRecordSettingsStore.h"
#include "util/PathHelpers.h"

#include <vector>

using namespace ExportHelpers;

int Tesra_Client_StartPreview(int deviceId, int wnd, int channel, int stream, int keep)
{
    // The outcome comes as events; an opening that cannot even be asked for
    // says so here instead of reading as queued.
    if (!CDataCenter::Instance()->GetDeviceInfo(deviceId))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    // A 1 means the request was taken, not that a picture is showing. keep arrives inverted: 0
    // passes true and any other value false, so keep 0 opens the window with the same setting that
    // Tesra_Client_StartPreviewAll uses.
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
        // A window without a slot is passed over without using up a device: with slots at 0 and 2
        // only, the first device goes to window 0 and the second to window 2. next moves on even
        // when OpenVideo refuses, so a refused device is not tried again in a later window, and
        // the final 1 does not tell how many were opened.
        if (!center->GetWndInfo(wnd))
            continue;
        handle->OpenVideo(devices[next++]->DeviceID, 0, wnd, stream, 1, 0, true, 0);
    }
    return 1;
}

int Tesra_Client_DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    // The window number alone picks the handle. The playback side takes flag as a single byte, so
    // only its low 8 bits count there (256 arrives as 0), while the live side gets the whole int.
    if (wnd >= TESRA_FIRST_PLAYBACK_WND)
        return CPlaybackHandle::Instance()->DisplayRegion(wnd, x1, y1, x2, y2, a, b, uint8_t(flag)) ? 1 : 0;
    return CMonitorHandle::Instance()->DisplayRegion(wnd, x1, y1, x2, y2, a, b, flag) ? 1 : 0;
}

int Tesra_Client_GetVideoSize(int wnd, int *width, int *height)
{
    if (wnd >= TESRA_FIRST_PLAYBACK_WND)
        return CPlaybackHandle::Instance()->GetVideoSize(wnd, width, height) ? 1 : 0;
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
    // One flag answers both this and Tesra_Client_IsAlarmLinking: 1 is a tour, 2 is alarm linking.
    // The two exports therefore cannot both say 1 for the same flag value, and while the flag is 2
    // this one reports no tour.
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

bool Tesra_CLient_OpenAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec, int length,
    int reserved, intptr_t user, int vendorType)
{
    return CDecodeChannelManager::Instance()->startAudioCapture(
        callback, bitsPerSample, samplesPerSec, length, reserved, user, vendorType);
}

bool Tesra_CLient_CloseAudioRecord(int vendorType)
{
    return CDecodeChannelManager::Instance()->stopAudioCapture(vendorType);
}

int Tesra_CLient_InputAudioData(const unsigned char *data, int length, intptr_t port)
{
    // port is a number carried in a pointer-sized integer, not an address. It is narrowed to int
    // here, so a caller must pass a value that fits one.
    return CDecodeChannelManager::Instance()->inputAudioData(int(port), reinterpret_cast<const char *>(data), length);
}

bool Tesra_Client_OpenTalk(int deviceId, bool open)
{
    const auto pool = CDecodeChannelManager::Instance();
    return open ? pool->openTalkPlayer(deviceId, 0) : pool->closeTalkPlayer(deviceId, 0);
}

bool Tesra_Client_CaptureByWnd(int wnd, int, const char *path)
{
    // Both handles get just the window and the path; the unnamed argument between them has no
    // effect on the picture taken.
    if (wnd >= TESRA_FIRST_PLAYBACK_WND)
        return CPlaybackHandle::Instance()->CaptureByWnd(wnd, path);
    return CMonitorHandle::Instance()->CaptureByWnd(wnd, path);
}

bool Tesra_Client_CaptureByChannel(int deviceId, int channel, int, const char *path, int flag)
{
    // False only for a path the request cannot carry.
    return CMonitorHandle::Instance()->CaptureByChannel(deviceId, channel, path, flag);
}

int Tesra_Client_StartManualRecord(int wnd, int, const char *path)
{
    // path counts for live windows only; a playback recording ignores it. The answers differ too:
    // the playback result is reduced to 1 or 0, while the live handle's own code is passed on
    // unchanged.
    if (wnd >= TESRA_FIRST_PLAYBACK_WND) {
        const CPlayWndInfo *slot = CMessageCenter::Instance()->GetPlaybackWndInfo(wnd);
        if (!slot)
            return TESRA_CLIENT_ERROR_INVALID_PARAM;
        // A playback recording goes to the folder the record disks give,
        // chosen a moment after they are set: until then there is none.
        if (slot->GetPlayKind() == CPlayWndInfo::KIND_PLAYBACK
            && storagePath(CRecordSettingsStore::Instance()->RecordFolder()).isEmpty())
            return TESRA_CLIENT_ERROR_NO_FOLDER;
        // Reached without the folder check when the slot's kind is not KIND_PLAYBACK, so for those
        // kinds the handle alone decides.
        return CPlaybackHandle::Instance()->StartRecord(wnd) ? 1 : 0;
    }
    return CMonitorHandle::Instance()->StartManualRecord(wnd, path);
}

int Tesra_Client_StopManualRecord(int wnd)
{
    if (wnd >= TESRA_FIRST_PLAYBACK_WND) {
        // The slot is looked up first so that an unknown playback window gets an error of its own;
        // otherwise the handle's result goes back as it is.
        if (!CMessageCenter::Instance()->GetPlaybackWndInfo(wnd))
            return TESRA_CLIENT_ERROR_INVALID_PARAM;
        return CPlaybackHandle::Instance()->StopRecord(wnd);
    }
    return CMonitorHandle::Instance()->StopManualRecord(wnd);
}

int Tesra_Client_isRecording(int wnd)
{
    // A negative number means every live window to the sound exports, but here it names no window
    // and is simply not recording.
    if (wnd < 0)
        return 0;
    const auto center = CMessageCenter::Instance();
    if (wnd >= TESRA_FIRST_PLAYBACK_WND) {
        const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
        CLogicMdl *router = center->LogicMdl();
        if (!slot || !router || slot->GetPlayKind() != CPlayWndInfo::KIND_PLAYBACK)
            return 0;
        // A playback recording is looked up by device, channel and whether the slot plays by time.
        // Two windows that agree in all three put the same question to the router and so get the
        // same kind of answer.
        return router->IsPlaybackRecording(slot->GetDeviceID(), slot->GetChannel(), slot->GetByTime() ? 1 : 0) ? 1 : 0;
    }
    CLogicMdl *router = center->LogicMdl();
    int device = 0;
    int channel = 0;
    // device and channel are meaningful only after WindowChannel returned true; the zeros above
    // are no usable default. From here on the question is about the channel, not the window, so
    // two windows showing the same channel ask the same thing.
    if (!router || !CMonitorHandle::Instance()->WindowChannel(wnd, &device, &channel))
        return 0;
    return router->IsLiveRecording(device, channel) ? 1 : 0;
}

int Tesra_Client_StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end, int wnd)
{
    CMonitorHandle::Instance()->StartDevAlarmRecord(deviceId, channel, alarmType, begin, end, wnd);
    return 1;
}

int Tesra_Client_StopDevAlarmRecord(int deviceId, int channel, int alarmType, int wnd)
{
    CMonitorHandle::Instance()->StopDevAlarmRecord(deviceId, channel, alarmType, wnd);
    return 1;
}

int Tesra_Client_StartAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    CMonitorHandle::Instance()->StartAlarmRecord(deviceId, channel, alarmType, begin, end);
    return 1;
}

int Tesra_Client_StopAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    CMonitorHandle::Instance()->StopAlarmRecord(deviceId, channel, alarmType, begin, end);
    return 1;
}

int Tesra_Client_OpenSound(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const auto handle = CMonitorHandle::Instance();
    // A negative number covers the live windows only; playback windows have to be opened one by
    // one. Slots already marked as sounding are left alone in this sweep, whereas a call for a
    // single window asks the handle again.
    if (wnd < 0) {
        for (int w = 0; w < TESRA_MAX_LIVE_WND; ++w) {
            CPlayWndInfo *slot = center->GetWndInfo(w);
            if (slot && !slot->GetSound())
                slot->SetSound(handle->OpenSound(w));
        }
        return 1;
    }
    if (wnd >= TESRA_FIRST_PLAYBACK_WND) {
        CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
        if (!slot)
            return WindowUnavailable(wnd);
        // The slot keeps what the handle answered, so a failed opening leaves it marked silent.
        // The export still returns 1; a caller learns the outcome from Tesra_Client_isSounding.
        slot->SetSound(CPlaybackHandle::Instance()->OpenSound(wnd));
        return 1;
    }
    CPlayWndInfo *slot = center->GetWndInfo(wnd);
    if (!slot)
        return WindowUnavailable(wnd);
    slot->SetSound(handle->OpenSound(wnd));
    return 1;
}

int Tesra_Client_CloseSound(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const auto handle = CMonitorHandle::Instance();
    // One loop serves both cases: -1 gives the range from 0 up to TESRA_MAX_LIVE_WND, and 5 gives
    // 5 to 6, which is window 5 alone. Playback numbers return before the loop is reached.
    const int first = wnd < 0 ? 0 : wnd;
    const int end = wnd < 0 ? TESRA_MAX_LIVE_WND : wnd + 1;
    if (wnd >= TESRA_FIRST_PLAYBACK_WND) {
        CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
        if (slot && slot->GetSound() && CPlaybackHandle::Instance()->CloseSound(wnd))
            slot->SetSound(false);
        return 1;
    }
    for (int w = first; w < end; ++w) {
        CPlayWndInfo *slot = center->GetWndInfo(w);
        // The handle is asked only for slots marked as sounding, and the mark is cleared only when
        // it confirms the close. After a refusal the slot still reads as sounding, so a repeated
        // call tries again.
        if (slot && slot->GetSound() && handle->CloseSound(w))
            slot->SetSound(false);
    }
    return 1;
}

bool Tesra_Client_isSounding(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot
        = wnd >= TESRA_FIRST_PLAYBACK_WND ? center->GetPlaybackWndInfo(wnd) : center->GetWndInfo(wnd);
    // Reads the mark that Tesra_Client_OpenSound and Tesra_Client_CloseSound keep in the slot,
    // without asking a handle. A window without a slot counts as silent.
    return slot && slot->GetSound();
}

int Tesra_Client_GetColorInfo(int wnd, int *values)
{
    // values must have room for four ints. A null pointer skips the call, and the answer is 0
    // either way, so it says nothing about whether the colours were read.
    if (values)
        CMonitorHandle::Instance()->GetColor(wnd, &values[0], &values[1], &values[2], &values[3]);
    return 0;
}

int Tesra_Client_SetColorInfo(int wnd, const int *values)
{
    // The four ints go to the handle in the same positions in which Tesra_Client_GetColorInfo
    // receives them, so a caller can read the array, change one entry and hand it back.
    if (values)
        CMonitorHandle::Instance()->SetColor(wnd, values[0], values[1], values[2], values[3]);
    return 0;
}

int Tesra_Client_StopAllRecord(void)
{
    // A schedule check still running would start its recordings again right
    // after the stop: the checks end first, and the stop comes after any
    // start they posted.
    const auto center = CMessageCenter::Peek();
    // There may be no centre or no router yet; then there is no check to end here, and the
    // recordings are still stopped below. Swapping the two steps would let a running check start a
    // recording after the stop.
    if (CLogicMdl *router = center ? center->LogicMdl() : nullptr)
        router->StopRecordThread();
    CMonitorHandle::Instance()->StopAllRecord();
    return 1;
}
