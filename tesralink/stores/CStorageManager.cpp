#include "CStorageManager.h"

#include "CRecordIndexRebuild.h"
#include "CRecordSettingsStore.h"
#include "CStoreConnection.h"
#include "CStoreHolder.h"
#include "CStoreSession.h"
#include "RecordTag.h"
#include "util/AviLength.h"
#include "util/AviRepair.h"
#include "util/CMediaClock.h"
#include "util/CWriteLogThread.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/StreamLength.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

using Holder = CStoreHolder<CStorageManager>;

const char *const kCreateRecordTable
    = "CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,DevID INTEGER NOT NULL, Channel "
      "INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER NOT NULL, EndTime INTEGER NOT NULL, Type INTEGER NOT "
      "NULL, FileSize INTEGER NOT NULL, FileDriver VARCHAR(256) NOT NULL,FilePath VARCHAR(256) NOT NULL,Provider "
      "INTEGER NOT NULL)";

const char *const kCreatePlan
    = "CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,DaysOfWeek INTEGER NOT NULL, "
      "Begin INTEGER NOT NULL, End INTEGER NOT NULL, bDaysWeek INTEGER NOT NULL, bMon INTEGER NOT NULL, bTue INTEGER "
      "NOT NULL, bWedn INTEGER NOT NULL, bThur INTEGER NOT NULL, bFri INTEGER NOT NULL, bSat INTEGER NOT NULL, bSun "
      "INTEGER NOT NULL)";

const char *const kRecordSuffixes[] = { "avi", "h264", "h265" };

// Files one overwrite step deletes at most.
const int kFilesPerOverwrite = 10;

// Added to ManualRecord after its first layout: the id of the process that
// writes the row's file, 0 once the file is closed.
const char *const kAddOpenBy = "ALTER TABLE ManualRecord ADD COLUMN OpenBy INTEGER NOT NULL DEFAULT 0";
// Added after OpenBy: for a row that was open, the last row ID handed out
// when its file was closed (the rows begun before it closed); 0 for a row
// filed closed. Row IDs only grow, whatever the clock says.
const char *const kAddClosedAfter = "ALTER TABLE ManualRecord ADD COLUMN ClosedAfter INTEGER NOT NULL DEFAULT 0";
// The last row ID handed out.
const char *const kLastId = "COALESCE((SELECT seq FROM sqlite_sequence WHERE name='ManualRecord'),"
                            "(SELECT max(ID) FROM ManualRecord),0)";

std::atomic<uint64_t> g_storeSerial { 0 };

// A left-open recording this small holds no picture worth keeping.
const qint64 kSmallestRecording = 3000;

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool IsAvi(const QString &path)
{
    return path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
}

QString CleanFolder(const QString &path)
{
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

bool IsInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

void BindPlan(QSqlQuery &q, const Tesra_WndRecordSchedule &p)
{
    q.bindValue(QStringLiteral(":wnd"), p.Wnd);
    q.bindValue(QStringLiteral(":enable"), static_cast<int>(p.Enable));
    q.bindValue(QStringLiteral(":days"), static_cast<int>(p.DaysOfWeek));
    q.bindValue(QStringLiteral(":begin"), p.Begin);
    q.bindValue(QStringLiteral(":end"), p.End);
    q.bindValue(QStringLiteral(":every"), static_cast<int>(p.bDaysWeek));
    q.bindValue(QStringLiteral(":mon"), static_cast<int>(p.bMon));
    q.bindValue(QStringLiteral(":tue"), static_cast<int>(p.bTue));
    q.bindValue(QStringLiteral(":wed"), static_cast<int>(p.bWedn));
    q.bindValue(QStringLiteral(":thu"), static_cast<int>(p.bThur));
    q.bindValue(QStringLiteral(":fri"), static_cast<int>(p.bFri));
    q.bindValue(QStringLiteral(":sat"), static_cast<int>(p.bSat));
    q.bindValue(QStringLiteral(":sun"), static_cast<int>(p.bSun));
}

} // namespace

std::shared_ptr<CStorageManager> CStorageManager::Instance()
{
    return Holder::Instance([](std::shared_ptr<CStoreSession> session) { return new CStorageManager(session); });
}

void CStorageManager::UnInstance()
{
    Holder::UnInstance();
}

std::shared_ptr<CStorageManager> CStorageManager::Peek()
{
    return Holder::Peek();
}

CStorageManager::CStorageManager(std::shared_ptr<CStoreSession> session)
    : m_session(std::move(session))
    , m_serial(++g_storeSerial)
    , m_connection(CStoreConnection::InFolder(QStringLiteral("storage"), m_session->UserFolder(), "storage.db"))
{
    if (!m_connection->Open(&m_openError))
        return;
    createTable(0);
    createTable(2);
    recoverOpenRecordings();
    // Recordings of this account that no row names (their rows were
    // kept in memory when a run ended, or the index was busy all that run);
    // a rebuilt index gets them from its rebuild.
    if (!m_connection->MadeAnew())
        CRecordIndexRebuild::StartFiling(m_session->UserFolder(), m_serial);
}

CStorageManager::~CStorageManager()
{
    HeldNotes notes;
    QStringList unfiled;
    QStringList vanished;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        writeLeft();
        for (auto held = m_held.begin(); held != m_held.end();) {
            // A recording whose file is gone (its writer removed it empty) is
            // no row to keep, and its tag goes with it.
            if (!pathState(held->first).exists) {
                vanished.append(held->first);
                held = m_held.erase(held);
                continue;
            }
            unfiled.append(held->first);
            ++held;
        }
    }
    tell(notes);
    for (const QString &path : qAsConst(vanished))
        RecordTag::Remove(path);
    if (!unfiled.isEmpty())
        tellUnfiled(unfiled);
    if (m_connection->IsOpen())
        dropVanishedOpenRows();
    m_connection.reset();
}

