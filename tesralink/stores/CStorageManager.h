// The local recording index and the window recording plans of the logged-in
// user, in "storage.db" of the user's folder.
//
// ManualRecord holds one row per recording file. A recording's row is written
// when it starts, with OpenBy set to the writing process's id, and closed
// (OpenBy 0) when the file is, ClosedAfter then taking the last row ID handed
// out; older files without those columns get them, 0 for all their rows.
// Its FileDriver column
// holds the recording disk (a folder) that is the longest prefix of the
// file's path, among the disks of the record settings; a file on no such
// disk gets an empty FileDriver and is never overwritten.
//
// removeFile, the overwrite step, deletes at most the ten oldest indexed files
// of the recording disks, and only regular recording files (.avi, .h264,
// .h265) whose real location is inside one of those disks: it never follows a
// link and never deletes a path just because a row names it. A recording
// whose tag names another owner (RecordTag::IsOwn) is never deleted, whatever
// row names it (an index copied with its application folder): its row leaves
// this index. A step that deletes writes one info line: how many recordings
// and how much room, on which disk. A file that
// cannot be deleted is passed over for the next oldest: its row stays, with
// an empty FileDriver, so it is never chosen again. Files go in the order
// their rows were filed (by ID), never by their times, which a wrong clock
// wrote. Each disk keeps its newest recordings whatever the overwrite needs:
// the one filed last and every one still open then (the recordings being
// made, and those that a full disk cut together); when only those are left,
// nothing is deleted. Rows kept in memory (below) are newer than every row
// of the index: on a disk with such rows, they are its newest, and every
// closed row of the index may go. A row the index refuses to drop once its
// file is deleted (or to keep off the overwrite) stays off every later step
// in memory and is written with the kept rows, when the index takes writes
// again.
//
// A row the index cannot take when it is written (the disk of the user's
// folder is full, or another program holds the file past the busy wait) is
// kept in memory, one per recording (its latest values), and filed by the
// next write or overwrite step that finds the index taking writes again, or
// at the store's end. The host hears of it once when rows start being kept
// (event (7, 2) with the error text) and once when all are filed (event
// (7, 3) with their number); both go to the log at warning level. A
// recording's close never adds a second row beside its open one: when the
// open row cannot be closed, the close is kept and retried. Rows still kept
// when the store ends are filed at the next start from the recordings' tags
// (RecordTag): the record folders are looked through, and the folders of the
// others (a host's own folder) are noted for it in the user's config.ini.
// When that note cannot be written either, the log and the host (event
// (7, 1)) are told which recordings a search will not find, and where they are.
//
// Plan holds each window's recording plan; readAllPlans fills the plans of
// CRecordSettingsStore.
#pragma once

#include "RecordFileEntry.h"
#include "TesraLink.h"

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

class CStoreConnection;
class CStoreSession;
template <typename T> class CSingletonHolder;
template <typename T> class CStoreHolder;
class QSqlQuery;

class CStorageManager : public QObject
{
    Q_OBJECT
    friend class CSingletonHolder<CStorageManager>;
    friend class CStoreHolder<CStorageManager>;

public:
    static std::shared_ptr<CStorageManager> Instance();
    static void UnInstance();
    static std::shared_ptr<CStorageManager> Peek();

    // The disk folder that is the longest prefix of the path (whole path
    // components only), or the empty text.
    static QString diskOfPath(const QString &path, const QStringList &disks);

