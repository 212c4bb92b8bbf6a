// One lamp channel's panel: output and gears, modes, blinking, the title and
// the way Set goes through a re-read to the dialog.
#include "LightingTestSupport.h"

#include "lighting/CBallastChannelSetWidget.h"
#include "lighting/CLightControlDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

#include <memory>

namespace {

// Gives each test a new panel for channel 3. The number is one-based in the title, while the
// signals and the arrays of the status record use the zero-based index 2.
class BallastChannelTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        panel = std::make_unique<CBallastChannelSetWidget>(nullptr, 3);
    }
    // The panel goes before the base class tears down, so it never outlives what the base set up
    // for it.
    void TearDown() override
    {
        panel.reset();
        LightingTest::TearDown();
    }

    QColor colourOf(QLabel *label) const { return label->palette().color(QPalette::WindowText); }

    std::unique_ptr<CBallastChannelSetWidget> panel;
};

} // namespace

TEST_F(BallastChannelTest, OutputShowsThePercentAndTheMatchingGear)
{
    const struct
    {
        // Power is in hundredths of a percent and is cut to whole percents: 7550 shows 75 % and
        // still checks gear B, while 7600 shows 76 % and matches no gear. A small output such as
        // 255 counts as off, just as 0 does.
        int power;
        const char *text;
        // A pointer to the button member that has to be checked; null means that no button may be.
        QPushButton *CBallastChannelSetWidget::*checked;
    } cases[] = {
        { 7500, "75 %", &CBallastChannelSetWidget::btnB },
        { 7600, "76 %", nullptr },
        { 7550, "75 %", &CBallastChannelSetWidget::btnB },
        { 255, "OFF", &CBallastChannelSetWidget::btnOpen },
        { 0, "OFF", &CBallastChannelSetWidget::btnOpen },
    };
    for (const auto &c : cases) {
        panel->updateDevInfo(channelRecord(1, c.power));
        EXPECT_EQ(panel->label_status->text(), c.text) << c.power;
        // The null test comes before the member pointer is applied, since applying a null one is
        // undefined. All five buttons are compared, so a second checked gear would fail too.
        for (QPushButton *b : { panel->btnA, panel->btnB, panel->btnC, panel->btnD, panel->btnOpen })
            EXPECT_EQ(b->isChecked(), c.checked && b == panel.get()->*c.checked)
                << c.power << " " << b->text().toStdString();
        // Showing the output never rewrites it (the slider starts at gear D).
        EXPECT_EQ(panel->channelRecord()->power, c.power);
    }
    // The slider's range ends at 20 percent, so off lies outside it and is set with btnOpen.
    EXPECT_EQ(panel->horizontalSlider->minimum(), 20);
    EXPECT_EQ(panel->horizontalSlider->maximum(), 100);
}

