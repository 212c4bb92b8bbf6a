// The exported functions: arguments checked, then handed to CPelvaneSdk.
#include "CPelvaneSdk.h"
#include "CPelvaneSession.h"
#include "Pelvane.h"

#include <cstring>

namespace {

// Turns a log-in handle into a session for the calls that need a working log-in. A null result
// always comes with the error to return in rc. The shared pointer keeps the session object alive
// for as long as the caller holds it, even if the handle is logged out on another thread
// meanwhile.
std::shared_ptr<CPelvaneSession> LiveSession(int handle, int &rc)
{
    std::shared_ptr<CPelvaneSession> session = CPelvaneSdk::Instance().Session(handle);
    // An unknown handle is a bad parameter; a known one whose log-in was lost is offline, which
    // tells the caller to log out and log in again.
    rc = !session ? PELVANE_ERR_PARAM : session->Dropped() ? PELVANE_ERR_OFFLINE : PELVANE_OK;
    return rc == PELVANE_OK ? session : nullptr;
}

} // namespace

extern "C" {

// The 1 is fixed: nothing Init might report reaches the caller. The cleanup and setter calls below
// answer the same way.
PELVANE_API int Pelvane_Init(void)
{
    CPelvaneSdk::Instance().Init();
    return 1;
}

PELVANE_API int Pelvane_Cleanup(void)
{
    CPelvaneSdk::Instance().Cleanup();
    return 1;
}

PELVANE_API int Pelvane_SetDisconnectCallBack(Pelvane_DisconnectCallBack callback, intptr_t user)
{
    CPelvaneSdk::Instance().SetDisconnectCallback(callback, user);
    return 1;
}

PELVANE_API int Pelvane_SetAlarmCallBack(Pelvane_AlarmCallBack callback, intptr_t user)
{
    CPelvaneSdk::Instance().SetAlarmCallback(callback, user);
    return 1;
}

PELVANE_API int Pelvane_SetAlarmStateCallBack(Pelvane_AlarmStateCallBack callback, intptr_t user)
{
    CPelvaneSdk::Instance().SetAlarmStateCallback(callback, user);
    return 1;
}

PELVANE_API int Pelvane_SetConnectTime(int waitMs, int tries)
{
    CPelvaneSdk::Instance().SetConnectTime(waitMs, tries);
    return 1;
}

PELVANE_API int Pelvane_SetDiscoveryAddresses(const char *list)
{
    CPelvaneSdk::Instance().SetDiscoveryAddresses(list);
    return 1;
}

PELVANE_API int Pelvane_Login(const char *address, int port, const char *user, const char *password, int reserved1,
    int reserved2, int reserved3, int *error)
{
    // A non-zero reserved value is refused before the SDK is reached, so no request goes to the
    // device.
    const int rc = reserved1 || reserved2 || reserved3 ? PELVANE_ERR_PARAM
                                                       : CPelvaneSdk::Instance().Login(address, port, user, password);
    // The return value carries the handle, so *error gets PELVANE_OK for a handle such as 3 and
    // the same negative code as the return value on failure. A null error pointer is allowed.
    if (error) {
        *error = rc > 0 ? PELVANE_OK : rc;
    }
    return rc;
}

// No LiveSession check here: a dropped log-in must still be logged out to free it, and the check
// would answer PELVANE_ERR_OFFLINE instead.
PELVANE_API int Pelvane_Logout(int loginHandle)
{
    return CPelvaneSdk::Instance().Logout(loginHandle);
}

PELVANE_API int Pelvane_GetDeviceInfo(int loginHandle, int command, int channel, void *buffer, int size)
{
    int rc;
    std::shared_ptr<CPelvaneSession> session = LiveSession(loginHandle, rc);
    if (!session) {
        return rc;
    }
    if (command != 0 || !buffer || size < static_cast<int>(sizeof(Pelvane_DeviceInfo))) {
        // The command is judged first, so an unknown command reports PELVANE_ERR_NOT_SUPPORTED
        // even when the buffer is also null or too small.
        return command != 0 ? PELVANE_ERR_NOT_SUPPORTED : PELVANE_ERR_PARAM;
    }
    // The record is built in a local and copied bytewise, so the caller's buffer needs no
    // particular alignment and bytes past the 456 stay untouched.
    Pelvane_DeviceInfo info;
    session->FillDeviceInfo(info);
    memcpy(buffer, &info, sizeof(info));
    return PELVANE_OK;
}

PELVANE_API int Pelvane_GetDevConfig(int loginHandle, int command, int channel, void *buffer, int size, int *returned)
{
    int rc;
    std::shared_ptr<CPelvaneSession> session = LiveSession(loginHandle, rc);
    if (!session) {
        return rc;
    }
    // Shared ending of the commands: a buffer larger than the record is accepted, and on failure
    // neither buffer nor *returned is written. The optional *returned gets the record's length,
    // not the buffer's.
    auto answer = [&](const void *record, size_t length) {
        if (!buffer || size < static_cast<int>(length)) {
            return PELVANE_ERR_PARAM;
        }
        memcpy(buffer, record, length);
        if (returned) {
            *returned = static_cast<int>(length);
        }
        return PELVANE_OK;
    };
    switch (command) {
    case PELVANE_CFG_GENERAL: {
        Pelvane_GeneralConfig config;
        session->FillGeneral(config);
        return answer(&config, sizeof(config));
    }
    case PELVANE_CFG_CHANNEL_TABLE: {
        // Kept on the heap because the record takes 9860 bytes, much for the stack of a calling
        // thread; make_unique also zeroes it.
        auto table = std::make_unique<Pelvane_ChannelTable>();
        session->FillChannelTable(*table);
        return answer(table.get(), sizeof(*table));
    }
    case PELVANE_CFG_CHANNEL_INDEX: {
        const int32_t index = 0; // the one layout the table holds
        return answer(&index, sizeof(index));
    }
    default:
        return PELVANE_ERR_NOT_SUPPORTED;
    }
}

PELVANE_API int Pelvane_RealPlay(
    int loginHandle, Pelvane_ClientInfo request, Pelvane_DataCallBack callback, intptr_t user)
{
    return CPelvaneSdk::Instance().RealPlay(loginHandle, request, callback, user);
}

PELVANE_API int Pelvane_StopRealPlay(int streamHandle)
{
    // Unlike its neighbours this gives only 1 or 0, so the reason for a failed stop is not passed
    // on.
    return CPelvaneSdk::Instance().StopRealPlay(streamHandle) == PELVANE_OK ? 1 : 0;
}

PELVANE_API int Pelvane_MakeKeyFrame(int loginHandle, int channel, int stream)
{
    int rc;
    std::shared_ptr<CPelvaneSession> session = LiveSession(loginHandle, rc);
    if (!session) {
        return rc;
    }
    rc = session->MakeKeyFrame(channel, stream);
    // PELVANE_OK is 0 inside the library, while this call promises 1 for success; negative codes
    // pass unchanged. The PTZ and alarm calls convert in the same way.
    return rc == PELVANE_OK ? 1 : rc;
}

PELVANE_API int Pelvane_PTZControl(int loginHandle, int channel, Pelvane_PtzCommand command, int stop)
{
    int rc;
    std::shared_ptr<CPelvaneSession> session = LiveSession(loginHandle, rc);
    if (!session) {
        return rc;
    }
    rc = session->Ptz(channel, command, stop != 0);
    return rc == PELVANE_OK ? 1 : rc;
}

PELVANE_API int Pelvane_SearchDevice(Pelvane_LanDevice *entries, int capacity, int *found, int waitMs)
{
    return CPelvaneSdk::Instance().Search(entries, capacity, found, waitMs);
}

PELVANE_API int Pelvane_DeviceControl(int loginHandle, int code, const void *record, int size)
{
    int rc;
    std::shared_ptr<CPelvaneSession> session = LiveSession(loginHandle, rc);
    if (!session) {
        return rc;
    }
    switch (code) {
    case PELVANE_CTRL_REBOOT:
        // Reboot goes through the SDK by handle rather than through the session, since it also
        // ends the log-in. Its result is returned as it is, so success here is 0, not 1.
        return CPelvaneSdk::Instance().Reboot(loginHandle);
    case PELVANE_CTRL_SET_TIME: {
        if (!record || size < static_cast<int>(sizeof(Pelvane_Time))) {
            return PELVANE_ERR_PARAM;
        }
        Pelvane_Time time;
        // Copied out because the caller's pointer is untyped and may not be aligned for the
        // record; a size above 60 is accepted and the rest ignored.
        memcpy(&time, record, sizeof(time));
        return session->SetTime(time);
    }
    default:
        return PELVANE_ERR_NOT_SUPPORTED; // clearing the log has no ONVIF operation
    }
}

PELVANE_API int Pelvane_SubscribeAlarm(int loginHandle)
{
    int rc;
    // Only the check matters here: the session is released again at once, and Subscribe is given
    // the handle.
    if (!LiveSession(loginHandle, rc)) {
        return rc;
    }
    rc = CPelvaneSdk::Instance().Subscribe(loginHandle);
    return rc == PELVANE_OK ? 1 : rc;
}

PELVANE_API int Pelvane_UnsubscribeAlarm(int loginHandle)
{
    // Goes to the SDK without the LiveSession check, so a dropped log-in is not turned away here
    // with PELVANE_ERR_OFFLINE.
    const int rc = CPelvaneSdk::Instance().Unsubscribe(loginHandle);
    return rc == PELVANE_OK ? 1 : rc;
}

} // extern "C"
