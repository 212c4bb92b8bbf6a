// Shows the network window's IPv6, PPPoE, IP filter (black and white list),
// NTP and VPN pages (by server name and by address) filled from device
// records, in the default skin at one interface scale, and saves
// screenshots. Fails when a picture of the style sheet is missing, or a shot
// is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_net_address_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNetIPFiliter.h"
#include "devconfig/network/CNetIpv6Config.h"
#include "devconfig/network/CNetNTPConfig.h"
#include "devconfig/network/CNetPPOEConfig.h"
#include "devconfig/network/CNetVPNConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>

namespace {

// Writes four bytes in the machine's own byte order; memcpy also allows an offset that is not
// aligned. There is no bounds check: offset + 4 must not exceed the record's size, as with offset
// 164 in the 168-byte IPv6 record.
void put32(QByteArray &r, int offset, int32_t value)
{
    std::memcpy(r.data() + offset, &value, 4);
}

// The address is stored in reading order, first octet at the lowest offset, whatever the machine's
// byte order. Octets above 127 keep their bit pattern in the cast: 203 is stored as 0xCB.
void putIp(QByteArray &r, int offset, int a, int b, int c, int d)
{
    r[offset] = char(a);
    r[offset + 1] = char(b);
    r[offset + 2] = char(c);
    r[offset + 3] = char(d);
}

// No terminator is copied; the text ends because the record was filled with zeros. It must
// therefore be shorter than its field: the 15 characters of "fe80::ff:fe00:2" at offset 0 end well
// before the next text at 33.
void putText(QByteArray &r, int offset, const char *text)
{
    std::memcpy(r.data() + offset, text, std::strlen(text));
}

QByteArray ipv6Record()
{
    QByteArray r(168, '\0');
    putText(r, 0, "fe80::ff:fe00:2");
    putText(r, 33, "2001:db8::20");
    putText(r, 97, "2001:db8::1");
    put32(r, 164, 64);
    return r;
}

QByteArray pppoeRecord()
{
    QByteArray r(212, '\0');
    r[0] = 1;
    putText(r, 76, "dsl-user");
    putText(r, 140, "dsl-secret");
    putIp(r, 208, 100, 64, 0, 2);
    return r;
}

QByteArray ipFilterRecord()
{
    QByteArray r(516, '\0');
    r[0] = 1;
    for (int i = 0; i < 12; ++i)
        putIp(r, 4 + 4 * i, 192, 0, 2, 10 + i);
    putIp(r, 260, 198, 51, 100, 5);
    putIp(r, 264, 198, 51, 100, 6);
    return r;
}

QByteArray ntpRecord()
{
    QByteArray r(216, '\0');
    r[0] = 1;
    putText(r, 4, "time.example.net");
    // 123 is the standard NTP port.
    put32(r, 72, 123);
    put32(r, 208, 60);
    put32(r, 212, 13);
    return r;
}

// The flag changes just the first byte. Address and server name are both filled in either case, so
// the two VPN shots differ by the mode and not by the data.
QByteArray vpnRecord(bool byName)
{
    QByteArray r(212, '\0');
    r[0] = byName ? 1 : 0;
    r[4] = 1;
    putIp(r, 8, 203, 0, 113, 1);
    putText(r, 12, "vpn-user");
    putText(r, 76, "vpn-secret");
    putIp(r, 140, 10, 8, 0, 6);
    putText(r, 144, "vpn.example.net");
    put32(r, 208, 1723);
    return r;
}

// The length comes from the page, not from the record, so a record must hold at least
// configLength() bytes or the copy reads past its end.
void fill(CConfigPageBase *page, const QByteArray &record)
{
    std::memcpy(page->configBuffer(), record.constData(), size_t(page->configLength()));
    page->onUpdateConfig(page->configId(), g_configLogin, g_configChannel, page->configBuffer(), 1);
}

// Each call builds a fresh page, so nothing carries over from one shot to the next. The extra step
// runs after the record is loaded, because it may need the rows the record creates, and before the
// last settling, so that its effect is in the picture.
template <typename Page, typename Then>
void shootPage(const QByteArray &record, const QString &name, int height, const QString &out, int *failures, Then then)
{
    Page page;
    page.resize(px(900), px(height));
    page.show();
    settle(200);
    fill(&page, record);
    then(page);
    settle(300);
    saveShot(&page, out, name, failures);
}

// Pages that need no extra step pass one that does nothing.
template <typename Page>
void shootPage(const QByteArray &record, const QString &name, int height, const QString &out, int *failures)
{
    shootPage<Page>(record, name, height, out, failures, [](Page &) {});
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_net_address_gallery <output folder> [zoom level]\n");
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
    g_configChannel = 0;
    g_configDeviceType = 2;

    shootPage<CNetIpv6Config>(ipv6Record(), QStringLiteral("network_ipv6"), 400, out, &failures);
    shootPage<CNetPPOEConfig>(pppoeRecord(), QStringLiteral("network_pppoe"), 400, out, &failures);
    // Item (1, 0) is the second row's first cell. It exists because the record holds more than one
    // address, and the step relies on that.
    shootPage<CNetIPFiliter>(ipFilterRecord(), QStringLiteral("network_ipfilter_black"), 640, out, &failures,
        [](CNetIPFiliter &page) { page.model()->item(1, 0)->setCheckState(Qt::Checked); });
    // The same record serves again; switching the combo box brings up the other list.
    shootPage<CNetIPFiliter>(ipFilterRecord(), QStringLiteral("network_ipfilter_white"), 640, out, &failures,
        [](CNetIPFiliter &page) { page.restrictTypeCombo()->setCurrentIndex(CNetIPFiliter::WhiteList); });
    shootPage<CNetNTPConfig>(ntpRecord(), QStringLiteral("network_ntp"), 400, out, &failures);
    shootPage<CNetVPNConfig>(vpnRecord(true), QStringLiteral("network_vpn_name"), 400, out, &failures);
    shootPage<CNetVPNConfig>(vpnRecord(false), QStringLiteral("network_vpn_address"), 400, out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
