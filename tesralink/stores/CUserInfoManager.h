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
// User names become folder names (data/users/<name>): a name longer than 63
// bytes, with "/", "\", "..", a leading "." or a control character is
// refused, and the exports also refuse one the disk that holds data/users
// cannot take as a folder name (diskTakesName: exFAT and FAT refuse
// : ? " < > | *); a user's folder is only removed when it lies inside
// data/users. A name whose folder would be
// another account's on the disk that holds data/users (one blind to letter
// case, as exFAT and FAT, takes "OPDEV" for "opdev") is refused as a name in
// use; where the disk tells them apart both are accounts of their own.
//
// Each account has an identity beside its row (the table Accounts of
// users.db, which leaves the table Users as it was): a random id, never
// given to another account, that the account's folder carries in its mark
// (AccountMark) and its recordings in their tags. A rename moves the folder;
// a folder under an account's name that is not marked as this account's (a
// former account's of that name) is set aside as ".former-<name>-<time>"
// before the account gets a folder of its own; one marked as another living
// account's (two accounts an earlier version let share a folder on such a
// disk) is never set aside: the log-in is refused until one is renamed.
// Accounts that were there before identities keep the name they had then
// ("named"), which the folder and the recordings of that time go by.
//
// Records are shared and never changed in place: a lookup hands out the
// record as it is at that moment, and its holder reads it whole until it lets
// go, whatever happens to the table meanwhile.
//
// Every program of the installation changes users.db: an add, edit or delete
// checks what it must (the right of the account asking for it, a name in use,
// the last holder of the client-configuration right) and writes in one write
// transaction of the file, taken before the checks, so that another
// program's change waits for it and then sees its result. A password is
// hashed before, so the file is held only for the statements; the right is
// checked in the transaction, so one cut meanwhile counts. A change the file
// cannot be taken for (another program holds it past the busy time-out)
// answers TESRA_CLIENT_ERROR_STORE_BUSY.
#pragma once

#include "TesraLink.h"

#include <QByteArray>
#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;

using UserInfoPtr = std::shared_ptr<const Tesra_UserInfo>;

// The account of a session that asks for a change of users, as users.db has
// it inside the change's write transaction.
struct UserAccountRow
{
    bool found = false;
    QByteArray name;
    // The stored password value.
    QByteArray stored;
    int right = 0;
};

