#include "CStoreConnection.h"

#include "CRecordIndexRebuild.h"
#include "platform/CPrivateFile.h"
#include "util/CWriteLogThread.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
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
// store's destruction removes each one, never both. Both live to the very
// end of the process: a thread may end while the process exits, after the
// statics were destroyed (a pooled worker is joined that late), and its
// connections are looked up then.
QMutex &RegistryMutex()
{
    static QMutex *const mutex = new QMutex;
    return *mutex;
}

QSet<QString> &Registry()
{
    static QSet<QString> *const names = new QSet<QString>;
    return *names;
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

// How long a statement waits for a lock another connection holds; a file
// still held after it counts as busy.
const int kBusyWaitMs = 5000;

// The files checked when they are opened: the tables each must hold, and
// what fills a new file when a damaged one was set aside (none: the store
// stays without a database).
struct CheckedFile
{
    const char *file;
    std::initializer_list<const char *> tables;
    void (*rebuilt)(const QString &folder);
};

const CheckedFile kCheckedFiles[] = {
    { "users.db", { "Users" }, nullptr },
    { "devices.db", { "Devices", "Groups" }, nullptr },
    { "storage.db", { "ManualRecord", "Plan" }, &CRecordIndexRebuild::Start },
};

const CheckedFile *CheckOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const CheckedFile &checked : kCheckedFiles) {
        if (name == QLatin1String(checked.file))
            return &checked;
    }
    return nullptr;
}

const char kDamagedMark[] = ".damaged-";

// A copy set aside by an earlier run, beside the file's place.
QString DamagedCopyOf(const QString &path)
{
    const QFileInfo info(path);
    const QStringList copies = QDir(info.absolutePath())
                                   .entryList({ info.fileName() + QLatin1String(kDamagedMark) + QLatin1Char('*') },
                                       QDir::Files | QDir::Hidden, QDir::Name);
    return copies.isEmpty() ? QString() : copies.last();
}

// What the check of an open file found.
struct Verdict
{
    enum Kind {
        Whole, // whole, with every table
        Damaged, // the check ran and found faults, or SQLite calls the file no database
        Busy, // another connection held the file longer than the busy timeout
        Failed // the check could not run for another reason (input/output, memory)
    };
    Kind kind = Whole;
    QString text;
};

// A statement's failure: only SQLite's own word for a damaged file counts as
// damage; a lock held elsewhere is no fault of the file.
Verdict FailureOf(const QSqlError &error)
{
    Verdict verdict;
    verdict.text = error.text();
    // The primary result code; an extended one carries it in its low byte.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        verdict.kind = Verdict::Busy;
        break;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        verdict.kind = Verdict::Damaged;
        break;
    default:
        verdict.kind = Verdict::Failed;
        break;
    }
    return verdict;
}

Verdict Damaged(const QString &text)
{
    Verdict verdict;
    verdict.kind = Verdict::Damaged;
    verdict.text = text;
    return verdict;
}

// Checks the open file: whole and holding every table.
Verdict CheckOpenFile(const QSqlDatabase &db, std::initializer_list<const char *> tables)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return FailureOf(q.lastError());
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            return Damaged(line);
    }
    if (q.lastError().isValid())
        return FailureOf(q.lastError());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return FailureOf(q.lastError());
    QSet<QString> names;
    while (q.next())
        names.insert(q.value(0).toString());
    if (q.lastError().isValid())
        return FailureOf(q.lastError());
    for (const char *table : tables) {
        if (!names.contains(QLatin1String(table)))
            return Damaged(QStringLiteral("no table %1").arg(QLatin1String(table)));
    }
    return Verdict();
}

void LogStore(const QString &text)
{
    qCWarning(lcStores).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
}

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
    const CheckedFile *check = m_path.isEmpty() ? nullptr : CheckOf(m_path);
    const QString fileName = QFileInfo(m_path).fileName();
    const bool existed = check && QFileInfo::exists(m_path);
    if (check && !existed && !check->rebuilt) {
        // A damaged file of an earlier run was set aside and nothing took its
        // place: starting anew here would be the silent rebuild.
        const QString copy = DamagedCopyOf(m_path);
        if (!copy.isEmpty()) {
            m_tried = true;
            m_opened = false;
            m_damaged = true;
            const QString text = QStringLiteral("database %1 is missing and its damaged copy %2 is kept: restore the "
                                                "file, or remove the copy to start with an empty one")
                                     .arg(fileName, copy);
            LogStore(text);
            if (error)
                *error = text;
            return false;
        }
    }
    m_tried = false;
    Verdict verdict;
    QString openError;
    {
        QSqlDatabase db = Database();
        m_opened = db.isOpen();
        if (m_opened && existed)
            verdict = CheckOpenFile(db, check->tables);
        else if (!m_opened)
            openError = db.lastError().text();
    }
    m_tried = true;
    if (verdict.kind == Verdict::Busy || verdict.kind == Verdict::Failed) {
        // Nothing says the file is damaged: it stays where it is, for the
        // next start (or the program that holds it) to open.
        RemoveConnection(ThreadConnectionName());
        m_opened = false;
        m_busy = verdict.kind == Verdict::Busy;
        const QString text = m_busy
            ? QStringLiteral("database %1 is held by another program (%2): left as it is, not opened")
                  .arg(fileName, verdict.text)
            : QStringLiteral("database %1 could not be checked (%2): left as it is, not opened")
                  .arg(fileName, verdict.text);
        LogStore(text);
        if (error)
            *error = text;
        return false;
    }
    if (verdict.kind == Verdict::Damaged) {
        const QString &damage = verdict.text;
        RemoveConnection(ThreadConnectionName());
        const QString aside = SetAside();
        if (!aside.isEmpty() && check->rebuilt) {
            LogStore(QStringLiteral("database %1 is damaged (%2): kept as %3, made anew")
                         .arg(fileName, damage, QFileInfo(aside).fileName()));
            m_tried = false;
            m_opened = Database().isOpen();
            m_tried = true;
            if (m_opened) {
                m_madeAnew = true;
                check->rebuilt(QFileInfo(m_path).path());
            }
        } else {
            m_opened = false;
            m_damaged = true;
            const QString text = aside.isEmpty()
                ? QStringLiteral("database %1 is damaged (%2) and could not be set aside").arg(fileName, damage)
                : QStringLiteral("database %1 is damaged (%2): kept as %3")
                      .arg(fileName, damage, QFileInfo(aside).fileName());
            LogStore(text);
            if (error)
                *error = text;
            return false;
        }
    }
    if (!m_opened && error) {
        *error = openError;
        if (error->trimmed().isEmpty())
            *error = QStringLiteral("unable to open database file");
    }
    return m_opened;
}

QString CStoreConnection::SetAside()
{
    const QString base = m_path + QLatin1String(kDamagedMark)
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 1; QFileInfo::exists(target) || QFileInfo::exists(target + QLatin1String("-journal")); ++n)
        target = base + QLatin1Char('~') + QString::number(n);
    if (!QFile::rename(m_path, target))
        return QString();
    // A journal left beside the file belongs to it: a new file must not get it.
    for (const char *journal : { "-journal", "-wal", "-shm" }) {
        const QString from = m_path + QLatin1String(journal);
        if (QFileInfo::exists(from))
            QFile::rename(from, target + QLatin1String(journal));
    }
    return target;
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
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
