// The Wi-Fi page on its own: the access-point search and its table, the
// chosen access point applied at the next save (and forgotten by a load or
// a new search), the key type row, the gateway check, and texts that go
// back to the device as they came.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetWifiConfig.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// Wireless on, DHCP offered and off, 192.168.1.10/24 via .1, a "WPA2" network.
RecordBuilder wifiRecord()
{
    // The gateway written at 448 takes four bytes, so the 452-byte record ends with it and has no
    // tail after the last field.
    QByteArray base(452, '\0');
    // Bytes the page never writes carry values, so a stray write shows.
    for (int i : { 1, 30, 66, 100, 167, 206, 207 })
        base[i] = char(0x5A);
    // The builder is returned instead of its bytes, so a test can chain further calls that
    // override single fields, such as .text(244, "WEP", 32), before it calls bytes().
    return RecordBuilder(base)
        .byte(0, 1)
        .byte(168, 1)
        .text(169, "Home", 36)
        .i32(208, 7)
        .text(212, "extra", 32)
        .text(244, "WPA2", 32)
        .text(276, "WPA2PSK", 32)
        .i32(308, 1)
        .text(312, "secret", 128)
        .raw(440, QByteArray("\xC0\xA8\x01\x0A", 4))
        .raw(444, QByteArray("\xFF\xFF\xFF\x00", 4))
        .raw(448, QByteArray("\xC0\xA8\x01\x01", 4));
}

// One access point as answerSearch lays it out. The SSID is a byte array and not a C string
// because it may fill its 36 bytes with no NUL to end it.
struct Point
{
    QByteArray ssid;
    int level;
    const char *encryption;
    const char *auth;
};

class WifiTest : public NetPageTest<CNetWifiConfig>
{
protected:
    // Writes an answer into the page's search buffer and delivers it.
    void answerSearch(int count, const std::vector<Point> &points)
    {
        // The buffer starts with a four-byte count, followed by 32 slots of 140 bytes: SSID at 0,
        // level at 36, mode at 44, encryption at 76 and authentication at 108. Slot 1 therefore
        // starts at 4 + 140 = 144. The count is written as given, apart from the number of points,
        // so a test can announce more or fewer entries than it supplies.
        char *buffer = page->searchBuffer();
        std::memset(buffer, 0, CNetWifiConfig::kSearchLength);
        std::memcpy(buffer, &count, 4);
        // Points past the 32nd are dropped, since slot 32 would start at 4 + 32 * 140 = 4484,
        // beyond the last slot.
        for (size_t i = 0; i < points.size() && i < 32; ++i) {
            char *entry = buffer + 4 + 140 * i;
            std::memcpy(entry, points[i].ssid.constData(), size_t(std::min<qsizetype>(points[i].ssid.size(), 36)));
            std::memcpy(entry + 36, &points[i].level, 4);
            std::strncpy(entry + 44, "mode", 32);
            std::strncpy(entry + 76, points[i].encryption, 32);
            std::strncpy(entry + 108, points[i].auth, 32);
        }
        page->ongetSeviceWifiDevices(buffer);
    }
    // Calls the slot directly, so a test needs neither a shown table nor the mouse position of a
    // row.
    void clickRow(int row) { page->onClickedRow(page->model()->index(row, 0)); }
    QString cell(int row, int column) const { return page->model()->item(row, column)->text(); }
};

TEST_F(WifiTest, SearchEmptiesAndDisablesTheTableUntilItsAnswer)
{
    load(wifiRecord().bytes());
    // Leaves one row behind, so that the empty table after the click proves the search cleared it.
    answerSearch(1, { { "Old", 3, "NONE", "OPEN" } });
    ASSERT_EQ(page->model()->rowCount(), 1);

    QSignalSpy search(page.get(), &CNetWifiConfig::emitSearchWifiDevices);
    page->searchButton()->click();
    ASSERT_EQ(search.size(), 1);
    // The signal carries the address of the page's own buffer, not a copy, so whoever handles it
    // knows where the answer has to go.
    EXPECT_EQ(search.at(0).at(0).value<char *>(), page->searchBuffer());
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_FALSE(page->table()->isEnabled());
    // The button stays usable while the table is locked, so a search that gets no answer can be
    // started again.
    EXPECT_TRUE(page->searchButton()->isEnabled());

    answerSearch(3, { { "A", 5, "NONE", "OPEN" }, { "B", 2, "WEP", "SHARED" }, { "C", 9, "AES", "WPA2PSK" } });
    EXPECT_TRUE(page->table()->isEnabled());
    ASSERT_EQ(page->model()->rowCount(), 3);
    // The level is shown as a word: 5 reads "Excellent", 2 reads "Low", and 9 falls back to
    // "NoSignal".
    EXPECT_EQ(cell(0, 2), "Excellent");
    EXPECT_EQ(cell(1, 2), "Low");
    EXPECT_EQ(cell(2, 2), "NoSignal");
    EXPECT_EQ(cell(1, 0), "B");
    EXPECT_EQ(cell(1, 1), "SHARED");
    EXPECT_EQ(page->model()->headerData(2, Qt::Horizontal).toString(), "Signal");
}

