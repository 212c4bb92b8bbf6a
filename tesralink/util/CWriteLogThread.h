// The library's error log: one text file per run in "/ErrorLog/" of the
// application folder. Any thread queues a line with WriteLog and returns at
// once; the writer's own thread waits for lines and appends them in queue
// order, each ended by CR LF, opening the file only for a write. Every line
// queued before the writer is destroyed reaches the file. Never pass a
// password, key or token.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <memory>

template <typename T> class CSingletonHolder;

class CWriteLogThread : public QThread
{
public:
    static std::shared_ptr<CWriteLogThread> Instance();
    static void UnInstance();

    void WriteLog(const QString &text);
    // The file this writer appends to.
    QString FileName() const { return m_fileName; }

protected:
    void run() override;

private:
    friend class CSingletonHolder<CWriteLogThread>;
    CWriteLogThread();
    ~CWriteLogThread() override;
    CWriteLogThread(const CWriteLogThread &) = delete;
    CWriteLogThread &operator=(const CWriteLogThread &) = delete;

    void AppendToFile(const QStringList &lines);

    bool m_stop = false; // guarded by m_mutex
    QStringList m_queue;
    QString m_fileName;
    QMutex m_mutex;
    QWaitCondition m_wake;
};
