// The TCP/IP, RTSP, UPnP, mobile and cloud pages on their own: what a record
// shows, what a save sends (only the page's own bytes change), and the
// checks that refuse a save with their toast.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetMobileConfig.h"
#include "devconfig/network/CNetRTSPConfig.h"
#include "devconfig/network/CNetTCPIPConfig.h"
#include "devconfig/network/CNetUPNPConfig.h"
#include "devconfig/network/CNetZelkCloudConfig.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyIpPartLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>

namespace {

// Every byte set, so that a byte the page writes by mistake shows; the page's
// own fields hold valid values.
QByteArray noisyCommonRecord()
{
    QByteArray base(3024, '\0');
    // The filler runs from 0x40 to 0x56 and is never 0, and neighbouring bytes differ, so both a
    // cleared byte and one copied from the wrong offset show up.
    for (int i = 0; i < base.size(); ++i)
        base[i] = char(0x40 + i % 23);
    // The IPv4 fields are stored one octet per byte in reading order: address at 72, mask at 76,
    // gateway at 80, DNS servers at 320 and 324. The ports are four-byte integers: HTTP at 84, TCP
    // at 88, ONVIF at 552 and RTSP at 2680.
    return RecordBuilder(base)
        .byte(0, 1)
        .byte(1, 0)
        .byte(3, 1)
        .byte(5, 1)
        .byte(72, 192)
        .byte(73, 168)
        .byte(74, 1)
        .byte(75, 10)
        .byte(76, 255)
        .byte(77, 255)
        .byte(78, 255)
        .byte(79, 0)
        .byte(80, 192)
        .byte(81, 168)
        .byte(82, 1)
        .byte(83, 1)
        .byte(320, 192)
        .byte(321, 168)
        .byte(322, 1)
        .byte(323, 1)
        .byte(324, 8)
        .byte(325, 8)
        .byte(326, 4)
        .byte(327, 4)
        .i32(84, 80)
        .i32(88, 34567)
        .i32(552, 8899)
        .i32(2680, 554)
        .i32(112, 1)
        .byte(116, 1)
        .byte(152, 0)
        .byte(317, 0)
        .byte(2608, 1)
        .byte(3020, 1)
        .bytes();
}

// The TCP/IP page's own bytes.
const std::initializer_list<std::pair<int, int>> kTcpIpFields
    = { { 72, 92 }, { 112, 117 }, { 152, 153 }, { 317, 318 }, { 320, 328 }, { 552, 556 }, { 3020, 3021 } };

// The TCP/IP page takes a record equal to the one it shows only after it was
// hidden: each case here is a new showing.
class TcpIpTest : public NetPageTest<CNetTCPIPConfig>
{
protected:
    // Hiding the page clears the copy it compares new records with. It has to be shown first,
    // because a widget that is not visible gets no hide event, and the load after it would then be
    // ignored as a repeat.
    void reload(const QByteArray &record, int ok = 1)
    {
        page->show();
        page->hide();
        load(record, ok);
    }
};

TEST_F(TcpIpTest, ShowsTheRecordAndSavesOnlyItsOwnBytes)
{
    QByteArray record = noisyCommonRecord();
    std::memset(record.data() + 117, 'A', 35); // a MAC text that fills its field
    reload(record);
    EXPECT_EQ(page->addressEdit()->ipText(), "192.168.1.10");
    EXPECT_EQ(page->maskEdit()->ipText(), "255.255.255.0");
    EXPECT_EQ(page->secondaryDnsEdit()->ipText(), "8.8.4.4");
    EXPECT_EQ(page->tcpPortEdit()->text(), "34567");
    EXPECT_EQ(page->httpPortEdit()->text(), "80");
    EXPECT_EQ(page->onvifPortEdit()->text(), "8899");
    EXPECT_EQ(page->macEdit()->text(), QString(35, QLatin1Char('A')));
    EXPECT_EQ(page->policyCombo()->currentIndex(), 1);
    EXPECT_TRUE(page->highSpeedCheck()->isChecked());
    // The ADAP box is offered only when byte 1 is set, and it is 0 here. isVisibleTo is asked
    // because the page itself is hidden after reload, which makes isVisible false for every child.
    EXPECT_FALSE(page->adapCheck()->isVisibleTo(page.get()));

    // A save with nothing edited has to give back the very same bytes, filler included.
    const QByteArray unchanged = save();
    ASSERT_FALSE(unchanged.isEmpty());
    EXPECT_EQ(changedOffsets(record, unchanged), std::vector<int> {});

    reload(record);
    page->addressEdit()->setIpText("192.168.1.20");
    page->gatewayEdit()->setIpText("192.168.1.254");
    page->primaryDnsEdit()->setIpText("1.1.1.1");
    page->httpPortEdit()->setText("8080");
    page->tcpPortEdit()->setText("34600");
    page->onvifPortEdit()->setText("8000");
    page->dhcpCheck()->setChecked(true);
    page->highSpeedCheck()->setChecked(false);
    page->onvifProtectCheck()->setChecked(false);
    page->policyCombo()->setCurrentIndex(2);
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // Every edit above lands in one of the listed ranges, so a change anywhere else, for example
    // in the RTSP port at 2680, fails here.
    EXPECT_TRUE(changedOnlyWithin(sent, kTcpIpFields));
    // Only the last octet of the address was changed, from 10 to 20.
    EXPECT_EQ(uchar(sent[75]), 20);
    EXPECT_EQ(i32At(sent, 84), 8080);
    EXPECT_EQ(i32At(sent, 88), 34600);
    EXPECT_EQ(i32At(sent, 552), 8000);
    EXPECT_EQ(i32At(sent, 112), 2);
    EXPECT_EQ(sent[152], 1);
    EXPECT_EQ(sent[116], 0);
    EXPECT_EQ(sent[3020], 0);
}

TEST_F(TcpIpTest, AddressChecksRunInOrderAndRefuseTheSave)
{
    const struct
    {
        const char *address;
        const char *mask;
        const char *gateway;
        const char *toast; // empty: sent
    } cases[] = {
        { "10.1.2.3", "255.255.255.0", "10.1.2.1", "" },
        { "10.1.2.3", "255.0.255.0", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.3", "0.255.255.255", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.3", "0.0.0.0", "10.1.2.1", "SetSubMarkFailed" },
        { "10.1.2.3", "255.255.255.255", "10.1.2.3", "" },
        { "10.1.2.3", "128.0.0.0", "10.200.0.1", "" },
        { "10.1.2.3", "255.255.255.0", "10.1.3.1", "SetGatewayFailed" },
        { "10.1.2.3", "255.255.255.0", "", "Gateway address error" },
        { "", "255.255.255.0", "10.1.2.1", "IP address error" },
        { "10.1.2.3", "", "10.1.2.1", "Submask address error" },
    };
    for (const auto &c : cases) {
        reload(noisyCommonRecord());
        FancyMessageBox::instance()->clear();
        page->addressEdit()->setIpText(c.address);
        page->maskEdit()->setIpText(c.mask);
        page->gatewayEdit()->setIpText(c.gateway);
        const QByteArray sent = save();
        // An empty toast text starts with NUL, so the test on its first character tells the
        // refused cases from the sent ones.
        EXPECT_EQ(sent.isEmpty(), *c.toast != 0) << c.mask << " " << c.gateway;
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast)) << c.mask << " " << c.gateway;
    }
}

