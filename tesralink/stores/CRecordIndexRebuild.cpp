#include "CRecordIndexRebuild.h"

#include "CDeviceInfoManager.h"
#include "CStorageManager.h"
#include "CStoreSession.h"
#include "RecordFileEntry.h"
#include "RecordTag.h"
#include "TesraLink.h"
#include "platform/CAppFolder.h"
#include "platform/CFileHold.h"
#include "platform/CIniFile.h"
#include "platform/CWholeFile.h"
#include "util/AviLength.h"
#include "util/CLibSettings.h"
#include "util/CMediaClock.h"
#include "util/CRecordClock.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/StreamLength.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QUrl>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {

// The filings run one after the other on one worker, which tells the host
// when the first of a spell of them begins and when the last has ended: the
// two come in that order, from that thread alone.
QMutex g_runningMutex;
QWaitCondition g_idle;
std::deque<std::function<int()>> g_jobs;
bool g_working = false;
std::atomic<int> g_copyConnections { 0 };

// Recordings this small hold nothing worth keeping (the library deletes them
// instead of indexing them).
const qint64 kSmallestRecording = 3000;

// Record types as the library files them.
const int kAlarmRecord = 1;
const int kMotionRecord = 2;
const int kPlanRecord = 3;
const int kManualRecord = 4;

struct Device
{
    int id = 0;
    int vendor = 0;
};

// A recording to file, and whether its row in a set-aside copy was still
// open (its end then comes from the file).
struct Found
{
    QString path;
    RecordFileEntry entry;
    bool open = false;
    // Proven this account's, or filed so before: the overwrite may take it.
    bool overwritable = true;
};

bool IsRecordingFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("avi") || suffix == QLatin1String("h264") || suffix == QLatin1String("h265");
}

// The start time written in a recording's name, 0 when it has none.
uint32_t StartOfName(const QString &baseName)
{
    const QDateTime start = QDateTime::fromString(baseName.left(14), QStringLiteral("yyyyMMddhhmmss"));
    return start.isValid() && start.toSecsSinceEpoch() > 0 ? uint32_t(start.toSecsSinceEpoch()) : 0;
}

QString Clean(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Where a recording found on disk ends: its media's end, else its last change.
uint32_t EndOfFound(const QString &path, const PathState &state, uint32_t begin)
{
    double seconds = 0;
    const bool avi = QFileInfo(path).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
    if (avi ? AviLength::MediaSeconds(path, &seconds) : StreamLength::MediaSeconds(path, &seconds))
        return CMediaClock::EndAfter(begin, seconds);
    const qint64 changed = std::max<qint64>(0, state.modified);
    return std::max(begin, uint32_t(std::min<qint64>(changed, UINT32_MAX)));
}

// A tag is taken for one whose recording is gone only after this long: a
// recording that has just started may not have made its file yet.
const qint64 kOrphanTagSeconds = 600;

// Removes the file when it is a tag the account of the user folder owns, of
// a recording that is gone, which no row names, and has been so for a while;
// true when it did. Another account's or installation's tags are theirs.
bool RemoveOrphanTag(const QString &file, const PathState &state, const QSet<QString> &known, const QString &userFolder)
{
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    const QString name = file.mid(slash + 1);
    if (!state.file || name.size() <= 5 || !name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".tag")))
        return false;
    const QString recording = Clean(file.left(slash + 1) + name.mid(1, name.size() - 5));
    RecordTag::Tag tag;
    if (!IsRecordingFile(recording) || pathState(recording).exists || known.contains(recording)
        || state.modified > QDateTime::currentSecsSinceEpoch() - kOrphanTagSeconds || !RecordTag::Read(recording, &tag)
        || !RecordTag::IsOwn(tag, userFolder))
        return false;
    RecordTag::Remove(recording);
    qCInfo(lcStores).noquote() << "Tag of a recording that is gone removed:" << file;
    return true;
}

// A take writes a recording's tag anew a minute at least after the
// recording's last write (one written later is being recorded); the
// library's writer writes it at the recording's start, or at its end.
const qint64 kRetaggedAfterSeconds = 60;

