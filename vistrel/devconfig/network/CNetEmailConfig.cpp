/*
 * Shows the mail settings record in a form and writes the form back into it. A load passes
 * isForThisPage, fills the fields from m_record and ends in the base class. Saving and testing
 * both run storeFields first, so the device gets the values as they stand on screen. m_record is
 * shared by these steps and by the encryption list, which looks up the stored port in it. The last
 * accepted load also leaves m_login and m_channel, which address the test and decide whether its
 * result belongs to the device shown, so a load has to come before a test.
 */
#include "CNetEmailConfig.h"

#include "NetConfigFields.h"
#include "NetPageRequests.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QComboBox>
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
constexpr int kEncryption = 208;
constexpr int kSender = 209;
constexpr int kRecipient = 273;
// The recipient takes bytes 273 to 304 and the subject starts at 593. Neither loading nor storing
// touches the 288 bytes between them, so they keep what the record held.
constexpr int kRecipientWidth = 32;
constexpr int kSubject = 593;
constexpr int kTextWidth = 64;
constexpr int kTlsAbility = 98;

// The byte is read as signed on every platform, so 0xFF gives -1, the index a combo box reports
// when nothing is selected, and not 255.
int storedEncryption(const char *record)
{
    return int(static_cast<signed char>(record[kEncryption]));
}

} // namespace

CNetEmailConfig::CNetEmailConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetEmailConfig")
{
    setWindowTitle(QStringLiteral("CNetEmailConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 90, 22);
    grid->addWidget(m_enable, 0, 0);
    m_test = new QPushButton(tr("Test"), this);
    m_test->setObjectName(QStringLiteral("pushButtonTest"));
    setScaledFixedSize(m_test, 75, 25);
    grid->addWidget(m_test, 0, 1);
    m_status = new QLabel(tr("Status"), this);
    m_status->setObjectName(QStringLiteral("labelStatus"));
    grid->addWidget(m_status, 0, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7);

    const auto edit = [&](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        setScaledFixedSize(e, 150, 22);
        return e;
    };
    const auto addRow = [&](int row, const QString &text, const char *labelName, QWidget *field, int span) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, span);
        return label;
    };
    m_server = edit("lineEditSMTPServerAddr");
    setScaledFixedSize(addRow(1, tr("SMTP Server"), "label", m_server, 1), 90, 22);
    m_port = edit("lineEditSMTPPort");
    addRow(2, tr("Port"), "label_2", m_port, 1);
    m_safeConnection = new QCheckBox(tr("This Server Need Safe Connection"), this);
    m_safeConnection->setObjectName(QStringLiteral("checkBoxSafeConnection"));
    setScaledFixedHeight(m_safeConnection, 22);
    grid->addWidget(m_safeConnection, 3, 0, 1, 12);
    m_ssl = new QComboBox(this);
    m_ssl->setObjectName(QStringLiteral("comboBoxSSL"));
    setScaledFixedSize(m_ssl, 150, 22);
    addRow(4, tr("Mail SSL"), "label_8", m_ssl, 1);
    m_user = edit("lineEditUserName");
    addRow(5, tr("UserName"), "label_3", m_user, 11);
    m_password = edit("lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    addRow(6, tr("Password"), "label_4", m_password, 11);
    m_sender = edit("lineEditSender");
    addRow(7, tr("Sender"), "label_5", m_sender, 11);
    m_recipient = edit("lineEditRecipient");
    addRow(8, tr("Recipient"), "label_6", m_recipient, 11);
    m_subject = edit("lineEditSubject");
    addRow(9, tr("Subject"), "label_7", m_subject, 11);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0);
    scalePageGrid(grid);

    m_port->setValidator(new QIntValidator(0, 65535, this));
    // The base class gets the address of m_record, which is null up to here. This comes before the
    // connections because onSSLCurrentChanged reads the record whenever the list changes.
    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetEmailConfig::onCheckEnabledChanged);
    connect(m_safeConnection, &QCheckBox::stateChanged, this, &CNetEmailConfig::onCheckSafeConnectionEnabledChanged);
    connect(m_test, &QPushButton::clicked, this, &CNetEmailConfig::onbtnTest);
    connect(m_ssl, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNetEmailConfig::onSSLCurrentChanged);
    m_status->setText(QString());
    // Replaces the name given above, so a lookup or a style rule has to use CommonToolButton from
    // here on.
    m_test->setObjectName(QStringLiteral("CommonToolButton"));
    m_safeConnection->hide();
}

// Leaves out the Enable box, which has to stay usable to switch the page on again.
void CNetEmailConfig::setFieldsEnabled(bool enabled)
{
    for (QWidget *w :
        { static_cast<QWidget *>(m_ssl), static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_recipient),
            static_cast<QWidget *>(m_sender), static_cast<QWidget *>(m_port), static_cast<QWidget *>(m_server),
            static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_test) })
        w->setEnabled(enabled);
}

