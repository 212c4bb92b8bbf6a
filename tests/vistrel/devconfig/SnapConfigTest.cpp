// The snapshot settings page in the configuration window: the pre-snap count
// kept within 1 to 3, the modes and the plan editable only in Auto, the
// channel list with "ALL", and a save that changes only the fields the page
// shows.
#include "ConfigFrameTestSupport.h"

#include "devconfig/record/CSnapConfig.h"
#include "devconfig/record/CTimePeriodWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

namespace {

// A 12-byte head, then 7 days of 6 sections at 28 bytes each (1176 bytes, up to 1188), then one
// 32-bit type mask per section (7 * 6 * 4 = 168), which makes 1356.
constexpr int kSnapLength = 1356;

// Bytes 4 to 7 carry a pattern the page must send back; Auto mode, one
// section on Monday (09:00 to 17:00, Normal and Detection).
QByteArray sampleRecord(int preSnap = 2, int mode = 2)
{
    RecordBuilder b(kSnapLength);
    b.i32(0, preSnap).i32(4, 0x5A6B7C8D).i32(8, mode);
    // Days start at 0 and Monday is day 1, so its first section is at 12 + 168 = 180. The section
    // holds its switch, the start hour at +4 and the end hour at +16; its mask is at 1188 + 24 =
    // 1212.
    const int monday = 12 + 1 * 6 * 28;
    b.i32(monday, 1).i32(monday + 4, 9).i32(monday + 16, 17);
    b.i32(1188 + 1 * 6 * 4, 1 | 4);
    return b.bytes();
}

// Runs the page inside the real configuration window. Reads are answered by command number, 0 for
// the abilities and 38 for the snapshot record, and saves are taken from the recorded library
// calls.
class SnapConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Binds a new device at a channel, opens the page and answers its read.
    void open(int analog, int digital, int channel, const QByteArray &record)
    {
        // A new login each time keeps one device's answers apart from the next one's. The order
        // matters: the ability read that follows the binding is answered before the page is
        // opened, and only then is the page's own read waiting.
        ++login;
        device(int(login), 0, 0, analog, digital);
        pick(login, channel);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(32);
        page = qobject_cast<CSnapConfig *>(window->pageOf(32));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(38, record));
    }
    void reopen(const QByteArray &record)
    {
        // Leaving and choosing the function again makes the page issue a fresh read, which the
        // given record then answers.
        window->onReturnMainPanel();
        window->onFunctionSelected(32);
        ASSERT_TRUE(answerLast(38, record));
    }
    // Apply, the saved record, then its result (the page waits for it).
    QByteArray apply()
    {
        // Exactly one new save is expected. The result is sent with the login and channel of that
        // very save, so the page can match it to its request.
        const size_t before = saves().size();
        button(page->tr("Apply"))->click();
        if (saves().size() != before + 1) {
            ADD_FAILURE() << "nothing saved";
            return QByteArray();
        }
        const ExportCall save = saves().back();
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), 38, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }

    template <typename T> T *child(const char *name) const
    {
        T *widget = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QToolButton *button(const QString &text) const
    {
        // The buttons share one object name, so only their text tells them apart. Callers pass
        // translated text to match what the page shows.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    QLineEdit *count() const { return child<QLineEdit>("lineEditPreRecord"); }

    CSnapConfig *page = nullptr;
    long login = 0;
};

int32_t int32At(const QByteArray &record, int offset)
{
    // Copies the bytes, since the offset need not be aligned. The record must hold at least offset
    // + 4 bytes.
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

} // namespace

TEST_F(SnapConfigTest, ThePreSnapCountStaysWithinOneToThree)
{
    struct Case
    {
        int received;
        const char *shown;
    };
    open(2, 0, 0, sampleRecord());
    // A count outside the range is pulled to the nearer end when it is shown, 5 to 3 and -4 to 1,
    // and the pulled value is what gets saved even without an edit.
    for (const Case c : { Case { 0, "1" }, Case { 5, "3" }, Case { 2, "2" }, Case { -4, "1" } }) {
        SCOPED_TRACE(c.received);
        reopen(sampleRecord(c.received));
        EXPECT_EQ(count()->text(), c.shown);
        EXPECT_EQ(int32At(apply(), 0), QByteArray(c.shown).toInt());
    }

    struct Typed
    {
        const char *keys;
        const char *shown;
    };
    for (const Typed t : { Typed { "7", "3" }, Typed { "", "1" }, Typed { "x", "1" }, Typed { "2", "2" } }) {
        SCOPED_TRACE(t.keys);
        count()->clear(); // an empty count turns into "1" at once
        EXPECT_EQ(count()->text(), "1");
        // The field already holds "1" again, so without the selection a typed key would join that
        // digit instead of replacing it.
        count()->selectAll();
        QTest::keyClicks(count(), t.keys);
        EXPECT_EQ(count()->text(), t.shown);
    }
}

TEST_F(SnapConfigTest, ModesAndThePlan)
{
    struct Case
    {
        int mode;
        const char *checked;
        bool planEnabled;
    };
    open(2, 0, 0, sampleRecord());
    for (const Case c : { Case { 0, "radioButtonClosed", false }, Case { 1, "radioButtonManual", false },
             Case { 2, "radioButtonAuto", true } }) {
        SCOPED_TRACE(c.mode);
        reopen(sampleRecord(2, c.mode));
        EXPECT_TRUE(child<QRadioButton>(c.checked)->isChecked());
        EXPECT_EQ(page->timeWidget()->isEnabled(), c.planEnabled);
        // Only the plan is greyed. The page must stay enabled, or the modes could not be changed
        // back.
        EXPECT_TRUE(page->isEnabled());
    }
    // Monday's section is painted in the Normal and Detection rows.
    CTimePeriodWeekDayWidget *monday = page->timeWidget()->dayWidget(1);
    ASSERT_NE(monday, nullptr);
    // Cells are half hours: 09:00 is cell 18, and cell 33 is the last one before 17:00, so cell 34
    // must be empty.
    EXPECT_TRUE(monday->cell(0, 18) && monday->cell(1, 18) && monday->cell(0, 33));
    // Rows do not follow the mask's bit values: Detection is bit 4 but is painted in row 1, so row
    // 2 stays empty.
    EXPECT_FALSE(monday->cell(2, 18) || monday->cell(0, 34));

    // A click sets the mode at once; the save carries it and every byte the
    // page does not edit as received.
    const QByteArray received = sampleRecord();
    child<QRadioButton>("radioButtonManual")->click();
    EXPECT_FALSE(page->timeWidget()->isEnabled());
    const QByteArray saved = apply();
    ASSERT_EQ(saved.size(), kSnapLength);
    // The mode goes from 2 to 1 in a little-endian field, so byte 8 is the only one that may
    // differ. The pattern in bytes 4 to 7 is covered by the same comparison.
    EXPECT_EQ(changedOffsets(received, saved), std::vector<int>({ 8 }));
    EXPECT_EQ(int32At(saved, 8), 1);
    child<QRadioButton>("radioButtonClosed")->click();
    EXPECT_EQ(int32At(apply(), 8), 0);
    child<QRadioButton>("radioButtonAuto")->click();
    EXPECT_TRUE(page->timeWidget()->isEnabled());
    EXPECT_EQ(int32At(apply(), 8), 2);

    // Cancel after a click sends nothing.
    child<QRadioButton>("radioButtonManual")->click();
    const size_t before = saves().size();
    button(page->tr("Cancel"))->click();
    EXPECT_EQ(saves().size(), before);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(SnapConfigTest, AFailedReadLeavesOnlyTheChannelListAndCancel)
{
    open(4, 0, 0, sampleRecord());
    window->onReturnMainPanel();
    window->onFunctionSelected(32);
    // The read fails with -11 and brings no record, so there is nothing to edit or save.
    ASSERT_TRUE(answerLast(38, QByteArray(), -11));
    // The page as a whole must stay enabled, because Qt disables every child of a disabled widget.
    // The channel list remains as the way to try another channel, and Cancel as the way out.
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(child<QComboBox>("comboBoxCho")->isEnabled());
    EXPECT_TRUE(button(page->tr("Cancel"))->isEnabled());
    EXPECT_FALSE(button(page->tr("Apply"))->isEnabled());
    EXPECT_FALSE(button(page->tr("OK"))->isEnabled());
    EXPECT_FALSE(count()->isEnabled());
}

TEST_F(SnapConfigTest, TheChannelListOffersAllAboveOneChannel)
{
    open(1, 0, 0, sampleRecord());
    auto *combo = child<QComboBox>("comboBoxCho");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "1");

    // Analog and digital channels are counted together: 4 + 4 gives eight numbers, and "ALL"
    // follows at index 8. The list found earlier is still valid because the window keeps using the
    // same page.
    open(4, 4, 0, sampleRecord());
    ASSERT_EQ(combo->count(), 9);
    EXPECT_EQ(combo->itemText(7), "8");
    EXPECT_EQ(combo->itemText(8), page->tr("ALL"));
    QSignalSpy chosen(page, &CSnapConfig::updateConfigByChannelChanged);
    combo->setCurrentIndex(8);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toLongLong(), login);
    // "ALL" asks for channel -1, not for its index 8.
    EXPECT_EQ(chosen.at(0).at(1).toInt(), -1);
    ASSERT_TRUE(answerLast(38, sampleRecord()));
    // The answer that refills the page must not move the selection away from "ALL".
    EXPECT_EQ(combo->currentData().toInt(), -1);

    window->onReturnMainPanel();
    // Once the page has been left, a change in its list must not ask for another read, so the
    // count stays at the one from above.
    combo->setCurrentIndex(2);
    EXPECT_EQ(chosen.size(), 1);
}
