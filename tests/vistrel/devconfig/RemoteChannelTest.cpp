// The remote channel dialog, reached as the digital channel page reaches it
// (its answers relayed through the configuration window): the recorder's
// offer decides the protocol and search boxes, an add proposes its defaults,
// the search flags, the short list's order and duplicates, the counted list
// and a found device's kind deciding the protocol, a NAT or MAC slot keeping
// its address text, a slot of the recorder's own kind keeping its type, the
// network change's outcome.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CRemoteChannelDlg.h"
#include "devconfig/channels/CRemoteNetSetDlg.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMyIpAddrEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// The table in TheOfferDecidesTheProtocolBoxes fills this by position (id, choice, mac, nat,
// counted, netSet, hideStream), so reordering the members would silently change its cases.
struct Offer
{
    const char *id = "SIM-NVR";
    uint8_t choice = 1, mac = 0, nat = 0, counted = 0, netSet = 1, hideStream = 0;

    QByteArray bytes() const
    {
        // Zeroing the record first, with the copy stopping one byte short, keeps the
        // identification NUL-terminated.
        DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO caps {};
        std::strncpy(caps.Identification, id, sizeof caps.Identification - 1);
        caps.ProtocolChoice = choice;
        caps.MacOffered = mac;
        caps.NatOffered = nat;
        caps.CountedSearch = counted;
        caps.NetSetOffered = netSet;
        caps.HideStreamOnEdit = hideStream;
        const uint8_t ip[4] = { 10, 1, 2, 100 }, mask[4] = { 255, 255, 255, 0 }, gw[4] = { 10, 1, 2, 1 };
        std::memcpy(caps.HostIP, ip, 4);
        std::memcpy(caps.Submask, mask, 4);
        std::memcpy(caps.Gateway, gw, 4);
        return QByteArray(reinterpret_cast<const char *>(&caps), int(sizeof caps));
    }
};

// One found device, used for both list forms: kind goes to Ports[5] of a counted entry and to
// ProtocolKind of a short one.
struct Found
{
    const char *name;
    uint8_t ip[4];
    int kind;
    const char *mac;
};

