// The channel mode page: the mode table built from the counts the modes use,
// the playback numbers, the custom channel module (count buttons, the A/D
// switch rule, labels and the fixed layouts) and a save that changes only the
// mode, the module flag, the channel count and the channel states.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CChnDAModeWnd.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstddef>
#include <cstring>

namespace {

QByteArray bytesOf(const CHANNEL_MODE_CONFIG &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

// A record of two modes: mode 0 runs 4 AHDH and 4 1080P channels, mode 1
// 8 AHDH; mode 1 allows a custom module of 4 or 8 channels (total 8, analog
// 4, digital limit 6), mode 0 one of 4 (total 4, analog 2, limit 2).
CHANNEL_MODE_CONFIG twoModes()
{
    CHANNEL_MODE_CONFIG r {};
    std::memset(r.Reserved1, 0x5a, sizeof r.Reserved1); // device bytes that must travel back
    r.ModeCount = 2;
    r.Modes[0].Counts[35] = 4;
    r.Modes[0].Counts[3] = 4;
    r.Modes[1].Counts[35] = 8;
    r.ModuleBound = 31;
    r.Modules[0].AllowedCounts[3] = 1;
    r.Modules[0].TotalChannels = 4;
    r.Modules[0].AnalogChannels = 2;
    r.Modules[0].DigitalLimit = 2;
    r.Modules[1].AllowedCounts[3] = 1;
    r.Modules[1].AllowedCounts[7] = 1;
    r.Modules[1].TotalChannels = 8;
    r.Modules[1].AnalogChannels = 4;
    r.Modules[1].DigitalLimit = 6;
    return r;
}

class ChannelModeTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4, 4);
        pick(kLogin, -1);
    }

    // Binds the device with the given ability bytes set and opens the page.
    void open(std::initializer_list<int> abilities = { 10 })
    {
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        for (int a : abilities)
            ability[a] = 1;
        ASSERT_TRUE(answerLast(0, ability));
        window->onFunctionSelected(41);
        page = qobject_cast<CChannelModeConfig *>(window->pageOf(41));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
    }
    void load(const CHANNEL_MODE_CONFIG &r) { ASSERT_TRUE(answerLast(71, bytesOf(r))); }

    QStringList headers() const
    {
        QStringList h;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            h << page->model()->horizontalHeaderItem(c)->text();
        return h;
    }
    QStringList rowTexts(int row) const
    {
        QStringList t;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            t << page->model()->item(row, c)->text();
        return t;
    }
    int checkedRow() const
    {
        for (int row = 0; row < page->model()->rowCount(); ++row) {
            if (page->model()->item(row, 0)->checkState() == Qt::Checked)
                return row;
        }
        return -1;
    }
    void clickRow(int row) { page->onClickedDevicesTable(page->model()->index(row, 1)); }
    // The labels of the shown channels, in channel order.
    QStringList channelLabels() const
    {
        QStringList labels;
        for (int k = 1; k <= page->channelWidgetCount(); ++k) {
            if (!page->channelWidget(k)->isHidden())
                labels << page->channelWidget(k)->channelText();
        }
        return labels;
    }
    // The channels whose switch shows.
    std::vector<int> switches() const
    {
        std::vector<int> shown;
        for (int k = 1; k <= page->channelWidgetCount(); ++k) {
            if (!page->channelWidget(k)->isHidden() && page->channelWidget(k)->isSwitchVisible())
                shown.push_back(k);
        }
        return shown;
    }
    std::vector<int> visibleCounts() const
    {
        std::vector<int> ids;
        for (QAbstractButton *b : page->countButtons()->buttons()) {
            if (!b->isHidden())
                ids.push_back(page->countButtons()->id(b));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void pressSwitch(int channel) { page->channelWidget(channel)->switchButton()->click(); }
    const CHANNEL_MODE_CONFIG &sent()
    {
        const std::vector<ExportCall> all = saves();
        const std::vector<unsigned char> &bytes = all.back().bytes;
        lastSave = QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
        EXPECT_EQ(lastSave.size(), CChannelModeConfig::kLength);
        // The device's answer, so the page takes the next read and save.
        Q_EMIT facade->deviceConfigSaved(kLogin, -1, CChannelModeConfig::kConfigId, 1);
        return *reinterpret_cast<const CHANNEL_MODE_CONFIG *>(lastSave.constData());
    }

    static constexpr long kLogin = 7;
    CChannelModeConfig *page = nullptr;
    QByteArray lastSave;
};

TEST_F(ChannelModeTest, TableShowsUsedColumnsPerGroupWithDotsForZeroCounts)
{
    open();
    CHANNEL_MODE_CONFIG r {};
    r.ModeCount = 3;
    r.CurrentMode = 1;
    r.Modes[0].Counts[35] = 4; // AHDH
    r.Modes[0].Counts[42] = 2; // 4K_N at 42
    r.Modes[1].Counts[52] = 1; // 4K_N at 52
    r.Modes[1].Counts[3] = 8; // 1080P
    r.Modes[2].Counts[20] = 255; // net 4K_N
    r.Modes[3].Counts[36] = 9; // beyond ModeCount: no column
    load(r);
    EXPECT_EQ(headers(), QStringList({ " ", "AHDH", "4K_N", "4K_N", " ", "1080P", "4K_N" }));
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(rowTexts(0), QStringList({ "", "4", "2", ".", "", ".", "." }));
    EXPECT_EQ(rowTexts(1), QStringList({ "", ".", ".", "1", "", "8", "." }));
    EXPECT_EQ(rowTexts(2), QStringList({ "", ".", ".", ".", "", ".", "255" }));
    EXPECT_EQ(checkedRow(), 1);
    // The net group's own check cell is never checked while both groups show.
    EXPECT_EQ(page->model()->item(1, 4)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(page->model()->item(0, 1)->isEditable());

    // Clicking a row moves the one check mark.
    clickRow(2);
    EXPECT_EQ(checkedRow(), 2);
}

TEST_F(ChannelModeTest, GroupLabelsFollowThePresentGroups)
{
    open();
    struct Case
    {
        int virtualByte, netByte;
        bool virtualLabel, space, netLabel;
    };
    const Case cases[] = {
        { 35, -1, true, false, false },
        { -1, 3, false, false, true },
        { 35, 3, true, true, true },
    };
    for (const Case &c : cases) {
        CHANNEL_MODE_CONFIG r {};
        r.ModeCount = 1;
        if (c.virtualByte >= 0)
            r.Modes[0].Counts[c.virtualByte] = 1;
        if (c.netByte >= 0)
            r.Modes[0].Counts[c.netByte] = 1;
        page->hide();
        page->show();
        load(r);
        EXPECT_EQ(!page->label("labelVirtualChannel")->isHidden(), c.virtualLabel) << c.virtualByte << c.netByte;
        EXPECT_EQ(!page->findChild<QWidget *>("widgetSpace")->isHidden(), c.space) << c.virtualByte << c.netByte;
        EXPECT_EQ(!page->label("labelNetChannel")->isHidden(), c.netLabel) << c.virtualByte << c.netByte;
        // Only a virtual group's check cell or, alone, the net group's is checked.
        EXPECT_EQ(checkedRow(), 0);
    }
}

TEST_F(ChannelModeTest, ColumnsShareTheTableWidthButNeverGoBelowFifty)
{
    open();
    CHANNEL_MODE_CONFIG all {};
    all.ModeCount = 1;
    for (int b : { 32, 33, 34, 35, 36, 37, 41, 42, 44, 45, 46, 48, 49, 50, 51, 52, 0, 1, 2, 3, 8, 9, 10, 12, 13, 14, 16,
             17, 18, 19, 20 })
        all.Modes[0].Counts[b] = 1;
    load(all);
    ASSERT_EQ(page->model()->columnCount(), 33);
    EXPECT_EQ(page->table()->width(), 800);
    for (int c = 0; c < 32; ++c) // the last section stretches
        EXPECT_EQ(page->table()->columnWidth(c), 50) << c;

    CHANNEL_MODE_CONFIG ten {};
    ten.ModeCount = 1;
    for (int b : { 32, 33, 34, 35, 36, 37, 41, 42, 44 })
        ten.Modes[0].Counts[b] = 1;
    page->hide();
    page->show();
    load(ten);
    ASSERT_EQ(page->model()->columnCount(), 10);
    EXPECT_EQ(page->table()->columnWidth(0), 80);

    // No counts at all: no columns; a save keeps CurrentMode.
    CHANNEL_MODE_CONFIG none {};
    none.CurrentMode = 3;
    page->hide();
    page->show();
    load(none);
    EXPECT_EQ(page->model()->columnCount(), 0);
    page->onOK();
    EXPECT_EQ(sent().CurrentMode, 3);
}

TEST_F(ChannelModeTest, PlaybackNumbersFollowTheSelectedMode)
{
    open();
    struct Case
    {
        uint8_t info, max, def;
        bool maxLine, defaultLine;
    };
    const Case cases[] = {
        { 1, 8, 4, true, true },
        { 1, 8, 8, true, false },
        { 1, 0, 4, false, false },
        { 0, 8, 4, false, false },
    };
    for (const Case &c : cases) {
        CHANNEL_MODE_CONFIG r = twoModes();
        r.PlaybackInfo = c.info;
        r.Modes[0].Counts[6] = c.max;
        r.Modes[0].Counts[38] = c.def;
        page->hide();
        page->show();
        load(r);
        EXPECT_EQ(!page->label("labelPlsybackNum")->isHidden(), c.maxLine) << int(c.max) << int(c.def);
        EXPECT_EQ(!page->label("labelPlaybackDefaultNum")->isHidden(), c.defaultLine) << int(c.max) << int(c.def);
        if (c.maxLine)
            EXPECT_EQ(page->label("labelPlsybackNum")->text(), QString::number(c.max));
        if (c.defaultLine)
            EXPECT_EQ(page->label("labelPlaybackDefaultNum")->text(), QString::number(c.def));
    }
}

TEST_F(ChannelModeTest, WithoutTheAbilityTheCustomModuleNeverShows)
{
    open({});
    CHANNEL_MODE_CONFIG r = twoModes();
    r.CustomModule = 1;
    r.ModuleChannelCount = 8;
    r.ChannelStates[0] = 1;
    r.ChannelStates[6] = 1;
    load(r);
    EXPECT_TRUE(page->customCheckBox()->isHidden());
    EXPECT_TRUE(page->radioFrame()->isHidden());
    EXPECT_TRUE(page->moduleFrame()->isHidden());
    clickRow(1);
    EXPECT_EQ(checkedRow(), 1);
    EXPECT_TRUE(page->moduleFrame()->isHidden());
    page->onOK();
    // The module it never showed goes back as read.
    const CHANNEL_MODE_CONFIG &s = sent();
    EXPECT_EQ(s.CurrentMode, 1);
    EXPECT_EQ(
        changedOffsets(bytesOf(r), lastSave), std::vector<int>({ int(offsetof(CHANNEL_MODE_CONFIG, CurrentMode)) }));
}

TEST_F(ChannelModeTest, ChoosingARowPicksItsLargestCountAndTheDefaultSplit)
{
    open();
    load(twoModes());
    EXPECT_FALSE(page->customCheckBox()->isChecked());
    clickRow(1);
    EXPECT_EQ(visibleCounts(), std::vector<int>({ 4, 8 }));
    EXPECT_EQ(page->selectedCount(), 8);
    EXPECT_TRUE(page->countButtons()->button(8)->isChecked());
    EXPECT_FALSE(page->moduleFrame()->isEnabled()); // until the box is checked
    EXPECT_FALSE(page->countButtons()->button(1)->isEnabled());
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "A4", "D1", "D2", "D3", "D4" }));
    EXPECT_EQ(switches(), std::vector<int>({ 4 }));
    page->customCheckBox()->click();
    EXPECT_TRUE(page->moduleFrame()->isEnabled());

    // The switch example: 4 to D, then 3 to D; six D channels reach
    // the digital limit.
    pressSwitch(4);
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "D1", "D2", "D3", "D4", "D5" }));
    EXPECT_EQ(switches(), std::vector<int>({ 3, 4 }));
    pressSwitch(3);
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "D1", "D2", "D3", "D4", "D5", "D6" }));
    EXPECT_EQ(switches(), std::vector<int>({ 3 }));

    // A count of 4 in the same mode: channels 5-8 go away.
    page->countButtons()->button(4)->click();
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "A4" }));
    // Row 0 allows 4 channels only.
    clickRow(0);
    EXPECT_EQ(visibleCounts(), std::vector<int>({ 4 }));
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "D1", "D2" }));
}

