// The IP filter page on its own: lists shown from the record, every add and
// delete rewriting the chosen list packed into the record at once, the
// refusals with their toasts (nothing changed by one), the switch, and a
// reload that discards unsaved edits.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetIPFiliter.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyIpPartLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// Each list has 64 slots of 4 bytes, so the black one runs from 4 to 260 and the white one from
// there to the record's end at 516. Byte 0 is the switch.
constexpr int kBlack = 4;
constexpr int kWhite = 260;

// The octets are stored in reading order, first octet at the lowest address. The casts are needed
// because values above 127 do not fit a signed char in a braced initializer.
QByteArray ip(int a, int b, int c, int d)
{
    const char bytes[4] = { char(a), char(b), char(c), char(d) };
    return QByteArray(bytes, 4);
}

class IpFilterTest : public NetPageTest<CNetIPFiliter>
{
protected:
    // Fixed host addresses make the host check independent of the machine the test runs on. The
    // IPv6 entry comes first, so the page has to get past it to find 10.1.1.1.
    void SetUp() override
    {
        NetPageTest<CNetIPFiliter>::SetUp();
        page->setHostAddressSource([] {
            return QList<QHostAddress> { QHostAddress("::1"), QHostAddress("10.1.1.1") };
        });
    }
    // Black list in slots 0, 1 and 5; white list in slot 0; bytes 1 to 3 set.
    static QByteArray gappedRecord(bool on = true)
    {
        // The bytes beside the switch are not zero so that a save which rebuilds the header, and
        // does not carry it over, is noticed.
        return RecordBuilder(516)
            .byte(0, on ? 1 : 0)
            .byte(1, 0x5a)
            .byte(2, 0x5b)
            .byte(3, 0x5c)
            .raw(kBlack + 0, ip(192, 0, 2, 10))
            .raw(kBlack + 4, ip(192, 0, 2, 11))
            .raw(kBlack + 20, ip(192, 0, 2, 15))
            .raw(kWhite + 0, ip(198, 51, 100, 5))
            .bytes();
    }
    // Each row reads as its number, a space and its address, so one comparison covers order,
    // numbering and content.
    QStringList rows() const
    {
        QStringList shown;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            shown << page->model()->item(r, 0)->text() + QLatin1Char(' ') + page->model()->item(r, 1)->text();
        return shown;
    }
    QByteArray record() const { return QByteArray(page->configBuffer(), 516); }
    QByteArray slotAt(int list, int slot) const { return record().mid(list + 4 * slot, 4); }
    // The toast is cleared first, so an empty toast afterwards means this add was accepted.
    void add(const QString &address)
    {
        FancyMessageBox::instance()->clear();
        page->addressEdit()->setIpText(address);
        page->addButton()->click();
    }
    // The check boxes belong to the items of the number column; deletion goes by them and not by
    // the table's selection.
    void check(std::initializer_list<int> rowsToCheck)
    {
        for (int r : rowsToCheck)
            page->model()->item(r, 0)->setCheckState(Qt::Checked);
    }
    QString columnTitle() const { return page->model()->headerData(1, Qt::Horizontal).toString(); }
};

TEST_F(IpFilterTest, TheWorkingCopyStartsZeroed)
{
    EXPECT_EQ(page->workingCopy(), QByteArray(516, '\0'));
}

TEST_F(IpFilterTest, AGappedListShowsPackedRowsAndTheFirstAddPacksIt)
{
    load(gappedRecord());
    // The row number counts the addresses shown, not the slots: the one in slot 5 is row 3.
    EXPECT_EQ(rows(), (QStringList { "1 192.0.2.10", "2 192.0.2.11", "3 192.0.2.15" }));
    EXPECT_EQ(columnTitle(), "Disable IP");
    EXPECT_EQ(page->restrictTypeCombo()->currentIndex(), 0);
    EXPECT_TRUE(page->addressEdit()->ipText() == "...");

    add("10.0.0.9");
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_EQ(rows(), (QStringList { "1 192.0.2.10", "2 192.0.2.11", "3 192.0.2.15", "4 10.0.0.9" }));
    EXPECT_EQ(slotAt(kBlack, 2), ip(192, 0, 2, 15));
    EXPECT_EQ(slotAt(kBlack, 3), ip(10, 0, 0, 9));
    EXPECT_EQ(slotAt(kBlack, 5), QByteArray(4, '\0'));
    EXPECT_EQ(record(), page->workingCopy()) << "an add reaches the record at once";
    EXPECT_EQ(page->addressEdit()->ipText(), "10.0.0.9") << "the editor keeps its text";
    EXPECT_TRUE(changedOnlyWithin(record(), { { kBlack, kWhite } }));
}

