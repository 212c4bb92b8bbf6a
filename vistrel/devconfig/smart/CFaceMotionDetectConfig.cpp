#include "CFaceMotionDetectConfig.h"

#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "devconfig/analysis/CAlarmLinkageControls.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cstring>

static_assert(sizeof(FACEMOTION_CHECK_ALARM_CONFIG_INFO) == CFaceMotionDetectConfig::kLength, "record 344");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage) == CFaceMotionDetectConfig::kLinkageBase,
    "the linkage block of record 344 is at 72");

using namespace SmartFormKit;

namespace {

// Byte of the ability record that says the device has no beep.
constexpr int kAbilityNoBeep = 105;

bool isCustomVoice(int id)
{
    return id == TESRA_CUSTOM_VOICE_ID || id == TESRA_CUSTOM_VOICE_ID_ALT;
}

// The linkage rows this record has no fields for.
const char *const kUnusedRows[] = { "labelRecord", "recordFrame", "labelDelayRecord", "lineEditRecordDelay",
    "labelSecondsRecord", "labelAlarmOut", "alarmOutFrame", "labelDelayAlarmOut", "lineEditAlarmOutDelay",
    "labelSecondsAlarmOut", "labelSnapshot", "snapFrame" };

} // namespace

CFaceMotionDetectConfig::CFaceMotionDetectConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
    setConfigBuffer(kConfigId, &m_record, kLength);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaled(40), scaled(40), scaled(40), scaled(40));
    grid->setSpacing(scaled(15));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaled(22));
    grid->addWidget(m_enable, 0, 0, 1, 2);

    m_linkage = new CAlarmLinkageControls(this, kLinkageBase);
    m_linkage->setRecord(reinterpret_cast<char *>(m_record));
    m_linkage->setDialogRunner([this](QWidget *dialog) { runDialog(dialog); });
    int row = m_linkage->buildForm(grid, 2);
    QLabel *periodLabel = caption(this, "labelPeriod", tr("Period"));
    periodLabel->setFixedSize(scaled(90), scaled(22));
    grid->addWidget(periodLabel, 1, 0);
    grid->addWidget(m_linkage->periodButton(), 1, 1);
    for (const char *name : kUnusedRows) {
        if (QWidget *w = findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            w->hide();
    }
    // The page's own alarm sound takes the place of the buzzer switch; FTP
    // never shows.
    m_linkage->setSwitchVisible(CAlarmLinkageControls::Buzzer, false);
    m_linkage->setSwitchVisible(CAlarmLinkageControls::Ftp, false);

    // The alarm sound takes the never shown buzzer's place, the first pair of
    // the second switch row.
    m_alarmSoundLabel = caption(this, "labelAlarmSound", tr("Alarm Sound"));
    m_alarmSound = combo(this, "comboBoxAlarmSound", 90);
    grid->addWidget(m_alarmSoundLabel, row - 1, 0);
    grid->addWidget(m_alarmSound, row - 1, 1);

    m_soundPlayTypeLabel = caption(this, "labelSoundPlayType", tr("SoundPlayType"));
    m_soundPlayType = new QComboBox(this);
    m_soundPlayType->setObjectName(QStringLiteral("comboBoxSoundPlayType"));
    // As wide as three columns of the switch rows.
    m_soundPlayType->setFixedSize(scaled(90 * 2 + 100 + 15 * 2), scaled(22));
    m_setSound = new QToolButton(this);
    m_setSound->setObjectName(QStringLiteral("btnSetSound"));
    m_setSound->setText(tr("Setting"));
    m_setSound->setFixedSize(scaled(75), scaled(22));
    m_setSound->hide();
    auto *soundRow = new QHBoxLayout();
    soundRow->setSpacing(scaled(15));
    soundRow->addWidget(m_soundPlayType);
    soundRow->addWidget(m_setSound);
    soundRow->addStretch(1);
    grid->addWidget(m_soundPlayTypeLabel, row, 0);
    grid->addLayout(soundRow, row++, 1, 1, 5);

    m_apply = toolButton(this, "toolButtonApply", tr("Apply"));
    m_ok = toolButton(this, "toolButtonOK", tr("OK"));
    m_cancel = toolButton(this, "toolButtonCancel", tr("Cancel"));
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(scaled(15));
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->setRowStretch(row, 1);
    // The rows keep their natural widths; the space left goes to the right.
    grid->setColumnStretch(6, 1);
    grid->addLayout(buttons, row + 1, 0, 1, 7);

    m_alarmSound->addItems({ tr("OFF"), tr("Beep"), tr("Voice") });

    connect(m_enable, &QCheckBox::stateChanged, this, &CFaceMotionDetectConfig::onEnableCheckStatusChanged);
    connect(m_alarmSound, &QComboBox::currentIndexChanged, this, &CFaceMotionDetectConfig::onAlarmSoundSelected);
    connect(m_soundPlayType, &QComboBox::currentIndexChanged, this, &CFaceMotionDetectConfig::onSoundPlayTypeChanged);
    // A pick of the operator's, even of the item already shown, is what a
    // save writes.
    connect(m_soundPlayType, &QComboBox::activated, this, [this] { m_voiceIdShown = true; });
    connect(m_setSound, &QToolButton::clicked, this, &CFaceMotionDetectConfig::on_btnSetSound_clicked);
    connect(m_ok, &QToolButton::clicked, this, &CFaceMotionDetectConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFaceMotionDetectConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CFaceMotionDetectConfig::onApply);

    // The style sheet's look for common buttons.
    for (QToolButton *b : { m_apply, m_ok, m_cancel, m_setSound })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

CFaceMotionDetectConfig::~CFaceMotionDetectConfig()
{
    // Made without a parent; it lives as long as the page.
    delete m_soundDialog;
}

void CFaceMotionDetectConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = std::move(runner);
}