QSqlDatabase CStorageManager::db()
{
    return m_connection->Database();
}

void CStorageManager::createTable(int type)
{
    QString statement;
    if (type == 0)
        statement = QString::fromLatin1(kCreateRecordTable).arg(QStringLiteral("ManualRecord"));
    else if (type == 1)
        statement = QString::fromLatin1(kCreateRecordTable).arg(QStringLiteral("TimeRecord"));
    else if (type == 2)
        statement = QString::fromLatin1(kCreatePlan);
    else
        return;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    // Fails on an existing file, whose table is there already.
    q.exec(statement);
    // Fail when the columns are there already.
    if (type == 0) {
        q.exec(QString::fromLatin1(kAddOpenBy));
        q.exec(QString::fromLatin1(kAddClosedAfter));
    }
}

// ---------------------------------------------------------------- disks

QVariant CStorageManager::pathValue(const QString &path)
{
    return hasOddBytes(path) ? QVariant(pathBytes(path)) : QVariant(path);
}

QString CStorageManager::pathText(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? pathFromBytes(value.toByteArray()) : value.toString();
}

QStringList CStorageManager::diskFolders(const std::list<std::string> &disks)
{
    QStringList folders;
    for (const std::string &disk : disks) {
        const QString folder = CleanFolder(pathFromBytes(QByteArray::fromStdString(disk)));
        if (!disk.empty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QStringList CStorageManager::configuredDisks()
{
    const auto settings = CRecordSettingsStore::Instance();
    QStringList disks = diskFolders(settings->Disks());
    for (const QString &disk : diskFolders(settings->ScheduleDisks())) {
        if (!disks.contains(disk))
            disks.append(disk);
    }
    return disks;
}

QString CStorageManager::diskOfPath(const QString &path, const QStringList &disks)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QString best;
    for (const QString &disk : disks) {
        const QString folder = CleanFolder(disk);
        if (IsInside(clean, folder) && folder.size() > best.size())
            best = folder;
    }
    return best;
}

bool CStorageManager::isRemovableRecording(const QString &path, const QStringList &disks)
{
    // The row's path itself must be the file: no link is followed.
    if (!pathState(path).file)
        return false;
    const QString suffix = QFileInfo(path).suffix();
    bool recording = false;
    for (const char *known : kRecordSuffixes)
        recording = recording || suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
    if (!recording)
        return false;
    // Where the file really is, folder links resolved, must be inside a disk.
    const QString real = realPath(path);
    for (const QString &disk : disks) {
        const QString realDisk = realPath(disk);
        if (!realDisk.isEmpty() && real != realDisk && IsInside(real, CleanFolder(realDisk)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- index

void CStorageManager::entryFromRow(const QSqlQuery &q, RecordFileEntry *e)
{
    *e = RecordFileEntry();
    e->wndNo = static_cast<uint8_t>(q.value(1).toInt());
    e->deviceId = q.value(2).toInt();
    e->channel = static_cast<uint8_t>(q.value(3).toInt());
    e->beginTime = static_cast<uint32_t>(q.value(5).toLongLong());
    e->endTime = static_cast<uint32_t>(q.value(6).toLongLong());
    e->recordType = static_cast<uint8_t>(q.value(7).toInt());
    e->fileSize = static_cast<uint32_t>(q.value(8).toLongLong());
    // Only a path that fits whole: a cut one would name another file.
    const QByteArray path = pathBytes(pathText(q.value(10)));
    if (size_t(path.size()) < sizeof(e->fileName))
        copyTextField(e->fileName, sizeof(e->fileName), path);
    e->vendorType = q.value(11).toInt();
}

bool CStorageManager::insertRecord(const RecordFileEntry *given, const QString &wholePath)
{
    if (!given)
        return false;
    const QString path = wholePath.isEmpty() ? fieldText(given->fileName, sizeof(given->fileName)) : wholePath;
    RecordFileEntry closed = *given;
    // The row spans the media written, not the wall clock from start to
    // stop: a clock set forward mid-recording, or a stream that stalled
    // before its stop, must not stretch it. A file closed from its frames
    // after a failed write (AviRepair) holds less than its header said.
    // A stream file's length is told by its frames' times.
    double seconds = 0;
    const bool avi = IsAvi(path);
    const bool repaired = avi && AviRepair::TakeMediaSeconds(path, &seconds);
    if (repaired || (avi ? AviLength::MediaSeconds(path, &seconds) : StreamLength::MediaSeconds(path, &seconds))) {
        const uint32_t mediaEnd = CMediaClock::EndAfter(closed.beginTime, seconds);
        if (mediaEnd < closed.endTime || !repaired)
            closed.endTime = mediaEnd;
    }
    const HeldRow row = rowOf(&closed, path, 0, nullptr);
    HeldNotes notes;
    bool filed = false;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        const auto held = m_held.find(path);
        if (held != m_held.end()) {
            // Its open row never reached the index, which still refuses
            // rows: the close takes its place.
            held->second = row;
        } else {
            filed = fileOrHold(row, &notes);
        }
    }
    tell(notes);
    return filed;
}

bool CStorageManager::openRecord(const RecordFileEntry *entry, const QString &path)
{
    if (!entry)
        return false;
    const HeldRow row = rowOf(entry, path, qint64(::getpid()), nullptr);
    HeldNotes notes;
    bool filed = false;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        filed = fileOrHold(row, &notes);
    }
    tell(notes);
    return filed;
}

bool CStorageManager::insertFoundRecord(
    const RecordFileEntry *entry, const QString &path, const QStringList &disks, bool overwritable)
{
    if (!entry)
        return false;
    HeldRow row = rowOf(entry, path, 0, &disks);
    if (!overwritable)
        row.disk.clear();
    HeldNotes notes;
    bool filed = false;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        filed = fileOrHold(row, &notes);
    }
    tell(notes);
    return filed;
}

bool CStorageManager::insertFoundRecordIfNew(
    const RecordFileEntry *entry, const QString &path, const QStringList &disks)
{
    if (!entry)
        return false;
    const HeldRow row = rowOf(entry, path, 0, &disks);
    HeldNotes notes;
    bool filed = false;
    {
        // Under the write lock: a recording that starts meanwhile has its row
        // before its tag is written.
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        bool known = m_held.count(path) > 0;
        if (!known) {
            QMutexLocker lock(&m_mutex);
            QMutexLocker sql(&m_connection->StatementLock());
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT 1 FROM ManualRecord WHERE FilePath=? LIMIT 1"));
            q.addBindValue(pathValue(path));
            // A failed look is no proof of absence.
            known = !q.exec() || q.next();
        }
        if (!known)
            filed = fileOrHold(row, &notes);
    }
    tell(notes);
    return filed;
}

bool CStorageManager::moveFoundRecord(
    const QString &path, const QStringList &formerPaths, int deviceId, int channel, const QStringList &disks)
{
    if (formerPaths.isEmpty())
        return false;
    QMutexLocker write(&m_writeMutex);
    if (m_held.count(path) > 0)
        return false;
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT 1 FROM ManualRecord WHERE FilePath=? LIMIT 1"));
    q.addBindValue(pathValue(path));
    if (!q.exec() || q.next())
        return false;
    const QString disk = diskOfPath(path, disks);
    // The row of a file the overwrite deleted, which the index would not
    // drop then, names no recording that moved: it is still to be dropped.
    QStringList left;
    for (const auto &row : m_left)
        left.append(QString::number(row.first));
    const QString notLeft = left.isEmpty() ? QString() : QStringLiteral(" AND ID NOT IN (%1)").arg(left.join(','));
    for (const QString &former : formerPaths) {
        // A file still there is another copy, and a recording being made
        // keeps its row; only a file that is gone has moved.
        if (former == path || m_held.count(former) > 0 || pathState(former).exists)
            continue;
        q.prepare(QStringLiteral("UPDATE ManualRecord SET FilePath=?,FileDriver=? WHERE FilePath=? AND DevID=? AND "
                                 "Channel=? AND OpenBy=0%1")
                      .arg(notLeft));
        q.addBindValue(pathValue(path));
        q.addBindValue(disk.isEmpty() ? QVariant(QStringLiteral("")) : pathValue(disk));
        q.addBindValue(pathValue(former));
        q.addBindValue(deviceId);
        q.addBindValue(channel);
        if (q.exec() && q.numRowsAffected() > 0) {
            qCInfo(lcStores).noquote() << "Recording found moved, its row follows it:" << former << "->" << path;
            return true;
        }
    }
    return false;
}

QStringList CStorageManager::recordPaths()
{
    QStringList paths;
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT FilePath FROM ManualRecord"))) {
        while (q.next())
            paths.append(pathText(q.value(0)));
    }
    return paths;
}

int CStorageManager::heldRecords()
{
    QMutexLocker write(&m_writeMutex);
    return int(m_held.size());
}

CStorageManager::HeldRow CStorageManager::rowOf(
    const RecordFileEntry *entry, const QString &path, qint64 openBy, const QStringList *disks) const
{
    HeldRow row;
    row.entry = *entry;
    row.path = path;
    row.openBy = openBy;
    row.disk = diskOfPath(path, disks ? *disks : configuredDisks());
    return row;
}

bool CStorageManager::fileRow(const HeldRow &row, QString *error, bool kept)
{
    const RecordFileEntry &entry = row.entry;
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    if (row.openBy == 0) {
        // The row written when the recording started gets the final values.
        q.prepare(QStringLiteral("UPDATE ManualRecord SET StartTime=?,EndTime=?,Type=?,FileSize=?,OpenBy=0,"
                                 "ClosedAfter=%1 WHERE FilePath=? AND OpenBy<>0")
                      .arg(QLatin1String(kLastId)));
        q.addBindValue(static_cast<qint64>(entry.beginTime));
        q.addBindValue(static_cast<qint64>(entry.endTime));
        q.addBindValue(static_cast<int>(entry.recordType));
        q.addBindValue(static_cast<qint64>(entry.fileSize));
        q.addBindValue(pathValue(row.path));
        // A failed close is never followed by a second row: the open one may
        // still be there.
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() > 0)
            return true;
    }
    if (row.openBy == 0 && kept) {
        // A path has one row: one filed meanwhile (from the recording's tag,
        // by another program of this installation) takes the close.
        q.prepare(QStringLiteral("UPDATE ManualRecord SET StartTime=?,EndTime=?,Type=?,FileSize=? WHERE FilePath=?"));
        q.addBindValue(static_cast<qint64>(entry.beginTime));
        q.addBindValue(static_cast<qint64>(entry.endTime));
        q.addBindValue(static_cast<int>(entry.recordType));
        q.addBindValue(static_cast<qint64>(entry.fileSize));
        q.addBindValue(pathValue(row.path));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() > 0)
            return true;
    }
    const QDate date = QDateTime::fromSecsSinceEpoch(entry.beginTime).date();
    q.prepare(
        QStringLiteral("INSERT INTO ManualRecord "
                       "(Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,FileDriver,FilePath,Provider,OpenBy)"
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
    q.addBindValue(static_cast<int>(entry.wndNo));
    q.addBindValue(entry.deviceId);
    q.addBindValue(static_cast<int>(entry.channel));
    q.addBindValue(date.year() * 10000 + date.month() * 100 + date.day());
    q.addBindValue(static_cast<qint64>(entry.beginTime));
    q.addBindValue(static_cast<qint64>(entry.endTime));
    q.addBindValue(static_cast<int>(entry.recordType));
    q.addBindValue(static_cast<qint64>(entry.fileSize));
    // Never NULL: the column is NOT NULL, and no disk is the empty text.
    q.addBindValue(row.disk.isEmpty() ? QVariant(QStringLiteral("")) : pathValue(row.disk));
    q.addBindValue(pathValue(row.path));
    q.addBindValue(entry.vendorType);
    q.addBindValue(row.openBy);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool CStorageManager::fileOrHold(const HeldRow &row, HeldNotes *notes)
{
    QString error;
    if (fileRow(row, &error)) {
        writeLeft();
        return true;
    }
    if (error.trimmed().isEmpty())
        error = QStringLiteral("the index takes no writes");
    qCWarning(lcStores).noquote() << "Recording not filed, kept until the index takes writes again:" << row.path
                                  << "(" + error + ")";
    m_held[row.path] = row;
    if (!m_holding) {
        m_holding = true;
        notes->heldError = error.toUtf8();
        CWriteLogThread::Instance()->WriteLog(
            QStringLiteral("storage index takes no writes (%1): recordings are kept until it does").arg(error));
    }
    return false;
}

void CStorageManager::fileHeld(HeldNotes *notes)
{
    if (m_held.empty())
        return;
    int filed = 0;
    for (auto it = m_held.begin(); it != m_held.end();) {
        QString error;
        // The first refusal ends the round: the index still takes nothing,
        // and a locked file would make each row wait.
        if (!fileRow(it->second, &error, true))
            break;
        it = m_held.erase(it);
        ++filed;
    }
    if (m_held.empty())
        writeLeft();
    if (m_held.empty() && m_holding) {
        m_holding = false;
        notes->filed = std::max(filed, 1);
        const QString text
            = QStringLiteral("storage index takes writes again: %1 kept recordings filed").arg(notes->filed);
        qCWarning(lcStores).noquote() << text;
        CWriteLogThread::Instance()->WriteLog(text);
    }
}

void CStorageManager::tellUnfiled(const QStringList &unfiled)
{
    // The next start files the recordings of the record folders and of the
    // folders noted for it from their tags; one that is in neither is
    // named, with its folder, to the log and the host.
    QStringList outside;
    if (CRecordIndexRebuild::NoteForNextStart(m_session->UserFolder(), unfiled, &outside)) {
        qCWarning(lcStores).noquote() << unfiled.size()
                                      << "recordings left unfiled: the next start files them from their tags";
        return;
    }
    int named = 0;
    for (const QString &folder : qAsConst(outside)) {
        QStringList names;
        for (const QString &path : unfiled) {
            if (path.startsWith(folder + QLatin1Char('/')) && path.indexOf(QLatin1Char('/'), folder.size() + 1) < 0)
                names.append(path.mid(folder.size() + 1));
        }
        const QString text = QStringLiteral("%1 recordings in %2 could not be indexed and a search will not find them: "
                                            "%3")
                                 .arg(names.size())
                                 .arg(folder, names.join(QLatin1String(", ")));
        qCWarning(lcStores).noquote() << text;
        named += names.size();
        const QByteArray utf8 = text.toUtf8();
        m_session->Notify(
            TESRA_EVENT_TEXT, TESRA_TEXT_FOR_OPERATOR, 0, 0, 0, reinterpret_cast<intptr_t>(utf8.constData()));
    }
    if (unfiled.size() > named)
        qCWarning(lcStores).noquote() << unfiled.size() - named
                                      << "other recordings left unfiled: the next start files them from their tags";
}

void CStorageManager::tell(const HeldNotes &notes)
{
    if (!notes.heldError.isEmpty())
        m_session->Notify(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_HELD, 0, 0, 0,
            reinterpret_cast<intptr_t>(notes.heldError.constData()));
    if (notes.filed > 0)
        m_session->Notify(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILED, 0, 0, notes.filed);
}

bool CStorageManager::growRecord(const QString &path, uint32_t endTime, uint32_t fileSizeKiB)
{
    HeldNotes notes;
    bool grown = false;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        const auto held = m_held.find(path);
        if (held != m_held.end()) {
            if (held->second.openBy != 0) {
                held->second.entry.endTime = endTime;
                held->second.entry.fileSize = fileSizeKiB;
            }
            grown = true;
        } else {
            QMutexLocker lock(&m_mutex);
            QMutexLocker sql(&m_connection->StatementLock());
            QSqlQuery q(db());
            q.prepare(QStringLiteral("UPDATE ManualRecord SET EndTime=?,FileSize=? WHERE FilePath=? AND OpenBy<>0"));
            q.addBindValue(static_cast<qint64>(endTime));
            q.addBindValue(static_cast<qint64>(fileSizeKiB));
            q.addBindValue(pathValue(path));
            grown = q.exec() && q.numRowsAffected() > 0;
        }
    }
    tell(notes);
    return grown;
}

void CStorageManager::dropVanishedOpenRows()
{
    std::vector<std::pair<qint64, QString>> open;
    {
        QMutexLocker lock(&m_mutex);
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT ID,FilePath FROM ManualRecord WHERE OpenBy=?"));
        q.addBindValue(qint64(::getpid()));
        if (!q.exec())
            return;
        while (q.next())
            open.emplace_back(q.value(0).toLongLong(), pathText(q.value(1)));
    }
    for (const auto &row : open) {
        if (pathState(row.second).file)
            continue;
        qCWarning(lcStores).noquote() << "Recording whose file is gone dropped from the index:" << row.second;
        RecordTag::Remove(row.second);
        QMutexLocker lock(&m_mutex);
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE FROM ManualRecord WHERE ID=?"));
        q.addBindValue(row.first);
        q.exec();
    }
}

int CStorageManager::recoverOpenRecordings()
{
    struct Left
    {
        qint64 id;
        QString path;
        QString disk;
        uint32_t begin;
        uint32_t end;
    };
    std::vector<Left> left;
    {
        QMutexLocker lock(&m_mutex);
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral(
                "SELECT ID,FilePath,StartTime,EndTime,OpenBy,FileDriver FROM ManualRecord WHERE OpenBy<>0")))
            return 0;
        const qint64 self = ::getpid();
        while (q.next()) {
            // A program that still runs (the other one of the pair, on the
            // same user) still writes its recordings.
            const qint64 owner = q.value(4).toLongLong();
            if (owner == self || ProcessRuns(owner))
                continue;
            left.push_back({ q.value(0).toLongLong(), pathText(q.value(1)), pathText(q.value(5)),
                uint32_t(q.value(2).toLongLong()), uint32_t(q.value(3).toLongLong()) });
        }
    }
    int closed = 0;
    for (const Left &row : left)
        closed += closeLeftOpen(row.id, row.path, row.disk, row.begin, row.end) ? 1 : 0;
    return closed;
}

