/*
 * Edits several alarm center entries of one record through a single set of fields, with a list
 * choosing the entry on show. An update fills the list and shows its first entry; choosing another
 * first stores the fields into the entry being left, then loads the new one. A save therefore has
 * only the entry on show left to store. m_shown holds the list position the fields belong to and
 * has to change together with them, or edits would land in the wrong entry.
 */
#include "CNetAlarmCenterConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

// An entry whose name is exactly this text is left out of the list, so list positions and entry
// numbers can differ.
const char kNotOffered[] = "NONE";

} // namespace

CNetAlarmCenterConfig::CNetAlarmCenterConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetAlarmCenterConfig")
{
    setWindowTitle(QStringLiteral("CNetAlarmCenterConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *typeLabel = new QLabel(tr("Type"), this);
    typeLabel->setObjectName(QStringLiteral("labelProtoType"));
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("comboBoxProtoType"));
    setScaledFixedSize(m_protocol, 170, 22);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableAlarmCenter"));
    setScaledFixedSize(m_enable, 80, 22);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_protocol, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);

    auto *serverLabel = new QLabel(tr("Server Address"), this);
    serverLabel->setObjectName(QStringLiteral("labelServerName"));
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("lineEditServerName"));
    m_server->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_server, 170, 22);
    grid->addWidget(serverLabel, 2, 0);
    grid->addWidget(m_server, 2, 1);

    auto *portLabel = new QLabel(tr("Server Port"), this);
    portLabel->setObjectName(QStringLiteral("labelFtpHostPort"));
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditFtpHostPort"));
    m_port->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_port, 170, 22);
    grid->addWidget(portLabel, 3, 0);
    grid->addWidget(m_port, 3, 1);

    m_alarmReport = new QCheckBox(tr("Alarm Report"), this);
    m_alarmReport->setObjectName(QStringLiteral("checkBoxEnableAlarmReport"));
    setScaledFixedSize(m_alarmReport, 120, 22);
    m_logReport = new QCheckBox(tr("Log Report"), this);
    m_logReport->setObjectName(QStringLiteral("checkBoxEnableLogReport"));
    setScaledFixedSize(m_logReport, 120, 22);
    grid->addWidget(m_alarmReport, 5, 0);
    grid->addWidget(m_logReport, 6, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // Four decimal octets of 0 to 255, at most 15 characters. (An input mask
    // would hand the validator its blanks, and it would refuse every edit.)
    m_server->setMaxLength(15);
    // The three branches cover 0 to 199, 200 to 249 and 250 to 255. The validator checks typing,
    // not setText, so a stored text of another form can still be shown.
    const QString octet = QStringLiteral("(1?\\d\\d?|2[0-4]\\d|25[0-5])");
    m_server->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet)), m_server));
    m_port->setValidator(new QIntValidator(1, 65535, this));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetAlarmCenterConfig::onstateChanged);
    connect(
        m_protocol, qOverload<int>(&QComboBox::currentIndexChanged), this, &CNetAlarmCenterConfig::updateChangedType);
}

// Turns a list position into an entry number through the item's data. If entry 0 is not offered,
// position 0 gives entry 1. A position outside the list, including the -1 of an empty one, gives
// entry 0, so the result can always be used as an index into the record.
int CNetAlarmCenterConfig::entryAt(int index) const
{
    if (index < 0 || index >= m_protocol->count())
        return 0;
    const int entry = m_protocol->itemData(index, Qt::UserRole).toInt();
    return entry >= 0 && entry < kEntries ? entry : 0;
}

// The list and the switch are left out: the operator must still be able to choose another entry or
// turn this one on.
void CNetAlarmCenterConfig::setEntryFieldsEnabled(bool enabled)
{
    m_server->setEnabled(enabled);
    m_port->setEnabled(enabled);
    m_alarmReport->setEnabled(enabled);
    m_logReport->setEnabled(enabled);
}

// Expects an entry number from entryAt, not a list position; the offset is not checked here.
// Setting the switch also enables or disables the other fields through onstateChanged when its
// state changes.
void CNetAlarmCenterConfig::showEntry(int entry)
{
    const char *e = m_record + entry * kEntryLength;
    m_enable->setChecked(readFlag(e, kEnable));
    // setText also clears the edit's modified flag, which storeEntry relies on to tell an
    // operator's edit from a loaded text.
    m_server->setText(readText(e, kServer, kServerWidth));
    m_port->setText(numberText(readI32(e, kPort)));
    m_alarmReport->setChecked(readFlag(e, kAlarmReport));
    m_logReport->setChecked(readFlag(e, kLogReport));
}

// Writes into the record in memory only; sending is left to onSaveConfig. The entry's name is not
// touched.
void CNetAlarmCenterConfig::storeEntry(int entry)
{
    char *e = m_record + entry * kEntryLength;
    writeFlag(e, kEnable, m_enable->isChecked());
    // The field takes only a dotted address: one the operator did not edit
    // goes back as the device sent it, whatever its form.
    if (m_server->isModified())
        writeTextTerminated(e, kServer, kServerWidth, m_server->text());
    writeI32(e, kPort, textToInt(m_port->text()));
    writeFlag(e, kAlarmReport, m_alarmReport->isChecked());
    writeFlag(e, kLogReport, m_logReport->isChecked());
}

void CNetAlarmCenterConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateAlarmCenterConfig";
    setChildWidgetsEnabled(ok != 0);
    {
        // Without the blocker the first addItem would call updateChangedType(0). With m_shown
        // still at 2 from before, that would store the old fields over entry 0 of the record just
        // received.
        const QSignalBlocker blocker(m_protocol);
        m_protocol->clear();
        for (int entry = 0; entry < kEntries; ++entry) {
            const QString name = readText(m_record + entry * kEntryLength, kName, kNameWidth);
            if (name != QLatin1String(kNotOffered))
                m_protocol->addItem(name, entry);
        }
        m_protocol->setCurrentIndex(m_protocol->count() > 0 ? 0 : -1);
    }
    // The blocked list has sent no signal, so the first entry is shown and m_shown is reset by
    // hand.
    showEntry(entryAt(0));
    // setChecked is silent when the state stays the same, so the fields are matched to the switch
    // explicitly after setChildWidgetsEnabled.
    setEntryFieldsEnabled(m_enable->isChecked());
    m_shown = 0;
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetAlarmCenterConfig::updateChangedType(int index)
{
    if (index == -1)
        return;
    // The fields still hold the entry being left, so it is stored before showEntry overwrites
    // them. With entry 1 not offered, going from position 0 to 1 stores entry 0 and shows entry 2.
    if (index != m_shown)
        storeEntry(entryAt(m_shown));
    showEntry(entryAt(index));
    m_shown = index;
}

void CNetAlarmCenterConfig::onstateChanged(int state)
{
    setEntryFieldsEnabled(state != Qt::Unchecked);
}

void CNetAlarmCenterConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // Entries left earlier were stored by updateChangedType. With an empty list this is entry 0,
    // the same one the update showed.
    storeEntry(entryAt(m_protocol->currentIndex()));
    CNetPageBase::onSaveConfig();
}
