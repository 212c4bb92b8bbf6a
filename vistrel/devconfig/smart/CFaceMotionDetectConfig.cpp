/*
 * Shows and edits one channel's face-motion record: the page itself handles the Enable switch and
 * the layout, and a linkage panel handles the remaining rows. On an update the page reads
 * m_record, hands the panel the device's abilities and voice lists, sets what is enabled and then
 * lets the panel fill its rows. On a save it writes Enable, asks the panel to read its rows back,
 * and goes on to the base class only if the panel agrees. The constructor must set the config
 * buffer before it binds the panel, because the panel is given an address inside the record.
 */
#include "CFaceMotionDetectConfig.h"

#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// The record is laid over the raw config bytes, so a changed field size or packing must stop the
// build rather than shift the fields.
static_assert(sizeof(FACEMOTION_CHECK_ALARM_CONFIG_INFO) == CFaceMotionDetectConfig::kLength, "record 344");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage) == CFaceMotionDetectConfig::kLinkageBase,
    "the linkage block of record 344 is at 72");

using namespace SmartFormKit;

namespace {

// The linkage rows this record has no fields for; the page's own alarm
// sound takes the place of the buzzer switch, and FTP never shows.
const char *const kUnusedRows[] = { "labelRecord", "recordFrame", "labelDelayRecord", "lineEditRecordDelay",
    "labelSecondsRecord", "labelAlarmOut", "alarmOutFrame", "labelDelayAlarmOut", "lineEditAlarmOutDelay",
    "labelSecondsAlarmOut", "labelSnapshot", "snapFrame", "labelBuzzer", "comboBoxBuzzer", "labelFTP", "comboBoxFTP" };

// Starts from the compact form's rules and changes only what differs for this record, so a change
// to the compact defaults reaches this page too.
AlarmLinkageRules faceMotionRules()
{
    AlarmLinkageRules rules = AlarmLinkageRules::forCompactForm();
    // No snapshot row: its mask and on byte go back as read.
    rules.hiddenSnapshotWritten = false;
    // Choosing "Voice" offers the voices whatever Enable shows; without a
    // voice list the stored voice id goes back as read.
    rules.voiceChoiceFollowsCheck = false;
    rules.voicesClearedUnoffered = true;
    return rules;
}

} // namespace

