// The record module: scheduled recording and the disk workers. It has no
// module number and its queue thread never runs; only its workers do.
#pragma once

#include "CProcessBase.h"

#include <QMutex>
#include <QWaitCondition>

class CMyThread;

class CRecordMdl : public CProcessBase
{
public:
    explicit CRecordMdl(CProcessBase *parent);
    ~CRecordMdl() override;

    // Starts the record worker (clears its stop flag first).
    void StartRecordThread();
    // Stops the record worker and waits for it without a time limit.
    void stopRecordThread();

    bool IsRecordThreadRunning() const;

private:
    static void RecordWorker(void *user);
    // One pass of the schedule, every 500 ms; every fourth pass runs the
    // schedule check.
    virtual void RecordPass(int pass);

    CMyThread *m_recordThread = nullptr;
    QMutex m_recordMutex;
    QWaitCondition m_recordWake;
    bool m_stopRecord = true; // guarded by m_recordMutex
};
