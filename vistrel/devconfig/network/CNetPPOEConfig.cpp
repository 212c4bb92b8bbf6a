/*
 * Edits the dial-up switch, user name and password and displays the address the device reports.
 * onUpdateConfig fills the widgets from m_record, and onSaveConfig writes the switch and the two
 * texts back into it before the base class continues. onCheckEnabledChanged does the gating for
 * both paths that need it, the operator's click and a load, and keeps the address editor locked in
 * either case.
 */
#include "CNetPPOEConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

// A text the operator left as it showed keeps the device's bytes, also
// bytes that are no UTF-8.
void storeText(char *record, int offset, int width, const QString &text)
{
    // readText also filled the editor, so an untouched text compares equal and nothing is written.
    // The width matters on a write: the user name takes bytes 76 to 139 and the password starts at
    // 140, so a longer field would run into it.
    if (text != readText(record, offset, width))
        writeTextPadded(record, offset, width, text);
}

} // namespace

CNetPPOEConfig::CNetPPOEConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetPPOEConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedHeight(m_enable, 22);
    grid->addWidget(m_enable, 0, 0, 1, 3);

    auto *userLabel = new QLabel(tr("UserName"), this);
    userLabel->setObjectName(QStringLiteral("label"));
    setScaledFixedSize(userLabel, 80, 22);
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("lineEditUserName"));
    m_userName->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_userName, 150, 22);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(m_userName, 1, 1, 1, 2);

    auto *passwordLabel = new QLabel(tr("Password"), this);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineEditPassword"));
    // Masks the password on screen; text() still returns the real characters, which the save
    // compares and stores.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_password, 150, 22);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);

    auto *addressLabel = new QLabel(tr("IP"), this);
    addressLabel->setObjectName(QStringLiteral("label_3"));
    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditIP"));
    setScaledFixedSize(m_address, 150, 22);
    grid->addWidget(addressLabel, 3, 0);
    grid->addWidget(m_address, 3, 1);

    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    scalePageGrid(grid);

    // Locks the address from the start, before a first record has arrived.
    m_address->setIpEnabled(false);
    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPPOEConfig::onCheckEnabledChanged);
}

void CNetPPOEConfig::onCheckEnabledChanged(int state)
{
    m_userName->setEnabled(state != 0);
    m_password->setEnabled(state != 0);
    // Repeated on each call because setChildWidgetsEnabled reaches the address editor too when a
    // record is loaded.
    m_address->setIpEnabled(false);
}

void CNetPPOEConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update PPOE Config";
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    m_userName->setText(readText(m_record, kUserName, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    loadIpv4(m_address, m_record, kAddress);
    // Called directly, since setChecked emits stateChanged only when the state differs. If the box
    // was off and the record says off, the fields enabled above would otherwise stay editable. It
    // also has to come after that blanket enable, or its work would be undone.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetPPOEConfig::onSaveConfig()
{
    if (!canSave())
        return;
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // Both texts are considered even with the switch off, so an edit made before unticking the box
    // is still saved.
    storeText(m_record, kUserName, kTextWidth, m_userName->text());
    storeText(m_record, kPassword, kTextWidth, m_password->text());
    // The address is the device's report and cannot be edited: it goes back
    // as it came.
    CNetPageBase::onSaveConfig();
}
