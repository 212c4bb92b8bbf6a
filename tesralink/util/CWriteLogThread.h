// The library's error log: one text file per run in "/ErrorLog/" of the
// application folder. Any thread queues a line with WriteLog and returns at
// once; the writer's own thread appends the lines in queue order, each ended
// by CR LF, opening the file only for the write. Lines still queued when the
// writer is destroyed are dropped. Never pass a password, key or token.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CWriteLogThread : public QThread
{
public:
    static CWriteLogThread *Instance();
    static void UnInstance();

    void WriteLog(const QString &text);
    // The file this writer appends to.
    QString FileName() const { return m_fileName; }

protected:
    void run() override;

private:
    CWriteLogThread();
    ~CWriteLogThread() override;
    CWriteLogThread(const CWriteLogThread &) = delete;
    CWriteLogThread &operator=(const CWriteLogThread &) = delete;

    void AppendToFile(const QString &text);

    bool m_stop = false; // guarded by m_mutex
    QStringList m_queue;
    QString m_fileName;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::atomic<int> m_tid { 0 };
};
