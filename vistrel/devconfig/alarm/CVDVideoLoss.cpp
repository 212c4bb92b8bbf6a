#include "CVDVideoLoss.h"

#include "CAlarmLinkagePanel.h"
#include "core/CMainIni.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <cstddef>

static_assert(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO) == CVDVideoLoss::kLength, "the video loss record is 33796 bytes");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage) == 0x18, "linkage at 0x18");

namespace {

int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

AlarmLinkageNames lossNames()
{
    AlarmLinkageNames names;
    names.channelLabel = QStringLiteral("label_2");
    names.recordSeconds = QStringLiteral("labelSecondRecord");
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    names.periodLabel = QStringLiteral("label");
    names.periodButton = QStringLiteral("toolButtoPeriodSetting");
    names.setSoundPushButton = true;
    return names;
}

AlarmLinkageRules lossRules()
{
    AlarmLinkageRules rules;
    rules.alarmLightsOnType2 = false;
    rules.voiceNeedsEntries = false;
    rules.fillEnablesVoiceByCheck = false;
    rules.voiceChoiceFollowsCheck = false;
    rules.allIndexesFirstChannel = false;
    return rules;
}

} // namespace

CVDVideoLoss::CVDVideoLoss(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDVideoLoss"));
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, lossNames(), lossRules());
    setConfigBuffer(kConfigId, &m_record, kLength);

    m_linkage->bind(&m_record->Linkage);
    connect(m_linkage, &CAlarmLinkagePanel::updateConfigByChannelChanged, this,
        &CVDVideoLoss::updateConfigByChannelChanged);
}

void CVDVideoLoss::buildForm()
{
    setWindowTitle(QStringLiteral("CVDVideoLoss"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaled(40), scaled(20), scaled(40), scaled(20));
    grid->setHorizontalSpacing(scaled(15));
    grid->setVerticalSpacing(scaled(8));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_2"));
    channelLabel->setMinimumWidth(scaled(100));
    channelLabel->setFixedHeight(scaled(22));
    auto *channel = new QComboBox(this);
    channel->setObjectName(QStringLiteral("comboBoxCho"));
    channel->setFixedSize(scaled(80), scaled(22));
    grid->addWidget(channelLabel, 0, 0);
    grid->addWidget(channel, 0, 1, Qt::AlignLeft);

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaled(22));
    grid->addWidget(m_enable, 1, 0, 1, 2);

    const int next = CAlarmLinkagePanel::buildForm(this, grid, 2, lossNames());
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), next, 0);
    grid->setColumnStretch(3, 1);
}

void CVDVideoLoss::setChildrenEnabled(bool enabled)
{
    m_linkage->setChildrenEnabled(enabled);
}

void CVDVideoLoss::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (cmd != kConfigId || device != g_configLogin || channel != g_configChannel)
        return;
    qCDebug(lcVistrelDevConfig) << "update VDVideoLoss";
    const int channels = m_record->ChannelCount + m_record->ChannelCount2;
    AlarmLinkageInputs inputs;
    inputs.phoneReport = m_record->PhoneReportSupported != 0;
    inputs.record = m_record->RecordSupported != 0;
    inputs.snapshot = m_record->SnapSupported != 0;
    inputs.ftp = m_record->FtpSupported != 0;
    inputs.ptz = m_record->PtzSupported != 0;
    inputs.log = m_record->LogSupported != 0;
    inputs.voiceType2 = m_record->VoiceSupportedType2 != 0;
    inputs.voiceOther = m_record->VoiceSupported != 0;
    inputs.channels = channels;
    inputs.outputs = m_record->AlarmOutCount;
    inputs.voicesType2 = &m_record->VoicesType2;
    inputs.voicesOther = &m_record->Voices;
    m_linkage->setInputs(inputs);

    setChildrenEnabled(valid != 0);
    onEnableCheckStatusChanged(m_record->Enable ? Qt::Checked : Qt::Unchecked);
    m_linkage->fillChannels(device, channels);
    m_enable->setChecked(m_record->Enable != 0);
    m_linkage->fill(inputs);

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CVDVideoLoss::onSaveConfig()
{
    // While a read or save is out the buffer belongs to it: the widgets may
    // still show the previous record.
    if (isWaiting())
        return;
    m_record->Enable = m_enable->isChecked() ? 1 : 0;
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

void CVDVideoLoss::onChannelNoChanged(int index)
{
    m_linkage->onChannelNoChanged(index);
}

void CVDVideoLoss::onPTZActivitionChannelSelected(int index)
{
    m_linkage->onPTZActivitionChannelSelected(index);
}

void CVDVideoLoss::onPTZActiveOprSelected(int action)
{
    m_linkage->onPTZActiveOprSelected(action);
}

void CVDVideoLoss::onPTZActivitionParamEdit(const QString &text)
{
    m_linkage->onPTZActivitionParamEdit(text);
}

void CVDVideoLoss::onBtnPeriodSetting()
{
    m_linkage->onBtnPeriodSetting();
}

void CVDVideoLoss::onEnableCheckStatusChanged(int state)
{
    m_linkage->onEnableCheckStatusChanged(state);
}

void CVDVideoLoss::onGetAlarmPeriod()
{
    m_linkage->onGetAlarmPeriod();
}

void CVDVideoLoss::onAlarmSoundSelected(int index)
{
    m_linkage->onAlarmSoundSelected(index);
}

void CVDVideoLoss::onSoundPlayTypeChanged(int index)
{
    m_linkage->onSoundPlayTypeChanged(index);
}

void CVDVideoLoss::on_btnSetSound_clicked()
{
    m_linkage->onBtnSetSoundClicked();
}
