// The users and groups a simulated device keeps for the user manager
// commands of the configuration library: the list (read as
// _USER_MANAGE_INFO, passwords always zero), and the changes that add,
// modify and delete users and groups or change a password, each answered
// with the device's result code. Passwords stay with the accounts (the log-in
// checks them); they never appear in a record read back or in a log text.
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CSimAccounts;

class CSimUserManager
{
public:
    // Result codes of the user commands.
    enum : int {
        UserExists = -1006,
        GroupExists = -1007,
        NoSuchUser = -1008,
        WrongPassword = -1009,
        NoSuchGroup = -1010,
        UserReserved = -1011,
        GroupInUse = -1013,
    };

    // The described users: "admin" in the group "admin" with every right
    // (and reserved), the others in "user", which holds no "Account".
    explicit CSimUserManager(const QVector<SimUser> &users);

    // The commands this handles: add user to delete group.
    static bool Handles(int command);
    // _USER_MANAGE_INFO of the users and groups.
    QByteArray Record() const;
    // Whether the logged-in user may change accounts ("Account" right).
    bool MayChange(const QString &user) const;
    // Applies one command's body; the result code, and in `what` a text for
    // the device log (names only).
    int Apply(int command, const QByteArray &body, CSimAccounts &accounts, QString *what);

    // Every authority name the device knows: the 100 keys and one of its own.
    static QList<QByteArray> AuthorityNames();

private:
    struct Group
    {
        QByteArray name;
        QByteArray memo;
        QList<QByteArray> authorities;
    };
    struct User
    {
        QByteArray name;
        QByteArray group;
        QByteArray memo;
        QList<QByteArray> authorities;
        uint8_t reserved = 0;
        uint8_t sharable = 0;
    };

    int AddUser(const QByteArray &body, CSimAccounts &accounts, QString *what);
    int AddGroup(const QByteArray &body, QString *what);
    int ModifyUser(const QByteArray &body, CSimAccounts &accounts, QString *what);
    int ModifyGroup(const QByteArray &body, QString *what);
    int ModifyPassword(const QByteArray &body, CSimAccounts &accounts, QString *what);
    int DeleteUser(const QByteArray &body, CSimAccounts &accounts, QString *what);
    int DeleteGroup(const QByteArray &body, QString *what);

    static User UserAt(const QByteArray &body, int offset);
    static Group GroupAt(const QByteArray &body, int offset);
    int FindUser(const QByteArray &name) const;
    int FindGroup(const QByteArray &name) const;

    QList<QByteArray> m_authorities;
    QList<Group> m_groups;
    QList<User> m_users;
};
