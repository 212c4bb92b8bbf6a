/*
 * Makes the one CMonitorHandle on first use and deletes it on request, both under one mutex, so
 * two threads asking at once get the same object.
 */
#include "CMonitorHandle.h"

#include <QMutex>
#include <QMutexLocker>

CMonitorHandle *CMonitorHandle::s_instance = nullptr;

namespace {
QMutex g_instanceMutex;
}

CMonitorHandle *CMonitorHandle::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!s_instance)
        s_instance = new CMonitorHandle;
    return s_instance;
}

void CMonitorHandle::UnInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

void CMonitorHandle::OnAnswer(const LogicMsg &, const LogicMsg &)
{
}

void CMonitorHandle::OnNotify(const LogicMsg &)
{
}

