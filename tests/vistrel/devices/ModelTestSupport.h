// The device models against the recording stand-in of the client library:
// a fresh application folder and facade per test, the manager made after
// the stand-in's world is empty, and helpers that build records and raise
// the facade's signals as the library's events would.
#pragma once

#include "operations/OperationsTestSupport.h"
#include "ui/CModelManager.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QStandardItemModel>

#include <chrono>
#include <cstring>
#include <functional>

class ModelTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        manager = CModelManager::Instance();
    }

    void TearDown() override
    {
        CModelManager::UnInstance();
        OperationsTest::TearDown();
    }

    // Makes the manager again (after changing what its constructor reads).
    void remake()
    {
        CModelManager::UnInstance();
        manager = CModelManager::Instance();
    }

    static Tesra_DeviceGroupInfo group(int id, const char *name)
    {
        Tesra_DeviceGroupInfo g {};
        g.ID = id;
        std::strncpy(g.Name, name, sizeof g.Name - 1);
        CExportRecorder::AddGroup(g);
        return g;
    }

    // A device the stand-in knows; `type` 0 DVR, 1 NVR, 2 IPC.
    static Tesra_DeviceInfo device(int id, const char *name, int groupId, int type, int analog, int digital,
        int vendor = 0, const char *cloudId = "", int loginType = 0)
    {
        Tesra_DeviceInfo d;
        Tesra_InitDeviceInfo(&d);
        d.DeviceID = id;
        d.GroupID = groupId;
        d.DeviceType = type;
        d.AnalogChan = analog;
        d.DigitalChan = digital;
        d.Vendor = vendor;
        d.LoginType = loginType;
        std::strncpy(d.Name, name, sizeof d.Name - 1);
        std::strncpy(d.Address, "10.1.1.5", sizeof d.Address - 1);
        std::strncpy(d.CloudID, cloudId, sizeof d.CloudID - 1);
        std::strncpy(d.MAC, "00aa", sizeof d.MAC - 1);
        CExportRecorder::AddDevice(d);
        return d;
    }

    // Adds the group rows and the device as the facade's load does.
    void load(const Tesra_DeviceGroupInfo &g) { Q_EMIT facade->groupAdded(g); }
    void load(const Tesra_DeviceInfo &d) { Q_EMIT facade->deviceAdded(d); }

    // Stores the device's log-in handle (the stand-in's record) so the state
    // slots that need a logged-in device see one.
    static void setLoggedIn(Tesra_DeviceInfo &d, bool in = true)
    {
        d.LoginHandle = in ? 7 : 0;
        CExportRecorder::AddDevice(d);
    }

    QStandardItemModel *m(int type) const { return manager->model(type); }
    QStandardItem *dev(int type, long id) const { return manager->findDeviceItem(type, id); }

    QString cell(int type, int row, int column) const
    {
        const QModelIndex index = m(type)->index(row, column);
        return index.isValid() ? index.data().toString() : QStringLiteral("<none>");
    }

    // Whether the item shows the skin image of that relative name.
    bool shows(QStandardItem *item, const char *icon) const
    {
        return item && item->icon().cacheKey() == manager->skinIcon(QLatin1String(icon)).cacheKey();
    }

    static bool pump(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    CModelManager *manager = nullptr;
};
