// The snapshot schedule and serial port pages against the real library and
// the simulator: each page shows the device's own record, and an Apply sends
// it back with only the edited fields changed. A device whose serial port
// runs at a rate the page does not offer keeps that rate.
#include "ConfigDevsimSupport.h"
#include "SimPortRecords.h"
#include "devconfig/network/cuartconfig.h"
#include "devconfig/record/CSnapScheduleConfig.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The offsets at which two records differ.
std::vector<int> snapChangedOffsets(const QByteArray &before, const QByteArray &after)
{
    std::vector<int> offsets;
    // Runs to the longer of the two sizes and counts positions that one record lacks as different:
    // sizes 4 and 6 with equal starts give 4 and 5. A truncated record therefore can't pass as
    // unchanged.
    for (int i = 0; i < int(std::max(before.size(), after.size())); ++i) {
        if (i >= before.size() || i >= after.size() || before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

// open() takes a page through the real sequence of bind, abilities, function and record, and
// applyAndWait() sends the edit and waits for the result. The tests then read what the simulator
// stored and compare it with the record that was first received.
class SnapScheduleDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        const QJsonObject abilities { { "OtherFunction",
            QJsonObject { { "SupportSnapSchedule", true }, { "SupportBreviary", true } } } };
        const QJsonObject first = recorder(QJsonObject { { "abilities", abilities } });
        // The second device's serial port runs at 14400 baud.
        QJsonObject variant = first;
        // The second device is a copy of the first, so it has the same abilities and differs in
        // its name and its serial port record. That record is filed under channel -1, the channel
        // the serial port test reads it back from.
        variant.insert("name", "Rec14400");
        variant.insert("configs",
            QJsonArray { QJsonObject { { "command", SETVANE_CMD_UART }, { "channel", -1 },
                { "hex", QString::fromLatin1(simrecords::Uart::Build(14400).toHex()) } } });
        // A fatal failure inside a helper ends only the helper. The wrapper ends SetUp as well.
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { first, variant }));
    }

    // Binds a device's channel, waits for its abilities, opens a page by
    // function id and waits for the page's record.
    void open(long id, int channel, int function, CConfigPageBase *page)
    {
        // The spy is created before the bind so that no quick answer is missed. It collects every
        // update from then on, so the waits look for a particular id: 0 for the abilities, then
        // the page's own configId().
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, channel);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        window->onFunctionSelected(function);
        // Both conditions are needed: the signal shows that the record came, and the enabled page
        // shows that it can be edited. Clicks on a disabled widget would do nothing.
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, page->configId()) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
    }
    void applyAndWait(QAbstractButton *apply)
    {
        ASSERT_NE(apply, nullptr);
        // The wait below ends on any non-empty message, so text left by an earlier Apply would end
        // it before this save was answered. The message may report success or failure; the checks
        // of the stored record tell which.
        FancyMessageBox::instance()->clear();
        apply->click();
        ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s))
            << "no save result";
    }
    // The buttons share one object name, so the text picks the right one, translated in the page's
    // own context. T has to match the page's button class: QPushButton on the schedule page,
    // QToolButton on the serial port page. No match gives null, which applyAndWait() rejects.
    template <typename T> static T *commonButton(QWidget *page, const QString &text)
    {
        for (T *b : page->findChildren<T *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    static int32_t int32At(const QByteArray &record, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }
};

} // namespace