    // Files a closed recording. The path is the whole path (the entry's name
    // field is only read when none is given). A row left open for the same
    // path (openRecord) is closed with these values instead of adding one.
    // An AVI file that AviRepair closed (its writer failed: the disk was
    // full) ends no later than its media.
    bool insertRecord(const RecordFileEntry *entry, const QString &path = QString());
    // Files a closed recording found on disk by the rebuild of the index, its
    // disk (FileDriver) among `disks`: the user's disks, which the rebuild
    // reads itself as it may run before the record settings are loaded. A
    // recording not proven this installation's is filed without a disk, so
    // the overwrite never deletes it.
    bool insertFoundRecord(
        const RecordFileEntry *entry, const QString &path, const QStringList &disks, bool overwritable = true);
    // The same for a recording that no row (filed or kept) names yet; false
    // when one does.
    bool insertFoundRecordIfNew(const RecordFileEntry *entry, const QString &path, const QStringList &disks);
    // A recording found at `path` that no row names yet, whose folder was moved
    // there: the row of one of `formerPaths` (the same recording where it lay
    // before) whose file is gone, of the same device and channel, is moved to
    // the path, its disk among `disks`; never the row of a file the overwrite
    // deleted. False when no such row is there.
    bool moveFoundRecord(
        const QString &path, const QStringList &formerPaths, int deviceId, int channel, const QStringList &disks);
    // The paths every row names.
    QStringList recordPaths();
    // Rows kept in memory that the index has yet to take.
    int heldRecords();
    // Tells this store from a later one of the same user.
    uint64_t serial() const { return m_serial; }
    // A recording that has started: its row is written at once and marked
    // open by this process, so a killed program leaves it to be closed by
    // recoverOpenRecordings. Open rows are in no search and no overwrite.
    bool openRecord(const RecordFileEntry *entry, const QString &path);
    // The open row of the path follows the file as it grows.
    bool growRecord(const QString &path, uint32_t endTime, uint32_t fileSizeKiB);
    // Takes out the open row of a recording that ended without a file worth keeping.
    void deleteOpenRecord(const QString &path);
    // Closes the recordings left open by a program that is no longer running:
    // an AVI file gets its index and header (AviRepair), its row the real end
    // time and size; a file that is gone, or holds nothing playable, loses
    // its row, and so does one whose tag names another owner (taken since),
    // which is left as it is. Runs when the index opens. Returns the rows
    // closed.
    int recoverOpenRecordings();
    // The files of the channel that overlap [begin, end] (both edges count)
    // and still exist; type 0 for any type. Returns the number listed.
    // The entries' name fields hold paths that fit them; `paths`, when given,
    // gets every listed row's whole path in the same order.
    int queryRecordsOfChannel(int deviceId, int channel, int64_t begin, int64_t end, std::list<RecordFileEntry> *list,
        int type, std::list<QString> *paths = nullptr);
    int queryRecordsOfWindow(int wnd, int64_t begin, int64_t end, std::list<RecordFileEntry> *list);
    bool queryRecordSpan(int deviceId, int channel, int64_t start, int64_t *begin, int64_t *end);
    // The ten oldest rows of the disks that this client type may overwrite
    // (manual files for the main program, all others for the schedule
    // program), the newest recordings of each disk left out (see removeFile).
    int queryOldestRecords(std::list<RecordFileEntry> *list, const std::list<std::string> &disks);
    int deleteRecordByPath(const QString &path);
    // Keeps the file of the row off every later overwrite (empty FileDriver).
    int keepFileOfRecord(const QString &path);
    // Returns the files deleted; `left`, when given, gets the rows of the
    // disks that this client type may overwrite still there after the step
    // (open ones included): with none deleted, the newest recordings kept.
    int removeFile(int *left = nullptr);
    // The same step on some of the recording disks alone (folders as
    // diskFolders gives them).
    int removeFile(const QStringList &disks, int *left = nullptr);
    // The KiB that overwriting could free on a disk (a folder as diskFolders
    // gives it): the sizes the rows give of every recording the overwrite
    // steps may still take there.
    qint64 overwritableKiB(const QString &disk);
    // The recordings the index files on a disk (a folder as diskFolders
    // gives it), open ones and those kept in memory included.
    QStringList pathsOnDisk(const QString &disk);
    // The disks (FileDriver) that files still being recorded lie on.
    QStringList disksBeingWritten();
    // Disk texts as the index names disks: clean folders, each once.
    static QStringList diskFolders(const std::list<std::string> &disks);
    // A path as the index holds it: its text, or its bytes (a blob) when it
    // holds a byte that is no UTF-8, which a text would come back replaced.
    // Every path is bound this way, so a look-up by path finds its row.
    static QVariant pathValue(const QString &path);
    static QString pathText(const QVariant &value);
    // 0 ManualRecord, 1 TimeRecord, 2 Plan.
    void createTable(int type);

