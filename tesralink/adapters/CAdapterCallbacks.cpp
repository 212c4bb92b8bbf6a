/*
 * Keeps one callback for each type and counts the calls inside it, so that a replaced callback can
 * be waited out. Enter counts a call in and hands out the slot's generation; Leave needs that same
 * generation back to know which counter to lower.
 */
#include "CAdapterCallbacks.h"

namespace {
// Callbacks of any adapter this thread is inside of.
thread_local int t_inside = 0;
} // namespace

bool CAdapterCallbacks::Set(int type, void *callback, void *user)
{
    if (type < 0 || type >= Count)
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_callback[type] = callback;
    m_user[type] = user;
    ++m_generation[type];
    // With two calls running, m_draining goes from 0 to 2 and m_running restarts at 0; the second
    // Leave wakes the waiting Set.
    m_draining[type] += m_running[type];
    m_running[type] = 0;
    if (t_inside == 0)
        m_idle.wait(lock, [&] { return m_draining[type] == 0; });
    return true;
}

bool CAdapterCallbacks::IsSet(int type) const
{
    if (type < 0 || type >= Count)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callback[type] != nullptr;
}

bool CAdapterCallbacks::Enter(int type, void **callback, void **user, unsigned *generation)
{
    if (type < 0 || type >= Count)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_callback[type])
        return false;
    *callback = m_callback[type];
    *user = m_user[type];
    *generation = m_generation[type];
    ++m_running[type];
    ++t_inside;
    return true;
}

void CAdapterCallbacks::Leave(int type, unsigned generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --t_inside;
    if (generation == m_generation[type]) {
        --m_running[type];
    } else if (--m_draining[type] == 0) {
        m_idle.notify_all();
    }
}