// Who asks for a change of users: the id of his local account (0 for none, as
// a cloud session has) and the test of his right, run inside the change's
// write transaction on his row as users.db has it then: 0 lets the change go
// on, anything else is its answer. Without a test the change is the store's
// own.
struct UserChangeCaller
{
    int id = 0;
    std::function<int(const UserAccountRow &row)> check;
};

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
    // Whether the disk of data/users takes the name as a folder's (exFAT and
    // FAT refuse : ? " < > | *): the disk itself is asked. True where it
    // cannot be asked.
    static bool diskTakesName(const QByteArray &name);

    using AccountRow = UserAccountRow;
    using Caller = UserChangeCaller;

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

    // The new user's id, 0 on failure (a name in use, also as a folder, or not
    // allowed among them), unavailable() without users.db,
    // TESRA_CLIENT_ERROR_STORE_BUSY when users.db cannot be taken, or the
    // caller's refusal.
    int insertUser(const Tesra_UserInfo *record, const Caller &caller = Caller());
    // 1 updated, 0 updated in the database but not in memory, -1 failed, -2 the
    // new name belongs to another user (also as a folder), unavailable()
    // without users.db, TESRA_CLIENT_ERROR_STORE_BUSY when users.db cannot be
    // taken, or the caller's refusal. An empty Password keeps the user's
    // password. With keepAdministrator, TESRA_CLIENT_ERROR_LAST_ADMIN when the
    // user is the last holder of the client-configuration right and the
    // record has it not.
    int updateUser(
        int id, const Tesra_UserInfo *record, bool keepAdministrator = false, const Caller &caller = Caller());
    bool deleteUserByName(const QByteArray &name);
    // As deleteUserByName: 1 deleted, 0 failed, TESRA_CLIENT_ERROR_LAST_ADMIN
    // for the last holder of the client-configuration right, who stays,
    // TESRA_CLIENT_ERROR_STORE_BUSY when users.db cannot be taken, or the
    // caller's refusal.
    int deleteUserKeepingAdministrator(const QByteArray &name, const Caller &caller = Caller());
    // Whether data/users/<name> is, on the disk that holds it, the folder of
    // a user other than the user id (whose name may differ only in letter
    // case there).
    bool folderIsAnothers(const QByteArray &name, int id);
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
    // The way in when no account that may configure the client has a
    // password (none of them can log in): the built-in administrator (the
    // user of type 0, made as the first run makes him where there is none)
    // gets every right and the built-in password again, as in the first run.
    // His name; empty when nothing was changed (an account with the right has
    // a password, or users.db cannot be written). Slow: each such account's
    // stored hash is tried with the empty password.
    QByteArray restoreBuiltInAdministrator();
    // Empties a folder (links are removed, never followed); false when missing.
    static bool removeFolder(const QString &path);

    struct Identity
    {
        QString id;
        // The account's name before accounts had identities; empty for later ones.
        QString named;
    };
    // The identity of the user id, made when the row has none yet (a user an
    // older program added); empty for an unknown id or without users.db.
    Identity identityOf(int id);
    // The stored password value of the user id as read last.
    QByteArray storedPassword(int id);
    // data/users/<name> of the user id made the account's own: a folder there
    // that is a former account's is set aside first, one of its own kept. 1
    // done; 0 when the folder cannot be made or marked;
    // TESRA_CLIENT_ERROR_USER_NAMEHASEXIST when it is a living account's
    // (which keeps it).
    int claimFolder(int id);
    static QString FolderOf(const QByteArray &name);

private:
    CUserInfoManager();
    ~CUserInfoManager() override;

    // True when the table was made now (a new users.db).
    bool createUserTable();
    // The table Accounts; made with an identity for every user there, who
    // keeps his name as the one of his folder and recordings until then.
    void createAccountTable(bool usersAreNew);
    // Whether the folder is the account's: its mark names it, or it has none
    // and the account had this name before identities.
    static bool isOwnFolder(const QString &folder, const Identity &identity, const QByteArray &name);
    // Renames the folder aside, so no account takes it; false when it stays.
    static bool setAside(const QString &folder, const QByteArray &name);
    // Whether data/users/<name> is the folder of another user who is still
    // there: its mark names him, and his name leads to it on its disk.
    bool isLivingOthersFolder(const QString &folder, const QByteArray &name, const Identity &identity);
    // Whether the disk of data/users takes data/users/<name> for the folder of
    // one of `others` (differing names only): the disk itself is asked, as
    // which names it holds for one (letter case, forms of a character) is
    // its own.
    static bool sharesFolder(const QByteArray &name, const std::vector<QByteArray> &others);
    // Whether the name's folder would be another user's: users.db as it is
    // now, under the caller's transaction or statement lock.
    bool folderIsAnothersLocked(const QByteArray &name, int id);
    // Whether the user id is the only one holding the
    // client-configuration right in users.db; the caller holds the write
    // transaction. -1 when the file cannot tell.
    int isLastAdministratorLocked(int id);
    int deleteUser(const QByteArray &name, bool keepAdministrator, const Caller &caller);
    // The caller's test on his row as users.db has it now; the caller holds
    // the write transaction. 0 when the change may go on.
    int callerRefusalLocked(const Caller &caller);
    // Moves the folder of a renamed account; false when it could not.
    bool moveUserFolder(int id, const QByteArray &from, const QByteArray &to);
    QSqlDatabase db();
    bool nameBelongsToOther(const QString &name, int id);
    // Removes data/users/<name> when it is a folder inside data/users and
    // the account's own.
    static void removeUserFolder(const QByteArray &name, const Identity &identity);
    // Takes the user out of the table and removes his folder; the caller
    // holds the user lock.
    void dropUserLocked(std::map<int, UserInfoPtr>::iterator it, const Identity &identity);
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
