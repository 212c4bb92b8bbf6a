/*
 * Finds the network interface whose addresses the library works with and splits its IPv4 address
 * into numbers. Get() asks the override if one is set and otherwise goes through the system's
 * interfaces; AddressParts() then works on the text of that result alone. The override is shared
 * by all threads and guarded by a mutex.
 */
#include "CLocalInterface.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QStringList>

#include <memory>

namespace {

QMutex g_overrideMutex;
CLocalInterface::Provider g_override;

bool HasIpv4(const QNetworkInterface &iface)
{
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        if (!entry.ip().isNull() && entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

bool SystemInterface(LocalInterfaceInfo *out)
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // Both pointers lead into `all`, which must therefore outlive them.
    const QNetworkInterface *chosen = nullptr;
    const QNetworkInterface *loopback = nullptr;
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp))
            continue;
        if (flags & QNetworkInterface::IsLoopBack) {
            // Remembered only as a fallback: the search goes on, and a later interface that is
            // running with IPv4 still wins.
            if (!loopback)
                loopback = &iface;
            continue;
        }
        if ((flags & QNetworkInterface::IsRunning) && HasIpv4(iface)) {
            chosen = &iface;
            break;
        }
    }
    if (!chosen)
        chosen = loopback;
    if (!chosen)
        return false;
    out->mac = chosen->hardwareAddress();
    out->address.clear();
    out->mask.clear();
    for (const QNetworkAddressEntry &entry : chosen->addressEntries()) {
        if (entry.ip().isNull() || entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        // No break here, so a later IPv4 entry replaces an earlier one, address and mask together.
        out->address = entry.ip().toString();
        out->mask = entry.netmask().toString();
    }
    return true;
}

} // namespace

bool CLocalInterface::Get(LocalInterfaceInfo *out)
{
    if (!out)
        return false;
    // Called through a copy, outside the lock, so a provider may itself call SetOverride() without
    // a deadlock.
    Provider provider;
    {
        QMutexLocker lock(&g_overrideMutex);
        provider = g_override;
    }
    *out = LocalInterfaceInfo();
    return provider ? provider(out) : SystemInterface(out);
}

bool CLocalInterface::AddressParts(const LocalInterfaceInfo &info, int parts[4])
{
    // Decimal only: a part such as "010" is ten, never octal.
    const QStringList texts = info.address.split(QLatin1Char('.'));
    // An empty address splits into one empty part and is refused here.
    if (texts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = texts[i].toInt(&ok, 10);
        if (!ok || value < 0 || value > 255)
            return false;
        // Parts are stored as they are read: "10.0.x.1" returns false with the first two already
        // written.
        parts[i] = value;
    }
    return true;
}

void CLocalInterface::SetOverride(Provider provider)
{
    QMutexLocker lock(&g_overrideMutex);
    g_override = std::move(provider);
}