bool CStorageManager::closeLeftOpen(
    qint64 id, const QString &path, const QString &disk, uint32_t beginTime, uint32_t endTime)
{
    const auto drop = [&](const char *why) {
        qCWarning(lcStores).noquote() << "Unfinished recording dropped from the index," << why << path;
        QMutexLocker lock(&m_mutex);
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE FROM ManualRecord WHERE ID=?"));
        q.addBindValue(id);
        q.exec();
        return false;
    };
    const PathState state = pathState(path);
    if (!state.file) {
        // No tag outlives its recording.
        if (!state.exists)
            RecordTag::Remove(path);
        return drop("its file is gone:");
    }
    // A link in place of a folder below the disk (a window folder replaced
    // after a crash) leads elsewhere: nothing there is repaired or deleted.
    // Without a disk, the file's window folder is checked.
    const QString below = disk.isEmpty() ? QFileInfo(QFileInfo(path).path()).path() : disk;
    if (linkBelow(below, path))
        return drop("it lies behind a link:");
    // Another owner's since (another account or installation took it): the
    // recording and its tag are theirs, never repaired or removed from here.
    if (RecordTag::Tag tag; RecordTag::Read(path, &tag) && !RecordTag::IsOwn(tag, m_session->UserFolder()))
        return drop("its tag names another owner:");
    uint32_t end = std::max(endTime, beginTime);
    if (IsAvi(path)) {
        AviRepair::Result repaired;
        const bool playable = AviRepair::Close(path, &repaired);
        AviRepair::TakeMediaSeconds(path, nullptr);
        if (!playable) {
            if (pathState(path).size <= kSmallestRecording)
                removePath(path);
            // Not to be filed again at the next start.
            RecordTag::Remove(path);
            return drop("nothing playable in it:");
        }
        end = CMediaClock::EndAfter(beginTime, repaired.seconds);
    } else if (double seconds = 0; StreamLength::MediaSeconds(path, &seconds)) {
        // A stream file ends where its frames' times do.
        end = CMediaClock::EndAfter(beginTime, seconds);
    } else {
        // Without a frame that tells its time, it ran until it was last written.
        const qint64 written = state.modified;
        if (written > qint64(end))
            end = uint32_t(written);
    }
    const qint64 bytes = pathState(path).size;
    if (bytes <= kSmallestRecording) {
        removePath(path);
        RecordTag::Remove(path);
        return drop("it holds nothing:");
    }
    qCInfo(lcStores).noquote() << "Unfinished recording closed:" << path;
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE ManualRecord SET EndTime=?,FileSize=?,OpenBy=0,ClosedAfter=%1 WHERE ID=?")
                  .arg(QLatin1String(kLastId)));
    q.addBindValue(static_cast<qint64>(end));
    q.addBindValue(bytes / 1024);
    q.addBindValue(id);
    return q.exec();
}

