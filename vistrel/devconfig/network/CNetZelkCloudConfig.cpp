/*
 * Shows and saves two values of the cloud record, a switch and an MTU, the MTU being editable only
 * while the switch is on. A load reads both from m_record and a save writes both back; each then
 * goes on to the base class, which carries the shared part.
 */
#include "CNetZelkCloudConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

constexpr int kEnable = 0;
// A 32-bit number, read as signed and written as unsigned over the same four bytes.
constexpr int kMtu = 4;

} // namespace

CNetZelkCloudConfig::CNetZelkCloudConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetZelkCloudConfig")
{
    // The form's status row, QR-code panes and protocol switches are never
    // shown, filled or read: they are not built.
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnabe"));
    grid->addWidget(m_enable, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    auto *mtuLabel = new QLabel(QStringLiteral("MTU"), this);
    mtuLabel->setObjectName(QStringLiteral("label"));
    setScaledFixedSize(mtuLabel, 60, 22);
    m_mtu = new QLineEdit(this);
    m_mtu->setObjectName(QStringLiteral("lineEditMTU"));
    m_mtu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_mtu->setContextMenuPolicy(Qt::NoContextMenu);
    // Typing is blocked only where no valid number could follow: "12" may stand, as it can still
    // grow to 1200.
    m_mtu->setValidator(new QIntValidator(1000, 1400, this));
    setScaledFixedSize(m_mtu, 150, 22);
    auto *bytes = new QLabel(tr("Bytes"), this);
    bytes->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(mtuLabel, 1, 0);
    grid->addWidget(m_mtu, 1, 1);
    grid->addWidget(bytes, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetZelkCloudConfig::onCheckEnabledChanged);
}

// Locks the MTU field but keeps its text, so a save with the switch off still stores that number.
void CNetZelkCloudConfig::onCheckEnabledChanged(int state)
{
    m_mtu->setEnabled(state != 0);
}

void CNetZelkCloudConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update Zelk Cloud Config";
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    // Set directly because setChecked sends no signal when the value is unchanged, while the line
    // that enables the child widgets may just have opened the field.
    m_mtu->setEnabled(on);
    m_mtu->setText(numberText(readI32(m_record, kMtu)));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetZelkCloudConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeU32(m_record, kMtu, textToUInt(m_mtu->text()));
    CNetPageBase::onSaveConfig();
}
