#include "CStoreConnection.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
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
    if (!m_path.isEmpty() && (m_opened || !m_tried))
        db.open();
    return db;
}
