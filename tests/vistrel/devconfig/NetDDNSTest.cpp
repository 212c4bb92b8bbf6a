// The DDNS page on its own: the type list, the entry shown and saved, the
// registration (the domain check, what it writes and sends, the overlay
// until its outcome, the outcome's text) and the state query after it.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetDDNSConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Five entries of 336 bytes fill 324 to 2004, and the 44-byte state block takes the rest of the
// 2048-byte record.
constexpr int kEntries = 324;
constexpr int kEntryLength = 336;

// For example, entry 2 starts at 324 + 2 * 336 = 996.
int entryAt(int i)
{
    return kEntries + kEntryLength * i;
}

// Types "Ostrel DDNS", (none) and "Other" with their entries; a state block.
RecordBuilder ddnsRecord(int count = 3)
{
    // Type names take 64 bytes each from offset 4, so the name at 68 stays empty and type 1 counts
    // as unnamed. Within an entry the enable byte is at 0, the domain at 66, the user name at 204
    // and the password at 268.
    QByteArray base(2048, '\0');
    // The marker differs from entry to entry, so an entry that is cleared or copied over another
    // shows up when the sent record is compared with the loaded one.
    for (int i = 0; i < 5; ++i)
        base[entryAt(i) + 1] = char(0x30 + i); // a byte no one writes
    return RecordBuilder(base)
        .i32(0, count)
        .text(4, "Ostrel DDNS", 64)
        .text(4 + 128, "Other", 64)
        .byte(entryAt(0), 1)
        .text(entryAt(0) + 66, "home1", 64)
        .text(entryAt(0) + 204, "user0", 64)
        .text(entryAt(0) + 268, "pass0", 64)
        .byte(entryAt(2), 0)
        .text(entryAt(2) + 66, "other2", 64)
        .text(entryAt(2) + 204, "user2", 64)
        .text(2004, "old", 32);
}

class DdnsTest : public NetPageTest<CNetDDNSConfig>
{
protected:
    // The registration outcome and then the state answer, as the window relays them.
    void outcome(int result) { page->onUpdateConfigByType(kLogin, 0, 10, nullptr, result); }
};

TEST_F(DdnsTest, ListShowsNamedTypesAndEachItemItsEntry)
{
    load(ddnsRecord().bytes());
    // The count says three types, but the unnamed one gets no item. From here on the combo index
    // is not the entry index: item 1 stands for entry 2.
    ASSERT_EQ(page->typeCombo()->count(), 2);
    EXPECT_EQ(page->typeCombo()->itemText(1), "Other");
    EXPECT_EQ(page->domainEdit()->text(), "home1");
    EXPECT_TRUE(page->enableCheck()->isChecked());
    EXPECT_TRUE(page->applyButton()->isHidden());
    EXPECT_TRUE(page->stateLabel()->isHidden());

    page->typeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->domainEdit()->text(), "other2");
    EXPECT_EQ(page->userEdit()->text(), "user2");
    // Entry 2 is stored with its enable byte at 0, so its edits come up disabled until the box is
    // checked.
    EXPECT_FALSE(page->domainEdit()->isEnabled());
    page->enableCheck()->setChecked(true);
    page->userEdit()->setText("名前");
    const QByteArray sent = save();
    EXPECT_EQ(sent[entryAt(2)], 1);
    EXPECT_EQ(QByteArray(sent.constData() + entryAt(2) + 204), QStringLiteral("名前").toUtf8());
    // Only the enable byte and the 64-byte user field of entry 2 may differ. Entry 0, which was
    // shown first, goes back as it was read.
    EXPECT_TRUE(changedOnlyWithin(sent, { { entryAt(2), entryAt(2) + 1 }, { entryAt(2) + 204, entryAt(2) + 268 } }));
}

TEST_F(DdnsTest, CountsOutsideTheFiveSlotsAndNone)
{
    // More than five types read as five; none leaves the list empty with
    // the registration widgets shown, and Apply works on entry 0.
    load(ddnsRecord(40).text(4 + 64 * 4, "Fifth", 64).bytes());
    // Slots 0, 2 and 4 have names. The fifth name sits at 4 + 4 * 64 = 260, and a sixth would
    // start at 324, inside entry 0, so the count of 40 has to be cut to five before names are
    // read.
    EXPECT_EQ(page->typeCombo()->count(), 3);

    // A new page shows the empty list without anything left from the first load. The old page is
    // held by the local pointer until the test ends.
    auto fresh = std::make_unique<CNetDDNSConfig>();
    page.swap(fresh);
    load(ddnsRecord(0).bytes());
    EXPECT_EQ(page->typeCombo()->count(), 0);
    EXPECT_FALSE(page->applyButton()->isHidden());
    EXPECT_FALSE(page->suffixLabel()->isHidden());
    EXPECT_TRUE(page->suffixLabel()->text().startsWith('.'));
    page->domainEdit()->setText("cam01");
    page->enableCheck()->setChecked(true);
    // The combo has no current item, so the entry index must fall back to 0 and not be taken from
    // an index of -1.
    page->onBtnApply();
    ASSERT_EQ(saves().size(), 1u);
    const QByteArray sent = sentBytes(saves().back());
    EXPECT_EQ(QByteArray(sent.constData() + entryAt(0) + 66), "cam01");
}

