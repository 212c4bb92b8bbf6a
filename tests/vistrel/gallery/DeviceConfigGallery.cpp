// Shows the device configuration window in the default skin at one
// interface scale, logged in to the real library, and saves screenshots: with
// no device bound (every button shown, the groups off) and with a recorder
// bound (its buttons by the binding rules, the groups on), a page in front,
// and the record and snapshot settings pages with a painted week plan. Fails
// when a button picture or a picture of the style sheet is missing, or a shot
// is empty or not of the window's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_devconfig_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "app/CFuncWidgetManager.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/record/CRecordConfig.h"
#include "devconfig/record/CSnapConfig.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void setSection(Tesra_TimeSection &s, int startHour, int endHour)
{
    s = Tesra_TimeSection { 1, startHour, 0, 0, endHour, 0, 0 };
}

// Working hours in Normal with a Detection afternoon and an Alarm night on
// weekdays, all day Normal at the weekend.
void fillPlan(Tesra_TimeSection plan[7][NET_N_TSECT], uint32_t masks[7][NET_N_TSECT])
{
    for (int day = 0; day < 7; ++day) {
        if (day == 0 || day == 6) {
            setSection(plan[day][0], 0, 24);
            masks[day][0] = 1;
            continue;
        }
        setSection(plan[day][0], 8, 12);
        masks[day][0] = 1;
        setSection(plan[day][1], 13, 18);
        masks[day][1] = 1 | 4;
        setSection(plan[day][2], 0, 6);
        masks[day][2] = 2;
    }
}

} // namespace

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
    const long recorder = facade->addDevice(0, 0, QString::fromLatin1(home.silent().DeviceAddress()),
        home.silent().DevicePort(), QString(), QStringLiteral("admin"), QString(), QStringLiteral("Gate"), 0, 0, 0, 2);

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

            // The record and snapshot pages as a recorder of four channels
            // answers them; the read nobody answers is cut off first.
            g_configAnalogChannels = 4;
            g_configDigitalChannels = 0;
            for (int function : { 31, 32 }) {
                window->onFunctionSelected(function);
                auto *page = qobject_cast<CConfigPageBase *>(window->pageOf(function));
                QObject::disconnect(window, nullptr, page, nullptr);
                if (function == 31) {
                    auto *record = reinterpret_cast<RECORDSETTING_CONFIG *>(page->configBuffer());
                    record->SDAvailable = 1;
                    record->USBAvailable = 1;
                    record->PreRecord = 5;
                    record->PacketLength = 60;
                    record->RecordMode = 2;
                    record->SDRecord = 1;
                    fillPlan(record->TimeSection, record->TypeMask);
                } else {
                    auto *snap = reinterpret_cast<SDK_SnapshotConfig *>(page->configBuffer());
                    snap->PreSnap = 2;
                    snap->SnapMode = 2;
                    fillPlan(snap->TimeSection, snap->TypeMask);
                }
                page->onUpdateConfig(page->configId(), recorder, g_configChannel, page->configBuffer(), 1);
                settle(300);
                saveShot(window, out,
                    function == 31 ? QStringLiteral("devconfig_record") : QStringLiteral("devconfig_snap"), &failures);
                window->onReturnMainPanel();
            }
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
