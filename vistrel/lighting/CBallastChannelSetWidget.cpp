/*
 * Shows the state of one lighting channel and turns the operator's input into signals; the widget
 * itself makes no device call. Configuration records arrive through decInfoChange or updateDevInfo
 * and live status through updateBallastStatus, and both end in showPower and showMode. Input from
 * the gear buttons, the OFF button and the slider goes into the channel's record in m_cfg and
 * leaves through sendPower. The settings dialog takes two steps: setDialog sets a flag and asks
 * for a fresh record, and updateDevInfo opens the dialog when that record arrives. A half-second
 * timer drives the blinking and the refresh at switching times.
 */
#include "lighting/CBallastChannelSetWidget.h"

#include "lighting/CLightControlDialog.h"
#include "lighting/LightingCodec.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Green marks ordinary values, yellow the values that currently steer the channel (the times in
// time mode, the set value under sensor control), red marks OFF, alarms and an abnormal channel,
// and cyan the unit.
const QColor kGreen(16, 177, 8);
const QColor kCyan(20, 220, 220);
const QColor kYellow(Qt::yellow);
const QColor kRed(Qt::red);

// Changes one role in a copy of the palette and keeps the others. It works on the StatusLabel
// labels because their style sheet rule sets only a font size; a colour in that rule would win
// over the palette.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The number counts from 1 and the index from 0: number 3 works on channels[2]. It has to lie
// within the channels array, since the index is used unchecked. buildForm runs first because the
// connections below need its widgets.
CBallastChannelSetWidget::CBallastChannelSetWidget(QWidget *parent, int number)
    : QWidget(parent)
{
    buildForm();
    m_dialog = std::make_unique<CLightControlDialog>(number - 1, nullptr);
    m_index = number - 1;

    m_title = QStringLiteral("%1%2").arg(number).arg(tr("Control bus"));
    setStyleSheet(
        QStringLiteral("#BallastBtn{border-radius:6px;border:1px "
                       "solid;border-color:rgb(111,111,111);background-color:rgb(36,136,208);color:rgb(255,255,255);}"
                       "#BallastBtn:disabled{border-radius:6px;border:1px "
                       "solid;color:rgb(111,111,111);background-color:rgb(204,255,255);}"
                       "#BallastBtn::hover{border-radius:6px;border:1px "
                       "solid;border-color:rgb(255,255,255);background-color:rgb(212,159,46);color:rgb(255,255,255)}"
                       "#BallastBtn::checked{border-radius:6px;border:1px "
                       "solid;border-color:rgb(255,255,255);background-color:rgb(212,159,46);color:rgb(255,255,255)}"
                       "#WLabel{color:rgb(255,255,255);font-size:16px}#StatusLabel{font-size:18px}"));

    connect(btnA, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnAClicked);
    connect(btnB, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnBClicked);
    connect(btnC, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnCClicked);
    connect(btnD, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnDClicked);
    connect(btnOpen, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnOpenClicked);
    connect(btnRefresh, &QPushButton::clicked, this, &CBallastChannelSetWidget::btnReFreshClicked);
    // The buttons are checkable but in no button group; checkOnly keeps at most one of them
    // checked.
    for (QPushButton *button : { btnA, btnB, btnC, btnD, btnOpen }) {
        button->setCheckable(true);
        button->setChecked(false);
    }

    m_blinkTimer = new QTimer(this);
    // One blink phase lasts 500 ms, so a full on and off cycle takes a second. The timer runs all
    // the time, since blinkStatus also watches the switching times.
    m_blinkTimer->setInterval(500);
    connect(m_blinkTimer, &QTimer::timeout, this, &CBallastChannelSetWidget::blinkStatus);
    m_blinkTimer->start();
    horizontalSlider->setRange(0, 100);
    horizontalSlider->setSingleStep(1);
    horizontalSlider->setPageStep(1);

    // Fills the display from the stored record before any device answer. Signals sent from here
    // reach no outside receiver, because nobody can connect before the constructor ends. The title
    // is set afterwards, so it starts as the numbered one.
    updateDevInfo(m_cfg.channels[m_index]);
    label_title->setText(m_title);

    connect(btnSet, &QPushButton::clicked, this, &CBallastChannelSetWidget::setDialog);
    connect(horizontalSlider, &QSlider::valueChanged, this, &CBallastChannelSetWidget::powerStatusChange);
    connect(horizontalSlider, &QSlider::sliderReleased, this, &CBallastChannelSetWidget::powerSave);
    connect(this, &CBallastChannelSetWidget::powerChange, this, &CBallastChannelSetWidget::powerStatusChange);

    m_fahrenheit = false;
    setTextColor(label_3, kCyan);
    // Has to follow the first updateDevInfo, because showMode enables these controls for a normal
    // mode. They stay off until real data with a normal mode arrives.
    for (QWidget *w : std::initializer_list<QWidget *> { btnSet, btnA, btnB, btnC, btnD, btnOpen, horizontalSlider })
        w->setEnabled(false);
    btnRefresh->hide();
}

