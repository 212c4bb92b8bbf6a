// Fills a storage index that was made anew (its file was damaged and set
// aside) from the recordings still on disk, so a local search finds them
// again.
//
// The rows that the set-aside copies still let read name their files
// whatever folder they lie in (a host's own folder of manual recordings
// among them), with their device, channel, window and type; each copy's
// folder of recordings is looked through for files its damage lost. Beside
// them the record folders are scanned: the user's saved record and alarm
// record paths and the record folders ("Records/Local Records",
// "Records/Skedra") of the recording disks (config.ini of the user's
// folder). A file no row names is known by where the library writes it:
//   "<folder>[/Motion|/Alarm]/Ch<n>_<device name>/<yyyyMMddhhmmss...>.<ext>",
//   the device named as its folder name gives it (safeFileName) among the
//   rows of devices.db; Motion and Alarm files are motion and alarm
//   recordings, as are those of the alarm record path; those of a
//   "Records/Skedra" folder are the schedule program's, of "Records/Local
//   Records" manual ones, elsewhere those of the client type;
//   "<folder>/<window + 1>/<yyyyMMddhhmmsszzz>.avi", a manual recording of
//   that live window; its folder names no device, so the row gets device
//   0 and channel 0: no channel's search lists it, but the overwrite of its
//   disk counts it.
// Its span runs from the time in its name to its last change. Files of
// devices no longer listed, links and recordings too small to keep are left
// out.
//
// The rows are filed in the order the old index filed them, and the files
// only the folders show by the times in their names, those dated after the
// present (a clock that ran ahead) first: the overwrite takes files in the
// order they were filed.
//
// A recording's tag (RecordTag) comes first: it gives device, channel,
// window and type, and a recording another account, machine or installation
// tagged is never filed. A file without a tag is filed as its folders tell, but without
// a disk, so that the overwrite, which deletes only what is proven this
// account's, passes it over.
//
// Start runs the scan on a worker once the storage store that opened the new
// file is made (it is called while the store is being made).
//
// StartFiling, run whenever the index opens, files the recordings of the
// record folders that this account of this installation tagged and that no
// row names: those whose rows a run could not write (the index's disk was
// full, or the file was busy) and kept in memory until it ended, and those of
// an earlier installation in this folder of this machine (a reinstall in
// place that kept the record disk, a config.ini lost or reset).
// Besides the record folders, it looks through the folders that a store noted
// when it ended with rows it could not file (NoteForNextStart) and forgets
// them once looked through.
// The filing at a start also removes this account's tags in those folders
// whose recordings have been gone a while and that no row names, and drops
// the rows of recordings another owner took since (their tags written anew
// after they were finished name another owner): the recordings stay.
// StartFilingFolder does the same for a folder set as a record folder.
// Either filing knows a recording that a folder moved elsewhere: a row whose
// file is gone, naming the same folder and file name and the same device and
// channel, follows the recording to its new place instead of a second row
// being added. Rows whose recordings are found nowhere stay as they are: their
// disk may only be away for a while (unmounted), and a search lists them again
// once it is back.
//
// The scans run one after the other on one worker. The host hears when the
// first of a spell of them begins and when the last has ended, with the
// rows they filed (event (7, TESRA_TEXT_RECORDS_FILING)): until then a local
// search may list only some of the recordings.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CStorageManager;

class CRecordIndexRebuild
{
public:
    // Scans the folder's recordings into its index on a worker.
    static void Start(const QString &userFolder);
    // Files this account's recordings that have no row, on a worker.
    // `serial`: the store that asks (CStorageManager::serial), the one filed into.
    static void StartFiling(const QString &userFolder, uint64_t serial);
    // Files, on a worker, this account's recordings that have no row in the
    // folder (and its sub-folders), a record folder just set.
    static void StartFilingFolder(const QString &folder);
    // The filing itself, on the calling thread: the rows added or moved. The
    // record folders are looked through, or those of `only` when it names any.
    static int FileUnindexed(
        CStorageManager &store, const QString &userFolder, int clientType, const QStringList &only = QStringList());
    // For rows a store could not file when it ended: notes the folders of the
    // recordings that no record folder holds (a host's own folder of manual
    // recordings), so that the next start's filing looks through them too.
    // `outside` gets those folders; false when they could not be noted (the
    // disk of the user's folder is full): the next start will not find them.
    static bool NoteForNextStart(const QString &userFolder, const QStringList &recordings, QStringList *outside);
    // Returns when no scan is running or queued (after the host heard that they ended).
    static void Wait();
    // The scan itself, on the calling thread: the rows added.
    static int Run(CStorageManager &store, const QString &userFolder, int clientType);
    // The recordings in the record folders of a disk that the account of the
    // user folder does not own, as its index and the tags agree, which its
    // overwrite never deletes: those another owner tagged (another account,
    // machine id, application folder or system), and those without a tag
    // that no row of the index files on the disk (`filed`).
    struct NotOwn
    {
        // Another owner's, which TakeNotOwn may take or delete.
        int tagged = 0;
        // Another owner's that a program is writing (CFileHold): left alone.
        int recording = 0;
        int untagged = 0;
        // Whose the tagged ones are, one text for each owner: how many, the
        // owner (RecordTag::OwnerText, and "being recorded now" for those
        // being written), the days they were made and their size.
        QStringList owners;
        int Count() const { return tagged + recording + untagged; }
        // The owners' texts and the untagged ones, for the operator.
        QString Text() const;
    };
    static NotOwn SurveyNotOwn(const QString &disk, const QString &userFolder, const QStringList &filed);
    // The recordings another owner tagged in the record folders of the disk
    // become the account's own (their tags then name it, this machine, seat
    // and installation, and a filing is queued that files them), or are
    // deleted with their tags and rows (`remove`). Either way their rows
    // leave the indexes of the installation's other accounts (a former owner
    // elsewhere drops them at its next start). Recordings without a tag
    // are left, and so are those a program is writing (by any installation,
    // machine or account; held, or written within the last minute) and, to
    // be taken, those whose names carry no start time (they could not be
    // filed): a warning line and the host (event (7, 1)) name them. The
    // number taken or deleted; TESRA_CLIENT_ERROR_NOT_SAVED when a tag could
    // not be written (the disk is full): those are not taken, and the host
    // hears why.
    static int TakeNotOwn(const QString &disk, const QString &userFolder, bool remove);
};
