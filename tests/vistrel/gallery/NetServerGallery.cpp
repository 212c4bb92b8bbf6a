// Shows the network window's local SDK platform, domain server, DAS, God
// Eye, serial transfer and phone message pages and the P2P UID page (in a
// plain host: no tab builds it) filled from device records, in the default
// skin at one interface scale, and saves screenshots. Fails when a picture
// of the style sheet is missing, or a shot is empty or not of the widget's
// size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_net_server_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNetDASConfig.h"
#include "devconfig/network/CNetDomainServerSetConfig.h"
#include "devconfig/network/CNetGodEyeConfig.h"
#include "devconfig/network/CNetLocalSDKPlatformConfig.h"
#include "devconfig/network/CNetPhoneConfig.h"
#include "devconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "devconfig/network/CNetSerialTransConfig.h"
#include "devconfig/network/CNetTutkConfig.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

// A record with texts (NUL-padded) and 32-bit integers at their offsets.
class Record
{
public:
    // The zero fill matters to the setters: fields that are not set read as zero, and text()
    // relies on it for the end of its strings.
    explicit Record(int length)
        : m_bytes(length, '\0')
    { }
    // Returns the record itself, as i32() and text() do, so calls can be chained on a temporary.
    // The cast keeps the bit pattern, so 192 is stored as the byte C0 even where char is signed.
    Record &byte(int offset, int value)
    {
        m_bytes[offset] = char(value);
        return *this;
    }
    // Stores the value in the host's byte order; on a little-endian machine 5060 becomes C4 13 00
    // 00. The offset may be unaligned, but all four bytes must lie inside the record.
    Record &i32(int offset, int32_t value)
    {
        std::memcpy(m_bytes.data() + offset, &value, 4);
        return *this;
    }
    // Leaves out the terminating NUL and does not check the field's length. The zero byte behind
    // the text comes from the constructor, so a field should be written once, and a text that is
    // too long spills into the next field.
    Record &text(int offset, const char *value)
    {
        std::memcpy(m_bytes.data() + offset, value, std::strlen(value));
        return *this;
    }
    // Returns by value, so the result outlives the temporary Record at the end of a chain.
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Plays the part of a device answer: the bytes go into the page's own buffer first, and the update
// call then hands the page that same buffer with its own id and the current login and channel. The
// record must be at least configLength() bytes long.
void fill(CConfigPageBase *page, const QByteArray &record)
{
    std::memcpy(page->configBuffer(), record.constData(), size_t(page->configLength()));
    page->onUpdateConfig(page->configId(), g_configLogin, g_configChannel, page->configBuffer(), 1);
}

// Each call builds a fresh page on the stack, so nothing set in one shot carries over to the next
// through the page. The first settle lets the showing finish before the record arrives, the second
// lets the filled widgets paint.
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

// The P2P UID page inside a plain host window, as a test host shows it.
void shootTutk(const QString &out, int *failures)
{
    QWidget host;
    // Style sheet rules can select a widget by its object name, so changing this text can change
    // how the host is drawn.
    host.setObjectName(QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    host.setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(&host);
    // Without margins the page covers the whole host, and the shot has no empty frame around it.
    layout->setContentsMargins(0, 0, 0, 0);
    // The host owns the page through the parent link and deletes it when it goes out of scope, so
    // the plain new needs no delete.
    auto *page = new CNetTutkConfig(&host);
    layout->addWidget(page);
    host.resize(px(700), px(360));
    host.show();
    settle(200);
    // Comes after the host is shown, in the same order as shootPage.
    fill(page,
        Record(CNetTutkConfig::kLength)
            .i32(CNetTutkConfig::kEnable, 1)
            .text(CNetTutkConfig::kUid, "SIMP2P0000000000000A")
            .bytes());
    settle(300);
    // Takes the host, not the page, so the expected size is the 700 by 360 set above, after
    // scaling.
    saveShot(&host, out, QStringLiteral("network_p2p_uid"), failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Must stay ahead of QApplication if the order of set-up is to hold; locals are destroyed in
    // reverse, so it also outlives the application.
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_net_server_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // Counted but not fatal: the pages are still shot, and the exit status reports the failure.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    // Points at a local of main, zeroed at its definition. It has to be in place before the first
    // page is built.
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configDeviceType = 2;

    using Sdk = CNetLocalSDKPlatformConfig;
    // The server address is four separate bytes at kServerIp to kServerIp + 3, first part first,
    // while the port is one 32-bit integer.
    shootPage<Sdk>(Record(Sdk::kLength)
                       .i32(Sdk::kEnable, 1)
                       .i32(Sdk::kIsp, 3)
                       .text(Sdk::kNetService, "platform")
                       .text(Sdk::kId, "34020000001320000001")
                       .text(Sdk::kUserName, "sdk-user")
                       .text(Sdk::kPassword, "secret")
                       .byte(Sdk::kServerIp, 192)
                       .byte(Sdk::kServerIp + 1, 168)
                       .byte(Sdk::kServerIp + 2, 1)
                       .byte(Sdk::kServerIp + 3, 20)
                       .i32(Sdk::kPort, 5060)
                       .bytes(),
        QStringLiteral("network_local_sdk_platform"), 520, out, &failures);
    using Domain = CNetDomainServerSetConfig;
    shootPage<Domain>(Record(Domain::kLength)
                          .byte(Domain::kEnable, 1)
                          .text(Domain::kServerName, "domain.platform.test")
                          .i32(Domain::kPort, 9500)
                          .text(Domain::kUserName, "domain-user")
                          .text(Domain::kPassword, "secret")
                          .bytes(),
        QStringLiteral("network_domain_server"), 400, out, &failures);
    using Das = CNetDASConfig;
    shootPage<Das>(Record(Das::kLength)
                       .byte(Das::kEnable, 1)
                       .text(Das::kServerAddr, "das.platform.test")
                       .i32(Das::kPort, 7660)
                       .text(Das::kUserName, "das-user")
                       .text(Das::kPassword, "secret")
                       .text(Das::kSerialNo, "DAS0001")
                       .bytes(),
        QStringLiteral("network_das"), 400, out, &failures);
    using GodEye = CNetGodEyeConfig;
    // Two servers are filled, each with its own address and port, so both groups of the page show
    // values.
    shootPage<GodEye>(Record(GodEye::kLength)
                          .byte(GodEye::kEnable, 1)
                          .text(GodEye::kMainAddress, "godeye.platform.test")
                          .i32(GodEye::kMainPort, 8600)
                          .text(GodEye::kExtraAddress, "godeye-backup.platform.test")
                          .i32(GodEye::kExtraPort, 8601)
                          .bytes(),
        QStringLiteral("network_god_eye"), 400, out, &failures);
    using Serial = CNetSerialTransConfig;
    shootPage<Serial>(Record(Serial::kLength)
                          .byte(Serial::kEnable, 1)
                          .i32(Serial::kSerialPort, 1)
                          .i32(Serial::kProtocol, 0)
                          .text(Serial::kServerName, "serial.platform.test")
                          .i32(Serial::kPort, 4001)
                          .bytes(),
        QStringLiteral("network_serial_transfer"), 400, out, &failures);
    // The two numbers start at bytes 1 and 17, which leaves 16 bytes for the first. Its seven
    // digits take bytes 1 to 7, and bytes 8 to 16 stay zero and end it.
    shootPage<CNetPhoneConfig>(Record(CNetPhoneConfig::kLength)
                                   .byte(0, 1)
                                   .text(1, "5550100")
                                   .text(17, "5550101")
                                   .i32(CNetPhoneConfig::kSendTimes, 2)
                                   .bytes(),
        QStringLiteral("network_phone"), 400, out, &failures);
    using Mms = CNetPhoneMultiMediaMsgConfig;
    shootPage<Mms>(Record(Mms::kLength)
                       .byte(0, 1)
                       .text(1, "5550100")
                       .text(Mms::kGateWayDomain, "10.0.0.172")
                       .i32(Mms::kGateWayPort, 80)
                       .text(Mms::kMmscDomain, "mmsc.platform.test")
                       .i32(Mms::kMmscPort, 80)
                       .bytes(),
        QStringLiteral("network_phone_multimedia"), 480, out, &failures);
    // Runs apart from shootPage because this page needs a host widget around it.
    shootTutk(out, &failures);

    // Cleared before the teardown, so nothing run by it can reach the local ability record through
    // this pointer.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