// Whether the recording's tag was written anew after the recording was
// finished (it was taken) and names another owner than the account of the
// user folder. Only such tags are read: the filing at every start reads no
// tag of the recordings its rows name otherwise.
bool RetaggedForAnother(const QString &recording, const PathState &state, const QString &userFolder)
{
    const PathState tagState = pathState(RecordTag::PathOf(recording));
    RecordTag::Tag tag;
    return tagState.file && tagState.modified - state.modified >= kRetaggedAfterSeconds
        && RecordTag::Read(recording, &tag) && !RecordTag::IsOwn(tag, userFolder);
}

// The rows other accounts of this installation hold for recordings this
// account took or deleted: their indexes lose them, so that only the new
// owner lists them, and no former owner closes or repairs them as its own.
// An index another program holds past the busy wait keeps them: its next
// start drops the rows of recordings taken from it (RetaggedForAnother).
void DropFromOtherIndexes(const QStringList &recordings, const QString &userFolder)
{
    if (recordings.isEmpty())
        return;
    const QString own = Clean(userFolder);
    for (const char *kind : { "data/users", "data/cloudusers" }) {
        const QDir accounts(CAppFolder::FilePath(QLatin1String(kind)));
        for (const QString &name : accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString folder = Clean(accounts.filePath(name));
            const QString file = folder + QStringLiteral("/storage.db");
            if (folder == own || !pathState(file).file)
                continue;
            const QString connection = QStringLiteral("storage-former#%1").arg(++g_copyConnections);
            int dropped = 0;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(file);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
                if (db.open() && db.transaction()) {
                    QSqlQuery q(db);
                    q.prepare(QStringLiteral("DELETE FROM ManualRecord WHERE FilePath=?"));
                    for (const QString &path : recordings) {
                        q.addBindValue(CStorageManager::pathValue(path));
                        if (q.exec())
                            dropped += std::max(0, q.numRowsAffected());
                    }
                    q.finish();
                    if (!db.commit()) {
                        db.rollback();
                        dropped = 0;
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
            if (dropped > 0)
                qCInfo(lcStores).noquote()
                    << dropped << "rows of recordings this account took or deleted left the index of" << folder;
        }
    }
}

// What the recording's tag tells: device, channel, window and type.
void ApplyTag(const RecordTag::Tag &tag, RecordFileEntry *entry)
{
    entry->deviceId = tag.deviceId;
    entry->channel = uint8_t(tag.channel);
    entry->wndNo = uint8_t(tag.window);
    entry->vendorType = tag.vendorType;
    if (tag.recordType > 0 && tag.recordType < 256)
        entry->recordType = uint8_t(tag.recordType);
}

// What the user's config.ini tells of the recordings' folders.
struct Folders
{
    // Scanned with their sub-folders.
    QStringList roots;
    QString alarmRoot;
    // The recording disks, as the index names them.
    QStringList disks;
    // Folders outside those, noted for the next start's filing (see NoteForNextStart).
    QStringList noted;
};

// Where the folders holding recordings that a run could not file are noted.
const QString kNotedKey = QStringLiteral("Record/UnfiledFolders");

Folders FoldersOf(const QString &userFolder)
{
    const CIniFile ini(CLibSettings::ConfigPathIn(userFolder));
    Folders folders;
    const auto add = [&](const QString &path) {
        const QString clean = Clean(storagePath(path));
        if (!clean.isEmpty() && pathState(clean, true).folder && !folders.roots.contains(clean))
            folders.roots.append(clean);
    };
    add(ini.String(QStringLiteral("Path/RecordPath")));
    QString alarm = ini.String(QStringLiteral("Path/AlarmRecordPath"));
    if (alarm.isEmpty())
        alarm = userFolder + QStringLiteral("/AlarmRecord");
    folders.alarmRoot = Clean(storagePath(alarm));
    add(folders.alarmRoot);
    std::list<std::string> disks;
    for (const QString &disk : ini.StringList(QStringLiteral("Record/Disks")))
        disks.push_back(pathBytes(disk).toStdString());
    for (const QString &disk : ini.String(QStringLiteral("Skedra/DiskNo")).split(QLatin1Char(',')))
        disks.push_back(pathBytes(disk).toStdString());
    folders.disks = CStorageManager::diskFolders(disks);
    for (const QString &disk : qAsConst(folders.disks)) {
        add(disk + QStringLiteral("/Records/Local Records"));
        add(disk + QStringLiteral("/Records/Skedra"));
    }
    folders.noted = ini.StringList(kNotedKey);
    for (const QString &folder : qAsConst(folders.noted))
        add(folder);
    return folders;
}

bool IsBelow(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The rows that the index's set-aside copies still let read: the oldest copy
// first, each copy's rows in the order it filed them. Reading stops at the
// first damaged page of a copy.
std::vector<Found> RowsOfCopies(const QString &userFolder)
{
    std::vector<Found> rows;
    const QDir folder(userFolder);
    const QStringList copies
        = folder.entryList({ QStringLiteral("storage.db.damaged-*") }, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &copy : copies) {
        if (copy.endsWith(QLatin1String("-journal")) || copy.endsWith(QLatin1String("-wal"))
            || copy.endsWith(QLatin1String("-shm")))
            continue;
        const QString connection = QStringLiteral("storage-copy#%1").arg(++g_copyConnections);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            // The copy is read as it lies: no journal played back, nothing written.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            QUrl url = QUrl::fromLocalFile(folder.filePath(copy));
            url.setQuery(QStringLiteral("immutable=1"));
            db.setDatabaseName(url.toString(QUrl::FullyEncoded));
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("SELECT * FROM ManualRecord ORDER BY ID"))) {
                    const int openBy = q.record().indexOf(QStringLiteral("OpenBy"));
                    while (q.next()) {
                        Found row;
                        row.path = CStorageManager::pathText(q.value(10));
                        row.entry.wndNo = uint8_t(q.value(1).toInt());
                        row.entry.deviceId = q.value(2).toInt();
                        row.entry.channel = uint8_t(q.value(3).toInt());
                        row.entry.beginTime = uint32_t(q.value(5).toLongLong());
                        row.entry.endTime = uint32_t(q.value(6).toLongLong());
                        row.entry.recordType = uint8_t(q.value(7).toInt());
                        row.entry.vendorType = q.value(11).toInt();
                        row.open = openBy >= 0 && q.value(openBy).toLongLong() != 0;
                        // The library files whole paths only.
                        if (QDir::isAbsolutePath(row.path))
                            rows.push_back(row);
                    }
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return rows;
}

// A file no row names, known by where the library writes recordings.
bool FromLayout(const QString &path, const QHash<QString, Device> &devices, const Folders &folders, int clientType,
    RecordFileEntry *entry)
{
    static const QRegularExpression channelFolder(QStringLiteral("^Ch(\\d+)_(.*)$"));
    static const QRegularExpression windowFolder(QStringLiteral("^[1-9]\\d{0,2}$"));
    static const QRegularExpression windowFile(QStringLiteral("^\\d{17}$"));
    // Told by the names alone: a name that is no UTF-8 leaves Qt's folder
    // classes lost.
    const QFileInfo info(path);
    const QString parentPath = info.path();
    const QString parentName = QFileInfo(parentPath).fileName();
    const QRegularExpressionMatch channelMatch = channelFolder.match(parentName);
    if (channelMatch.hasMatch()) {
        const int channel = channelMatch.captured(1).toInt() - 1;
        const auto device = devices.constFind(channelMatch.captured(2));
        if (channel < 0 || channel > 255 || device == devices.constEnd())
            return false;
        const QString root = Clean(QFileInfo(parentPath).path());
        const QString aboveName = QFileInfo(root).fileName();
        int type = clientType == 1 ? kPlanRecord : kManualRecord;
        if (aboveName == QLatin1String("Motion"))
            type = kMotionRecord;
        else if (aboveName == QLatin1String("Alarm") || root == folders.alarmRoot)
            type = kAlarmRecord;
        else if (root.endsWith(QLatin1String("/Records/Skedra")))
            type = kPlanRecord;
        else if (root.endsWith(QLatin1String("/Records/Local Records")))
            type = kManualRecord;
        entry->deviceId = device->id;
        entry->vendorType = device->vendor;
        entry->channel = uint8_t(channel);
        entry->recordType = uint8_t(type);
    } else if (windowFolder.match(parentName).hasMatch() && parentName.toInt() <= TESRA_MAX_LIVE_WND
        && windowFile.match(info.completeBaseName()).hasMatch()
        && info.suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0) {
        // A live window's manual recording: the folder names the window only.
        entry->wndNo = uint8_t(parentName.toInt() - 1);
        entry->recordType = uint8_t(kManualRecord);
    } else {
        return false;
    }
    entry->beginTime = StartOfName(info.completeBaseName());
    return entry->beginTime != 0;
}

void TellFiling(int state, int filed)
{
    CStoreSession::Current()->Notify(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILING, 0, 0, state, filed);
}

void Work()
{
    QMutexLocker lock(&g_runningMutex);
    while (!g_jobs.empty()) {
        lock.unlock();
        TellFiling(1, 0);
        int filed = 0;
        lock.relock();
        while (!g_jobs.empty()) {
            const std::function<int()> job = std::move(g_jobs.front());
            g_jobs.pop_front();
            lock.unlock();
            filed += job();
            lock.relock();
        }
        lock.unlock();
        TellFiling(0, filed);
        lock.relock();
    }
    g_working = false;
    g_idle.wakeAll();
}

// Queues a filing; the job answers the rows it filed.
void Queue(std::function<int()> job)
{
    QMutexLocker lock(&g_runningMutex);
    g_jobs.push_back(std::move(job));
    if (!g_working) {
        g_working = true;
        QThreadPool::globalInstance()->start(&Work);
    }
}

} // namespace

void CRecordIndexRebuild::Start(const QString &userFolder)
{
    Queue([userFolder] {
        // Waits until the store that opened the new file is made.
        const std::shared_ptr<CStorageManager> store = CStorageManager::Peek();
        const auto session = CStoreSession::Current();
        if (!store || session->UserFolder() != userFolder)
            return 0;
        const int added = Run(*store, userFolder, session->ClientType());
        qCInfo(lcStores) << "storage index made anew:" << added << "recordings found on disk";
        return added;
    });
}

void CRecordIndexRebuild::StartFiling(const QString &userFolder, uint64_t serial)
{
    if (userFolder.isEmpty())
        return;
    Queue([userFolder, serial] {
        // Waits until the store that asked is made; a later one has its own filing.
        const std::shared_ptr<CStorageManager> store = CStorageManager::Peek();
        const auto session = CStoreSession::Current();
        if (!store || store->serial() != serial || session->UserFolder() != userFolder)
            return 0;
        const QStringList noted = FoldersOf(userFolder).noted;
        const int filed = FileUnindexed(*store, userFolder, session->ClientType());
        if (filed > 0)
            qCWarning(lcStores) << filed << "recordings of this account found without a row were filed";
        // Looked through: a folder away (its disk unmounted) stays noted. What
        // the index still refused is noted again when the store ends.
        if (!noted.isEmpty()) {
            QStringList away;
            for (const QString &folder : noted) {
                if (!pathState(Clean(storagePath(folder)), true).folder)
                    away.append(folder);
            }
            CIniFile ini(CLibSettings::ConfigPathIn(userFolder));
            away.isEmpty() ? ini.Remove(kNotedKey) : ini.SetStringList(kNotedKey, away);
        }
        return filed;
    });
}

int CRecordIndexRebuild::FileUnindexed(
    CStorageManager &store, const QString &userFolder, int clientType, const QStringList &only)
{
    const Folders folders = FoldersOf(userFolder);
    int filed = 0;
    QSet<QString> seen;
    // What the rows name: a recording a row names is passed over at once, and
    // one whose folder was moved is known by its folder and name.
    const QStringList named = store.recordPaths();
    const QSet<QString> known(named.cbegin(), named.cend());
    QMultiHash<QString, QString> byTail;
    for (const QString &path : named)
        byTail.insert(path.section(QLatin1Char('/'), -2), path);
    for (const QString &root : only.isEmpty() ? folders.roots : only) {
        for (const QString &file : filesIn(root, true)) {
            const PathState state = pathState(file);
            if (RemoveOrphanTag(file, state, known, userFolder))
                continue;
            // What a tag's save left when its program was killed.
            if (CWholeFile::IsLeftover(file.section(QLatin1Char('/'), -1), { QStringLiteral(".*.tag") })) {
                CWholeFile::RemoveLeftover(file);
                continue;
            }
            if (!state.file || !IsRecordingFile(file) || state.size <= kSmallestRecording)
                continue;
            const QString path = Clean(QFileInfo(file).absoluteFilePath());
            if (seen.contains(path))
                continue;
            seen.insert(path);
            if (known.contains(path)) {
                // Taken by another owner since: its row leaves this index.
                if (RetaggedForAnother(path, state, userFolder)) {
                    qCWarning(lcStores).noquote()
                        << "Recording another owner took leaves this account's index:" << path;
                    store.deleteRecordByPath(path);
                }
                continue;
            }
            // Only what this account of this installation wrote, as its tag
            // proves.
            RecordTag::Tag tag;
            if (!RecordTag::Read(path, &tag) || !RecordTag::IsOwn(tag, userFolder))
                continue;
            if (store.moveFoundRecord(path, byTail.values(path.section(QLatin1Char('/'), -2)), tag.deviceId,
                    tag.channel, folders.disks)) {
                ++filed;
                continue;
            }
            RecordFileEntry entry;
            ApplyTag(tag, &entry);
            if (entry.recordType == 0)
                entry.recordType = uint8_t(clientType == 1 ? kPlanRecord : kManualRecord);
            entry.beginTime = StartOfName(QFileInfo(path).completeBaseName());
            if (entry.beginTime == 0)
                continue;
            entry.endTime = EndOfFound(path, state, entry.beginTime);
            entry.fileSize = uint32_t(state.size / 1024);
            const QByteArray path8 = pathBytes(path);
            if (size_t(path8.size()) < sizeof(entry.fileName))
                std::memcpy(entry.fileName, path8.constData(), size_t(path8.size()));
            filed += store.insertFoundRecordIfNew(&entry, path, folders.disks) ? 1 : 0;
        }
    }
    return filed;
}

void CRecordIndexRebuild::StartFilingFolder(const QString &folder)
{
    const QString root = Clean(storagePath(folder));
    if (root.isEmpty())
        return;
    Queue([root] {
        const auto session = CStoreSession::Current();
        if (session->UserFolder().isEmpty() || !pathState(root, true).folder)
            return 0;
        const std::shared_ptr<CStorageManager> store = CStorageManager::Instance();
        const int filed = FileUnindexed(*store, session->UserFolder(), session->ClientType(), { root });
        if (filed > 0)
            qCWarning(lcStores).noquote() << filed << "recordings of this account filed from" << root;
        return filed;
    });
}

bool CRecordIndexRebuild::NoteForNextStart(
    const QString &userFolder, const QStringList &recordings, QStringList *outside)
{
    const Folders folders = FoldersOf(userFolder);
    QStringList noted = folders.noted;
    QStringList added;
    for (const QString &recording : recordings) {
        const QString path = Clean(recording);
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        const bool found = std::any_of(
            folders.roots.cbegin(), folders.roots.cend(), [&](const QString &root) { return IsBelow(path, root); });
        if (found || folder.isEmpty() || added.contains(folder))
            continue;
        added.append(folder);
        if (!noted.contains(folder))
            noted.append(folder);
    }
    if (outside)
        *outside = added;
    return added.isEmpty() || CIniFile(CLibSettings::ConfigPathIn(userFolder)).SetStringList(kNotedKey, noted);
}

void CRecordIndexRebuild::Wait()
{
    QMutexLocker lock(&g_runningMutex);
    while (g_working)
        g_idle.wait(&g_runningMutex);
}

int CRecordIndexRebuild::Run(CStorageManager &store, const QString &userFolder, int clientType)
{
    // Devices by the folder name their recordings get.
    QHash<QString, Device> devices;
    const auto deviceStore = CDeviceInfoManager::Instance();
    if (deviceStore->userFolder() == userFolder) {
        for (const Tesra_DeviceInfo &row : deviceStore->storedDevices()) {
            const QString name = safeFileName(fieldText(row.Name, sizeof(row.Name)));
            if (!devices.contains(name))
                devices.insert(name, { row.DeviceID, row.Vendor });
        }
    }
    const Folders folders = FoldersOf(userFolder);

    // The rows of the set-aside copies, by path, and the folders their files lie in.
    QHash<QString, Found> known;
    QStringList knownOrder;
    QStringList copyFolders;
    for (Found &row : RowsOfCopies(userFolder)) {
        row.path = Clean(QFileInfo(row.path).absoluteFilePath());
        if (known.contains(row.path))
            continue;
        knownOrder.append(row.path);
        const QString folder = QFileInfo(row.path).path();
        if (!copyFolders.contains(folder))
            copyFolders.append(folder);
        known.insert(row.path, row);
    }

    std::vector<Found> fromRows;
    std::vector<Found> fromFolders;
    QSet<QString> seen;
    const auto consider = [&](const QString &file) {
        const PathState state = pathState(file);
        if (!state.file || !IsRecordingFile(file) || state.size <= kSmallestRecording)
            return;
        const QString path = Clean(QFileInfo(file).absoluteFilePath());
        if (seen.contains(path))
            return;
        seen.insert(path);
        // Another account's, machine's or installation's recording is never
        // adopted.
        RecordTag::Tag tag;
        const bool tagged = RecordTag::Read(path, &tag);
        if (tagged && !RecordTag::IsOwn(tag, userFolder))
            return;
        const auto row = known.constFind(path);
        Found found;
        if (row != known.constEnd()) {
            found = *row;
            // A row left open has no end: the file ran until its media ends.
            if (found.open || found.entry.endTime < found.entry.beginTime)
                found.entry.endTime = EndOfFound(path, state, found.entry.beginTime);
        } else {
            // Without a tag, only where it lies tells what it is, and nothing
            // proves it this account's: filed, never overwritten.
            const bool laidOut = FromLayout(path, devices, folders, clientType, &found.entry);
            if (tagged) {
                ApplyTag(tag, &found.entry);
                found.entry.beginTime = StartOfName(QFileInfo(path).completeBaseName());
                if (found.entry.recordType == 0)
                    found.entry.recordType = uint8_t(clientType == 1 ? kPlanRecord : kManualRecord);
            } else if (!laidOut) {
                return;
            }
            if (found.entry.beginTime == 0)
                return;
            found.overwritable = tagged;
            found.entry.endTime = EndOfFound(path, state, found.entry.beginTime);
        }
        found.path = path;
        found.entry.fileSize = uint32_t(state.size / 1024);
        const QByteArray path8 = pathBytes(path);
        if (size_t(path8.size()) < sizeof(found.entry.fileName))
            std::memcpy(found.entry.fileName, path8.constData(), size_t(path8.size()));
        (row != known.constEnd() ? fromRows : fromFolders).push_back(found);
    };
    for (const QString &path : qAsConst(knownOrder))
        consider(path);
    // A copy's folders hold the files whose rows its damage lost.
    for (const QString &folder : qAsConst(copyFolders)) {
        for (const QString &file : filesIn(folder, false))
            consider(file);
    }
    for (const QString &root : folders.roots) {
        for (const QString &file : filesIn(root, true))
            consider(file);
    }

    // Filed in the order the old index filed them; the files only the
    // folders show go in by the times of their names, those after the
    // present first: they were made while the clock ran ahead.
    const int64_t now = CRecordClock::Now();
    const auto order = [now](const Found &found) {
        return std::make_pair(int64_t(found.entry.beginTime) > now ? 0 : 1, found.entry.beginTime);
    };
    std::stable_sort(fromFolders.begin(), fromFolders.end(),
        [&](const Found &a, const Found &b) { return order(a) != order(b) ? order(a) < order(b) : a.path < b.path; });
    int added = 0;
    size_t row = 0;
    size_t file = 0;
    while (row < fromRows.size() || file < fromFolders.size()) {
        const bool fileFirst
            = row == fromRows.size() || (file < fromFolders.size() && order(fromFolders[file]) < order(fromRows[row]));
        const Found &found = fileFirst ? fromFolders[file++] : fromRows[row++];
        added += store.insertFoundRecord(&found.entry, found.path, folders.disks, found.overwritable) ? 1 : 0;
    }
    return added;
}

namespace {

// The recordings in the record folders of a disk.
QStringList RecordingsOfDisk(const QString &disk)
{
    QStringList recordings;
    for (const char *records : { "/Records/Local Records", "/Records/Skedra" }) {
        const QString root = Clean(disk + QLatin1String(records));
        if (!pathState(root, true).folder)
            continue;
        for (const QString &file : filesIn(root, true)) {
            const PathState state = pathState(file);
            if (state.file && IsRecordingFile(file) && state.size > kSmallestRecording)
                recordings.append(Clean(file));
        }
    }
    return recordings;
}

QString SizeText(qint64 bytes)
{
    if (bytes >= qint64(1) << 30)
        return QStringLiteral("%1 GiB").arg(QString::number(double(bytes) / (qint64(1) << 30), 'f', 1));
    if (bytes >= 1 << 20)
        return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / (1 << 20), 'f', 1));
    return QStringLiteral("%1 KiB").arg(QString::number(double(bytes) / 1024, 'f', 1));
}

} // namespace

