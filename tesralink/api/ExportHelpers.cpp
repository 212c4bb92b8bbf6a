/*
 * Turns what the data centre and the message centre hold into answer codes for the exports, and
 * cuts texts to fit callers' buffers. The two unavailability answers start nothing: they look up a
 * device or slot to explain a request that has already failed.
 */
#include "ExportHelpers.h"

#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"

#include <cstring>

namespace ExportHelpers {

int RightRefusal(int right)
{
    const auto center = CDataCenter::Instance();
    // The account as it is now, not as it was at the log-in.
    if (const int unreadable = center->RefreshLoginedUser())
        return unreadable;
    Tesra_UserInfo user;
    center->getLoginedUser(&user);
    // One shared bit is enough, so a mask of several rights passes when the user holds any of
    // them.
    return (static_cast<uint32_t>(user.Right) & static_cast<uint32_t>(right)) != 0 ? 0 : TESRA_CLIENT_ERROR_NO_RIGHT;
}

void CopyOut(char *buffer, int length, const QByteArray &text)
{
    if (!buffer || length <= 0)
        return;
    qsizetype size = qMin<qsizetype>(text.size(), length);
    // text.at(size) is the first byte left out; a continuation byte there means the cut splits a
    // character. E2 82 AC with length 2 backs up to size 0.
    while (size > 0 && size < text.size() && (static_cast<unsigned char>(text.at(size)) & 0xC0) == 0x80)
        --size;
    std::memcpy(buffer, text.constData(), static_cast<size_t>(size));
    if (size < length)
        buffer[size] = 0;
}

int DeviceUnavailable(int deviceId)
{
    return CDataCenter::Instance()->GetDeviceInfo(deviceId) ? TESRA_CLIENT_ERROR_DEVICE_OFFLINE
                                                            : TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
}

int WindowUnavailable(int wnd)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot
        = wnd >= TESRA_FIRST_PLAYBACK_WND ? center->GetPlaybackWndInfo(wnd) : center->GetWndInfo(wnd);
    return slot ? TESRA_CLIENT_ERROR_NOT_PLAYING : TESRA_CLIENT_ERROR_NO_WINDOW;
}

} // namespace ExportHelpers
