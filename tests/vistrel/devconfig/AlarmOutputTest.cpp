// The alarm output page in the configuration window: columns by the record's
// count and the "All" column by the device's outputs, modes and status from
// the record, the "All" row kept in step, a save that writes only the mode
// and status words of the outputs shown, status boxes the operator cannot
// change, and OK, Cancel and a failed read.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmOutputConfig.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <set>
#include <vector>

namespace {

// Tests the alarm output page inside the configuration window, with the test itself answering the
// reads. outputRecord builds a record, open delivers it to the page of a new login, and the
// helpers report what the buttons show or, through applied, which bytes a save sends. Tests that
// need a second read of the same device return to the main panel and select page 28 again, which
// leaves a new read to answer. The helpers use the page pointer that open sets, so open comes
// first.
constexpr int kMode = 16; // mode of output n at kMode + 8 n, status 4 bytes later

// Every byte carries a pattern so that a byte written by mistake shows in a
// record diff; then the count and the given outputs' modes and statuses.
QByteArray outputRecord(const std::vector<int> &modes, const std::vector<int> &statuses = {}, int count = -1)
{
    RecordBuilder b(CAlarmOutputConfig::kLength);
    // Neighbouring bytes differ by 5 and a value comes back only after 256 bytes; byte 16, for
    // example, holds 81.
    for (int i = 0; i < CAlarmOutputConfig::kLength; ++i)
        b.byte(i, uint8_t(i * 5 + 1));
    // A negative count stands for the number of modes given, so two modes without a count write 2
    // at byte 12.
    b.i32(12, count < 0 ? int(modes.size()) : count);
    for (size_t n = 0; n < modes.size(); ++n) {
        // n counts from 0 here: the second output has its mode at byte 24 and its status at byte
        // 28. A status that was not given is written as 0, so the pattern does not remain there.
        b.i32(kMode + 8 * int(n), modes[n]);
        b.i32(kMode + 8 * int(n) + 4, n < statuses.size() ? statuses[n] : 0);
    }
    return b.bytes();
}

class AlarmOutputTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // A new device with `outputs` alarm outputs, its page opened and the read
    // answered with the record.
    void open(int outputs, const QByteArray &record)
    {
        // Raised before use, so the first device is login 101 and a test that opens several
        // records gets a new device for each.
        ++login;
        device(int(login), 0, 0, 4, 0, 4, outputs);
        pick(login, 0);
        // The ability read, id 0, is answered before the page is selected, so that the answer at
        // the end of open meets the page's own read.
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(28);
        page = qobject_cast<CAlarmOutputConfig *>(window->pageOf(28));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, record));
    }

    // Outputs count from 1, with 0 for the "All" column. Modes also count from 1 in the button
    // names, one more than in the record: radioButton2_3 is output 2 with record mode 2, Closed.
    QRadioButton *radio(int output, int mode) const
    {
        auto *r = page->findChild<QRadioButton *>(QStringLiteral("radioButton%1_%2").arg(output).arg(mode));
        EXPECT_NE(r, nullptr) << output << "_" << mode;
        return r;
    }
    // Gives null without a test failure when there is no box of that name, unlike radio, so
    // callers keep to outputs 1 to 8.
    QCheckBox *status(int output) const
    {
        return page->findChild<QCheckBox *>(QStringLiteral("checkBox%1").arg(output));
    }
    QToolButton *button(const QString &text) const
    {
        // The buttons share one object name, so the text is what tells OK, Apply and Cancel apart.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // The mode each of the first `count` outputs shows: 0 Auto, 1 Manual,
    // 2 Closed, -1 none.
    std::vector<int> shownModes(int count) const
    {
        std::vector<int> modes;
        for (int n = 1; n <= count; ++n) {
            int mode = -1;
            // Button m stands for record mode m - 1, and -1 remains when none of the three is
            // checked.
            for (int m = 1; m <= 3; ++m)
                mode = radio(n, m)->isChecked() ? m - 1 : mode;
            modes.push_back(mode);
        }
        return modes;
    }
    // The order is Auto, Manual, Closed; three false values mean that the outputs shown do not
    // share one mode.
    std::vector<bool> allRow() const
    {
        return { radio(0, 1)->isChecked(), radio(0, 2)->isChecked(), radio(0, 3)->isChecked() };
    }

    // Apply, then the record that went out (its result delivered).
    QByteArray applied()
    {
        // Counting first lets the check below demand exactly one new save, neither none nor two.
        const size_t before = saves().size();
        QTest::mouseClick(button(QStringLiteral("Apply")), Qt::LeftButton);
        EXPECT_EQ(saves().size(), before + 1);
        if (saves().size() != before + 1)
            return {};
        // Held by value, so the bytes returned below do not depend on the list of calls after the
        // result has been delivered.
        const ExportCall save = saves().back();
        EXPECT_EQ(save.args.at(2), CAlarmOutputConfig::kConfigId);
        // The call's own first two arguments go back with the result, so it matches the save that
        // was sent.
        Q_EMIT facade->deviceConfigSaved(save.args.at(0), int(save.args.at(1)), CAlarmOutputConfig::kConfigId, 1);
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }

    long login = 100;
    CAlarmOutputConfig *page = nullptr;
};

