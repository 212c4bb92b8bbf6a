// Exports that register window handles and read window slots.
#include "TesraLink.h"
#include "core/CMessageCenter.h"

// Each export keeps the message centre, and so its slots, for its whole run.

int Tesra_Client_CreatePlayWindow(int wnd, uintptr_t hwnd, int kind)
{
    const auto center = CMessageCenter::Instance();
    // Kind 0 registers a live window and 1 a playback window. Any other kind registers nothing,
    // yet the answer is the same 0.
    if (kind == 0)
        center->SetLiveWnd(hwnd, wnd);
    else if (kind == 1)
        center->SetPlaybackWnd(hwnd, wnd);
    return 0;
}

bool Tesra_Client_IsWindowPlaying(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetWndInfo(wnd);
    // An open request counts as playing before any play kind is set.
    return slot && (slot->GetPlayKind() != 0 || slot->GetOpenRequest() != 0);
}

int Tesra_Client_GetWndChannelInfo(int wnd, int *deviceId, int *channel)
{
    if (!deviceId || !channel)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetWndInfo(wnd);
    if (!slot)
        return TESRA_CLIENT_ERROR_NO_WINDOW;
    *deviceId = slot->GetDeviceID();
    *channel = slot->GetChannel();
    // A 0 here is no error: both outputs are already filled, and the slot's play state is 0.
    return slot->GetPlayState() != 0 ? 1 : 0;
}

int Tesra_Client_GetPlayStatus(int wnd, int *playKind)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetWndInfo(wnd);
    // Tested before the pointer, so a null playKind on an idle window answers not playing, not an
    // invalid parameter.
    if (!slot || slot->GetPlayKind() == 0)
        return TESRA_CLIENT_ERROR_NOT_PLAYING;
    if (!playKind)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    *playKind = slot->GetPlayKind();
    return slot->GetPlayState();
}

int Tesra_Client_GetPlaySpeed(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    // Only playback slots are consulted; without one the answer is the error code, so callers must
    // tell it from a speed.
    return slot ? slot->GetSpeed() : TESRA_CLIENT_ERROR_NOT_PLAYING;
}
