#include "CSqlLogStore.h"

#include "CSqlLogManager.h"
#include "core/RecordText.h"

#include <cstring>

namespace {

// The manager opens the file of the user logged in when it is made: before
// the log-in there is no such file, and a manager made then would refuse
// every row of the run.
bool someoneLoggedIn()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->getLoginedUser(&user);
    else
        Tesra_Client_GetLoginedUser(&user);
    return !RecordText::bytes(user.Name, sizeof user.Name).isEmpty();
}

} // namespace

int CSqlLogStore::addLogInfo(const Tesra_LogInfo &info)
{
    if (!CSqlLogManager::Peek() && !someoneLoggedIn())
        return -1;
    return CSqlLogManager::Instance()->addLogInfo(info);
}

void CSqlLogStore::setLogSavingDays(int days)
{
    if (!CSqlLogManager::Peek() && !someoneLoggedIn())
        return;
    CSqlLogManager::Instance()->setLogSavingDays(days);
}
