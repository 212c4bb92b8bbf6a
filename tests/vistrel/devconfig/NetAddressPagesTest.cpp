// The IPv6, PPPoE, NTP and VPN pages on their own: what a record shows, which
// bytes a save may change (every other byte of a noisy record goes back as
// read), the IPv6 checks with their toasts, and texts that travel as UTF-8
// both ways, cut at a character boundary.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetIpv6Config.h"
#include "devconfig/network/CNetNTPConfig.h"
#include "devconfig/network/CNetPPOEConfig.h"
#include "devconfig/network/CNetVPNConfig.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyIpPartLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using Ranges = std::initializer_list<std::pair<int, int>>;

// Every byte set, so that a byte a page writes by mistake shows.
QByteArray noise(int length)
{
    // The bytes run from 0x41 to 0x57 and repeat every 23, so none is zero, and a missing
    // terminator or a field written a few bytes off stands out.
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(0x41 + i % 23);
    return bytes;
}

// ---------------------------------------------------------------- IPv6

class Ipv6Test : public NetPageTest<CNetIpv6Config>
{
protected:
    // The texts go to 33 and 97 with their zero byte, the prefix as a number to 164, in 168 bytes;
    // behind each zero the noise stays.
    QByteArray record(const char *address, const char *gateway, int prefix)
    {
        return RecordBuilder(noise(168))
            .raw(33, QByteArray(address) + '\0')
            .raw(97, QByteArray(gateway) + '\0')
            .i32(164, prefix)
            .bytes();
    }
};

// Loading checks nothing: a gateway that is no address and a prefix over 128 are shown as they
// are, and the checks wait for the save.
TEST_F(Ipv6Test, ShowsTheTextsAsStoredAndHidesTheDnsRows)
{
    load(record("2001:db8::20", "not an address", 200));
    EXPECT_EQ(page->addressEdit()->text(), "2001:db8::20");
    EXPECT_EQ(page->gatewayEdit()->text(), "not an address");
    EXPECT_EQ(page->prefixEdit()->text(), "200");
    EXPECT_TRUE(page->linkAddressLabel()->text().isEmpty());
    for (const char *name :
        { "label_4", "labelPrimaryDNS", "labelSecondaryDNS", "lineEditPrimaryDNS", "lineEditSecondaryDNS" }) {
        auto *w = page->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        // isVisibleTo asks whether the widget is hidden relative to the page, so the answer does
        // not depend on the page being on screen.
        EXPECT_FALSE(w->isVisibleTo(page.get())) << name;
    }
}

