#include "HostPing.h"

#include "platform/CPing.h"

#include <QString>

bool pingHost(const char *address, int timeoutMs)
{
    if (!address)
        return false;
    return CPing::Ping(QString::fromUtf8(address), timeoutMs);
}
