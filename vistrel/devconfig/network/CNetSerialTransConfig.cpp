/*
 * Edits one record with a switch, two choices, a server name and a port. The constructor builds
 * the widgets and fills the lists, onUpdateConfig copies m_record into them, and onSaveConfig
 * copies them back before calling the base class save. The lists are not connected to any slot
 * here, so a new choice stays in the widget until the save. Only the Enable box acts at once,
 * switching the other widgets.
 */
#include "CNetSerialTransConfig.h"

#include "NetConfigFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

CNetSerialTransConfig::CNetSerialTransConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetSerialTransConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 120, 22);
    grid->addWidget(m_enable, 0, 1);

    m_func = new QComboBox(this);
    m_func->setObjectName(QStringLiteral("comboBoxFunc"));
    setScaledFixedSize(m_func, 80, 22);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comboBoxType"));
    setScaledFixedSize(m_type, 80, 22);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("lineEditName"));
    setScaledFixedSize(m_name, 140, 22);
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditPort"));
    setScaledFixedSize(m_port, 80, 22);

    // The table copies the field pointers, so the four widgets must exist before it. QT_TR_NOOP
    // marks the texts for the translation tools, which cannot see through the tr call on a
    // variable below.
    const struct
    {
        const char *text;
        const char *label;
        QWidget *field;
    } rows[] = {
        { QT_TR_NOOP("TransFunction"), "label", m_func },
        { QT_TR_NOOP("Prototype"), "label_2", m_type },
        { QT_TR_NOOP("ServerName"), "label_3", m_name },
        { QT_TR_NOOP("HostPort"), "label_4", m_port },
    };
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.label));
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    // The fields take rows 1 to 4, so row 5 is the first free one and takes up the spare height; a
    // further field would need this number raised.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // The items carry no data of their own, so a new one placed ahead of others would shift their
    // positions.
    m_func->addItem(QStringLiteral("RS485"));
    m_func->addItem(QStringLiteral("RS232"));
    m_type->addItem(QStringLiteral("TCP"));
    m_type->addItem(QStringLiteral("UDP"));
    m_port->setValidator(rangeValidator(1, 65535, this));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetSerialTransConfig::onCheckEnabledChanged);
}

// The box itself is skipped, or switching the page off would also lock the means to switch it on.
// Labels are children too and are greyed with their fields.
void CNetSerialTransConfig::onCheckEnabledChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != m_enable)
            child->setEnabled(on);
    }
}

void CNetSerialTransConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    // setChecked emits only on a change of state, so this call covers a record whose switch
    // matches the box. After a change it repeats what the signal did, with the same result.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    setComboValue(m_func, readI32(m_record, kSerialPort));
    setComboValue(m_type, readI32(m_record, kProtocol));
    m_name->setText(readText(m_record, kServerName, kNameWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetSerialTransConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // The fields are written whether the box is checked or not, so switching the function off
    // keeps its settings in the record.
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeI32(m_record, kSerialPort, comboValue(m_func));
    writeI32(m_record, kProtocol, comboValue(m_type));
    writeI32(m_record, kPort, textToInt(m_port->text()));
    writeTextPadded(m_record, kServerName, kNameWidth, m_name->text());
    CNetPageBase::onSaveConfig();
}