TEST_F(Ipv6Test, SaveChecksAddressGatewayAndPrefixInOrder)
{
    // With prefix n the first n bits of address and gateway must agree. 2001:db8::1 and
    // 2001:db8::8000:0:0:1 share 64 bits, so 64 passes and 65 fails. 2001 and fe80 differ in the
    // first bit, so 1 already fails there, while an empty or non-numeric prefix counts as 0 and
    // passes. Equal addresses pass with 128, but 129 is out of range. A text with two double
    // colons, a group of five digits, a zone or a slash is no address.
    const struct
    {
        const char *address;
        const char *gateway;
        const char *prefix;
        const char *toast; // empty: sent
    } cases[] = {
        { "", "2001:db8::1", "64", "IPv6 invalid" },
        { "2001:db8::20", "", "64", "Gateway invalid" },
        // The first difference is bit 65.
        { "2001:db8::1", "2001:db8::8000:0:0:1", "64", "" },
        { "2001:db8::1", "2001:db8::8000:0:0:1", "65", "Set prefix error" },
        { "2001:db8::1", "fe80::1", "", "" },
        { "2001:db8::1", "fe80::1", "0", "" },
        { "2001:db8::1", "fe80::1", "abc", "" },
        { "2001:db8::1", "fe80::1", "1", "Set prefix error" },
        { "2001:db8::1", "2001:db8::1", "128", "" },
        { "2001:db8::1", "2001:db8::1", "129", "Set prefix error" },
        { "::1", "2001:db8::", "0", "" },
        { "2001::db8::1", "2001:db8::1", "0", "IPv6 invalid" },
        { "2001:db8:12345::1", "2001:db8::1", "0", "IPv6 invalid" },
        { "2001:db8::1", "fe80::1::", "0", "Gateway invalid" },
        { "2001:db8::1%eth0", "2001:db8::1", "0", "IPv6 invalid" },
        { "2001:db8::1/64", "2001:db8::1", "0", "IPv6 invalid" },
    };
    for (const auto &c : cases) {
        const QByteArray before = record("2001:db8::20", "2001:db8::1", 64);
        load(before);
        // Cleared for each case, so that toast() cannot answer with the previous one.
        FancyMessageBox::instance()->clear();
        page->addressEdit()->setText(QLatin1String(c.address));
        page->gatewayEdit()->setText(QLatin1String(c.gateway));
        page->prefixEdit()->setText(QLatin1String(c.prefix));
        const QByteArray sent = save();
        const std::string label = std::string(c.address) + " " + c.gateway + " /" + c.prefix;
        EXPECT_EQ(toast(), QLatin1String(c.toast)) << label;
        EXPECT_EQ(sent.isEmpty(), *c.toast != 0) << label;
        if (sent.isEmpty())
            continue;
        // The ends are exclusive: 33 to 160 holds both text fields and 164 to 167 the prefix,
        // while the bytes 161 to 163 between them must go back as read.
        EXPECT_TRUE(changedOnlyWithin(sent, { { 33, 161 }, { 164, 168 } })) << label;
        // Built from a bare pointer, the byte array ends at the first zero, so this compares the
        // text and shows that it is terminated.
        EXPECT_EQ(QByteArray(sent.constData() + 33), QByteArray(c.address)) << label;
        EXPECT_EQ(QByteArray(sent.constData() + 97), QByteArray(c.gateway)) << label;
        EXPECT_EQ(i32At(sent, 164), QByteArray(c.prefix).toInt()) << label;
    }
}

TEST_F(Ipv6Test, AnOverlongTextStaysInsideItsField)
{
    load(record("2001:db8::20", "2001:db8::1", 64));
    page->addressEdit()->setText(QString(80, QLatin1Char('a')));
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(toast(), "IPv6 invalid");
    // The save was refused, so the page's own buffer is checked: it already holds the new text,
    // cut to 63 bytes with a zero at 96, and the gateway at 97 is intact.
    const QByteArray kept(page->configBuffer(), 168);
    EXPECT_EQ(QByteArray(kept.constData() + 33), QByteArray(63, 'a'));
    EXPECT_EQ(QByteArray(kept.constData() + 97), QByteArray("2001:db8::1"));
}

// ---------------------------------------------------------------- PPPoE

class PppoeTest : public NetPageTest<CNetPPOEConfig>
{
protected:
    // Each text is padded with zeros to its 64 bytes. A text of 64 bytes fills the field and
    // leaves no room for a terminator.
    QByteArray record(bool on, const QByteArray &user, const QByteArray &password)
    {
        return RecordBuilder(noise(212))
            .byte(0, on ? 1 : 0)
            .raw(76, (user + QByteArray(64, '\0')).left(64))
            .raw(140, (password + QByteArray(64, '\0')).left(64))
            .raw(208, QByteArray("\x0a\x40\x00\x02", 4))
            .bytes();
    }
};

TEST_F(PppoeTest, TheSwitchGatesTheAccountAndTheAddressIsShownOnly)
{
    load(record(false, "user", "secret"));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    EXPECT_FALSE(page->userNameEdit()->isEnabled());
    EXPECT_FALSE(page->passwordEdit()->isEnabled());
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->addressEdit()->ipText(), "10.64.0.2");
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->userNameEdit()->isEnabled());
    EXPECT_TRUE(page->passwordEdit()->isEnabled());
    EXPECT_FALSE(page->addressEdit()->part(0)->isEnabled());

    // Cleared again: the texts are still saved.
    page->enableCheck()->setChecked(false);
    page->userNameEdit()->setText("other");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0], 0);
    // The rest of the field is cleared, 5 letters and 59 zeros, so no tail of a longer old name
    // can stay.
    EXPECT_EQ(QByteArray(sent.constData() + 76, 64), QByteArray("other") + QByteArray(59, '\0'));
    // The password went back equal, so its field is missing from the ranges.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 76, 140 } }));
}

