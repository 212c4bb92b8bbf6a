// The key Skedra/RunStatus of the program-wide config.ini, the only channel
// between Vistrel's record-plan page and a running Skedra:
//   2 started and past the single-instance check, not logged in yet
//   3 log-in failed, 4 logged in without the record right, 5 running
//   7 stop requested (written by Vistrel), 0 ended
// Every read is fresh, so a value the other program wrote is seen at once.
//
// Next to it Skedra/NoRecordReason says why a running Skedra records nothing
// (a NoRecordReason; 0 or absent while it can record). Skedra writes it at
// its log-in and when recording stops or goes on for lack of room, and
// clears it at its end; the record-plan page shows it with "running".
#pragma once

#include <QString>

#include <sys/types.h>

class CRunStatus
{
public:
    enum Value { Ended = 0, Started = 2, LoginFailed = 3, NoPower = 4, Running = 5, StopRequested = 7 };

    // Why a running Skedra records nothing.
    enum NoRecordReason {
        Records = 0,
        NoDiskChosen = 1, // no disk chosen in "Disk Set"
        OnlySystemVolume = 2, // none chosen, and the system volume, which cannot be, is the only one offered
        BelowReserve = 3, // no chosen disk has more free room than Skedra/DiskReserveSpace
    };

    // The program-wide config.ini of the application folder.
    static QString settingsPath();
    // The run status, and the reason in the same write.
    static bool write(const QString &path, int value, int reason = Records);
    static bool writeReason(const QString &path, int reason);
    // Absent key: fallback (the poll reads 5).
    static int read(const QString &path, int fallback);
};

// One pass of the status poll: reads the key only when the file changed
// since the last pass (a stat is far cheaper than parsing the whole file).
class CRunStatusReader
{
public:
    explicit CRunStatusReader(const QString &path);
    // The key's value, fallback 5.
    int poll();

private:
    QString m_path;
    QByteArray m_nativePath;
    bool m_known = false;
    int m_value = CRunStatus::Running;
    long long m_mtimeNs = 0;
    long long m_size = -1;
    ino_t m_inode = 0;
};
