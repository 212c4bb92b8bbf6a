// The facade's users: log-in, the user list and rights, password rules.
#include "CGlobalLogic.h"

#include "CGlobalLogicPrivate.h"
#include "RecordText.h"

#include <algorithm>
#include <cstring>

using namespace GlobalLogicPrivate;

qint64 CGlobalLogic::getVendorCap()
{
    return Tesra_Client_GetVendorCap();
}

int CGlobalLogic::getPlatformCap()
{
    return Tesra_Client_GetPlatformCap();
}

LoginNotices &GlobalLogicPrivate::loginNotices()
{
    // One object per thread, so log-ins on different threads do not mix their texts. loginNotice
    // therefore has to be called on the thread that ran userLogin.
    thread_local LoginNotices notices;
    return notices;
}

int CGlobalLogic::userLogin(const QString &name, const QString &password, int accountType, const char *server)
{
    LoginNotices &notices = loginNotices();
    // Cleared at the start and not at the end: the texts stay readable through loginNotice until
    // the next log-in on this thread. The flag brackets the library call, so only texts raised
    // during it are meant to be kept.
    notices.texts.clear();
    notices.collecting = true;
    const int result
        = Tesra_Client_UserLogin(local8(name).constData(), local8(password).constData(), accountType, server);
    notices.collecting = false;
    return result;
}

QString CGlobalLogic::loginNotice()
{
    return loginNotices().texts.join(QLatin1Char(' '));
}

bool CGlobalLogic::checkUserExist(const QString &name)
{
    return Tesra_Client_CheckUserExist(local8(name).constData());
}

int CGlobalLogic::getLoginedUser(Tesra_UserInfo *user)
{
    return Tesra_Client_GetLoginedUser(user);
}

int CGlobalLogic::loadUsers()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // The first user is read apart from the loop so that an empty list can be told from a loaded
    // one: 0 here, 1 below.
    if (Tesra_Client_GetFirstUser(&user) < 1)
        return 0;
    Q_EMIT userAdded(user);
    while (Tesra_Client_GetNextUser(&user) > 0)
        Q_EMIT userAdded(user);
    return 1;
}

int CGlobalLogic::addUser(const QString &name, const QString &password, int rights)
{
    const QByteArray name8 = local8(name);
    const QByteArray password8 = local8(password);
    const int result = Tesra_Client_AddUser(name8.constData(), password8.constData(), rights);
    if (result > 0) {
        // The user as the library made it: a local account of an added user.
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof user);
        // A positive result is the new user's identifier. The record is built here from the
        // arguments and is not read back from the library.
        user.ID = result;
        RecordText::copy(user.Name, sizeof user.Name, name8);
        user.AccountType = 0;
        user.Type = 1;
        user.Right = rights;
        Q_EMIT userAdded(user);
    }
    return result;
}

int CGlobalLogic::editUser(const QString &name, const QString &newName, const QString &password, int rights)
{
    return Tesra_Client_EditUser(
        local8(name).constData(), local8(newName).constData(), local8(password).constData(), rights);
}

int CGlobalLogic::getUserPower(int right)
{
    return Tesra_Client_GetUserPower(right);
}

bool CGlobalLogic::removeUser(const QString &name)
{
    return Tesra_Client_RemoveUser(local8(name).constData()) > 0;
}

int CGlobalLogic::addDeviceToUser(const QString &user, int device)
{
    return Tesra_Client_AddDeviceToUser(local8(user).constData(), device);
}

int CGlobalLogic::removeDeviceFromUser(const QString &user, int device)
{
    return Tesra_Client_RemoveDeviceFromUser(local8(user).constData(), device);
}

int CGlobalLogic::checkPasswordStrength(const QString &text, int kind)
{
    // Kind 0 asks whether every character is allowed; kinds 1, 2 and 3 ask for at least one
    // letter, special or digit. "abc1" gives 1 for kinds 0, 1 and 3 and 0 for kind 2. Empty text
    // passes kind 0 only. Space, quote ' and question mark are not in the list, and the bytes of
    // non-ASCII characters match no class, so kind 0 refuses them.
    static const char specials[] = "!@#$%^&*(){}|:<>~_+\"[]\\;,./`-=";
    const QByteArray bytes = local8(text);
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // strchr also finds the terminator of the list, so a zero byte has to be ruled out first.
    auto isSpecial = [](char c) { return c != '\0' && std::strchr(specials, c) != nullptr; };
    switch (kind) {
    case 0:
        for (char c : bytes) {
            if (!isLetter(c) && !isDigit(c) && !isSpecial(c))
                return 0;
        }
        return 1;
    case 1:
        return std::any_of(bytes.begin(), bytes.end(), isLetter) ? 1 : 0;
    case 2:
        return std::any_of(bytes.begin(), bytes.end(), isSpecial) ? 1 : 0;
    case 3:
        return std::any_of(bytes.begin(), bytes.end(), isDigit) ? 1 : 0;
    default:
        return 0;
    }
}