TEST_F(PppoeTest, FullAndNonAsciiTextsComeBackUnchanged)
{
    const QByteArray user(64, 'u');
    // The first part is 11 characters but 15 bytes in UTF-8 (ä and ö take 2, € takes 3), and 49
    // more make 64. With no zero in either field, the page must stop reading at the field's end.
    const QByteArray password = QStringLiteral("pässwörd-€-").toUtf8() + QByteArray(49, 'p');
    ASSERT_EQ(password.size(), 64);
    const QByteArray before = record(true, user, password);
    load(before);
    EXPECT_EQ(page->userNameEdit()->text(), QString(64, QLatin1Char('u')));
    EXPECT_EQ(page->passwordEdit()->text(), QString::fromUtf8(password));
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(changedOffsets(before, sent), std::vector<int> {}) << "the address at 208 and every other byte";
}

TEST_F(PppoeTest, ALongerTextIsCutAtACharacterBoundary)
{
    load(record(true, "user", "secret"));
    page->userNameEdit()->setText(QString(70, QLatin1Char('x')));
    // The é takes 2 bytes, so the text is 65 bytes long. A cut at 64 would leave half of the
    // letter; it is dropped whole and the field's last byte is zero.
    page->passwordEdit()->setText(QString(63, QLatin1Char('p')) + QStringLiteral("é"));
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(76, 64), QByteArray(64, 'x'));
    EXPECT_EQ(sent.mid(140, 64), QByteArray(63, 'p') + '\0');
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 76, 204 } }));
}

// ---------------------------------------------------------------- NTP

class NtpTest : public NetPageTest<CNetNTPConfig>
{
protected:
    // The server name has a letter outside ASCII so that reading UTF-8 is tested too; the zone at
    // 212 also carries the server choice.
    QByteArray record(int zone, bool on = true)
    {
        return RecordBuilder(noise(216))
            .byte(0, on ? 1 : 0)
            .raw(4, QStringLiteral("zeit.bücher.example").toUtf8() + '\0')
            .i32(72, 123)
            .i32(208, 60)
            .i32(212, zone)
            .bytes();
    }
    bool serverRowsShown() const
    {
        return page->addressEdit()->isVisibleTo(page.get()) && page->portEdit()->isVisibleTo(page.get());
    }
};

TEST_F(NtpTest, TheServerChoiceIsStoredAsTheZoneIndex)
{
    // 13 stands for a custom server and 14 for the automatic one; the zone field holds the choice,
    // with no byte of its own for it.
    load(record(13));
    EXPECT_TRUE(page->customRadio()->isChecked());
    EXPECT_TRUE(serverRowsShown());
    EXPECT_EQ(page->addressEdit()->text(), QStringLiteral("zeit.bücher.example"));
    EXPECT_FALSE(page->zoneCombo()->isVisibleTo(page.get()));

    page->autoRadio()->click();
    EXPECT_FALSE(serverRowsShown());
    page->addressEdit()->setText("ntp.example.org");
    page->portEdit()->setText("1123");
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32At(sent, 212), 14);
    EXPECT_EQ(QByteArray(sent.constData() + 4), QByteArray("ntp.example.org")) << "saved while hidden";
    EXPECT_EQ(i32At(sent, 72), 1123);
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 4, 68 }, { 72, 76 }, { 208, 216 } }));

    load(record(14));
    EXPECT_FALSE(serverRowsShown());
    page->customRadio()->click();
    EXPECT_TRUE(serverRowsShown());
    sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32At(sent, 212), 13);
    // Only the low byte goes from 14 to 13; name, port and interval go back equal.
    EXPECT_EQ(changedOffsets(record(14), sent), (std::vector<int> { 212 }));
}

