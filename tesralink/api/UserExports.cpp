// The client's users and the log-in of a local or a cloud account.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "adapters/CCloudClient.h"
#include "core/CDataCenter.h"
#include "stores/CUserInfoManager.h"
#include "util/TextHelpers.h"

#include <cstring>

using namespace ExportHelpers;

namespace {

// 0, or the answer of a change of users the session may not make now. The
// store checks the right once more inside the change's write transaction.
int UserChangeRefusal()
{
    return RightRefusal(TESRA_RIGHT_CLIENT_CONFIG);
}

int CopyUser(const UserInfoPtr &user, Tesra_UserInfo *out)
{
    if (!user)
        return 0;
    *out = *user;
    return 1;
}

// A user not found: with a damaged or busy users.db nobody is found, and that is the answer.
int UserMissing()
{
    const int unavailable = CUserInfoManager::Instance()->unavailable();
    return unavailable != 0 ? unavailable : TESRA_CLIENT_ERROR_USER_NOTEXIST;
}

bool TooLong(const QByteArray &password)
{
    return password.size() > TESRA_USER_PASSWORD_MAX;
}

// Whether a name can be a user's: at most 63 bytes (never cut: the name as
// given would not log in) and a folder name the disk of data/users takes.
bool FitsAsUserName(const QByteArray &name)
{
    return CUserInfoManager::isSafeUserName(name) && CUserInfoManager::diskTakesName(name);
}

// An account that may configure the client logs in with a password only.
// Where none of them has one, the built-in administrator gets the built-in
// password again, as in the first run: the way in.
int RefuseWithoutPassword(CUserInfoManager &store, const QByteArray &name)
{
    QString text = QStringLiteral("The account \"%1\" may configure the client but has no password: it cannot log "
                                  "in until an administrator gives it one.")
                       .arg(QString::fromUtf8(name));
    const QByteArray administrator = store.restoreBuiltInAdministrator();
    if (!administrator.isEmpty()) {
        text += QStringLiteral(" No such account had a password: the built-in administrator \"%1\" has every right "
                               "and the built-in password again (Security/DefaultAdminPassword); log in as him and "
                               "set a new one.")
                    .arg(QString::fromUtf8(administrator));
    }
    CDataCenter::TellOperator(text);
    return TESRA_CLIENT_ERROR_INVALID_PASSWORD;
}

int LoginLocal(const QByteArray &name, const QByteArray &password)
{
    const auto center = CDataCenter::Instance();
    // users.db held by another program at the start is tried again.
    const auto store = CUserInfoManager::reopenIfBusy();
    // The users as they are now: another process may have changed them.
    store->readAllUsers();
    const UserInfoPtr user = center->GetUserByName(name);
    if (!user)
        return UserMissing();
    // Checked against the stored hash; the store keeps no password to compare.
    int checked = store->checkUserPassword(name, password);
    QByteArray opened = password;
    if (checked == -7 && TooLong(password)) {
        // Earlier versions kept the first 63 bytes of a longer password.
        char cut[TESRA_USER_PASSWORD_MAX + 1];
        copyTextField(cut, sizeof(cut), password);
        opened = fieldBytes(cut, sizeof(cut));
        std::memset(cut, 0, sizeof(cut));
        checked = store->checkUserPassword(name, opened);
    }
    if (checked == -8)
        return TESRA_CLIENT_ERROR_USER_NOTEXIST;
    if (checked != 1)
        return TESRA_CLIENT_ERROR_INVALID_PASSWORD;
    if (password.isEmpty() && (static_cast<uint32_t>(user->Right) & TESRA_RIGHT_CLIENT_CONFIG))
        return RefuseWithoutPassword(*store, name);
    // His folder, and no former account's of his name; one that is another
    // account's on a disk blind to letter case stays that account's.
    const int claimed = store->claimFolder(user->ID);
    if (claimed != 1)
        return claimed == 0 ? TESRA_CLIENT_ERROR_INVALID_PARAM : claimed;
    Tesra_UserInfo record = *user;
    record.AccountType = 0;
    // The session keeps the password it was opened with (as a cloud log-in
    // does): the schedule program is started with it.
    copyTextField(record.Password, sizeof(record.Password), opened);
    Tesra_UserInfo current;
    center->getLoginedUser(&current);
    // The same account in the same folder: his data is loaded; the session
    // takes his account as it is now.
    const bool same
        = current.AccountType == 0 && current.ID == user->ID && fieldBytes(current.Name, sizeof(current.Name)) == name;
    if (!center->SetLoginedUser(record, store->storedPassword(user->ID)))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (!same)
        center->StartLoad();
    return 1;
}

int LoginCloud(const QByteArray &name, const QByteArray &password, const char *server)
{
    if (!server)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const int connected = CCloudClient::Connect(Bytes(server));
    if (connected <= 0)
        return mapCloudError(connected);
    // The account is the logged-in user only once its device list is read.
    std::vector<CCloudClient::Device> devices;
    const int count = CCloudClient::ListDevices(name, password, &devices);
    if (count < 0)
        return mapCloudError(count);
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof(user));
    user.ID = 2;
    copyTextField(user.Name, sizeof(user.Name), name);
    copyTextField(user.Password, sizeof(user.Password), password);
    user.AccountType = 1;
    user.Type = 1;
    // The cloud account's own workspace; the local users are the local
    // administrator's unless he grants them.
    user.Right = CDataCenter::CloudRights();
    const auto center = CDataCenter::Instance();
    if (!center->SetLoginedUser(user))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    for (const CCloudClient::Device &entry : devices) {
        Tesra_DeviceInfo device;
        Tesra_InitDeviceInfo(&device);
        copyTextField(device.CloudID, sizeof(device.CloudID), entry.serial);
        copyTextField(device.Name, sizeof(device.Name), entry.name);
        copyTextField(device.UserName, sizeof(device.UserName), entry.user);
        copyTextField(device.Password, sizeof(device.Password), entry.password);
        device.DeviceType = 2;
        device.LoginType = 2;
        device.GroupID = 0;
        device.CloudAccount = 1;
        // A device the checks refuse (a name in use) is left out.
        center->AddDevice(&device, 1);
        std::memset(device.Password, 0, sizeof(device.Password));
    }
    center->StartLoad();
    return 1;
}

} // namespace

