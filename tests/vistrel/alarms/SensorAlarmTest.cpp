// The sensor alarm list fed by its signal, with a clock and sound players of
// the test's own, and the device bar that follows it.
#include "alarms/CALarmDeviceInfoNum.h"
#include "alarms/CAlarmDevice.h"
#include "alarms/CSensorAlarmWidget.h"
#include "core/FacadeTestSupport.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <cstring>

namespace {

// Raises alarms by emitting the facade's own signal and reads the list widget back. Since clock
// and sounds belong to the fixture, times are exact, an hour passes by changing a variable, and
// ringing is read from a fake sound.
class SensorAlarmTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        CMainIni::setSoundIOAlarm(true);
        clock = QDateTime(QDate(2026, 7, 1), QTime(10, 0, 0));
        // The widget asks through this lambda and gets the member's current value, so assigning to
        // clock moves its time. Clock and sounds are installed before Instance() creates the
        // widget.
        CSensorAlarmWidget::setClock([this] { return clock; });
        CSensorAlarmWidget::setSoundFactory(sounds.factory());
        for (const char *name : { "North", "South" }) {
            devices.push_back(facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), 9, QString(),
                QStringLiteral("admin"), QStringLiteral("x"), QLatin1String(name), 0, 4, 1, 0));
            ASSERT_GT(devices.back(), 0);
        }
        widget = CSensorAlarmWidget::Instance();
    }
    void TearDown() override
    {
        // The widget goes first, then the hooks: the clock lambda refers to this fixture and must
        // not outlive it.
        CSensorAlarmWidget::UnInstance();
        CSensorAlarmWidget::setClock(nullptr);
        CSensorAlarmWidget::setSoundFactory(nullptr);
        TearDownWithModels();
    }
    void raiseSensor(int device, int channel, int status = 1)
    {
        Tesra_LogInfo log;
        std::memset(&log, 0, sizeof log);
        log.LogType = 1;
        log.SubType = 1;
        log.DeviceID = device;
        log.Channel = channel;
        log.Extra = status;
        Q_EMIT facade->newSensorAlarmInfo(log);
    }
    QStringList keys()
    {
        QStringList list;
        // Lists the keys in the order of the box, so the tests check the order as well as the
        // contents.
        for (int i = 0; i < widget->alarmBox()->count(); ++i)
            list << widget->alarmBox()->itemData(i).toString();
        return list;
    }
    // Looks the fake up by file name; the tests read its play count and whether it is playing now.
    std::shared_ptr<CFakeSoundBoard::Sound> sound() { return sounds.byFile("outAlarm.wav"); }

    QDateTime clock;
    std::vector<int> devices;
    CSensorAlarmWidget *widget = nullptr;
};

QString key(int device, int channel)
{
    // Must match the keys the widget stores: device 3, channel 0 gives "3_0".
    return QStringLiteral("%1_%2").arg(device).arg(channel);
}

} // namespace

TEST_F(SensorAlarmTest, OneEntryPerChannelAndTwoChannelsInOneSecondBothStay)
{
    const int a = devices[0];
    raiseSensor(a, 0);
    raiseSensor(a, 1); // same device, same second
    clock = clock.addSecs(5);
    raiseSensor(a, 0); // again: one entry, the later time
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->pendingCount(), 2);
    // The repeated alarm moved behind channel 1 instead of adding a third entry.
    EXPECT_EQ(keys(), QStringList({ key(a, 1), key(a, 0) }));
    EXPECT_EQ(widget->valueLabel("label_alarmInfoNum")->text(), "AlarmInfoNum:2");
    // The texts count channels from one: channel 1 reads "Channel: 2", and channel 0 reads "1"
    // below.
    EXPECT_EQ(widget->alarmBox()->itemText(0), "Device: North    Channel: 2");

    // Selecting by key fills the labels; the time must be that of the second report, 10:00:05.
    widget->setComboBoxIndex(key(a, 0));
    EXPECT_EQ(widget->valueLabel("label_alarmTime")->text(), "2026-07-01 10:00:05");
    EXPECT_EQ(widget->valueLabel("label_alarmType")->text(), "Exteranl Stop");
    EXPECT_EQ(widget->valueLabel("label_Channel")->text(), "1");
}

TEST_F(SensorAlarmTest, ExpirySparesTheAlarmOnDisplay)
{
    CMainIni::setDiscardAlarmInfoTime(60);
    ASSERT_EQ(CMainIni::getDiscardAlarmInfoTime(), 60);
    const int a = devices[0];
    const int b = devices[1];
    raiseSensor(a, 0);
    raiseSensor(b, 2);
    // Puts device a's alarm on display, which is what spares it below.
    widget->setComboBoxIndex(key(a, 0));
    // The limit is exclusive: at exactly 60 s both alarms stay, at 61 s the one not on display
    // goes.
    clock = clock.addSecs(60);
    widget->checkTimeouts(true);
    EXPECT_EQ(widget->pendingCount(), 2);
    clock = clock.addSecs(1);
    widget->checkTimeouts(true);
    EXPECT_EQ(keys(), QStringList({ key(a, 0) }));
    // Shown: never expires, however old.
    clock = clock.addSecs(3600);
    widget->checkTimeouts(true);
    EXPECT_EQ(widget->pendingCount(), 1);
}