TEST_F(NtpTest, AStoredZoneGoesBackAsReadUnlessAServerIsChosen)
{
    // None of these is 13 or 14, so neither button is checked, and without a choice the save must
    // not touch the field, even for -1 or 1000.
    for (int zone : { 0, 5, 32, 33, -1, 1000 }) {
        // A new page for each value, because a choice once shown survives the next load, as the
        // end of this test checks.
        page = std::make_unique<CNetNTPConfig>();
        const QByteArray before = record(zone);
        load(before);
        EXPECT_FALSE(page->customRadio()->isChecked()) << zone;
        EXPECT_FALSE(page->autoRadio()->isChecked()) << zone;
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty()) << zone;
        EXPECT_EQ(changedOffsets(before, sent), std::vector<int> {}) << zone;
    }
    // A later load of another value keeps the choice shown before.
    load(record(13));
    load(record(7));
    EXPECT_TRUE(page->customRadio()->isChecked());
    EXPECT_TRUE(serverRowsShown());
}

TEST_F(NtpTest, TheSwitchGatesSixWidgetsAndEmptyNumbersSaveZero)
{
    load(record(13, false));
    for (QWidget *w : std::initializer_list<QWidget *> { page->addressEdit(), page->portEdit(), page->zoneCombo(),
             page->intervalEdit(), page->customRadio(), page->autoRadio() })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->portEdit()->isEnabled());
    EXPECT_TRUE(page->autoRadio()->isEnabled());
    // An empty number field is saved as 0 and does not keep the 123 and 60 that were read.
    page->portEdit()->clear();
    page->intervalEdit()->clear();
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(i32At(sent, 72), 0);
    EXPECT_EQ(i32At(sent, 208), 0);
}

TEST_F(NtpTest, AnOverlongServerStaysInsideItsField)
{
    load(record(13));
    // 62 letters and ü make 64 bytes, one more than the 63 this field takes, so the ü is dropped
    // whole. The PPPoE fields use all 64.
    page->addressEdit()->setText(QString(62, QLatin1Char('n')) + QStringLiteral("ü"));
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(4, 63), QByteArray(62, 'n') + '\0');
    EXPECT_TRUE(changedOnlyWithin(sent, { { 4, 67 } }));
}

// ---------------------------------------------------------------- VPN

class VpnTest : public NetPageTest<CNetVPNConfig>
{
protected:
    // Byte 0 decides whether the server is the name at 144 with the port at 208, or the address at
    // 8. The address at 140 is a different one, which the page shows but does not save.
    QByteArray record(bool byName, bool on = true)
    {
        return RecordBuilder(noise(212))
            .byte(0, byName ? 1 : 0)
            .byte(4, on ? 1 : 0)
            .raw(8, QByteArray("\xcb\x00\x71\x01", 4))
            .raw(12, QByteArray("vpn-user") + '\0')
            .raw(76, QByteArray("vpn-secret") + '\0')
            .raw(140, QByteArray("\x0a\x08\x00\x06", 4))
            .raw(144, QByteArray("vpn.example.net") + '\0')
            .i32(208, 1723)
            .bytes();
    }
    bool shown(QWidget *w) const { return w->isVisibleTo(page.get()); }
};