void CFaceMotionDetectConfig::runDialog(QWidget *dialog)
{
    if (m_runDialog)
        m_runDialog(dialog);
}

bool CFaceMotionDetectConfig::beepOffered() const
{
    return !(g_deviceAbility && g_deviceAbility->has(kAbilityNoBeep));
}

bool CFaceMotionDetectConfig::voiceFlag() const
{
    return (g_configDeviceType == 2 ? m_record->VoiceSupportedType2 : m_record->VoiceSupported) != 0;
}

bool CFaceMotionDetectConfig::voiceChosen(int index) const
{
    return voiceFlag() && index == (beepOffered() ? 2 : 1);
}

void CFaceMotionDetectConfig::setSoundRowVisible(bool visible)
{
    m_soundPlayTypeLabel->setVisible(visible);
    m_soundPlayType->setVisible(visible);
    m_setSound->setVisible(visible);
}

void CFaceMotionDetectConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (nType != kConfigId || lDeviceID != g_configLogin || nChannel != g_configChannel)
        return;
    qCDebug(lcVistrelDevConfig) << "update FaceMotionDetect";
    const FACEMOTION_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay())
            w->setEnabled(nResult != 0);
    }
    m_channel = g_configChannel;
    onEnableCheckStatusChanged(r.Enable != 0 ? Qt::Checked : Qt::Unchecked);

    const int channels = r.ChannelCount + r.ChannelCount2;
    {
        const QSignalBlocker block(m_enable);
        m_enable->setChecked(r.Enable != 0);
    }
    m_linkage->load(channels, 0, false, r.PtzSupported != 0);
    m_linkage->setSwitchVisible(CAlarmLinkageControls::WriteLog, r.LogSupported != 0);
    m_linkage->setSwitchVisible(CAlarmLinkageControls::PhoneReport, r.PhoneReportSupported != 0);
    m_linkage->setSwitchVisible(CAlarmLinkageControls::Ftp, false);
    m_linkage->setSwitchVisible(CAlarmLinkageControls::ShowMessage, g_configDeviceType != 2);
    m_linkage->periodDialog()->setAlarmPeriod(
        reinterpret_cast<const Tesra_TimeSection(*)[NET_N_TSECT]>(r.Linkage.WeekPlan), 1);

    m_setSound->hide();
    const bool on = m_enable->isChecked();
    m_soundPlayTypeLabel->setEnabled(on);
    m_soundPlayType->setEnabled(on);
    m_setSound->setEnabled(on);
    fillSound();

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CFaceMotionDetectConfig::fillSound()
{
    const FACEMOTION_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    const Tesra_AlarmLinkage &b = r.Linkage;
    const bool beep = beepOffered();
    const bool flag = voiceFlag();
    const Tesra_AlarmVoiceList &list = g_configDeviceType == 2 ? r.VoicesType2 : r.Voices;
    const int entries = std::clamp(int(list.Count), 0, int(TESRA_ALARM_VOICE_COUNT));

    const QSignalBlocker soundBlock(m_alarmSound);
    const QSignalBlocker fileBlock(m_soundPlayType);
    m_alarmSound->clear();
    m_alarmSound->addItem(tr("OFF"));
    const bool beepOn = beep && b.Beep != 0;
    if (beep)
        m_alarmSound->addItem(tr("Beep"));
    bool voiceOn = false;
    // Without a list the sound file combo holds nothing of an earlier
    // device, and a save keeps the stored voice id.
    m_soundPlayType->clear();
    m_voiceIdShown = false;
    if (flag && entries > 0) {
        m_alarmSound->addItem(tr("Voice"));
        voiceOn = b.Voice != 0;
        int chosen = -1;
        for (int i = 0; i < entries; ++i) {
            const Tesra_AlarmVoice &entry = list.Entries[i];
            m_soundPlayType->addItem(
                QString::fromLocal8Bit(entry.Name, int(strnlen(entry.Name, TESRA_ALARM_VOICE_NAME))), int(entry.Id));
            if (entry.Id == b.VoiceId)
                chosen = i;
        }
        m_voiceIdShown = chosen >= 0;
        m_soundPlayType->setCurrentIndex(chosen >= 0 ? chosen : 0);
    } else {
        setSoundRowVisible(false);
    }

    if (beepOn)
        m_alarmSound->setCurrentIndex(1);
    else if (voiceOn)
        m_alarmSound->setCurrentIndex(m_alarmSound->count() - 1);
    else
        m_alarmSound->setCurrentIndex(0);
    onAlarmSoundSelected(m_alarmSound->currentIndex());

    m_soundShown = beep || flag;
    m_alarmSoundLabel->setVisible(m_soundShown);
    m_alarmSound->setVisible(m_soundShown);
}

