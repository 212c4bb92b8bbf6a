// The SQLite connection of one store. Qt refuses to use a connection on any
// thread but the one that opened it, and the stores are called from the host's
// threads, the loader and the module threads; so each thread gets its own
// connection to the same file, named "<name>#<store>@<thread>", opened on the
// thread's first statement. A thread's connection is removed when the thread
// ends or when the store is destroyed, whichever comes first.
//
// The database file is made with mode 0600 (an older file is tightened when
// it is opened) and its folder gets mode 0700.
//
// Statements of one store are serialised through StatementLock() so that two
// connections never wait on each other's write lock.
//
// The files of the users, devices and storage stores are checked by SQLite
// when they are opened: a file that was there must pass quick_check and hold
// the store's tables (SQLite takes an empty or cut file for a database). A
// damaged file is never made again silently: it is renamed aside to
// "<file>.damaged-<time>" (its journals with it) and an error-log line says
// what was found. The storage index, which the recordings on disk can fill
// again, then gets a new file (CRecordIndexRebuild); the users and devices
// stores stay without a database and report IsDamaged(), also in later runs
// while the damaged copy lies beside a missing file, so a damaged users.db
// never brings the first-run administrator back.
//
// Only what SQLite calls damaged is set aside: a check that runs and finds
// faults or missing tables, or a file SQLite calls corrupt or no database. A
// file another program holds locked for longer than the busy timeout (a
// shell or a backup in a write transaction) is busy: it stays where it is,
// the store has no database in this run and reports IsBusy(), and the next
// store made on it opens it normally once the other program lets go. Any
// other failure of the check leaves the file as it is too.
#pragma once

#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>

#include <initializer_list>
#include <memory>

class CStoreConnection
{
public:
    CStoreConnection(const QString &name, const QString &path);
    ~CStoreConnection();

    // The connection to "<folder>/<file>". Without a folder (nobody logged
    // in) it has no file: never one at the root.
    static std::unique_ptr<CStoreConnection> InFolder(const QString &name, const QString &folder, const char *file);

    // Opens the calling thread's connection; on failure returns false and the
    // driver's error text. Every later Database() call of a failed store gives
    // a connection whose statements fail.
    bool Open(QString *error);
    QSqlDatabase Database();
    // Runs statements whose failure is expected and ignored, such as a CREATE
    // TABLE on a file that has its tables already.
    void ExecAll(std::initializer_list<const char *> statements);
    bool IsOpen() const { return m_opened; }
    // The file was found damaged (or is missing beside a damaged copy): the
    // store has no database in this run.
    bool IsDamaged() const { return m_damaged; }
    // Another program held the file locked while it was checked: the store
    // has no database in this run; the file is as it was.
    bool IsBusy() const { return m_busy; }
    // The file was found damaged and made anew: the rebuild of its content
    // runs (CRecordIndexRebuild for the storage index).
    bool MadeAnew() const { return m_madeAnew; }
    QString Path() const { return m_path; }
    QRecursiveMutex &StatementLock() { return m_statementLock; }

private:
    CStoreConnection(const CStoreConnection &) = delete;
    CStoreConnection &operator=(const CStoreConnection &) = delete;

    QString ThreadConnectionName() const;
    // Renames the file and its journals aside; the new name of the file, or
    // empty when it could not be moved.
    QString SetAside();

    QString m_name;
    QString m_path;
    QString m_prefix;
    bool m_opened = false;
    bool m_tried = false;
    bool m_damaged = false;
    bool m_busy = false;
    bool m_madeAnew = false;
    QRecursiveMutex m_statementLock;
};
