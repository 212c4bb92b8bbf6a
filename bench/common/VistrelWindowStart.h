// Vistrel's main window in the benchmark's own process, built as the program
// builds it after its automatic log-in on a seeded folder, with the live
// windows it resumes. Null when the log-in fails.
#pragma once

#include "app/CFuncWidgetManager.h"
#include "app/CVistrelMainWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CAutoCapture.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/ResumeLayout.h"
#include "liveview/tour/CTourProcess.h"
#include "logs/CSqlLogManager.h"
#include "logs/CSqlLogStore.h"
#include "ui/CLoginDlg.h"
#include "ui/CModelManager.h"

#include <memory>

inline std::unique_ptr<CVistrelMainWidget> StartVistrelWindow(const QString &home)
{
    CMainIni::loadData();
    CKeepselLauncher::setStarter([](const QString &) { return true; });
    CModelManager::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->setLogStore(std::make_shared<CSqlLogStore>());
    facade->setTourRunner(CTourProcess::Instance());
    {
        CLoginDlg login;
        if (!login.onAccept())
            return nullptr;
    }
    auto window = std::make_unique<CVistrelMainWidget>(nullptr, Qt::Window, 0);
    facade->loadLocalDeviceList();
    facade->loadViewProjects();
    window->resize(1600, 1000);
    window->show();
    CModelManager::Instance()->startStatusThread();
    CGlobalData::Instance()->setResumePreview(true);
    CGlobalData::Instance()->loadPreview(home + QStringLiteral("/data/users/admin"), window.get());
    resumeConnectedDevices();
    return window;
}

// Closes the window's streams and the window, then ends the program's
// singletons in the program's own order at its end.
inline void EndVistrelWindow(std::unique_ptr<CVistrelMainWidget> &window)
{
    if (!window)
        return;
    CModelManager::Instance()->waitStatusThread();
    for (const Tesra_DeviceInfo &device : CGlobalLogic::Instance()->readGroupDevices(0))
        CGlobalLogic::Instance()->stopPreviewAllChannels(device.DeviceID);
    window.reset();
    CAutoCapture::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CTourProcess::UnInstance();
    CSqlLogManager::UnInstance();
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalData::UnInstance();
}
