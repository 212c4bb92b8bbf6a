/*
 * Holds the network pages as tabs and shows those that the device's abilities allow. One table
 * gives each tab its ability byte, title, page builder and optional signal relay; pages are built
 * when first needed and then kept in m_pages. Each Show that does not come from the window system
 * lays the tabs out, and so does a fresh ability answer from the surrounding frame while the page
 * is visible. Because a page reads its record when it comes up, the order in which tabs are
 * removed, added and made current matters throughout.
 */
#include "CNetworkConfig.h"

#include "CNet3GConfig.h"
#include "CNetAlarmCenterConfig.h"
#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetDomainServerSetConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetGodEyeConfig.h"
#include "CNetIPFiliter.h"
#include "CNetIpv6Config.h"
#include "CNetKeyBoardConfig.h"
#include "CNetLocalSDKPlatformConfig.h"
#include "CNetMobileConfig.h"
#include "CNetNTPConfig.h"
#include "CNetPMSConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetPemraConfig.h"
#include "CNetPhoneConfig.h"
#include "CNetPhoneMultiMediaMsgConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetSPVMNConfig.h"
#include "CNetSerialTransConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetUPNPConfig.h"
#include "CNetVPNConfig.h"
#include "CNetWifiConfig.h"
#include "CNetZelkCloudConfig.h"
#include "NetConfigFields.h"
#include "devconfig/kit/CConfigWindowBase.h"
#include "ui/ScaledPixels.h"

#include <QCoreApplication>
#include <QShowEvent>
#include <QTabWidget>

#include <vector>