int CStorageManager::queryRecords(
    QSqlQuery &q, std::list<RecordFileEntry> *list, const char *debugText, std::list<QString> *paths)
{
    if (!q.exec())
        return 0;
    while (q.next()) {
        RecordFileEntry entry;
        entryFromRow(q, &entry);
        const QString path = pathText(q.value(10));
        qCDebug(lcStores) << debugText << path;
        if (pathState(path, true).exists) {
            list->push_back(entry);
            if (paths)
                paths->push_back(path);
        }
    }
    return static_cast<int>(list->size());
}

int CStorageManager::queryRecordsOfChannel(int deviceId, int channel, int64_t begin, int64_t end,
    std::list<RecordFileEntry> *list, int type, std::list<QString> *paths)
{
    if (!list)
        return 0;
    QMutexLocker lock(&m_mutex);
    list->clear();
    if (paths)
        paths->clear();
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    if (type != 0)
        q.prepare(QStringLiteral("SELECT * FROM ManualRecord WHERE DevID==? AND Channel== ? AND StartTime<=? AND "
                                 "EndTime>=? AND OpenBy=0 AND Type == ?"));
    else
        q.prepare(QStringLiteral(
            "SELECT * FROM ManualRecord WHERE DevID==? AND Channel== ? AND StartTime<=? AND EndTime>=? AND OpenBy=0"));
    q.addBindValue(deviceId);
    q.addBindValue(channel);
    q.addBindValue(static_cast<qint64>(end));
    q.addBindValue(static_cast<qint64>(begin));
    if (type != 0)
        q.addBindValue(type);
    return queryRecords(q, list, "Record Search ", paths);
}

