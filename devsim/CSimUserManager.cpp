/*
 * Keeps the device's users and groups and translates them to and from fixed-layout binary records.
 * Record writes the whole state into one block; Apply checks the size of a request body and passes
 * it to the method for its command, which answers 1 or an error code. Names and passwords used for
 * log-in live in CSimAccounts, so adding, renaming and deleting a user must change both sides.
 * Users point to their group by name, and the methods together keep that name one of an existing
 * group. Rights are not checked in Apply: MayChange is a separate question.
 */
#include "CSimUserManager.h"

#include "CSimAccounts.h"
#include "WireProtocol.h"
#include "setvane_records.h"

#include <algorithm>
#include <cstring>

namespace {

// The text of a field up to its terminator or its end.
QByteArray Field(const QByteArray &body, int offset, int size)
{
    // A field that does not fit into the body reads as empty. A text may fill its field
    // completely, without a terminator.
    if (offset + size > body.size())
        return QByteArray();
    const QByteArray bytes = body.mid(offset, size);
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

// Copied bytewise because the offset need not be aligned. A number outside the body reads as 0,
// which makes a list count empty.
int32_t I32(const QByteArray &body, int offset)
{
    int32_t value = 0;
    if (offset + 4 <= body.size())
        std::memcpy(&value, body.constData() + offset, 4);
    return value;
}

// Clears the whole field first so that no old bytes remain, then copies at most size - 1 bytes to
// leave a terminator: "operator" in a field of 5 becomes "oper". The record must already reach to
// offset + size, as this is not checked.
void PutField(QByteArray &record, int offset, int size, const QByteArray &text)
{
    std::memset(record.data() + offset, 0, size_t(size));
    std::memcpy(record.data() + offset, text.constData(), size_t(std::min<qsizetype>(text.size(), size - 1)));
}

void PutI32(QByteArray &record, int offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, 4);
}

QList<QByteArray> Names(const QByteArray &body, int countOffset, int namesOffset)
{
    QList<QByteArray> names;
    // The count comes from the request and is held within the array: -5 reads no names, and a
    // count too large reads only the slots there are.
    const int count = std::clamp<int32_t>(I32(body, countOffset), 0, SETVANE_UM_AUTHORITY_MAX);
    for (int i = 0; i < count; ++i)
        names.append(Field(body, namesOffset + i * SETVANE_NAME_SIZE, SETVANE_NAME_SIZE));
    return names;
}

void PutNames(QByteArray &record, int countOffset, int namesOffset, const QList<QByteArray> &names)
{
    // The count written is the shortened one, so it agrees with the slots filled. Names beyond the
    // maximum are left out.
    const int count = int(std::min<qsizetype>(names.size(), SETVANE_UM_AUTHORITY_MAX));
    PutI32(record, countOffset, count);
    for (int i = 0; i < count; ++i)
        PutField(record, namesOffset + i * SETVANE_NAME_SIZE, SETVANE_NAME_SIZE, names.at(i));
}

} // namespace