TEST_F(TcpIpTest, AnOctetIsDecimalAndAnEmptyOneRefuses)
{
    reload(noisyCommonRecord());
    page->addressEdit()->part(0)->setText("010");
    page->gatewayEdit()->setIpText("10.168.1.1");
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(uchar(sent[72]), 10) << "never read as octal";

    reload(noisyCommonRecord());
    // One missing octet is enough to refuse the whole address; it does not count as 0.
    page->addressEdit()->part(2)->clear();
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(toast(), "IP address error");

    // The primary server is stored before the secondary one fails.
    reload(noisyCommonRecord());
    page->primaryDnsEdit()->setIpText("9.9.9.9");
    page->secondaryDnsEdit()->part(3)->clear();
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(toast(), "DNS address error");
    // A refused save sends nothing, but it does not undo what it already wrote to the page's
    // buffer.
    EXPECT_EQ(uchar(page->configBuffer()[320]), 9);
}

TEST_F(TcpIpTest, PortCheck)
{
    // 34568, 34569 and 34570 are refused with the plain "Port Conflict" toast whichever port holds
    // them, while 34567 right beside them is accepted. Two equal ports are refused with a toast
    // that names both. The RTSP port has no field on this page, so it comes from the loaded
    // record.
    const struct
    {
        int tcp, http, rtsp;
        bool onvifShown;
        int onvif;
        const char *toast; // empty: sent
    } cases[] = {
        { 34567, 80, 554, false, 0, "" },
        { 34568, 80, 554, false, 0, "Port Conflict" },
        { 34567, 34570, 554, false, 0, "Port Conflict" },
        { 34567, 80, 34569, false, 0, "Port Conflict" },
        { 554, 80, 554, false, 0, "TCP Port and RTSP Port Conflict" },
        { 80, 80, 554, false, 0, "TCP Port and Http Port Conflict" },
        { 34567, 554, 554, false, 0, "Http Port and RTSP Port Conflict" },
        { 34567, 80, 554, false, 80, "" }, // hidden: neither written nor compared
        { 34567, 80, 554, true, 80, "Http Port and Onvif Port Conflict" },
        { 34567, 80, 554, true, 34569, "Port Conflict" },
    };
    for (const auto &c : cases) {
        // Byte 3 decides whether the ONVIF port is shown. The ONVIF and RTSP ports are put into
        // the record, and the other two are typed in below.
        reload(RecordBuilder(noisyCommonRecord())
                   .byte(3, c.onvifShown ? 1 : 0)
                   .i32(552, c.onvif)
                   .i32(2680, c.rtsp)
                   .bytes());
        FancyMessageBox::instance()->clear();
        page->tcpPortEdit()->setText(QString::number(c.tcp));
        page->httpPortEdit()->setText(QString::number(c.http));
        page->onvifPortEdit()->setText(QString::number(c.onvif));
        EXPECT_EQ(page->onvifPortEdit()->isVisibleTo(page.get()), c.onvifShown);
        const QByteArray sent = save();
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast)) << c.tcp << " " << c.http << " " << c.onvif;
        EXPECT_EQ(sent.isEmpty(), *c.toast != 0);
        // The page's buffer is read instead of the sent bytes because a refused save sends none.
        // With the field hidden, the record's number has to be there still.
        if (!c.onvifShown)
            EXPECT_EQ(i32At(QByteArray(page->configBuffer(), 3024), 552), c.onvif);
    }
}

