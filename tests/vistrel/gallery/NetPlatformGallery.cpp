// Shows the network window's Pemra, SPVMN, alarm centre, network keyboard
// and 3G pages filled from device records in the default skin at one
// interface scale, and saves screenshots. Fails when a picture of the style
// sheet is missing, or a shot is empty or not of the widget's size. Run
// under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_net_platform_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNet3GConfig.h"
#include "devconfig/network/CNetAlarmCenterConfig.h"
#include "devconfig/network/CNetKeyBoardConfig.h"
#include "devconfig/network/CNetPemraConfig.h"
#include "devconfig/network/CNetSPVMNConfig.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

// Writes four bytes in the host's byte order. The copy goes through memcpy because a record offset
// need not be aligned for an integer. Nothing checks the range, so offset + 4 must lie within the
// record.
void put32(QByteArray &r, int offset, int32_t value)
{
    std::memcpy(r.data() + offset, &value, 4);
}

// Copies the characters without their terminating NUL. The text still ends because the builders
// start from a zero-filled record; a shorter text written over a longer one would keep the old
// tail. A text longer than its field runs into the next one.
void putText(QByteArray &r, int offset, const char *text)
{
    std::memcpy(r.data() + offset, text, std::strlen(text));
}

// A name starts at byte 1 of its slot, since byte 0 is the flag set separately for slot 1. That
// slot is the one with a name other than "None", and it alone gets connection values.
QByteArray pemraRecord()
{
    QByteArray r(CNetPemraConfig::kLength, '\0');
    const char *names[] = { "None", "NanRui", "None", "None", "None" };
    for (int slot = 0; slot < 5; ++slot)
        putText(r, slot * CNetPemraConfig::kSlotLength + 1, names[slot]);
    const int s = CNetPemraConfig::kSlotLength;
    r[s] = 1;
    put32(r, s + CNetPemraConfig::kInterval, 60);
    putText(r, s + CNetPemraConfig::kAddress, "192.168.1.200");
    put32(r, s + CNetPemraConfig::kPort, 5050);
    putText(r, s + CNetPemraConfig::kUser, "pemra");
    putText(r, s + CNetPemraConfig::kPassword, "secret");
    return r;
}

QByteArray spvmnRecord()
{
    using P = CNetSPVMNConfig;
    QByteArray r(P::kLength, '\0');
    r[P::kEnable] = 1;
    putText(r, P::kServerAddress, "192.168.1.250");
    const uint16_t port = 5060;
    // The port field is written as two bytes. With put32, 5060 would also put two zero bytes over
    // whatever follows the field.
    std::memcpy(r.data() + P::kServerPort, &port, 2);
    std::memcpy(r.data() + P::kLocalPort, &port, 2);
    putText(r, P::kServerNumber, "34020000002000000001");
    putText(r, P::kServerDomain, "3402000000");
    putText(r, P::kDeviceNumber, "34020000001110000001");
    putText(r, P::kPassword, "12345678");
    put32(r, P::kHeartBeat, 60);
    put32(r, P::kValidity, 3600);
    putText(r, P::kChannelIds, "34020000001310000001");
    put32(r, P::kChannelLevels, 1);
    putText(r, P::kAlarmIds, "34020000001340000001");
    put32(r, P::kAlarmLevels, 1);
    return r;
}

// Fields of entry e lie at e * kEntryLength plus the field's offset, so entry 2 starts at 2 *
// kEntryLength. The two flags are set once at their bare offsets, not per entry.
QByteArray alarmCenterRecord()
{
    using P = CNetAlarmCenterConfig;
    QByteArray r(P::kLength, '\0');
    const char *names[] = { "A", "NONE", "B", "NONE", "NONE" };
    for (int e = 0; e < 5; ++e) {
        const int at = e * P::kEntryLength;
        putText(r, at + P::kName, names[e]);
        putText(r, at + P::kServer, "192.168.1.100");
        put32(r, at + P::kPort, 7200);
    }
    r[P::kEnable] = 1;
    r[P::kAlarmReport] = 1;
    return r;
}