int CStorageManager::queryRecordsOfWindow(int wnd, int64_t begin, int64_t end, std::list<RecordFileEntry> *list)
{
    if (!list)
        return 0;
    QMutexLocker lock(&m_mutex);
    list->clear();
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT * FROM ManualRecord WHERE Wnd==? AND StartTime<=? AND EndTime>=? AND OpenBy=0"));
    q.addBindValue(wnd);
    q.addBindValue(static_cast<qint64>(end));
    q.addBindValue(static_cast<qint64>(begin));
    return queryRecords(q, list, "Record Search  2");
}

bool CStorageManager::queryRecordSpan(int deviceId, int channel, int64_t start, int64_t *begin, int64_t *end)
{
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT StartTime,EndTime FROM ManualRecord WHERE DevID == ? AND Channel == ? AND "
                             "StartTime == ? AND EndTime > ? AND OpenBy=0"));
    q.addBindValue(deviceId);
    q.addBindValue(channel);
    q.addBindValue(static_cast<qint64>(start));
    q.addBindValue(static_cast<qint64>(start));
    if (!q.exec() || !q.next())
        return false;
    if (begin)
        *begin = q.value(0).toLongLong();
    if (end)
        *end = q.value(1).toLongLong();
    return true;
}

QStringList CStorageManager::disksWithHeldRows()
{
    QMutexLocker write(&m_writeMutex);
    QStringList disks;
    for (const auto &held : m_held) {
        if (!held.second.disk.isEmpty() && !disks.contains(held.second.disk))
            disks.append(held.second.disk);
    }
    return disks;
}