TEST_F(DdnsTest, DomainCheckOfTheRegistration)
{
    // Accepted are 3 to 16 characters, all lower-case letters or digits: 3 and 16 pass, 2 and 17
    // do not.
    const struct
    {
        const char *domain;
        bool valid;
    } cases[] = {
        { "abc", true },
        { "a1b2c3d4e5f6g7h8", true },
        { "ab", false },
        { "a1b2c3d4e5f6g7h8x", false },
        { "Abc", false },
        { "ab-c", false },
        { "ab.c", false },
        { "ab c", false },
        { "", false },
        { "abcé", false },
    };
    load(ddnsRecord().bytes());
    for (const auto &c : cases) {
        // Clearing the toast keeps the message of an earlier refusal from satisfying a later case.
        FancyMessageBox::instance()->clear();
        // The recorded saves add up over the loop, so each case counts only its own. No outcome
        // arrives between the valid cases, and a registration still waiting must not stop the next
        // call from sending.
        const size_t before = saves().size();
        page->domainEdit()->setText(QString::fromUtf8(c.domain));
        page->onBtnApply();
        EXPECT_EQ(saves().size() - before, c.valid ? 1u : 0u) << c.domain;
        if (!c.valid)
            EXPECT_TRUE(toast().startsWith("Domain Name is Invalid")) << c.domain;
    }
}

TEST_F(DdnsTest, ApplySendsCode10WritingOnlyEnableAndDomainThenWaitsForItsOutcome)
{
    load(ddnsRecord().bytes());
    // An edit that is not part of the registration. The user name lies at offset 204 of the entry,
    // outside both ranges allowed below, so sending it would fail the test.
    page->userEdit()->setText("edited");
    page->domainEdit()->setText("abc123");
    page->onBtnApply();
    ASSERT_EQ(saves().size(), 1u);
    const ExportCall call = saves().back();
    EXPECT_EQ(call.args.at(0), kLogin);
    EXPECT_EQ(call.args.at(2), 10);
    EXPECT_EQ(call.args.at(3), 2048);
    const QByteArray sent = sentBytes(call);
    EXPECT_EQ(QByteArray(sent.constData() + entryAt(0) + 66), "abc123");
    EXPECT_TRUE(changedOnlyWithin(sent, { { entryAt(0), entryAt(0) + 1 }, { entryAt(0) + 66, entryAt(0) + 130 } }))
        << "the user name stays as loaded";
    EXPECT_EQ(toast(), "Connecting...");
    // isVisibleTo() asks whether the overlay would show if the page did, so the check does not
    // depend on the page itself being on screen.
    EXPECT_TRUE(page->overlay()->isVisibleTo(page.get()));

    // One outcome does three things: it takes the overlay away, shows the text for its code and
    // sends the state query. On its own the page has that answer written straight into its record,
    // at 2004 for 44 bytes.
    outcome(910);
    EXPECT_FALSE(page->overlay()->isVisibleTo(page.get()));
    EXPECT_EQ(toast(), "Domain name successfully created (910)");
    const ExportCall query = reads().back();
    EXPECT_EQ(query.args.at(2), 9);
    EXPECT_EQ(intptr_t(query.args.at(3)), intptr_t(page->configBuffer() + 2004));
    EXPECT_EQ(query.args.at(4), 44);
}

TEST_F(DdnsTest, OutcomeTexts)
{
    load(ddnsRecord().bytes());
    // The three-digit codes have texts of their own, and -601 reads the same as 601. Of the small
    // values only -3 means still connecting; the others listed, 1 included, are shown as failed.
    const struct
    {
        int result;
        const char *text;
    } cases[] = {
        { 601, "Domain name successfully removed(601)" },
        { -601, "Domain name successfully removed(601)" },
        { 701, "No record found(701)" },
        { 803, "Flood Detected 30 second block(803)" },
        { 901, "Please enter a valid domain name (901)" },
        { 903, "This device is not allowed to work with Ostrel DDNS \u00A8C Free (903)" },
        { 905, "Domain name creation failed, please try again later or contact support (905)" },
        { 908, "Domain name successfully updated (908)" },
        { 909, "Domain name replaced successfully (909)" },
        { 912, "Server is temporarily down, please try again later or contact support (912)" },
        { -3, "Connecting..." },
        { 3, "Failed!" },
        { 1, "Failed!" },
        { 0, "Failed!" },
        { -5, "Failed!" },
        { -1, "Failed!" },
    };
    for (const auto &c : cases) {
        outcome(c.result);
        EXPECT_EQ(toast(), QString::fromUtf8(c.text)) << c.result;
    }
    // Checks the code point directly, so the result does not rest on how the string literals in
    // the table above are encoded.
    const QString diaeresis = CNetDDNSConfig::resultText(903);
    EXPECT_TRUE(diaeresis.contains(QChar(0x00A8)));
}

