/*
 * Answers a ping through a replaceable probe and falls back to CPing when none is set. One mutex
 * guards the probe.
 */
#include "HostPing.h"

#include "platform/CPing.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

namespace {

QMutex g_probeMutex;
std::function<bool(const char *, int)> g_probe;

} // namespace

bool pingHost(const char *address, int timeoutMs)
{
    if (!address)
        return false;
    std::function<bool(const char *, int)> probe;
    {
        QMutexLocker lock(&g_probeMutex);
        // Copied under the lock and called outside it, so a slow ping does not hold up
        // setPingHostProbe.
        probe = g_probe;
    }
    if (probe)
        return probe(address, timeoutMs);
    return CPing::Ping(QString::fromUtf8(address), timeoutMs);
}

void setPingHostProbe(std::function<bool(const char *, int)> probe)
{
    QMutexLocker lock(&g_probeMutex);
    g_probe = std::move(probe);
}
