// The digital channel page against the configuration window and the
// recording stand-in: the channel box by the record's count and first
// number, the decode box by the level table (a value it cannot show goes back
// as received), SingleLink rows as radio buttons, the tour time bounds, the
// slot compaction of Delete (the SingleLink choice and the check memory move
// with their slots), the "All" save that copies channel 0 and nothing else,
// the refusal of a 33rd slot, a failed read.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CRemoteChannelDlg.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// A record 63 to fill in place.
struct Record63
{
    // Each byte is zeroed, padding included, because bytes() hands out the raw memory and tests
    // compare saves with it byte for byte.
    Record63()
        : r(std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>())
    {
        std::memset(r.get(), 0, sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    }
    // Fields of the record are reached with ->, while slot() and bytes() of this helper are called
    // with a dot.
    DIGIT_CHANNEL_CONFIG_INFO *operator->() const { return r.get(); }
    // A deep copy, so changing the record afterwards does not alter an answer already built from
    // it.
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(r.get()), int(sizeof(*r))); }
    // A used slot of a channel (enabled).
    DIGIT_REMOTE_CONFIG &slot(int channel, int s, const char *name, const char *address, int type = 0)
    {
        // Enables the channel, not the slot: the slot's own Enable stays 0 unless the caller sets
        // it on the returned reference.
        r->Channels[channel].Enable = 1;
        DIGIT_REMOTE_CONFIG &slot = r->Channels[channel].RemoteConfigs[s];
        // Copying at most size - 1 characters into zeroed memory keeps the last byte as
        // terminator, so a name that is too long is cut.
        std::strncpy(slot.ConfigName, name, sizeof slot.ConfigName - 1);
        std::strncpy(slot.IpAddress, address, sizeof slot.IpAddress - 1);
        std::strncpy(slot.UserName, "admin", sizeof slot.UserName - 1);
        slot.Port = 34567;
        slot.RemoteChannel = s;
        slot.DeviceType = type;
        return slot;
    }
    std::unique_ptr<DIGIT_CHANNEL_CONFIG_INFO> r;
};

// A view, not a copy: it is valid only while the vector lives and is not reassigned, and the
// vector must hold a complete record.
const DIGIT_CHANNEL_CONFIG_INFO &asRecord(const std::vector<unsigned char> &bytes)
{
    return *reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(bytes.data());
}

class DigitalChannelTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the window, then the device, which has to be known
        // before open() picks it by its login.
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4, 4);
    }

    // Binds the device (or a channel), opens the page and answers its read.
    void open(int channel, const Record63 &record, int result = 1)
    {
        // The order matters: picking the device leads to the ability read, which is answered with
        // zeros, and only then is function 40 selected, whose page asks for record 63. Each
        // answerLast() names the command it expects to be answering.
        pick(kLogin, channel);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(40);
        page = qobject_cast<CDigitalChannelConfig *>(window->pageOf(40));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // Kept as a member so that a test can compare a later save with exactly what the page
        // received.
        read = record.bytes();
        ASSERT_TRUE(answerLast(63, read, result));
    }

    // The page shown again: a new read, answered with this record.
    void reopen(const Record63 &record)
    {
        // Hiding first is what makes show() a real change of visibility; on a page already visible
        // it would do nothing and no new read would follow.
        page->hide();
        page->show();
        read = record.bytes();
        ASSERT_TRUE(answerLast(63, read));
    }

    // Gives null for a name that does not exist on the page or belongs to another widget type.
    template <typename T> T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    QComboBox *box(const char *name) const { return child<QComboBox>(name); }
    QStringList items(const char *name) const
    {
        QStringList texts;
        for (int i = 0; i < box(name)->count(); ++i)
            texts << box(name)->itemText(i);
        return texts;
    }
    // Column 0 carries both the row's number and its check mark.
    QStandardItem *number(int row) const { return page->model()->item(row, 0); }
    // Calls the slot directly, so unlike a mouse click it does not toggle the check mark. Tests
    // that need a change set the check state first and then call this.
    void click(int row) { page->onClickedRow(page->model()->index(row, 0)); }
    // The record the last save sent.
    const DIGIT_CHANNEL_CONFIG_INFO &sent()
    {
        // The bytes are copied into a member so that the returned reference outlives this call.
        // The next sent() overwrites them, and with no save made yet back() would have no element
        // to return.
        lastSave = saves().back().bytes;
        return asRecord(lastSave);
    }
    // The buttons share one object name, so the translated text tells them apart. Null if none
    // matches.
    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    static constexpr long kLogin = 9;
    CDigitalChannelConfig *page = nullptr;
    QByteArray read;
    std::vector<unsigned char> lastSave;
};

