/*
 * Holds the process-wide session host that Current shares out and Install replaces, both under one
 * mutex; a host without devices or windows fills an empty slot.
 */
#include "ISessionHost.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

class CDefaultSessionHost : public ISessionHost
{
public:
    bool GetDevice(int, Tesra_DeviceInfo *) override { return false; }
    void SetStreamLogin(int, int, int) override { }
    int GetClientType() override { return 0; }
    int GetRecordFormat() override { return 0; }
    int GetFluencyLevel() override { return 0; }
    bool GetWindow(int, uintptr_t *, int *) override { return false; }
    void CloseVideoByWnd(int) override { }
    void NotifyUser(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override { }
};

QMutex g_hostMutex;
std::shared_ptr<ISessionHost> g_host;

} // namespace

std::shared_ptr<ISessionHost> ISessionHost::Current()
{
    QMutexLocker lock(&g_hostMutex);
    if (!g_host)
        g_host = std::make_shared<CDefaultSessionHost>();
    return g_host;
}

void ISessionHost::Install(std::shared_ptr<ISessionHost> host)
{
    // Outlives the lock below: if no caller still holds the old host, its destructor runs with the
    // mutex free and could itself call Current.
    std::shared_ptr<ISessionHost> old;
    {
        QMutexLocker lock(&g_hostMutex);
        old.swap(g_host);
        g_host = host ? std::move(host) : std::make_shared<CDefaultSessionHost>();
    }
}