TEST_F(WifiTest, CountsOutsideTheAnswersRoomAreHeldToIt)
{
    load(wifiRecord().bytes());
    // Each pair is the announced count and the rows expected: -4 is held to 0 and 40 to the 32
    // slots of the buffer. The table is enabled again even when the answer is empty, or it would
    // stay locked after a search that found nothing.
    for (const auto &c : { std::pair<int, int> { 0, 0 }, { -4, 0 }, { 40, 32 } }) {
        page->onbtnSearch();
        answerSearch(c.first, std::vector<Point>(32, Point { "Net", 1, "NONE", "OPEN" }));
        EXPECT_EQ(page->model()->rowCount(), c.second) << c.first;
        EXPECT_TRUE(page->table()->isEnabled());
    }
}

TEST_F(WifiTest, KeyTypeRowFollowsTheEncryption)
{
    // Key type 0 is "Hex" and 1 is "ASCII". The type can be chosen only with WEP, so the row shows
    // here, and loading it must not empty the stored key the way a change by hand does.
    load(wifiRecord().text(244, "WEP", 32).i32(308, 0).bytes());
    EXPECT_FALSE(page->keyTypeCombo()->isHidden());
    EXPECT_FALSE(page->keyTypeLabel()->isHidden());
    EXPECT_EQ(page->keyTypeCombo()->currentText(), "Hex");
    EXPECT_EQ(page->keyEdit()->text(), "secret");
    EXPECT_TRUE(page->encryptionCombo()->isHidden());

    // Another key type empties the key; going back does not bring it back.
    page->keyTypeCombo()->setCurrentIndex(1);
    EXPECT_TRUE(page->keyEdit()->text().isEmpty());
    page->keyEdit()->setText("abc");
    page->keyTypeCombo()->setCurrentIndex(0);
    EXPECT_TRUE(page->keyEdit()->text().isEmpty());

    // The encryption is back to WPA2, where the row is hidden and the key counts as ASCII. The
    // stored 0 is shown as "ASCII" with the key kept, and the save writes 1.
    load(wifiRecord().i32(308, 0).bytes());
    EXPECT_TRUE(page->keyTypeCombo()->isHidden());
    EXPECT_EQ(page->keyTypeCombo()->currentText(), "ASCII");
    EXPECT_EQ(page->keyEdit()->text(), "secret");
    const QByteArray sent = save();
    EXPECT_EQ(i32At(sent, 308), 1);
}

TEST_F(WifiTest, AChosenAccessPointReachesTheRecordOnlyAtTheSave)
{
    load(wifiRecord().bytes());
    page->onbtnSearch();
    // Exactly as wide as the SSID field, so a reader that relied on a terminating NUL would run on
    // into the bytes behind it.
    const QByteArray longSsid(36, 'L');
    answerSearch(2, { { "Guest", 2, "NONE", "OPEN" }, { longSsid, 4, "WEP", "SHARED" } });
    clickRow(1);
    EXPECT_EQ(page->ssidEdit()->text(), QString::fromLatin1(longSsid));
    EXPECT_FALSE(page->keyTypeCombo()->isHidden());
    // Choosing a WEP entry moves the key type from the loaded ASCII to Hex, and that change
    // empties the key just as one made by hand does.
    EXPECT_EQ(page->keyTypeCombo()->currentText(), "Hex");
    EXPECT_TRUE(page->keyEdit()->text().isEmpty()) << "the key belonged to ASCII";
    EXPECT_EQ(QByteArray(page->configBuffer(), 452), loaded) << "the record waits for the save";

    // The entry was copied at the click: a later answer does not change it.
    std::memset(page->searchBuffer() + 4 + 140, 'X', 140);
    page->keyEdit()->setText("0123456789");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(169, 36), longSsid) << "a full-width SSID has no NUL";
    EXPECT_EQ(QByteArray(sent.constData() + 244), "WEP");
    EXPECT_EQ(QByteArray(sent.constData() + 276), "SHARED");
    EXPECT_EQ(QByteArray(sent.constData() + 212), "mode");
    // The loaded "WPA2" is one letter longer than "WEP", so copying three letters alone would
    // leave its "2" at 247. The rest of the field has to be zeroed.
    EXPECT_EQ(sent.mid(244 + 3, 29), QByteArray(29, '\0'));
    // With a chosen access point the loaded 7 becomes 0. Without one it goes back as it came,
    // which the next test checks.
    EXPECT_EQ(i32At(sent, 208), 0);
    EXPECT_EQ(i32At(sent, 308), 0);
    EXPECT_EQ(QByteArray(sent.constData() + 312), "0123456789");
    // Each range runs from its first byte to one past its last. They cover the SSID, the fields
    // from 208 through the authentication text, and the key type with its key; the DHCP and
    // address bytes must stay as loaded.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 169, 206 }, { 208, 244 + 32 + 32 }, { 308, 440 } }));
}

