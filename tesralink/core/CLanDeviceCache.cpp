/*
 * Stores LAN search results in two maps under one mutex. Store() writes both; Find(), FindByIP()
 * and CountAtAddress() read the first, while TakeByIP() removes from the second, so a taken result
 * can still be looked up. Results are copied out under the lock.
 */
#include "CLanDeviceCache.h"

#include "util/TextHelpers.h"

#include <QMutexLocker>

namespace {

// The first entry with this IP, or the end.
template <typename Map> auto FindIP(Map &map, const QString &address)
{
    // A linear scan in key order, so when several devices share an IP the smallest key wins.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (fieldText(it.value().IP, sizeof(it.value().IP)) == address)
            return it;
    }
    return map.end();
}

} // namespace

int CLanDeviceCache::Find(const QString &idText, Tesra_LanDeviceInfo *out) const
{
    if (!out)
        return -1;
    const QString zeroMac = QStringLiteral("000000000000");
    QMutexLocker lock(&m_mutex);
    const int zeros = idText.indexOf(zeroMac);
    if (zeros >= 0) {
        // "SN1_000000000000" leaves "SN1_", which matches a key such as "SN1_A1B2C3D4E5F6". If no
        // key contains the rest, the exact lookup below still runs.
        const QString rest = QString(idText).remove(zeros, zeroMac.size());
        for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
            if (it.key().contains(rest)) {
                *out = it.value();
                return 1;
            }
        }
    }
    auto it = m_devices.constFind(idText);
    if (it == m_devices.constEnd())
        return 0;
    *out = it.value();
    return 1;
}

int CLanDeviceCache::FindByIP(const QString &address, Tesra_LanDeviceInfo *out) const
{
    if (!out)
        return -1;
    QMutexLocker lock(&m_mutex);
    auto it = FindIP(m_devices, address);
    if (it == m_devices.end())
        return 0;
    *out = it.value();
    return 1;
}

int CLanDeviceCache::TakeByIP(const QString &address, Tesra_LanDeviceInfo *out)
{
    if (!out)
        return -1;
    QMutexLocker lock(&m_mutex);
    auto it = FindIP(m_devicesToTake, address);
    if (it == m_devicesToTake.end())
        return 0;
    *out = it.value();
    // The copy has to come first, since erasing invalidates the iterator.
    m_devicesToTake.erase(it);
    return 1;
}

void CLanDeviceCache::Store(const QString &key, const Tesra_LanDeviceInfo &record)
{
    QMutexLocker lock(&m_mutex);
    m_devices[key] = record;
    // Storing a key again makes an already taken result available to TakeByIP() once more.
    m_devicesToTake[key] = record;
}

int CLanDeviceCache::CountAtAddress(const Tesra_LanDeviceInfo &record) const
{
    const QByteArray ip = fieldBytes(record.IP, sizeof(record.IP));
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
        if (fieldBytes(it.value().IP, sizeof(it.value().IP)) == ip)
            ++count;
    }
    return count;
}
