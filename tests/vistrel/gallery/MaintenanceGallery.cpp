// Shows the "More" page (maintenance: upgrade rows with an online offer,
// automatic maintenance, import and export, channel logs), the "Default"
// page in both of its modes and the tool manager tabs, in the default skin
// at one interface scale, and saves screenshots. Fails when a picture of the
// style sheet is missing, or a shot is empty or not of the widget's size.
// Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_maintenance_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "devconfig/maintenance/CToolManagerConfig.h"
#include "tesralink/TesraMaintenanceRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

void shoot(const QString &out, int *failures)
{
    COtherToolFunctionConfig more;
    more.resize(px(930), px(742));
    more.show();
    settle(200);
    auto &r = *more.record();
    r.Maintain.UpgradeOptionA = 1;
    r.Maintain.UpgradeOptionB = 1;
    r.Maintain.RebootDay = 3;
    r.Maintain.RebootHour = 2;
    r.Maintain.DeleteDays = 30;
    r.Maintain.AutoUpgrade = 1;
    std::strcpy(r.Upgrade.BoardId, "SIM-NVR-BOARD");
    r.Upgrade.FirmwareYear = 2024;
    r.Upgrade.FirmwareMonth = 5;
    r.Upgrade.FirmwareDay = 1;
    r.Upgrade.OnlineUpgrade = 1;
    r.Upgrade.OnlineCheck = 1;
    r.Upgrade.NewerVersion = 1;
    std::strcpy(r.Upgrade.OnlineVersion, "General_NVR_V4.03.R11.A6");
    std::strcpy(r.Upgrade.OnlineVersion + TESRA_ONLINE_VERSION_DATE, "2025-02-01");
    g_deviceAbility->Flags[218] = 1;
    more.onUpdateConfig(COtherToolFunctionConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&more, out, QStringLiteral("maintenance"), failures);
    more.hide();

    CResumeDefaultConfig restore;
    restore.resize(px(930), px(742));
    restore.show();
    settle(200);
    restore.record()->CommonOffered = 1;
    restore.record()->CameraOffered = 1;
    restore.onUpdateConfig(CResumeDefaultConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    restore.categoryBox(0)->setChecked(true);
    restore.categoryBox(2)->setChecked(true);
    settle(300);
    saveShot(&restore, out, QStringLiteral("restore_defaults"), failures);
    g_deviceAbility->Flags[228] = 1;
    restore.onUpdateConfig(CResumeDefaultConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&restore, out, QStringLiteral("restore_two_buttons"), failures);
    g_deviceAbility->Flags[228] = 0;
    restore.hide();

    CToolManagerConfig tabs;
    tabs.resize(px(930), px(742));
    tabs.show();
    settle(300);
    saveShot(&tabs, out, QStringLiteral("tool_tabs"), failures);
    tabs.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_maintenance_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = -1;
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 4;
    g_configDeviceType = 3;

    shoot(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