bool CStorageManager::overwriteScope(
    const QStringList &disks, const QStringList &heldDisks, QString *where, QVariantList *values)
{
    // No disk: nothing may be overwritten.
    if (disks.isEmpty())
        return false;
    QStringList alternatives;
    for (int i = 0; i < disks.size(); ++i)
        alternatives.append(QStringLiteral("FileDriver = ?"));
    const QString type = overwriteTypes();
    const QString disksText = alternatives.join(QLatin1String(" or "));
    // Each disk keeps its newest recordings: the one filed last (open or
    // closed) and every one still open when it was filed. Those are the
    // recordings being made and those a full disk has just cut, known by
    // their rows, not by their times: a clock that was wrong when a file was
    // made must not make it newer or older than it is. The others go in the
    // order they were filed, and a disk with nothing else stays full.
    QSqlQuery newest(db());
    newest.prepare(QStringLiteral("select FileDriver, max(ID) from ManualRecord Where (%1) and %2 "
                                  "group by FileDriver")
                       .arg(disksText, type));
    for (const QString &disk : disks)
        newest.addBindValue(pathValue(disk));
    if (!newest.exec())
        return false;
    QStringList older;
    while (newest.next()) {
        // Rows kept in memory, which the index has yet to take, are newer
        // than every row it holds: they are the disk's newest, and every
        // closed row of the index may go.
        if (heldDisks.contains(pathText(newest.value(0)))) {
            older.append(QStringLiteral("(FileDriver = ?)"));
            *values << newest.value(0);
            continue;
        }
        older.append(QStringLiteral("(FileDriver = ? and ID < ? and ClosedAfter < ?)"));
        const qint64 last = newest.value(1).toLongLong();
        *values << newest.value(0) << last << last;
    }
    if (older.isEmpty())
        return false;
    *where = QStringLiteral("(%1) and OpenBy=0 and %2").arg(older.join(QLatin1String(" or ")), type);
    return true;
}

int CStorageManager::selectOldest(
    const QStringList &disks, std::list<RecordFileEntry> *list, QStringList *paths, qint64 after, QList<qint64> *ids)
{
    const QStringList heldDisks = disksWithHeldRows();
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QString where;
    QVariantList values;
    if (!overwriteScope(disks, heldDisks, &where, &values))
        return 0;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select * from ManualRecord Where %1 and ID > ? order by ID limit 0,10").arg(where));
    for (const QVariant &value : qAsConst(values))
        q.addBindValue(value);
    q.addBindValue(after);
    if (!q.exec())
        return 0;
    int count = 0;
    while (q.next()) {
        if (list) {
            RecordFileEntry entry;
            entryFromRow(q, &entry);
            list->push_back(entry);
        }
        if (paths)
            paths->append(pathText(q.value(10)));
        if (ids)
            ids->append(q.value(0).toLongLong());
        ++count;
    }
    return count;
}

qint64 CStorageManager::overwritableKiB(const QString &disk)
{
    const QStringList heldDisks = disksWithHeldRows();
    qint64 gone = 0;
    {
        QMutexLocker write(&m_writeMutex);
        for (const auto &left : m_left)
            gone += left.second.disk == disk ? left.second.kib : 0;
    }
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QString where;
    QVariantList values;
    if (!overwriteScope({ disk }, heldDisks, &where, &values))
        return 0;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select total(FileSize) from ManualRecord Where %1").arg(where));
    for (const QVariant &value : qAsConst(values))
        q.addBindValue(value);
    if (!q.exec() || !q.next())
        return 0;
    return std::max<qint64>(0, q.value(0).toLongLong() - gone);
}

int CStorageManager::queryOldestRecords(std::list<RecordFileEntry> *list, const std::list<std::string> &disks)
{
    return selectOldest(diskFolders(disks), list, nullptr);
}

bool CStorageManager::execOnPath(const QString &statement, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(statement);
    q.addBindValue(pathValue(path));
    return q.exec();
}

bool CStorageManager::dropRowsOf(const QString &path)
{
    return execOnPath(QStringLiteral("DELETE From ManualRecord WHERE FilePath=?"), path);
}