// The Part kept the choice across loads and searches and applied it at every
// later save, also to another device's record.
TEST_F(WifiTest, ALoadOrASearchForgetsTheChosenAccessPoint)
{
    load(wifiRecord().bytes());
    answerSearch(1, { { "Cafe", 3, "NONE", "OPEN" } });
    clickRow(0);
    ASSERT_FALSE(page->chosenEntry().isEmpty());
    load(wifiRecord().text(169, "Other", 36).bytes());
    EXPECT_TRUE(page->chosenEntry().isEmpty());
    // Had the choice survived the load, this save would put "Cafe" into the second record and
    // replace its 7 at 208.
    QByteArray sent = save();
    EXPECT_EQ(QByteArray(sent.constData() + 169), "Other");
    EXPECT_EQ(i32At(sent, 208), 7);

    answerSearch(1, { { "Cafe", 3, "NONE", "OPEN" } });
    clickRow(0);
    page->onbtnSearch();
    // Checked before the next load, because a load drops the choice too and would hide a search
    // that failed to.
    EXPECT_TRUE(page->chosenEntry().isEmpty());
    load(wifiRecord().bytes());
    sent = save();
    EXPECT_EQ(QByteArray(sent.constData() + 169), "Home");
}

TEST_F(WifiTest, ARowPastTheAnswerChoosesNothing)
{
    load(wifiRecord().bytes());
    answerSearch(2, { { "A", 1, "NONE", "OPEN" }, { "B", 1, "NONE", "OPEN" } });
    clickRow(1);
    ASSERT_FALSE(page->chosenEntry().isEmpty());
    // Only the count is cleared: the table still has two rows and the entry is still in the
    // buffer. The second click thus has a valid index, and only a comparison with the count can
    // reject it. It also has to drop the earlier choice, not keep it.
    std::memset(page->searchBuffer(), 0, 4); // the count now says none
    clickRow(1);
    EXPECT_TRUE(page->chosenEntry().isEmpty());
}

TEST_F(WifiTest, GatewayOutsideTheSubnetIsRefused)
{
    const struct
    {
        const char *address;
        const char *mask;
        const char *gateway;
        bool refused;
    } cases[] = {
        { "192.168.1.10", "255.255.255.0", "192.168.2.1", true },
        { "192.168.1.10", "255.255.255.0", "192.168.1.254", false },
        { "192.168.1.10", "255.255.0.0", "192.168.2.1", false },
        { "192.168.1.10", "0.0.0.0", "10.0.0.1", false },
        { "", "", "", false },
        { "0.0.0.0", "0.0.0.0", "0.0.0.0", false },
    };
    for (const auto &c : cases) {
        load(wifiRecord().bytes());
        // Removes the toast of the case before, which would otherwise be taken for this one's.
        FancyMessageBox::instance()->clear();
        page->addressEdit()->setIpText(c.address);
        page->maskEdit()->setIpText(c.mask);
        page->gatewayEdit()->setIpText(c.gateway);
        const QByteArray sent = save();
        EXPECT_EQ(sent.isEmpty(), c.refused) << c.address << " " << c.mask << " " << c.gateway;
        EXPECT_EQ(toast() == "SetGatewayFailed!", c.refused);
        EXPECT_EQ(page->isEnabled(), c.refused) << "a refused save leaves the page enabled";
    }
}