TEST_F(AlarmOutputTest, ColumnsFollowTheRecordAndAllFollowsTheDevice)
{
    struct Case
    {
        int deviceOutputs;
        int count;
        bool all;
    };
    // The two numbers differ on purpose: a device with 2 outputs and a record count of 8 shows
    // eight columns, while a device with 1 output has no "All" column.
    for (const Case &c : { Case { 4, 3, true }, Case { 1, 1, false }, Case { 2, 8, true } }) {
        SCOPED_TRACE(testing::Message() << c.deviceOutputs << " outputs, count " << c.count);
        ASSERT_NO_FATAL_FAILURE(open(c.deviceOutputs, outputRecord(std::vector<int>(size_t(c.count), 0))));
        EXPECT_TRUE(page->isEnabled());
        // isHidden tells whether the page itself hid the widget, whereas isVisible would also
        // depend on its parents being on screen.
        for (const char *name : { "labelAll", "radioButton0_1", "radioButton0_2", "radioButton0_3" })
            EXPECT_EQ(!page->findChild<QWidget *>(QLatin1String(name))->isHidden(), c.all) << name;
        for (int n = 1; n <= CAlarmOutputConfig::kMaxOutputs; ++n) {
            // The first heading is named plain "label"; numbering begins with "label_2".
            const QString heading = n == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(n);
            std::vector<QWidget *> column { radio(n, 1), radio(n, 2), radio(n, 3), status(n),
                page->findChild<QLabel *>(heading) };
            for (QWidget *w : column)
                EXPECT_EQ(!w->isHidden(), n <= c.count) << w->objectName().toStdString();
        }
    }
}

TEST_F(AlarmOutputTest, CountOutsideOneToEightFillsNothingAndKeepsThePageDisabled)
{
    // This valid record sets the state that must survive: two columns, both Manual.
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 1, 1 })));
    for (int count : { 0, 9, -1 }) {
        SCOPED_TRACE(count);
        // Leaving and selecting the page again starts a new read, and the page stays disabled
        // until a usable record arrives.
        window->onReturnMainPanel();
        window->onFunctionSelected(28);
        ASSERT_FALSE(page->isEnabled());
        // Each mode in this record is Closed, so if the page took any of it, the two Manual
        // buttons would change.
        ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, outputRecord({ 2, 2, 2, 2, 2, 2, 2, 2, 2 }, {}, count)));
        EXPECT_FALSE(page->isEnabled());
        EXPECT_EQ(shownModes(2), (std::vector<int> { 1, 1 }));
        EXPECT_TRUE(radio(3, 1)->isHidden());
        // Nothing goes out while the page still waits for a record it can show.
        const size_t before = saves().size();
        // Called directly, because a click on a button of a disabled page would do nothing and
        // prove nothing.
        page->onSaveConfig();
        EXPECT_EQ(saves().size(), before);
    }
}

