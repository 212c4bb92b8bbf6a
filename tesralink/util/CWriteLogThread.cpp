#include "CWriteLogThread.h"

#include "CSingletonHolder.h"
#include "platform/CAppFolder.h"
#include "platform/CPrivateFile.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>

namespace {
CSingletonHolder<CWriteLogThread> g_holder;
const unsigned long kStopWaitMs = 10000;
} // namespace

std::shared_ptr<CWriteLogThread> CWriteLogThread::Instance()
{
    return g_holder.Get([] { return new CWriteLogThread; });
}

void CWriteLogThread::UnInstance()
{
    g_holder.Release();
}

CWriteLogThread::CWriteLogThread()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toLocalTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    const QString folder = CAppFolder::FilePath(QStringLiteral("ErrorLog"));
    CPrivateFile::MakeFolder(folder);
    m_fileName = folder + QStringLiteral("/Vistrel_Error_Log_") + stamp + QStringLiteral(".txt");
    CPrivateFile::Prepare(m_fileName);
    WriteLog(QStringLiteral("--------------------->Vistrel Error Info Start<----------------------"));
    start(QThread::InheritPriority);
}

CWriteLogThread::~CWriteLogThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    // The writer empties the queue before it ends; a disk that hangs holds
    // up the shut-down, but the thread is never left running.
    if (!wait(kStopWaitMs)) {
        qCWarning(lcCore) << "CWriteLogThread: the error log writer is slow to finish";
        wait();
    }
}

void CWriteLogThread::WriteLog(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_queue.append(text);
    m_wake.wakeAll();
}

void CWriteLogThread::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (m_queue.isEmpty()) {
            if (m_stop)
                return;
            // Only a new line or the stop request ends the wait.
            m_wake.wait(&m_mutex);
            continue;
        }
        QStringList lines;
        lines.swap(m_queue);
        lock.unlock();
        AppendToFile(lines);
        lock.relock();
    }
}

void CWriteLogThread::AppendToFile(const QStringList &lines)
{
    // Opened per batch, so a crash loses only what is still queued.
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    QByteArray data;
    for (const QString &line : lines)
        data += (line + QStringLiteral("\r\n")).toUtf8();
    file.write(data);
    file.close();
}