int Tesra_Client_UserLogin(const char *name, const char *password, int accountKind, const char *server)
{
    if (accountKind == 2)
        return TESRA_CLIENT_ERROR_NOT_SUPPORT;
    if (accountKind != 0 && accountKind != 1)
        return 0;
    if (!name || !password)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return accountKind == 0 ? LoginLocal(Bytes(name), Bytes(password))
                            : LoginCloud(Bytes(name), Bytes(password), server);
}

int Tesra_Client_GetLoginedUser(Tesra_UserInfo *out)
{
    if (!out)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto center = CDataCenter::Instance();
    // Users.db unreadable: the session as it was, which no guarded call trusts.
    center->RefreshLoginedUser();
    center->getLoginedUser(out);
    return 1;
}

int Tesra_Client_GetUserPower(int bit)
{
    const auto center = CDataCenter::Instance();
    center->RefreshLoginedUser();
    return center->GetUserPower(bit);
}

int Tesra_Client_GetFirstUser(Tesra_UserInfo *out)
{
    if (!out)
        return 0;
    const auto center = CDataCenter::Instance();
    // The users as they are now, whichever process changed them.
    CUserInfoManager::Instance()->readAllUsers();
    return CopyUser(center->GetFirstUser(), out);
}

int Tesra_Client_GetNextUser(Tesra_UserInfo *out)
{
    return out ? CopyUser(CDataCenter::Instance()->GetNextUser(), out) : 0;
}

int Tesra_Client_AddUser(const char *name, const char *password, int right)
{
    if (!name || !password)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = UserChangeRefusal())
        return refused;
    // Never cut: the password as given would not log in.
    if (TooLong(Bytes(password)))
        return TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG;
    if (!FitsAsUserName(Bytes(name)))
        return TESRA_CLIENT_ERROR_USER_NAME_INVALID;
    const auto center = CDataCenter::Instance();
    if (center->GetUserByName(Bytes(name)))
        return TESRA_CLIENT_ERROR_USER_NAMEHASEXIST;
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof(user));
    copyTextField(user.Name, sizeof(user.Name), Bytes(name));
    copyTextField(user.Password, sizeof(user.Password), Bytes(password));
    user.Type = 1;
    user.Right = right;
    const int id = center->InsertUser(&user, TESRA_RIGHT_CLIENT_CONFIG);
    std::memset(user.Password, 0, sizeof(user.Password));
    if (id != 0)
        return id;
    // Refused: a name in use, also one another program added meanwhile, or
    // one whose folder is another user's on a disk blind to letter case.
    const auto store = CUserInfoManager::Instance();
    store->readAllUsers();
    if (center->GetUserByName(Bytes(name)) || store->folderIsAnothers(Bytes(name), 0))
        return TESRA_CLIENT_ERROR_USER_NAMEHASEXIST;
    return 0;
}

int Tesra_Client_EditUser(const char *name, const char *newName, const char *newPassword, int right)
{
    if (!name || !newName || !newPassword)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = UserChangeRefusal())
        return refused;
    if (TooLong(Bytes(newPassword)))
        return TESRA_CLIENT_ERROR_PASSWORD_TOO_LONG;
    if (Bytes(newName) != Bytes(name) && !FitsAsUserName(Bytes(newName)))
        return TESRA_CLIENT_ERROR_USER_NAME_INVALID;
    const auto center = CDataCenter::Instance();
    const UserInfoPtr user = center->GetUserByName(Bytes(name));
    if (!user)
        return UserMissing();
    if (Bytes(newName) != Bytes(name)) {
        const UserInfoPtr other = center->GetUserByName(Bytes(newName));
        if (other && other->ID != user->ID)
            return TESRA_CLIENT_ERROR_USER_NAMEHASEXIST;
    }
    Tesra_UserInfo record = *user;
    copyTextField(record.Name, sizeof(record.Name), Bytes(newName));
    // An empty new password keeps the user's password: nobody can read it
    // to pass it back.
    copyTextField(record.Password, sizeof(record.Password), Bytes(newPassword));
    record.Right = right;
    const int result = center->UpdateUser(user->ID, &record, TESRA_RIGHT_CLIENT_CONFIG);
    if (result == -2)
        return TESRA_CLIENT_ERROR_USER_NAMEHASEXIST;
    // 0: the row was written but the user was not in memory.
    return result == 0 ? 1 : result;
}

int Tesra_Client_RemoveUser(const char *name)
{
    if (!name)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (const int refused = UserChangeRefusal())
        return refused;
    const auto center = CDataCenter::Instance();
    const UserInfoPtr user = center->GetUserByName(Bytes(name));
    if (!user)
        return UserMissing();
    return center->DeleteUserByName(Bytes(name), TESRA_RIGHT_CLIENT_CONFIG);
}

bool Tesra_Client_CheckUserExist(const char *name)
{
    if (!name)
        return false;
    const auto center = CDataCenter::Instance();
    CUserInfoManager::Instance()->readAllUsers();
    return center->GetUserByName(Bytes(name)) != nullptr;
}