TEST_F(AlarmOutputTest, ModesAndStatusFromTheRecord)
{
    struct Case
    {
        std::vector<int> modes;
        std::vector<int> statuses;
        std::vector<int> shown;
        std::vector<bool> all;
    };
    // The "All" row is lit only where the shown outputs agree: modes 0, 1, 2 light none of it, 1,
    // 1, 1 light Manual. Statuses 5 and -1 are there because any value other than 0 has to check
    // the box.
    const Case cases[] = {
        { { 0, 1, 2 }, { 0, 5, 0 }, { 0, 1, 2 }, { false, false, false } },
        { { 1, 1, 1 }, { 1, 0, 0 }, { 1, 1, 1 }, { false, true, false } },
        { { 2, 2, 2, 2 }, { 0, 0, 0, -1 }, { 2, 2, 2, 2 }, { false, false, true } },
        { { 0, 0 }, { 0, 0 }, { 0, 0 }, { true, false, false } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.modes.size() << " outputs, mode " << c.modes[0]);
        ASSERT_NO_FATAL_FAILURE(open(4, outputRecord(c.modes, c.statuses)));
        EXPECT_EQ(shownModes(int(c.modes.size())), c.shown);
        EXPECT_EQ(allRow(), c.all);
        for (size_t n = 0; n < c.statuses.size(); ++n)
            EXPECT_EQ(status(int(n) + 1)->isChecked(), c.statuses[n] != 0) << n;
    }
}

TEST_F(AlarmOutputTest, UnknownModeKeepsTheButtonsAndSavesWhatIsChecked)
{
    // The second read below uses the same login and page, so the buttons checked by this record
    // are still there when the unknown modes arrive.
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 1, 2, 0 })));
    window->onReturnMainPanel();
    window->onFunctionSelected(28);
    ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, outputRecord({ 7, -3, 0 })));
    // Modes 7 and -3 match no button, so outputs 1 and 2 keep Manual and Closed from the first
    // record.
    EXPECT_EQ(shownModes(3), (std::vector<int> { 1, 2, 0 }));
    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), CAlarmOutputConfig::kLength);
    const auto *record = reinterpret_cast<const ALARM_OUT_CONFIG_INFO *>(sent.constData());
    // The save writes the checked buttons over the 7 and -3 that came with the second record.
    EXPECT_EQ(record->Outputs[0].Mode, 1);
    EXPECT_EQ(record->Outputs[1].Mode, 2);
    EXPECT_EQ(record->Outputs[2].Mode, 0);
}

TEST_F(AlarmOutputTest, AllClosedSavesOnlyTheShownOutputsModesAndStatuses)
{
    // Modes and statuses are mixed, so both the change of all four modes to 2 and the clearing of
    // statuses 1, 1 and 7 can be seen in the record sent.
    const QByteArray before = outputRecord({ 0, 0, 1, 0 }, { 1, 1, 0, 7 });
    ASSERT_NO_FATAL_FAILURE(open(4, before));
    QTest::mouseClick(radio(0, 3), Qt::LeftButton);
    EXPECT_EQ(shownModes(4), (std::vector<int> { 2, 2, 2, 2 }));
    EXPECT_EQ(allRow(), (std::vector<bool> { false, false, true }));

    const QByteArray sent = applied();
    ASSERT_EQ(sent.size(), CAlarmOutputConfig::kLength);
    const auto *record = reinterpret_cast<const ALARM_OUT_CONFIG_INFO *>(sent.constData());
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(record->Outputs[n].Mode, 2) << n;
        // The statuses go out as 0 although three of them were read as non-zero.
        EXPECT_EQ(record->Outputs[n].Status, 0) << n;
    }
    // Bytes 0-11, the count and the entries from the count on stay as read.
    for (int offset : changedOffsets(before, sent))
        EXPECT_TRUE(offset >= kMode && offset < kMode + 8 * 4) << offset;
}

TEST_F(AlarmOutputTest, OneOutputChangedLeavesTheAllRow)
{
    // Four Auto outputs light Auto in the "All" row, so the single change below has something to
    // switch off.
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 0, 0, 0, 0 })));
    ASSERT_EQ(allRow(), (std::vector<bool> { true, false, false }));
    // Output 2 alone goes to Manual; the outputs no longer agree, so the "All" row must end with
    // nothing checked.
    QTest::mouseClick(radio(2, 2), Qt::LeftButton);
    EXPECT_EQ(shownModes(4), (std::vector<int> { 0, 1, 0, 0 }));
    EXPECT_EQ(allRow(), (std::vector<bool> { false, false, false }));
    // All-Manual then sets every output; unchecking an "All" button by code
    // changes no output.
    QTest::mouseClick(radio(0, 2), Qt::LeftButton);
    EXPECT_EQ(shownModes(4), (std::vector<int> { 1, 1, 1, 1 }));
    EXPECT_EQ(allRow(), (std::vector<bool> { false, true, false }));
    radio(0, 2)->setChecked(false);
    EXPECT_EQ(shownModes(4), (std::vector<int> { 1, 1, 1, 1 }));
}

