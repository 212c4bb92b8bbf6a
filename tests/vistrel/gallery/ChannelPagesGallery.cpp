// Shows the "Digital Channel" page with a channel's remote sources, the
// "Remote Channel Config" dialog with found devices, the "Channel Status"
// page with a recorder's channel states and the "Net Set" dialog with a
// proposal filled in, in the default skin at one interface scale, and saves
// screenshots. Fails when a picture of the style
// sheet is missing, or a shot is empty or not of the widget's size. Run under
// Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_channel_pages_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CDigitalChannelStatusConfig.h"
#include "devconfig/channels/CRemoteChannelDlg.h"
#include "devconfig/channels/CRemoteNetSetDlg.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>

namespace {

// Copies at most one byte less than each field holds and never writes the last byte, so the entry
// must be zeroed beforehand for a long text to stay terminated. The caller's value-initialised
// record provides that.
void fill(DigitalChannelStatus &entry, const char *name, const char *maxRes, const char *curRes, const char *status)
{
    std::strncpy(entry.ChannelName, name, sizeof entry.ChannelName - 1);
    std::strncpy(entry.MaxResolution, maxRes, sizeof entry.MaxResolution - 1);
    std::strncpy(entry.CurResolution, curRes, sizeof entry.CurResolution - 1);
    std::strncpy(entry.ConnectStatus, status, sizeof entry.ConnectStatus - 1);
}

// Writes one remote source in place. As in fill, the last byte of each text field is left as it
// was and has to be zero already. User name and port are the same for every source; only name,
// address, type and remote channel vary.
void source(DIGIT_REMOTE_CONFIG &slot, const char *name, const char *address, int type, int remote)
{
    std::strncpy(slot.ConfigName, name, sizeof slot.ConfigName - 1);
    std::strncpy(slot.IpAddress, address, sizeof slot.IpAddress - 1);
    std::strncpy(slot.UserName, "admin", sizeof slot.UserName - 1);
    slot.Port = 34567;
    slot.DeviceType = type;
    slot.RemoteChannel = remote;
}

void shootDigitalChannels(const QString &out, int *failures)
{
    CDigitalChannelConfig page;
    page.resize(px(930), px(742));
    page.show();
    settle(200);
    DIGIT_CHANNEL_CONFIG_INFO &record = *page.record();
    record.DecodePriorityUsed = 1;
    record.ChannelCount = 4;
    record.FirstChannelNo = 4;
    // Levels run from 1 at index 0 to 7 at index 6, so the 3 chosen below for DecodePriority is
    // one of those offered.
    for (int k = 0; k < 7; ++k)
        record.DecodePriorityLevels[k] = uint32_t(k + 1);
    DIGIT_CHANNEL_ENTRY &entry = record.Channels[0];
    entry.Enable = 1;
    entry.TourTime = 10;
    entry.SingleLinkConfig = 2;
    source(entry.RemoteConfigs[0], "Lobby", "192.168.1.64", 0, 0);
    source(entry.RemoteConfigs[1], "Gate", "192.168.1.65", 0, 0);
    source(entry.RemoteConfigs[2], "Store NVR", "192.168.1.80", 1, 3);
    record.DecodePriority[0] = 3;
    // The data pointer is null because the values were already written into the page's own record;
    // the call only reports success for it.
    page.onUpdateConfig(CDigitalChannelConfig::kConfigId, g_configLogin, g_configChannel, nullptr, 1);
    settle(300);
    saveShot(&page, out, QStringLiteral("digital_channel"), failures);

    CRemoteChannelDlg &dialog = *page.remoteDialog();
    dialog.setRemoteConfig(nullptr, 3, 0, g_configLogin, 0);
    // As the library answers: the recorder's offer written into the dialog's own record.
    auto &caps = const_cast<DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO &>(dialog.capabilities());
    std::strncpy(caps.Identification, "NVR", sizeof caps.Identification - 1);
    caps.ProtocolChoice = 1;
    caps.MacOffered = 1;
    caps.CountedSearch = 1;
    caps.NetSetOffered = 1;
    dialog.show();
    // Again a null pointer with a success result: the answer already lies in caps, so those fields
    // have to be filled before this call.
    dialog.onUpdateDeviceCofnig(g_configLogin, -1, 64, nullptr, 1);
    const char *const found[][4] = {
        { "IPC-Lobby", "02:00:00:00:00:11", "192.168.1.64", "SN20240001" },
        { "IPC-Gate", "02:00:00:00:00:12", "192.168.1.65", "SN20240002" },
        { "NVR-Store", "02:00:00:00:00:13", "192.168.1.80", "SN20240003" },
    };
    for (int row = 0; row < 3; ++row) {
        QList<QStandardItem *> items { new QStandardItem(QString::number(row + 1)) };
        for (const char *text : found[row])
            items << new QStandardItem(QString::fromLatin1(text));
        items.insert(4, new QStandardItem(QStringLiteral("34567")));
        for (QStandardItem *item : items)
            item->setTextAlignment(Qt::AlignCenter);
        // The model takes ownership of the items, so nothing here deletes them.
        dialog.model()->appendRow(items);
    }
    settle(300);
    saveMaskedShot(&dialog, out, QStringLiteral("remote_channel"), failures);
    dialog.hide();
}

void shoot(const QString &out, int *failures)
{
    shootDigitalChannels(out, failures);
    CDigitalChannelStatusConfig status;
    status.resize(px(930), px(600));
    status.show();
    settle(200);
    // Zeroing leaves the channels not filled below blank and terminates the texts that fill
    // copies.
    SDK_NetDecorderChnStatusAll record {};
    fill(record.Channels[0], "Front door", "2592x1944", "1920x1080", "Connected");
    fill(record.Channels[1], "Parking", "0x0", "Unknown", "NoLogin");
    fill(record.Channels[2], "Warehouse", "1920x1080", "0x0", "Offline");
    fill(record.Channels[3], "Yard", "Unknown", "Unknown", "NoConfig");
    // Unlike the digital channel page, this one is handed its data through the pointer, as raw
    // bytes of the local record.
    status.onUpdateConfig(
        CDigitalChannelStatusConfig::kConfigId, g_configLogin, g_configChannel, reinterpret_cast<char *>(&record), 1);
    settle(300);
    saveShot(&status, out, QStringLiteral("channel_status"), failures);

    CRemoteNetSetDlg dialog;
    const uint8_t address[4] = { 192, 168, 1, 10 };
    const uint8_t mask[4] = { 255, 255, 255, 0 };
    const uint8_t gateway[4] = { 192, 168, 1, 1 };
    dialog.setRecorderNetwork(address, mask, gateway);
    SDK_CONFIG_NET_COMMON net {};
    std::strncpy(net.Name, "IPC", sizeof net.Name - 1);
    const uint8_t found[4] = { 192, 168, 0, 108 };
    std::memcpy(net.HostIP, found, 4);
    std::memcpy(net.Submask, mask, 4);
    dialog.setNetEntry(net);
    dialog.setFoundDevice(true);
    dialog.show();
    settle(200);
    // Runs after the recorder's network and the found entry are both set, since these are the
    // dialog's inputs.
    dialog.onBtnAuto();
    // The lookup goes by object name and yields null without a match, so renaming either field in
    // the dialog means changing it here too.
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditUserName"))->setText(QStringLiteral("admin"));
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->setText(QStringLiteral("secret"));
    settle(300);
    saveMaskedShot(&dialog, out, QStringLiteral("net_set"), failures);
    dialog.hide();
}

} // namespace

int main(int argc, char **argv)
{
    // Read before QApplication is constructed, because that may remove options it recognises from
    // argc and argv. The home is also created before the application and therefore destroyed after
    // it.
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_channel_pages_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // A missing picture is only counted, so the screenshots are still taken and the run fails at
    // the end.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    // The global points at a local of main, so it is reset to null before main returns. By then
    // shoot has returned and its widgets are destroyed.
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = -1;
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 4;
    g_configDeviceType = 0;

    shoot(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // The count is reduced to 0 or 1, as an exit status keeps only its low eight bits on this
    // platform and 256 failures would read as success. Wrong usage returns 2.
    return failures == 0 ? 0 : 1;
}
