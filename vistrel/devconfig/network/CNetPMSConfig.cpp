/*
 * Offers one visible switch for the service and keeps the rest of the record's editors hidden. The
 * switch is loaded from m_record in onUpdateConfig and written back in onSaveConfig, so the other
 * bytes pass through untouched. Clearing the count runs on a separate path: onbtnClear emits a
 * small record of its own, and onUpdateNetPMSClearPhoneInfoNum takes the result and brings
 * m_record and the label into line.
 */
#include "CNetPMSConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

using namespace NetConfigFields;

namespace {

// The flag sits at byte 4 of this record, not at byte 0 as on the mobile, NTP and PPPoE pages.
constexpr int kEnable = 4;

} // namespace

CNetPMSConfig::CNetPMSConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetPMSConfig")
{
    setWindowTitle(QStringLiteral("CNetPMSConfig"));
    auto *grid = new QGridLayout(this);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 110, 22);
    grid->addWidget(m_enable, 0, 0);

    auto *serverLabel = new QLabel(tr("Server Address"), this);
    serverLabel->setObjectName(QStringLiteral("labelServerName"));
    auto *server = new QLineEdit(this);
    server->setObjectName(QStringLiteral("lineEditServerName"));
    setScaledFixedSize(server, 150, 22);
    grid->addWidget(serverLabel, 1, 0);
    grid->addWidget(server, 1, 1, 1, 2);
    auto *portLabel = new QLabel(tr("Server Port"), this);
    portLabel->setObjectName(QStringLiteral("labelHostPort"));
    auto *port = new QLineEdit(this);
    port->setObjectName(QStringLiteral("lineEditHostPort"));
    port->setValidator(new QIntValidator(1, 65535, this));
    setScaledFixedSize(port, 150, 22);
    grid->addWidget(portLabel, 2, 0);
    grid->addWidget(port, 2, 1, 1, 2);
    auto *boxLabel = new QLabel(tr("BoxID"), this);
    boxLabel->setObjectName(QStringLiteral("labelBoxID"));
    grid->addWidget(boxLabel, 3, 0);
    m_maxSub = new QLabel(QStringLiteral("MaxSub"), this);
    m_maxSub->setObjectName(QStringLiteral("labelMaxSub"));
    grid->addWidget(m_maxSub, 4, 0, 1, 2);
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("toolButtonClear"));
    clear->setText(tr("Clear"));
    setScaledFixedSize(clear, 75, 25);
    grid->addWidget(clear, 4, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 3);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPMSConfig::onstateChanged);
    // An explicit hide keeps these widgets out of sight when the page itself is shown, and
    // setChildWidgetsEnabled changes only their enabled state. The casts give the braced list one
    // element type, which the loop needs to deduce it.
    for (QWidget *w : { static_cast<QWidget *>(boxLabel), static_cast<QWidget *>(serverLabel),
             static_cast<QWidget *>(portLabel), static_cast<QWidget *>(m_maxSub), static_cast<QWidget *>(port),
             static_cast<QWidget *>(server), static_cast<QWidget *>(clear) })
        w->hide();
}

// No visible widget depends on the switch, so a change has nothing to gate.
void CNetPMSConfig::onstateChanged(int) { }

void CNetPMSConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update NetPMSConfig";
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetPMSConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // The single field this page writes on a save; the hidden editors are not read, so their empty
    // texts never reach the record.
    writeFlag(m_record, kEnable, m_enable->isChecked());
    CNetPageBase::onSaveConfig();
}

void CNetPMSConfig::onbtnClear()
{
    // The receiver gets a non-const pointer to this member, so the value is set again before each
    // emit. The length passed is 4, the size of an int32_t.
    m_clear = 0;
    Q_EMIT emitclearPhoneInfoNum(kClearId, reinterpret_cast<char *>(&m_clear), int(sizeof m_clear));
}

void CNetPMSConfig::onUpdateNetPMSClearPhoneInfoNum(int result)
{
    // A result below 1 counts as a failure and leaves both the record and the label alone.
    if (result < 1)
        return;
    // Without this, the next save would send the old count back with the rest of the record. The
    // field is the record's last: 228 plus 4 bytes gives 232.
    writeI32(m_record, kCount, 0);
    m_maxSub->setText(QStringLiteral("%1 %2").arg(tr("MaxSub")).arg(0));
}
