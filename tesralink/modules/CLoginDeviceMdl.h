// The login module: logs devices in and out and keeps them connected.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

#include <QMutex>

#include <atomic>
#include <list>

class CLoginDeviceMdl : public CProcessBase
{
public:
    explicit CLoginDeviceMdl(CProcessBase *parent);
    ~CLoginDeviceMdl() override;

    // The two device lists of the relogin worker, under one mutex: devices to
    // log in next (reachable, or just added) and devices that did not answer
    // a ping. Adding a device takes it off both lists first.
    void AddReloginDevice(int deviceId);
    void AddUnreachableDevice(int deviceId);
    // A device whose log-in fields changed: logged out (when it is logged in)
    // and queued for a new log-in.
    void ReloginDevice(int deviceId);
    std::list<int> ReloginDevices() const;
    std::list<int> UnreachableDevices() const;

    void SetAutoModifyDeviceIP(bool on) { m_bAutoModifyDeviceIP = on; }
    bool AutoModifyDeviceIP() const { return m_bAutoModifyDeviceIP.load(); }

private:
    void TakeOffListsLocked(int deviceId);

    mutable QMutex m_listMutex;
    std::list<int> m_loginList;
    std::list<int> m_unreachableList;
    std::atomic<bool> m_bAutoModifyDeviceIP { false };
};