TEST_F(DdnsTest, InUseRestoresTheDomainOfTheLastOutcome)
{
    load(ddnsRecord().bytes());
    // Code 907 reports the name as in use. With nothing remembered yet, the edit is emptied and
    // does not keep the refused name.
    page->domainEdit()->setText("taken");
    outcome(907);
    EXPECT_TRUE(page->domainEdit()->text().isEmpty()) << "no earlier outcome";
    page->domainEdit()->setText("mine");
    // The text in the edit when this outcome arrives is what the next 907 puts back, so "theirs"
    // gives way to "mine".
    outcome(910);
    page->domainEdit()->setText("theirs");
    outcome(907);
    EXPECT_EQ(page->domainEdit()->text(), "mine");
    // An outcome for another device is handled; the query goes to the page's device.
    page->onUpdateConfigByType(kLogin + 1, 0, 10, nullptr, 908);
    EXPECT_EQ(reads().back().args.at(0), kLogin);
}

TEST_F(DdnsTest, StateTexts)
{
    load(ddnsRecord().bytes());
    // Points into the page's own record, so the writes below stand for the library filling the
    // buffer. The block holds the domain in its first 32 bytes and a 32-bit connected flag after
    // it.
    char *state = page->configBuffer() + 2004;
    std::strncpy(state, "abc123", 32);
    const int32_t connected = 1;
    std::memcpy(state + 32, &connected, 4);
    page->onUpdateConfigByType(kLogin, 0, 9, state, 1);
    EXPECT_EQ(page->stateLabel()->text(), "Connected(abc123)");
    // The domain stays in the block, but the text for a lost connection leaves it out.
    std::memset(state + 32, 0, 4);
    page->onUpdateConfigByType(kLogin, 0, 9, state, 0);
    EXPECT_EQ(page->stateLabel()->text(), "DisConnected");
}

TEST_F(DdnsTest, UncheckingEnableDisablesApplyAndTheEdits)
{
    load(ddnsRecord().bytes());
    page->enableCheck()->setChecked(false);
    // The casts give the list a single element type; the widgets are of different classes and the
    // loop could not deduce one.
    for (QWidget *w : { static_cast<QWidget *>(page->applyButton()), static_cast<QWidget *>(page->domainEdit()),
             static_cast<QWidget *>(page->userEdit()), static_cast<QWidget *>(page->passwordEdit()) })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->applyButton()->isEnabled());
}

} // namespace

namespace {

using DdnsInWindowTest = NetworkWindowTest;

// Inside the configuration window the registration and the state query go
// through the window: the library gets the window's own buffers, and the
// state reaches the page's record before the page reads it.
TEST_F(DdnsInWindowTest, RegistrationOutcomeAndStateTravelThroughTheWindow)
{
    bind(abilityRecord({ 45 }));
    CNetworkConfig *net = open();
    net->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    // The cast gives null if the page at this position has another class, and the assertion then
    // stops the test before the pointer is used.
    auto *ddns = qobject_cast<CNetDDNSConfig *>(net->page(6));
    ASSERT_NE(ddns, nullptr);
    // Code 8 reads the whole DDNS record, 10 registers and 9 asks for the state. The page must
    // have its record before the domain can be edited.
    ASSERT_TRUE(answerLast(8, ddnsRecord().bytes()));
    QApplication::processEvents();
    ASSERT_TRUE(ddns->isEnabled());

    ddns->domainEdit()->setText("abc123");
    ddns->onBtnApply();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().back().args.at(2), 10);
    // Stands for the library's answer to the save. The last argument carries the registration
    // code, which the window has to hand on unchanged for the page to choose its text.
    Q_EMIT facade->deviceConfigSaved(kLogin, 0, 10, 910);
    QApplication::processEvents();
    EXPECT_EQ(toast(), "Domain name successfully created (910)");

    const ExportCall query = reads().back();
    ASSERT_EQ(query.args.at(2), 9);
    // Unlike the page on its own, the window must not let the library write into the page's record
    // directly.
    EXPECT_NE(intptr_t(query.args.at(3)), intptr_t(ddns->configBuffer() + 2004));
    const QByteArray state = RecordBuilder(44).text(0, "abc123", 32).i32(32, 1).bytes();
    answer(query, state);
    QApplication::processEvents();
    EXPECT_EQ(ddns->stateLabel()->text(), "Connected(abc123)");
    // The answer went into the window's buffer, so finding the domain here shows that it was
    // copied to offset 2004 of the page's record.
    EXPECT_EQ(QByteArray(ddns->configBuffer() + 2004), "abc123");
}

} // namespace