TEST_F(IpFilterTest, AddRefusals)
{
    const struct
    {
        int list;
        const char *address;
        const char *toast; // empty: added
    } cases[] = {
        { 0, "198.51.100.5", "IP is existed in TrustList !" },
        { 1, "192.0.2.11", "IP is existed in BannedList !" },
        { 1, "192.0.2.15", "IP is existed in BannedList !" },
        // 0.0.0.0 meets the first empty slot in the order black 0, white 0,
        // black 1, white 1, ...: here white slot 1.
        { 0, "0.0.0.0", "IP is existed in TrustList !" },
        { 1, "0.0.0.0", "IP is existed in TrustList !" },
        { 0, "10.1.1.1", "IP is HostIP!" },
        { 1, "10.1.1.1", "" },
        { 0, "10.1.1.2", "" },
        { 0, "", "Please input IpAddress" },
    };
    for (const auto &c : cases) {
        // Reloading drops what an earlier case added. It also sets the combo back to the black
        // list, so the list has to be chosen after it.
        load(gappedRecord());
        page->restrictTypeCombo()->setCurrentIndex(c.list);
        const int before = page->model()->rowCount();
        add(QLatin1String(c.address));
        EXPECT_EQ(toast(), QLatin1String(c.toast)) << c.list << " " << c.address;
        if (*c.toast) {
            // A refused add must not even pack the list: the record still has its gap.
            EXPECT_EQ(record(), gappedRecord()) << c.address;
            EXPECT_EQ(page->model()->rowCount(), before) << c.address;
        } else {
            EXPECT_EQ(page->model()->rowCount(), before + 1) << c.address;
        }
    }
    // An editor with one empty part.
    load(gappedRecord());
    page->addressEdit()->setIpText("10.2.3.4");
    // An empty part must count as missing input and not as 0, which would add 10.2.0.4.
    page->addressEdit()->part(2)->clear();
    FancyMessageBox::instance()->clear();
    page->addButton()->click();
    EXPECT_EQ(toast(), "Please input IpAddress");

    // Empty lists: 0.0.0.0 meets black slot 0 first.
    load(RecordBuilder(516).byte(0, 1).bytes());
    add("0.0.0.0");
    EXPECT_EQ(toast(), "IP is existed in BannedList !");
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(IpFilterTest, AFullListIsRefused)
{
    RecordBuilder full(516);
    full.byte(0, 1);
    for (int slot = 0; slot < 64; ++slot)
        full.raw(kBlack + 4 * slot, ip(10, 9, 0, slot + 1));
    load(full.bytes());
    ASSERT_EQ(page->model()->rowCount(), 64);
    add("10.9.1.1");
    EXPECT_EQ(toast(), "The list is full!");
    EXPECT_EQ(record(), full.bytes());
    EXPECT_EQ(page->model()->rowCount(), 64);
    // The white list still takes it.
    page->restrictTypeCombo()->setCurrentIndex(1);
    // Each list has its own 64 slots, so a full black list does not block the white one.
    add("10.9.1.1");
    EXPECT_TRUE(toast().isEmpty());
    EXPECT_EQ(slotAt(kWhite, 0), ip(10, 9, 1, 1));
}

TEST_F(IpFilterTest, DeleteTakesTheCheckedRowsAndRenumbers)
{
    RecordBuilder four(516);
    four.byte(0, 1);
    for (int slot = 0; slot < 4; ++slot)
        four.raw(kBlack + 4 * slot, ip(10, 0, 0, slot + 1));
    load(four.bytes());

    // A selected row whose box is clear is no choice.
    page->table()->selectRow(0);
    FancyMessageBox::instance()->clear();
    page->deleteButton()->click();
    EXPECT_EQ(toast(), "Please select one item!");
    EXPECT_EQ(record(), four.bytes());

    check({ 0, 2 });
    page->deleteButton()->click();
    EXPECT_EQ(rows(), (QStringList { "1 10.0.0.2", "2 10.0.0.4" }));
    EXPECT_EQ(slotAt(kBlack, 0), ip(10, 0, 0, 2));
    EXPECT_EQ(slotAt(kBlack, 1), ip(10, 0, 0, 4));
    EXPECT_EQ(record().mid(kBlack + 8, 256 - 8), QByteArray(256 - 8, '\0'));
}

TEST_F(IpFilterTest, DeleteInAGappedListTakesExactlyTheCheckedAddresses)
{
    load(gappedRecord());
    check({ 2 }); // 192.0.2.15, stored in slot 5
    // Row 2 must not be taken for slot 2, which is empty here; deleting by slot number would leave
    // the address in place.
    page->deleteButton()->click();
    EXPECT_EQ(rows(), (QStringList { "1 192.0.2.10", "2 192.0.2.11" }));
    EXPECT_EQ(record().mid(kBlack, 256), ip(192, 0, 2, 10) + ip(192, 0, 2, 11) + QByteArray(248, '\0'));
    EXPECT_EQ(slotAt(kWhite, 0), ip(198, 51, 100, 5));
}

TEST_F(IpFilterTest, SwitchingListsKeepsEditsAndASaveSendsBoth)
{
    load(gappedRecord());
    // Only the shown list changes. The edits stay in the working copy, so going back and forth
    // must bring the added address up again.
    page->restrictTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(columnTitle(), "Licensed IP");
    add("198.51.100.6");
    page->restrictTypeCombo()->setCurrentIndex(0);
    EXPECT_EQ(rows().size(), 3);
    page->restrictTypeCombo()->setCurrentIndex(1);
    EXPECT_EQ(rows(), (QStringList { "1 198.51.100.5", "2 198.51.100.6" }));

    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(kWhite + 4, 4), ip(198, 51, 100, 6));
    // Showing a list does not pack it, so the black list keeps its gap and its third address is
    // still sent in slot 5.
    EXPECT_EQ(sent.mid(kBlack, 256), gappedRecord().mid(kBlack, 256)) << "the list not edited goes back as read";
    EXPECT_EQ(sent.mid(1, 3), QByteArray("\x5a\x5b\x5c"));
}

