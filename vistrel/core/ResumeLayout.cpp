#include "ResumeLayout.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "IPageHost.h"
#include "LoggedInUserFolder.h"
#include "platform/CIniFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

void resumeConnectedDevices()
{
    CGlobalData *data = CGlobalData::Instance();
    if (!data->isResumePreview())
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (const Tesra_DeviceGroupInfo &group : facade->readGroups()) {
        for (const Tesra_DeviceInfo &device : facade->readGroupDevices(group.ID)) {
            if (device.LoginHandle <= 0)
                continue;
            const int channels = device.AnalogChan + device.DigitalChan;
            for (int c = 0; c < channels; ++c) {
                int window = -1;
                int stream = -1;
                if (!data->takeResumeWindow(device.DeviceID, c, &window, &stream))
                    continue;
                if (!facade->isWindowPlaying(window))
                    facade->startPreview(device.DeviceID, c, window, stream);
            }
        }
    }
}

namespace {

QPointer<QTimer> g_saveTimer;

void saveLiveLayout()
{
    // After the facade has gone (the program ends) there is no user to ask.
    if (!CGlobalLogic::Peek())
        return;
    const QString folder = loggedInUserFolder();
    if (folder.isEmpty()
        || !CIniFile(folder + QStringLiteral("/config.ini")).Bool(QStringLiteral("Monitor/ResumePreview"), false))
        return;
    CGlobalData *data = CGlobalData::Instance();
    if (IPageHost *host = IPageHost::Peek()) {
        bool anyOpen = false;
        for (int page = 0; page < 4; ++page)
            anyOpen = anyOpen || host->isPageOpen(page);
        // No live page open: the program is closing its pages (the layout
        // was stored before they went), or there is nothing to keep.
        if (!anyOpen)
            return;
        for (int page = 0; page < 4; ++page) {
            const bool open = host->isPageOpen(page);
            data->setPageOpen(page, open);
            if (open)
                data->setPageWndCount(page, host->realPlayWindowMode(page));
        }
    }
    data->savePreview(folder);
}

void armSaveTimer()
{
    if (!g_saveTimer) {
        g_saveTimer = new QTimer(QCoreApplication::instance());
        g_saveTimer->setSingleShot(true);
        g_saveTimer->setInterval(kLiveLayoutSaveDelayMs);
        QObject::connect(g_saveTimer, &QTimer::timeout, g_saveTimer, &saveLiveLayout);
    }
    // Not restarted: a steady stream of changes still gets written.
    if (!g_saveTimer->isActive())
        g_saveTimer->start();
}

} // namespace

void saveLiveLayoutNow()
{
    saveLiveLayout();
}

void noteLiveLayoutChanged()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        armSaveTimer();
    else
        QMetaObject::invokeMethod(app, &armSaveTimer, Qt::QueuedConnection);
}
