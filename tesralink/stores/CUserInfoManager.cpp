#include "CUserInfoManager.h"

#include "AccountMark.h"
#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "StoreCursor.h"
#include "platform/CAppFolder.h"
#include "platform/CPrivateFile.h"
#include "platform/PathBytes.h"
#include "util/CLibSettings.h"
#include "util/DevicePassword.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using Holder = CStoreHolder<CUserInfoManager>;

const char *const kCreateUsers = "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL "
                                 "UNIQUE,Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL)";
// Beside Users, which older programs read and write as it is.
const char *const kCreateAccounts
    = "CREATE TABLE Accounts (ID INTEGER PRIMARY KEY,Uid TEXT NOT NULL UNIQUE,Named TEXT)";

QString UsersFolder()
{
    return CAppFolder::FilePath(QStringLiteral("data/users"));
}

// The stored hash of a password field; false when hashing failed.
bool HashField(const char *field, size_t size, QString *hash)
{
    QByteArray plain = fieldBytes(field, size);
    const QByteArray stored = hashUserPassword(plain);
    plain.fill('\0');
    if (stored.isEmpty())
        return false;
    *hash = QString::fromLatin1(stored);
    return true;
}

// Whether a statement failed because another connection holds users.db.
bool IsBusy(const QSqlError &error)
{
    // The primary result code; an extended one carries it in its low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

// A write transaction of users.db, taken at once (BEGIN IMMEDIATE): what
// another program writes meanwhile waits for it, up to the connection's busy
// time-out, and then sees what it wrote. Rolled back unless committed.
class CWriteTransaction
{
public:
    explicit CWriteTransaction(const QSqlDatabase &db)
        : m_db(db)
    {
        QSqlQuery q(m_db);
        m_open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_open) {
            m_busy = IsBusy(q.lastError());
            qCWarning(lcStores) << "users.db could not be taken for a change:" << q.lastError().text();
        }
    }
    ~CWriteTransaction()
    {
        if (m_open)
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
    CWriteTransaction(const CWriteTransaction &) = delete;
    CWriteTransaction &operator=(const CWriteTransaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            m_busy = IsBusy(q.lastError());
            qCWarning(lcStores) << "a change of users.db could not be written:" << q.lastError().text();
            return false;
        }
        m_open = false;
        return true;
    }
    // The answer of a change that failed to begin or to commit: busy when
    // another program held users.db, else `otherwise`.
    int refusal(int otherwise) const { return m_busy ? TESRA_CLIENT_ERROR_STORE_BUSY : otherwise; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_busy = false;
};

// The record as the table in memory keeps it: never with a password.
std::shared_ptr<Tesra_UserInfo> WithoutPassword(const Tesra_UserInfo &record)
{
    auto copy = std::make_shared<Tesra_UserInfo>(record);
    std::memset(copy->Password, 0, sizeof(copy->Password));
    return copy;
}

} // namespace

std::shared_ptr<CUserInfoManager> CUserInfoManager::Instance()
{
    // The users store lives in the application folder: it takes nothing of
    // the session but where to report an open failure.
    return Holder::Instance([](const std::shared_ptr<CStoreSession> &) { return new CUserInfoManager; });
}

void CUserInfoManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CUserInfoManager> CUserInfoManager::Peek()
{
    return Holder::Peek();
}

bool CUserInfoManager::isSafeUserName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 63 || name.startsWith('.') || name.contains("..") || name.contains('/')
        || name.contains('\\'))
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    // Names are UTF-8 text: a malformed sequence is no name.
    return QString::fromUtf8(name).toUtf8() == name;
}

bool CUserInfoManager::diskTakesName(const QByteArray &name)
{
    // A folder of the name in a folder of its own, whose name starts with
    // ".", which no user name does.
    QTemporaryDir probe(UsersFolder() + QStringLiteral("/.names-XXXXXX"));
    if (!probe.isValid() || QDir().mkdir(probe.filePath(QString::fromUtf8(name))))
        return true;
    // Refused: for the name, unless the disk takes no folder at all now.
    return !QDir().mkdir(probe.filePath(QStringLiteral("n")));
}