int CStorageManager::deleteRecordByPath(const QString &path)
{
    dropRowsOf(path);
    return 1;
}

void CStorageManager::deleteOpenRecord(const QString &path)
{
    {
        QMutexLocker write(&m_writeMutex);
        const auto held = m_held.find(path);
        if (held != m_held.end() && held->second.openBy != 0)
            m_held.erase(held);
    }
    RecordTag::Remove(path);
    execOnPath(QStringLiteral("DELETE From ManualRecord WHERE FilePath=? AND OpenBy<>0"), path);
}

int CStorageManager::keepFileOfRecord(const QString &path)
{
    return execOnPath(QStringLiteral("UPDATE ManualRecord SET FileDriver='' WHERE FilePath=?"), path) ? 1 : 0;
}

QStringList CStorageManager::pathsOnDisk(const QString &disk)
{
    QStringList paths;
    {
        QMutexLocker write(&m_writeMutex);
        for (const auto &held : m_held) {
            if (held.second.disk == disk)
                paths.append(held.first);
        }
    }
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT FilePath FROM ManualRecord WHERE FileDriver=?"));
    q.addBindValue(pathValue(disk));
    if (q.exec()) {
        while (q.next())
            paths.append(pathText(q.value(0)));
    }
    return paths;
}

QStringList CStorageManager::disksBeingWritten()
{
    HeldNotes notes;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
    }
    tell(notes);
    QStringList disks;
    {
        // A recording whose open row the index has yet to take writes too.
        QMutexLocker write(&m_writeMutex);
        for (const auto &held : m_held) {
            if (held.second.openBy != 0 && !held.second.disk.isEmpty() && !disks.contains(held.second.disk))
                disks.append(held.second.disk);
        }
    }
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT DISTINCT FileDriver FROM ManualRecord WHERE OpenBy<>0 AND FileDriver<>''")))
        return disks;
    while (q.next()) {
        const QString disk = pathText(q.value(0));
        if (!disks.contains(disk))
            disks.append(disk);
    }
    return disks;
}

int CStorageManager::removeFile(int *left)
{
    return removeFile(diskFolders(CRecordSettingsStore::Instance()->RecordingDisks(m_session->ClientType())), left);
}

int CStorageManager::countOverwritable(const QStringList &disks)
{
    if (disks.isEmpty())
        return 0;
    QStringList alternatives;
    for (int i = 0; i < disks.size(); ++i)
        alternatives.append(QStringLiteral("FileDriver = ?"));
    // Rows of files already gone, which the index has yet to drop, are none.
    int gone = 0;
    {
        QMutexLocker write(&m_writeMutex);
        for (const auto &left : m_left)
            gone += disks.contains(left.second.disk) ? 1 : 0;
    }
    QMutexLocker lock(&m_mutex);
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("select count(*) from ManualRecord Where (%1) and %2")
                  .arg(alternatives.join(QLatin1String(" or ")), overwriteTypes()));
    for (const QString &disk : disks)
        q.addBindValue(pathValue(disk));
    return q.exec() && q.next() ? std::max(0, q.value(0).toInt() - gone) : 0;
}

QString CStorageManager::overwriteTypes() const
{
    // The schedule program overwrites every recording but the manual ones,
    // the main program only its manual ones.
    return m_session->ClientType() == 1 ? QStringLiteral("Type <> 4") : QStringLiteral("Type = 4");
}

int CStorageManager::removeFile(const QStringList &disks, int *left)
{
    // Every row looked at leaves the selection (deleted, or kept off it), so
    // files that cannot go never hold up the next oldest ones; the step goes
    // on past the rows it looked at. A row the index refused to drop or keep
    // off stays off every later step in memory (m_left): a file deleted is
    // never looked for again.
    HeldNotes notes;
    std::set<qint64> passed;
    {
        QMutexLocker write(&m_writeMutex);
        fileHeld(&notes);
        for (const auto &row : m_left)
            passed.insert(row.first);
    }
    tell(notes);
    int removed = 0;
    qint64 after = 0;
    const QString owner = m_session->UserFolder();
    // What the step deleted on each disk, for its log line.
    struct Freed
    {
        int files = 0;
        qint64 kib = 0;
    };
    std::map<QString, Freed> freed;
    std::list<RecordFileEntry> entries;
    QStringList paths;
    QList<qint64> ids;
    while (removed < kFilesPerOverwrite && selectOldest(disks, &entries, &paths, after, &ids) > 0) {
        auto entry = entries.cbegin();
        for (int i = 0; i < paths.size() && removed < kFilesPerOverwrite; ++i, ++entry) {
            const QString &path = paths[i];
            after = ids[i];
            if (passed.count(after))
                continue;
            const LeftRow row { diskOfPath(path, disks), entry->fileSize, false };
            if (!pathState(path).exists) {
                qCDebug(lcStores) << "RemoveFile()"
                                  << "Files is not Exists." << path;
                RecordTag::Remove(path);
                if (!dropRowsOf(path))
                    leaveRow(after, row);
            } else if (!isRemovableRecording(path, disks)) {
                // Not a recording of these disks: the file stays, and so that
                // the next step is not stuck on it, its row goes.
                qCDebug(lcStores) << "RemoveFile()"
                                  << "Not a recording file of the disks, kept." << path;
                if (!dropRowsOf(path))
                    leaveRow(after, row);
            } else if (RecordTag::Tag tag; RecordTag::Read(path, &tag) && !RecordTag::IsOwn(tag, owner)) {
                // Its tag names another owner (a row copied with this
                // application folder, or filed from another machine's
                // index): the recording is theirs, not this index's.
                qCWarning(lcStores).noquote()
                    << "Overwrite keeps a recording another owner tagged and drops its row from this index:" << path
                    << "(" + RecordTag::OwnerText(tag) + ")";
                if (!dropRowsOf(path))
                    leaveRow(after, row);
            } else if (removePath(path)) {
                qCDebug(lcStores) << "RemoveFile()"
                                  << "Files is Exists." << path;
                RecordTag::Remove(path);
                if (!dropRowsOf(path))
                    leaveRow(after, row);
                ++removed;
                Freed &disk = freed[row.disk];
                ++disk.files;
                disk.kib += row.kib;
            } else {
                // The file stays (it is read-only, in use, or its disk is):
                // its row stays for search and playback, off the overwrite.
                qCDebug(lcStores) << "RemoveFile()"
                                  << "File cannot be deleted, kept." << path;
                if (keepFileOfRecord(path) == 0)
                    leaveRow(after, { row.disk, row.kib, true });
            }
        }
        entries.clear();
        paths.clear();
        ids.clear();
    }
    if (removed > 0) {
        QStringList parts;
        for (const auto &disk : freed) {
            parts.append(QStringLiteral("%1 recordings (%2 MiB) on %3")
                             .arg(disk.second.files)
                             .arg(QString::number(double(disk.second.kib) / 1024, 'f', 1), disk.first));
        }
        qCInfo(lcStores).noquote() << "Overwrite deleted this account's oldest recordings for room:"
                                   << parts.join(QLatin1String(", "));
    }
    if (left)
        *left = countOverwritable(disks);
    return removed;
}