TEST_F(VpnTest, AServerByNameSavesOnlyTheNamedFields)
{
    load(record(true));
    EXPECT_TRUE(shown(page->serverNameEdit()));
    EXPECT_TRUE(shown(page->portEdit()));
    EXPECT_FALSE(shown(page->hostIpEdit()));
    EXPECT_EQ(page->serverNameEdit()->text(), "vpn.example.net");
    EXPECT_EQ(page->portEdit()->text(), "1723");
    // The port is shown yet locked although the record has the switch on; setText() below still
    // changes it, and the save takes it.
    EXPECT_FALSE(page->portEdit()->isEnabled());
    EXPECT_EQ(page->addressEdit()->text(), "10.8.0.6");
    EXPECT_EQ(page->userNameEdit()->text(), "vpn-user");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);

    page->enableCheck()->setChecked(false);
    page->userNameEdit()->setText("someone");
    page->passwordEdit()->setText("other");
    page->serverNameEdit()->setText("vpn2.example.net");
    page->portEdit()->setText("1701");
    // Neither of these two may reach the record: the server address belongs to the other mode, and
    // the address at 140 is display only. The ranges below leave out 8 to 11 and 140 to 143.
    page->hostIpEdit()->setText("1.2.3.4");
    page->addressEdit()->setText("5.6.7.8");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(changedOnlyWithin(sent, { { 4, 5 }, { 12, 140 }, { 144, 212 } }));
    EXPECT_EQ(sent[4], 0);
    EXPECT_EQ(QByteArray(sent.constData() + 12), QByteArray("someone"));
    EXPECT_EQ(QByteArray(sent.constData() + 76), QByteArray("other"));
    EXPECT_EQ(QByteArray(sent.constData() + 144), QByteArray("vpn2.example.net"));
    EXPECT_EQ(i32At(sent, 208), 1701);
}

TEST_F(VpnTest, AServerByAddressSavesTheAddressWhereItWasRead)
{
    load(record(true));
    load(record(false));
    EXPECT_TRUE(shown(page->hostIpEdit()));
    EXPECT_FALSE(shown(page->serverNameEdit()));
    EXPECT_FALSE(shown(page->portEdit()));
    EXPECT_EQ(page->hostIpEdit()->text(), "203.0.113.1");

    page->hostIpEdit()->setText("198.51.100.7");
    page->serverNameEdit()->setText("ignored");
    page->userNameEdit()->setText("someone");
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // The server name set above falls outside these ranges, since this mode writes the address and
    // not the name.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 4, 5 }, { 8, 12 }, { 12, 140 } }));
    EXPECT_EQ(sent.mid(8, 4), QByteArray("\xc6\x33\x64\x07", 4));

    // A text that is no address saves 0, which shows as 0.0.0.0.
    load(record(false));
    page->hostIpEdit()->clear();
    sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32At(sent, 8), 0);
    load(sent);
    EXPECT_EQ(page->hostIpEdit()->text(), "0.0.0.0");

    // Named again: the name and port rows come back.
    load(record(true));
    EXPECT_TRUE(shown(page->serverNameEdit()));
    EXPECT_TRUE(shown(page->portEdit()));
    EXPECT_FALSE(shown(page->hostIpEdit()));
}

TEST_F(VpnTest, TheSwitchGatesExactlyTheAccountAndTheAddress)
{
    load(record(false, false));
    QWidget *gated[] = { page->userNameEdit(), page->passwordEdit(), page->hostIpEdit() };
    for (QWidget *w : gated)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The gate must follow the record on a load, here and above, as well as the check box further
    // down.
    load(record(false, true));
    for (QWidget *w : gated)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    page->enableCheck()->setChecked(false);
    for (QWidget *w : gated)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // With the switch off these two stay enabled, unlike the three in the list.
    EXPECT_TRUE(page->addressEdit()->isEnabled());
    EXPECT_TRUE(page->serverNameEdit()->isEnabled());
}

TEST_F(VpnTest, AFullTextFillsItsFieldAndLeavesTheNextOne)
{
    const QByteArray before = record(true);
    load(before);
    page->userNameEdit()->setText(QString(64, QLatin1Char('u')));
    // The € takes 3 bytes, so the text is 65 bytes long; it is cut back to the 62 letters and a
    // zero rather than inside the sign.
    page->passwordEdit()->setText(QString(62, QLatin1Char('p')) + QStringLiteral("€"));
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(12, 64), QByteArray(64, 'u'));
    EXPECT_EQ(sent.mid(76, 63), QByteArray(62, 'p') + '\0') << "never a split character";
    // The user name fills 12 to 75 without a terminator and the password field ends at 139, so an
    // overrun there would show in the address at 140.
    EXPECT_EQ(sent.mid(140, 4), before.mid(140, 4));
}

} // namespace