CBallastChannelSetWidget::~CBallastChannelSetWidget() = default;

// Labels and buttons share a few object names on purpose: the style sheet set in the constructor
// selects them by those names. The placeholder texts of the status labels are overwritten by the
// constructor's updateDevInfo.
void CBallastChannelSetWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CBallastChannelSet"));
    setWindowTitle(QStringLiteral("Form"));
    resize(scaledPixels(402), scaledPixels(230));
    setMinimumSize(scaledPixels(390), scaledPixels(230));

    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        // The title can show a name from the device's record; plain text keeps Qt from reading
        // markup characters in it as formatting.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("BallastBtn"));
        b->setMinimumSize(scaledPixels(65), scaledPixels(20));
        return b;
    };
    const QString w = QStringLiteral("WLabel");
    const QString s = QStringLiteral("StatusLabel");

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(scaledPixels(8), scaledPixels(6), scaledPixels(8), scaledPixels(6));

    auto *header = new QHBoxLayout;
    label_title = label(w, tr("Control bus"));
    label_channelStatus = label(s, QString());
    label_channelStatus->setMinimumWidth(scaledPixels(80));
    btnRefresh = button(tr("Refresh"));
    btnRefresh->setFixedWidth(scaledPixels(45));
    header->addWidget(label_title);
    header->addWidget(label_channelStatus);
    header->addStretch(1);
    header->addWidget(btnRefresh);
    root->addLayout(header);

    auto *controls = new QGridLayout;
    auto *gearLabel = label(w, tr("Power gear:"));
    controls->addWidget(gearLabel, 0, 0, Qt::AlignRight);
    btnA = button(QStringLiteral("A"));
    btnB = button(QStringLiteral("B"));
    btnC = button(QStringLiteral("C"));
    btnD = button(QStringLiteral("D"));
    controls->addWidget(btnA, 0, 1);
    controls->addWidget(btnB, 0, 2);
    controls->addWidget(btnC, 0, 3);
    controls->addWidget(btnD, 0, 4);
    controls->addWidget(label(w, tr("Power status:")), 2, 0, Qt::AlignRight);
    label_status = label(s, QStringLiteral("TextLabel"));
    controls->addWidget(label_status, 2, 1);
    btnOpen = button(QStringLiteral("OFF"));
    controls->addWidget(btnOpen, 2, 3);
    btnSet = button(tr("Set"));
    controls->addWidget(btnSet, 2, 4);
    controls->addWidget(label(w, tr("PowerAdj:")), 3, 0, Qt::AlignRight);
    auto *sliderRow = new QHBoxLayout;
    horizontalSlider = new QSlider(Qt::Horizontal, this);
    label_14 = label(w, QStringLiteral("100%"));
    sliderRow->addWidget(horizontalSlider, 1);
    sliderRow->addWidget(label_14);
    // Spans columns 1 to 4, so the slider and its percentage lie under the whole row of gear
    // buttons.
    controls->addLayout(sliderRow, 3, 1, 1, 4);
    root->addLayout(controls);

    auto *status = new QGridLayout;
    status->addWidget(label(w, tr("boot time:")), 0, 0, Qt::AlignRight);
    label_bootTime = label(s, QStringLiteral("TextLabel"));
    label_bootTime->setMinimumWidth(scaledPixels(120));
    status->addWidget(label_bootTime, 0, 1);
    status->addWidget(label(w, tr("Shutdown time:")), 0, 2, Qt::AlignRight);
    label_shutdownTime = label(s, QStringLiteral("TextLabel"));
    label_shutdownTime->setMinimumWidth(scaledPixels(100));
    status->addWidget(label_shutdownTime, 0, 3);
    label_Ctype = label(w, tr("temp control:"));
    // Room for the longer texts that replace the form's ones later.
    label_Ctype->setMinimumWidth(scaledPixels(170));
    status->addWidget(label_Ctype, 1, 0, Qt::AlignRight);
    auto *value = new QHBoxLayout;
    label_tempcontrol = label(s, QStringLiteral("TextLabel"));
    label_tempcontrol->setStyleSheet(QStringLiteral("font-size:19px"));
    label_3 = label(s, QStringLiteral("cc"));
    value->addWidget(label_tempcontrol);
    value->addWidget(label_3);
    value->addStretch(1);
    status->addLayout(value, 1, 1);
    status->addWidget(label(w, tr("run status:")), 1, 2, Qt::AlignRight);
    label_runstatus = label(s, QStringLiteral("TextLabel"));
    label_runstatus->setStyleSheet(QStringLiteral("font-size:19px"));
    label_runstatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_runstatus->setMinimumWidth(scaledPixels(175));
    status->addWidget(label_runstatus, 1, 3);
    root->addLayout(status);
    root->addStretch(1);
}