namespace {

using Build = QWidget *(*)(CNetworkConfig *window);
using Relay = void (*)(CNetworkConfig *window, QWidget *page);

// One tab. The builder and the relay of a row must name the same page class, since the relay casts
// the built widget without a check.
struct TabRow
{
    int ability; // byte of the ability record; -1: always
    const char *title;
    // When false, the title is shown as it stands in every language.
    bool translated;
    Build build;
    Relay relay; // null: the page has no relays
};

// Gives each page class a plain function that fits the table's Build pointer. The window becomes
// the page's parent, so Qt deletes the page with it, in a tab or not.
template <typename Page> QWidget *make(CNetworkConfig *window)
{
    return new Page(window);
}

void relayEmail(CNetworkConfig *window, QWidget *page)
{
    QObject::connect(window, &CNetworkConfig::updateNetEmailTestResult, static_cast<CNetEmailConfig *>(page),
        &CNetEmailConfig::onUpdateNetEmailTestResult);
}

void relayFtp(CNetworkConfig *window, QWidget *page)
{
    QObject::connect(window, &CNetworkConfig::updateNetFtpTestResult, static_cast<CNetFTPConfig *>(page),
        &CNetFTPConfig::onUpdateNetFtpTestResult);
}

void relayDdns(CNetworkConfig *window, QWidget *page)
{
    QObject::connect(window, &CNetworkConfig::updateDDNSStatus, static_cast<CNetDDNSConfig *>(page),
        &CNetDDNSConfig::onUpdateConfigByType);
}

// Works both ways: the page's search request goes up through the window's signal, and the answer
// comes back down to the page. The window itself does no more than pass the buffer pointer on.
void relayWifi(CNetworkConfig *window, QWidget *page)
{
    auto *wifi = static_cast<CNetWifiConfig *>(page);
    QObject::connect(wifi, &CNetWifiConfig::emitSearchWifiDevices, window, &CNetworkConfig::emitSearchWifiDevices);
    QObject::connect(window, &CNetworkConfig::getSeviceWifiDevices, wifi, &CNetWifiConfig::ongetSeviceWifiDevices);
}

void relayPms(CNetworkConfig *window, QWidget *page)
{
    auto *pms = static_cast<CNetPMSConfig *>(page);
    QObject::connect(pms, &CNetPMSConfig::emitclearPhoneInfoNum, window, &CNetworkConfig::emitclearPhoneInfoNum);
    QObject::connect(
        window, &CNetworkConfig::updateNetPMSClearPhoneInfoNum, pms, &CNetPMSConfig::onUpdateNetPMSClearPhoneInfoNum);
}

// The tabs in the order they are added.
const TabRow kTabRows[CNetworkConfig::kRows] = {
    { -1, "TCP/IP", false, make<CNetTCPIPConfig>, nullptr },
    { 88, "IPV6", false, make<CNetIpv6Config>, nullptr },
    { 65, QT_TRANSLATE_NOOP("CNetworkConfig", "DAS"), true, make<CNetDASConfig>, nullptr },
    { 68, QT_TRANSLATE_NOOP("CNetworkConfig", "Cloud"), true, make<CNetZelkCloudConfig>, nullptr },
    { 46, QT_TRANSLATE_NOOP("CNetworkConfig", "Email"), true, make<CNetEmailConfig>, relayEmail },
    { 55, "FTP", false, make<CNetFTPConfig>, relayFtp },
    { 45, "DDNS", false, make<CNetDDNSConfig>, relayDdns },
    { 49, QT_TRANSLATE_NOOP("CNetworkConfig", "PPPoE"), true, make<CNetPPOEConfig>, nullptr },
    { 62, "RTSP", false, make<CNetRTSPConfig>, nullptr },
    { 43, QT_TRANSLATE_NOOP("CNetworkConfig", "IPFiliter"), true, make<CNetIPFiliter>, nullptr },
    { 48, "NTP", false, make<CNetNTPConfig>, nullptr },
    { 52, QT_TRANSLATE_NOOP("CNetworkConfig", "3G"), true, make<CNet3GConfig>, nullptr },
    { 57, QT_TRANSLATE_NOOP("CNetworkConfig", "Alarm Center"), true, make<CNetAlarmCenterConfig>, nullptr },
    { 51, "Pemra", false, make<CNetPemraConfig>, nullptr },
    { 154, QT_TRANSLATE_NOOP("CNetworkConfig", "TransFunction"), true, make<CNetSerialTransConfig>, nullptr },
    { 53, QT_TRANSLATE_NOOP("CNetworkConfig", "Mobile"), true, make<CNetMobileConfig>, nullptr },
    { 54, "UPNP", false, make<CNetUPNPConfig>, nullptr },
    { 56, "Wifi", false, make<CNetWifiConfig>, relayWifi },
    { 75, QT_TRANSLATE_NOOP("CNetworkConfig", "Domain Server"), true, make<CNetDomainServerSetConfig>, nullptr },
    { 67, QT_TRANSLATE_NOOP("CNetworkConfig", "God Eye"), true, make<CNetGodEyeConfig>, nullptr },
    { 70, QT_TRANSLATE_NOOP("CNetworkConfig", "Key Board"), true, make<CNetKeyBoardConfig>, nullptr },
    { 66, QT_TRANSLATE_NOOP("CNetworkConfig", "LocalSDKPlatForm"), true, make<CNetLocalSDKPlatformConfig>, nullptr },
    { 63, QT_TRANSLATE_NOOP("CNetworkConfig", "Phone"), true, make<CNetPhoneConfig>, nullptr },
    { 64, QT_TRANSLATE_NOOP("CNetworkConfig", "PhoneMultiMsg"), true, make<CNetPhoneMultiMediaMsgConfig>, nullptr },
    { 71, QT_TRANSLATE_NOOP("CNetworkConfig", "SPVMN"), true, make<CNetSPVMNConfig>, nullptr },
    { 69, "VPN", false, make<CNetVPNConfig>, nullptr },
    { 72, QT_TRANSLATE_NOOP("CNetworkConfig", "PMS"), true, make<CNetPMSConfig>, relayPms },
};

// Without an ability record only rows marked -1 pass, which leaves TCP/IP as the single tab.
bool rowAllowed(int row)
{
    const int ability = kTabRows[row].ability;
    return ability < 0 || (g_deviceAbility && g_deviceAbility->has(ability));
}

} // namespace

CNetworkConfig::CNetworkConfig(QWidget *parent)
    : CConfigTabsPage(QSize(scaledPixels(75), scaledPixels(25)), TabsLook::Transparent, parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);
    tabs()->setLayoutDirection(Qt::LeftToRight);
    tabs()->setUsesScrollButtons(true);
}

// A row outside the table gives an empty title. The translation context must stay the same as in
// the table's QT_TRANSLATE_NOOP marks, or the lookup finds nothing.
QString CNetworkConfig::rowTitle(int row)
{
    if (row < 0 || row >= kRows)
        return QString();
    const TabRow &r = kTabRows[row];
    return r.translated ? QCoreApplication::translate("CNetworkConfig", r.title) : QString::fromLatin1(r.title);
}

