// The exports Skedra's tests look at, answering through the recording
// stand-in with their arguments noted (its own defaults note only the name).
// The logged-in user is whatever the test last stored with SetLoggedInUser.
#include "SkedraTestSupport.h"

#include <cstring>

namespace {

// Starts zeroed, so until SetLoggedInUser runs the name and password handed out are empty strings.
Tesra_UserInfo g_loggedIn {};

// Records the call first and asks for its result afterwards, so a call is noted whatever it
// returns. A null text or text2 leaves that field of the record as it was built.
int answer(const char *name, std::initializer_list<long long> args, int fallback, const char *text = nullptr,
    const char *text2 = nullptr)
{
    ExportCall c;
    c.name = name;
    c.args.assign(args.begin(), args.end());
    if (text)
        c.text = text;
    if (text2)
        c.text2 = text2;
    CExportRecorder::Record(std::move(c));
    return CExportRecorder::Result(name, fallback);
}

} // namespace

void SetLoggedInUser(const char *name, const char *password)
{
    // Zeroing everything and copying at most size - 1 bytes keeps both fields terminated: an
    // overlong value is cut, and nothing of an earlier, longer one remains.
    std::memset(&g_loggedIn, 0, sizeof g_loggedIn);
    std::strncpy(g_loggedIn.Name, name, sizeof g_loggedIn.Name - 1);
    std::strncpy(g_loggedIn.Password, password, sizeof g_loggedIn.Password - 1);
}

extern "C" {

int Tesra_Client_UserLogin(const char *name, const char *password, int accountKind, const char *server)
{
    // The server is noted only as given (1) or null (0). The login does not touch g_loggedIn.
    return answer("Tesra_Client_UserLogin", { accountKind, server ? 1 : 0 }, 1, name, password);
}

int Tesra_Client_GetUserPower(int bit)
{
    return answer("Tesra_Client_GetUserPower", { bit }, 1);
}

int Tesra_Client_GetLoginedUser(Tesra_UserInfo *out)
{
    // Noted before the null check, so a refused call counts too. Result is not consulted: the
    // return depends on `out` alone.
    CExportRecorder::Record("Tesra_Client_GetLoginedUser");
    if (!out)
        return -1;
    *out = g_loggedIn;
    return 1;
}

int Tesra_Client_StartAlarmRecord(int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime)
{
    return answer("Tesra_Client_StartAlarmRecord", { deviceId, channel, alarmType, beginTime, endTime }, 1);
}

int Tesra_Client_StopAlarmRecord(int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime)
{
    return answer("Tesra_Client_StopAlarmRecord", { deviceId, channel, alarmType, beginTime, endTime }, 1);
}

int Tesra_Client_StopAllRecord(void)
{
    return answer("Tesra_Client_StopAllRecord", {}, 1);
}

} // extern "C"
