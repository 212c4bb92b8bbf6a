/*
 * Guards the making and deleting of the one CPlaybackHandle with a mutex. The lock ends when
 * Instance returns, so it does not keep the object alive while a caller uses the pointer.
 */
#include "CPlaybackHandle.h"

#include <QMutex>
#include <QMutexLocker>

CPlaybackHandle *CPlaybackHandle::s_instance = nullptr;

namespace {
QMutex g_instanceMutex;
}

CPlaybackHandle *CPlaybackHandle::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!s_instance)
        s_instance = new CPlaybackHandle;
    return s_instance;
}

void CPlaybackHandle::UnInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

void CPlaybackHandle::OnAnswer(const LogicMsg &, const LogicMsg &)
{
}

void CPlaybackHandle::OnNotify(const LogicMsg &)
{
}

void CPlaybackHandle::OnLocalRecordStop(const LogicMsg &)
{
}
