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
    m_stopRecord = false;
    m_recordThread->start(QThread::InheritPriority);
}

void CRecordMdl::stopRecordThread()
{
    m_stopRecord = true;
    m_recordThread->wait();
}

bool CRecordMdl::IsRecordThreadRunning() const
{
    return m_recordThread->isRunning();
}

void CRecordMdl::RecordWorker(void *user)
{
    auto *self = static_cast<CRecordMdl *>(user);
    int pass = 0;
    while (!self->m_stopRecord) {
        self->RecordPass(pass++);
        CMyThread::sleepMs(500);
    }
}

void CRecordMdl::RecordPass(int) { }
