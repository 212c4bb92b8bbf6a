// One running copy of a program per data folder (the application folder,
// see CAppFolder): a lock file "SystemObject_<application name>.lock" in that
// folder. Where the folder cannot be written, the lock goes to
// $XDG_RUNTIME_DIR, or to the temporary folder with the user id in its name,
// keyed by the data folder. A copy that died without unlocking (kill -9)
// leaves a stale lock, which the next start takes over.
//
// Another program may ask whether a copy runs (isHeld) without touching the
// lock: a lock file is held while the process it names lives and runs the
// program the file names, so the file a killed copy left (its process gone,
// or its id reused by another program) counts as free.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class CSingleInstance
{
public:
    explicit CSingleInstance(const QString &applicationName);
    ~CSingleInstance();

    // True when this process now holds the lock; false while another copy
    // runs. With a timeout it keeps trying that long (a copy that is ending).
    bool tryLock(int timeoutMs = 0);
    // Frees the lock for the next copy.
    void unlock();
    QString lockPath() const { return m_path; }
    // The pid in a lock file (0 when none can be read).
    static qint64 holderPid(const QString &lockPath);
    // Whether a live copy of the program holds its lock in this data folder.
    static bool isHeld(const QString &applicationName);
    static QString lockPathFor(const QString &applicationName);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
