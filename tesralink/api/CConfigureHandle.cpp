/*
 * Keeps the one CConfigureHandle behind a mutex: Instance makes it on demand, while Peek answers
 * null instead of making one, so the shut-down can wait for a running search without bringing a
 * fresh object to life.
 */
#include "CConfigureHandle.h"

#include <QMutex>
#include <QMutexLocker>

CConfigureHandle *CConfigureHandle::s_instance = nullptr;

namespace {
QMutex g_instanceMutex;
}

CConfigureHandle *CConfigureHandle::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!s_instance)
        s_instance = new CConfigureHandle;
    return s_instance;
}

CConfigureHandle *CConfigureHandle::Peek()
{
    QMutexLocker lock(&g_instanceMutex);
    return s_instance;
}

void CConfigureHandle::UnInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

void CConfigureHandle::OnAnswer(const LogicMsg &, const LogicMsg &)
{
}

void CConfigureHandle::OnNotify(const LogicMsg &)
{
}

void CConfigureHandle::OnDeviceNotify(int)
{
}

void CConfigureHandle::NextBatchUpgrade()
{
}
