#include "CWriteLogThread.h"

#include "platform/CAppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <sys/syscall.h>
#include <unistd.h>

namespace {
QMutex g_instanceMutex;
CWriteLogThread *g_instance = nullptr;
const unsigned long kIdleMs = 1000;
const unsigned long kStopWaitMs = 10000;
} // namespace

CWriteLogThread *CWriteLogThread::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = new CWriteLogThread;
    return g_instance;
}

void CWriteLogThread::UnInstance()
{
    CWriteLogThread *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
}

CWriteLogThread::CWriteLogThread()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toLocalTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    const QString folder = CAppFolder::FilePath(QStringLiteral("ErrorLog"));
    QDir().mkpath(folder);
    m_fileName = folder + QStringLiteral("/Vistrel_Error_Log_") + stamp + QStringLiteral(".txt");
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
    if (!wait(kStopWaitMs)) {
        quit();
        wait();
    }
    // The thread has finished its run but may still be on its way out of the
    // system; callers that shut the library down expect it gone.
    const int tid = m_tid.load();
    for (int i = 0; tid > 0 && i < 200 && QFile::exists(QStringLiteral("/proc/self/task/%1").arg(tid)); ++i)
        QThread::msleep(1);
}

void CWriteLogThread::WriteLog(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_queue.append(text);
    m_wake.wakeAll();
}

void CWriteLogThread::run()
{
    m_tid = static_cast<int>(syscall(SYS_gettid));
    for (;;) {
        QString text;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop)
                return;
            if (m_queue.isEmpty()) {
                // A new line or the stop request ends the wait early.
                m_wake.wait(&m_mutex, kIdleMs);
                continue;
            }
            text = m_queue.takeFirst();
        }
        AppendToFile(text);
    }
}

void CWriteLogThread::AppendToFile(const QString &text)
{
    // Opened per line, so a crash loses only what is still queued.
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    file.write((text + QStringLiteral("\r\n")).toUtf8());
    file.close();
}