TEST_F(TcpIpTest, PortFieldsShowOneAndAtMost65535)
{
    reload(noisyCommonRecord());
    // An emptied field turns to "1" at once and 70000 is pulled down to 65535, so a save finds a
    // usable number even if the user leaves the field half edited. The last step shows that a
    // number in range is left alone.
    for (QLineEdit *edit : { page->tcpPortEdit(), page->httpPortEdit(), page->onvifPortEdit() }) {
        edit->clear();
        EXPECT_EQ(edit->text(), "1");
        edit->setText("70000");
        EXPECT_EQ(edit->text(), "65535");
        edit->setText("8000");
        EXPECT_EQ(edit->text(), "8000");
    }
}

TEST_F(TcpIpTest, PolicyThreeOnlyForTypeTwoAndKeptWhenItCannotShow)
{
    // Policy 3 is listed only for device type 2, which gets four items where the others get three.
    // A stored value with no item leaves the box at -1, and the save then keeps the stored number:
    // 7 goes back as 7. Once the user picks an item, its index replaces the value, as in the case
    // where 3 becomes 1.
    const struct
    {
        int deviceType;
        int stored;
        int items;
        int current;
        int pick; // -1: none
        int saved;
    } cases[] = {
        { 2, 3, 4, 3, -1, 3 },
        { 0, 3, 3, -1, -1, 3 },
        { 0, 7, 3, -1, -1, 7 },
        { 0, 3, 3, -1, 1, 1 },
        { 0, 2, 3, 2, -1, 2 },
    };
    for (const auto &c : cases) {
        // Set before the record is loaded, since the list checked below has to match this device
        // type.
        g_configDeviceType = c.deviceType;
        reload(RecordBuilder(noisyCommonRecord()).i32(112, c.stored).bytes());
        EXPECT_EQ(page->policyCombo()->count(), c.items);
        EXPECT_EQ(page->policyCombo()->currentIndex(), c.current);
        if (c.pick >= 0)
            page->policyCombo()->setCurrentIndex(c.pick);
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(i32At(sent, 112), c.saved) << c.deviceType << " " << c.stored;
    }
}

