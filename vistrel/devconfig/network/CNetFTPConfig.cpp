/*
 * Moves the FTP upload settings between m_record and a form. A load fills the form and works out
 * which fields can be edited from two switches, Enable and Anonymous; the slots of both boxes
 * apply the same rule when the user clicks. Saving and testing go through storeFields, which puts
 * the form into the record before it is sent. The login and channel kept from the last load
 * address the test and are compared with those of its result.
 */
#include "CNetFTPConfig.h"

#include "NetConfigFields.h"
#include "NetPageRequests.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

constexpr int kEnable = 0;
constexpr int kServer = 4;
constexpr int kPort = 72;
constexpr int kUser = 76;
constexpr int kPassword = 140;
constexpr int kAnonymous = 204;
// The path runs from 208 to 467, right up to the file size at 468, whose four bytes end the 472
// byte record. A wider path would overwrite the size.
constexpr int kRemotePath = 208;
constexpr int kRemotePathWidth = 260;
constexpr int kMaxFile = 468;
constexpr int kTextWidth = 64;
constexpr int kTestAbility = 159;

} // namespace

CNetFTPConfig::CNetFTPConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetFTPConfig")
{
    setWindowTitle(QStringLiteral("CNetFTPConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 110, 22);
    grid->addWidget(m_enable, 0, 0);
    m_test = new QPushButton(tr("Test"), this);
    m_test->setObjectName(QStringLiteral("btnTest"));
    setScaledFixedSize(m_test, 75, 25);
    grid->addWidget(m_test, 0, 1);
    m_status = new QLabel(tr("Status"), this);
    m_status->setObjectName(QStringLiteral("labelStatus"));
    grid->addWidget(m_status, 0, 3);

    const auto edit = [&](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        setScaledFixedSize(e, width, 22);
        return e;
    };
    const auto addRow = [&](int row, const QString &text, const char *labelName, QWidget *field, int span) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, span);
        return label;
    };
    m_server = edit("lineEditServerAddr", 150);
    setScaledFixedSize(addRow(1, tr("Server Address"), "label", m_server, 2), 110, 22);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    m_port = edit("lineEditServerPort", 150);
    addRow(2, tr("Server Port"), "label_2", m_port, 2);
    m_anonymous = new QCheckBox(tr("Anonymous"), this);
    m_anonymous->setObjectName(QStringLiteral("checkBoxAnonymous"));
    setScaledFixedHeight(m_anonymous, 22);
    grid->addWidget(m_anonymous, 3, 0, 1, 3);
    m_user = edit("lineEditUserName", 150);
    addRow(4, tr("UserName"), "label_3", m_user, 2);
    m_password = edit("lineEditPassword", 150);
    m_password->setEchoMode(QLineEdit::Password);
    addRow(5, tr("Password"), "label_4", m_password, 2);
    // Five digits are enough for the validator's upper limit of 65535; the number is stored in
    // megabytes as typed, without conversion.
    m_maxFile = edit("lineEditMaxFileLen", 80);
    m_maxFile->setMaxLength(5);
    addRow(6, tr("Max File Len"), "label_5", m_maxFile, 1);
    auto *unit = new QLabel(QStringLiteral("MB"), this);
    unit->setObjectName(QStringLiteral("label_7"));
    grid->addWidget(unit, 6, 2);
    m_remotePath = edit("lineEditRemotePath", 150);
    addRow(7, tr("Remote Path"), "label_6", m_remotePath, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
    scalePageGrid(grid);

    // A validator limits what can be typed but lets unfinished text stand, such as an empty field
    // or 99999, which has no more digits than the limit. onServerPortChanged deals with those for
    // the port.
    m_port->setValidator(new QIntValidator(1, 65535, this));
    m_maxFile->setValidator(new QIntValidator(1, 65535, this));
    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_test, &QPushButton::clicked, this, &CNetFTPConfig::on_btnTest_clicked);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetFTPConfig::onCheckEnabledChanged);
    // The signal fires when the cursor moves, so typing, deleting and walking through the text
    // with the arrow keys all check the port.
    connect(m_port, &QLineEdit::cursorPositionChanged, this, &CNetFTPConfig::onServerPortChanged);
    connect(m_anonymous, &QCheckBox::stateChanged, this, &CNetFTPConfig::oncheckBoxAnonymousChanged);
    m_status->setText(QString());
    m_test->setObjectName(QStringLiteral("CommonToolButton"));
}

