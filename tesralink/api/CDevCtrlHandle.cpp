/*
 * Keeps the one CDevCtrlHandle behind a mutex. UnInstance clears the pointer after deleting, so a
 * later Instance makes a new object; pointers handed out earlier are then dead.
 */
#include "CDevCtrlHandle.h"

#include <QMutex>
#include <QMutexLocker>

CDevCtrlHandle *CDevCtrlHandle::s_instance = nullptr;

namespace {
QMutex g_instanceMutex;
}

CDevCtrlHandle *CDevCtrlHandle::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!s_instance)
        s_instance = new CDevCtrlHandle;
    return s_instance;
}

void CDevCtrlHandle::UnInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

void CDevCtrlHandle::OnAnswer(const LogicMsg &, const LogicMsg &)
{
}

void CDevCtrlHandle::OnNotify(const LogicMsg &)
{
}