TEST_F(TcpIpTest, DhcpAndAdapGateTheAddressFields)
{
    // Byte 1 is set so that the ADAP box is offered along with DHCP.
    reload(RecordBuilder(noisyCommonRecord()).byte(1, 1).bytes());
    // True while address, mask and gateway can all be edited, so a false result means that the
    // boxes have locked at least one of them.
    auto gated = [this] {
        return page->addressEdit()->part(0)->isEnabled() && page->maskEdit()->part(0)->isEnabled()
            && page->gatewayEdit()->part(0)->isEnabled();
    };
    ASSERT_TRUE(gated());
    page->dhcpCheck()->setChecked(true);
    EXPECT_FALSE(gated());
    EXPECT_TRUE(page->primaryDnsEdit()->part(0)->isEnabled()) << "the DNS fields are not gated";
    // Either box alone locks the fields. Clearing DHCP while ADAP is ticked must not open them;
    // both have to be clear.
    page->adapCheck()->setChecked(true);
    page->dhcpCheck()->setChecked(false);
    EXPECT_FALSE(gated()) << "ADAP still ticked";
    page->adapCheck()->setChecked(false);
    EXPECT_TRUE(gated());
}

TEST_F(TcpIpTest, AnAnswerEqualToTheShownRecordIsIgnoredUntilThePageHides)
{
    // reload is not used here, because showing and hiding are what this test is about. The page is
    // shown from the start so that the hide further down really sends its event.
    page->resize(900, 600);
    page->show();
    load(noisyCommonRecord());
    // An unsaved edit. The equal record that follows must not overwrite it, which a repeated
    // answer from the device would otherwise do while the user is typing.
    page->tcpPortEdit()->setText("4000");
    load(noisyCommonRecord());
    EXPECT_EQ(page->tcpPortEdit()->text(), "4000");

    page->hide();
    page->show();
    load(noisyCommonRecord());
    // After a hide and a new showing the same record is taken again, and the edit gives way to the
    // stored port.
    EXPECT_EQ(page->tcpPortEdit()->text(), "34567");
    EXPECT_TRUE(page->isEnabled());

    // All zero matches the cleared copy: nothing is filled, the page waits.
    page->hide();
    page->show();
    load(QByteArray(3024, '\0'));
    EXPECT_FALSE(page->isEnabled());
}

using RtspTest = NetPageTest<CNetRTSPConfig>;

TEST_F(RtspTest, PortCheckAndOnlyTheRtspFieldsAreWritten)
{
    // The typed RTSP port is compared with the TCP port 34567 and the HTTP port 80 from the
    // record. The ONVIF port counts only while byte 3 shows it: 8899 is sent when it is hidden and
    // refused when it is shown. 34569 is refused though no other port uses it.
    const struct
    {
        bool onvifShown;
        int onvif;
        const char *port;
        const char *toast; // empty: sent
    } cases[] = {
        { false, 0, "554", "" },
        { false, 0, "34567", "TCP Port and RTSP Port Conflict" },
        { false, 0, "80", "Http Port and RTSP Port Conflict" },
        { false, 8899, "8899", "" },
        { true, 8899, "8899", "RTSP Port and Onvif Port Conflict" },
        { false, 0, "34569", "Port Conflict" },
    };
    for (const auto &c : cases) {
        load(RecordBuilder(noisyCommonRecord()).byte(3, c.onvifShown ? 1 : 0).i32(552, c.onvif).bytes());
        FancyMessageBox::instance()->clear();
        page->portEdit()->setText(c.port);
        const QByteArray sent = save();
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast)) << c.port;
        // A refused save leaves nothing to compare, so the byte checks below are skipped.
        if (*c.toast) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_FALSE(sent.isEmpty());
        // The page loads the whole common record but may change just the switch at 2608 and the
        // port at 2680; everything else belongs to other pages.
        EXPECT_TRUE(changedOnlyWithin(sent, { { 2608, 2609 }, { 2680, 2684 } }));
        EXPECT_EQ(i32At(sent, 2680), QByteArray(c.port).toInt());
    }
}

