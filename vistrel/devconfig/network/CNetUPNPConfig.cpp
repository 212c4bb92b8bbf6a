/*
 * Shows the port mapping switch with three read-only port fields and a fixed hint. onUpdateConfig
 * reads two flags, on and up, and shows the ports from the record only when both are set,
 * otherwise 0. The fields are enabled along with the switch, both on a load and when the user
 * toggles it. onSaveConfig changes the switch flag alone, so the zeros shown never reach the
 * record.
 */
#include "CNetUPNPConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextBrowser>

using namespace NetConfigFields;

namespace {

// Offsets into the 16-byte record: two flags in neighbouring bytes, then three 32-bit ports from
// byte 4, the last one ending at byte 16.
constexpr int kEnable = 0;
constexpr int kState = 1;
constexpr int kHttpPort = 4;
constexpr int kTcpPort = 8;
constexpr int kMobilePort = 12;

} // namespace

CNetUPNPConfig::CNetUPNPConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetUPNPConfig")
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableUPNP"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 0);

    // Each entry points at the member that receives its editor, so the loop sets all three. They
    // take rows 1 to 3, and the tip below is placed at fixed row 4.
    const struct
    {
        const char *text;
        const char *label;
        const char *name;
        QLineEdit **edit;
    } ports[] = {
        { QT_TR_NOOP("Http Port"), "labelHttpPort", "lineEditHttpPort", &m_httpPort },
        { QT_TR_NOOP("Tcp Port"), "labelTcpPort", "lineEditTcpPort", &m_tcpPort },
        { QT_TR_NOOP("Mobile Port"), "labelMobilePort", "lineEditMobilePort", &m_mobilePort },
    };
    int row = 1;
    for (const auto &p : ports) {
        auto *label = new QLabel(tr(p.text), this);
        label->setObjectName(QLatin1String(p.label));
        *p.edit = new QLineEdit(this);
        (*p.edit)->setObjectName(QLatin1String(p.name));
        (*p.edit)->setReadOnly(true);
        (*p.edit)->setContextMenuPolicy(Qt::NoContextMenu);
        setScaledFixedSize(*p.edit, 150, 22);
        grid->addWidget(label, row, 0);
        grid->addWidget(*p.edit, row, 1);
        ++row;
    }
    auto *tipLabel = new QLabel(tr("UPNP Tip"), this);
    tipLabel->setObjectName(QStringLiteral("labelUPNPTip"));
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tip = new QTextBrowser(this);
    m_tip->setObjectName(QStringLiteral("textBrowser"));
    setScaledFixedSize(m_tip, 260, 200);
    // The skin colours texts for a dark page; a text browser's own base would
    // be white behind them.
    m_tip->setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;}"));
    grid->addWidget(tipLabel, 4, 0);
    grid->addWidget(m_tip, 4, 1, 2, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);

    outer->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(20), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(10));
    grid->setVerticalSpacing(scaledPixels(10));

    setConfigBuffer(kConfigId, &m_record, kLength);
    m_tip->setPlainText(tr("Make sure UPNP is running on rounter,before using this."));
    // The new box is unchecked and emits no change for it, so the ports are disabled here to
    // match.
    setPortsEnabled(false);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetUPNPConfig::onCheckEnableStateChanged);
}

void CNetUPNPConfig::setPortsEnabled(bool enabled)
{
    m_httpPort->setEnabled(enabled);
    m_tcpPort->setEnabled(enabled);
    m_mobilePort->setEnabled(enabled);
}

void CNetUPNPConfig::onCheckEnableStateChanged(int state)
{
    setPortsEnabled(state != 0);
}

void CNetUPNPConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateUPNPConfig";
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    // Called directly because setChecked emits nothing when the state stays the same. After a
    // second answer with the switch off, setChildWidgetsEnabled would otherwise leave the port
    // fields enabled.
    setPortsEnabled(on);
    // With the switch on but the state flag clear, a stored HTTP port of 80 is shown as 0. The
    // record itself keeps the 80.
    const bool up = on && readFlag(m_record, kState);
    m_httpPort->setText(up ? numberText(readI32(m_record, kHttpPort)) : QStringLiteral("0"));
    m_tcpPort->setText(up ? numberText(readI32(m_record, kTcpPort)) : QStringLiteral("0"));
    m_mobilePort->setText(up ? numberText(readI32(m_record, kMobilePort)) : QStringLiteral("0"));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetUPNPConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // The state flag and the ports stay in the record as read, whatever the fields show.
    writeFlag(m_record, kEnable, m_enable->isChecked());
    CNetPageBase::onSaveConfig();
}