CUserInfoManager::CUserInfoManager()
    : m_cursor(kStoreCursorEnd)
{
    const QString folder = UsersFolder();
    CPrivateFile::MakeFolder(folder);
    m_connection = std::make_unique<CStoreConnection>(
        QStringLiteral("users"), QStringLiteral("%1/users.db").arg(QFileInfo(folder).absoluteFilePath()));
    // Read here, so that no caller ever finds the store without its users.
    if (m_connection->Open(&m_openError)) {
        createAccountTable(createUserTable());
        readAllUsers();
    }
}

CUserInfoManager::~CUserInfoManager()
{
    {
        QMutexLocker lock(&m_userLock);
        m_users.clear();
    }
    m_connection.reset();
}

bool CUserInfoManager::isDamaged() const
{
    return m_connection->IsDamaged();
}

bool CUserInfoManager::isBusy() const
{
    return m_connection->IsBusy();
}

int CUserInfoManager::unavailable() const
{
    if (m_connection->IsDamaged())
        return TESRA_CLIENT_ERROR_STORE_DAMAGED;
    return m_connection->IsBusy() ? TESRA_CLIENT_ERROR_STORE_BUSY : 0;
}

std::shared_ptr<CUserInfoManager> CUserInfoManager::reopenIfBusy()
{
    const auto held = Peek();
    if (!held || !held->isBusy())
        return Instance();
    // Callers holding the busy store keep it until they let go; the next
    // Instance() opens the file again (once, for log-ins racing here).
    Holder::UnInstanceIf(held);
    return Instance();
}

QSqlDatabase CUserInfoManager::db()
{
    return m_connection->Database();
}

bool CUserInfoManager::createUserTable()
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    // The file is new, or it passed its check and so has the table.
    if (!q.exec(QString::fromLatin1(kCreateUsers))) {
        // The table is there already: the administrator was made in its first run.
        qCDebug(lcStores) << q.lastError().text();
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT * FROM Users WHERE Type=0")) || q.next())
        return true;
    const QByteArray hash = hashUserPassword(CLibSettings::DefaultAdminPassword().toUtf8());
    if (hash.isEmpty())
        return true;
    QSqlQuery insert(db());
    insert.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES('admin',?, 0, 65535)"));
    insert.addBindValue(QString::fromLatin1(hash));
    insert.exec();
    return true;
}

void CUserInfoManager::createAccountTable(bool usersAreNew)
{
    std::vector<std::pair<int, QString>> marked;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QString::fromLatin1(kCreateAccounts)))
            return; // there already
        if (!q.exec(QStringLiteral("SELECT ID, Name FROM Users")))
            return;
        std::vector<std::pair<int, QString>> users;
        while (q.next())
            users.emplace_back(q.value(0).toInt(), q.value(1).toString());
        QSqlQuery insert(db());
        for (const auto &user : users) {
            insert.prepare(QStringLiteral("INSERT INTO Accounts (ID, Uid, Named) VALUES (?,?,?)"));
            insert.addBindValue(user.first);
            const QString id = AccountMark::NewId();
            insert.addBindValue(id);
            // Their folders and recordings went by their names until now. A
            // user table made now holds only the built-in administrator: a
            // folder of its name is this installation's own from before the
            // table (an earlier program's, or the host's), as it always was.
            insert.addBindValue(user.second);
            if (insert.exec())
                marked.emplace_back(user.first, id);
            if (!usersAreNew)
                qCInfo(lcStores) << "user" << user.first << "now has an identity of his own";
        }
    }
    // The folders there are are theirs: they are marked so.
    for (const auto &entry : marked) {
        const QString name = [&] {
            QMutexLocker sql(&m_connection->StatementLock());
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT Name FROM Users WHERE ID=?"));
            q.addBindValue(entry.first);
            return q.exec() && q.next() ? q.value(0).toString() : QString();
        }();
        const QString folder = FolderOf(name.toUtf8());
        if (!name.isEmpty() && isSafeUserName(name.toUtf8()) && pathState(folder).folder
            && !AccountMark::Read(folder, nullptr))
            AccountMark::Write(folder, AccountMark::Mark { entry.second, name });
    }
}

