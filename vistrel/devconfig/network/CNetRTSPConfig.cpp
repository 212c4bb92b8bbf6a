/*
 * Edits a switch and a port inside a record that also holds the ports they are compared with.
 * Loading copies both from m_record into the widgets. Saving writes them back to m_record first,
 * because the conflict test reads that record, and goes on to the base class save only when the
 * test passes.
 */
#include "CNetRTSPConfig.h"

#include "NetCommonRecord.h"
#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;
namespace R = NetCommonRecord;

CNetRTSPConfig::CNetRTSPConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetRTSPConfig")
{
    auto *grid = new QGridLayout(this);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedHeight(m_enable, 22);
    grid->addWidget(m_enable, 1, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0), 2, 0);
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditPort"));
    setScaledFixedSize(m_port, 100, 22);
    grid->addWidget(new QLabel(tr("Port"), this), 3, 0);
    grid->addWidget(m_port, 3, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    scalePageGrid(grid);

    m_port->setValidator(new QIntValidator(1, 65535, this));
    setConfigBuffer(R::kRtspConfigId, &m_record, R::kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetRTSPConfig::onCheckEnabledChanged);
    connect(m_port, &QLineEdit::cursorPositionChanged, this, &CNetRTSPConfig::onPortChanged);
}

void CNetRTSPConfig::onCheckEnabledChanged(int state)
{
    m_port->setEnabled(state != 0);
}

// Runs on cursor moves, which typing and setText can both cause. An empty text converts to 0 and
// becomes 1, while 70000 becomes 65535. The setText in here may call the slot again, but the value
// is then in range and the second call changes nothing.
void CNetRTSPConfig::onPortChanged(int, int)
{
    const qint64 value = m_port->text().toLongLong();
    if (value <= 0)
        m_port->setText(QStringLiteral("1"));
    else if (value > 65535)
        m_port->setText(QStringLiteral("65535"));
}

void CNetRTSPConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update RTSP Config";
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, R::kRtspEnable);
    m_enable->setChecked(on);
    m_port->setEnabled(on);
    // Filling the edit can move its cursor and so run onPortChanged: a stored 0 may then show as
    // 1.
    m_port->setText(numberText(readI32(m_record, R::kRtspPort)));
    m_port->setEnabled(on);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetRTSPConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, R::kRtspEnable, m_enable->isChecked());
    writeU32(m_record, R::kRtspPort, textToUInt(m_port->text()));
    // On a refusal the new switch and port stay in m_record, but the base class save is not
    // reached.
    if (!checkPortConflict())
        return;
    CNetPageBase::onSaveConfig();
}

// Judges the port in m_record, not the text in the edit, so a caller has to store the edit first.
// An empty string means no conflict; any other is the message to show.
bool CNetRTSPConfig::checkPortConflict()
{
    const QString conflict = R::portConflict(m_record, "CNetRTSPConfig");
    if (conflict.isEmpty())
        return true;
    refuse(conflict);
    return false;
}
