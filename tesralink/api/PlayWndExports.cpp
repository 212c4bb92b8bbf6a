// Exports that register window handles and read window slots.
#include "core/CMessageCenter.h"
#include "TesraLink.h"

int Tesra_Client_CreatePlayWindow(int wnd, uintptr_t hwnd, int kind)
{
    if (kind == 0)
        CMessageCenter::Instance()->SetLiveWnd(hwnd, wnd);
    else if (kind == 1)
        CMessageCenter::Instance()->SetPlaybackWnd(hwnd, wnd);
    return 0;
}

bool Tesra_Client_IsWindowPlaying(int wnd)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(wnd);
    return slot && (slot->GetPlayKind() != 0 || slot->GetOpenRequest() != 0);
}

int Tesra_Client_GetWndChannelInfo(int wnd, int *deviceId, int *channel)
{
    if (!deviceId || !channel)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(wnd);
    if (!slot)
        return TESRA_CLIENT_ERROR_NO_WINDOW;
    *deviceId = slot->GetDeviceID();
    *channel = slot->GetChannel();
    return slot->GetPlayState() != 0 ? 1 : 0;
}

int Tesra_Client_GetPlayStatus(int wnd, int *playKind)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(wnd);
    if (!slot || slot->GetPlayKind() == 0)
        return TESRA_CLIENT_ERROR_NOT_PLAYING;
    if (!playKind)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    *playKind = slot->GetPlayKind();
    return slot->GetPlayState();
}

int Tesra_Client_GetPlaySpeed(int wnd)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetPlaybackWndInfo(wnd);
    return slot ? slot->GetSpeed() : TESRA_CLIENT_ERROR_NOT_PLAYING;
}