QString CRecordIndexRebuild::NotOwn::Text() const
{
    QStringList parts = owners;
    if (untagged > 0)
        parts.append(QStringLiteral("%1 without a tag (made before recordings were tagged, or by another program)")
                         .arg(untagged));
    return parts.join(QLatin1String("; "));
}

namespace {

// Whether a program (this one, another installation's, another machine's)
// holds the recording while it writes it.
bool BeingRecorded(const QString &file)
{
    return CFileHold::WhileUnheld(file, [] {}) == CFileHold::Use::Held;
}

} // namespace

CRecordIndexRebuild::NotOwn CRecordIndexRebuild::SurveyNotOwn(
    const QString &disk, const QString &userFolder, const QStringList &filed)
{
    struct Owner
    {
        int count = 0;
        uint32_t first = 0;
        uint32_t last = 0;
        qint64 bytes = 0;
    };
    QSet<QString> indexed;
    for (const QString &path : filed)
        indexed.insert(Clean(path));
    NotOwn survey;
    QStringList order;
    QHash<QString, Owner> owners;
    for (const QString &file : RecordingsOfDisk(disk)) {
        RecordTag::Tag tag;
        if (!RecordTag::Read(file, &tag)) {
            survey.untagged += indexed.contains(file) ? 0 : 1;
            continue;
        }
        if (RecordTag::IsOwn(tag, userFolder))
            continue;
        // Neither taken nor deleted while it is being made: told apart.
        const bool recording = BeingRecorded(file);
        ++(recording ? survey.recording : survey.tagged);
        QString owner = RecordTag::OwnerText(tag);
        if (recording)
            owner += QStringLiteral(", being recorded now");
        if (!owners.contains(owner))
            order.append(owner);
        Owner &group = owners[owner];
        const PathState state = pathState(file);
        uint32_t made = StartOfName(QFileInfo(file).completeBaseName());
        if (made == 0)
            made = uint32_t(std::max<qint64>(0, state.modified));
        group.first = group.count == 0 ? made : std::min(group.first, made);
        group.last = std::max(group.last, made);
        group.bytes += state.size;
        ++group.count;
    }
    const auto day
        = [](uint32_t time) { return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd")); };
    for (const QString &owner : qAsConst(order)) {
        const Owner &group = owners[owner];
        const QString days
            = day(group.first) == day(group.last) ? day(group.first) : day(group.first) + " to " + day(group.last);
        survey.owners.append(
            QStringLiteral("%1 of %2, made %3, %4").arg(group.count).arg(owner, days, SizeText(group.bytes)));
    }
    return survey;
}

int CRecordIndexRebuild::TakeNotOwn(const QString &disk, const QString &userFolder, bool remove)
{
    const QString folder = Clean(disk);
    if (folder.isEmpty() || userFolder.isEmpty())
        return 0;
    int done = 0;
    // What is left as it is, for the operator: one text for each recording.
    QStringList recording;
    QStringList unfileable;
    // Not taken: their tags could not be written, and why (the first reason).
    QStringList untaken;
    QString untakenWhy;
    // Taken or deleted: their rows move from the former owners' indexes.
    QStringList moved;
    for (const QString &file : RecordingsOfDisk(folder)) {
        RecordTag::Tag tag;
        if (!RecordTag::Read(file, &tag) || RecordTag::IsOwn(tag, userFolder))
            continue;
        const QString owner = RecordTag::OwnerText(tag);
        // Taken, it would be filed by the start its name tells: one that
        // tells none could be neither searched nor overwritten, and would
        // drop out of this remedy too. It stays another owner's.
        if (!remove && StartOfName(QFileInfo(file).completeBaseName()) == 0) {
            qCWarning(lcStores).noquote()
                << "Recording of" << owner
                << "not taken: its name carries no start time, so it could not be filed (delete it or move it by "
                   "hand):"
                << file;
            unfileable.append(file);
            continue;
        }
        bool acted = false;
        // Held alone meanwhile: a program that starts writing it waits.
        const CFileHold::Use use = CFileHold::WhileUnheld(file, [&] {
            if (remove) {
                if (!removePath(file)) {
                    qCWarning(lcStores).noquote() << "Recording of" << owner << "could not be deleted:" << file;
                    return;
                }
                RecordTag::Remove(file);
                if (const std::shared_ptr<CStorageManager> store = CStorageManager::Peek())
                    store->deleteRecordByPath(file);
                qCInfo(lcStores).noquote() << "Recording of" << owner << "deleted by the operator:" << file;
            } else {
                // What the recording is stays; whose it is becomes this
                // account's (the session's, whose folder is the user folder).
                RecordTag::Tag own = tag;
                own.account.clear();
                own.accountId.clear();
                own.installation.clear();
                own.machine.clear();
                own.seat.clear();
                own.host.clear();
                QString why;
                if (!RecordTag::Write(file, own, &why)) {
                    qCWarning(lcStores).noquote()
                        << "Recording of" << owner << "could not be taken, its tag not written:" << file << "-" << why;
                    untaken.append(file);
                    if (untakenWhy.isEmpty())
                        untakenWhy = why;
                    return;
                }
                qCInfo(lcStores).noquote() << "Recording of" << owner << "taken as this account's own:" << file;
            }
            acted = true;
        });
        if (use == CFileHold::Use::Held) {
            qCInfo(lcStores).noquote() << "Recording of" << owner << "is being recorded, left as it is:" << file;
            recording.append(file);
        }
        done += acted ? 1 : 0;
        if (acted)
            moved.append(file);
    }
    DropFromOtherIndexes(moved, userFolder);
    if (done > 0 && !remove) {
        StartFilingFolder(folder + QStringLiteral("/Records/Local Records"));
        StartFilingFolder(folder + QStringLiteral("/Records/Skedra"));
    }
    if (!recording.isEmpty() || !unfileable.isEmpty() || !untaken.isEmpty()) {
        QStringList parts;
        // They stay another owner's as their tags say (the account's own
        // perhaps, which only the tags could tell): nothing is deleted.
        if (!untaken.isEmpty())
            parts.append(QStringLiteral("%1 not taken, as their tags could not be written (%2), so they stay as they "
                                        "are and nothing was deleted: make room on the disk and take them again (%3)")
                             .arg(untaken.size())
                             .arg(untakenWhy, untaken.join(", ")));
        if (!recording.isEmpty())
            parts.append(QStringLiteral("%1 being recorded now (%2)").arg(recording.size()).arg(recording.join(", ")));
        if (!unfileable.isEmpty())
            parts.append(QStringLiteral("%1 whose names carry no start time, which could not be filed: delete them, "
                                        "or move them by hand (%2)")
                             .arg(unfileable.size())
                             .arg(unfileable.join(", ")));
        const QString text = QStringLiteral("Recordings of other owners on %1 left as they are: %2")
                                 .arg(folder, parts.join(QLatin1String("; ")));
        qCWarning(lcStores).noquote() << text;
        const QByteArray utf8 = text.toUtf8();
        CStoreSession::Current()->Notify(
            TESRA_EVENT_TEXT, TESRA_TEXT_FOR_OPERATOR, 0, 0, 0, reinterpret_cast<intptr_t>(utf8.constData()), 0, 0);
    }
    // A take that failed is told as such, never as a take of none.
    return untaken.isEmpty() ? done : TESRA_CLIENT_ERROR_NOT_SAVED;
}
