/*
 * Holds at most one buffer for each device and kind while a request is pending. take lends out a
 * raw pointer but keeps ownership; answer hands ownership over if the pointer matches, and
 * dropDevice frees whatever a device still has. One mutex guards the map.
 */
#include "CRequestBuffers.h"

#include <QMutexLocker>

#include <vector>

char *CRequestBuffers::take(long device, int kind, size_t size)
{
    QMutexLocker locker(&m_lock);
    std::unique_ptr<char[]> &slot = m_buffers[std::make_pair(device, kind)];
    if (slot)
        return nullptr;
    slot.reset(new char[size]());
    return slot.get();
}

std::unique_ptr<char[]> CRequestBuffers::answer(long device, int kind, const char *buffer)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_buffers.find(std::make_pair(device, kind));
    // The pointer must be the one stored now; an answer with an older one leaves the current
    // buffer in place.
    if (!buffer || it == m_buffers.end() || it->second.get() != buffer)
        return nullptr;
    std::unique_ptr<char[]> owned = std::move(it->second);
    m_buffers.erase(it);
    return owned;
}

void CRequestBuffers::dropDevice(long device)
{
    // Declared before the locker, so the buffers are freed after the mutex is released.
    std::vector<std::unique_ptr<char[]>> dropped;
    QMutexLocker locker(&m_lock);
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
        if (it->first.first == device) {
            dropped.push_back(std::move(it->second));
            it = m_buffers.erase(it);
        } else {
            ++it;
        }
    }
}

bool CRequestBuffers::isOutstanding(long device, int kind) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_buffers.find(std::make_pair(device, kind));
    return it != m_buffers.end() && it->second;
}

size_t CRequestBuffers::count() const
{
    QMutexLocker locker(&m_lock);
    size_t n = 0;
    for (const auto &entry : m_buffers)
        n += entry.second ? 1 : 0;
    return n;
}
