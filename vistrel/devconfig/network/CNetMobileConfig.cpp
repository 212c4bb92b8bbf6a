/*
 * Builds a page with a check box and a port editor and moves their values to and from the device's
 * record. Data comes in through onUpdateConfig, which fills both widgets from m_record, and goes
 * out through onSaveConfig, which writes them into the same buffer before handing over to the base
 * class. In between, the check box gates the port editor through onstateChanged.
 */
#include "CNetMobileConfig.h"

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

// Byte offsets into m_record, as the read and write helpers take them.
constexpr int kEnable = 0;
constexpr int kPort = 72;

} // namespace

CNetMobileConfig::CNetMobileConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetMobileConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableMobile"));
    setScaledFixedSize(m_enable, 80, 22);
    grid->addWidget(m_enable, 0, 0);
    auto *label = new QLabel(tr("Port"), this);
    label->setObjectName(QStringLiteral("label_2"));
    setScaledFixedSize(label, 80, 22);
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditHostPort"));
    m_port->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_port, 150, 22);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // The validator limits what is typed; text set by onUpdateConfig is not held to this range.
    m_port->setValidator(new QIntValidator(1, 65535, this));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetMobileConfig::onstateChanged);
}

void CNetMobileConfig::onstateChanged(int)
{
    m_port->setEnabled(m_enable->isChecked());
}

void CNetMobileConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateMobileConfig";
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    // Has to follow the blanket enable above, which reaches the port editor too. setChecked emits
    // stateChanged only on a change, so with the box already off and the record off, the slot
    // would not run and the port would stay enabled.
    m_port->setEnabled(m_enable->isChecked());
    m_port->setText(numberText(readI32(m_record, kPort)));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetMobileConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeI32(m_record, kPort, textToInt(m_port->text()));
    CNetPageBase::onSaveConfig();
}
