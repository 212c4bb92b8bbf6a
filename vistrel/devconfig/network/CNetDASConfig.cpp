/*
 * Shows and edits the device's DAS settings, using one record buffer shared by loading and saving.
 * The constructor registers that buffer with the base class. onUpdateConfig copies the record's
 * fields into the widgets, and onSaveConfig writes the widgets back into the same bytes before
 * handing over to the base class. The check box controls whether the five edits can be used, both
 * on a click and on each load.
 */
#include "CNetDASConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

CNetDASConfig::CNetDASConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetDASConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedHeight(m_enable, 22);
    grid->addWidget(m_enable, 0, 0, 1, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);

    const struct
    {
        // The texts are only marked for translation here; tr() in the loop looks them up when the
        // page is built.
        const char *text;
        const char *label;
        const char *name;
        // Address of the member that receives the new edit, so the loop can fill m_serialNo and
        // the others.
        QLineEdit **edit;
    } rows[] = {
        { QT_TR_NOOP("SerialNO"), "label", "lineEditSerialNO", &m_serialNo },
        { QT_TR_NOOP("Server Address"), "label_2", "lineEditServerAddr", &m_serverAddr },
        { QT_TR_NOOP("Server Port"), "label_3", "lineEditServerPort", &m_port },
        { QT_TR_NOOP("UserName"), "label_4", "lineEditUserName", &m_userName },
        { QT_TR_NOOP("Password"), "label_5", "lineEditPassword", &m_password },
    };
    // Row 0 holds the check box, so the five edits take rows 1 to 5 and the stretching spacer goes
    // in row 6.
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.label));
        if (row == 1)
            setScaledFixedSize(label, 100, 22);
        *r.edit = new QLineEdit(this);
        (*r.edit)->setObjectName(QLatin1String(r.name));
        (*r.edit)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        (*r.edit)->setContextMenuPolicy(Qt::NoContextMenu);
        setScaledFixedSize(*r.edit, 150, 22);
        grid->addWidget(label, row, 0, 1, 3);
        grid->addWidget(*r.edit, row, 3);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    scalePageGrid(grid);

    // One character short of the field width, so a full 64-character serial number is shown cut;
    // onSaveConfig allows for that.
    m_serialNo->setMaxLength(kTextWidth - 1);
    m_userName->setMaxLength(kTextWidth);
    m_password->setMaxLength(kTextWidth);
    m_password->setEchoMode(QLineEdit::Password);
    m_port->setValidator(rangeValidator(0, 65535, this));
    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetDASConfig::onCheckEnabledChanged);
}

void CNetDASConfig::setEditsEnabled(bool enabled)
{
    for (QLineEdit *edit : { m_serialNo, m_serverAddr, m_port, m_userName, m_password })
        edit->setEnabled(enabled);
}

// Runs only when the box really changes, which is why onUpdateConfig also sets the edits itself.
void CNetDASConfig::onCheckEnabledChanged(int state)
{
    setEditsEnabled(state != Qt::Unchecked);
}

void CNetDASConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update DAS Config";
    setChildWidgetsEnabled(ok != 0);
    // The values come from m_record, not from the record argument.
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    loadLimitedText(m_serialNo, m_record, kSerialNo, kTextWidth);
    m_userName->setText(readText(m_record, kUserName, kTextWidth));
    m_serverAddr->setText(readText(m_record, kServerAddr, kTextWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    // Must follow setChildWidgetsEnabled, which would otherwise override the switch. The direct
    // call is also needed when the loaded flag equals the box's old state, because setChecked then
    // sends no signal.
    setEditsEnabled(on);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetDASConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    qCDebug(lcVistrelDevConfig) << "DAS before:" << m_serialNo->text() << m_userName->text() << m_serverAddr->text();
    // Writing the shown text back unconditionally would shorten a serial number nobody touched:
    // one of 64 characters appears as 63, and the last would be lost.
    if (textEdited(m_serialNo))
        writeTextPadded(m_record, kSerialNo, kTextWidth, m_serialNo->text());
    // The edit limits count characters but the field counts bytes: 64 two-byte characters need 128
    // bytes, so only the first 32 are stored.
    writeTextPadded(m_record, kUserName, kTextWidth, m_userName->text());
    writeTextPadded(m_record, kServerAddr, kTextWidth, m_serverAddr->text());
    writeTextPadded(m_record, kPassword, kTextWidth, m_password->text());
    qCDebug(lcVistrelDevConfig) << "DAS after:" << readText(m_record, kSerialNo, kTextWidth)
                                << readText(m_record, kUserName, kTextWidth)
                                << readText(m_record, kServerAddr, kTextWidth);
    writeU32(m_record, kPort, textToUInt(m_port->text()));
    CNetPageBase::onSaveConfig();
}
