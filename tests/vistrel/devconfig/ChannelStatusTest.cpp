// The channel status page: a read of the decoder states through the
// configuration window fills one row per named channel (stopping at the first
// empty name, never past the record's 64), resolutions the device does not
// know read "UnKnown", a connection state is translated only when it is a
// key in exact case; a failed read leaves the table empty and only Cancel
// usable; Apply and OK are not offered.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CDigitalChannelStatusConfig.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstddef>

namespace {

// The stride between channels in the record: there is no header, so channel i starts at i *
// kEntry.
constexpr int kEntry = int(sizeof(DigitalChannelStatus));

struct State
{
    const char *name;
    const char *maxResolution;
    const char *curResolution;
    const char *status;
};

QByteArray statusRecord(const std::vector<State> &states)
{
    // The builder is given the full kLength, not the size of the states passed, so a short list
    // still makes a whole record.
    RecordBuilder b(CDigitalChannelStatusConfig::kLength);
    for (size_t i = 0; i < states.size(); ++i) {
        const int at = int(i) * kEntry;
        // The last argument is the width of the field, 64 for the name and 50 for the other three;
        // the full-record test below relies on the same widths.
        b.text(at + int(offsetof(DigitalChannelStatus, ChannelName)), states[i].name, 64);
        b.text(at + int(offsetof(DigitalChannelStatus, MaxResolution)), states[i].maxResolution, 50);
        b.text(at + int(offsetof(DigitalChannelStatus, CurResolution)), states[i].curResolution, 50);
        b.text(at + int(offsetof(DigitalChannelStatus, ConnectStatus)), states[i].status, 50);
    }
    return b.bytes();
}

class ChannelStatusTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture and the window come first, then a device of type 0
        // with four digital channels is picked as a whole (channel -1) and its abilities are
        // answered. Opening page 42 then sends the status read, id 70, which the tests answer
        // without asking for it themselves.
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4, 4);
        pick(kLogin, -1);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(42);
        page = qobject_cast<CDigitalChannelStatusConfig *>(window->pageOf(42));
        // A fatal failure here keeps the test body from running, so the tests use page without a
        // null check.
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
    }

    // item() returns null for a cell that does not exist, so assert the row count before calling
    // this.
    QString text(int row, int column) const { return page->model()->item(row, column)->text(); }

    static constexpr long kLogin = 7;
    CDigitalChannelStatusConfig *page = nullptr;
};

TEST_F(ChannelStatusTest, RowsShowNamesResolutionsAndStatesUpToTheFirstEmptyName)
{
    // "Gate" shows that 0x0 is replaced inside a longer text: "0x0/1280x720" becomes
    // "UnKnown/1280x720". The fifth name is empty, so "After" is not shown although its fields are
    // filled, which leaves four rows.
    ASSERT_TRUE(answerLast(70,
        statusRecord({
            { "Door", "0x0", "Unknown", "Connected" },
            { "Hall", "Unknown", "1920x1080", "connected" },
            { "Yard", "2592x1944", "0x0", "" },
            { "Gate", "1280x720", "0x0/1280x720", "Weird" },
            { "", "1x1", "1x1", "Offline" },
            { "After", "1x1", "1x1", "Offline" },
        })));
    ASSERT_EQ(page->model()->rowCount(), 4);
    // Expected texts that the page translates go through tr() too; "connected" and "Weird" stay
    // bare because they are not keys.
    const QString unknown = CDigitalChannelStatusConfig::tr("UnKnown");
    const std::vector<std::vector<QString>> expected = {
        { "Door", unknown, unknown, CDigitalChannelStatusConfig::tr("Connected") },
        { "Hall", unknown, "1920x1080", "connected" },
        { "Yard", "2592x1944", unknown, "" },
        { "Gate", "1280x720", unknown + "/1280x720", "Weird" },
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < CDigitalChannelStatusConfig::ColumnCount; ++column) {
            EXPECT_EQ(text(row, column), expected[size_t(row)][size_t(column)]) << row << "," << column;
            EXPECT_FALSE(page->model()->item(row, column)->isEditable());
        }
    }
    EXPECT_TRUE(page->table()->isEnabled());
}

TEST_F(ChannelStatusTest, AFullRecordGivesSixtyFourRowsAndUnterminatedFieldsStayInside)
{
    // Every field filled to its last byte, no terminator anywhere.
    QByteArray record(CDigitalChannelStatusConfig::kLength, 'A');
    ASSERT_TRUE(answerLast(70, record));
    // No name is empty here, so the row limit alone ends the filling.
    ASSERT_EQ(page->model()->rowCount(), 64);
    // Reading on into the next field would give more than 64 letters, as the neighbours hold the
    // same letter.
    EXPECT_EQ(text(63, 0), QString(64, QLatin1Char('A')));
    EXPECT_EQ(text(63, 3), QString(50, QLatin1Char('A')));
}

TEST_F(ChannelStatusTest, AFailedReadLeavesAnEmptyTableAndOnlyCancel)
{
    // One good read first, so that the zero rows below prove the table was cleared and not merely
    // never filled.
    ASSERT_TRUE(answerLast(70, statusRecord({ { "Door", "1x1", "1x1", "Connected" } })));
    ASSERT_EQ(page->model()->rowCount(), 1);
    page->hide(); // shown again: a new read
    page->show();
    ASSERT_TRUE(answerLast(70, QByteArray(), -11));
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_FALSE(page->table()->isEnabled());
    const QList<QToolButton *> buttons = page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"));
    ASSERT_EQ(buttons.size(), 3);
    int visible = 0;
    for (QToolButton *b : buttons) {
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents; findChildren returns hidden buttons as well.
        if (!b->isHidden()) {
            ++visible;
            EXPECT_EQ(b->text(), CDigitalChannelStatusConfig::tr("Cancel"));
            EXPECT_TRUE(b->isEnabled());
            QSignalSpy back(page, &CDigitalChannelStatusConfig::returnToMainPanel);
            b->click();
            EXPECT_EQ(back.count(), 1);
        }
    }
    // Also proves that the checks inside the loop ran once.
    EXPECT_EQ(visible, 1);
}

TEST_F(ChannelStatusTest, AnswersForAnotherChannelAreIgnored)
{
    // The slot is called directly: first the right login with channel 3, then another login with
    // channel -1. The temporary record lives until the call returns.
    page->onUpdateConfig(70, kLogin, 3, statusRecord({ { "Door", "1x1", "1x1", "Connected" } }).data(), 1);
    page->onUpdateConfig(70, kLogin + 1, -1, statusRecord({ { "Door", "1x1", "1x1", "Connected" } }).data(), 1);
    EXPECT_EQ(page->model()->rowCount(), 0);
}

} // namespace
