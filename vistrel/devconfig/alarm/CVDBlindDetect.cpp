/*
 * Edits one fixed-size record with an enable flag, a sensitivity level and a linkage block. The
 * base class gets the address of m_record and the expected length; onUpdateConfig copies the
 * record into the widgets, and onSaveConfig writes the widgets back before handing over to the
 * base class. The linkage block is left to CAlarmLinkagePanel, which is bound to its place inside
 * the record.
 */
#include "CVDBlindDetect.h"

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

// The record is handled as a block of fixed length, so a change in the struct's layout has to stop
// the build instead of shifting fields unnoticed.
static_assert(sizeof(SHELTER_ALARM_CONFIG_INFO) == CVDBlindDetect::kLength, "the camera masking record is 33800 bytes");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity) == 0x18, "sensitivity at 0x18");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage) == 0x1C, "linkage at 0x1C");

namespace {

// Used both for building the rows and for constructing the panel, so the two agree on the widget
// names. Only one name is set here; the others keep their defaults.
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
    // The order counts: the form has to exist before the panel is made on it, and setConfigBuffer
    // gets &m_record before m_record is dereferenced for bind().
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, blindNames(), blindRules());
    setConfigBuffer(kConfigId, &m_record, kLength);

    m_sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    // The activated signal comes from a user's choice, not from setCurrentIndex, so filling the
    // page does not set the flag.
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
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(8));

    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_3"));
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

    auto *sensitivityLabel = new QLabel(tr("Sensitivity"), this);
    sensitivityLabel->setObjectName(QStringLiteral("label"));
    sensitivityLabel->setMinimumWidth(scaledPixels(100));
    sensitivityLabel->setFixedHeight(scaledPixels(22));
    m_sensitivity = new QComboBox(this);
    m_sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    m_sensitivity->setFixedSize(scaledPixels(130), scaledPixels(22));
    grid->addWidget(sensitivityLabel, 2, 0);
    grid->addWidget(m_sensitivity, 2, 1, Qt::AlignLeft);

    // The linkage rows start at row 3; the returned row takes the expanding spacer, which keeps
    // the rows above it at the top.
    const int next = CAlarmLinkagePanel::buildForm(this, grid, 3, blindNames());
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), next, 0);
    grid->setColumnStretch(3, 1);
}

void CVDBlindDetect::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update CVDBlindDetect";
    const AlarmLinkageInputs inputs = voiceLinkageInputsOf(*m_record);
    m_linkage->setInputs(inputs);

    m_linkage->setChildrenEnabled(valid != 0);
    m_linkage->onEnableCheckStatusChanged(m_record->Enable ? Qt::Checked : Qt::Unchecked);
    m_linkage->fillChannels(device, inputs.channels);
    m_enable->setChecked(m_record->Enable != 0);
    // Levels 1 to 6 map to entries 0 to 5, so 3 shows as Middle. Another value, such as 0, leaves
    // the box blank, and the cleared flag keeps a save from overwriting it until the user picks a
    // level.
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
    // If readBack() returns false, nothing is handed to the base class, though Enable and
    // Sensitivity are already written into the record.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}