CFaceMotionDetectConfig::CFaceMotionDetectConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    // The default runner blocks in exec() until the dialog closes, and ignores a widget that is
    // not a QDialog.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
    // This has to come before the bind call below, which dereferences m_record.
    setConfigBuffer(kConfigId, &m_record, kLength);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setSpacing(scaledPixels(15));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, 0, 0, 1, 2);

    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames::forCompactForm(), faceMotionRules());
    // The lambda goes through runDialog instead of copying m_runDialog, so a runner set later with
    // setDialogRunner is used as well.
    m_linkage->setDialogRunner([this](QWidget *dialog) { runDialog(dialog); });
    // The form starts at grid row 2, leaving row 0 for Enable and row 1 for the period. The result
    // is treated as the next free row, so row - 1 below is the form's last one.
    int row = CAlarmLinkagePanel::buildCompactForm(this, grid, 2, AlarmLinkageNames::forCompactForm());
    QLabel *periodLabel = caption(this, "labelPeriod", tr("Period"));
    periodLabel->setFixedSize(scaledPixels(90), scaledPixels(22));
    grid->addWidget(periodLabel, 1, 0);
    for (const char *name : kUnusedRows) {
        // Only direct children are searched, and a name the form did not create is passed over.
        // The rows are hidden, not deleted.
        if (QWidget *w = findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            w->hide();
    }

    // The alarm sound takes the never shown buzzer's place, the first pair of
    // the second switch row.
    QLabel *alarmSoundLabel = caption(this, "labelAlarmSound", tr("Alarm Sound"));
    QComboBox *alarmSound = combo(this, "comboBoxAlarmSound", 90);
    grid->addWidget(alarmSoundLabel, row - 1, 0);
    grid->addWidget(alarmSound, row - 1, 1);

    QLabel *soundPlayTypeLabel = caption(this, "labelSoundPlayType", tr("SoundPlayType"));
    auto *soundPlayType = new QComboBox(this);
    soundPlayType->setObjectName(QStringLiteral("comboBoxSoundPlayType"));
    // As wide as three columns of the switch rows.
    soundPlayType->setFixedSize(scaledPixels(90 * 2 + 100 + 15 * 2), scaledPixels(22));
    auto *setSound = new QToolButton(this);
    setSound->setObjectName(QStringLiteral("btnSetSound"));
    setSound->setText(tr("Setting"));
    setSound->setFixedSize(scaledPixels(75), scaledPixels(22));
    setSound->hide();
    auto *soundRow = new QHBoxLayout();
    soundRow->setSpacing(scaledPixels(15));
    soundRow->addWidget(soundPlayType);
    soundRow->addWidget(setSound);
    soundRow->addStretch(1);
    grid->addWidget(soundPlayTypeLabel, row, 0);
    // The increment comes after the row is used, so from here on row is the one below the sound
    // row; it becomes the stretch row that pushes the buttons to the bottom.
    grid->addLayout(soundRow, row++, 1, 1, 5);
    // The panel gets the address of the block inside the page's own record, not a separate buffer.
    m_linkage->bind(&m_record->Linkage);
    grid->addWidget(m_linkage->periodButton(), 1, 1);

    // The names given to these three buttons last only until the end of the constructor, where all
    // of them get the same style name; after that, findChild cannot tell them apart.
    m_apply = toolButton(this, "toolButtonApply", tr("Apply"));
    m_ok = toolButton(this, "toolButtonOK", tr("OK"));
    m_cancel = toolButton(this, "toolButtonCancel", tr("Cancel"));
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(scaledPixels(15));
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->setRowStretch(row, 1);
    // The rows keep their natural widths; the space left goes to the right.
    grid->setColumnStretch(6, 1);
    grid->addLayout(buttons, row + 1, 0, 1, 7);

    connect(m_enable, &QCheckBox::stateChanged, this, &CFaceMotionDetectConfig::onEnableCheckStatusChanged);
    connect(m_ok, &QToolButton::clicked, this, &CFaceMotionDetectConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFaceMotionDetectConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CFaceMotionDetectConfig::onApply);

    // The style sheet's look for common buttons.
    for (QToolButton *b : { m_apply, m_ok, m_cancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

// An empty function is allowed: runDialog then does nothing and no dialog opens.
void CFaceMotionDetectConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = std::move(runner);
}

void CFaceMotionDetectConfig::runDialog(QWidget *dialog)
{
    if (m_runDialog)
        m_runDialog(dialog);
}

// The controls are filled from m_record; pConfig is only passed on to the base class, which is
// called last, after the form shows the new values.
void CFaceMotionDetectConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcVistrelDevConfig) << "update FaceMotionDetect";
    const FACEMOTION_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    // onEnableCheckStatusChanged below sets most of these widgets again but skips Enable, Apply
    // and OK, so for those three this pass decides. Cancel is left alone so that the operator can
    // leave after a failed read.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay())
            w->setEnabled(nResult != 0);
    }
    m_linkage->setPageChannel(g_configChannel);
    AlarmLinkageInputs inputs;
    inputs.phoneReport = r.PhoneReportSupported != 0;
    inputs.ptz = r.PtzSupported != 0;
    inputs.log = r.LogSupported != 0;
    inputs.buzzer = false;
    inputs.voiceType2 = r.VoiceSupportedType2 != 0;
    inputs.voiceOther = r.VoiceSupported != 0;
    // The panel is given one total: counts of 16 and 4 make 20 channels.
    inputs.channels = r.ChannelCount + r.ChannelCount2;
    inputs.voicesType2 = &r.VoicesType2;
    inputs.voicesOther = &r.Voices;
    m_linkage->setInputs(inputs);
    // Called directly because a check box emits stateChanged only when its state really changes;
    // an update with the same Enable value would otherwise leave the widgets as the loop above set
    // them.
    onEnableCheckStatusChanged(r.Enable != 0 ? Qt::Checked : Qt::Unchecked);
    {
        // The blocker keeps setChecked from running the same slot a second time.
        const QSignalBlocker block(m_enable);
        m_enable->setChecked(r.Enable != 0);
    }
    m_linkage->fill(inputs);

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Only Qt::Checked counts as on. Enable and the three buttons are skipped, otherwise switching
// detection off would lock the operator out of switching it on again or saving that choice.
void CFaceMotionDetectConfig::onEnableCheckStatusChanged(int state)
{
    const bool enabled = state == Qt::Checked;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_enable || w == m_ok || w == m_cancel || w == m_apply || w == overlay())
            continue;
        w->setEnabled(enabled);
    }
    // The panel is told last, so the loop over the direct children cannot override what it sets
    // for the voice controls.
    m_linkage->setVoiceEnabled(enabled);
}

// Does nothing while the page is still waiting. When readBack returns false, the base class's save
// is not reached.
void CFaceMotionDetectConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    m_record->Enable = m_enable->isChecked() ? 1 : 0;
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

// The signal is sent whatever came of the save, since onApply reports nothing back.
void CFaceMotionDetectConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CFaceMotionDetectConfig::onApply()
{
    onSaveConfig();
}