void CNetEmailConfig::onCheckEnabledChanged(int state)
{
    setFieldsEnabled(state != 0);
}

// Password, recipient, sender, subject and user name need both switches on. Server, port and
// encryption are left to onCheckEnabledChanged.
void CNetEmailConfig::onCheckSafeConnectionEnabledChanged(int state)
{
    const bool on = m_enable->isChecked() && state != 0;
    for (QLineEdit *e : { m_password, m_recipient, m_sender, m_subject, m_user })
        e->setEnabled(on);
    if (!m_enable->isChecked())
        m_safeConnection->setEnabled(false);
}

// Proposes the usual mail port for the chosen encryption: 25 for none, 465 for index 1, 587 for
// index 2. The choice the record holds gets the record's own port instead. With encryption 1 and
// port 2525 stored, picking NONE shows 25 and going back to SSL shows 2525 again. A port typed by
// hand is replaced by any change of the list.
void CNetEmailConfig::onSSLCurrentChanged(int index)
{
    int port = 25;
    if (index == 1)
        port = 465;
    else if (index == 2)
        port = 587;
    // A test also stores the form into the record, so after one the stored pair is the tested one.
    if (index == storedEncryption(m_record))
        port = readI32(m_record, kPort);
    m_port->setText(numberText(port));
}

void CNetEmailConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    m_login = login;
    m_channel = channel;
    qCDebug(lcVistrelDevConfig) << "Update Email Config";
    setChildWidgetsEnabled(ok != 0);
    // The values come from m_record; the record argument is just passed on to the base class.
    const bool on = readFlag(m_record, kEnable);
    m_enable->setChecked(on);
    m_server->setText(readText(m_record, kServer, kTextWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    m_sender->setText(readText(m_record, kSender, kTextWidth));
    // The exact word "none" means no recipient and is shown as an empty field.
    const QString recipient = readText(m_record, kRecipient, kRecipientWidth);
    m_recipient->setText(recipient == QLatin1String("none") ? QString() : recipient);
    m_subject->setText(readText(m_record, kSubject, kTextWidth));
    m_user->setText(readText(m_record, kUser, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));

    // Emptying a filled list and adding its first item both change the current index, and each
    // change runs onSSLCurrentChanged, which overwrites the port set above. The selection
    // therefore has to come last: with encryption 1 and port 2525 stored, the port passes through
    // 25 and ends at 2525 once SSL is selected.
    m_ssl->clear();
    m_ssl->addItem(QStringLiteral("NONE"));
    m_ssl->addItem(QStringLiteral("SSL"));
    if (g_deviceAbility && g_deviceAbility->has(kTlsAbility))
        m_ssl->addItem(QStringLiteral("TSL"));
    // A choice the list does not offer shows no item and goes back as read.
    setComboValue(m_ssl, storedEncryption(m_record));

    // setChecked emits nothing when the box already has that state, while setChildWidgetsEnabled
    // has just changed the widgets, so the fields are set here in any case.
    setFieldsEnabled(on);
    m_status->setText(QString());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// Changes the record in memory and sends nothing; onSaveConfig and onbtnTest do the sending
// afterwards.
void CNetEmailConfig::storeFields()
{
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeU32(m_record, kPort, textToUInt(m_port->text()));
    writeTextPadded(m_record, kServer, kTextWidth, m_server->text());
    writeTextPadded(m_record, kSender, kTextWidth, m_sender->text());
    writeTextPadded(m_record, kSubject, kTextWidth, m_subject->text());
    writeTextPadded(m_record, kUser, kTextWidth, m_user->text());
    writeTextPadded(m_record, kPassword, kTextWidth, m_password->text());
    writeTextPadded(m_record, kRecipient, kRecipientWidth, m_recipient->text());
    m_record[kEncryption] = char(comboValue(m_ssl));
}

void CNetEmailConfig::onSaveConfig()
{
    if (!canSave())
        return;
    storeFields();
    CNetPageBase::onSaveConfig();
}

// Tests what is on screen, saved or not. The whole record goes out under kTestId instead of the
// config id, and the button stays disabled until onUpdateNetEmailTestResult, so that a second
// click can't start another test meanwhile.
void CNetEmailConfig::onbtnTest()
{
    storeFields();
    m_test->setEnabled(false);
    m_status->setText(tr("Checking..."));
    NetPageRequests::save(this, m_login, m_channel, kTestId, m_record, kLength);
}

// Frees the button before looking at the sender, so a result for another login or channel can't
// leave it locked. Such a result reads as a failed check; for the right device 1 is success and
// any other number a failed connection.
void CNetEmailConfig::onUpdateNetEmailTestResult(long login, int channel, int result)
{
    m_test->setEnabled(true);
    if (login != m_login || channel != m_channel)
        m_status->setText(tr("Checking Failed!"));
    else
        m_status->setText(result == 1 ? tr("Test Success!") : tr("Connect Server Failed!"));
}