TEST_F(ChannelModeTest, XpoeLabelsTheAnalogChannelsWithAbility202)
{
    open({ 10, 202 });
    load(twoModes());
    clickRow(1);
    EXPECT_EQ(channelLabels(), QStringList({ "XPOE1", "XPOE2", "XPOE3", "XPOE4", "D1", "D2", "D3", "D4" }));
}

TEST_F(ChannelModeTest, TheSavedModuleComesBackOnItsRowAndASaveChangesOnlyTheFourFields)
{
    open();
    CHANNEL_MODE_CONFIG r = twoModes();
    r.CurrentMode = 1;
    r.CustomModule = 1;
    r.ModuleChannelCount = 8;
    const uint8_t states[8] = { 1, 1, 1, 0, 0, 0, 0, 0 };
    std::memcpy(r.ChannelStates, states, 8);
    r.ChannelStates[40] = 1; // beyond every module: never touched
    load(r);
    EXPECT_TRUE(page->customCheckBox()->isChecked());
    EXPECT_TRUE(page->moduleFrame()->isEnabled());
    EXPECT_TRUE(page->countButtons()->button(8)->isChecked());
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "D1", "D2", "D3", "D4", "D5" }));

    // Away and back to the saved row: the saved states return.
    clickRow(0);
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "D1", "D2" }));
    clickRow(1);
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "D1", "D2", "D3", "D4", "D5" }));

    // Unchanged: the save sends the record as read.
    page->onOK();
    sent();
    EXPECT_TRUE(changedOffsets(bytesOf(r), lastSave).empty());

    page->hide();
    page->show();
    load(r);
    pressSwitch(3);
    page->customCheckBox()->click(); // off
    page->onApply();
    const CHANNEL_MODE_CONFIG &s = sent();
    EXPECT_EQ(s.CustomModule, 0);
    EXPECT_EQ(s.ChannelStates[2], 0);
    EXPECT_EQ(s.ChannelStates[40], 1);
    for (int offset : changedOffsets(bytesOf(r), lastSave)) {
        const bool edited = offset == int(offsetof(CHANNEL_MODE_CONFIG, CustomModule))
            || (offset >= int(offsetof(CHANNEL_MODE_CONFIG, ChannelStates))
                && offset < int(offsetof(CHANNEL_MODE_CONFIG, ChannelStates)) + 64);
        EXPECT_TRUE(edited) << offset;
    }
}

