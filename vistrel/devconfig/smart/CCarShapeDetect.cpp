/*
 * Shows and saves one channel's vehicle-shape settings by moving part of a record between two
 * buffers. Data arriving in m_wire is copied into the current channel's entry of m_view, and the
 * form and the linkage panel are filled from there. A save collects the widgets into that entry
 * and copies it back to m_wire before the base class sends it. m_record is a plain pointer to
 * m_view, and the panel works on a block inside the same memory, so the block has to follow each
 * channel change.
 */
#include "CCarShapeDetect.h"

#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>

// Entries are addressed through the structure while the buffer is set up by length, so the two
// sizes have to agree.
static_assert(sizeof(HUMAN_MOTION_DETECT_CONFIG) == CCarShapeDetect::kLength, "record 361 is 196092 bytes");

namespace {

AlarmLinkageRules shapeRules()
{
    AlarmLinkageRules rules;
    rules.alarmOutDelayEditorMin = 0;
    rules.alarmOutDelayEditorMax = 300;
    return rules;
}

void hideAll(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets) {
        // findChild returns null for a name it does not find, so null entries are skipped.
        if (w)
            w->hide();
    }
}

} // namespace

CCarShapeDetect::CCarShapeDetect(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CCarShapeDetect"));
    setWindowTitle(QStringLiteral("CCarShapeDetect"));
    m_form = buildHumanDetectForm(this, true);
    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames(), shapeRules());
    setConfigBuffer(kConfigId, &m_wire, kLength);
    m_view = std::make_unique<HUMAN_MOTION_DETECT_CONFIG>();
    std::memset(m_view.get(), 0, sizeof(HUMAN_MOTION_DETECT_CONFIG));
    m_record = m_view.get();
    // Entry 0 stands in until onUpdateConfig sets the block of the channel in use.
    m_linkage->bind(&m_record->Entries[0].Linkage);
    // The panel's enable handling must not reach these three: OK and Apply have to stay disabled
    // after a failed read, and Cancel has to stay usable.
    for (QWidget *w : { static_cast<QWidget *>(m_form.ok), static_cast<QWidget *>(m_form.apply),
             static_cast<QWidget *>(m_form.cancel) })
        m_linkage->exemptFromEnable(w);

    connect(m_linkage, &CAlarmLinkagePanel::updateConfigByChannelChanged, this,
        &CCarShapeDetect::updateConfigByChannelChanged);
    connect(m_form.ok, &QPushButton::clicked, this, &CCarShapeDetect::onOK);
    connect(m_form.apply, &QPushButton::clicked, this, &CCarShapeDetect::onApply);
    connect(m_form.cancel, &QPushButton::clicked, this, &CCarShapeDetect::returnToMainPanel);
}

CCarShapeDetect::~CCarShapeDetect() = default;

Tesra_HumanDetectEntry *CCarShapeDetect::entry() const
{
    // Indexes count from 0: channel 64 is index 63, and index 64 already gives null. Callers test
    // for null before they touch the record.
    const int index = m_linkage->pageChannel();
    if (index < 0 || index >= TESRA_ALARM_CHANNELS)
        return nullptr;
    return &m_record->Entries[index];
}

void CCarShapeDetect::setChildrenEnabled(bool enabled)
{
    m_linkage->setChildrenEnabled(enabled);
    // Cancel is turned back on each time, so the page can be left even when everything else is
    // disabled.
    m_form.cancel->setEnabled(true);
}

