/*
 * Keeps two independent maps keyed by device ID, one of record bytes and one of decoder states.
 * Every method takes the same mutex for its whole body, so RemoveDevice() and Clear() change both
 * maps as one step for other threads.
 */
#include "CDeviceConfigCache.h"

#include <QMutexLocker>

void CDeviceConfigCache::SetBaseRecord(int deviceId, const QByteArray &record)
{
    QMutexLocker lock(&m_mutex);
    m_baseRecords[deviceId] = record;
}

bool CDeviceConfigCache::GetBaseRecord(int deviceId, QByteArray *out) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_baseRecords.find(deviceId);
    if (it == m_baseRecords.end())
        return false;
    // A null out turns the call into a plain test for existence.
    if (out)
        *out = it->second;
    return true;
}

void CDeviceConfigCache::SetDecoderState(int deviceId, int state)
{
    QMutexLocker lock(&m_mutex);
    m_decoderStates[deviceId] = state;
}

int CDeviceConfigCache::GetDecoderState(int deviceId) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_decoderStates.find(deviceId);
    // Looking up with find() avoids adding an entry for an unknown device, as operator[] would.
    return it == m_decoderStates.end() ? 0 : it->second;
}

void CDeviceConfigCache::RemoveDevice(int deviceId)
{
    QMutexLocker lock(&m_mutex);
    m_baseRecords.erase(deviceId);
    m_decoderStates.erase(deviceId);
}

void CDeviceConfigCache::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_baseRecords.clear();
    m_decoderStates.clear();
}
