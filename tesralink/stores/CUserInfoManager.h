// The users store: the client's own user accounts in the table Users of
// "data/users/users.db" under the application folder, and the in-memory user
// table that the log-in and the user exports read. The first run creates the
// administrator "admin" (all rights) with the password of the setting
// Security/DefaultAdminPassword.
//
// Passwords are kept as salted hashes (DevicePassword.h) and only checked:
// the records in memory never hold a password. A row of the older,
// enciphered form is hashed anew when its user logs in.
//
// A users.db that is not a whole database holding the table Users is never
// made again: CStoreConnection sets it aside, and the store stays without
// users (isDamaged(); its calls answer TESRA_CLIENT_ERROR_STORE_DAMAGED), so
// the first-run administrator and its built-in password never come back in
// place of the operator's. Only a users.db that did not exist gets one. A
// users.db another program held locked is left as it is: the store has no
// users (isBusy(); its calls answer TESRA_CLIENT_ERROR_STORE_BUSY) until
// reopenIfBusy() makes it anew, which a log-in does.
//
// User names become folder names (data/users/<name>): a name with "/", "\",
// "..", a leading "." or a control character is refused, and a user's folder
// is only removed when it lies inside data/users.
//
// Records are shared and never changed in place: a lookup hands out the
// record as it is at that moment, and its holder reads it whole until it lets
// go, whatever happens to the table meanwhile.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

using UserInfoPtr = std::shared_ptr<const Tesra_UserInfo>;

class CUserInfoManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CUserInfoManager>;
    friend class CStoreHolder<CUserInfoManager>;

public:
    static std::shared_ptr<CUserInfoManager> Instance();
    static void UnInstance();
    static std::shared_ptr<CUserInfoManager> Peek();

    // Whether a name may be a user's name (and so a folder name).
    static bool isSafeUserName(const QByteArray &name);

    // Whether users.db was found damaged: the store has no users.
    bool isDamaged() const;
    // Whether another program held users.db when it was opened: the store
    // has no users in this run.
    bool isBusy() const;
    // TESRA_CLIENT_ERROR_STORE_DAMAGED or TESRA_CLIENT_ERROR_STORE_BUSY when
    // the store has no users for either reason, else 0.
    int unavailable() const;
    // The store; one whose users.db was busy is made anew first (and its
    // users read), so a later log-in finds the file once it is free.
    static std::shared_ptr<CUserInfoManager> reopenIfBusy();

    // The new user's id, 0 on failure (a name in use or not allowed among
    // them), unavailable() without users.db.
    int insertUser(const Tesra_UserInfo *record);
    // 1 updated, 0 updated in the database but not in memory, -1 failed, -2 the
    // new name belongs to another user, unavailable() without users.db. An
    // empty Password keeps the user's password.
    int updateUser(int id, const Tesra_UserInfo *record);
    bool deleteUserByName(const QByteArray &name);
    bool deleteUserById(int id);
    UserInfoPtr getUserByName(const QByteArray &name);
    UserInfoPtr getUserById(int id);
    UserInfoPtr getFirstUser();
    UserInfoPtr getNextUser();
    int userCount();
    // Every user in id order, as one step.
    std::vector<UserInfoPtr> allUsers();
    bool readAllUsers();
    // -8 no such user, -7 another password, 1 equal (then a stored value of
    // an older form or of fewer rounds is replaced by a current hash);
    // unavailable() without users.db.
    int checkUserPassword(const QByteArray &name, const QByteArray &password);
    // -8 no such user, else the bits (as a signed 16-bit value) AND the user's Right.
    int checkUserRight(const QByteArray &name, int bits);
    // Empties a folder (links are removed, never followed); false when missing.
    static bool removeFolder(const QString &path);

private:
    CUserInfoManager();
    ~CUserInfoManager() override;

    void createUserTable();
    QSqlDatabase db();
    bool nameBelongsToOther(const QString &name, int id);
    // Removes data/users/<name> when it is a folder inside data/users.
    static void removeUserFolder(const QByteArray &name);
    // Takes the user out of the table and removes his folder; the caller
    // holds the user lock.
    void dropUserLocked(std::map<int, UserInfoPtr>::iterator it);
    // Stores a current hash of the password in place of `stored`.
    void rehash(int id, const QByteArray &stored, const QByteArray &password);

    QString m_openError;
    std::map<int, UserInfoPtr> m_users;
    // The stored password value of each user id.
    std::map<int, QByteArray> m_hashes;
    QRecursiveMutex m_userLock;
    qint64 m_cursor;
    std::unique_ptr<CStoreConnection> m_connection;
};