TEST_F(SnapScheduleDevsimTest, TheDevicesScheduleShowsAndAnApplyChangesOnlyTheEditedBlock)
{
    using simrecords::SnapSchedule;
    auto *page = qobject_cast<CSnapScheduleConfig *>(window->pageOf(53));
    ASSERT_NE(page, nullptr);
    open(ids[0], 0, 53, page);
    // Takes a deep copy, because the page edits and saves out of this same buffer. The comparisons
    // below need the bytes as they arrived.
    const QByteArray received(page->configBuffer(), page->configLength());
    ASSERT_EQ(received, SnapSchedule::Build());

    // Channel 0: storage every 150 s; Breviary on.
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonInterval")->isChecked());
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxInStorage")->isChecked());
    EXPECT_EQ(page->findChild<QSpinBox *>("lineEditStorage")->value(), 150);
    EXPECT_FALSE(page->findChild<QCheckBox *>("checkBoxInEmail")->isChecked());
    auto *breviary = page->findChild<QCheckBox *>("checkBoxBreviary");
    EXPECT_TRUE(breviary->isVisible() && breviary->isChecked());
    // The box was just seen unchecked, so a click turns e-mail on. It comes before the value
    // because an interval box is enabled only while its check box is on.
    page->findChild<QCheckBox *>("checkBoxInEmail")->click();
    page->findChild<QSpinBox *>("lineEditEmail")->setValue(300);
    applyAndWait(commonButton<QPushButton>(page, page->tr("Apply")));
    QByteArray kept = stored(SETVANE_CMD_SNAP_SCHEDULE, 0);
    ASSERT_EQ(kept.size(), CSnapScheduleConfig::kLength);
    // The loop proves that nothing outside the e-mail interval, bytes 12 to 15 of the block, has
    // changed. It would also pass if nothing had changed at all, which is why the value itself is
    // checked after it.
    for (int offset : snapChangedOffsets(received, kept))
        EXPECT_TRUE(offset >= SnapSchedule::Block(0) + 12 && offset < SnapSchedule::Block(0) + 16) << offset;
    EXPECT_EQ(int32At(kept, SnapSchedule::Block(0) + 12), 300);
    EXPECT_EQ(int32At(kept, SnapSchedule::Block(0) + 16), 150);

    // Channel 1: three time points; one more goes out as the fourth entry.
    open(ids[0], 1, 53, page);
    QStandardItemModel *model = page->timePointModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->item(0, 1)->text(), "06:30:00");
    EXPECT_EQ(model->item(2, 1)->text(), "18:45:30");
    // 20:00:00 is later than the last point, 18:45:30, so the sorted table appends it and entries
    // 0 to 2 keep their places. An earlier time would shift entries and change more bytes than the
    // loop below allows.
    page->findChild<QTimeEdit *>("timeEdit")->setTime(QTime(20, 0, 0));
    commonButton<QPushButton>(page, page->tr("Add"))->click();
    applyAndWait(commonButton<QPushButton>(page, page->tr("Apply")));
    kept = stored(SETVANE_CMD_SNAP_SCHEDULE, 1);
    ASSERT_EQ(kept.size(), CSnapScheduleConfig::kLength);
    // `received` was read for channel 0 before its Apply. Comparing with it also shows that the
    // e-mail interval stored for channel 0 has not reached the record stored for channel 1.
    for (int offset : snapChangedOffsets(received, kept))
        EXPECT_TRUE(offset == SnapSchedule::Block(1) + 4
            || (offset >= SnapSchedule::Point(1, 3) && offset < SnapSchedule::Point(1, 4)))
            << offset;
    EXPECT_EQ(int32At(kept, SnapSchedule::Block(1) + 4), 4);
    EXPECT_EQ(int32At(kept, SnapSchedule::Point(1, 3) + 16), 20);
}

TEST_F(SnapScheduleDevsimTest, TheSerialPortShowsAndAnApplyKeepsWhatWasNotEdited)
{
    using simrecords::Uart;
    auto *page = qobject_cast<cuartconfig *>(window->pageOf(21));
    ASSERT_NE(page, nullptr);
    open(ids[0], 0, 21, page);
    const QByteArray received(page->configBuffer(), page->configLength());
    ASSERT_EQ(received, Uart::Build());
    auto *function = page->findChild<QComboBox *>("comboBoxFunction");
    auto *baud = page->findChild<QComboBox *>("comboBoxBaudRate");
    EXPECT_EQ(function->count(), 5);
    EXPECT_EQ(function->currentIndex(), 4); // the name's second entry
    EXPECT_EQ(baud->currentText(), "9600");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxDataBits")->currentText(), "8");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxStopBits")->currentText(), "1");
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxPartity")->currentIndex(), 0);
    // On a box that is not editable this selects the item with that text and does nothing if there
    // is none, so the rate must be one that the page offers.
    baud->setCurrentText("38400");
    applyAndWait(commonButton<QToolButton>(page, page->tr("Apply")));
    QByteArray kept = stored(SETVANE_CMD_UART, -1);
    ASSERT_EQ(kept.size(), cuartconfig::kLength);
    // 9600 is 0x2580 and 38400 is 0x9600, so two of the four bytes differ. The range admits the
    // whole field.
    for (int offset : snapChangedOffsets(received, kept))
        EXPECT_TRUE(offset >= Uart::kBaudRate && offset < Uart::kBaudRate + 4) << offset;
    EXPECT_EQ(int32At(kept, Uart::kBaudRate), 38400);

    // 14400 baud: no rate shown, and the rate goes back as read.
    open(ids[1], 0, 21, page);
    // The page and its boxes are the same objects as before, now filled from the second device. No
    // item may stay selected from the first one, or Apply would replace the unlisted rate.
    EXPECT_EQ(baud->currentIndex(), -1);
    page->findChild<QComboBox *>("comboBoxPartity")->setCurrentIndex(1);
    applyAndWait(commonButton<QToolButton>(page, page->tr("Apply")));
    // The last argument picks the second device. The comparison below starts from Build(14400)
    // because `received` belongs to the first device.
    kept = stored(SETVANE_CMD_UART, -1, 1);
    ASSERT_EQ(kept.size(), cuartconfig::kLength);
    EXPECT_EQ(int32At(kept, Uart::kBaudRate), 14400);
    EXPECT_EQ(int32At(kept, Uart::kParity), 1);
    for (int offset : snapChangedOffsets(Uart::Build(14400), kept))
        EXPECT_TRUE(offset >= Uart::kParity && offset < Uart::kParity + 4) << offset;
}