// The full list of rights in the order in which Record writes them. The numbered ones run from 01
// to 32 with two digits; "Monitor" and "Replay" also stand without a number, 101 names in all.
QList<QByteArray> CSimUserManager::AuthorityNames()
{
    QList<QByteArray> keys { "Account", "AlarmConfig", "AlarmIO", "AutoMaintain", "Backup", "ChannelTitle",
        "CommConfig", "CtrlPanel", "DefaultConfig", "DelLog", "EncodeConfig", "GeneralConfig", "ModifyLanguage",
        "ModifyVideoMode" };
    for (int i = 1; i <= 32; ++i)
        keys.append(QStringLiteral("Monitor_%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
    keys << "NetConfig"
         << "OutputConfig"
         << "PTZControl"
         << "PtzConfig"
         << "QueryLog"
         << "TourConfig"
         << "Record"
         << "RecordConfig";
    for (int i = 1; i <= 32; ++i)
        keys.append(QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
    keys << "ShutDown"
         << "StorageManager"
         << "SysInfo"
         << "SysUpgrade"
         << "Talk_01"
         << "VideoConfig"
         << "IPCCamera"
         << "DigitalManager"
         << "ColorConfig"
         << "TVadjustConfig"
         << "AlarmOutConfig"
         << "Monitor"
         << "Replay"
         << "ImExport";
    // A right of this device's own that no client knows by name.
    keys << "SimVendorRight";
    return keys;
}

// Starts with two groups and puts each configured account into one of them. Only the exact name
// "admin" gets all rights and the reserved mark; every other account gets the viewing rights.
CSimUserManager::CSimUserManager(const QVector<SimUser> &users)
    : m_authorities(AuthorityNames())
{
    QList<QByteArray> viewing;
    for (const QByteArray &name : m_authorities) {
        // The prefixes take in the numbered rights and the plain names: 33 for "Monitor", 33 for
        // "Replay" and "QueryLog" make 67.
        if (name.startsWith("Monitor") || name.startsWith("Replay") || name == "QueryLog")
            viewing.append(name);
    }
    m_groups.append({ "admin", "administrator group", m_authorities });
    m_groups.append({ "user", "user group", viewing });
    for (const SimUser &account : users) {
        User user;
        user.name = account.name.toUtf8();
        const bool admin = user.name == "admin";
        user.group = admin ? "admin" : "user";
        user.authorities = admin ? m_authorities : viewing;
        user.reserved = admin ? 1 : 0;
        user.sharable = 1;
        m_users.append(user);
    }
}

bool CSimUserManager::Handles(int command)
{
    // Relies on the command ids from add user to delete group forming one range. An id within it
    // that Apply has no case for is answered as not supported.
    return command >= SETVANE_CMD_ADD_USER && command <= SETVANE_CMD_DELETE_GROUP;
}

QByteArray CSimUserManager::Record() const
{
    // Starts as zeros, so unused slots and fields not written below read as empty.
    QByteArray record(SETVANE_USER_MANAGE_SIZE, '\0');
    PutNames(record, SETVANE_UM_AUTHORITY_COUNT_OFFSET, SETVANE_UM_AUTHORITIES_OFFSET, m_authorities);
    // Entries beyond the record's room are left out, and the count is written to match.
    const int groups = int(std::min<qsizetype>(m_groups.size(), SETVANE_UM_GROUP_MAX));
    PutI32(record, SETVANE_UM_GROUP_COUNT_OFFSET, groups);
    for (int i = 0; i < groups; ++i) {
        const int at = SETVANE_UM_GROUPS_OFFSET + i * SETVANE_USER_GROUP_SIZE;
        const Group &g = m_groups.at(i);
        // A group record begins with the number of its rights, hence the count at offset 0 of the
        // entry. User records below do the same.
        PutNames(record, at, at + SETVANE_GROUP_AUTHORITIES_OFFSET, g.authorities);
        PutField(record, at + SETVANE_GROUP_MEMO_OFFSET, SETVANE_NAME_SIZE, g.memo);
        PutField(record, at + SETVANE_GROUP_NAME_OFFSET, SETVANE_NAME_SIZE, g.name);
    }
    const int users = int(std::min<qsizetype>(m_users.size(), SETVANE_UM_USER_MAX));
    PutI32(record, SETVANE_UM_USER_COUNT_OFFSET, users);
    for (int i = 0; i < users; ++i) {
        const int at = SETVANE_UM_USERS_OFFSET + i * SETVANE_USER_INFO_SIZE;
        const User &u = m_users.at(i);
        PutNames(record, at, at + SETVANE_USER_AUTHORITIES_OFFSET, u.authorities);
        PutField(record, at + SETVANE_USER_GROUP_OFFSET, SETVANE_NAME_SIZE, u.group);
        PutField(record, at + SETVANE_USER_MEMO_OFFSET, SETVANE_NAME_SIZE, u.memo);
        PutField(record, at + SETVANE_USER_NAME_OFFSET, SETVANE_NAME_SIZE, u.name);
        // The password field stays zero: the device never reads one back.
        record[at + SETVANE_USER_RESERVED_OFFSET] = char(u.reserved);
        record[at + SETVANE_USER_SHARABLE_OFFSET] = char(u.sharable);
    }
    return record;
}

// Looks at the user's own list of rights; those of the group are not consulted. An unknown user
// may change nothing.
bool CSimUserManager::MayChange(const QString &user) const
{
    const int at = FindUser(user.toUtf8());
    return at >= 0 && m_users.at(at).authorities.contains("Account");
}

// Names are compared byte by byte, so case matters. -1 means not found, and otherwise the index
// holds only until the list changes.
int CSimUserManager::FindUser(const QByteArray &name) const
{
    for (int i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i).name == name)
            return i;
    }
    return -1;
}

int CSimUserManager::FindGroup(const QByteArray &name) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).name == name)
            return i;
    }
    return -1;
}

// Reads all but the password, which AddUser fetches itself. The caller must have checked the
// body's size: Field and Names tolerate a short body, but body.at() below does not.
CSimUserManager::User CSimUserManager::UserAt(const QByteArray &body, int offset)
{
    User user;
    user.authorities = Names(body, offset, offset + SETVANE_USER_AUTHORITIES_OFFSET);
    user.group = Field(body, offset + SETVANE_USER_GROUP_OFFSET, SETVANE_NAME_SIZE);
    user.memo = Field(body, offset + SETVANE_USER_MEMO_OFFSET, SETVANE_NAME_SIZE);
    user.name = Field(body, offset + SETVANE_USER_NAME_OFFSET, SETVANE_NAME_SIZE);
    user.reserved = uint8_t(body.at(offset + SETVANE_USER_RESERVED_OFFSET));
    user.sharable = uint8_t(body.at(offset + SETVANE_USER_SHARABLE_OFFSET));
    return user;
}