    bool insertPlan(const Tesra_WndRecordSchedule *plan);
    // Writes the window's plan; a window without a row gets one, so a plan
    // first kept in memory only is stored once it changes.
    bool updatePlan(const Tesra_WndRecordSchedule *plan);
    bool readAllPlans();
    bool getPlan(int wnd, Tesra_WndRecordSchedule *plan);

private:
    explicit CStorageManager(std::shared_ptr<CStoreSession> session);
    ~CStorageManager() override;

    QSqlDatabase db();
    static QStringList configuredDisks();
    static void entryFromRow(const QSqlQuery &row, RecordFileEntry *entry);
    static void planFromRow(const QSqlQuery &row, Tesra_WndRecordSchedule *plan);
    // The disks of the rows kept in memory.
    QStringList disksWithHeldRows();
    // The condition (and its values) of the rows the overwrite may take on
    // the disks, their newest recordings left out; false when none may go.
    // Under m_mutex and the statement lock.
    bool overwriteScope(const QStringList &disks, const QStringList &heldDisks, QString *where, QVariantList *values);
    // Rows of the oldest-first overwrite selection after the row ID `after`:
    // entries, full paths and row IDs.
    int selectOldest(const QStringList &disks, std::list<RecordFileEntry> *list, QStringList *paths, qint64 after = 0,
        QList<qint64> *ids = nullptr);
    static bool isRemovableRecording(const QString &path, const QStringList &disks);
    // The type condition of the rows this client type may overwrite.
    QString overwriteTypes() const;
    int countOverwritable(const QStringList &disks);
    int queryRecords(
        QSqlQuery &q, std::list<RecordFileEntry> *list, const char *debugText, std::list<QString> *paths = nullptr);
    // Closes one open row; false when the row was dropped instead.
    bool closeLeftOpen(qint64 id, const QString &path, const QString &disk, uint32_t beginTime, uint32_t endTime);

    // One row to file: a closed one (openBy 0) closes the open row of its
    // path, or is added when there is none; an open one is added.
    struct HeldRow
    {
        RecordFileEntry entry;
        QString path;
        qint64 openBy = 0;
        QString disk;
    };
    // What the host hears once the write lock is let go.
    struct HeldNotes
    {
        QByteArray heldError; // rows started being kept
        int filed = 0; // every kept row is filed
    };
    HeldRow rowOf(const RecordFileEntry *entry, const QString &path, qint64 openBy, const QStringList *disks) const;
    // `kept`: a row kept before, which a closed row filed meanwhile from the
    // recording's tag (by the other program of the pair) may stand for.
    bool fileRow(const HeldRow &row, QString *error, bool kept = false);
    // Files the row, or keeps it when the index refuses it. Under m_writeMutex.
    bool fileOrHold(const HeldRow &row, HeldNotes *notes);
    // Files the kept rows while the index takes them. Under m_writeMutex.
    void fileHeld(HeldNotes *notes);
    void tell(const HeldNotes &notes);
    // At the store's end: says which kept rows the next start files, and
    // which recordings it will not find, and where they are.
    void tellUnfiled(const QStringList &unfiled);
    // The clean end: open rows of this process whose files are gone.
    void dropVanishedOpenRows();
    // Runs an index statement whose one value is a file path; false when it fails.
    bool execOnPath(const QString &statement, const QString &path);
    bool dropRowsOf(const QString &path);

    // A row of the overwrite that the index refused to write: dropped (its
    // file is gone or no recording), or kept off the overwrite (`keep`).
    struct LeftRow
    {
        QString disk;
        qint64 kib = 0; // the row's size, which the overwrite can no longer free
        bool keep = false;
    };
    void leaveRow(qint64 id, const LeftRow &row);
    // Writes the left rows while the index takes them. Under m_writeMutex.
    void writeLeft();

    std::shared_ptr<CStoreSession> m_session;
    const uint64_t m_serial;
    // Taken before m_mutex by every write of the recording rows.
    QMutex m_writeMutex;
    std::map<QString, HeldRow> m_held;
    bool m_holding = false;
    // By row ID; under m_writeMutex.
    std::map<qint64, LeftRow> m_left;
    QMutex m_mutex;
    QString m_openError;
    std::unique_ptr<CStoreConnection> m_connection;
};
