#include "CVDBlindDetect.h"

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

static_assert(sizeof(SHELTER_ALARM_CONFIG_INFO) == CVDBlindDetect::kLength, "the camera masking record is 33800 bytes");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity) == 0x18, "sensitivity at 0x18");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage) == 0x1C, "linkage at 0x1C");

namespace {

int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

AlarmLinkageNames blindNames()
{
    AlarmLinkageNames names;
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    return names;
}

AlarmLinkageRules blindRules()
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

CVDBlindDetect::CVDBlindDetect(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDBlindDetect"));
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, blindNames(), blindRules());
    setConfigBuffer(kConfigId, &m_record, kLength);

    m_sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    connect(m_sensitivity, &QComboBox::activated, this, [this] { m_levelShown = true; });
    m_linkage->bind(&m_record->Linkage);
    connect(m_linkage, &CAlarmLinkagePanel::updateConfigByChannelChanged, this,
        &CVDBlindDetect::updateConfigByChannelChanged);
}

void CVDBlindDetect::buildForm()
{
    setWindowTitle(QStringLiteral("CVDBlindDetect"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaled(40), scaled(20), scaled(40), scaled(20));
    grid->setHorizontalSpacing(scaled(15));
    grid->setVerticalSpacing(scaled(8));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_3"));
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

    auto *sensitivityLabel = new QLabel(tr("Sensitivity"), this);
    sensitivityLabel->setObjectName(QStringLiteral("label"));
    sensitivityLabel->setMinimumWidth(scaled(100));
    sensitivityLabel->setFixedHeight(scaled(22));
    m_sensitivity = new QComboBox(this);
    m_sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    m_sensitivity->setFixedSize(scaled(130), scaled(22));
    grid->addWidget(sensitivityLabel, 2, 0);
    grid->addWidget(m_sensitivity, 2, 1, Qt::AlignLeft);

    const int next = CAlarmLinkagePanel::buildForm(this, grid, 3, blindNames());
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), next, 0);
    grid->setColumnStretch(3, 1);
}

void CVDBlindDetect::setChildrenEnabled(bool enabled)
{
    m_linkage->setChildrenEnabled(enabled);
}

void CVDBlindDetect::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (cmd != kConfigId || device != g_configLogin || channel != g_configChannel)
        return;
    qCDebug(lcVistrelDevConfig) << "update CVDBlindDetect";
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
    m_levelShown = m_record->Sensitivity >= 1 && m_record->Sensitivity <= 6;
    m_sensitivity->setCurrentIndex(m_levelShown ? m_record->Sensitivity - 1 : -1);
    m_linkage->fill(inputs);

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CVDBlindDetect::onSaveConfig()
{
    // While a read or save is out the buffer belongs to it: the widgets may
    // still show the previous record.
    if (isWaiting())
        return;
    m_record->Enable = m_enable->isChecked() ? 1 : 0;
    if (m_levelShown)
        m_record->Sensitivity = m_sensitivity->currentIndex() + 1;
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

void CVDBlindDetect::onChannelNoChanged(int index)
{
    m_linkage->onChannelNoChanged(index);
}

void CVDBlindDetect::onPTZActivitionChannelSelected(int index)
{
    m_linkage->onPTZActivitionChannelSelected(index);
}

void CVDBlindDetect::onPTZActiveOprSelected(int action)
{
    m_linkage->onPTZActiveOprSelected(action);
}

void CVDBlindDetect::onPTZActivitionParamEdit(const QString &text)
{
    m_linkage->onPTZActivitionParamEdit(text);
}

void CVDBlindDetect::onBtnPeriodSetting()
{
    m_linkage->onBtnPeriodSetting();
}

void CVDBlindDetect::onEnableCheckStatusChanged(int state)
{
    m_linkage->onEnableCheckStatusChanged(state);
}

void CVDBlindDetect::onGetAlarmPeriod()
{
    m_linkage->onGetAlarmPeriod();
}

void CVDBlindDetect::onAlarmSoundSelected(int index)
{
    m_linkage->onAlarmSoundSelected(index);
}

void CVDBlindDetect::onSoundPlayTypeChanged(int index)
{
    m_linkage->onSoundPlayTypeChanged(index);
}

void CVDBlindDetect::on_btnSetSound_clicked()
{
    m_linkage->onBtnSetSoundClicked();
}