TEST_F(AlarmOutputTest, StatusBoxesNeverToggle)
{
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 0, 1 }, { 1, 0 })));
    // The first pass runs after a good read, the second after a failed one, since the boxes must
    // stay locked in both states.
    for (int ok : { 1, 0 }) {
        SCOPED_TRACE(ok);
        if (ok == 0) {
            window->onReturnMainPanel();
            window->onFunctionSelected(28);
            ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, QByteArray(), -5));
        }
        for (int n : { 1, 2 }) {
            // Output 1 starts checked and output 2 unchecked, so a toggle in either direction
            // would be noticed.
            const bool was = status(n)->isChecked();
            EXPECT_FALSE(status(n)->isEnabled()) << n;
            QTest::mouseClick(status(n), Qt::LeftButton);
            // Space is the keyboard's way to toggle a check box, so it is tried as well as the
            // mouse.
            QTest::keyClick(status(n), Qt::Key_Space);
            EXPECT_EQ(status(n)->isChecked(), was) << n;
        }
    }
}

TEST_F(AlarmOutputTest, FailedReadLeavesOnlyCancelAndTheLastRecord)
{
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 2, 1 })));
    window->onReturnMainPanel();
    window->onFunctionSelected(28);
    // An empty record with a negative result is how these tests present a failed read.
    ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, QByteArray(), -5));
    EXPECT_TRUE(toast().contains(QStringLiteral("Get Config"))) << toast().toStdString();
    EXPECT_TRUE(button(QStringLiteral("Cancel"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Apply"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("OK"))->isEnabled());
    EXPECT_FALSE(radio(1, 1)->isEnabled());
    // The Closed and Manual modes of the earlier record stay on show, since the failed read
    // brought nothing to replace them.
    EXPECT_EQ(shownModes(2), (std::vector<int> { 2, 1 }));
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(window->stack()->currentWidget(), panel);
}

TEST_F(AlarmOutputTest, OkSavesThenReturnsAndCancelOnlyReturns)
{
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 0, 1 })));
    // Both signals write to one list, so their order can be checked and not just their number.
    std::vector<QString> order;
    QObject::connect(page, &CConfigPageBase::saveConfig, page, [&] { order.push_back(QStringLiteral("save")); });
    QObject::connect(
        page, &CAlarmOutputConfig::returnToMainPanel, page, [&] { order.push_back(QStringLiteral("return")); });
    const size_t before = saves().size();
    QTest::mouseClick(button(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("save"), QStringLiteral("return") }));
    EXPECT_EQ(saves().size(), before + 1);
    EXPECT_EQ(window->stack()->currentWidget(), panel);

    window->onFunctionSelected(28);
    // OK has returned to the main panel, so the page must be opened and its read answered again
    // before Cancel can be tried.
    ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, outputRecord({ 0, 1 })));
    order.clear();
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("return") }));
    // The count is still one above the start: the save came from OK, and Cancel added none.
    EXPECT_EQ(saves().size(), before + 1);
}

TEST_F(AlarmOutputTest, AnswersOfOthersChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(4, outputRecord({ 0, 0 })));
    // If this record were accepted, both outputs would turn Closed and a third column would
    // appear.
    const QByteArray other = outputRecord({ 2, 2, 2 });
    // The foreign record is put into the page's own buffer, so the page can refuse it only by the
    // id, login or channel passed with the update.
    std::memcpy(page->configBuffer(), other.constData(), size_t(other.size()));
    // Each of the three calls has exactly one thing wrong: first the config id, then the login,
    // then the channel.
    page->onUpdateConfig(50, login, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CAlarmOutputConfig::kConfigId, login + 1, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CAlarmOutputConfig::kConfigId, login, 1, page->configBuffer(), 1);
    EXPECT_EQ(shownModes(2), (std::vector<int> { 0, 0 }));
    EXPECT_TRUE(radio(3, 1)->isHidden());
}

} // namespace
