#include "CConfigureHandle.h"

#include "util/CSingletonHolder.h"

#include <QMutexLocker>

namespace {
CSingletonHolder<CConfigureHandle> g_holder;
}

std::shared_ptr<CConfigureHandle> CConfigureHandle::Instance()
{
    return g_holder.Get([] { return new CConfigureHandle; });
}

std::shared_ptr<CConfigureHandle> CConfigureHandle::Peek()
{
    return g_holder.Peek();
}

void CConfigureHandle::UnInstance()
{
    g_holder.Release();
}

void CConfigureHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CConfigureHandle::OnNotify(const LogicMsg &) { }

void CConfigureHandle::OnDeviceNotify(int) { }

void CConfigureHandle::NextBatchUpgrade() { }

bool CConfigureHandle::IsSearchIdle() const
{
    QMutexLocker lock(&m_searchMutex);
    return m_searchIdle;
}

void CConfigureHandle::SetSearchIdle(bool idle)
{
    QMutexLocker lock(&m_searchMutex);
    m_searchIdle = idle;
    if (idle)
        m_searchEnded.wakeAll();
}

bool CConfigureHandle::WaitSearchIdle(int ms)
{
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_searchMutex);
    while (!m_searchIdle) {
        if (!m_searchEnded.wait(&m_searchMutex, deadline))
            break;
    }
    return m_searchIdle;
}