// The counts must agree with the name lists: two transfer names and two protocol names are
// written, the second 32 bytes after the first. The chosen transfer and protocol repeat a text
// from their list.
QByteArray keyboardRecord()
{
    using P = CNetKeyBoardConfig;
    QByteArray r(P::kLength, '\0');
    r[P::kEnable] = 1;
    putText(r, P::kTransfer, "TCP");
    put32(r, P::kPort, 9000);
    putText(r, P::kProtocol, "KBD-1");
    put32(r, P::kAddress, 1);
    put32(r, P::kTransferCount, 2);
    putText(r, P::kTransferNames, "TCP");
    putText(r, P::kTransferNames + 32, "UDP");
    put32(r, P::kProtocolCount, 2);
    putText(r, P::kProtocolNames, "KBD-1");
    putText(r, P::kProtocolNames + 32, "KBD-2");
    return r;
}

QByteArray wirelessRecord()
{
    using P = CNet3GConfig;
    QByteArray r(P::kLength, '\0');
    r[P::kEnable] = 1;
    put32(r, P::kType, 2);
    putText(r, P::kAccessPoint, "3gnet");
    putText(r, P::kDialNumber, "*99#");
    putText(r, P::kUser, "card");
    putText(r, P::kPassword, "card");
    const uint8_t address[4] = { 10, 64, 12, 34 };
    // Copied as single bytes in reading order, so the result does not depend on the host's byte
    // order as a put32 value does.
    std::memcpy(r.data() + P::kAddress, address, 4);
    return r;
}

// The page is shown and settled before the record is delivered. The record must hold at least
// configLength() bytes, because that many are copied out of it.
template <typename Page>
void shootPage(const QByteArray &record, const QString &name, int height, const QString &out, int *failures)
{
    Page page;
    page.resize(px(900), px(height));
    page.show();
    settle(200);
    // The configuration window a page looks up on its first showing brings
    // its panel, whose record the ability pointer then names.
    g_deviceAbility->Flags[CNet3GConfig::k4GAbility] = 1;
    // Set here and not in main, because showing the page can point g_deviceAbility at another
    // record. The pointer must not be null at this step.
    g_deviceAbility->Flags[CNetSPVMNConfig::kSipAbility] = 1;
    std::memcpy(page.configBuffer(), record.constData(), size_t(page.configLength()));
    page.onUpdateConfig(page.configId(), g_configLogin, g_configChannel, page.configBuffer(), 1);
    settle(300);
    saveShot(&page, out, name, failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Built before the application object and, as an earlier local, destroyed after it.
    CGalleryHome home(level);
    QApplication app(argc, argv);
    // QApplication takes argc by reference and removes the options it knows, such as -platform, so
    // this test counts what is left for the program.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_net_platform_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // A missing picture is counted and the run goes on, so the shots are still taken.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configDeviceType = 2;
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 4;
    g_configAlarmInputs = 2;

    shootPage<CNetPemraConfig>(pemraRecord(), QStringLiteral("network_pemra"), 450, out, &failures);
    shootPage<CNetSPVMNConfig>(spvmnRecord(), QStringLiteral("network_spvmn"), 520, out, &failures);
    shootPage<CNetAlarmCenterConfig>(alarmCenterRecord(), QStringLiteral("network_alarm_center"), 400, out, &failures);
    shootPage<CNetKeyBoardConfig>(keyboardRecord(), QStringLiteral("network_keyboard"), 400, out, &failures);
    shootPage<CNet3GConfig>(wirelessRecord(), QStringLiteral("network_3g"), 450, out, &failures);

    // The pointer may still name the local record, so it is cleared before the singletons are torn
    // down.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // The count is reduced to 0 or 1 because a Linux exit status keeps only the low eight bits:
    // 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
