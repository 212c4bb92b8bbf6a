/*
 * Keeps one operator name that tests set and the log-in query below reports, so code asking who is
 * logged in gets that name, or no log-in when it is empty. A mutex guards the name.
 */
#include "TvWallTestSupport.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_userLock;
std::string g_userName;

} // namespace

void SetTestLoggedInUser(const char *name)
{
    std::lock_guard<std::mutex> guard(g_userLock);
    g_userName = name ? name : "";
}

// Replaces the stand-in's default, which reports no log-in.
extern "C" int Tesra_Client_GetLoginedUser(Tesra_UserInfo *user)
{
    CExportRecorder::Record("Tesra_Client_GetLoginedUser");
    std::lock_guard<std::mutex> guard(g_userLock);
    if (!user || g_userName.empty())
        return 0;
    std::memset(user, 0, sizeof *user);
    // Copies at most one byte less than the field, so the zeroed last byte still ends a long name.
    std::strncpy(user->Name, g_userName.c_str(), sizeof user->Name - 1);
    return 1;
}