TEST_F(BallastChannelTest, GearsOffAndSliderSendTheOutputAlone)
{
    panel->updateDevInfo(channelRecord(1, 7500));
    QSignalSpy control(panel.get(), &CBallastChannelSetWidget::ballastStatusThreadControl);
    QSignalSpy changed(panel.get(), &CBallastChannelSetWidget::ballastCfgChange);
    // A value of its own for the offset, to recognise it in the third argument of the change
    // signal.
    panel->m_timeOffset = 90;
    panel->btnC->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(panel->channelRecord()->power, 5000);
    // After the record come the zero-based channel, the clock offset in seconds and the flag that
    // only the output changed.
    EXPECT_EQ(changed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(changed.at(0).at(2).toInt(), 90);
    EXPECT_EQ(changed.at(0).at(3).toInt(), 1);
    // The polling is told to stop for a change, so that its last word here is false.
    EXPECT_EQ(control.last().at(0).toBool(), false);
    EXPECT_TRUE(panel->btnC->isChecked());

    panel->btnOpen->click();
    EXPECT_EQ(panel->channelRecord()->power, 0);
    EXPECT_EQ(panel->label_status->text(), "OFF");
    EXPECT_TRUE(panel->btnOpen->isChecked());

    // Moving the slider already writes the record, 60 becoming 6000, and updates the label. The
    // count of 3 below is made up of gear C, off and a single change for the whole slider move,
    // release included.
    panel->horizontalSlider->setValue(60);
    EXPECT_EQ(panel->channelRecord()->power, 6000);
    EXPECT_EQ(panel->label_14->text(), "60 %");
    Q_EMIT panel->horizontalSlider->sliderReleased();
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(BallastChannelTest, ModesShowTheirRunStatusAndValue)
{
    const struct
    {
        // A temperature turns to Fahrenheit through the mode, as with 22, or through the panel's
        // flag, as with mode 6 in the third row: 30 * 9 / 5 + 32 = 86. A null unit leaves the unit
        // label unchecked.
        int mode;
        bool fahrenheitFlag;
        const char *run;
        const char *value;
        const char *unit;
        bool scheduled;
    } cases[] = {
        { 6, false, "TimeC+ TempC", "30 ", "C", true },
        { 22, false, "TimeC+ TempC", "86 ", "F", true },
        { 6, true, "TimeC+ TempC", "86 ", "F", true },
        { 9, false, "RemoteC+ illC", "300 ", "Lux", true },
        { 1, false, "RemoteC", "30 ", nullptr, false },
        { 2, false, "TimeC", "30 ", nullptr, false },
    };
    for (const auto &c : cases) {
        panel->m_fahrenheit = c.fahrenheitFlag;
        panel->updateDevInfo(channelRecord(c.mode, 5000, 30));
        EXPECT_EQ(panel->label_runstatus->text(), c.run) << c.mode;
        EXPECT_EQ(panel->label_tempcontrol->text(), c.value) << c.mode;
        if (c.unit)
            EXPECT_EQ(panel->label_3->text(), c.unit) << c.mode;
        EXPECT_EQ(panel->isScheduledRefresh(), c.scheduled) << c.mode;
        EXPECT_TRUE(panel->btnSet->isEnabled());
    }
    // These labels still show the last row of the table, whose mode 2 is time control and colours
    // the times yellow.
    EXPECT_EQ(panel->label_bootTime->text(), "06:05");
    EXPECT_EQ(panel->label_shutdownTime->text(), "19:30");
    EXPECT_EQ(colourOf(panel->label_bootTime), QColor(Qt::yellow)) << "time control";

    // The status record holds one array entry per channel, and this panel reads entry 2. Times are
    // hours * 100 + minutes, so 1830 is 18:30 and 905 has to be padded to 09:05. Power 2000 is 20
    // percent, which checks gear D.
    Tesra_EBMSensorInfo status {};
    status.mode[2] = 9;
    status.power[2] = 2000;
    status.illumSet[2] = 450;
    status.openTime[2] = 1830;
    status.closeTime[2] = 905;
    panel->updateBallastStatus(&status);
    EXPECT_EQ(panel->label_bootTime->text(), "18:30");
    EXPECT_EQ(panel->label_shutdownTime->text(), "09:05");
    EXPECT_EQ(panel->label_tempcontrol->text(), "450 ");
    EXPECT_TRUE(panel->btnD->isChecked());
}

TEST_F(BallastChannelTest, AnAbnormalChannelIsDisabledAndBlinks)
{
    EXPECT_EQ(panel->blinkTimer()->interval(), 500);
    EXPECT_TRUE(panel->blinkTimer()->isActive());
    // Mode 0 is what marks the channel as abnormal; the power of 5000 does not matter.
    panel->updateDevInfo(channelRecord(0, 5000));
    EXPECT_TRUE(panel->isAbnormal());
    for (QWidget *w : std::initializer_list<QWidget *> { panel->btnSet, panel->btnA, panel->btnB, panel->btnC,
             panel->btnD, panel->btnOpen, panel->horizontalSlider })
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(panel->label_channelStatus->text(), "channelAbnormal");
    // isVisible() is false for a child of a hidden window, so the panel must be shown before
    // blinking can be observed.
    panel->show();
    const bool first = panel->label_channelStatus->isVisible();
    // The blink step is called directly. No event loop runs between the calls, so the 500 ms timer
    // cannot slip in an extra toggle.
    panel->blinkStatus();
    EXPECT_NE(panel->label_channelStatus->isVisible(), first);
    panel->blinkStatus();
    EXPECT_EQ(panel->label_channelStatus->isVisible(), first);
    EXPECT_EQ(colourOf(panel->label_channelStatus), QColor(Qt::red));

    panel->updateDevInfo(channelRecord(1, 5000));
    // With a normal mode the blink step hides the label instead of toggling it.
    panel->blinkStatus();
    EXPECT_FALSE(panel->label_channelStatus->isVisible());
}

TEST_F(BallastChannelTest, AnAlarmStatusBlinksTheValueInRed)
{
    Tesra_EBM_Cfg cfg = channelRecord(6, 5000);
    cfg.status = 225;
    panel->updateDevInfo(cfg);
    panel->show();
    EXPECT_TRUE(panel->isAlarmBlinking());
    // Only the difference between two successive steps is checked, so the test does not depend on
    // the phase in which the blinking starts.
    panel->blinkStatus();
    const bool shown = panel->label_tempcontrol->isVisible();
    panel->blinkStatus();
    EXPECT_NE(panel->label_tempcontrol->isVisible(), shown);
    EXPECT_EQ(colourOf(panel->label_tempcontrol), QColor(Qt::red));
    cfg.status = 3;
    panel->updateDevInfo(cfg);
    // The step after the alarm has to show the value again, even if the alarm ended while it was
    // hidden.
    panel->blinkStatus();
    EXPECT_TRUE(panel->label_tempcontrol->isVisible());
}

TEST_F(BallastChannelTest, TitleKeepsTheLastName)
{
    EXPECT_EQ(panel->label_title->text(), "3Control bus");
    Tesra_EBM_Cfg named = channelRecord(1, 0);
    Lighting::encodeName(named.name, QString::fromUtf8("西门"));
    panel->updateDevInfo(named);
    EXPECT_EQ(panel->label_title->text(), QString::fromUtf8("西门"));
    // A record without a name leaves the title alone; it does not fall back to the number shown at
    // first.
    panel->updateDevInfo(channelRecord(1, 0));
    EXPECT_EQ(panel->label_title->text(), QString::fromUtf8("西门"));
}

TEST_F(BallastChannelTest, ScheduledRefreshAtTheSwitchMinute)
{
    QSignalSpy refresh(panel.get(), &CBallastChannelSetWidget::refreshBtnClicked);
    panel->updateDevInfo(channelRecord(6, 5000)); // switch-on 06:05
    // At 06:04:30 the switch minute has not come. With the offset of 60 s below, the device's time
    // is 06:05:30, which falls in the minute 06:05 and asks for a re-read of this channel.
    clock = QDateTime(QDate(2026, 3, 1), QTime(6, 4, 30));
    panel->blinkStatus();
    EXPECT_EQ(refresh.count(), 0);
    panel->m_timeOffset = 60; // the device runs a minute ahead
    panel->blinkStatus();
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0).at(0).toInt(), 2);
}

