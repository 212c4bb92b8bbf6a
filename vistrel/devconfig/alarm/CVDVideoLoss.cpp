/*
 * Shows a video loss record as an enable box plus the shared linkage panel, and writes both back
 * into the same record. The constructor builds the form, attaches the panel to it and binds the
 * panel to the record's linkage block. A read then fills the widgets through onUpdateConfig;
 * onSaveConfig does the reverse and hands over to the base class. Unlike the motion page it keeps
 * no copy of the last record, so each accepted update refills the form.
 */
#include "CVDVideoLoss.h"

#include "CAlarmLinkagePanel.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <cstddef>

// The buffer is registered with kLength bytes but accessed through the struct, so the two sizes
// must agree.
static_assert(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO) == CVDVideoLoss::kLength, "the video loss record is 33796 bytes");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage) == 0x18, "linkage at 0x18");

namespace {

// Used twice, by buildForm to name the widgets and by the panel's constructor. Both must get the
// same strings, spelling included, so change a name only here.
AlarmLinkageNames lossNames()
{
    AlarmLinkageNames names;
    names.recordSeconds = QStringLiteral("labelSecondRecord");
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    names.periodLabel = QStringLiteral("label");
    names.periodButton = QStringLiteral("toolButtoPeriodSetting");
    names.setSoundPushButton = true;
    return names;
}

// Turns off five of the panel's rules for this page; a rule not set here keeps the default of
// AlarmLinkageRules.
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
    // The form comes before the panel, which is given names instead of widgets, and
    // setConfigBuffer comes before bind, which needs the address inside m_record.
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
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(8));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_2"));
    channelLabel->setMinimumWidth(scaledPixels(100));
    channelLabel->setFixedHeight(scaledPixels(22));
    auto *channel = new QComboBox(this);
    channel->setObjectName(QStringLiteral("comboBoxCho"));
    channel->setFixedSize(scaledPixels(80), scaledPixels(22));
    grid->addWidget(channelLabel, 0, 0);
    grid->addWidget(channel, 0, 1, Qt::AlignLeft);

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, 1, 0, 1, 2);

    // The linkage rows start at row 2, below channel and enable. The returned row takes the
    // spacer, which absorbs spare height and keeps the form at the top.
    const int next = CAlarmLinkagePanel::buildForm(this, grid, 2, lossNames());
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), next, 0);
    grid->setColumnStretch(3, 1);
}

void CVDVideoLoss::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update VDVideoLoss";
    const AlarmLinkageInputs inputs = voiceLinkageInputsOf(*m_record);
    m_linkage->setInputs(inputs);

    // The page-wide state is set first and the enable rule after it, so the rule has the last
    // word. It is called directly because setChecked emits no signal when the box keeps its value.
    m_linkage->setChildrenEnabled(valid != 0);
    m_linkage->onEnableCheckStatusChanged(m_record->Enable ? Qt::Checked : Qt::Unchecked);
    m_linkage->fillChannels(device, inputs.channels);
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
    // If the panel refuses its input, the save stops before the base class is reached.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}