QString CUserInfoManager::FolderOf(const QByteArray &name)
{
    return UsersFolder() + QLatin1Char('/') + QString::fromUtf8(name);
}

CUserInfoManager::Identity CUserInfoManager::identityOf(int id)
{
    if (id <= 0 || unavailable() != 0)
        return Identity();
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT Uid, Named FROM Accounts WHERE ID=?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return Identity { q.value(0).toString(), q.value(1).toString() };
    // A user an older program added: his folder went by his name.
    q.prepare(QStringLiteral("SELECT Name FROM Users WHERE ID=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return Identity();
    const Identity made { AccountMark::NewId(), q.value(0).toString() };
    QSqlQuery insert(db());
    insert.prepare(QStringLiteral("INSERT INTO Accounts (ID, Uid, Named) VALUES (?,?,?)"));
    insert.addBindValue(id);
    insert.addBindValue(made.id);
    insert.addBindValue(made.named);
    if (!insert.exec())
        return Identity();
    return made;
}

QByteArray CUserInfoManager::storedPassword(int id)
{
    QMutexLocker lock(&m_userLock);
    const auto it = m_hashes.find(id);
    return it == m_hashes.end() ? QByteArray() : it->second;
}

bool CUserInfoManager::isOwnFolder(const QString &folder, const Identity &identity, const QByteArray &name)
{
    AccountMark::Mark mark;
    if (AccountMark::Read(folder, &mark))
        return mark.id == identity.id;
    return !identity.named.isEmpty() && identity.named.toUtf8() == name;
}

bool CUserInfoManager::setAside(const QString &folder, const QByteArray &name)
{
    const QString aside = UsersFolder() + QStringLiteral("/.former-") + QString::fromUtf8(name) + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    if (!QDir().rename(folder, aside)) {
        qCWarning(lcStores) << "the folder of a former account" << QString::fromUtf8(name) << "could not be set aside";
        return false;
    }
    qCInfo(lcStores) << "the folder of a former account" << QString::fromUtf8(name) << "was set aside as" << aside;
    return true;
}

bool CUserInfoManager::isLivingOthersFolder(const QString &folder, const QByteArray &name, const Identity &identity)
{
    AccountMark::Mark mark;
    if (!AccountMark::Read(folder, &mark) || mark.id == identity.id)
        return false;
    QByteArray owner;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(
            QStringLiteral("SELECT Users.Name FROM Accounts JOIN Users ON Users.ID=Accounts.ID WHERE Accounts.Uid=?"));
        q.addBindValue(mark.id);
        if (!q.exec() || !q.next())
            return false;
        owner = q.value(0).toString().toUtf8();
    }
    // The owner's folder by his name; a copy of his mark elsewhere is not.
    return owner == name || sharesFolder(name, { owner });
}

bool CUserInfoManager::sharesFolder(const QByteArray &name, const std::vector<QByteArray> &others)
{
    std::vector<QByteArray> asked;
    for (const QByteArray &other : others) {
        // A name that is no folder name has no folder.
        if (other != name && isSafeUserName(other))
            asked.push_back(other);
    }
    if (asked.empty() || !isSafeUserName(name))
        return false;
    // A file of the name in a folder of its own, where each other name is
    // looked up: found, the disk takes the two for one. The folder's name
    // starts with ".", which no user name does.
    {
        QTemporaryDir probe(UsersFolder() + QStringLiteral("/.names-XXXXXX"));
        QFile file(probe.filePath(QString::fromUtf8(name)));
        if (probe.isValid() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            for (const QByteArray &other : asked) {
                if (pathState(probe.filePath(QString::fromUtf8(other))).exists)
                    return true;
            }
            return false;
        }
    }
    // A disk that cannot be asked: names that differ in letter case alone are
    // taken for one, as the disks blind to it would.
    const QString folded = QString::fromUtf8(name).toCaseFolded();
    for (const QByteArray &other : asked) {
        if (QString::fromUtf8(other).toCaseFolded() == folded)
            return true;
    }
    return false;
}

bool CUserInfoManager::folderIsAnothersLocked(const QByteArray &name, int id)
{
    std::vector<QByteArray> others;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Name FROM Users WHERE ID<>?"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
        while (q.next())
            others.push_back(q.value(0).toString().toUtf8());
    }
    return sharesFolder(name, others);
}

