/*
 * Shows and edits the device's domain server settings through one record buffer. The constructor
 * builds the rows from a table and registers the buffer; onUpdateConfig fills the widgets from it,
 * and onSaveConfig writes them back before calling the base class. The check box decides whether
 * four of the five edits can be used, through onStateChanged.
 */
#include "CNetDomainServerSetConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

CNetDomainServerSetConfig::CNetDomainServerSetConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetDomainServerSetConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 0);

    const struct
    {
        // Marked for translation only; the loop calls tr() on it while building the row.
        const char *text;
        const char *label;
        const char *name;
        // Points at the member to fill, so each new edit lands in its own field of the page.
        QLineEdit **edit;
    } rows[] = {
        { QT_TR_NOOP("Server Name"), "labelServerName", "lineEditServerName", &m_serverName },
        { QT_TR_NOOP("Server Port"), "labelHostPort", "lineEditHostPort", &m_port },
        { QT_TR_NOOP("Heart"), "labelHeart", "lineEdit_3", &m_heart },
        { QT_TR_NOOP("UserName"), "labelUserName", "lineEditUserName", &m_userName },
        { QT_TR_NOOP("Password"), "labelPassword", "lineEditPassword", &m_password },
    };
    // The check box occupies row 0; the five rows end at 5, leaving row 6 for the vertical spacer.
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.label));
        *r.edit = new QLineEdit(this);
        (*r.edit)->setObjectName(QLatin1String(r.name));
        setScaledFixedSize(*r.edit, 150, 22);
        grid->addWidget(label, row, 0);
        grid->addWidget(*r.edit, row, 1);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // No field of the record carries the heartbeat.
    m_heart->setReadOnly(true);
    // Never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    // Loading relies on this connection as well: setChecked reaches the edits through it.
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetDomainServerSetConfig::onStateChanged);
}

// Leaves out the heartbeat edit, which is read-only whatever the switch says.
void CNetDomainServerSetConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QLineEdit *edit : { m_serverName, m_port, m_userName, m_password })
        edit->setEnabled(on);
}

void CNetDomainServerSetConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update NetDomainServerSetConfig";
    // Comes before setChecked, so that a change of the switch has the last word on the four edits.
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    // Reads m_record, the registered buffer, not the record argument.
    m_serverName->setText(readText(m_record, kServerName, kTextWidth));
    m_userName->setText(readText(m_record, kUserName, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// Stores every field whether the switch is on or off, so turning the service off keeps the server
// and account details in the record.
void CNetDomainServerSetConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // The edits set no length limit of their own; the cut happens here. A 70-character ASCII name
    // keeps its first 63 characters, the 64th byte being the NUL.
    writeTextTerminated(m_record, kServerName, kTextWidth, m_serverName->text());
    writeTextTerminated(m_record, kUserName, kTextWidth, m_userName->text());
    writeTextTerminated(m_record, kPassword, kTextWidth, m_password->text());
    // The port sits at 72, right after the server name (8 + 64), and its four bytes end where the
    // user name starts at 76.
    writeI32(m_record, kPort, textToInt(m_port->text()));
    CNetPageBase::onSaveConfig();
}
