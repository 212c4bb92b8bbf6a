#include "CStoreConnection.h"

#include "platform/CPrivateFile.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace {

// Connection names still registered with Qt; either the ending thread or the
// store's destruction removes each one, never both.
QMutex &RegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &Registry()
{
    static QSet<QString> names;
    return names;
}

void RemoveConnection(const QString &name)
{
    bool live = false;
    {
        QMutexLocker lock(&RegistryMutex());
        live = Registry().remove(name);
    }
    if (live)
        QSqlDatabase::removeDatabase(name);
}

// Removes the connections this thread opened when the thread ends.
struct ThreadConnections
{
    QStringList names;
    ~ThreadConnections()
    {
        for (const QString &name : names)
            RemoveConnection(name);
    }
};

thread_local ThreadConnections t_connections;

std::atomic<int> g_storeSerial { 0 };

} // namespace

CStoreConnection::CStoreConnection(const QString &name, const QString &path)
    : m_name(name)
    , m_path(path)
    , m_prefix(name + QLatin1Char('#') + QString::number(++g_storeSerial) + QLatin1Char('@'))
{ }

CStoreConnection::~CStoreConnection()
{
    QStringList mine;
    {
        QMutexLocker lock(&RegistryMutex());
        for (const QString &name : qAsConst(Registry())) {
            if (name.startsWith(m_prefix))
                mine.append(name);
        }
    }
    for (const QString &name : mine)
        RemoveConnection(name);
}

std::unique_ptr<CStoreConnection> CStoreConnection::InFolder(
    const QString &name, const QString &folder, const char *file)
{
    const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(file);
    return std::make_unique<CStoreConnection>(name, path);
}

void CStoreConnection::ExecAll(std::initializer_list<const char *> statements)
{
    QMutexLocker sql(&m_statementLock);
    QSqlQuery q(Database());
    for (const char *statement : statements)
        q.exec(QString::fromLatin1(statement));
}

QString CStoreConnection::ThreadConnectionName() const
{
    return m_prefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

bool CStoreConnection::Open(QString *error)
{
    m_tried = false;
    QSqlDatabase db = Database();
    m_tried = true;
    m_opened = db.isOpen();
    if (!m_opened && error) {
        *error = db.lastError().text();
        if (error->trimmed().isEmpty())
            *error = QStringLiteral("unable to open database file");
    }
    return m_opened;
}

QSqlDatabase CStoreConnection::Database()
{
    const QString name = ThreadConnectionName();
    {
        QMutexLocker lock(&RegistryMutex());
        if (Registry().contains(name))
            return QSqlDatabase::database(name, false);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    {
        QMutexLocker lock(&RegistryMutex());
        Registry().insert(name);
    }
    t_connections.names.append(name);
    // A store whose first open failed stays failed: its statements fail.
    if (!m_path.isEmpty() && (m_opened || !m_tried)) {
        // The file is the owner's alone before the driver first writes to
        // it; the driver gives its journals the same mode.
        CPrivateFile::Tighten(QFileInfo(m_path).absolutePath());
        CPrivateFile::Prepare(m_path);
        db.open();
    }
    return db;
}