// 0 to 3 stand for gears A to D. Any other index gives 0, which a caller cannot tell from a gear
// that is set to 0.
int CBallastChannelSetWidget::gear(int which) const
{
    const int gears[] = { m_gearA, m_gearB, m_gearC, m_gearD };
    return which >= 0 && which < 4 ? gears[which] : 0;
}

// Passing nullptr unchecks all five. A click toggles a checkable button before its handler runs,
// so clicking the gear already in use would leave it unchecked; setting the state here puts the
// check back.
void CBallastChannelSetWidget::checkOnly(QPushButton *checked)
{
    for (QPushButton *button : { btnA, btnB, btnC, btnD, btnOpen })
        button->setChecked(button == checked);
}

void CBallastChannelSetWidget::moveSlider(int value)
{
    // The display follows the device; only the operator's moves change the
    // channel's output (a range that starts above 0 would otherwise turn an
    // OFF channel into one at gear D, and 75.5 % into 75 %).
    const QSignalBlocker blocker(horizontalSlider);
    // QSlider clamps the value to its range: with gear D at 20, a 0 leaves the handle at 20 while
    // the labels, which callers set separately, read 0 %.
    horizontalSlider->setValue(value);
}

// Display only: the record in m_cfg is not changed. The gears and the slider range have to be up
// to date before the call, since the value is compared with the first and clamped to the second.
void CBallastChannelSetWidget::showPower(int power)
{
    if (Lighting::isPowerOff(power)) {
        btnOpen->setText(QStringLiteral("OFF"));
        label_status->setText(QStringLiteral("OFF"));
        setTextColor(label_status, kRed);
        moveSlider(0);
        label_14->setText(QStringLiteral("0 %"));
        checkOnly(btnOpen);
        return;
    }
    // Power comes in hundredths of a percent and the fraction is dropped: 7550 gives 75, which
    // also checks a gear set to 75.
    const int p = power / 100;
    moveSlider(p);
    label_status->setText(QStringLiteral("%1 %").arg(p));
    label_14->setText(QStringLiteral("%1 %").arg(p));
    setTextColor(label_status, kGreen);
    QPushButton *match = nullptr;
    const struct
    {
        int gear;
        QPushButton *button;
    } gears[] = { { m_gearA, btnA }, { m_gearB, btnB }, { m_gearC, btnC }, { m_gearD, btnD } };
    // The first match wins, so if C and D are both 50, C is marked. With no match, checkOnly gets
    // nullptr and no button is checked.
    for (const auto &g : gears) {
        if (g.gear == p) {
            match = g.button;
            break;
        }
    }
    checkOnly(match);
}