TEST_F(SensorAlarmTest, TheWindowRefusesEscapeAltF4AndClose)
{
    raiseSensor(devices[0], 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &escape);
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::sendEvent(widget, &altF4);
    // QWidget::close returns false when the widget ignores the close event.
    EXPECT_FALSE(widget->close());
    EXPECT_TRUE(widget->isVisible());

    // The stop button does what the keys could not: with its only alarm gone, the window hides and
    // the box is empty.
    widget->stopButton()->click();
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(widget->alarmBox()->count(), 0);
}

TEST_F(SensorAlarmTest, SoundRingsOnlyWhenSwitchedOnStopsOnPreviewAndReturnsOnStop)
{
    CMainIni::setSoundIOAlarm(false);
    raiseSensor(devices[0], 0);
    ASSERT_NE(sound(), nullptr);
    // With the switch off the sound object exists but has not been played.
    EXPECT_EQ(sound()->plays, 0);
    // Clears the silent alarm, so the next one starts from an empty list with the switch on.
    widget->stopButton()->click();

    CMainIni::setSoundIOAlarm(true);
    raiseSensor(devices[0], 0);
    // Two alarms are needed: the first stop must leave one pending for the ringing to resume, and
    // the second leaves none.
    raiseSensor(devices[1], 1);
    EXPECT_TRUE(sound()->playing);
    QSignalSpy previewed(widget, &CSensorAlarmWidget::realPlaySensorAlarm);
    widget->previewButton()->click();
    // Previewing silences the sound although both alarms are still pending.
    EXPECT_FALSE(sound()->playing);
    EXPECT_EQ(previewed.count(), 1);
    widget->stopButton()->click();
    EXPECT_TRUE(sound()->playing);
    EXPECT_EQ(widget->pendingCount(), 1);
    widget->stopButton()->click();
    EXPECT_FALSE(sound()->playing);
}

TEST_F(SensorAlarmTest, TheBarClearsExactlyThePreviewedAlarms)
{
    // The bar exists before the first alarm, so its buttons come from following the list.
    CAlarmDevice bar;
    const int a = devices[0];
    const int b = devices[1];
    raiseSensor(a, 0);
    raiseSensor(a, 3);
    raiseSensor(b, 1);
    ASSERT_EQ(bar.buttons().size(), 3);
    for (CALarmDeviceInfoNum *button : bar.buttons()) {
        // Before any preview a button shows its moving tip and hides the finish button.
        EXPECT_FALSE(button->tipLabel()->isHidden());
        EXPECT_TRUE(button->finishButton()->isHidden());
        EXPECT_NE(button->tipMovie(), nullptr);
    }

    // Previewed by double-click: the finish button replaces the tip, and the
    // look survives the list's rebuild.
    CALarmDeviceInfoNum *first = bar.buttons().at(0);
    // The key is kept rather than the button, because the next alarm rebuilds the bar.
    const QString previewedKey = first->alarmKey();
    Q_EMIT first->doubleClicked(previewedKey);
    raiseSensor(b, 2);
    ASSERT_EQ(bar.buttons().size(), 4);
    // Exactly the button with the remembered key may look previewed, including among the rebuilt
    // ones.
    for (CALarmDeviceInfoNum *button : bar.buttons())
        EXPECT_EQ(button->isPreviewed(), button->alarmKey() == previewedKey) << button->alarmKey().toStdString();

    QSignalSpy cleared(&bar, &CAlarmDevice::clearFinishedAlarmDevice);
    bar.clearButton()->click();
    ASSERT_EQ(cleared.count(), 1);
    // Of four alarms only the previewed one is cleared, announced by a single signal with its key;
    // three remain.
    EXPECT_EQ(cleared.at(0).at(0).toString(), previewedKey);
    EXPECT_EQ(widget->pendingCount(), 3);
    EXPECT_FALSE(keys().contains(previewedKey));
    EXPECT_EQ(bar.buttons().size(), 3);

    // The finish button stops only its own alarm.
    CALarmDeviceInfoNum *second = bar.buttons().at(1);
    const QString stopped = second->alarmKey();
    // The finish button appears with the preview, so the alarm is previewed before it is clicked.
    Q_EMIT second->doubleClicked(stopped);
    second->finishButton()->click();
    EXPECT_EQ(widget->pendingCount(), 2);
    EXPECT_FALSE(keys().contains(stopped));
}

// A larger font widens the list: neither the time nor a button text is cut.
TEST_F(SensorAlarmTest, LargeFontsWidenTheListRatherThanCutItsTexts)
{
    // The widget from SetUp was built with the normal font, so it is replaced by one created under
    // the large font.
    CSensorAlarmWidget::UnInstance();
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPixelSize(26);
    QApplication::setFont(large);
    widget = CSensorAlarmWidget::Instance();
    raiseSensor(devices[0], 0);
    // Layout requests are posted, and handling one can post another, so a few rounds let the sizes
    // settle before they are measured.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    ASSERT_TRUE(widget->isVisible());
    QWidget *texts[] = { widget->stopButton(), widget->previewButton(), widget->valueLabel("label_alarmTime") };
    // The size hint is the width the full text needs; anything narrower would cut it.
    for (QWidget *w : texts)
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
    // Restores the font for later tests and leaves a normal widget for TearDown.
    CSensorAlarmWidget::UnInstance();
    QApplication::setFont(saved);
    widget = CSensorAlarmWidget::Instance();
}