bool CUserInfoManager::folderIsAnothers(const QByteArray &name, int id)
{
    if (unavailable() != 0)
        return false;
    return folderIsAnothersLocked(name, id);
}

int CUserInfoManager::claimFolder(int id)
{
    const UserInfoPtr user = getUserById(id);
    if (!user)
        return 0;
    const QByteArray name = fieldBytes(user->Name, sizeof(user->Name));
    const Identity identity = identityOf(id);
    if (identity.id.isEmpty() || !isSafeUserName(name))
        return 0;
    const QString folder = FolderOf(name);
    const PathState state = pathState(folder);
    if (state.exists && !(state.folder && !state.link && isOwnFolder(folder, identity, name))) {
        // Two accounts whose names the disk takes for one: the folder stays
        // with the one whose it is.
        if (state.folder && !state.link && isLivingOthersFolder(folder, name, identity)) {
            qCWarning(lcStores) << "the folder of user" << QString::fromUtf8(name)
                                << "is another account's on its disk, which takes their names for one: the log-in "
                                   "is refused until one of them is renamed";
            return TESRA_CLIENT_ERROR_USER_NAMEHASEXIST;
        }
        if (!(state.link ? removePath(folder) : setAside(folder, name)))
            return 0;
    }
    CPrivateFile::MakeFolder(folder);
    AccountMark::Mark mark;
    if (AccountMark::Read(folder, &mark))
        return 1;
    return AccountMark::Write(folder, AccountMark::Mark { identity.id, identity.named }) ? 1 : 0;
}

bool CUserInfoManager::moveUserFolder(int id, const QByteArray &from, const QByteArray &to)
{
    const Identity identity = identityOf(id);
    const QString source = FolderOf(from);
    const QString target = FolderOf(to);
    const PathState there = pathState(target);
    // The name spelt anew on a disk blind to letter case: the folder there is
    // the one under the former name.
    const bool respelt = there.exists && pathState(source).exists && sharesFolder(to, { from });
    if (there.exists && !respelt) {
        // Whatever lies under the new name is not this account's; a living
        // account's folder is never set aside.
        if (there.link ? !removePath(target) : (isLivingOthersFolder(target, to, identity) || !setAside(target, to)))
            return false;
    }
    const PathState own = pathState(source);
    if (!own.folder || own.link || identity.id.isEmpty() || !isOwnFolder(source, identity, from))
        return true; // nothing of his to move
    // Marked before it moves: the new name is no longer the one it had.
    AccountMark::Mark mark;
    if (!AccountMark::Read(source, &mark)
        && !AccountMark::Write(source, AccountMark::Mark { identity.id, identity.named }))
        return false;
    if (!respelt)
        return QDir().rename(source, target);
    // Through a name of its own: the new spelling is the folder itself to the
    // disk, and to the system's cache of the names looked up before. The last
    // step is the plain rename, which that cache does not refuse; the name
    // between is this account's alone. A folder left under the old spelling
    // is found all the same on this disk.
    const QString between = UsersFolder() + QStringLiteral("/.renamed-") + identity.id;
    if (QDir().rename(source, between)
        && ::rename(QFile::encodeName(between).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcStores) << "the folder of user" << QString::fromUtf8(from)
                            << "keeps that spelling:" << std::strerror(errno);
        QDir().rename(between, source);
    }
    return pathState(target).folder;
}

bool CUserInfoManager::nameBelongsToOther(const QString &name, int id)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT ID FROM Users WHERE Name=? AND ID<>?"));
    q.addBindValue(name);
    q.addBindValue(id);
    return q.exec() && q.next();
}

