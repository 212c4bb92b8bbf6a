/*
 * Keeps one process-wide decode host behind a mutex, hands out shared references to it and makes a
 * default host when the slot is empty.
 */
#include "IDecodeHost.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

class CDefaultDecodeHost : public IDecodeHost
{
public:
    bool GetDrawCallback(int, Tesra_DrawCallback *, intptr_t *) override { return false; }
    int GetOpenGLSupport() override { return m_openGL.load(); }
    void SetOpenGLSupport(int support) override { m_openGL = support; }
    void PostChannelStatus(int, int) override { }

private:
    std::atomic<int> m_openGL { -1 };
};

QMutex g_hostMutex;
std::shared_ptr<IDecodeHost> g_host;

} // namespace

std::shared_ptr<IDecodeHost> IDecodeHost::Current()
{
    QMutexLocker lock(&g_hostMutex);
    if (!g_host)
        g_host = std::make_shared<CDefaultDecodeHost>();
    return g_host;
}

void IDecodeHost::Install(std::shared_ptr<IDecodeHost> host)
{
    // Declared outside the locked block, so a replaced host whose last reference this is gets
    // destroyed after the mutex is released.
    std::shared_ptr<IDecodeHost> old;
    {
        QMutexLocker lock(&g_hostMutex);
        old.swap(g_host);
        g_host = host ? std::move(host) : std::make_shared<CDefaultDecodeHost>();
    }
}