TEST_F(RtspTest, TheSwitchGatesThePortWhichIsStillSaved)
{
    load(noisyCommonRecord());
    ASSERT_TRUE(page->portEdit()->isEnabled());
    page->enableCheck()->setChecked(false);
    EXPECT_FALSE(page->portEdit()->isEnabled());
    // The switch locks the field for the user only. The save still writes its number, so a port is
    // not lost while RTSP is off.
    page->portEdit()->setText("8554");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[2608], 0);
    EXPECT_EQ(i32At(sent, 2680), 8554);

    // A failed read: children disabled, but the port follows the switch.
    load(noisyCommonRecord(), 0);
    EXPECT_FALSE(page->enableCheck()->isEnabled());
    EXPECT_TRUE(page->portEdit()->isEnabled());
}

TEST_F(RtspTest, ThePortFieldShowsOneAndAtMost65535AsTheCursorMoves)
{
    load(noisyCommonRecord());
    // clear moves the cursor back from the end of "554", and setText moves it to the end of the
    // new text, so the limits apply here without a key press.
    page->portEdit()->clear();
    EXPECT_EQ(page->portEdit()->text(), "1");
    page->portEdit()->setText("70000");
    EXPECT_EQ(page->portEdit()->text(), "65535");
}

using UpnpTest = NetPageTest<CNetUPNPConfig>;

TEST_F(UpnpTest, PortsShowOnlyWhileTheMappingIsOnAndUp)
{
    // The stored ports show only if both bytes are non-zero, so 7 and 2 count as on; otherwise all
    // three read "0". Whether the fields are enabled depends on the first byte alone. -5 is shown
    // as it is, so the ports are read as signed numbers and not limited.
    const struct
    {
        uint8_t enable, state;
        int http, tcp, mobile;
        const char *shown[3];
        bool enabled;
    } cases[] = {
        { 1, 0, 80, 34567, 34599, { "0", "0", "0" }, true },
        { 0, 1, 80, 34567, 34599, { "0", "0", "0" }, false },
        { 1, 1, 80, -5, 34599, { "80", "-5", "34599" }, true },
        { 7, 2, 8080, 1, 2, { "8080", "1", "2" }, true },
    };
    for (const auto &c : cases) {
        load(RecordBuilder(16)
                 .byte(0, c.enable)
                 .byte(1, c.state)
                 .i32(4, c.http)
                 .i32(8, c.tcp)
                 .i32(12, c.mobile)
                 .bytes());
        const QLineEdit *fields[] = { page->httpPortEdit(), page->tcpPortEdit(), page->mobilePortEdit() };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fields[i]->text(), c.shown[i]) << i;
            EXPECT_EQ(fields[i]->isEnabled(), c.enabled);
            // The fields stay read-only even when enabled, because the mapped ports are only
            // reported here and not set.
            EXPECT_TRUE(fields[i]->isReadOnly());
        }
        EXPECT_EQ(page->enableCheck()->isChecked(), c.enable != 0);
    }
    EXPECT_FALSE(page->tipBrowser()->toPlainText().isEmpty());
}

TEST_F(UpnpTest, TheSwitchIsTheOnlyByteWritten)
{
    // Bytes 2 and 3 belong to no field and carry values, so a save that rebuilt the record from
    // the widgets would lose them.
    const QByteArray record = RecordBuilder(16)
                                  .byte(0, 1)
                                  .byte(1, 1)
                                  .byte(2, 0x5A)
                                  .byte(3, 0xA5)
                                  .i32(4, 80)
                                  .i32(8, 34567)
                                  .i32(12, 34599)
                                  .bytes();
    load(record);
    page->enableCheck()->setChecked(false);
    EXPECT_FALSE(page->httpPortEdit()->isEnabled());
    EXPECT_EQ(page->httpPortEdit()->text(), "80") << "the box changes the look, not the texts";
    const QByteArray sent = save();
    ASSERT_EQ(sent.size(), 16);
    // Only the switch may differ. The ports in the record have to survive although their fields
    // are now disabled.
    EXPECT_EQ(changedOffsets(record, sent), std::vector<int> { 0 });
    EXPECT_EQ(sent[0], 0);
}

using MobileTest = NetPageTest<CNetMobileConfig>;