void CCarShapeDetect::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update CarShapeDetect";
    // The channel choice lists the analog channels; the linkage lists every
    // channel of the device.
    m_linkage->fillChannels(device, g_configAnalogChannels);
    // Asked after fillChannels, because the channel comes from the panel which that call fills.
    Tesra_HumanDetectEntry *e = entry();
    if (!e) {
        setChildrenEnabled(false);
        showFancyMessage(tr("Vehicle-shape detection is available on channels 1 to 64 only"));
        CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
        return;
    }
    // The part starts at byte 0 of m_wire whichever channel was asked; for channel 5 it lands in
    // Entries[4]. The copy has to precede the filling below, which reads the entry and not m_wire.
    std::memcpy(e, m_wire, TESRA_CARSHAPE_PART);
    m_linkage->setBlock(&e->Linkage);

    AlarmLinkageInputs inputs = linkageInputsOf(*m_record);
    // The record row is always hidden here: its channels and delay go back
    // as read (a device sending record delay 0 must still accept a save).
    inputs.record = false;
    inputs.snapshot = false;
    // With 16 analog and 4 digital channels, the channel choice offers 16 and the linkage 20.
    inputs.channels = g_configAnalogChannels + g_configDigitalChannels;
    inputs.outputs = g_configAlarmOutputs;
    inputs.fillSound = false;
    // The buzzer row stays hidden; its byte is the page's to write.
    inputs.buzzer = false;
    m_linkage->setInputs(inputs);

    setChildrenEnabled(valid != 0);
    // Called directly because setChecked emits no signal when the box already has that state.
    m_linkage->onEnableCheckStatusChanged(e->Enable ? Qt::Checked : Qt::Unchecked);
    m_form.enable->setChecked(e->Enable != 0);
    const bool sensitivity = g_deviceAbility && g_deviceAbility->has(41);
    m_form.sensitivity->setVisible(sensitivity);
    m_form.sensitivityLabel->setVisible(sensitivity);
    m_form.alarmLights->setChecked(e->Linkage.AlarmLights != 0);
    m_form.wanderingTime->setValue(e->WanderingTime);
    m_form.sensitivity->setCurrentIndex(sensitivityIndex(e->Sensitivity));
    m_form.interval->setText(QString::number(e->Linkage.Interval));
    m_linkage->fill(inputs);

    auto named = [this](const char *name) { return findChild<QWidget *>(QString::fromLatin1(name)); };
    // Alarm lights, wandering time and interval were filled above although they are hidden,
    // because onSaveConfig reads them back into the entry.
    hideAll({ m_form.alarmLights, m_form.wanderingTime, m_form.interval, named("label_3"), named("label_4"),
        named("label_5"), named("label_7"), named("labelFTP"), named("comboBoxFTP"), named("labelShowMessage"),
        named("comboBoxShowMessage"), m_form.buzzer, m_form.buzzerLabel });
    // Comes last, so that no call above leaves these enabled after a failed read.
    if (valid == 0) {
        m_form.enable->setEnabled(false);
        m_form.ok->setEnabled(false);
        m_form.apply->setEnabled(false);
    }

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CCarShapeDetect::onSaveConfig()
{
    // m_wire belongs to the transfer while a read or save is out.
    if (isWaiting())
        return;
    Tesra_HumanDetectEntry *e = entry();
    if (!e) {
        showFancyMessage(tr("Vehicle-shape detection is available on channels 1 to 64 only"));
        return;
    }
    e->Enable = m_form.enable->isChecked() ? 1 : 0;
    // The stored level counts from 1: combo index 2 is saved as 3.
    e->Sensitivity = m_form.sensitivity->currentIndex() + 1;
    e->Linkage.Interval = m_form.interval->text().toInt();
    e->Linkage.AlarmLights = m_form.alarmLights->isChecked() ? 1 : 0;
    e->WanderingTime = m_form.wanderingTime->value();
    // A refused read-back ends the save before m_wire is touched; the values set above stay in the
    // page's copy.
    if (!m_linkage->readBack())
        return;
    // The beep byte from the hidden buzzer; the voice byte and id stay.
    e->Linkage.Beep = m_form.buzzer->currentIndex() != 0 ? 1 : 0;
    std::memcpy(m_wire, e, TESRA_CARSHAPE_PART);
    CConfigPageBase::onSaveConfig();
}

void CCarShapeDetect::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CCarShapeDetect::onApply()
{
    onSaveConfig();
}