// A row outside the table gives -1, the same value that marks a tab without a condition, so the
// result alone does not tell the two apart.
int CNetworkConfig::rowAbility(int row)
{
    return row >= 0 && row < kRows ? kTabRows[row].ability : -1;
}

// Builds the page at the first request and returns the same one afterwards. The relay is connected
// in that same step, so signals are not connected twice. The row is not checked here and must lie
// between 0 and kRows - 1.
QWidget *CNetworkConfig::pageOfRow(int row)
{
    if (!m_pages[row]) {
        m_pages[row] = kTabRows[row].build(this);
        if (kTabRows[row].relay)
            kTabRows[row].relay(this, m_pages[row]);
    }
    return m_pages[row];
}

// Brings the tabs in line with the abilities while disturbing the pages as little as possible.
// TCP/IP stays in place as tab 0 and the others are taken out and added again in table order. For
// example, tabs TCP/IP and Email with allowed rows 0, 1 and 5 become TCP/IP, IPV6 and FTP.
void CNetworkConfig::layOutTabs()
{
    std::vector<int> rows;
    for (int row = 0; row < kRows; ++row) {
        if (rowAllowed(row))
            rows.push_back(row);
    }
    // Compares the tabs one by one with the allowed pages. A page not built yet cannot be in a
    // tab, so it counts as a difference. When all match, nothing is touched and no page reads its
    // record again.
    bool same = tabs()->count() == int(rows.size());
    for (int i = 0; same && i < tabs()->count(); ++i)
        same = m_pages[rows[size_t(i)]] && tabs()->widget(i) == m_pages[rows[size_t(i)]];
    if (same)
        return;
    // Row 0 has no condition, so it is always the first of the allowed rows.
    QWidget *tcpip = pageOfRow(0);
    if (tabs()->count() == 0 || tabs()->widget(0) != tcpip) {
        while (tabs()->count() > 0)
            tabs()->removeTab(tabs()->count() - 1);
        tabs()->addTab(tcpip, rowTitle(0));
    }
    // The last tab first: taking out the current one would bring another
    // page up, and a page that comes up reads its record.
    tabs()->setCurrentIndex(0);
    // removeTab takes the page out without deleting it; m_pages still holds it for a later layout.
    while (tabs()->count() > 1)
        tabs()->removeTab(tabs()->count() - 1);
    // Starts at 1 because tab 0 is already in place.
    for (size_t i = 1; i < rows.size(); ++i)
        tabs()->addTab(pageOfRow(rows[i]), rowTitle(rows[i]));
}

void CNetworkConfig::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, such as a restored window; the tabs and the
    // user's current tab are left alone then.
    if (!event->spontaneous()) {
        listenToFrame();
        layOutTabs();
        tabs()->setCurrentIndex(0);
    }
    CConfigTabsPage::showEvent(event);
}

void CNetworkConfig::setVisible(bool visible)
{
    CConfigTabsPage::setVisible(visible);
    // Once hidden, TCP/IP is made current so that only it comes up with the
    // next Show (its hide event comes before the children are hidden: a
    // change of tab there would bring a page up).
    if (!visible && tabs()->count() > 0)
        tabs()->setCurrentIndex(0);
}

// Connects to the frame once. It is called at Show and not in the constructor, as the frame is
// looked up from the page itself; if none is found, m_listening stays false and the next Show
// tries again.
void CNetworkConfig::listenToFrame()
{
    if (m_listening)
        return;
    CConfigWindowBase *frame = CConfigWindowBase::of(this);
    if (!frame)
        return;
    m_listening = true;
    // After the panel has taken the answer (it clears another device's
    // abilities on a failed read): the tabs are laid out once events run.
    connect(frame, &CConfigWindowBase::updateConfig, this, [this](int cmd, long login, int channel, char *, int) {
        // Answers for another device or channel are passed over, since the tabs follow the one
        // being configured.
        if (cmd == 0 && login == g_configLogin && channel == g_configChannel)
            QMetaObject::invokeMethod(this, &CNetworkConfig::followAbilities, Qt::QueuedConnection);
    });
}

void CNetworkConfig::followAbilities()
{
    // The call is queued, so the page may have been hidden meanwhile. Nothing is lost by skipping
    // it: the next Show lays the tabs out anyway.
    if (isVisible())
        layOutTabs();
}