// A typical test runs begin, a click on search, answerCounted, onClickedRow and then ok. The
// dialog belongs to the page and is used again by each begin, so state left from one use can show
// in the next.
class RemoteChannelTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4, 4);
        // Channel -1 binds the whole device, the channel that the dialog's offer and search
        // requests carry.
        pick(kLogin, -1);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(40);
        page = qobject_cast<CDigitalChannelConfig *>(window->pageOf(40));
        ASSERT_NE(page, nullptr);
        dlg = page->remoteDialog();
        // The page with its record: enabled, as when the operator opens the dialog.
        RecordBuilder record(CDigitalChannelConfig::kLength);
        record.i32(4, 4);
        ASSERT_TRUE(answerLast(63, record.bytes()));
    }
    void TearDown() override
    {
        // begin shows the dialog without a modal loop and some tests end with it still open, so it
        // is hidden before the base class tears down.
        dlg->hide();
        ConfigFrameTest::TearDown();
    }

    // One use of the dialog, shown without its modal loop: an add (no slot)
    // or an edit, and the recorder's offer answered.
    void begin(const Offer &offer, DIGIT_REMOTE_CONFIG *slot = nullptr, int index = 2)
    {
        // A null slot means an add. A given slot is also written through (the NAT test sees its
        // port change), so it must outlive the use. Index is zero-based: 2 proposes the name
        // chConfig3.
        dlg->setRemoteConfig(slot, index, 0, kLogin, 1);
        dlg->show();
        ASSERT_TRUE(answerLast(64, offer.bytes()));
    }
    // Presses OK; the slot it leaves.
    DIGIT_REMOTE_CONFIG ok()
    {
        // OK comes first because it stores the form's fields; remoteConfig then copies the result
        // out.
        dlg->onbtnOK();
        DIGIT_REMOTE_CONFIG slot;
        dlg->remoteConfig(&slot);
        return slot;
    }

    template <typename T> T *child(const char *name) const { return dlg->findChild<T *>(QLatin1String(name)); }
    QComboBox *box(const char *name) const { return child<QComboBox>(name); }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    // The dialog has two address fields: this one for dotted addresses, and lineEditOtherAddress
    // for the serial number or MAC text of the NAT and MAC protocols.
    CMyIpAddrEdit *address() const { return child<CMyIpAddrEdit>("lineEditIPAddress"); }
    QStringList items(const char *name) const
    {
        QStringList texts;
        for (int i = 0; i < box(name)->count(); ++i)
            texts << box(name)->itemText(i);
        return texts;
    }
    QToolButton *button(const QString &text) const
    {
        // The tool buttons share one object name, so the visible text tells them apart. The text
        // must be passed as the dialog translates it, or the result is null.
        for (QToolButton *b : dlg->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    QToolButton *search() const { return button(CRemoteChannelDlg::tr("Search")); }
    QToolButton *netConfig() const { return button(CRemoteChannelDlg::tr("NetConfig")); }
    // The row must exist, since the item is dereferenced unchecked; tests assert the row count
    // first. The columns read here are 0 for the row number, 1 name, 2 MAC, 3 address and 5 serial
    // number.
    QString cell(int row, int column) const { return dlg->model()->item(row, column)->text(); }

    // Answers the last search with a counted list.
    void answerCounted(const std::vector<Found> &found, int count = -1)
    {
        auto list = std::make_unique<SDK_NetDevList>();
        std::memset(list.get(), 0, sizeof(SDK_NetDevList));
        // A negative count means the true number of devices; any other value lets a test announce
        // more entries than it filled.
        list->Count = count < 0 ? int(found.size()) : count;
        for (size_t i = 0; i < found.size(); ++i) {
            SDK_NetDevInfo &d = list->Devices[i];
            std::strncpy(d.Name, found[i].name, sizeof d.Name - 1);
            std::memcpy(d.HostIP, found[i].ip, 4);
            d.Ports[1] = 34567 + int(i);
            // This port entry carries the device kind that AFoundDevicesKindDecidesTheProtocol
            // checks.
            d.Ports[5] = found[i].kind;
            std::strncpy(d.Mac, found[i].mac, sizeof d.Mac - 1);
            std::strncpy(d.SerialNo, "SN", sizeof d.SerialNo - 1);
        }
        // The answer carries back the flag its search sent, taken from the last read. The search
        // must therefore be the latest request when this is called.
        const std::vector<ExportCall> searches = reads();
        ASSERT_TRUE(answerLast(65, QByteArray(reinterpret_cast<const char *>(list.get()), int(sizeof(SDK_NetDevList))),
            1, int(searches.back().args.at(5))));
    }

    static constexpr long kLogin = 11;
    CDigitalChannelConfig *page = nullptr;
    CRemoteChannelDlg *dlg = nullptr;
};

TEST_F(RemoteChannelTest, AnAddProposesItsDefaults)
{
    Offer offer;
    begin(offer);
    EXPECT_EQ(dlg->windowTitle(), CRemoteChannelDlg::tr("Remote Channel Config"));
    // Index 2 becomes 3 in the name, as the proposal counts from one.
    EXPECT_EQ(edit("lineEditCfgName")->text(), QStringLiteral("chConfig3"));
    EXPECT_EQ(edit("lineEditRemoteChannel")->text(), QStringLiteral("1"));
    EXPECT_EQ(edit("lineEditUserName")->text(), QStringLiteral("admin"));
    EXPECT_EQ(edit("lineEditPortNum")->text(), CMainIni::getDefaultPort());
    EXPECT_EQ(edit("lineEditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(items("comboBoxDevType"), (QStringList { "IPC", "DVR", "HVR" }));
    EXPECT_EQ(box("comboBoxDevType")->currentIndex(), 0);
    EXPECT_EQ(box("comboBoxProtocol")->currentText(), QStringLiteral("NETIP"));
    EXPECT_TRUE(box("comboBoxStream")->isHidden()); // first use: the stream row is hidden
    // Every request went to the bound recorder, the offer for the whole device.
    const ExportCall offerRead = reads().back();
    // begin answers the offer and nothing is requested after it, so the last read is still the
    // offer's.
    EXPECT_EQ(offerRead.args.at(0), kLogin);
    EXPECT_EQ(offerRead.args.at(1), -1);
    EXPECT_EQ(offerRead.args.at(4), 216);
}

TEST_F(RemoteChannelTest, TheOfferDecidesTheProtocolBoxes)
{
    // Protocol choice is enabled by any of choice, mac and nat; the search box by choice or mac
    // only, so the nat-only row has it off. Mac adds an entry to both boxes, nat only to the
    // protocol box. An identification with "R09" overrides this and leaves a disabled "TCP", yet
    // its search box still follows the flags. The lower-case "r09" row shows that the match is
    // case-sensitive.
    const struct
    {
        Offer offer;
        QStringList protocols;
        bool protocolEnabled;
        QStringList searches;
        bool searchEnabled;
        bool netSetShown;
    } cases[] = {
        { { "SIM-R09x", 1, 1, 1, 0, 1, 0 }, { "TCP" }, false, { "NETIP", "ONVIF", "MAC", "Remote.All" }, true, true },
        { { "SIM", 0, 0, 0, 0, 0, 0 }, { "NETIP", "ONVIF" }, false, { "NETIP", "ONVIF", "Remote.All" }, false, false },
        { { "SIM", 1, 0, 0, 0, 1, 0 }, { "NETIP", "ONVIF" }, true, { "NETIP", "ONVIF", "Remote.All" }, true, true },
        { { "SIM", 0, 1, 0, 0, 1, 0 }, { "NETIP", "ONVIF", "MAC" }, true, { "NETIP", "ONVIF", "MAC", "Remote.All" },
            true, true },
        { { "SIM", 0, 0, 1, 0, 1, 0 }, { "NETIP", "ONVIF", "NAT" }, true, { "NETIP", "ONVIF", "Remote.All" }, false,
            true },
        { { "r09", 0, 0, 0, 0, 1, 0 }, { "NETIP", "ONVIF" }, false, { "NETIP", "ONVIF", "Remote.All" }, false, true },
    };
    for (const auto &c : cases) {
        begin(c.offer);
        QStringList searches = c.searches;
        // The table holds the untranslated source text, while the box shows the translated one.
        searches.replaceInStrings(QStringLiteral("Remote.All"), CRemoteChannelDlg::tr("Remote.All"));
        EXPECT_EQ(items("comboBoxProtocol"), c.protocols) << c.offer.id;
        EXPECT_EQ(box("comboBoxProtocol")->isEnabled(), c.protocolEnabled) << c.offer.id;
        EXPECT_EQ(items("comboBoxProtocol1"), searches) << c.offer.id;
        EXPECT_EQ(box("comboBoxProtocol1")->isEnabled(), c.searchEnabled) << c.offer.id;
        EXPECT_EQ(netConfig()->isHidden(), !c.netSetShown) << c.offer.id;
        // The button waits for a clicked row, even where the offer shows it.
        EXPECT_FALSE(netConfig()->isEnabled());
        // Each use is closed before the next begin, as the dialog is shared by all the cases.
        dlg->onbtnCancel();
    }
    // "TCP" is protocol 0.
    begin(cases[0].offer);
    EXPECT_EQ(ok().Protocol, 0);
}

TEST_F(RemoteChannelTest, CountedSearchesSendTheirFlags)
{
    Offer offer;
    // Without this the search box has no MAC entry, findText would give -1 and the third case
    // would search with nothing selected.
    offer.mac = 1;
    offer.counted = 1;
    begin(offer);
    const struct
    {
        const char *item;
        long long flag;
    } cases[] = { { "NETIP", 129 }, { "ONVIF", 0xFFFE }, { "MAC", 0xFFFF }, { "Remote.All", 0x10000 } };
    for (const auto &c : cases) {
        const QString text
            = c.item == QLatin1String("Remote.All") ? CRemoteChannelDlg::tr("Remote.All") : QLatin1String(c.item);
        box("comboBoxProtocol1")->setCurrentIndex(box("comboBoxProtocol1")->findText(text));
        search()->click();
        // The table stays disabled while a search is unanswered. The search button does not: the
        // loop sends four searches without an answer in between.
        EXPECT_FALSE(dlg->table()->isEnabled()) << c.item;
        const ExportCall s = reads().back();
        EXPECT_EQ(s.args.at(2), 65);
        EXPECT_EQ(s.args.at(1), -1);
        // A counted search asks for room for the whole list structure, where the short search asks
        // for kShortListSize.
        EXPECT_EQ(s.args.at(4), int(sizeof(SDK_NetDevList)));
        EXPECT_EQ(s.args.at(5), c.flag) << c.item;
    }
    // An empty answer leaves an empty, usable table.
    answerCounted({});
    EXPECT_EQ(dlg->model()->rowCount(), 0);
    EXPECT_TRUE(dlg->table()->isEnabled());
    // A count past the list reads no more than the list holds.
    search()->click();
    answerCounted({ { "a", { 127, 0, 0, 5 }, 0, "02:00:00:00:00:05" } }, 100000);
    // One device is filled in and 100000 announced, so the count is cut to the 256 entries the
    // list holds. The 255 zeroed entries get rows too: the counted list is not merged by address
    // as the short list is.
    EXPECT_EQ(dlg->model()->rowCount(), 256);
    EXPECT_EQ(cell(0, 3), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("SN"));
}

TEST_F(RemoteChannelTest, ShortListRowsGoInAddressKeyOrderAndALaterDuplicateWins)
{
    Offer offer;
    begin(offer);
    search()->click();
    const ExportCall s = reads().back();
    EXPECT_EQ(s.args.at(1), -1); // the window passes on only the bound channel's or the device's
    // The offer leaves counted at 0, which selects the short list: its own size, and -1 in place
    // of a search flag.
    EXPECT_EQ(s.args.at(4), CRemoteChannelDlg::kShortListSize);
    EXPECT_EQ(s.args.at(5), -1);
    QByteArray list(CRemoteChannelDlg::kShortListSize, '\0');
    auto *entries = reinterpret_cast<SDK_CONFIG_NET_COMMON *>(list.data());
    const Found found[] = {
        { "third", { 10, 0, 0, 3 }, 0, "m3" },
        { "first", { 10, 0, 0, 1 }, 1, "m1" },
        { "again", { 10, 0, 0, 3 }, 2, "m3b" },
        { "second", { 9, 9, 9, 2 }, 0, "m2" },
    };
    for (int i = 0; i < 4; ++i) {
        std::strncpy(entries[i].Name, found[i].name, 63);
        std::memcpy(entries[i].HostIP, found[i].ip, 4);
        entries[i].TcpPort = 1000 + i;
        entries[i].ProtocolKind = found[i].kind;
        std::strncpy(entries[i].Mac, found[i].mac, 34);
    }
    // As the library answers a short search: the list in the buffer, the flag -1 as the length.
    char *buffer = reinterpret_cast<char *>(intptr_t(s.args.at(3)));
    // The answer is written into the buffer the request itself supplied, and the signal below
    // passes that same pointer back.
    std::memcpy(buffer, list.constData(), size_t(list.size()));
    Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 65, buffer, -1, 1);
    // The key is the four bytes read as a little-endian integer: the last octet leads.
    ASSERT_EQ(dlg->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("first"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("second"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("9.9.9.2"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("again"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("m3b"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));

    dlg->onClickedRow(dlg->model()->index(2, 0));
    EXPECT_EQ(address()->ipText(), QStringLiteral("10.0.0.3"));
    // 1002 is 1000 plus entry index 2: the later duplicate replaced the port as well as the name
    // and MAC.
    EXPECT_EQ(edit("lineEditPortNum")->text(), QStringLiteral("1002"));
    EXPECT_TRUE(netConfig()->isEnabled());
    dlg->onClickedRow(dlg->model()->index(0, 0));
    EXPECT_FALSE(netConfig()->isEnabled()); // ONVIF
}

TEST_F(RemoteChannelTest, AFoundDevicesKindDecidesTheProtocol)
{
    // With NAT offered the known kinds all give protocol 3. Without it, 0 gives 0, 2 gives 2, and
    // both 1 and 128 give 1. The network button depends on the kind alone: off for 1 and 128, on
    // for 0 and 2. Kind 7 is unknown and must touch neither.
    const struct
    {
        int kind;
        uint8_t nat;
        int protocol; // -1: unchanged
        int netSet; // -1: unchanged
    } cases[] = {
        { 1, 1, 3, 0 },
        { 1, 0, 1, 0 },
        { 0, 1, 3, 1 },
        { 0, 0, 0, 1 },
        { 2, 1, 3, 1 },
        { 2, 0, 2, 1 },
        { 128, 1, 3, 0 },
        { 128, 0, 1, 0 },
        { 7, 0, -1, -1 },
    };
    for (const auto &c : cases) {
        Offer offer;
        // MAC has to be offered, or the protocol box would have no entry for kind 2 to select.
        offer.mac = 1;
        offer.nat = c.nat;
        offer.counted = 1;
        begin(offer);
        // Start from ONVIF with the button on, so "unchanged" shows.
        box("comboBoxProtocol")->setCurrentIndex(1);
        netConfig()->setEnabled(true);
        search()->click();
        answerCounted({ { "dev", { 127, 0, 0, 9 }, c.kind, "02:00:00:00:00:09" } });
        dlg->onClickedRow(dlg->model()->index(0, 0));
        // For -1 the expected protocol is 1, the ONVIF entry selected before the search.
        const int expected = c.protocol < 0 ? 1 : c.protocol;
        EXPECT_EQ(box("comboBoxProtocol")->currentData().toInt(), expected) << c.kind << " nat " << int(c.nat);
        // A netSet of -1 counts as on here, because the button was enabled by hand above and must
        // have stayed so.
        EXPECT_EQ(netConfig()->isEnabled(), c.netSet != 0) << c.kind << " nat " << int(c.nat);
        if (expected == 2) {
            // A MAC device: its MAC text is the address, and it is what OK stores.
            EXPECT_EQ(edit("lineEditOtherAddress")->text(), QStringLiteral("02:00:00:00:00:09"));
            EXPECT_EQ(child<QLabel>("labelIPAddress")->text(), CRemoteChannelDlg::tr("MACAddress"));
            EXPECT_STREQ(ok().IpAddress, "02:00:00:00:00:09");
        } else if (expected == 0) {
            EXPECT_EQ(address()->ipText(), QStringLiteral("127.0.0.9"));
            EXPECT_STREQ(ok().IpAddress, "127.0.0.9");
        } else {
            // Protocols 1 and 3 have no address check, but the use still has to end before the
            // next begin.
            dlg->onbtnCancel();
        }
    }
}

TEST_F(RemoteChannelTest, ANatSlotGetsTheDefaultPortAndKeepsItsSerialNumber)
{
    Offer offer;
    offer.nat = 1;
    // Zeroed, so the fields not set below are known and the copied texts stay terminated.
    DIGIT_REMOTE_CONFIG slot {};
    std::strcpy(slot.IpAddress, "SN0123456789");
    std::strcpy(slot.ConfigName, "roof");
    slot.Protocol = 3;
    slot.Port = 1;
    // The dialog has no field for this value; it is set to show that OK carries it over from the
    // slot.
    slot.Reserved272 = 77;
    begin(offer, &slot);
    // The port of 1 is replaced as the dialog opens, before OK, and through the pointer passed to
    // begin.
    EXPECT_EQ(slot.Port, CMainIni::getDefaultPort().toInt()); // in the caller's record
    EXPECT_EQ(box("comboBoxProtocol")->currentText(), QStringLiteral("NAT"));
    EXPECT_EQ(child<QLabel>("labelIPAddress")->text(), CRemoteChannelDlg::tr("SeriesID"));
    EXPECT_FALSE(edit("lineEditOtherAddress")->isHidden());
    EXPECT_TRUE(address()->isHidden());
    EXPECT_EQ(edit("lineEditOtherAddress")->text(), QStringLiteral("SN0123456789"));
    // A NAT device is reached by serial number, so the port and the whole search part are hidden.
    for (const char *hidden : { "lineEditPortNum", "labelPortNum", "comboBoxProtocol1", "tableViewDevice" })
        EXPECT_TRUE(dlg->findChild<QWidget *>(QLatin1String(hidden))->isHidden()) << hidden;
    EXPECT_TRUE(search()->isHidden());
    EXPECT_FALSE(box("comboBoxStream")->isHidden()); // byte 69 clear: shown for an existing slot
    edit("lineEditOtherAddress")->setText(QStringLiteral("SN999"));
    const DIGIT_REMOTE_CONFIG out = ok();
    // The serial number is stored as plain text in IpAddress, with no attempt to read it as a
    // dotted address.
    EXPECT_STREQ(out.IpAddress, "SN999");
    EXPECT_EQ(out.Protocol, 3);
    EXPECT_STREQ(out.ConfigName, "roof");
    EXPECT_EQ(out.Reserved272, 77);
}

TEST_F(RemoteChannelTest, ASlotOfTheRecordersOwnKindKeepsItsTypeAndLocksItsFields)
{
    Offer offer;
    offer.hideStream = 1;
    DIGIT_REMOTE_CONFIG slot {};
    std::strcpy(slot.IpAddress, "10.1.2.7");
    std::strcpy(slot.UserName, "viewer");
    std::strcpy(slot.Password, "pw");
    // The type box offers three entries, indexes 0 to 2, so type 3 has none to select and the box
    // shows -1. OK must keep the 3 and not store the box's index.
    slot.DeviceType = 3;
    slot.RemoteChannel = 4;
    slot.Port = 80;
    begin(offer, &slot);
    EXPECT_EQ(box("comboBoxDevType")->currentIndex(), -1);
    EXPECT_FALSE(box("comboBoxDevType")->isEnabled());
    EXPECT_FALSE(search()->isEnabled());
    EXPECT_FALSE(edit("lineEditRemoteChannel")->isEnabled());
    EXPECT_FALSE(box("comboBoxProtocol")->isEnabled());
    EXPECT_TRUE(box("comboBoxStream")->isHidden());
    // Stored channels count from zero and shown ones from one: 4 is shown as 5 and goes back as 4.
    EXPECT_EQ(edit("lineEditRemoteChannel")->text(), QStringLiteral("5"));
    EXPECT_EQ(address()->ipText(), QStringLiteral("10.1.2.7"));
    const DIGIT_REMOTE_CONFIG out = ok();
    EXPECT_EQ(out.DeviceType, 3);
    EXPECT_EQ(out.RemoteChannel, 4);
    EXPECT_STREQ(out.UserName, "viewer");
    EXPECT_STREQ(out.Password, "pw");
    EXPECT_STREQ(out.IpAddress, "10.1.2.7");

    // The next add starts with them usable again.
    begin(offer);
    // The locks set for the previous slot must be undone when the dialog is used again, or an add
    // could not search or choose a type.
    EXPECT_TRUE(search()->isEnabled());
    EXPECT_TRUE(box("comboBoxDevType")->isEnabled());
    EXPECT_TRUE(edit("lineEditRemoteChannel")->isEnabled());
}

TEST_F(RemoteChannelTest, OkStoresTheFieldsCutToTheirRoom)
{
    Offer offer;
    begin(offer);
    edit("lineEditCfgName")->setText(QString(40, QChar(0x00e9))); // 80 bytes of UTF-8
    edit("lineEditRemoteChannel")->setText(QStringLiteral("0"));
    edit("lineEditPortNum")->setText(QStringLiteral("x"));
    address()->setIpText(QStringLiteral("127.0.0.8"));
    const DIGIT_REMOTE_CONFIG out = ok();
    // Each character takes two bytes, so 40 make 80. The cut falls between characters: a 63rd byte
    // would be only half of the 32nd.
    EXPECT_EQ(std::strlen(out.ConfigName), 62u); // 31 whole characters and the NUL
    EXPECT_EQ(QString::fromUtf8(out.ConfigName), QString(31, QChar(0x00e9)));
    // The shown number less one: a typed 0 is stored as -1, without being refused or raised to 1.
    EXPECT_EQ(out.RemoteChannel, -1);
    // Text that is not a number becomes port 0.
    EXPECT_EQ(out.Port, 0);
    EXPECT_STREQ(out.IpAddress, "127.0.0.8");
    EXPECT_EQ(dlg->model()->rowCount(), 0);
}

TEST_F(RemoteChannelTest, TheNetworkChangeOutcomeIsShownAndTheNewAddressTaken)
{
    Offer offer;
    offer.counted = 1;
    begin(offer);
    search()->click();
    answerCounted({ { "Hikvision", { 127, 0, 0, 9 }, 0, "02:00:00:00:00:09" } });
    dlg->onClickedRow(dlg->model()->index(0, 0));
    ASSERT_TRUE(netConfig()->isEnabled());
    CRemoteNetSetDlg *net = dlg->netSetDialog();
    // The click below runs the network dialog modally and returns only once it closes. This must
    // be queued first, so that it fires inside that loop, fills the fields and presses OK.
    QTimer::singleShot(0, net, [&] {
        net->findChild<QLineEdit *>(QStringLiteral("lineEditIPAddress"))->setText(QStringLiteral("127.0.0.44"));
        net->findChild<QLineEdit *>(QStringLiteral("lineEditUserName"))->setText(QStringLiteral("admin"));
        net->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->setText(QStringLiteral("abc"));
        net->onbtnOK();
    });
    netConfig()->click();
    const ExportCall sent = saves().back();
    EXPECT_EQ(sent.args.at(2), 66);
    EXPECT_EQ(sent.args.at(3), 220);
    const auto &record = *reinterpret_cast<const SDK_IPSetCfg *>(sent.bytes.data());
    // The MAC comes from the clicked row and not from the fields typed above, so it names the
    // device whose address changes.
    EXPECT_STREQ(record.Net.Mac, "02:00:00:00:00:09");
    EXPECT_EQ(record.PasswordForm, 2);
    // The password travels as base64: the three bytes "abc" become four characters.
    EXPECT_STREQ(record.Password, "YWJj");
    EXPECT_EQ(record.Channel, 1);

    // Until its result is back the record is the library's: no second change.
    QTimer::singleShot(0, net, [net] {
        // If the click did open the dialog, this closes it, so the test fails on the save count
        // and does not hang in the modal loop.
        if (net->isVisible())
            net->onbtnCancel();
    });
    netConfig()->click();
    QCoreApplication::processEvents(); // the guard's timer goes with this test
    EXPECT_EQ(saves().size(), 1u);

    Q_EMIT facade->deviceConfigSaved(kLogin, 1, 66, -11301);
    EXPECT_EQ(toast(), CRemoteChannelDlg::tr("Modify Device IP failed!"));
    // After a failed result the row keeps the old address.
    EXPECT_EQ(cell(0, 3), QStringLiteral("127.0.0.9"));
    // A success for the same channel and command still finds the requested address, so the failure
    // before it has not discarded it. Only now do the row, the address field and changedAddress
    // take the new value.
    Q_EMIT facade->deviceConfigSaved(kLogin, 1, 66, 1);
    EXPECT_EQ(toast(), CRemoteChannelDlg::tr("Modify Device IP Success!"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("127.0.0.44"));
    EXPECT_EQ(address()->ipText(), QStringLiteral("127.0.0.44"));
    EXPECT_EQ(dlg->changedAddress(), QStringLiteral("127.0.0.44"));
}

} // namespace