// User name, password and the test button are left out: the first two also depend on Anonymous,
// and onCheckEnabledChanged sets all three itself.
void CNetFTPConfig::setFieldsEnabled(bool enabled)
{
    for (QWidget *w : { static_cast<QWidget *>(m_anonymous), static_cast<QWidget *>(m_maxFile),
             static_cast<QWidget *>(m_remotePath), static_cast<QWidget *>(m_server), static_cast<QWidget *>(m_port) })
        w->setEnabled(enabled);
}

// User name and password open only when the page is on and the log-in is not anonymous. With
// Enable on and Anonymous ticked, the server can be edited but the account can't.
void CNetFTPConfig::onCheckEnabledChanged(int state)
{
    const bool on = state != 0;
    setFieldsEnabled(on);
    m_test->setEnabled(on);
    m_user->setEnabled(on && !m_anonymous->isChecked());
    m_password->setEnabled(on && !m_anonymous->isChecked());
}

// Has to keep the same rule as onCheckEnabledChanged, seen from the other box: clearing Anonymous
// while the page is off must not open the account fields.
void CNetFTPConfig::oncheckBoxAnonymousChanged(int state)
{
    const bool named = m_enable->isChecked() && state == 0;
    m_user->setEnabled(named);
    m_password->setEnabled(named);
}

// Pulls the port back into range while it is edited: a text that reads as 0 becomes 1, and 70000
// becomes 65535. Setting the text may move the cursor and call this slot again, but the new value
// is in range, so the second call changes nothing. Loading moves the cursor too, so a stored port
// of 0 can show as 1.
void CNetFTPConfig::onServerPortChanged(int, int)
{
    const int value = textToInt(m_port->text());
    if (value == 0)
        m_port->setText(QStringLiteral("1"));
    else if (value > 65535)
        m_port->setText(QStringLiteral("65535"));
}

void CNetFTPConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    m_anonymous->setChecked(false);
    m_login = login;
    m_channel = channel;
    // Decided anew on each load, because the page can be given another device. Without a known
    // ability table the button and its label stay hidden.
    const bool canTest = g_deviceAbility && g_deviceAbility->has(kTestAbility);
    m_test->setVisible(canTest);
    m_status->setVisible(canTest);
    qCDebug(lcVistrelDevConfig) << "Update FTP Config";
    setChildWidgetsEnabled(ok != 0);
    // Anonymous starts cleared, so the call below first opens or closes the account fields by
    // Enable alone. If the record's anonymous flag is set, ticking the box further down then emits
    // stateChanged and closes them again.
    m_anonymous->setChecked(false);
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    // Called directly because setChecked emits nothing when the state stays the same, though
    // setChildWidgetsEnabled has just changed the widgets. 2 is the value of Qt::Checked.
    onCheckEnabledChanged(on ? 2 : 0);
    m_anonymous->setChecked(readFlag(m_record, kAnonymous));
    m_server->setText(readText(m_record, kServer, kTextWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    m_user->setText(readText(m_record, kUser, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    m_maxFile->setText(numberText(readI32(m_record, kMaxFile)));
    m_remotePath->setText(readText(m_record, kRemotePath, kRemotePathWidth));
    setFieldsEnabled(on);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// The account is written even when Anonymous is ticked, so a name and password survive a switch to
// anonymous and back.
void CNetFTPConfig::storeFields()
{
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeFlag(m_record, kAnonymous, m_anonymous->isChecked());
    writeU32(m_record, kPort, textToUInt(m_port->text()));
    writeU32(m_record, kMaxFile, textToUInt(m_maxFile->text()));
    writeTextPadded(m_record, kServer, kTextWidth, m_server->text());
    writeTextPadded(m_record, kRemotePath, kRemotePathWidth, m_remotePath->text());
    writeTextPadded(m_record, kUser, kTextWidth, m_user->text());
    writeTextPadded(m_record, kPassword, kTextWidth, m_password->text());
}

void CNetFTPConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // The fields must be in the record before the base class runs, since this page hands it
    // nothing else.
    storeFields();
    CNetPageBase::onSaveConfig();
}

// The edited values stay in the record after the test, even if the user never saves. The button
// stays disabled until the result arrives.
void CNetFTPConfig::on_btnTest_clicked()
{
    storeFields();
    m_test->setEnabled(false);
    m_status->setText(tr("Checking..."));
    NetPageRequests::save(this, m_login, m_channel, kTestId, m_record, kLength);
}

// Frees the button whichever device the result is for. Another login or channel shows as a failed
// check; for this device only 1 counts as success.
void CNetFTPConfig::onUpdateNetFtpTestResult(long login, int channel, int result)
{
    m_test->setEnabled(true);
    if (login != m_login || channel != m_channel)
        m_status->setText(tr("Checking Failed!"));
    else
        m_status->setText(result == 1 ? tr("Test Success!") : tr("Connect Server Failed!"));
}