CSimUserManager::Group CSimUserManager::GroupAt(const QByteArray &body, int offset)
{
    Group group;
    group.authorities = Names(body, offset, offset + SETVANE_GROUP_AUTHORITIES_OFFSET);
    group.memo = Field(body, offset + SETVANE_GROUP_MEMO_OFFSET, SETVANE_NAME_SIZE);
    group.name = Field(body, offset + SETVANE_GROUP_NAME_OFFSET, SETVANE_NAME_SIZE);
    return group;
}

// Records must have exactly the expected size, which the readers behind rely on. The two deletions
// read just a name at the start, so a longer body is accepted there. what must not be null; it is
// written only on success, for instance as "DeleteUser:bob".
int CSimUserManager::Apply(int command, const QByteArray &body, CSimAccounts &accounts, QString *what)
{
    switch (command) {
    case SETVANE_CMD_ADD_USER:
        return body.size() == SETVANE_USER_INFO_SIZE ? AddUser(body, accounts, what) : wire::ErrParam;
    case SETVANE_CMD_ADD_GROUP:
        return body.size() == SETVANE_USER_GROUP_SIZE ? AddGroup(body, what) : wire::ErrParam;
    case SETVANE_CMD_MODIFY_USER:
        return body.size() == SETVANE_MODIFY_USER_SIZE ? ModifyUser(body, accounts, what) : wire::ErrParam;
    case SETVANE_CMD_MODIFY_GROUP:
        return body.size() == SETVANE_MODIFY_GROUP_SIZE ? ModifyGroup(body, what) : wire::ErrParam;
    case SETVANE_CMD_MODIFY_PASSWORD:
        return body.size() == SETVANE_MODIFY_PASSWORD_SIZE ? ModifyPassword(body, accounts, what) : wire::ErrParam;
    case SETVANE_CMD_DELETE_USER:
        return body.size() >= SETVANE_NAME_SIZE ? DeleteUser(body, accounts, what) : wire::ErrParam;
    case SETVANE_CMD_DELETE_GROUP:
        return body.size() >= SETVANE_NAME_SIZE ? DeleteGroup(body, what) : wire::ErrParam;
    default:
        return wire::ErrNotSupported;
    }
}

int CSimUserManager::AddUser(const QByteArray &body, CSimAccounts &accounts, QString *what)
{
    User user = UserAt(body, 0);
    // A name of blanks alone is refused, but an accepted name is stored untrimmed.
    if (user.name.trimmed().isEmpty())
        return wire::ErrParam;
    // Both sides are asked, because an account may exist that has no entry here.
    if (FindUser(user.name) >= 0 || accounts.Find(QString::fromUtf8(user.name)))
        return UserExists;
    if (FindGroup(user.group) < 0)
        return NoSuchGroup;
    if (m_users.size() >= SETVANE_UM_USER_MAX)
        return wire::ErrParam;
    // Whatever the client sends is overwritten, so it cannot create a user that DeleteUser would
    // refuse.
    user.reserved = 0; // the device's to set
    SimUser account;
    account.name = QString::fromUtf8(user.name);
    account.password = QString::fromUtf8(Field(body, SETVANE_USER_PASSWORD_OFFSET, SETVANE_PASSWORD_SIZE));
    // The checks are all done by now, so a refused request leaves both the accounts and the list
    // as they were. The password goes to the accounts only.
    accounts.ReplaceUser(account.name, account);
    m_users.append(user);
    *what = QStringLiteral("AddUser:%1").arg(account.name);
    return 1;
}

// Refuses a blank or taken name and a full list. The rights are taken as sent, without comparing
// them to m_authorities.
int CSimUserManager::AddGroup(const QByteArray &body, QString *what)
{
    const Group group = GroupAt(body, 0);
    if (group.name.trimmed().isEmpty())
        return wire::ErrParam;
    if (FindGroup(group.name) >= 0)
        return GroupExists;
    if (m_groups.size() >= SETVANE_UM_GROUP_MAX)
        return wire::ErrParam;
    m_groups.append(group);
    *what = QStringLiteral("AddGroup:%1").arg(QString::fromUtf8(group.name));
    return 1;
}

