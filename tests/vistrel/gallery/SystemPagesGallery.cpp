// Shows the "System Config" page on a recorder's general record, its
// "DST Setting" dialog in week mode and the "Version Info" page, in the
// default skin at one interface scale, and saves screenshots. Fails when a
// picture of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_system_pages_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/maintenance/CDSTSettingDlg.h"
#include "devconfig/maintenance/CSystemConfig.h"
#include "devconfig/maintenance/CSystemVersion.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void shoot(const QString &out, int *failures)
{
    CSystemConfig page;
    page.clockTimer()->stop();
    page.resize(px(980), px(580));
    page.show();
    settle(200);
    auto &r = *page.record();
    r.TimeZoneFlag = 1;
    r.TimeZone = -480;
    r.LanguageCount = 3;
    std::strcpy(r.Languages[0], "English");
    std::strcpy(r.Languages[1], "SimpChinese");
    std::strcpy(r.Languages[2], "German");
    r.Language = 8;
    r.VideoStandardCount = 2;
    std::strcpy(r.VideoStandards[0], "PAL");
    std::strcpy(r.VideoStandards[1], "NTSC");
    r.Year = 2024;
    r.Month = 3;
    r.Day = 2;
    r.Hour = 14;
    r.Minute = 5;
    r.Second = 9;
    r.DiskFullAction = 1;
    r.StandbyTime = 10;
    r.DateSeparator = 1;
    r.DstEnabled = 1;
    r.DstStart = { 2024, 3, 2, 0, 2, 0 };
    r.DstEnd = { 2024, 11, 1, 0, 2, 0 };
    page.onUpdateConfig(CSystemConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&page, out, QStringLiteral("system_config"), failures);
    page.hide();

    CDSTSettingDlg dialog;
    dialog.setDstPoints(&r.DstStart, &r.DstEnd);
    dialog.show();
    settle(300);
    saveMaskedShot(&dialog, out, QStringLiteral("dst_setting"), failures);
    dialog.hide();

    CSystemVersion version;
    version.resize(px(895), px(745));
    version.show();
    settle(200);
    auto &v = *version.record();
    std::strcpy(v.Version, "V4.02.R11.C6380171.12201.140000");
    v.Channels1 = 8;
    v.Channels2 = 8;
    v.AlarmIn = 4;
    v.AlarmOut = 1;
    v.RunTime = 7265;
    v.BuildYear = 2024;
    v.BuildMonth = 1;
    v.BuildDay = 12;
    v.BuildHour = 9;
    v.BuildMinute = 30;
    v.NatStatus = 3;
    std::strcpy(v.NatStatusCode, "0x0");
    version.onUpdateConfig(CSystemVersion::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&version, out, QStringLiteral("system_version"), failures);
    version.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_system_pages_gallery <output folder> [zoom level]\n");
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
    g_configAnalogChannels = 8;
    g_configDeviceType = 0;
    std::strcpy(g_configDeviceSerial, "9f2e0c41a7b3d5e8");

    shoot(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
