// Shows the "Channel Mode" page with a custom channel module, the channel
// management tabs, the "AIBOX" page with found cameras and box entries and
// the AI box's device dialog, in the default skin at one interface scale,
// and saves screenshots. Fails when a picture of the style sheet is missing,
// or a shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_channel_mode_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/channels/CAIBox.h"
#include "devconfig/channels/CAIBoxConfigDlg.h"
#include "devconfig/channels/CChannelManagerConfig.h"
#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CChnDAModeWnd.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QTableWidget>
#include <QToolButton>

#include <cstdio>
#include <cstring>

namespace {

// Whether the visible A/D switches show their pictures, and both pictures load.
bool switchIconsShown(const CChannelModeConfig &page)
{
    bool ok = picturesLoad(
        { skinPath() + QStringLiteral("/icons/toA.png"), skinPath() + QStringLiteral("/icons/toD.png") });
    int shown = 0;
    for (int k = 1; k <= page.channelWidgetCount(); ++k) {
        const CChnDAModeWnd *channel = page.channelWidget(k);
        if (!channel || !channel->isSwitchVisible())
            continue;
        ++shown;
        const QToolButton *button = channel->switchButton();
        if (button->icon().pixmap(button->iconSize()).isNull()) {
            std::fprintf(stderr, "channel %d shows no switch picture\n", k);
            ok = false;
        }
    }
    if (shown != 2) {
        std::fprintf(stderr, "%d switches shown, 2 expected\n", shown);
        ok = false;
    }
    return ok;
}

void shoot(const QString &out, int *failures)
{
    CChannelModeConfig page;
    page.resize(px(930), px(742));
    page.show();
    settle(200);
    auto &r = *reinterpret_cast<CHANNEL_MODE_CONFIG *>(page.configBuffer());
    r.PlaybackInfo = 1;
    r.ModeCount = 3;
    r.CurrentMode = 1;
    r.Modes[0].Counts[35] = 8;
    r.Modes[1].Counts[35] = 4;
    r.Modes[1].Counts[3] = 4;
    r.Modes[2].Counts[3] = 8;
    r.Modes[1].Counts[6] = 8;
    r.Modes[1].Counts[38] = 4;
    r.ModuleBound = 31;
    r.CustomModule = 1;
    r.ModuleChannelCount = 8;
    for (int k = 0; k < 4; ++k)
        r.ChannelStates[k] = 1;
    r.Modules[1].AllowedCounts[3] = 1;
    r.Modules[1].AllowedCounts[7] = 1;
    r.Modules[1].TotalChannels = 8;
    r.Modules[1].AnalogChannels = 4;
    r.Modules[1].DigitalLimit = 6;
    // The custom module ability, set after the page exists.
    g_deviceAbility->Flags[10] = 1;
    page.onUpdateConfig(CChannelModeConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    // Channel 4 turned digital: channel 3 shows the switch to digital, channel 4 the one back to analog.
    page.channelWidget(4)->switchButton()->click();
    settle(300);
    if (!switchIconsShown(page))
        ++*failures;
    saveShot(&page, out, QStringLiteral("channel_mode"), failures);
    page.hide();

    CChannelManagerConfig tabs;
    tabs.resize(px(930), px(742));
    tabs.show();
    settle(300);
    saveShot(&tabs, out, QStringLiteral("channel_tabs"), failures);
    tabs.hide();

    CAIBox box;
    box.resize(px(930), px(742));
    box.show();
    settle(200);
    QTableWidget *source = box.sourceTable();
    const char *const found[][5] = {
        { "1", "IPC-Lobby", "192.168.1.64", "34567", "02:00:00:00:00:11" },
        { "2", "IPC-Gate", "192.168.1.65", "80", "02:00:00:00:00:12" },
    };
    source->setRowCount(2);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 5; ++c)
            source->setItem(row, c, new QTableWidgetItem(QString::fromLatin1(found[row][c])));
    }
    QTableWidget *dest = box.destTable();
    dest->setRowCount(4);
    const char *const entries[][6] = {
        { "1", "192.168.1.64", "34567", "IPC-Lobby", "connected", "NETIP" },
        { "2", "", "", "", "", "" },
        { "3", "192.168.1.70", "80", "Yard", "Offline", "ONVIF" },
        { "4", "", "", "", "", "" },
    };
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 6; ++c)
            dest->setItem(row, c, new QTableWidgetItem(QString::fromLatin1(entries[row][c])));
    }
    settle(300);
    saveShot(&box, out, QStringLiteral("ai_box"), failures);
    box.hide();

    CAIBoxConfigDlg dialog;
    dialog.setWindowTitle(QApplication::translate("CAIBox", "Add Device"));
    dialog.setDeviceInfo(QStringLiteral("192.168.1.65"), QStringLiteral("ONVIF"), 80);
    dialog.show();
    settle(300);
    saveMaskedShot(&dialog, out, QStringLiteral("ai_box_device"), failures);
    dialog.hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_channel_mode_gallery <output folder> [zoom level]\n");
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
    ability.Flags[10] = 1;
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
