#include "CUserInfoManager.h"

#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "StoreCursor.h"
#include "platform/CAppFolder.h"
#include "platform/CPrivateFile.h"
#include "util/CLibSettings.h"
#include "util/DevicePassword.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

namespace {

using Holder = CStoreHolder<CUserInfoManager>;

const char *const kCreateUsers = "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL "
                                 "UNIQUE,Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL)";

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

CUserInfoManager::CUserInfoManager()
    : m_cursor(kStoreCursorEnd)
{
    const QString folder = UsersFolder();
    CPrivateFile::MakeFolder(folder);
    m_connection = std::make_unique<CStoreConnection>(
        QStringLiteral("users"), QStringLiteral("%1/users.db").arg(QFileInfo(folder).absoluteFilePath()));
    // Read here, so that no caller ever finds the store without its users.
    if (m_connection->Open(&m_openError)) {
        createUserTable();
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

void CUserInfoManager::createUserTable()
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    // The file is new, or it passed its check and so has the table.
    if (!q.exec(QString::fromLatin1(kCreateUsers))) {
        // The table is there already: the administrator was made in its first run.
        qCDebug(lcStores) << q.lastError().text();
        return;
    }
    if (!q.exec(QStringLiteral("SELECT * FROM Users WHERE Type=0")) || q.next())
        return;
    const QByteArray hash = hashUserPassword(CLibSettings::DefaultAdminPassword().toUtf8());
    if (hash.isEmpty())
        return;
    QSqlQuery insert(db());
    insert.prepare(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES('admin',?, 0, 65535)"));
    insert.addBindValue(QString::fromLatin1(hash));
    insert.exec();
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

int CUserInfoManager::insertUser(const Tesra_UserInfo *record)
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
    }
    auto copy = WithoutPassword(*record);
    copy->ID = id;
    copy->AccountType = 0;
    QMutexLocker lock(&m_userLock);
    m_users[id] = std::move(copy);
    m_hashes[id] = hex.toLatin1();
    return id;
}

int CUserInfoManager::updateUser(int id, const Tesra_UserInfo *record)
{
    if (!record)
        return -1;
    if (const int refused = unavailable())
        return refused;
    const QByteArray name = fieldBytes(record->Name, sizeof(record->Name));
    // An empty password keeps the one the user has.
    const bool newPassword = record->Password[0] != '\0';
    QString hex;
    if (!isSafeUserName(name) || (newPassword && !HashField(record->Password, sizeof(record->Password), &hex)))
        return -1;
    const QString nameText = QString::fromUtf8(name);
    // Decided here, not from the driver's wording of the UNIQUE failure.
    if (nameBelongsToOther(nameText, id))
        return -2;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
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
            return nameBelongsToOther(nameText, id) ? -2 : -1;
        }
        // No row of that id: nothing was updated.
        if (q.numRowsAffected() == 0)
            return -1;
        if (!newPassword) {
            q.prepare(QStringLiteral("SELECT Password FROM Users WHERE ID=?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                hex = q.value(0).toString();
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

void CUserInfoManager::dropUserLocked(std::map<int, UserInfoPtr>::iterator it)
{
    removeUserFolder(fieldBytes(it->second->Name, sizeof(it->second->Name)));
    m_hashes.erase(it->first);
    m_users.erase(it);
}

bool CUserInfoManager::deleteUserByName(const QByteArray &name)
{
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE From Users WHERE name=?"));
        q.addBindValue(QString::fromUtf8(name));
        if (!q.exec())
            return false;
    }
    QMutexLocker lock(&m_userLock);
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (fieldBytes(it->second->Name, sizeof(it->second->Name)) == name) {
            dropUserLocked(it);
            break;
        }
    }
    return true;
}

bool CUserInfoManager::deleteUserById(int id)
{
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE From Users WHERE ID=?"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
    }
    QMutexLocker lock(&m_userLock);
    auto it = m_users.find(id);
    if (it != m_users.end())
        dropUserLocked(it);
    return true;
}

void CUserInfoManager::removeUserFolder(const QByteArray &name)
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
