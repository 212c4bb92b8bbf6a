#include "CLoginDeviceMdl.h"

#include <QMutexLocker>

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}

void CLoginDeviceMdl::TakeOffListsLocked(int deviceId)
{
    m_loginList.remove(deviceId);
    m_unreachableList.remove(deviceId);
}

void CLoginDeviceMdl::AddReloginDevice(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    TakeOffListsLocked(deviceId);
    m_loginList.push_back(deviceId);
}

void CLoginDeviceMdl::AddUnreachableDevice(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    TakeOffListsLocked(deviceId);
    m_unreachableList.push_back(deviceId);
}

void CLoginDeviceMdl::ReloginDevice(int deviceId)
{
    // No device is logged in before the log-in worker runs; the log-out
    // itself comes with it.
    AddReloginDevice(deviceId);
}

std::list<int> CLoginDeviceMdl::ReloginDevices() const
{
    QMutexLocker lock(&m_listMutex);
    return m_loginList;
}

std::list<int> CLoginDeviceMdl::UnreachableDevices() const
{
    QMutexLocker lock(&m_listMutex);
    return m_unreachableList;
}
