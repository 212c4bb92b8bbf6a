// The record settings page against the real library and the simulator: the
// device's own week plan shows, a mode change goes back with every other
// byte as the device gave it (the plan in its normalised form), and a save
// the device refuses as a zero time says so.
#include "ConfigDevsimSupport.h"
#include "devconfig/record/CRecordConfig.h"
#include "devconfig/record/CTimePeriodWidget.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

#include <chrono>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The device command the record settings travel as.
constexpr int kRecordCommand = 1005;

class RecordConfigDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
        // Channel 1 bound, its abilities in, the record page read.
        ASSERT_NO_FATAL_FAILURE(bind(id, 1));
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        page = qobject_cast<CRecordConfig *>(window->pageOf(31));
        ASSERT_NE(page, nullptr);
        window->onFunctionSelected(31);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 37) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
        received = QByteArray(page->configBuffer(), page->configLength());
    }

    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // What the device keeps for channel 1; empty until a save stored it.
    QByteArray stored() { return ConfigDevsimTest::stored(kRecordCommand, 1); }
    // Applies and waits for the save's toast.
    void applyAndWait()
    {
        FancyMessageBox::instance()->clear();
        button(page->tr("Apply"))->click();
        ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s))
            << "no save result";
    }

    static int32_t int32At(const QByteArray &record, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }

    CRecordConfig *page = nullptr;
    QByteArray received;
};

} // namespace

TEST_F(RecordConfigDevsimTest, TheDevicesPlanShowsAndAModeChangeKeepsTheRest)
{
    ASSERT_EQ(received.size(), CRecordConfig::kLength);
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonAuto")->isChecked());
    EXPECT_TRUE(page->timeWidget()->isEnabled());
    // Monday: Normal 08:10-09:50 (the half hours 08:00 to 09:30), Detection
    // 18:00-22:00 although that section is switched off; Saturday: Normal
    // and Alarm all day.
    CTimePeriodWeekDayWidget *monday = page->timeWidget()->dayWidget(1);
    CTimePeriodWeekDayWidget *saturday = page->timeWidget()->dayWidget(6);
    ASSERT_TRUE(monday && saturday);
    EXPECT_TRUE(monday->cell(0, 16) && monday->cell(0, 18) && !monday->cell(0, 19) && !monday->cell(0, 15));
    EXPECT_TRUE(monday->cell(1, 36) && monday->cell(1, 43) && !monday->cell(1, 44));
    EXPECT_FALSE(monday->cell(2, 17));
    for (int cell : { 0, 23, 47 })
        EXPECT_TRUE(saturday->cell(0, cell) && saturday->cell(2, cell) && !saturday->cell(1, cell)) << cell;

    page->findChild<QRadioButton *>("radioButtonManual")->click();
    applyAndWait();
    const QByteArray kept = stored();
    ASSERT_EQ(kept.size(), CRecordConfig::kLength);
    EXPECT_EQ(int32At(kept, 20), 1);
    // Outside the mode and the plan every byte is the device's own.
    for (int offset = 0; offset < CRecordConfig::kLength; ++offset) {
        if (received[offset] != kept[offset])
            EXPECT_TRUE(offset == 20 || (offset >= 24 && offset < 1368)) << offset;
    }
    // The plan normalised: Monday's sections at whole half hours, both on.
    const int monday0 = 24 + 1 * 6 * 28;
    const int monday1 = monday0 + 28;
    for (const auto &[offset, value] : std::vector<std::pair<int, int>> { { monday0, 1 }, { monday0 + 4, 8 },
             { monday0 + 8, 0 }, { monday0 + 16, 9 }, { monday0 + 20, 30 }, { monday1, 1 }, { monday1 + 4, 18 },
             { monday1 + 16, 22 }, { 1200 + 6 * 4, 1 }, { 1200 + 7 * 4, 4 } })
        EXPECT_EQ(int32At(kept, offset), value) << offset;
    const int saturday0 = 24 + 6 * 6 * 28;
    EXPECT_EQ(kept.mid(saturday0, 28), received.mid(saturday0, 28));
    EXPECT_EQ(int32At(kept, 1200 + 36 * 4), 3);
}

TEST_F(RecordConfigDevsimTest, ASaveRefusedAsAZeroTimeSaysSo)
{
    ASSERT_TRUE(sim.SetNextError(0, -11404, "setConfig"));
    applyAndWait();
    EXPECT_EQ(FancyMessageBox::instance()->text(), CConfigPageBase::tr("this time  must be greater than 0 seconds"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(page->isEnabled());
}
