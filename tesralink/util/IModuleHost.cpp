/*
 * Keeps one installed module host behind a mutex and hands it out as a shared pointer, so a
 * caller's host stays alive when another replaces it. A host that does nothing is made on first
 * use or when null is installed.
 */
#include "util/IModuleHost.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

class CDefaultModuleHost : public IModuleHost
{
public:
    int GetClientType() override { return 0; }
    int GetDeviceLoginState(int) override { return 0; }
    void SetDeviceLoginState(int, int) override { }
    void ResetOpenChannels(int) override { }
    void SetOpenChannel(int, int, int, int, int) override { }
    void EndRemovalHandshake(int) override { }
    bool IsSkedraDevice(int) override { return false; }
    void NotifyUser(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override { }
};

QMutex g_hostMutex;
std::shared_ptr<IModuleHost> g_host;

} // namespace

std::shared_ptr<IModuleHost> IModuleHost::Current()
{
    QMutexLocker lock(&g_hostMutex);
    if (!g_host)
        g_host = std::make_shared<CDefaultModuleHost>();
    return g_host;
}

void IModuleHost::Install(std::shared_ptr<IModuleHost> host)
{
    // Declared before the lock and so destroyed after the unlock: the old host's destructor may
    // call Current without a deadlock.
    std::shared_ptr<IModuleHost> old;
    QMutexLocker lock(&g_hostMutex);
    old.swap(g_host);
    g_host = host ? std::move(host) : std::make_shared<CDefaultModuleHost>();
}
