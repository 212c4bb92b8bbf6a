// Shows the network window's TCP/IP, RTSP, UPnP, mobile and cloud pages
// filled from device records, and the window with every network tab of a
// device that has them all, in the default skin at one interface scale, and
// saves screenshots. Fails when a picture of the style sheet is missing, or
// a shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_network_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNetMobileConfig.h"
#include "devconfig/network/CNetRTSPConfig.h"
#include "devconfig/network/CNetTCPIPConfig.h"
#include "devconfig/network/CNetUPNPConfig.h"
#include "devconfig/network/CNetZelkCloudConfig.h"
#include "devconfig/network/CNetworkConfig.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>
#include <cstring>

namespace {

void put32(QByteArray &r, int offset, int32_t value)
{
    std::memcpy(r.data() + offset, &value, 4);
}

void putIp(QByteArray &r, int offset, int a, int b, int c, int d)
{
    r[offset] = char(a);
    r[offset + 1] = char(b);
    r[offset + 2] = char(c);
    r[offset + 3] = char(d);
}

// A recorder on 192.168.1.10 with DHCP offered, ONVIF port and protection.
QByteArray commonRecord()
{
    QByteArray r(3024, '\0');
    r[0] = 1;
    r[3] = 1;
    r[5] = 1;
    putIp(r, 72, 192, 168, 1, 10);
    putIp(r, 76, 255, 255, 255, 0);
    putIp(r, 80, 192, 168, 1, 1);
    putIp(r, 320, 192, 168, 1, 1);
    putIp(r, 324, 8, 8, 8, 8);
    put32(r, 84, 80);
    put32(r, 88, 34567);
    put32(r, 112, 0);
    std::memcpy(r.data() + 117, "02:00:00:00:00:01", 17);
    put32(r, 552, 8899);
    r[2608] = 1;
    put32(r, 2680, 554);
    r[3020] = 1;
    return r;
}

QByteArray upnpRecord()
{
    QByteArray r(16, '\0');
    r[0] = 1;
    r[1] = 1;
    put32(r, 4, 80);
    put32(r, 8, 34567);
    put32(r, 12, 34599);
    return r;
}

QByteArray mobileRecord()
{
    QByteArray r(208, '\0');
    r[0] = 1;
    put32(r, 72, 34599);
    return r;
}

QByteArray cloudRecord()
{
    QByteArray r(84, '\0');
    r[0] = 1;
    put32(r, 4, 1280);
    return r;
}

void fill(CConfigPageBase *page, const QByteArray &record)
{
    std::memcpy(page->configBuffer(), record.constData(), size_t(page->configLength()));
    page->onUpdateConfig(page->configId(), g_configLogin, g_configChannel, page->configBuffer(), 1);
}

template <typename Page>
void shootPage(const QByteArray &record, const QString &name, int height, const QString &out, int *failures)
{
    Page page;
    page.resize(px(900), px(height));
    page.show();
    settle(200);
    fill(&page, record);
    settle(300);
    saveShot(&page, out, name, failures);
}

void shootWindow(Tesra_DeviceAbility *ability, const QString &out, int *failures)
{
    // The configuration window a page looks up on its first showing brings
    // its panel, whose record the ability pointer then names.
    if (!g_deviceAbility)
        g_deviceAbility = ability;
    for (int row = 1; row < CNetworkConfig::kRows; ++row)
        g_deviceAbility->Flags[CNetworkConfig::rowAbility(row)] = 1;
    CNetworkConfig window;
    window.resize(px(1100), px(700));
    window.show();
    settle(200);
    auto *tcpip = qobject_cast<CConfigPageBase *>(window.page(0));
    if (!tcpip || window.tabs()->count() != CNetworkConfig::kRows) {
        std::fprintf(stderr, "the window shows %d tabs\n", window.tabs()->count());
        ++*failures;
        return;
    }
    fill(tcpip, commonRecord());
    settle(300);
    saveShot(&window, out, QStringLiteral("network_window"), failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_network_gallery <output folder> [zoom level]\n");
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

    shootPage<CNetTCPIPConfig>(commonRecord(), QStringLiteral("network_tcpip"), 560, out, &failures);
    shootPage<CNetRTSPConfig>(commonRecord(), QStringLiteral("network_rtsp"), 400, out, &failures);
    shootPage<CNetUPNPConfig>(upnpRecord(), QStringLiteral("network_upnp"), 500, out, &failures);
    shootPage<CNetMobileConfig>(mobileRecord(), QStringLiteral("network_mobile"), 400, out, &failures);
    shootPage<CNetZelkCloudConfig>(cloudRecord(), QStringLiteral("network_cloud"), 400, out, &failures);
    shootWindow(&ability, out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
