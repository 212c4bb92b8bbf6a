/*
 * Keeps one process-wide current session behind a mutex and passes a session's events to the sink
 * it was made with.
 */
#include "CStoreSession.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_currentMutex;

std::shared_ptr<CStoreSession> &CurrentSlot()
{
    static std::shared_ptr<CStoreSession> current;
    return current;
}

} // namespace

CStoreSession::CStoreSession(const QString &userFolder, int accountKind, int clientType, EventSink sink)
    : m_userFolder(userFolder)
    , m_accountKind(accountKind)
    , m_clientType(clientType)
    , m_sink(sink)
{ }

void CStoreSession::Notify(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6) const
{
    if (m_sink)
        m_sink(type, subType, v1, v2, v3, v4, v5, v6);
}

std::shared_ptr<CStoreSession> CStoreSession::Current()
{
    QMutexLocker lock(&g_currentMutex);
    std::shared_ptr<CStoreSession> &slot = CurrentSlot();
    // Made on demand, so callers do not get null: after SetCurrent(nullptr), too, the next call
    // puts an empty session here.
    if (!slot)
        slot = std::make_shared<CStoreSession>(QString(), 0, 0, nullptr);
    return slot;
}

void CStoreSession::SetCurrent(std::shared_ptr<CStoreSession> session)
{
    // Declared outside the locked block: if this was the last reference, the former session is
    // destroyed after the mutex is released.
    std::shared_ptr<CStoreSession> old;
    {
        QMutexLocker lock(&g_currentMutex);
        old.swap(CurrentSlot());
        CurrentSlot() = std::move(session);
    }
}