int CUserInfoManager::insertUser(const Tesra_UserInfo *record, const Caller &caller)
{
    if (!record)
        return 0;
    if (const int refused = unavailable())
        return refused;
    const QByteArray name = fieldBytes(record->Name, sizeof(record->Name));
    QString hex;
    if (!isSafeUserName(name) || !HashField(record->Password, sizeof(record->Password), &hex))
        return 0;
    int id = 0;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        CWriteTransaction transaction(db());
        if (!transaction.isOpen())
            return transaction.refusal(0);
        if (const int refused = callerRefusalLocked(caller))
            return refused;
        if (folderIsAnothersLocked(name, 0))
            return 0;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES(?,?,?,?)"));
        q.addBindValue(QString::fromUtf8(name));
        q.addBindValue(hex);
        q.addBindValue(record->Type);
        q.addBindValue(record->Right);
        if (!q.exec())
            return 0;
        bool ok = false;
        id = q.lastInsertId().toInt(&ok);
        if (!ok || id <= 0)
            return 0;
        // A new identity: nothing of a former account of this name is his.
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO Accounts (ID, Uid, Named) VALUES (?,?,NULL)"));
        q.addBindValue(id);
        q.addBindValue(AccountMark::NewId());
        q.exec();
        q.finish();
        if (!transaction.commit())
            return transaction.refusal(0);
    }
    auto copy = WithoutPassword(*record);
    copy->ID = id;
    copy->AccountType = 0;
    QMutexLocker lock(&m_userLock);
    m_users[id] = std::move(copy);
    m_hashes[id] = hex.toLatin1();
    return id;
}

int CUserInfoManager::callerRefusalLocked(const Caller &caller)
{
    if (!caller.check)
        return 0;
    AccountRow row;
    if (caller.id > 0) {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Name, Password, Right FROM Users WHERE ID=?"));
        q.addBindValue(caller.id);
        // The accounts cannot be read: nothing is answered from earlier rights.
        if (!q.exec())
            return TESRA_CLIENT_ERROR_STORE_BUSY;
        if (q.next()) {
            row.found = true;
            row.name = q.value(0).toString().toUtf8();
            row.stored = q.value(1).toString().toLatin1();
            row.right = q.value(2).toInt();
        }
    }
    return caller.check(row);
}

int CUserInfoManager::isLastAdministratorLocked(int id)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT ID FROM Users WHERE (Right & ?)<>0"));
    q.addBindValue(TESRA_RIGHT_CLIENT_CONFIG);
    if (!q.exec())
        return -1;
    bool holds = false;
    bool others = false;
    while (q.next()) {
        if (q.value(0).toInt() == id)
            holds = true;
        else
            others = true;
    }
    return holds && !others ? 1 : 0;
}