TEST_F(IpFilterTest, TheSwitchGatesTheListWidgetsAndIsSaved)
{
    load(gappedRecord());
    // The first part stands for the whole address editor.
    QWidget *listWidgets[] = { page->restrictTypeCombo(), page->addressEdit()->part(0), page->addButton(),
        page->deleteButton(), page->table() };
    for (QWidget *w : listWidgets)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    page->enableCheck()->setChecked(false);
    for (QWidget *w : listWidgets)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // Only the switch byte may differ. Turning the filter off neither clears the lists nor packs
    // the gap.
    EXPECT_EQ(changedOffsets(gappedRecord(), sent), std::vector<int> { 0 });
    EXPECT_EQ(sent[0], 0);

    load(gappedRecord(false));
    for (QWidget *w : listWidgets)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(IpFilterTest, AReloadDiscardsUnsavedEdits)
{
    load(gappedRecord());
    page->restrictTypeCombo()->setCurrentIndex(1);
    add("198.51.100.9");
    check({ 0 });
    // The same record again, now over an added address, a checked row and the white list being
    // chosen. All of that has to go, down to the text in the address editor.
    load(gappedRecord());
    EXPECT_EQ(page->restrictTypeCombo()->currentIndex(), 0);
    EXPECT_EQ(rows(), (QStringList { "1 192.0.2.10", "2 192.0.2.11", "3 192.0.2.15" }));
    EXPECT_EQ(page->workingCopy(), gappedRecord());
    EXPECT_EQ(page->addressEdit()->ipText(), "...");
}

} // namespace