TEST_F(BallastChannelTest, SetReReadsThenOpensTheDialog)
{
    QSignalSpy control(panel.get(), &CBallastChannelSetWidget::ballastStatusThreadControl);
    QSignalSpy refresh(panel.get(), &CBallastChannelSetWidget::refreshBtnClicked);
    QSignalSpy changed(panel.get(), &CBallastChannelSetWidget::ballastCfgChange);
    panel->updateDevInfo(channelRecord(1, 5000));
    control.clear();
    // Set does not open the dialog itself: it stops the polling and asks for a re-read of the
    // channel. The dialog waits for the next record.
    panel->btnSet->click();
    ASSERT_EQ(control.count(), 1);
    EXPECT_FALSE(control.at(0).at(0).toBool());
    ASSERT_EQ(refresh.count(), 1);
    EXPECT_EQ(refresh.at(0).at(0).toInt(), 2);

    // The fresh record arrives: the dialog opens on it; Cancel sends nothing.
    Tesra_EBM_Cfg fresh = channelRecord(21, 5000, 55);
    bool opened = false;
    // updateDevInfo() runs the dialog modally and returns only after it closes, so the steps
    // inside the dialog must be queued beforehand. They run in the dialog's own event loop.
    QTimer::singleShot(0, panel.get(), [&] {
        opened = panel->dialog()->isVisible();
        // Typed but then rejected: the record has to keep 55, the value it arrived with.
        panel->dialog()->lineEdit_temp->setText("200");
        panel->dialog()->reject();
    });
    panel->updateDevInfo(fresh);
    EXPECT_TRUE(opened);
    EXPECT_EQ(panel->dialog()->lineEdit_CName->text(), "3Control bus");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(panel->channelRecord()->protectTemp, 55);
    EXPECT_TRUE(control.last().at(0).toBool()) << "polling goes on after Cancel";

    // Save sends the whole channel with the output not alone.
    panel->m_timeOffset = 120;
    panel->btnSet->click();
    QTimer::singleShot(0, panel.get(), [&] {
        panel->dialog()->lineEdit_A->setText("90");
        panel->dialog()->BtnSet->click();
    });
    // Cleared after the click, so that the last control signal checked below comes from the save
    // and not from Set.
    control.clear();
    panel->updateDevInfo(fresh);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(changed.at(0).at(2).toInt(), 120);
    EXPECT_EQ(changed.at(0).at(3).toInt(), 0);
    EXPECT_EQ(panel->channelRecord()->gearA, 90);
    EXPECT_EQ(panel->channelRecord()->mode, 21);
    // Unlike Cancel, a save leaves the polling stopped.
    EXPECT_FALSE(control.last().at(0).toBool());
}