int CUserInfoManager::updateUser(int id, const Tesra_UserInfo *record, bool keepAdministrator, const Caller &caller)
{
    if (!record)
        return -1;
    if (const int refused = unavailable())
        return refused;
    const QByteArray name = fieldBytes(record->Name, sizeof(record->Name));
    // An empty password keeps the one the user has.
    const bool newPassword = record->Password[0] != '\0';
    QString hex;
    // Hashed before users.db is taken: the hash is slow on purpose.
    if (!isSafeUserName(name) || (newPassword && !HashField(record->Password, sizeof(record->Password), &hex)))
        return -1;
    const QString nameText = QString::fromUtf8(name);
    {
        QMutexLocker sql(&m_connection->StatementLock());
        CWriteTransaction transaction(db());
        if (!transaction.isOpen())
            return transaction.refusal(-1);
        if (const int refused = callerRefusalLocked(caller))
            return refused;
        // Decided here, not from the driver's wording of the UNIQUE failure.
        if (nameBelongsToOther(nameText, id))
            return -2;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Name FROM Users WHERE ID=?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return -1; // no row of that id: nothing to update
        const QByteArray formerName = q.value(0).toString().toUtf8();
        q.finish();
        const bool renamed = formerName != name;
        if (renamed && folderIsAnothersLocked(name, id))
            return -2;
        // Nobody could manage the users any more.
        if (keepAdministrator && !(static_cast<uint32_t>(record->Right) & TESRA_RIGHT_CLIENT_CONFIG)) {
            const int last = isLastAdministratorLocked(id);
            if (last != 0)
                return last > 0 ? TESRA_CLIENT_ERROR_LAST_ADMIN : -1;
        }
        // His folder goes with his name; it comes back when the row is not written.
        if (renamed && !moveUserFolder(id, formerName, name))
            return -1;
        const auto moveBack = [&] {
            if (renamed && pathState(FolderOf(name)).folder && !pathState(FolderOf(formerName)).exists)
                QDir().rename(FolderOf(name), FolderOf(formerName));
        };
        if (newPassword) {
            q.prepare(QStringLiteral("UPDATE Users SET Name=?,Password=?, Right=? WHERE ID=?"));
            q.addBindValue(nameText);
            q.addBindValue(hex);
        } else {
            q.prepare(QStringLiteral("UPDATE Users SET Name=?, Right=? WHERE ID=?"));
            q.addBindValue(nameText);
        }
        q.addBindValue(record->Right);
        q.addBindValue(id);
        if (!q.exec()) {
            qCDebug(lcStores) << "---->>>>> UpdateUser :" << nameText << q.lastError().text();
            moveBack();
            return -1;
        }
        if (q.numRowsAffected() == 0) {
            moveBack();
            return -1;
        }
        if (!newPassword) {
            q.prepare(QStringLiteral("SELECT Password FROM Users WHERE ID=?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                hex = q.value(0).toString();
        }
        q.finish();
        if (!transaction.commit()) {
            moveBack();
            return transaction.refusal(-1);
        }
    }
    QMutexLocker lock(&m_userLock);
    m_hashes[id] = hex.toLatin1();
    auto it = m_users.find(id);
    if (it != m_users.end()) {
        auto changed = std::make_shared<Tesra_UserInfo>(*it->second);
        std::memcpy(changed->Name, record->Name, sizeof(record->Name));
        changed->Right = record->Right;
        it->second = changed;
        return 1;
    }
    auto copy = WithoutPassword(*record);
    copy->ID = id;
    copy->AccountType = 0;
    copy->Type = 1;
    m_users[id] = std::move(copy);
    return 0;
}

void CUserInfoManager::dropUserLocked(std::map<int, UserInfoPtr>::iterator it, const Identity &identity)
{
    removeUserFolder(fieldBytes(it->second->Name, sizeof(it->second->Name)), identity);
    m_hashes.erase(it->first);
    m_users.erase(it);
}

bool CUserInfoManager::deleteUserByName(const QByteArray &name)
{
    return deleteUser(name, false, Caller()) == 1;
}

int CUserInfoManager::deleteUserKeepingAdministrator(const QByteArray &name, const Caller &caller)
{
    return deleteUser(name, true, caller);
}

int CUserInfoManager::deleteUser(const QByteArray &name, bool keepAdministrator, const Caller &caller)
{
    Identity identity;
    int id = 0;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        CWriteTransaction transaction(db());
        if (!transaction.isOpen())
            return transaction.refusal(0);
        if (const int refused = callerRefusalLocked(caller))
            return refused;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT ID FROM Users WHERE Name=?"));
        q.addBindValue(QString::fromUtf8(name));
        if (q.exec() && q.next())
            id = q.value(0).toInt();
        q.finish();
        if (id == 0) {
            // Gone from the file already: the one this program knew.
            const UserInfoPtr known = getUserByName(name);
            id = known ? known->ID : 0;
        }
        // Nobody could manage the users any more.
        if (keepAdministrator && id > 0) {
            const int last = isLastAdministratorLocked(id);
            if (last != 0)
                return last > 0 ? TESRA_CLIENT_ERROR_LAST_ADMIN : 0;
        }
        if (id > 0)
            identity = identityOf(id);
        q.prepare(QStringLiteral("DELETE From Users WHERE name=?"));
        q.addBindValue(QString::fromUtf8(name));
        if (!q.exec())
            return 0;
        if (id > 0) {
            q.prepare(QStringLiteral("DELETE FROM Accounts WHERE ID=?"));
            q.addBindValue(id);
            q.exec();
        }
        q.finish();
        if (!transaction.commit())
            return transaction.refusal(0);
    }
    QMutexLocker lock(&m_userLock);
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (fieldBytes(it->second->Name, sizeof(it->second->Name)) == name) {
            dropUserLocked(it, identity);
            break;
        }
    }
    return 1;
}

