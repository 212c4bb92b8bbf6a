// Shows the "Snap Config" page (the snapshot schedule of a channel in
// Uploading mode with its time points, Breviary offered) and the "UART
// Config" page (a device's function list and 9600 8N1) in the default skin at
// one interface scale, and saves screenshots. Fails when a picture of the
// style sheet is missing, or a shot is empty or not of the widget's size.
// Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_schedule_uart_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/cuartconfig.h"
#include "devconfig/record/CSnapScheduleConfig.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_schedule_uart_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();

    Tesra_DeviceAbility abilities {};
    g_configLogin = 1;
    g_configChannel = 1;
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 0;
    g_configDeviceType = 0;
    {
        CSnapScheduleConfig page;
        page.setClock([] { return QTime(14, 25, 30); });
        page.resize(px(1000), px(760));
        page.show();
        settle(200);
        // A shown page reaches the configuration window, whose button panel
        // holds the ability record from then on.
        if (!g_deviceAbility)
            g_deviceAbility = &abilities;
        g_deviceAbility->Flags[CSnapScheduleConfig::kBreviaryAbility] = 1;
        SNAPSCHDULE_CONFIG *record = page.record();
        record->Breviary = 1;
        SnapScheduleChannel &block = record->Channels[1];
        block.Mode = 1;
        block.EmailInterval = 60;
        block.StorageInterval = 30;
        const int times[][3] = { { 6, 30, 0 }, { 12, 0, 0 }, { 18, 45, 30 }, { 21, 0, 5 } };
        block.Count = 4;
        for (int i = 0; i < 4; ++i) {
            block.TimePoints[i].Hour = times[i][0];
            block.TimePoints[i].Minute = times[i][1];
            block.TimePoints[i].Second = times[i][2];
            block.TimePoints[i].Email = i % 2;
            block.TimePoints[i].Ftp = i == 2;
            block.TimePoints[i].Storage = 1;
        }
        page.onUpdateConfig(
            CSnapScheduleConfig::kConfigId, g_configLogin, g_configChannel, reinterpret_cast<char *>(record), 1);
        settle(300);
        saveShot(&page, out, QStringLiteral("snap_schedule"), &failures);
    }
    {
        cuartconfig page;
        page.resize(px(1000), px(500));
        page.show();
        settle(200);
        UART_CONFIG_INFO *record = page.record();
        const char *functions[] = { "None", "GPS", "Transparent", "Ranging", "PTZ" };
        record->FunctionCount = 5;
        for (int i = 0; i < 5; ++i)
            std::strncpy(record->FunctionList[i], functions[i], UART_CONFIG_INFO::kNameSize - 1);
        std::strncpy(record->Function, "Transparent", UART_CONFIG_INFO::kNameSize - 1);
        record->BaudRate = 9600;
        record->DataBits = 8;
        record->StopBits = 1;
        record->Parity = 0;
        page.onUpdateConfig(
            cuartconfig::kConfigId, g_configLogin, g_configChannel, reinterpret_cast<char *>(record), 1);
        settle(300);
        saveShot(&page, out, QStringLiteral("uart"), &failures);
    }
    if (g_deviceAbility == &abilities)
        g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