void CFaceMotionDetectConfig::onEnableCheckStatusChanged(int state)
{
    const bool enabled = state == Qt::Checked;
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_enable || w == m_ok || w == m_cancel || w == m_apply || w == overlay())
            continue;
        w->setEnabled(enabled);
    }
    const bool voice = enabled && voiceChosen(m_alarmSound->currentIndex());
    m_soundPlayTypeLabel->setEnabled(voice);
    m_soundPlayType->setEnabled(voice);
    m_setSound->setEnabled(voice);
}

void CFaceMotionDetectConfig::onAlarmSoundSelected(int index)
{
    if (!voiceChosen(index)) {
        setSoundRowVisible(false);
        return;
    }
    m_soundPlayTypeLabel->setEnabled(true);
    m_soundPlayType->setEnabled(true);
    m_setSound->setEnabled(true);
    m_soundPlayTypeLabel->show();
    m_soundPlayType->show();
    onSoundPlayTypeChanged(m_soundPlayType->currentIndex());
}

void CFaceMotionDetectConfig::onSoundPlayTypeChanged(int nIndex)
{
    m_setSound->setVisible(nIndex >= 0 && isCustomVoice(m_soundPlayType->itemData(nIndex).toInt()));
}

void CFaceMotionDetectConfig::on_btnSetSound_clicked()
{
    if (!m_soundDialog)
        m_soundDialog = new CSetSoundPlayType(nullptr);
    m_soundDialog->setDeviceChannel(g_configLogin, m_channel, g_configDeviceType == 2);
    runDialog(m_soundDialog);
}

void CFaceMotionDetectConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    FACEMOTION_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    Tesra_AlarmLinkage &b = r.Linkage;
    r.Enable = m_enable->isChecked() ? 1 : 0;

    // This record has no snapshot row: the helper's hidden grid must not
    // rewrite its mask or on byte.
    uint8_t snapMask[sizeof b.SnapChannels];
    std::memcpy(snapMask, b.SnapChannels, sizeof snapMask);
    const uint8_t snapOn = b.SnapOn;
    m_linkage->saveRest();
    std::memcpy(b.SnapChannels, snapMask, sizeof snapMask);
    b.SnapOn = snapOn;

    // With neither a beep nor voices offered the sound bytes go back as read.
    if (m_soundShown) {
        const int s = m_alarmSound->currentIndex();
        const int shownId = m_soundPlayType->currentIndex() >= 0 ? m_soundPlayType->currentData().toInt() : 0;
        const int32_t id = m_voiceIdShown ? shownId : b.VoiceId;
        const bool flag = voiceFlag();
        if (voiceChosen(s)) {
            b.Beep = 0;
            b.Voice = 1;
            b.VoiceId = id;
        } else {
            b.Beep = s == 1 && beepOffered() ? 1 : 0;
            if (flag) {
                b.Voice = 0;
                b.VoiceId = id;
            }
        }
    }
    CConfigPageBase::onSaveConfig();
}

void CFaceMotionDetectConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CFaceMotionDetectConfig::onApply()
{
    onSaveConfig();
}
