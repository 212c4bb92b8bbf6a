// Shows the device configuration window in the default skin at one
// interface scale, logged in to the real library, and saves screenshots: with
// no device bound (every button shown, the groups off) and with a recorder
// bound (its buttons by the binding rules, the groups on), and a page in
// front. Fails when a button picture or a picture of the style sheet is
// missing, or a shot is empty or not of the window's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_devconfig_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "app/CFuncWidgetManager.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/frame/CDeviceConfigPanel.h"
#include "devconfig/frame/CDeviceConfigWidget.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_devconfig_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures = styleSheetPictures();
    for (const char *name : { "SystemConfig", "Network", "EncodeConfig", "CameraParam", "OutputMode", "PTZConfig",
             "VersionInfo", "VideoDetect", "ExceptionHandling", "AlarmInfoVideoAnalyse", "HumanMotionDetect",
             "CarShapeDetect", "FaceMotionDetect", "LicensePlateDetect", "AlarmIn", "AlarmOut", "DiskManager",
             "RecordSettings", "Pictures", "DigitalChannel", "ChannelMode", "ChannelStatus", "DeviceUserManager",
             "Default", "MoreFunction", "AIBOX" }) {
        pictures.append(skinPath() + QStringLiteral("/buttons/%1.png").arg(QLatin1String(name)));
        pictures.append(skinPath() + QStringLiteral("/buttons/%1_normal.png").arg(QLatin1String(name)));
    }
    if (!picturesLoad(pictures))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    CModelManager::Instance();
    // A recorder nobody answers for: its record is readable, so binding it
    // turns the groups on.
    const long recorder = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), 1, QString(), QStringLiteral("admin"),
        QString(), QStringLiteral("Gate"), 0, 0, 0, 2);

    {
        auto *window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        window->resize(px(1200), px(760));
        window->show();
        settle(300);
        saveShot(window, out, QStringLiteral("devconfig_unbound"), &failures);
        if (recorder > 0) {
            // Nobody answers at the recorder's address: its failed log-in
            // would unbind it while the shots are taken.
            QObject::disconnect(facade, &CGlobalLogic::updateDeviceDisconnectStatus, window, nullptr);
            window->onBindDeviceChannel(recorder, -1);
            window->panel()->onBindDeviceChannel(recorder, -1);
            window->panel()->onUpdateConfig(0, recorder, -1, nullptr, 1);
            settle(300);
            saveShot(window, out, QStringLiteral("devconfig_bound"), &failures);
            window->onFunctionSelected(31);
            settle(300);
            saveShot(window, out, QStringLiteral("devconfig_page"), &failures);
        } else {
            std::fprintf(stderr, "the recorder was not added\n");
            ++failures;
        }
    }
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