// Shared by stored records and live status, so both look the same on screen. It also sets the
// flags that blinkStatus works from: m_abnormal, m_alarmBlink and, for a normal mode,
// m_scheduledRefresh.
void CBallastChannelSetWidget::showMode(
    int mode, int protectTemp, int illumSet, int status, const QString &boot, const QString &shutdown)
{
    // Colours go back to their defaults first; otherwise yellow from an earlier mode, or red from
    // the blinking, would stay after the mode changes.
    setTextColor(label_3, kCyan);
    setTextColor(label_tempcontrol, kGreen);
    label_bootTime->setText(boot);
    label_shutdownTime->setText(shutdown);
    setTextColor(label_bootTime, kGreen);
    setTextColor(label_shutdownTime, kGreen);
    QString valueText = QStringLiteral("%1 ").arg(protectTemp);
    m_runStatus.clear();

    const std::initializer_list<QWidget *> controls = { btnSet, btnA, btnB, btnC, btnD, btnOpen, horizontalSlider };
    if (Lighting::isAbnormalMode(mode)) {
        label_channelStatus->setText(tr("channelAbnormal"));
        setTextColor(label_channelStatus, kRed);
        label_channelStatus->show();
        checkOnly(nullptr);
        for (QWidget *w : controls)
            w->setEnabled(false);
        m_abnormal = true;
    } else {
        m_abnormal = false;
        for (QWidget *w : controls)
            w->setEnabled(true);
        // The normal text is set but kept hidden; blinkStatus shows this label only while the
        // channel is abnormal.
        label_channelStatus->setText(tr("channelNormal"));
        label_channelStatus->hide();
        // The run status is put together from two parts: remote mode with illumination control
        // reads "RemoteC+ illC", and time mode without a sensor just "TimeC".
        if (Lighting::isRemoteMode(mode)) {
            m_runStatus += QStringLiteral("RemoteC");
        } else {
            m_runStatus += QStringLiteral("TimeC");
            setTextColor(label_bootTime, kYellow);
            setTextColor(label_shutdownTime, kYellow);
        }
        switch (Lighting::controlOf(mode)) {
        case Lighting::Control::Illumination:
            m_scheduledRefresh = true;
            setTextColor(label_tempcontrol, kYellow);
            m_runStatus += QStringLiteral("+ illC");
            label_3->setText(QStringLiteral("Lux"));
            valueText = QStringLiteral("%1 ").arg(illumSet);
            label_Ctype->setText(tr("illumination control"));
            break;
        case Lighting::Control::Temperature:
            m_scheduledRefresh = true;
            setTextColor(label_tempcontrol, kYellow);
            m_runStatus += QStringLiteral("+ TempC");
            // The mode or the widget's own flag can select Fahrenheit. Only the shown text is
            // converted; the value passed in stays in Celsius.
            if (mode > 16 || m_fahrenheit) {
                label_3->setText(QStringLiteral("F"));
                valueText = QStringLiteral("%1 ").arg(Lighting::celsiusToFahrenheit(protectTemp));
            } else {
                label_3->setText(QStringLiteral("C"));
            }
            label_Ctype->setText(tr("temp control"));
            break;
        case Lighting::Control::None:
            m_scheduledRefresh = false;
            break;
        }
    }
    // Worked out for normal and abnormal modes alike. A status other than these two ends the
    // blinking at the next tick.
    m_alarmBlink = status == 224 || status == 225;
    label_runstatus->setText(m_runStatus);
    setTextColor(label_runstatus, kGreen);
    label_tempcontrol->setText(valueText);
}

// The record is taken by value because callers pass m_cfg.channels[m_index], which is also the
// target of the memcpy below; with a reference, source and target would be the same memory.
void CBallastChannelSetWidget::updateDevInfo(Tesra_EBM_Cfg cfg)
{
    qCDebug(lcVistrelLighting) << "updateDevInfo:" << m_index + 1;
    Q_EMIT ballastStatusThreadControl(true);

    Tesra_EBM_Cfg &record = m_cfg.channels[m_index];
    std::memcpy(&record, &cfg, sizeof record);
    // An empty name keeps the title that is already shown.
    if (record.name[0] != 0)
        label_title->setText(Lighting::decodeName(record.name));

    m_gearA = record.gearA;
    m_gearB = record.gearB;
    m_gearC = record.gearC;
    m_gearD = record.gearD;
    {
        // A new range can move the value: from 10, a range of 50 to 100 forces 50. Unblocked, that
        // would reach powerStatusChange and write 5000 into the record before showPower reads it.
        const QSignalBlocker blocker(horizontalSlider);
        horizontalSlider->setRange(m_gearD, m_gearA);
    }
    showPower(record.power);
    showMode(record.mode, record.protectTemp, record.illumSet, record.status,
        Lighting::timeText(record.openHour, record.openMinute),
        Lighting::timeText(record.closeHour, record.closeMinute));

    // An ordinary refresh ends here; only a record that follows setDialog goes on to the dialog.
    if (!m_openDialog) {
        Q_EMIT ballastStatusThreadControl(true);
        return;
    }
    // Cleared before exec(), whose event loop can deliver further records; with the flag still
    // set, each would try to open the dialog again. It also lets the nested updateDevInfo below
    // return early.
    m_openDialog = false;
    m_dialog->m_controlName = label_title->text();
    // The device's clock is taken as the local time plus an offset in seconds, which the dialog
    // may change.
    m_dialog->m_systemTime = Lighting::now().addSecs(m_timeOffset);
    m_dialog->initLightSet(record);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    std::memcpy(&m_cfg.channels[m_index], &m_dialog->m_cfg, sizeof(Tesra_EBM_Cfg));
    m_timeOffset = m_dialog->m_timeOffset;
    updateDevInfo(m_cfg.channels[m_index]);
    // Comes after the redraw because updateDevInfo emits true; in this order false is the last
    // state before the change goes out.
    Q_EMIT ballastStatusThreadControl(false);
    // The signal carries a pointer into m_cfg, not a copy, so a receiver that handles it later
    // sees the record as it is then. The last argument is 0 for dialog settings and 1 for a power
    // change from sendPower.
    Q_EMIT ballastCfgChange(&m_cfg.channels[m_index], m_index, m_timeOffset, 0);
}

