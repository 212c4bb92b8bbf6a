/*
 * Builds its address and port rows from a table, loads them from m_record and writes them back on
 * save. One switch decides whether the four edits can be used, both after a click and after a
 * load. The edits keep their text when they are disabled, and saving takes that text as it is.
 */
#include "CNetGodEyeConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

CNetGodEyeConfig::CNetGodEyeConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetGodEyeConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 1);

    // Each row carries the address of a member pointer, so the loop can create the edit and store
    // it in the right member. QT_TR_NOOP only marks a text for translation; tr in the loop looks
    // it up at run time.
    const struct
    {
        const char *text;
        const char *label;
        const char *name;
        QLineEdit **edit;
        const char *tip;
        const char *tipName;
    } rows[] = {
        { QT_TR_NOOP("MainAddress"), "labelMainAddress", "lineEditMainAddress", &m_mainAddress,
            QT_TR_NOOP("AddressTips"), "labelMainAddressTips" },
        { QT_TR_NOOP("MainPort"), "labelMainPort", "lineEditMainPort", &m_mainPort, QT_TR_NOOP("PortTips"),
            "labelMainPortTips" },
        { QT_TR_NOOP("ExtraAddress"), "labelExtraAddress", "lineEditExtraAddress", &m_extraAddress,
            QT_TR_NOOP("AddressTips"), "labelExtraAddressTips" },
        { QT_TR_NOOP("ExtraPort"), "labelExtraPort", "lineEditExtraPort", &m_extraPort, QT_TR_NOOP("PortTips"),
            "labelExtraPortTips" },
    };
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.label));
        *r.edit = new QLineEdit(this);
        (*r.edit)->setObjectName(QLatin1String(r.name));
        setScaledFixedSize(*r.edit, 150, 22);
        auto *tip = new QLabel(tr(r.tip), this);
        tip->setObjectName(QLatin1String(r.tipName));
        // One tip of fixed width is enough to hold the column open, as a grid column is as wide as
        // its widest cell needs.
        if (row == 1)
            setScaledFixedSize(tip, 150, 22);
        grid->addWidget(label, row, 0);
        grid->addWidget(*r.edit, row, 1);
        grid->addWidget(tip, row, 2);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    // Row 5 lies just below the four rows of the table and takes up the spare height. A further
    // table row would land in it, so this number has to move along.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // The limit counts UTF-16 units, while the record field counts UTF-8 bytes. Sixty-four
    // two-byte letters fit the edit but need 128 bytes, so the save keeps the first 32.
    m_mainAddress->setMaxLength(kAddressWidth);
    m_extraAddress->setMaxLength(kAddressWidth);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetGodEyeConfig::onStateChanged);
}

// The switch itself is not in the list, or it could not be turned on again.
void CNetGodEyeConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QLineEdit *edit : { m_mainAddress, m_mainPort, m_extraAddress, m_extraPort })
        edit->setEnabled(on);
}

void CNetGodEyeConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update NetGodEyeConfig";
    // Comes before onStateChanged, which has the last word on the edits.
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    m_mainAddress->setText(readText(m_record, kMainAddress, kAddressWidth));
    m_mainPort->setText(numberText(readI32(m_record, kMainPort)));
    m_extraAddress->setText(readText(m_record, kExtraAddress, kAddressWidth));
    m_extraPort->setText(numberText(readI32(m_record, kExtraPort)));
    // The edits follow the switch also when the load left its state as it was.
    onStateChanged(m_enable->checkState());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// Nothing is written when canSave refuses. Otherwise the record is filled before the base class
// takes over; the main address ends at byte 64 and its port starts at 68, so the bytes between
// stay as loaded.
void CNetGodEyeConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeTextFilling(m_record, kMainAddress, kAddressWidth, m_mainAddress->text());
    writeI32(m_record, kMainPort, textToInt(m_mainPort->text()));
    writeTextFilling(m_record, kExtraAddress, kAddressWidth, m_extraAddress->text());
    writeI32(m_record, kExtraPort, textToInt(m_extraPort->text()));
    CNetPageBase::onSaveConfig();
}