TEST_F(MobileTest, PortShownAsStoredAndSavedFromTheField)
{
    // Unlike the TCP/IP page, this one sets no limits: 0 and 70000 are shown and go back as
    // stored, and an emptied field is saved as 0. The switch is saved as 0 or 1, so a stored 9
    // becomes 1.
    const struct
    {
        uint8_t enable;
        int stored;
        const char *shown;
        const char *typed; // null: left alone
        uint8_t savedEnable;
        int saved;
    } cases[] = {
        { 1, 34599, "34599", nullptr, 1, 34599 },
        { 1, 0, "0", nullptr, 1, 0 },
        { 1, 70000, "70000", nullptr, 1, 70000 },
        { 1, 34599, "34599", "", 1, 0 },
        { 1, 34599, "34599", "8000", 1, 8000 },
        { 9, 34599, "34599", nullptr, 1, 34599 },
    };
    for (const auto &c : cases) {
        QByteArray record(208, '\x33');
        record = RecordBuilder(record).byte(0, c.enable).i32(72, c.stored).bytes();
        load(record);
        EXPECT_EQ(page->portEdit()->text(), c.shown);
        // A null pointer leaves the field alone, while an empty string clears it; the two lead to
        // different saved ports.
        if (c.typed)
            page->portEdit()->setText(c.typed);
        const QByteArray sent = save();
        ASSERT_EQ(sent.size(), 208);
        // The filler 0x33 everywhere else shows a write outside the switch at 0 and the port at
        // 72.
        EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 72, 76 } }));
        EXPECT_EQ(uchar(sent[0]), c.savedEnable);
        EXPECT_EQ(i32At(sent, 72), c.saved);
    }
}

TEST_F(MobileTest, ClearingEnableDisablesThePortWhichIsStillSaved)
{
    // As on the RTSP page, a port typed into the disabled field is still written by the save.
    load(RecordBuilder(208).byte(0, 1).i32(72, 34599).bytes());
    page->enableCheck()->setChecked(false);
    EXPECT_FALSE(page->portEdit()->isEnabled());
    page->portEdit()->setText("9000");
    const QByteArray sent = save();
    EXPECT_EQ(sent[0], 0);
    EXPECT_EQ(i32At(sent, 72), 9000);

    load(RecordBuilder(208).byte(0, 1).bytes(), 0);
    // The 0 passed to load marks the read as failed. The switch is then locked, while the port
    // field is enabled because byte 0 holds 1.
    EXPECT_FALSE(page->enableCheck()->isEnabled());
    EXPECT_TRUE(page->portEdit()->isEnabled()) << "the switch's byte decides after a failed read";
}

using CloudTest = NetPageTest<CNetZelkCloudConfig>;

TEST_F(CloudTest, SwitchAndMtu)
{
    // The MTU field is enabled by the switch byte alone, even after a failed read, which locks
    // only the switch itself. Any typed number is saved as it stands: 999 is not raised, and an
    // emptied field becomes 0.
    const struct
    {
        uint8_t enable;
        uint32_t mtu;
        int ok;
        const char *typed; // null: left alone
        bool mtuEnabled;
        uint32_t saved;
    } cases[] = {
        { 0, 1280, 1, nullptr, false, 1280 },
        { 1, 1400, 1, nullptr, true, 1400 },
        { 1, 1280, 1, "", true, 0 },
        { 1, 1280, 1, "999", true, 999 },
        { 1, 1280, 0, nullptr, true, 1280 },
    };
    for (const auto &c : cases) {
        QByteArray record(84, '\x21');
        // The builder takes a signed integer. The cast keeps the bits of the MTU, and the check on
        // the sent record casts them back.
        record = RecordBuilder(record).byte(0, c.enable).i32(4, int32_t(c.mtu)).bytes();
        load(record, c.ok);
        EXPECT_EQ(page->mtuEdit()->text(), QString::number(c.mtu));
        EXPECT_EQ(page->mtuEdit()->isEnabled(), c.mtuEnabled);
        EXPECT_EQ(page->enableCheck()->isEnabled(), c.ok != 0);
        if (c.typed)
            page->mtuEdit()->setText(c.typed);
        const QByteArray sent = save();
        ASSERT_EQ(sent.size(), 84);
        EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 4, 8 } }));
        EXPECT_EQ(uint32_t(i32At(sent, 4)), c.saved);
    }
    // Starts with the switch off, so that ticking the box is what enables the MTU field, at once
    // and without a save or a new load.
    load(RecordBuilder(84).i32(4, 1280).bytes());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->mtuEdit()->isEnabled());
}

} // namespace
