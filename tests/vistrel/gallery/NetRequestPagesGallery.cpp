// Shows the network window's Wi-Fi (with a search answer and a chosen access
// point), DDNS (before any type is listed, with its state), e-mail, FTP
// (with a test outcome) and PMS pages filled from device records, in the
// default skin at one interface scale, and saves screenshots. Fails when a
// picture of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_net_requests_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNetDDNSConfig.h"
#include "devconfig/network/CNetEmailConfig.h"
#include "devconfig/network/CNetFTPConfig.h"
#include "devconfig/network/CNetPMSConfig.h"
#include "devconfig/network/CNetWifiConfig.h"

#include <QApplication>
#include <QDir>
#include <QStandardItemModel>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void put32(QByteArray &r, int offset, int32_t value)
{
    std::memcpy(r.data() + offset, &value, 4);
}

void putText(QByteArray &r, int offset, const char *text)
{
    std::memcpy(r.data() + offset, text, std::strlen(text));
}

void putIp(QByteArray &r, int offset, int a, int b, int c, int d)
{
    r[offset] = char(a);
    r[offset + 1] = char(b);
    r[offset + 2] = char(c);
    r[offset + 3] = char(d);
}

QByteArray wifiRecord()
{
    QByteArray r(452, '\0');
    r[0] = 1;
    r[168] = 1;
    putText(r, 169, "Office");
    putText(r, 244, "WEP");
    putText(r, 276, "SHARED");
    put32(r, 308, 0);
    putText(r, 312, "0a1b2c3d4e");
    putIp(r, 440, 192, 168, 1, 20);
    putIp(r, 444, 255, 255, 255, 0);
    putIp(r, 448, 192, 168, 1, 1);
    return r;
}

void fillSearch(CNetWifiConfig *page)
{
    char *b = page->searchBuffer();
    std::memset(b, 0, CNetWifiConfig::kSearchLength);
    const struct
    {
        const char *ssid;
        int level;
        const char *encryption;
        const char *auth;
    } points[]
        = { { "Office", 5, "WEP", "SHARED" }, { "Guest", 2, "NONE", "OPEN" }, { "Lab-5G", 4, "AES", "WPA2PSK" } };
    const int32_t count = 3;
    std::memcpy(b, &count, 4);
    for (int i = 0; i < count; ++i) {
        char *e = b + 4 + 140 * i;
        std::strncpy(e, points[i].ssid, 36);
        std::memcpy(e + 36, &points[i].level, 4);
        std::strncpy(e + 76, points[i].encryption, 32);
        std::strncpy(e + 108, points[i].auth, 32);
    }
    page->ongetSeviceWifiDevices(b);
    page->onClickedRow(page->model()->index(0, 0));
}

QByteArray ddnsRecord()
{
    QByteArray r(2048, '\0');
    r[324] = 1;
    putText(r, 324 + 66, "abc123");
    putText(r, 324 + 204, "admin");
    putText(r, 324 + 268, "secret");
    putText(r, 2004, "abc123");
    put32(r, 2036, 1);
    return r;
}

QByteArray mailRecord()
{
    QByteArray r(716, '\0');
    r[0] = 1;
    putText(r, 4, "smtp.example.org");
    put32(r, 72, 465);
    putText(r, 76, "camera");
    putText(r, 140, "secret");
    r[208] = 1;
    putText(r, 209, "camera@example.org");
    putText(r, 273, "ops@example.org");
    putText(r, 593, "Alarm");
    return r;
}

QByteArray ftpRecord()
{
    QByteArray r(472, '\0');
    r[0] = 1;
    putText(r, 4, "ftp.example.org");
    put32(r, 72, 21);
    putText(r, 76, "uploader");
    putText(r, 140, "secret");
    putText(r, 208, "/clips");
    put32(r, 468, 100);
    return r;
}

QByteArray pmsRecord()
{
    QByteArray r(232, '\0');
    r[4] = 1;
    put32(r, 228, 3);
    return r;
}

void fill(CConfigPageBase *page, const QByteArray &record)
{
    std::memcpy(page->configBuffer(), record.constData(), size_t(page->configLength()));
    page->onUpdateConfig(page->configId(), g_configLogin, g_configChannel, page->configBuffer(), 1);
}

template <typename Page>
void shootPage(const QByteArray &record, const QString &name, int height, const QString &out, int *failures,
    const std::function<void(Page *)> &after = nullptr)
{
    Page page;
    page.resize(px(900), px(height));
    page.show();
    settle(200);
    // The configuration window a page looks up on its first showing brings
    // its panel, whose ability record the pointer then names.
    if (g_deviceAbility) {
        g_deviceAbility->Flags[98] = 1;
        g_deviceAbility->Flags[159] = 1;
    }
    fill(&page, record);
    if (after)
        after(&page);
    settle(300);
    saveShot(&page, out, name, failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_net_requests_gallery <output folder> [zoom level]\n");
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

    shootPage<CNetWifiConfig>(wifiRecord(), QStringLiteral("network_wifi"), 700, out, &failures, fillSearch);
    // No type listed yet: the registration widgets show, with the state.
    shootPage<CNetDDNSConfig>(ddnsRecord(), QStringLiteral("network_ddns"), 500, out, &failures,
        [](CNetDDNSConfig *page) { page->onUpdateConfigByType(1, 0, 9, page->configBuffer() + 2004, 1); });
    shootPage<CNetEmailConfig>(mailRecord(), QStringLiteral("network_email"), 500, out, &failures);
    shootPage<CNetFTPConfig>(ftpRecord(), QStringLiteral("network_ftp"), 460, out, &failures,
        [](CNetFTPConfig *page) { page->onUpdateNetFtpTestResult(1, 0, 1); });
    shootPage<CNetPMSConfig>(pmsRecord(), QStringLiteral("network_pms"), 300, out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
