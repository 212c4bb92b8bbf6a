// The "Net Set" dialog: the "Auto" proposal in the recorder's subnet (also
// across the last octet, and the same on a second press), the fields shown
// for a found device and for the slot's own device, the record OK builds
// (addresses cut at their dots, the password plain or as Base64 by the
// device's name, the fixed integers of the own device), the refusal of an
// octet above 255, the hidden password; and the Base64 encoder.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/Base64Text.h"
#include "devconfig/channels/CRemoteNetSetDlg.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Each case encodes into a prefilled buffer, then checks the text, its terminator and the length
// function against one another. The inputs cover both padding forms, a full group without padding,
// a second group and no input.
TEST(Base64Test, EncodesTheStandardAlphabetWithPadding)
{
    const struct
    {
        // A byte array with its own length, since the last case holds zero bytes that would end a
        // C string at once. The case before it splits 0xfb 0xff 0xbf into the six-bit values 62,
        // 63, 62, 63, the last two characters of the alphabet.
        QByteArray in;
        const char *out;
    } cases[] = {
        { "", "" },
        { "a", "YQ==" },
        { "ab", "YWI=" },
        { "abc", "YWJj" },
        { "abcd", "YWJjZA==" },
        { QByteArray("\xfb\xff\xbf", 3), "+/+/" },
        { QByteArray("\0\0\0", 3), "AAAA" },
    };
    for (const auto &c : cases) {
        char out[32];
        // The fill leaves no zero byte behind, so the string comparison ends in the right place
        // only if the encoder writes its own terminator. The longest case needs 8 characters and
        // that zero.
        std::memset(out, 'x', sizeof out);
        base64Encode(reinterpret_cast<const unsigned char *>(c.in.constData()), int(c.in.size()), out);
        EXPECT_STREQ(out, c.out) << c.in.toHex().constData();
        // The length does not count the terminator: 4 bytes give 8, 0 bytes give 0.
        EXPECT_EQ(int(std::strlen(out)), base64Length(int(c.in.size())));
    }
    // A negative length has to act as no input: just the terminator is written, over the first
    // 'x'.
    char out[4] = { 'x', 'x', 'x', 'x' };
    base64Encode(reinterpret_cast<const unsigned char *>("abc"), -3, out);
    EXPECT_STREQ(out, "");
}

class RemoteNetSetTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        dlg = std::make_unique<CRemoteNetSetDlg>();
        const uint8_t address[4] = { 10, 1, 2, 100 };
        const uint8_t mask[4] = { 255, 255, 255, 0 };
        const uint8_t gateway[4] = { 10, 1, 2, 1 };
        dlg->setRecorderNetwork(address, mask, gateway);
    }
    void TearDown() override
    {
        dlg.reset();
        ConfigFrameTest::TearDown();
    }

    QLineEdit *edit(const char *name) const { return dlg->findChild<QLineEdit *>(QLatin1String(name)); }
    QToolButton *button(const QString &text) const
    {
        // The tool buttons share one object name, so the caption tells them apart. Callers pass it
        // through the dialog's own tr(), which keeps the match working under a translation.
        for (QToolButton *b : dlg->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // A found device of that name at 192.168.1.64.
    static SDK_CONFIG_NET_COMMON found(const char *name)
    {
        SDK_CONFIG_NET_COMMON net {};
        std::strncpy(net.Name, name, sizeof net.Name);
        const uint8_t ip[4] = { 192, 168, 1, 64 };
        std::memcpy(net.HostIP, ip, 4);
        net.TcpPort = 1234;
        net.ProtocolKind = 128;
        std::strncpy(net.Mac, "00:12:34:56:78:9a", sizeof net.Mac);
        return net;
    }
    // Shows the dialog, types the fields given and presses OK; the result.
    int run(const char *address, const char *user, const char *password)
    {
        int result = -1;
        // exec() blocks, so the typing is queued beforehand and runs once the dialog's event loop
        // turns. Capturing by reference holds because exec() keeps this function, and with it the
        // arguments and the result, alive until the dialog closes.
        QTimer::singleShot(0, dlg.get(), [&] {
            // Null leaves the address as the dialog filled it in, which is how the own-device test
            // checks the prefilled values.
            if (address)
                edit("lineEditIPAddress")->setText(QLatin1String(address));
            edit("lineEditUserName")->setText(QString::fromUtf8(user));
            edit("lineEditPassword")->setText(QString::fromUtf8(password));
            button(CRemoteNetSetDlg::tr("OK"))->click();
            // A refused OK leaves the dialog open, and exec() would then never return. Cancel
            // closes it, so a refusal comes back as 0 and an accepted entry as 1.
            if (dlg->isVisible())
                button(CRemoteNetSetDlg::tr("Cancel"))->click();
        });
        result = dlg->exec();
        return result;
    }

    std::unique_ptr<CRemoteNetSetDlg> dlg;
};

TEST_F(RemoteNetSetTest, AutoProposesTheRecordersNextAddress)
{
    const struct
    {
        uint8_t last;
        const char *proposal;
    } cases[] = { { 100, "10.1.2.101" }, { 255, "10.1.3.0" } };
    for (const auto &c : cases) {
        const uint8_t address[4] = { 10, 1, 2, c.last };
        const uint8_t mask[4] = { 255, 255, 254, 0 };
        const uint8_t gateway[4] = { 10, 1, 2, 254 };
        dlg->setRecorderNetwork(address, mask, gateway);
        // The second press must not count on from the first proposal: it starts again from the
        // recorder's address, so 100 gives 101 both times.
        for (int press = 0; press < 2; ++press) {
            button(CRemoteNetSetDlg::tr("Auto"))->click();
            EXPECT_EQ(edit("lineEditIPAddress")->text(), QLatin1String(c.proposal)) << int(c.last) << " " << press;
            EXPECT_EQ(edit("lineEditNetMask")->text(), QStringLiteral("255.255.254.0"));
            EXPECT_EQ(edit("lineEditDefaultGateWay")->text(), QStringLiteral("10.1.2.254"));
        }
    }
}

TEST_F(RemoteNetSetTest, FoundDeviceRecordCarriesTheEntryTheNewAddressAndThePasswordByName)
{
    const struct
    {
        const char *name;
        const char *password;
        // 2 marks a Base64 password, 1 a plain one. The name has to match whole and in its exact
        // case: "HIKVISION" and "Hikvision2" both stay plain. An empty password still gets form 2
        // when the name matches.
        int form;
        const char *stored;
    } cases[] = {
        { "Hikvision", "abc", 2, "YWJj" },
        { "Dahua", "abcd", 2, "YWJjZA==" },
        { "Jovision", "", 2, "" },
        { "HIKVISION", "abc", 1, "abc" },
        { "Hikvision2", "abc", 1, "abc" },
    };
    for (const auto &c : cases) {
        dlg->setFoundDevice(true);
        dlg->setDeviceType(1);
        dlg->setChannel(5);
        dlg->setNetEntry(found(c.name));
        ASSERT_EQ(run("10.0.0", "admin", c.password), 1) << c.name;
        const SDK_IPSetCfg &r = dlg->record();
        EXPECT_EQ(r.PasswordForm, c.form) << c.name;
        // The length is capped at 32 because a full password field has no terminator.
        EXPECT_EQ(QByteArray(r.Password, int(strnlen(r.Password, 32))), QByteArray(c.stored)) << c.name;
        EXPECT_STREQ(r.UserName, "admin");
        EXPECT_EQ(r.Channel, 5);
        EXPECT_EQ(r.DeviceType, 1);
        EXPECT_STREQ(r.Net.Name, c.name);
        // Three parts: the fourth octet is 0. The found device's own
        // mask and gateway were shown and stay.
        const uint8_t ip[4] = { 10, 0, 0, 0 };
        EXPECT_EQ(std::memcmp(r.Net.HostIP, ip, 4), 0);
        EXPECT_EQ(r.Net.TcpPort, 1234);
        EXPECT_EQ(r.Net.ProtocolKind, 128);
        EXPECT_STREQ(r.Net.Mac, "00:12:34:56:78:9a");
    }
}

TEST_F(RemoteNetSetTest, OwnDeviceShowsTheTargetAndGetsTheFixedIntegers)
{
    dlg->setFoundDevice(false);
    dlg->setDeviceType(3);
    dlg->setChannel(2);
    SDK_CONFIG_NET_COMMON net {};
    // None of these three values occurs among the fixed integers expected below, so one carried
    // over from the entry cannot pass for a fixed one.
    net.TcpPort = 1;
    net.ProtocolKind = 7;
    net.Reserved104 = 9;
    dlg->setNetEntry(net);
    dlg->setTargetAddress(QStringLiteral("172.16.0.9"));
    const uint8_t mask[4] = { 255, 255, 0, 0 };
    const uint8_t gateway[4] = { 172, 16, 0, 1 };
    dlg->setTargetMask(mask);
    dlg->setTargetGateway(gateway);

    QString shown[3];
    // Set up before run() queues its own timer, so the fields are read while the dialog is open
    // and before OK is pressed.
    QTimer::singleShot(0, dlg.get(), [&] {
        shown[0] = edit("lineEditIPAddress")->text();
        shown[1] = edit("lineEditNetMask")->text();
        shown[2] = edit("lineEditDefaultGateWay")->text();
    });
    ASSERT_EQ(run(nullptr, "admin", "pw"), 1);
    EXPECT_EQ(shown[0], QStringLiteral("172.16.0.9"));
    EXPECT_EQ(shown[1], QStringLiteral("255.255.0.0"));
    EXPECT_EQ(shown[2], QStringLiteral("172.16.0.1"));

    const SDK_IPSetCfg &r = dlg->record();
    // The record is checked by byte offset rather than by field name, so a shifted layout fails
    // here even where the names still agree.
    const QByteArray bytes(reinterpret_cast<const char *>(&r), int(sizeof r));
    auto at = [&](int offset) {
        int32_t v;
        std::memcpy(&v, bytes.constData() + offset, 4);
        return v;
    };
    EXPECT_EQ(at(0), 2);
    EXPECT_EQ(at(4), 3);
    const int32_t fixed[8] = { 80, 34567, 8443, 34562, 10, 0, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(84 + 4 * i), fixed[i]) << 84 + 4 * i;
    EXPECT_EQ(QByteArray(bytes.constData() + 72, 4), QByteArray("\xac\x10\x00\x09", 4));
    EXPECT_EQ(QByteArray(bytes.constData() + 76, 4), QByteArray("\xff\xff\x00\x00", 4));
    EXPECT_EQ(QByteArray(bytes.constData() + 80, 4), QByteArray("\xac\x10\x00\x01", 4));
    // The entry's name is empty, so the password stays plain and the form is 1. It follows
    // directly on the 32 password bytes that begin at 184.
    EXPECT_EQ(at(216), 1);
    EXPECT_STREQ(bytes.constData() + 184, "pw");
}

TEST_F(RemoteNetSetTest, AnOctetAbove255IsRefusedAndNothingIsStored)
{
    dlg->setFoundDevice(true);
    dlg->setNetEntry(found("NVR"));
    // One past the limit, a large first octet, a number too big for an integer and a negative one:
    // each has to be refused, not wrapped or cut to a valid octet.
    for (const char *address : { "10.1.2.256", "300.1.2.3", "10.1.2.99999999999999999999", "10.-1.2.3" }) {
        // Drops the message of the previous address, so the one found after run() belongs to this
        // refusal.
        FancyMessageBox::destroyInstance();
        EXPECT_EQ(run(address, "admin", "x"), 0) << address;
        EXPECT_FALSE(toast().isEmpty()) << address;
        const uint8_t ip[4] = { 192, 168, 1, 64 };
        EXPECT_EQ(std::memcmp(dlg->netEntry().HostIP, ip, 4), 0) << address;
    }
    // Not numbers at all: read as 0, as before.
    EXPECT_EQ(run("a.b.c.d", "admin", "x"), 1);
    const uint8_t zero[4] = {};
    EXPECT_EQ(std::memcmp(dlg->record().Net.HostIP, zero, 4), 0);
}

TEST_F(RemoteNetSetTest, LongTextsStayInsideTheirFieldsAndThePasswordIsHidden)
{
    EXPECT_EQ(edit("lineEditPassword")->echoMode(), QLineEdit::Password);
    dlg->setFoundDevice(true);
    dlg->setNetEntry(found("Hikvision"));
    const QByteArray longPassword(40, 'p');
    ASSERT_EQ(run("10.0.0.1", "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu", longPassword.constData()), 1);
    const SDK_IPSetCfg &r = dlg->record();
    // A name longer than the field fills all 32 bytes and leaves no terminator, so the bytes are
    // compared with a fixed length instead of as a string.
    EXPECT_EQ(QByteArray(r.UserName, 32), QByteArray(32, 'u'));
    // 24 bytes fill the 32 characters of the field exactly.
    char expected[33];
    base64Encode(reinterpret_cast<const unsigned char *>(longPassword.constData()), 24, expected);
    EXPECT_EQ(QByteArray(r.Password, 32), QByteArray(expected, 32));
    EXPECT_EQ(r.PasswordForm, 2);
}

} // namespace
