#include "CRecordMdl.h"

#include "util/CMyThread.h"

CRecordMdl::CRecordMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
    , m_recordThread(new CMyThread)
{
    m_recordThread->SetCallback(&CRecordMdl::RecordWorker, this);
}

CRecordMdl::~CRecordMdl()
{
    stopRecordThread();
    delete m_recordThread;
}

void CRecordMdl::StartRecordThread()
{
    if (m_recordThread->isRunning())
        return;
    {
        QMutexLocker lock(&m_recordMutex);
        m_stopRecord = false;
    }
    m_recordThread->start(QThread::InheritPriority);
}

void CRecordMdl::stopRecordThread()
{
    {
        QMutexLocker lock(&m_recordMutex);
        m_stopRecord = true;
        m_recordWake.wakeAll();
    }
    m_recordThread->wait();
}

bool CRecordMdl::IsRecordThreadRunning() const
{
    return m_recordThread->isRunning();
}

void CRecordMdl::RecordWorker(void *user)
{
    auto *self = static_cast<CRecordMdl *>(user);
    QMutexLocker lock(&self->m_recordMutex);
    for (int pass = 0; !self->m_stopRecord; ++pass) {
        lock.unlock();
        self->RecordPass(pass);
        lock.relock();
        // The stop request ends the pause at once.
        if (!self->m_stopRecord)
            self->m_recordWake.wait(&self->m_recordMutex, 500);
    }
}

void CRecordMdl::RecordPass(int) { }
