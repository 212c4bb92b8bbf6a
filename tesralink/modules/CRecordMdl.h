// The record module: keeps local recording going without requests. Three
// workers: the disk worker chooses the recording disk and folder by free
// space (a pass a second, every 5 s while no disk is configured) and starts
// the others; the record worker checks the schedules every 2 s (window plans
// of the main program, the schedule database of the schedule program) and
// has live view start or stop recordings; the overwrite worker deletes the
// oldest recordings once when space runs short and overwriting is allowed,
// and when only the newest ones are left (which it never takes) reports the
// disk full: an error log line and MSG_NOTE_NO_DISK. It deletes nothing on a
// disk without room beyond the reserve that deleting every recording it may
// take would not give any (other files fill it): the host hears of such a
// disk once (TESRA_TEXT_RECORD_DISK_UNFREED, with what fills it: the
// recordings there that this account does not own and whose they are, or
// the recordings being made) until no disk is short of room. A
// disk pass that finds
// no disk with room beyond the reserve stops every recording and posts
// MSG_NOTE_NO_DISK; so does, once and without stopping what records, a pass
// whose disks all have room beyond the reserve but none the margin a new
// recording needs, which overwriting cannot give any of them (the log says
// why for each); a pass that finds the disks changed from one of these to
// the other tells the host and the log anew; the first pass that chooses a
// folder after that posts it with the state "room again", so the host hears
// of every change.
// It has no module number; its queue thread never runs.
//
// The workers share one stop flag and take no lock but the record settings'
// mutex, which they never hold while they ask live view for anything, post
// MSG_NOTE_NO_DISK or start a thread.
#pragma once

#include "CProcessBase.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CMyThread;

class CRecordMdl : public CProcessBase
{
public:
    explicit CRecordMdl(CProcessBase *parent);
    ~CRecordMdl() override;

    // Clears the stop flag and starts the disk worker unless it runs; a disk
    // without room is told to the host again.
    void startRecordThread();
    // Sets the stop flag and waits for the disk and record workers.
    void stopRecordThread();

    bool IsDiskWorkerRunning() const;
    bool IsRecordWorkerRunning() const;
    bool IsOverwriteWorkerRunning() const;
    // Waits for a running overwrite worker (its one deletion).
    void WaitOverwrite();
    // How often the disk worker started the overwrite worker.
    int OverwriteStarts() const { return m_overwriteStarts.load(); }

    // Mode 0: total size in GiB; mode 1: free space in MiB. False, and 0,
    // when the disk cannot be read; other modes give 0 and true.
    static bool GetDiskSpace(int *out, const QString &path, int mode);
    // The free MiB beyond the reserve at or below which a disk of this size is
    // short of room: 1024, or a tenth of a smaller disk (1024 when the size
    // is unknown).
    static int ShortMarginMiB(int64_t totalBytes);
    // Free MiB of the disk (0 when unreadable) minus the reserve.
    static int GetDiskMargin(const QString &disk, int reserveMiB);
    // A recording disk's room beyond the reserve, and the margin at or below
    // which it is short of room (ShortMarginMiB of its size). New recordings
    // go only to a disk with more than that; a short one is freed by the
    // overwrite worker first, when overwriting is on.
    struct DiskRoom
    {
        int marginMiB = 0;
        int floorMiB = 0;
        bool HasRoom() const { return marginMiB > 0; }
        bool Roomy() const { return marginMiB > floorMiB; }
    };
    static DiskRoom RoomOf(const QString &disk, int reserveMiB);
    // The folder new recordings go to on a disk.
    static QString RecordFolderOf(const QString &disk, int clientType);

    // One pass of the disk worker without its pause; the pause it asks for, in ms.
    int DiskPass();
    // The record worker's schedule check (every fourth pass, with a disk ready).
    void CheckSchedules();

    // MSG_LIVE_STOP_ALL_RECORD through live view.
    void StopAllRecord();
    // MSG_NOTE_NO_DISK for the dispatcher (a NoDiskNote state): no disk has
    // room, room again, or a full disk with nothing left to overwrite.
    // changed: the first such note since the last change or log-in;
    // marginOnly: no room for a new recording, though room beyond the reserve.
    void NotifyNoDisk(int state, bool changed, bool marginOnly = false);

private:
    // No disk of the pass (each short of room) takes a new recording, nor can
    // overwriting give one the room: the log and the error log say why for
    // each, once per such stretch (the caller tells the host).
    static bool NoDiskTakesRecordings(
        const std::vector<std::pair<QString, DiskRoom>> &disks, int reserveMiB, bool overwrite);
    // Tells the host of each disk of `unfreed` not told yet; a disk of
    // `disks` that is not among them may be told again later.
    void TellUnfreed(const QStringList &disks, const QStringList &unfreed);
    static void CheckDiskProcess(void *user);
    static void RecordProcess(void *user);
    static void OverwriteProcess(void *user);
    // Waits up to ms or until the stop flag is set; true when it is set.
    bool WaitStop(int ms);
    bool Stopping();

    std::unique_ptr<CMyThread> m_diskThread;
    std::unique_ptr<CMyThread> m_recordThread;
    std::unique_ptr<CMyThread> m_overwriteThread;
    QMutex m_stopMutex;
    QWaitCondition m_stopWake;
    bool m_stop = false; // guarded by m_stopMutex
    // The disk worker's own: a disk was in the list.
    bool m_seenDisk = false;
    // The disk worker's own: what the host was last told of the disks'
    // room, since a record folder was last chosen. A pass that finds them
    // otherwise tells the host anew; the pass that chooses a folder tells it
    // that there is room again.
    enum class NoRoom {
        None,
        BeyondReserve, // no disk has room beyond the reserve
        Margin, // room beyond it, but none the margin a new recording needs
    };
    NoRoom m_noRoom = NoRoom::None;
    // Set by startRecordThread (a log-in): the next pass forgets m_noRoom.
    std::atomic<bool> m_forgetNoRoom { false };
    // The disks the next overwrite step frees; empty: every recording disk.
    // Set by the disk pass only while the overwrite worker does not run, and
    // handed to it under m_overwriteMutex.
    QMutex m_overwriteMutex;
    QStringList m_overwriteDisks;
    // The disks that overwriting cannot free and the host heard of.
    QStringList m_toldUnfreed;
    std::atomic<int> m_overwriteStarts { 0 };
    // An overwrite found nothing it may take and said the disk is full;
    // cleared when one deletes again or no disk is short of room.
    std::atomic<bool> m_fullReported { false };
};