// Picks this channel's entry from each array and refreshes the display only; the record in m_cfg
// keeps its own power, mode and times. The pointer must not be null.
void CBallastChannelSetWidget::updateBallastStatus(Tesra_EBMSensorInfo *status)
{
    const int i = m_index;
    showPower(status->power[i]);
    showMode(status->mode[i], status->protectTemp[i], status->illumSet[i], status->status[i],
        Lighting::packedTimeText(status->openTime[i]), Lighting::packedTimeText(status->closeTime[i]));
}

// Takes over the records of all channels but redraws only this widget's own. The pointer must not
// be null.
void CBallastChannelSetWidget::decInfoChange(Tesra_EBM_CfgAll *all)
{
    std::memcpy(&m_cfg, all, sizeof m_cfg);
    updateDevInfo(m_cfg.channels[m_index]);
}

// Takes whole percent and stores hundredths: 75 becomes 7500. It updates the display and the
// record but sends nothing, so it can follow each step of a drag; moveSlider blocks the slider's
// signals, so it does not call itself again.
void CBallastChannelSetWidget::powerStatusChange(int power)
{
    moveSlider(power);
    channelRecord()->power = power * 100;
    label_14->setText(QStringLiteral("%1 %").arg(power));
    label_status->setText(QStringLiteral("%1 %").arg(power));
    setTextColor(label_status, kGreen);
    QPushButton *match = nullptr;
    const struct
    {
        int gear;
        QPushButton *button;
    } gears[] = { { m_gearA, btnA }, { m_gearB, btnB }, { m_gearC, btnC }, { m_gearD, btnD } };
    for (const auto &g : gears) {
        if (g.gear == power) {
            match = g.button;
            break;
        }
    }
    // The OFF button is marked only when no gear is 0; with gear D at 0, D is marked instead.
    if (!match && power == 0)
        match = btnOpen;
    checkOnly(match);
}

// Sends the record as it stands, so callers have to write the new power into it first.
void CBallastChannelSetWidget::sendPower()
{
    Q_EMIT ballastStatusThreadControl(false);
    Q_EMIT ballastCfgChange(channelRecord(), m_index, m_timeOffset, 1);
}

// The second checkOnly matters when two gears are equal: with A and B both 80, powerStatusChange
// marks A even if B was clicked, and this call moves the mark to B.
void CBallastChannelSetWidget::gearClicked(int gearValue, QPushButton *button)
{
    powerStatusChange(gearValue);
    checkOnly(button);
    sendPower();
}

void CBallastChannelSetWidget::btnAClicked()
{
    gearClicked(m_gearA, btnA);
}
void CBallastChannelSetWidget::btnBClicked()
{
    gearClicked(m_gearB, btnB);
}
void CBallastChannelSetWidget::btnCClicked()
{
    gearClicked(m_gearC, btnC);
}
void CBallastChannelSetWidget::btnDClicked()
{
    gearClicked(m_gearD, btnD);
}