TEST_F(ChannelModeTest, StatesAreSavedOverTheSavedModesOwnTotal)
{
    // Mode 0's module has 4 channels, mode 1's 8: switches of channels 5-8
    // in mode 1 must reach the record.
    open();
    CHANNEL_MODE_CONFIG r = twoModes();
    r.Modules[1].AnalogChannels = 6;
    load(r);
    clickRow(1);
    page->customCheckBox()->click();
    pressSwitch(6); // A1-A6, D1-D2 → A1-A5, D1-D3
    EXPECT_EQ(channelLabels(), QStringList({ "A1", "A2", "A3", "A4", "A5", "D1", "D2", "D3" }));
    page->onOK();
    const CHANNEL_MODE_CONFIG &s = sent();
    EXPECT_EQ(s.CurrentMode, 1);
    EXPECT_EQ(s.CustomModule, 1);
    EXPECT_EQ(s.ModuleChannelCount, 8);
    const uint8_t expected[8] = { 1, 1, 1, 1, 1, 0, 0, 0 };
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(s.ChannelStates), 8),
        QByteArray(reinterpret_cast<const char *>(expected), 8));
}

TEST_F(ChannelModeTest, CountsUseTheFixedLayoutsOrSquareGrids)
{
    open();
    CHANNEL_MODE_CONFIG r {};
    r.ModeCount = 1;
    r.Modes[0].Counts[35] = 1;
    r.ModuleBound = 0;
    r.Modules[0].TotalChannels = 20;
    r.Modules[0].AnalogChannels = 20;
    r.Modules[0].DigitalLimit = 20;
    load(r);
    struct Place
    {
        int channel, row, column, rowSpan, columnSpan;
    };
    struct Case
    {
        int count;
        std::vector<Place> places;
    };
    const Case cases[] = {
        { 2, { { 1, 0, 0, 1, 1 }, { 2, 0, 1, 1, 1 } } },
        { 3, { { 3, 0, 2, 1, 1 } } },
        { 5, { { 4, 0, 3, 1, 1 }, { 5, 1, 0, 1, 4 } } },
        { 6, { { 1, 0, 0, 2, 2 }, { 2, 0, 2, 1, 1 }, { 4, 2, 2, 1, 1 }, { 6, 2, 0, 1, 1 } } },
        { 8, { { 1, 0, 0, 3, 3 }, { 5, 3, 3, 1, 1 }, { 8, 3, 0, 1, 1 } } },
        { 20, { { 2, 0, 3, 3, 3 }, { 3, 3, 0, 1, 1 }, { 14, 4, 5, 1, 1 }, { 20, 5, 5, 1, 1 } } },
        { 4, { { 2, 0, 1, 1, 1 }, { 3, 1, 0, 1, 1 }, { 4, 1, 1, 1, 1 } } },
        { 9, { { 4, 1, 0, 1, 1 }, { 9, 2, 2, 1, 1 } } },
        { 16, { { 5, 1, 0, 1, 1 }, { 16, 3, 3, 1, 1 } } },
        { 10, { { 3, 0, 2, 1, 1 }, { 10, 3, 0, 1, 1 } } },
    };
    for (const Case &c : cases) {
        page->onButtonGroupClicked(c.count);
        QGridLayout *grid = page->moduleLayout();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->count(), c.count) << c.count;
        for (const Place &p : c.places) {
            const int index = grid->indexOf(page->channelWidget(p.channel));
            ASSERT_GE(index, 0) << c.count << " channel " << p.channel;
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(std::vector<int>({ row, column, rowSpan, columnSpan }),
                std::vector<int>({ p.row, p.column, p.rowSpan, p.columnSpan }))
                << c.count << " channel " << p.channel;
        }
    }
    EXPECT_EQ(page->channelWidgetCount(), 20);
    // A count outside 1-64 changes nothing.
    page->onButtonGroupClicked(65);
    EXPECT_EQ(page->selectedCount(), 10);
}

TEST_F(ChannelModeTest, ButtonsAndAFailedRead)
{
    open();
    load(twoModes());
    EXPECT_TRUE(page->applyButton()->isHidden());
    QSignalSpy back(page, &CChannelModeConfig::returnToMainPanel);
    const size_t before = saves().size();
    page->cancelButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(saves().size(), before);

    page->hide();
    page->show();
    ASSERT_TRUE(answerLast(71, QByteArray(), -11));
    EXPECT_FALSE(page->table()->isEnabled());
    EXPECT_FALSE(page->okButton()->isEnabled());
    EXPECT_TRUE(page->cancelButton()->isEnabled());
    // Another device's answer is ignored.
    page->onUpdateConfig(71, kLogin + 1, -1, nullptr, 1);
    EXPECT_FALSE(page->table()->isEnabled());
}

} // namespace
