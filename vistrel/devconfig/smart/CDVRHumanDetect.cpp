/*
 * Edits one channel's human detection settings directly in the transfer buffer. setConfigBuffer
 * ties m_record to that buffer, so onUpdateConfig can show the entry of the panel's current
 * channel as it arrived, and onSaveConfig writes the widgets into the same entry before the base
 * class sends the record. There is no separate copy, which is why edits wait until no transfer is
 * running. The linkage's inputs are taken from the record itself.
 */
#include "CDVRHumanDetect.h"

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

// The buffer is read through this structure, so its size has to equal the length given to
// setConfigBuffer.
static_assert(sizeof(HUMAN_MOTION_DETECT_CONFIG) == CDVRHumanDetect::kLength, "record 302 is 196092 bytes");

namespace {

AlarmLinkageRules humanRules()
{
    AlarmLinkageRules rules;
    // Choosing "Voice" offers the voices whatever Enable shows.
    rules.voiceChoiceFollowsCheck = false;
    // The range is wider than on the vehicle-shape page, which stops at 300, so the two pages
    // cannot share one set of rules.
    rules.alarmOutDelayEditorMin = 0;
    rules.alarmOutDelayEditorMax = 3000;
    return rules;
}

} // namespace

CDVRHumanDetect::CDVRHumanDetect(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDVRHumanDetect"));
    setWindowTitle(QStringLiteral("CDVRHumanDetect"));
    m_form = buildHumanDetectForm(this, false);
    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames(), humanRules());
    setConfigBuffer(kConfigId, &m_record, kLength);
    // Takes an address inside the record, so it has to follow setConfigBuffer. Entry 0 stands in
    // until a read selects the real channel's block.
    m_linkage->bind(&m_record->Entries[0].Linkage);
    // Enable never switches the buttons: after a failed read OK and Apply
    // stay disabled whatever the entry says.
    for (QWidget *w : { static_cast<QWidget *>(m_form.ok), static_cast<QWidget *>(m_form.apply),
             static_cast<QWidget *>(m_form.cancel) })
        m_linkage->exemptFromEnable(w);

    connect(m_linkage, &CAlarmLinkagePanel::updateConfigByChannelChanged, this,
        &CDVRHumanDetect::updateConfigByChannelChanged);
    connect(m_form.ok, &QPushButton::clicked, this, &CDVRHumanDetect::onOK);
    connect(m_form.apply, &QPushButton::clicked, this, &CDVRHumanDetect::onApply);
    connect(m_form.cancel, &QPushButton::clicked, this, &CDVRHumanDetect::returnToMainPanel);
}

Tesra_HumanDetectEntry *CDVRHumanDetect::entry() const
{
    // The panel's index counts from 0, so the last channel with an entry, 64, is index 63.
    const int index = m_linkage->pageChannel();
    if (index < 0 || index >= TESRA_ALARM_CHANNELS)
        return nullptr;
    return &m_record->Entries[index];
}

void CDVRHumanDetect::setChildrenEnabled(bool enabled)
{
    m_linkage->setChildrenEnabled(enabled);
    // Cancel stays usable even when the channel has no entry or the read failed.
    m_form.cancel->setEnabled(true);
}

void CDVRHumanDetect::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update DVRHumanDetect";
    const HUMAN_MOTION_DETECT_CONFIG &r = *m_record;
    // Built before the channel list is filled, because the number of channels comes from the
    // record.
    const AlarmLinkageInputs inputs = voiceLinkageInputsOf(r);
    m_linkage->fillChannels(device, inputs.channels);
    Tesra_HumanDetectEntry *e = entry();
    if (!e) {
        // The record has entries for channels 1 to 64 only.
        setChildrenEnabled(false);
        showFancyMessage(tr("Human detection is available on channels 1 to 64 only"));
        CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
        return;
    }
    // The panel has to work on this channel's block before fill shows it and a later readBack
    // writes to it.
    m_linkage->setBlock(&e->Linkage);

    m_linkage->setInputs(inputs);

    setChildrenEnabled(valid != 0);
    // setChecked stays silent when the state does not change, so the panel is told directly.
    m_linkage->onEnableCheckStatusChanged(e->Enable ? Qt::Checked : Qt::Unchecked);
    m_form.enable->setChecked(e->Enable != 0);
    // Without a g_deviceAbility the combo is hidden, yet onSaveConfig still stores its index.
    const bool sensitivity = g_deviceAbility && g_deviceAbility->has(41);
    m_form.sensitivity->setVisible(sensitivity);
    m_form.sensitivityLabel->setVisible(sensitivity);
    m_form.alarmLights->setChecked(e->Linkage.AlarmLights != 0);
    m_form.wanderingTime->setValue(e->WanderingTime);
    m_form.sensitivity->setCurrentIndex(sensitivityIndex(e->Sensitivity));
    m_form.interval->setText(QString::number(e->Linkage.Interval));
    m_linkage->fill(inputs);
    // Has to stay after the calls above, which may enable widgets again.
    if (valid == 0) {
        m_form.enable->setEnabled(false);
        m_form.ok->setEnabled(false);
        m_form.apply->setEnabled(false);
    }

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CDVRHumanDetect::onSaveConfig()
{
    // While a read or save is out the buffer belongs to it.
    if (isWaiting())
        return;
    Tesra_HumanDetectEntry *e = entry();
    if (!e) {
        showFancyMessage(tr("Human detection is available on channels 1 to 64 only"));
        return;
    }
    e->Enable = m_form.enable->isChecked() ? 1 : 0;
    // Stored levels count from 1, so the first combo choice is saved as 1.
    e->Sensitivity = m_form.sensitivity->currentIndex() + 1;
    // toInt gives 0 for text that is not a number.
    e->Linkage.Interval = m_form.interval->text().toInt();
    e->Linkage.AlarmLights = m_form.alarmLights->isChecked() ? 1 : 0;
    e->WanderingTime = m_form.wanderingTime->value();
    // When the panel refuses its values nothing is sent, though the fields set above are already
    // in the record.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

void CDVRHumanDetect::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CDVRHumanDetect::onApply()
{
    onSaveConfig();
}