// Does not go through powerStatusChange(0), which would show a green "0 %" and could mark a gear
// set to 0. The record is written here explicitly because moveSlider never touches it.
void CBallastChannelSetWidget::btnOpenClicked()
{
    btnOpen->setText(QStringLiteral("OFF"));
    label_status->setText(QStringLiteral("OFF"));
    setTextColor(label_status, kRed);
    moveSlider(0);
    label_14->setText(QStringLiteral("0 %"));
    channelRecord()->power = 0;
    checkOnly(btnOpen);
    sendPower();
}

void CBallastChannelSetWidget::btnReFreshClicked()
{
    Q_EMIT refreshBtnClicked(m_index);
}

// Runs when the slider is released. A drag from 20 to 80 updates the display on the way but sends
// one change, at its end.
void CBallastChannelSetWidget::powerSave()
{
    sendPower();
}

// Does not open the dialog itself, so that the operator edits a freshly read record. The flag is
// set before the signals because a directly connected receiver may answer while the emit is still
// running.
void CBallastChannelSetWidget::setDialog()
{
    m_openDialog = true;
    Q_EMIT ballastStatusThreadControl(false);
    Q_EMIT refreshBtnClicked(m_index);
}

void CBallastChannelSetWidget::blinkStatus()
{
    // Showing both labels again matters when an alarm ends in the hidden phase; they would
    // otherwise stay invisible.
    if (!m_alarmBlink) {
        label_3->show();
        label_tempcontrol->show();
    } else {
        m_valuePhase = !m_valuePhase;
        setTextColor(label_tempcontrol, kRed);
        label_3->setVisible(m_valuePhase);
        label_tempcontrol->setVisible(m_valuePhase);
    }

    if (!m_abnormal) {
        label_channelStatus->hide();
    } else {
        m_abnormalPhase = !m_abnormalPhase;
        setTextColor(label_channelStatus, kRed);
        label_channelStatus->setVisible(m_abnormalPhase);
    }

    if (m_scheduledRefresh) {
        // With an offset of 120 seconds, 18:28 here is 18:30 on the device and matches an opening
        // time of 18:30. Only hour and minute are compared, so the request repeats on each tick
        // during that minute.
        const QTime device = Lighting::now().addSecs(m_timeOffset).time();
        const Tesra_EBM_Cfg &record = m_cfg.channels[m_index];
        if ((device.hour() == record.openHour && device.minute() == record.openMinute)
            || (device.hour() == record.closeHour && device.minute() == record.closeMinute))
            Q_EMIT refreshBtnClicked(m_index);
    }
}

// Clears the display only: m_cfg, the gears and the blink flags keep their values, and no button
// is left checked, not even OFF.
void CBallastChannelSetWidget::clearBallastCfg()
{
    btnOpen->setText(QStringLiteral("OFF"));
    label_status->setText(QStringLiteral("OFF"));
    setTextColor(label_status, kRed);
    moveSlider(0);
    label_14->setText(QStringLiteral("0 %"));
    label_bootTime->clear();
    label_shutdownTime->clear();
    label_runstatus->clear();
    checkOnly(nullptr);
}

// Takes the gears and ready-made texts from the dialog's members. The record in m_cfg and the
// slider range are not touched; those change in updateDevInfo.
void CBallastChannelSetWidget::updateData()
{
    m_gearA = m_dialog->m_gearA;
    m_gearB = m_dialog->m_gearB;
    m_gearC = m_dialog->m_gearC;
    m_gearD = m_dialog->m_gearD;
    m_runStatus = m_dialog->m_modeText;
    label_runstatus->setText(m_runStatus);
    if (m_dialog->m_illumControl) {
        label_tempcontrol->setText(QStringLiteral("%1 %2").arg(m_dialog->m_valueText, QStringLiteral("Lux")));
        label_Ctype->setText(tr("illumination control"));
    } else {
        label_tempcontrol->setText(QStringLiteral("%1 %2").arg(
            m_dialog->m_valueText, m_dialog->m_fahrenheit ? QStringLiteral("F") : QStringLiteral("C")));
        label_Ctype->setText(tr("temp control"));
    }
    label_bootTime->setText(m_dialog->m_bootTimeText);
    label_shutdownTime->setText(m_dialog->m_shutdownTimeText);
}

void CBallastChannelSetWidget::updateChannelStatus(uint channelStatus)
{
    if ((channelStatus >> m_index) != 0) {
        label_channelStatus->setText(tr("channelAbnormal"));
        btnSet->setEnabled(true);
    } else {
        label_channelStatus->setText(tr("channelNormal"));
        btnSet->setEnabled(false);
    }
}