// The body holds the old name and a complete new record that replaces the stored one, rights and
// memo included. The password is not taken from it.
int CSimUserManager::ModifyUser(const QByteArray &body, CSimAccounts &accounts, QString *what)
{
    const QByteArray old = Field(body, SETVANE_MODIFY_OLD_NAME_OFFSET, SETVANE_NAME_SIZE);
    const int at = FindUser(old);
    if (at < 0)
        return NoSuchUser;
    User user = UserAt(body, SETVANE_MODIFY_RECORD_OFFSET);
    if (user.name.trimmed().isEmpty())
        return wire::ErrParam;
    const User &stored = m_users.at(at);
    // Keeping the name is no conflict; only a new name can clash with another user.
    if (user.name != old && FindUser(user.name) >= 0)
        return UserExists;
    // A reserved user may get other rights or another memo, but must keep its name and group.
    if (stored.reserved && (user.name != old || user.group != stored.group))
        return UserReserved;
    if (FindGroup(user.group) < 0)
        return NoSuchGroup;
    // The mark is carried over from the stored entry, so a change can neither set nor clear it.
    // This has to happen before the entry is overwritten.
    user.reserved = stored.reserved;
    if (user.name != old) {
        const SimUser *account = accounts.Find(QString::fromUtf8(old));
        // The account is copied before the old one is removed, so the password survives the
        // rename.
        SimUser renamed = account ? *account : SimUser();
        renamed.name = QString::fromUtf8(user.name);
        accounts.RemoveUser(QString::fromUtf8(old));
        accounts.ReplaceUser(renamed.name, renamed);
    }
    m_users[at] = user;
    *what = QStringLiteral("ModifyUser:%1").arg(QString::fromUtf8(user.name));
    return 1;
}

int CSimUserManager::ModifyGroup(const QByteArray &body, QString *what)
{
    const QByteArray old = Field(body, SETVANE_MODIFY_OLD_NAME_OFFSET, SETVANE_NAME_SIZE);
    const int at = FindGroup(old);
    if (at < 0)
        return NoSuchGroup;
    const Group group = GroupAt(body, SETVANE_MODIFY_RECORD_OFFSET);
    if (group.name.trimmed().isEmpty())
        return wire::ErrParam;
    if (group.name != old && FindGroup(group.name) >= 0)
        return GroupExists;
    m_groups[at] = group;
    // A rename has to reach the members, or they would point to a group that no longer exists:
    // after "user" becomes "viewer", all of its users say "viewer". Their own rights stay as they
    // are.
    for (User &user : m_users) {
        if (user.group == old)
            user.group = group.name;
    }
    *what = QStringLiteral("ModifyGroup:%1").arg(QString::fromUtf8(group.name));
    return 1;
}

int CSimUserManager::ModifyPassword(const QByteArray &body, CSimAccounts &accounts, QString *what)
{
    const QString name = QString::fromUtf8(Field(body, SETVANE_PSW_USER_OFFSET, SETVANE_NAME_SIZE));
    const SimUser *account = accounts.Find(name);
    // The user must be known on both sides.
    if (FindUser(name.toUtf8()) < 0 || !account)
        return NoSuchUser;
    const QString old = QString::fromUtf8(Field(body, SETVANE_PSW_OLD_OFFSET, SETVANE_PASSWORD_SIZE));
    if (!accounts.HasPassword(name, old))
        return WrongPassword;
    // Works on a copy of the account, so that everything but the password is passed back
    // unchanged.
    SimUser changed = *account;
    changed.password = QString::fromUtf8(Field(body, SETVANE_PSW_NEW_OFFSET, SETVANE_PASSWORD_SIZE));
    accounts.ReplaceUser(name, changed);
    *what = QStringLiteral("ModifyPassword:%1").arg(name);
    return 1;
}

// Removes the user here and in the accounts, so the name can no longer be found on either side.
// Reserved users are refused before anything changes.
int CSimUserManager::DeleteUser(const QByteArray &body, CSimAccounts &accounts, QString *what)
{
    const QByteArray name = Field(body, 0, SETVANE_NAME_SIZE);
    const int at = FindUser(name);
    if (at < 0)
        return NoSuchUser;
    if (m_users.at(at).reserved)
        return UserReserved;
    m_users.removeAt(at);
    accounts.RemoveUser(QString::fromUtf8(name));
    *what = QStringLiteral("DeleteUser:%1").arg(QString::fromUtf8(name));
    return 1;
}

int CSimUserManager::DeleteGroup(const QByteArray &body, QString *what)
{
    const QByteArray name = Field(body, 0, SETVANE_NAME_SIZE);
    const int at = FindGroup(name);
    if (at < 0)
        return NoSuchGroup;
    // A group with members stays, since deleting it would leave their group name pointing nowhere.
    // Move or delete the users first.
    for (const User &user : m_users) {
        if (user.group == name)
            return GroupInUse;
    }
    m_groups.removeAt(at);
    *what = QStringLiteral("DeleteGroup:%1").arg(QString::fromUtf8(name));
    return 1;
}
