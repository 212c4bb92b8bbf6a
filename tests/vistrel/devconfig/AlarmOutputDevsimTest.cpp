// The alarm output page against the real library and the simulator (a
// recorder with two alarm outputs): the device's outputs show with their
// modes, and Manual and Closed reach the device with every other byte of the
// record as the device gave it.
#include "ConfigDevsimSupport.h"
#include "devconfig/alarm/CAlarmOutputConfig.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FancyMessageBox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// Plays the alarm output page against a simulated recorder from first read to stored result. SetUp
// starts the device, opens page 28, waits for the answer and keeps a copy of the record in
// received. The test then picks new modes, applies them and compares the record held by the
// simulator with that copy. The copy has to be taken before the first click, because the expected
// bytes are built from it.
class AlarmOutputDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(QJsonObject { { "alarmOutputs", 2 } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, 1));
        // The spy is connected before the page is opened, so an answer that comes early is still
        // counted.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        page = qobject_cast<CAlarmOutputConfig *>(window->pageOf(28));
        ASSERT_NE(page, nullptr);
        window->onFunctionSelected(28);
        // The answer alone is not enough: the clicks in the test need an enabled page, so both
        // conditions are awaited.
        ASSERT_TRUE(
            PumpEvents([&] { return answered(updates, CAlarmOutputConfig::kConfigId) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
        // This copies the bytes, so edits the page later makes in its own buffer do not reach the
        // baseline.
        received = QByteArray(page->configBuffer(), page->configLength());
    }

    QRadioButton *radio(int output, int mode) const
    {
        return page->findChild<QRadioButton *>(QStringLiteral("radioButton%1_%2").arg(output).arg(mode));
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

    CAlarmOutputConfig *page = nullptr;
    QByteArray received;
};

} // namespace

TEST_F(AlarmOutputDevsimTest, ManualAndClosedReachTheDevice)
{
    ASSERT_EQ(received.size(), CAlarmOutputConfig::kLength);
    const auto *record = reinterpret_cast<const ALARM_OUT_CONFIG_INFO *>(received.constData());
    EXPECT_EQ(record->Count, 2);
    EXPECT_TRUE(radio(1, 1)->isChecked()) << "output 1 Auto";
    EXPECT_TRUE(radio(2, 2)->isChecked()) << "output 2 Manual";
    EXPECT_FALSE(radio(3, 1)->isVisible());
    EXPECT_TRUE(radio(0, 1)->isVisible()) << "two outputs: the All column shows";

    radio(1, 2)->click();
    radio(2, 3)->click();
    // An empty text is the starting point, so the text awaited below can only come from this save.
    FancyMessageBox::instance()->clear();
    button(page->tr("Apply"))->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";
    EXPECT_TRUE(FancyMessageBox::instance()->text().contains(QStringLiteral("Success")))
        << FancyMessageBox::instance()->text().toStdString();

    const QByteArray kept = stored(SETVANE_CMD_ALARM_OUT, -1);
    ASSERT_EQ(kept.size(), CAlarmOutputConfig::kLength);
    const auto *saved = reinterpret_cast<const ALARM_OUT_CONFIG_INFO *>(kept.constData());
    EXPECT_EQ(saved->Outputs[0].Mode, TESRA_ALARM_OUT_MANUAL);
    EXPECT_EQ(saved->Outputs[1].Mode, TESRA_ALARM_OUT_CLOSED);
    QByteArray expected = received;
    // Entries start at byte 16 and are 8 bytes apart, so the modes of outputs 1 and 2 lie at 16
    // and 24. Only these two words are patched, so a changed status word or header byte fails the
    // comparison.
    std::memcpy(expected.data() + 16, &saved->Outputs[0].Mode, 4);
    std::memcpy(expected.data() + 24, &saved->Outputs[1].Mode, 4);
    EXPECT_EQ(kept, expected);
}