bool CUserInfoManager::deleteUserById(int id)
{
    const Identity identity = identityOf(id);
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE From Users WHERE ID=?"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
        q.prepare(QStringLiteral("DELETE FROM Accounts WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
    }
    QMutexLocker lock(&m_userLock);
    auto it = m_users.find(id);
    if (it != m_users.end())
        dropUserLocked(it, identity);
    return true;
}

void CUserInfoManager::removeUserFolder(const QByteArray &name, const Identity &identity)
{
    if (!isSafeUserName(name))
        return;
    const QString users = UsersFolder();
    const QString folder = users + QLatin1Char('/') + QString::fromUtf8(name);
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        QFile::remove(folder);
        return;
    }
    if (!info.isDir())
        return;
    // Another account's folder (one this account's rename left behind
    // under the name) stays.
    AccountMark::Mark mark;
    if (AccountMark::Read(folder, &mark) && mark.id != identity.id)
        return;
    // Only a folder whose parent really is data/users.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || parent != QFileInfo(users).canonicalFilePath())
        return;
    removeFolder(folder);
    QDir().rmdir(folder);
}

bool CUserInfoManager::removeFolder(const QString &path)
{
    const QFileInfo self(path);
    if (self.isSymLink() || !self.isDir())
        return false;
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString child = path + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(child);
        } else {
            removeFolder(child);
            QDir().rmdir(child);
        }
    }
    return true;
}

UserInfoPtr CUserInfoManager::getUserByName(const QByteArray &name)
{
    QMutexLocker lock(&m_userLock);
    for (const auto &entry : m_users) {
        if (fieldBytes(entry.second->Name, sizeof(entry.second->Name)) == name)
            return entry.second;
    }
    return UserInfoPtr();
}

UserInfoPtr CUserInfoManager::getUserById(int id)
{
    QMutexLocker lock(&m_userLock);
    auto it = m_users.find(id);
    return it == m_users.end() ? UserInfoPtr() : it->second;
}

UserInfoPtr CUserInfoManager::getFirstUser()
{
    QMutexLocker lock(&m_userLock);
    return storeCursorFirst(m_users, m_cursor);
}

UserInfoPtr CUserInfoManager::getNextUser()
{
    QMutexLocker lock(&m_userLock);
    return storeCursorNext(m_users, m_cursor);
}

std::vector<UserInfoPtr> CUserInfoManager::allUsers()
{
    QMutexLocker lock(&m_userLock);
    std::vector<UserInfoPtr> all;
    all.reserve(m_users.size());
    for (const auto &entry : m_users)
        all.push_back(entry.second);
    return all;
}

int CUserInfoManager::userCount()
{
    QMutexLocker lock(&m_userLock);
    return static_cast<int>(m_users.size());
}

bool CUserInfoManager::readAllUsers()
{
    std::map<int, UserInfoPtr> rows;
    std::map<int, QByteArray> hashes;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT * FROM Users")))
            return false;
        while (q.next()) {
            auto user = std::make_shared<Tesra_UserInfo>();
            std::memset(user.get(), 0, sizeof(Tesra_UserInfo));
            user->ID = q.value(0).toInt();
            copyTextField(user->Name, sizeof(user->Name), q.value(1).toString());
            // The stored form stays here; the record never has a password.
            hashes[user->ID] = q.value(2).toString().toLatin1();
            user->Type = q.value(3).toInt();
            user->Right = q.value(4).toInt();
            user->AccountType = 0;
            rows.emplace(user->ID, std::move(user));
        }
    }
    QMutexLocker lock(&m_userLock);
    m_users.swap(rows);
    m_hashes.swap(hashes);
    return true;
}