TEST_F(DigitalChannelTest, ChannelBoxFollowsTheCountAndTheFirstNumber)
{
    Record63 record;
    record->ChannelCount = 4;
    // The first number counts from zero, so 4 gives the labels 5 to 8 for the four channels.
    record->FirstChannelNo = 4;
    record->Channels[0].Enable = 1;
    open(-1, record);
    EXPECT_EQ(items("comboBoxChannel"), (QStringList { "5", "6", "7", "8", CDigitalChannelConfig::tr("All") }));
    // Binding the whole device (-1) preselects "All", the entry after the four channels.
    EXPECT_EQ(box("comboBoxChannel")->currentIndex(), 4);
    EXPECT_TRUE(box("comboBoxChannel")->isEnabled());
    EXPECT_EQ(page->shownChannel(), 4); // "All": channel 0 on the form
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_EQ(items("comboBoxMode"),
        (QStringList { CDigitalChannelConfig::tr("SingleLink"), CDigitalChannelConfig::tr("MulLink") }));

    // A channel of its own: that channel, the box locked.
    page->hide();
    // The bound channel counts across the whole device: 6 minus the first number 4 is index 2 in
    // the record, and its label is 7.
    open(6, record);
    EXPECT_EQ(box("comboBoxChannel")->currentText(), QStringLiteral("7"));
    EXPECT_FALSE(box("comboBoxChannel")->isEnabled());
    EXPECT_EQ(page->shownChannel(), 2);
}

TEST_F(DigitalChannelTest, OneChannelWithoutABoundChannelShowsNoneAndSavesTheRecordAsRead)
{
    Record63 record;
    record->ChannelCount = 1;
    record->FirstChannelNo = 4;
    record->Channels[0].Enable = 1;
    // Values that differ from an empty form, so a save that wrote the form back would change them.
    record->Channels[0].TourTime = 77;
    record->Channels[0].ConnectMode = 1;
    open(-1, record);
    EXPECT_EQ(items("comboBoxChannel"), QStringList { "5" });
    // With a single channel there is no "All" entry to fall back on, and nothing is selected.
    EXPECT_EQ(box("comboBoxChannel")->currentIndex(), -1);
    EXPECT_EQ(page->shownChannel(), -1);
    // The form shows nothing of the record: a save must not write it over channel 0.
    button(CDigitalChannelConfig::tr("Apply"))->click();
    // Called only to fill lastSave, which the next line compares with the record as it was read.
    sent();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(lastSave.data()), int(lastSave.size())), read);
}

TEST_F(DigitalChannelTest, NoChannelsOffersOnlyAllAndASaveChangesNothing)
{
    Record63 record;
    record->ChannelCount = 0;
    record->Channels[0].Enable = 1;
    // Copying channel 0 over the other channels would wipe this value, so the comparison at the
    // end would notice it.
    record->Channels[1].TourTime = 99;
    open(-1, record);
    EXPECT_EQ(items("comboBoxChannel"), QStringList { CDigitalChannelConfig::tr("All") });
    // The data of "All" is the channel count: 0 here, as shownChannel() is 4 with four channels in
    // the first test.
    EXPECT_EQ(box("comboBoxChannel")->itemData(0).toInt(), 0);
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isChecked()); // channel 0 on the form
    child<QCheckBox>("checkBoxEnable")->setChecked(false);
    button(CDigitalChannelConfig::tr("Apply"))->click();
    sent();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(lastSave.data()), int(lastSave.size())), read);
}