void CStorageManager::leaveRow(qint64 id, const LeftRow &row)
{
    qCWarning(lcStores) << "The index takes no writes: row" << id << "stays off the overwrite until it can be written";
    QMutexLocker write(&m_writeMutex);
    m_left[id] = row;
}

void CStorageManager::writeLeft()
{
    for (auto it = m_left.begin(); it != m_left.end();) {
        QMutexLocker lock(&m_mutex);
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(it->second.keep ? QStringLiteral("UPDATE ManualRecord SET FileDriver='' WHERE ID=?")
                                  : QStringLiteral("DELETE FROM ManualRecord WHERE ID=?"));
        q.addBindValue(it->first);
        // The first refusal ends the round, as for the kept rows.
        if (!q.exec())
            break;
        it = m_left.erase(it);
    }
}

// ---------------------------------------------------------------- plans

void CStorageManager::planFromRow(const QSqlQuery &q, Tesra_WndRecordSchedule *p)
{
    p->Wnd = q.value(0).toInt();
    p->Enable = q.value(1).toLongLong() != 0;
    p->DaysOfWeek = 1; // the stored value is not used by anything
    p->Begin = static_cast<int32_t>(q.value(3).toLongLong());
    p->End = static_cast<int32_t>(q.value(4).toLongLong());
    p->bDaysWeek = q.value(5).toLongLong() != 0;
    p->bMon = q.value(6).toLongLong() != 0;
    p->bTue = q.value(7).toLongLong() != 0;
    p->bWedn = q.value(8).toLongLong() != 0;
    p->bThur = q.value(9).toLongLong() != 0;
    p->bFri = q.value(10).toLongLong() != 0;
    p->bSat = q.value(11).toLongLong() != 0;
    p->bSun = q.value(12).toLongLong() != 0;
}

bool CStorageManager::insertPlan(const Tesra_WndRecordSchedule *plan)
{
    if (!plan)
        return false;
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral(
        "INSERT INTO Plan (Wnd,Enable,DaysOfWeek,Begin,End,bDaysWeek,bMon,bTue,bWedn,bThur,bFri,bSat,bSun)"
        "VALUES(:wnd,:enable,:days,:begin,:end,:every,:mon,:tue,:wed,:thu,:fri,:sat,:sun)"));
    BindPlan(q, *plan);
    return q.exec();
}

bool CStorageManager::updatePlan(const Tesra_WndRecordSchedule *plan)
{
    if (!plan)
        return false;
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        q.prepare(QStringLiteral("UPDATE Plan SET "
                                 "Enable=:enable,DaysOfWeek=:days,Begin=:begin,End=:end,bDaysWeek=:every,bMon=:mon,"
                                 "bTue=:tue,bWedn=:wed,bThur=:thu,bFri=:fri,bSat=:sat,bSun=:sun WHERE Wnd=:wnd"));
        BindPlan(q, *plan);
        ok = q.exec();
        // A plan kept in memory only (made while it was off) has no row yet.
        if (ok && q.numRowsAffected() == 0)
            ok = insertPlan(plan);
    }
    qCDebug(lcStores) << "updatePlan after   ==" << timer.elapsed();
    return ok;
}

bool CStorageManager::readAllPlans()
{
    std::vector<Tesra_WndRecordSchedule> rows;
    {
        QMutexLocker sql(&m_connection->StatementLock());
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT * FROM Plan")))
            return false;
        while (q.next()) {
            Tesra_WndRecordSchedule plan;
            std::memset(&plan, 0, sizeof(plan));
            planFromRow(q, &plan);
            rows.push_back(plan);
        }
    }
    const auto settings = CRecordSettingsStore::Instance();
    QMutexLocker lock(&settings->SettingsMutex());
    for (const Tesra_WndRecordSchedule &row : rows) {
        WndPlanEntry *entry = settings->FindOrAddPlan(row.Wnd);
        const int32_t unused = entry->plan.Unused;
        entry->plan = row;
        entry->plan.Unused = unused;
    }
    return true;
}

bool CStorageManager::getPlan(int wnd, Tesra_WndRecordSchedule *plan)
{
    QMutexLocker sql(&m_connection->StatementLock());
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT * FROM Plan WHERE Wnd=?"));
    q.addBindValue(wnd);
    const bool ok = q.exec();
    if (ok && plan && q.next())
        planFromRow(q, plan);
    return ok;
}