int CUserInfoManager::checkUserPassword(const QByteArray &name, const QByteArray &password)
{
    if (const int refused = unavailable())
        return refused;
    int id = 0;
    QByteArray stored;
    {
        QMutexLocker lock(&m_userLock);
        for (const auto &entry : m_users) {
            if (fieldBytes(entry.second->Name, sizeof(entry.second->Name)) == name) {
                id = entry.first;
                auto hash = m_hashes.find(id);
                if (hash != m_hashes.end())
                    stored = hash->second;
                break;
            }
        }
    }
    if (id == 0)
        return -8;
    // The hash is slow on purpose: no lock is held meanwhile.
    const UserPasswordCheck check = verifyUserPassword(stored, password);
    if (check == UserPasswordCheck::Mismatch)
        return -7;
    if (check == UserPasswordCheck::MatchButOld)
        rehash(id, stored, password);
    return 1;
}

void CUserInfoManager::rehash(int id, const QByteArray &stored, const QByteArray &password)
{
    const QByteArray hash = hashUserPassword(password);
    if (hash.isEmpty())
        return;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        // Only the value that was checked: a password set meanwhile stays.
        q.prepare(QStringLiteral("UPDATE Users SET Password=? WHERE ID=? AND Password=?"));
        q.addBindValue(QString::fromLatin1(hash));
        q.addBindValue(id);
        q.addBindValue(QString::fromLatin1(stored));
        if (!q.exec() || q.numRowsAffected() != 1)
            return;
    }
    QMutexLocker lock(&m_userLock);
    auto it = m_hashes.find(id);
    if (it != m_hashes.end() && it->second == stored)
        it->second = hash;
    qCDebug(lcStores) << "the password of user" << id << "is now kept as a salted hash";
}

int CUserInfoManager::checkUserRight(const QByteArray &name, int bits)
{
    const UserInfoPtr user = getUserByName(name);
    if (!user)
        return -8;
    return static_cast<int>(static_cast<int16_t>(bits)) & user->Right;
}

QByteArray CUserInfoManager::restoreBuiltInAdministrator()
{
    if (unavailable() != 0)
        return QByteArray();
    const QByteArray hash = hashUserPassword(CLibSettings::DefaultAdminPassword().toUtf8());
    if (hash.isEmpty())
        return QByteArray();
    QByteArray name;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        CWriteTransaction transaction(db());
        if (!transaction.isOpen())
            return QByteArray();
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Password FROM Users WHERE (Right & ?)<>0"));
        q.addBindValue(TESRA_RIGHT_CLIENT_CONFIG);
        if (!q.exec())
            return QByteArray();
        std::vector<QByteArray> stored;
        while (q.next())
            stored.push_back(q.value(0).toString().toLatin1());
        q.finish();
        // One of them has a password: he can give the others theirs.
        for (const QByteArray &value : stored) {
            if (verifyUserPassword(value, QByteArray()) == UserPasswordCheck::Mismatch)
                return QByteArray();
        }
        int id = 0;
        if (q.exec(QStringLiteral("SELECT ID, Name FROM Users WHERE Type=0 ORDER BY ID")) && q.next()) {
            id = q.value(0).toInt();
            name = q.value(1).toString().toUtf8();
        }
        q.finish();
        if (id > 0) {
            q.prepare(QStringLiteral("UPDATE Users SET Password=?, Right=65535 WHERE ID=?"));
            q.addBindValue(QString::fromLatin1(hash));
            q.addBindValue(id);
        } else {
            name = QByteArrayLiteral("admin");
            q.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES('admin',?, 0, 65535)"));
            q.addBindValue(QString::fromLatin1(hash));
        }
        if (!q.exec())
            return QByteArray();
        if (id == 0) {
            const QVariant made = q.lastInsertId();
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO Accounts (ID, Uid, Named) VALUES (?,?,NULL)"));
            q.addBindValue(made);
            q.addBindValue(AccountMark::NewId());
            q.exec();
        }
        q.finish();
        if (!transaction.commit())
            return QByteArray();
    }
    qCWarning(lcStores) << "no account that may configure the client had a password: the built-in administrator"
                        << QString::fromUtf8(name) << "has every right and the built-in password again";
    readAllUsers();
    return name;
}