TEST_F(DigitalChannelTest, DecodeBoxByLevelsAndAValueItCannotShowGoesBackAsReceived)
{
    // A stored value selects the first level that is not below it. With levels 10 to 70, 11 falls
    // to entry 1 (level 20) and 69 to entry 6 (level 70), while 71 is above them all and selects
    // nothing.
    const struct
    {
        uint32_t stored;
        int entry;
    } cases[] = { { 0, 0 }, { 10, 0 }, { 11, 1 }, { 30, 2 }, { 69, 6 }, { 70, 6 }, { 71, -1 }, { 0xFFFFFFFFu, -1 } };
    for (const auto &c : cases) {
        Record63 record;
        record->ChannelCount = 4;
        record->DecodePriorityUsed = 1;
        for (int k = 0; k < 7; ++k)
            record->DecodePriorityLevels[k] = uint32_t(10 * (k + 1));
        // The page is bound to channel 1 and the first number is 0, so index 1 is the one on the
        // form.
        record->DecodePriority[1] = c.stored;
        // Only the first case opens the page; the later ones show it again, which brings a fresh
        // read on the same widget.
        if (page)
            reopen(record);
        else
            open(1, record);
        ASSERT_EQ(box("comboBoxDecode")->count(), 7);
        EXPECT_EQ(box("comboBoxDecode")->currentIndex(), c.entry) << c.stored;
        button(CDigitalChannelConfig::tr("Apply"))->click();
        // An untouched box must not round the value to its entry: 11 goes back as 11, not as the
        // 20 that is displayed.
        EXPECT_EQ(sent().DecodePriority[1], c.stored) << c.stored;
        // An entry the operator picks saves its level.
        box("comboBoxDecode")->setCurrentIndex(c.entry == 3 ? 4 : 3);
        // Reports the first save as done before Apply is pressed again.
        Q_EMIT facade->deviceConfigSaved(kLogin, 1, 63, 1);
        button(CDigitalChannelConfig::tr("Apply"))->click();
        // Entry k stands for level 10 * (k + 1), so picking entry 3 saves 40.
        EXPECT_EQ(sent().DecodePriority[1], c.entry == 3 ? 50u : 40u) << c.stored;
    }
    EXPECT_EQ(items("comboBoxDecode").first(), CDigitalChannelConfig::tr("RealPriority") + "1");
    // The middle entry is at index 2 and not at the centre of the seven; four entries follow it,
    // the last one numbered 4.
    EXPECT_EQ(items("comboBoxDecode").at(2), CDigitalChannelConfig::tr("Middle"));
    EXPECT_EQ(items("comboBoxDecode").last(), CDigitalChannelConfig::tr("FlowPriority") + "4");
}