TEST_F(WifiTest, SwitchesGateTheFieldsAndTheSaveWritesThemAll)
{
    load(wifiRecord().bytes());
    page->enableCheck()->setChecked(false);
    // The casts give the list one element type, which a braced list in a range-based for needs.
    for (QWidget *w : { static_cast<QWidget *>(page->keyEdit()), static_cast<QWidget *>(page->keyTypeCombo()),
             static_cast<QWidget *>(page->encryptionCombo()) })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(page->dhcpCheck()->isEnabled());
    EXPECT_TRUE(page->table()->isEnabled());
    EXPECT_TRUE(page->searchButton()->isEnabled());
    // setText works on a disabled field, so this shows that the save takes the key from the field
    // whether or not it can be edited.
    page->keyEdit()->setText("newkey");
    QByteArray sent = save();
    EXPECT_EQ(sent[168], 0);
    EXPECT_EQ(i32At(sent, 308), 1);
    EXPECT_EQ(QByteArray(sent.constData() + 312), "newkey");

    // No DHCP offered: the box hides and byte 67 goes back as it came.
    load(wifiRecord().byte(0, 0).byte(67, 9).bytes());
    EXPECT_TRUE(page->dhcpCheck()->isHidden());
    sent = save();
    EXPECT_EQ(sent[67], 9);
    // Any value other than 0 ticks the box, here 9. Clearing it writes a plain 0.
    load(wifiRecord().byte(67, 9).bytes());
    EXPECT_TRUE(page->dhcpCheck()->isChecked());
    page->dhcpCheck()->setChecked(false);
    EXPECT_EQ(save()[67], 0);
}

// The Part wrote the SSID and key as Latin-1: an untouched non-ASCII text
// came back as other bytes or "?".
TEST_F(WifiTest, TextsGoBackAsTheyCame)
{
    const QByteArray ssid = QStringLiteral("Café-网络").toUtf8();
    const QByteArray key = QStringLiteral("clé😀").toUtf8();
    // The NUL is added by hand because raw writes just the bytes it is given.
    load(wifiRecord().raw(169, ssid + '\0').raw(312, key + '\0').bytes());
    EXPECT_EQ(page->ssidEdit()->text(), QStringLiteral("Café-网络"));
    const QByteArray sent = save();
    EXPECT_EQ(sent, loaded);

    // A key longer than the field is cut at 127 bytes, on a character boundary.
    load(wifiRecord().bytes());
    // The "é" takes two bytes in UTF-8, so the key is 126 + 2 = 128 bytes long. Cutting at 127
    // would keep half of the letter, so the whole letter goes and 126 bytes remain.
    page->keyEdit()->setText(QString(126, QLatin1Char('k')) + QStringLiteral("é"));
    const QByteArray cut = save();
    EXPECT_EQ(QByteArray(cut.constData() + 312), QByteArray(126, 'k'));
}

} // namespace

namespace {

using WifiInWindowTest = NetworkWindowTest;

// The library fills a buffer of the window's own; the answer reaches the
// page's search buffer on the GUI thread, before the page reads it.
TEST_F(WifiInWindowTest, TheSearchAnswerIsCopiedIntoThePage)
{
    bind(abilityRecord({ 56 }));
    CNetworkConfig *net = open();
    net->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    auto *wifi = qobject_cast<CNetWifiConfig *>(net->page(17));
    ASSERT_NE(wifi, nullptr);
    ASSERT_TRUE(answerLast(21, wifiRecord().bytes()));
    QApplication::processEvents();
    wifi->searchButton()->click();
    const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_SearchWifiDevices");
    ASSERT_EQ(calls.size(), 1u);
    // The recorder keeps arguments as integers; the third one is the address of the buffer handed
    // to the library, turned back into a pointer here so the test can fill it as the library
    // would.
    char *given = reinterpret_cast<char *>(intptr_t(calls.back().args.at(2)));
    ASSERT_NE(given, wifi->searchBuffer());
    const int32_t count = 1;
    std::memcpy(given, &count, 4);
    std::strncpy(given + 4, "Lobby", 36);
    // Filling the library's buffer alone must not show in the page; only the signal below brings
    // the answer over.
    EXPECT_EQ(wifi->model()->rowCount(), 0);
    // 4484 is the full length of an answer: 4 bytes of count and 32 entries of 140 bytes.
    Q_EMIT facade->deviceConfigUpdated(kLogin, 0, 22, given, 4484, 1);
    QApplication::processEvents();
    ASSERT_EQ(wifi->model()->rowCount(), 1);
    EXPECT_EQ(wifi->model()->item(0, 0)->text(), "Lobby");
    // The page's buffer has to hold the entry as well as the table, because a click on a row reads
    // it from there.
    EXPECT_EQ(QByteArray(wifi->searchBuffer() + 4), "Lobby");
}

} // namespace
