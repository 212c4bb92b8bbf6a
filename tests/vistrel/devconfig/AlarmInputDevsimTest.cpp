// The alarm input page against the real library and the simulator (a
// recorder of 4 + 4 channels, 4 alarm inputs and 2 outputs): the window's
// local-or-IPC flag reaches the device with the read, the page shows the
// local input, and Apply stores exactly the bytes the operator changed.
#include "ConfigDevsimSupport.h"
#include "devconfig/alarm/CAlarmInputConfig.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>

#include <chrono>
#include <cstddef>
#include <set>

using namespace std::chrono_literals;

namespace {

// Opens the page through the window with a simulated recorder behind it and keeps the record as it
// first arrived. The tests then compare what the page shows, and what the device has stored after
// a save, with that starting point.
class AlarmInputDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns from that helper only. The wrapper stops SetUp
        // as well, so nothing goes on without a device.
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(QJsonObject {
            { "analogChannels", 4 }, { "digitalChannels", 4 }, { "alarmInputs", 4 }, { "alarmOutputs", 2 } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, 2));
        page = window->findChild<CAlarmInputConfig *>();
        ASSERT_NE(page, nullptr);
        // The spy is attached before the function is selected, so an answer that comes quickly is
        // still counted.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(27);
        ASSERT_TRUE(
            PumpEvents([&] { return answered(updates, CAlarmInputConfig::kConfigId) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
        // A copy, not a view: the page writes its changes into the same buffer on Apply, and the
        // byte comparison needs the old contents.
        received = QByteArray(page->configBuffer(), page->configLength());
    }

    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (b->text() == text && b->parentWidget() == page)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    CAlarmInputConfig *page = nullptr;
    QByteArray received;
};

} // namespace

TEST_F(AlarmInputDevsimTest, ReadCarriesTheLocalFlagAndShowsTheLocalInput)
{
    // The flag is stored as two bytes, and both are zero for the local input. An empty result
    // would mean that the device was not told which kind is wanted.
    const QByteArray kind = stored(SETVANE_CMD_ALARM_IN_KIND, 2);
    ASSERT_EQ(kind.size(), 2) << "the flag did not reach the device";
    EXPECT_EQ(kind, QByteArray(2, '\0'));

    // The size is checked before the bytes are read as a record, so a short answer cannot lead to
    // reads past its end.
    ASSERT_EQ(received.size(), CAlarmInputConfig::kLength);
    const auto *record = reinterpret_cast<const ALARM_IN_CONFIG_INFO *>(received.constData());
    EXPECT_EQ(record->LocalInputCount, 4);
    EXPECT_EQ(record->AnalogCount, 4);
    EXPECT_EQ(record->DigitalCount, 4);
    EXPECT_EQ(record->AlarmOutCount, 2);
    EXPECT_EQ(record->Voices.Count, 2);

    QComboBox *kinds = w<QComboBox>("comboBoxAlarmType");
    ASSERT_EQ(kinds->count(), 1);
    EXPECT_EQ(kinds->itemText(0), page->tr("Local Alarm"));
    EXPECT_EQ(page->kindInUse(), 0);
    EXPECT_EQ(w<QComboBox>("comboBoxType")->currentIndex(), 1);
    // One item for each channel of the recorder, 4 analog and 4 digital.
    EXPECT_EQ(w<QComboBox>("comboBoxPTZActivitionChannel")->count(), 8);
    EXPECT_EQ(w<QComboBox>("comboBoxSoundPlayType")->count(), 2);
    EXPECT_EQ(w<QComboBox>("comboBoxAlarmSound")->currentIndex(), 0);
}

TEST_F(AlarmInputDevsimTest, ApplyStoresOnlyTheChangedBytes)
{
    auto *record = w<CCheckGroupWidget>("recordFrame");
    for (QAbstractButton *b : record->findChildren<QAbstractButton *>()) {
        // The captions count from one, so "1" and "3" are the mask bytes 0 and 2 expected below.
        if (b->text() == QLatin1String("1") || b->text() == QLatin1String("3"))
            b->click();
    }
    w<QLineEdit>("lineEditRecordDelay")->setText(QStringLiteral("60"));
    w<QLineEdit>("lineEditAlarmOutDelay")->setText(QStringLiteral("120"));
    FancyMessageBox::instance()->clear();
    button(page->tr("Apply"))->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";
    EXPECT_TRUE(FancyMessageBox::instance()->text().contains(QStringLiteral("Success")))
        << FancyMessageBox::instance()->text().toStdString();

    // Read back from the simulator, not from the page, so this is what actually reached the
    // device.
    const QByteArray kept = stored(SETVANE_CMD_ALARM_IN, 2);
    ASSERT_EQ(kept.size(), CAlarmInputConfig::kLength);
    const int block = int(offsetof(ALARM_IN_CONFIG_INFO, Local) + offsetof(ALARM_IN_INFO, Linkage));
    // Five bytes may differ: the two channel bytes, the record switch that follows the group, and
    // one byte of each delay. 60 and 120 both fit in the lowest byte, so the higher bytes of those
    // numbers stay as they were.
    const std::set<int> expected { block + 0, block + 2, block + int(offsetof(Tesra_AlarmLinkage, RecordDelay)),
        block + int(offsetof(Tesra_AlarmLinkage, AlarmOutDelay)), block + int(offsetof(Tesra_AlarmLinkage, RecordOn)) };
    std::set<int> changed;
    for (int i = 0; i < kept.size(); ++i) {
        if (kept.at(i) != received.at(i))
            changed.insert(i);
    }
    // Comparing whole sets fails in both directions, for a byte changed unasked and for a change
    // that did not arrive.
    EXPECT_EQ(changed, expected);
    const auto *s = reinterpret_cast<const ALARM_IN_CONFIG_INFO *>(kept.constData());
    EXPECT_EQ(s->Local.Linkage.RecordDelay, 60);
    EXPECT_EQ(s->Local.Linkage.AlarmOutDelay, 120);
}