TEST_F(DigitalChannelTest, SingleLinkRowsActAsRadioButtonsAndTheRecordFollows)
{
    Record63 record;
    record->ChannelCount = 4;
    for (int s = 0; s < 3; ++s)
        record.slot(0, s, "cam", "10.0.0.9");
    // The choice is a slot number counted from 1, so 1 means row 0 and 0 means that no slot is
    // chosen. ConnectMode is left at 0.
    record->Channels[0].SingleLinkConfig = 1;
    open(0, record);
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(number(0)->checkState(), Qt::Checked);

    // The check is set before the click, the order in which a mouse click on the box reaches the
    // page. Row 1 then becomes choice 2 and row 0 loses its mark.
    number(1)->setCheckState(Qt::Checked);
    click(1);
    EXPECT_EQ(page->record()->Channels[0].SingleLinkConfig, 2);
    EXPECT_EQ(number(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(number(1)->checkState(), Qt::Checked);

    number(2)->setCheckState(Qt::Checked);
    click(2);
    EXPECT_EQ(page->record()->Channels[0].SingleLinkConfig, 3);
    EXPECT_EQ(number(1)->checkState(), Qt::Unchecked);

    // Unticking the chosen row is allowed, unlike with real radio buttons: the choice becomes 0
    // and no other row takes over.
    number(2)->setCheckState(Qt::Unchecked);
    click(2);
    EXPECT_EQ(page->record()->Channels[0].SingleLinkConfig, 0);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(number(r)->checkState(), Qt::Unchecked) << r;

    // A click that changes no check only selects the row.
    click(0);
    EXPECT_EQ(page->record()->Channels[0].SingleLinkConfig, 0);
    EXPECT_EQ(page->selectedRow(), 0);
}

TEST_F(DigitalChannelTest, ARecorderKindSourceLocksTheTimeBoxOnZoneTime)
{
    Record63 record;
    record->ChannelCount = 4;
    record->ShowTimeSyncMode = 1;
    record.slot(0, 0, "cam", "10.0.0.1");
    // Type 3 is the source that locks the time box. Its own Enable is set too, because with
    // ConnectMode 1 the check mark follows the slot: row 1 is ticked below although
    // SingleLinkConfig is 0.
    record.slot(0, 1, "rec", "10.0.0.2", 3).Enable = 1;
    record->Channels[0].ConnectMode = 1;
    open(0, record);
    QComboBox *time = box("comboBoxTime");
    EXPECT_FALSE(time->isHidden());
    // The record holds 0 for this channel's time mode, so entry 3 comes from the source's type and
    // not from the stored value.
    EXPECT_EQ(time->currentIndex(), 3);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_EQ(number(1)->checkState(), Qt::Checked);
    // Toggling Enable keeps it locked.
    child<QCheckBox>("checkBoxEnable")->setChecked(false);
    // Ticking Enable makes the form usable again, as the mode box below shows, and this must not
    // unlock the time box along with it.
    child<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_TRUE(child<QComboBox>("comboBoxMode")->isEnabled());
}

TEST_F(DigitalChannelTest, TourTimeStaysWithinTenAndSixHundred)
{
    Record63 record;
    record->ChannelCount = 4;
    // The tour time edit is shown in this mode.
    record->Channels[0].ConnectMode = 1;
    record->Channels[0].TourTime = 30;
    open(0, record);
    auto *edit = child<QLineEdit>("lineEditTourTime");
    ASSERT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
    // The upper bound applies while typing, the lower one only on leaving the field: 5 has to stay
    // for the moment, since it may be the start of 50. Text that is no number ends at the lower
    // bound, 10.
    const struct
    {
        const char *typed;
        const char *whileTyping;
        const char *whenLeft;
    } cases[] = { { "601", "600", "600" }, { "5", "5", "10" }, { "ab", "ab", "10" }, { "120", "120", "120" } };
    for (const auto &c : cases) {
        edit->setText(QLatin1String(c.typed));
        EXPECT_EQ(edit->text(), QLatin1String(c.whileTyping)) << c.typed;
        // setText() does not emit this signal, so leaving the field is imitated by hand.
        Q_EMIT edit->editingFinished();
        EXPECT_EQ(edit->text(), QLatin1String(c.whenLeft)) << c.typed;
    }
}

TEST_F(DigitalChannelTest, DeleteClosesTheGapAndMovesTheSingleLinkChoiceWithItsSlot)
{
    Record63 record;
    record->ChannelCount = 4;
    record.slot(0, 0, "a", "10.0.0.1");
    record.slot(0, 1, "b", "10.0.0.2");
    record.slot(0, 2, "c", "10.0.0.3", 1);
    // Choice 3 is slot 2, "c". Deleting slot 1 moves "c" there, so the choice has to become 2 to
    // keep naming the same camera.
    record->Channels[0].SingleLinkConfig = 3;
    open(0, record);
    click(1);
    button(CDigitalChannelConfig::tr("Delete"))->click();

    // A reference into the page's own record, so the checks after the second Delete see the new
    // state through it.
    const DIGIT_CHANNEL_ENTRY &e = page->record()->Channels[0];
    EXPECT_STREQ(e.RemoteConfigs[0].ConfigName, "a");
    EXPECT_STREQ(e.RemoteConfigs[1].ConfigName, "c");
    EXPECT_EQ(e.RemoteConfigs[1].DeviceType, 1);
    // An empty address marks a slot as unused; the last slot has to be cleared once its content
    // has moved up.
    EXPECT_EQ(e.RemoteConfigs[2].IpAddress[0], '\0');
    EXPECT_EQ(e.SingleLinkConfig, 2);
    // checkMemory() counts slots from 0, so the mark of choice 2 is at index 1.
    EXPECT_TRUE(page->checkMemory(0, 1));
    EXPECT_FALSE(page->checkMemory(0, 2));
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(number(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(number(1)->text(), QStringLiteral("3")); // until shown again
    EXPECT_EQ(number(1)->checkState(), Qt::Checked);
    // Delete drops the selection, so a second press cannot remove the row that moved into the gap.
    EXPECT_EQ(page->selectedRow(), -1);
    // Nothing selected: Delete does nothing.
    button(CDigitalChannelConfig::tr("Delete"))->click();
    EXPECT_EQ(page->model()->rowCount(), 2);

    // Deleting the chosen slot leaves no choice.
    click(1);
    // Row 1 is now the chosen slot. With it gone the choice goes to 0 instead of passing to the
    // slot that is left.
    button(CDigitalChannelConfig::tr("Delete"))->click();
    EXPECT_EQ(e.SingleLinkConfig, 0);
    EXPECT_FALSE(page->checkMemory(0, 1));
    EXPECT_STREQ(e.RemoteConfigs[0].ConfigName, "a");
    EXPECT_EQ(e.RemoteConfigs[1].IpAddress[0], '\0');
}

TEST_F(DigitalChannelTest, AnAllSaveCopiesChannelZeroAndChangesNothingElse)
{
    Record63 record;
    record->TimeSyncModeUsed = 1;
    record->ShowTimeSyncMode = 1;
    record->ChannelCount = 3;
    record->FirstChannelNo = 4;
    record->DecodePriorityUsed = 1;
    for (int k = 0; k < 7; ++k)
        record->DecodePriorityLevels[k] = uint32_t(k + 1);
    for (int c = 0; c < 3; ++c) {
        // Each channel gets its own decode level, time mode and slot name, so a channel that was
        // not overwritten can be told from a copied one.
        record->DecodePriority[c] = uint32_t(c + 1);
        record->TimeSyncMode[c] = c;
        record.slot(c, 0, c == 0 ? "zero" : "other", "10.0.0.5");
        // Different reserved bytes show that the whole entry is copied, not just the fields on the
        // form.
        record->Channels[c].Reserved19348[0] = uint8_t(0x40 + c);
    }
    record->Channels[3].Enable = 1; // past the count: untouched
    record->Channels[0].Enable = 1;
    open(-1, record);
    // Index 3 is "All" with three channels; the form shows channel 0.
    ASSERT_EQ(page->shownChannel(), 3);
    child<QCheckBox>("checkBoxEnable")->setChecked(false);
    button(CDigitalChannelConfig::tr("OK"))->click();

    // Refers to lastSave, so sent() must not be called again while s is in use.
    const DIGIT_CHANNEL_CONFIG_INFO &s = sent();
    EXPECT_EQ(s.Channels[0].Enable, 0);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(std::memcmp(&s.Channels[c], &s.Channels[0], sizeof(DIGIT_CHANNEL_ENTRY)), 0) << c;
        EXPECT_EQ(s.DecodePriority[c], 1u) << c;
        EXPECT_EQ(s.TimeSyncMode[c], 0) << c;
    }
    EXPECT_EQ(s.Channels[3].Enable, 1);
    // Every change lies in channel 0's Enable or in channels 1 and 2.
    const QByteArray after(reinterpret_cast<const char *>(lastSave.data()), int(lastSave.size()));
    const int entry = int(sizeof(DIGIT_CHANNEL_ENTRY));
    const int channels = int(offsetof(DIGIT_CHANNEL_CONFIG_INFO, Channels));
    for (int offset : changedOffsets(read, after)) {
        // Enable is at the very start of an entry, so going from 1 to 0 changes the byte at the
        // offset of Channels itself.
        const bool enable0 = offset == channels;
        // A half-open range over entries 1 and 2: it starts one entry into the array and ends
        // before entry 3, which lies past the count.
        const bool entries12 = offset >= channels + entry && offset < channels + 3 * entry;
        // Bytes 44 to 51 are the decode levels of channels 1 and 2, four bytes each; channel 0's
        // level just before them must not change.
        const bool decode12 = offset >= 44 && offset < 52;
        const int modes = int(offsetof(DIGIT_CHANNEL_CONFIG_INFO, TimeSyncMode));
        // The same for the time modes: skipping the first four bytes leaves out channel 0, and 12
        // ends before channel 3.
        const bool modes12 = offset >= modes + 4 && offset < modes + 12;
        EXPECT_TRUE(enable0 || entries12 || decode12 || modes12) << offset;
    }
}

TEST_F(DigitalChannelTest, AThirtyThirdSlotIsRefused)
{
    Record63 record;
    record->ChannelCount = 4;
    // Fills each of the channel's 32 slots, so Add has no free one to offer.
    for (int s = 0; s < 32; ++s)
        record.slot(0, s, "cam", "10.0.0.9");
    open(0, record);
    ASSERT_EQ(page->model()->rowCount(), 32);
    // Opening the dialog would send a read of its own, so an unchanged number of reads shows that
    // Add stopped before that.
    const size_t before = reads().size();
    button(CDigitalChannelConfig::tr("Add"))->click();
    EXPECT_FALSE(toast().isEmpty());
    EXPECT_FALSE(page->remoteDialog()->isVisible());
    EXPECT_EQ(reads().size(), before); // the dialog asked for nothing
    EXPECT_EQ(page->model()->rowCount(), 32);
}

TEST_F(DigitalChannelTest, AddTakesTheDialogsSlotIntoTheNextRow)
{
    Record63 record;
    record->ChannelCount = 4;
    // Two used slots in channel 1 make index 2 the next free one, and the suggested name counts
    // from 1: chConfig3.
    record.slot(1, 0, "a", "10.0.0.1");
    record.slot(1, 1, "b", "10.0.0.2");
    open(1, record);
    CRemoteChannelDlg *dlg = page->remoteDialog();
    QString name;
    // Queued before the click because Add does not return until the dialog closes. The timer fires
    // inside the dialog's modal loop, answers its read of command 64 and ends it with OK; the
    // captured locals are still alive then.
    QTimer::singleShot(0, dlg, [&] {
        QByteArray caps(216, '\0');
        caps[64] = 1;
        answerLast(64, caps);
        name = dlg->findChild<QLineEdit *>(QStringLiteral("lineEditCfgName"))->text();
        dlg->onbtnOK();
    });
    button(CDigitalChannelConfig::tr("Add"))->click();
    EXPECT_EQ(name, QStringLiteral("chConfig3"));
    // An empty address editor gives "...", which counts as an address.
    ASSERT_EQ(page->model()->rowCount(), 3);
    const DIGIT_REMOTE_CONFIG &added = page->record()->Channels[1].RemoteConfigs[2];
    EXPECT_STREQ(added.ConfigName, "chConfig3");
    EXPECT_STREQ(added.IpAddress, "...");
    EXPECT_STREQ(added.UserName, "admin");
    EXPECT_EQ(added.RemoteChannel, 0);
    // The remote channel is stored from 0 and displayed from 1.
    EXPECT_EQ(page->model()->item(2, 4)->text(), QStringLiteral("1"));
}

TEST_F(DigitalChannelTest, AFailedReadLeavesOnlyCancel)
{
    // The negative result makes the read fail, whatever bytes come with it.
    Record63 record;
    open(-1, record, -11);
    // Only direct children are visited, and dialogs owned by the page are skipped as windows,
    // since their state is not part of the form.
    for (QWidget *w : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        // The object name is tested first because the cast to QToolButton is unchecked and valid
        // only for these buttons.
        if (w->objectName() == QLatin1String("CommonToolButton")
            && static_cast<QToolButton *>(w)->text() == CDigitalChannelConfig::tr("Cancel"))
            EXPECT_TRUE(w->isEnabled());
        else if (qobject_cast<QComboBox *>(w) == box("comboBoxChannel"))
            continue; // the whole device: the box is offered again
        else
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
}

} // namespace
