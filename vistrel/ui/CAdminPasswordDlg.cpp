/*
 * Asks for a new password twice and sets it for the logged-in user through CGlobalLogic.
 * mustChangePassword tells beforehand whether the dialog is needed, and onOK runs its checks in a
 * row, each failure giving a message and leaving the dialog open. Both compare with
 * builtInPassword, so the password that calls for the dialog is refused as the new one. Only after
 * editUser returns 1 is the password kept for newPassword and the dialog accepted.
 */
#include "CAdminPasswordDlg.h"

#include "FancyMessageBox.h"
#include "ScaledPixels.h"
#include "core/CGlobalLogic.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "tesralink/TesraLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

namespace {

// The user record keeps 63 bytes of password text.
const int kMaxPasswordBytes = 63;
// The administrator holds every right: at least as long as the program asks
// of a device password before it calls that password safe.
const int kMinPasswordChars = 8;

} // namespace

CAdminPasswordDlg::CAdminPasswordDlg(const QString &user, QWidget *parent)
    : CBoxDialog(parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("BoxDialog_CAdminPasswordDlg"));
    setWindowTitle(tr("Change Password"));
    setFixedSize(scaledPixels(420), scaledPixels(300));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(30));
    grid->setVerticalSpacing(scaledPixels(16));
    grid->setHorizontalSpacing(scaledPixels(10));

    m_prompt = new QLabel(tr("The administrator still has the built-in password, which anyone can look up. "
                             "Set a new password of at least %1 characters to log in.")
                              .arg(kMinPasswordChars),
        this);
    m_prompt->setObjectName(QStringLiteral("labelPrompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);
    grid->addWidget(m_prompt, 0, 0, 1, 2);

    auto row = [this, grid](int at, const char *labelName, const QString &text, const char *editName) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        label->setMinimumSize(scaledPixels(110), scaledPixels(22));
        grid->addWidget(label, at, 0);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setEchoMode(QLineEdit::Password);
        // What the login dialog's password field takes.
        edit->setMaxLength(32);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setFixedHeight(scaledPixels(24));
        grid->addWidget(edit, at, 1);
        return edit;
    };
    m_password = row(1, "labelNewPassword", tr("New Password"), "lineEditNewPassword");
    m_confirm = row(2, "labelConfirmPassword", tr("Confirm Password"), "lineEditConfirmPassword");

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(10));
    buttons->addStretch();
    auto button = [this, buttons](const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b);
        return b;
    };
    m_ok = button(tr("OK"));
    m_cancel = button(tr("Cancel"));
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(m_ok, &QToolButton::clicked, this, &CAdminPasswordDlg::onOK);
    // Tool buttons cannot be a dialog's default button, so Enter in the second field is connected
    // by hand.
    connect(m_confirm, &QLineEdit::returnPressed, this, &CAdminPasswordDlg::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    setTabOrder(m_password, m_confirm);
    m_password->setFocus();
    centreOnScreen();
}

QString CAdminPasswordDlg::builtInPassword()
{
    // The library's own default for the setting, which an empty value leaves
    // in force; the library is reached only through its C interface, which
    // does not hand the value out.
    const QString set = CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini")))
                            .String(QStringLiteral("Security/DefaultAdminPassword"), QString());
    return set.isEmpty() ? QStringLiteral("quast") : set;
}

// The password must be the plain text typed at log-in, as it is compared directly. Both type
// fields must be 0 as well, so another kind of account is not held up even if it uses the same
// password.
bool CAdminPasswordDlg::mustChangePassword(const QString &password)
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // Without a record of the logged-in user no change is demanded.
    if (CGlobalLogic::Instance()->getLoginedUser(&user) != 1)
        return false;
    return user.AccountType == 0 && user.Type == 0 && password == builtInPassword();
}

// The first failing check gives the only message: two empty fields are reported as empty, though
// they are also too short.
void CAdminPasswordDlg::onOK()
{
    const QString password = m_password->text();
    if (password.isEmpty()) {
        showFancyMessage(tr("The new password cannot be empty!"));
        return;
    }
    if (password != m_confirm->text()) {
        showFancyMessage(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    if (password == builtInPassword()) {
        showFancyMessage(tr("The new password must differ from the built-in one!"));
        return;
    }
    // Counts code points, not UTF-16 units: a character outside the basic plane takes two units in
    // a QString but counts once, so four of them make 4 and not 8.
    if (password.toUcs4().size() < kMinPasswordChars) {
        showFancyMessage(tr("The new password must have at least %1 characters!").arg(kMinPasswordChars));
        return;
    }
    // The field's limit of 32 counts UTF-16 units, while this one counts bytes in the local
    // encoding. In UTF-8, 21 characters of three bytes make 63 and pass; 22 make 66 and are
    // refused.
    if (password.toLocal8Bit().size() > kMaxPasswordBytes) {
        showFancyMessage(tr("Password cannot be longer than 63 bytes"));
        return;
    }
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The record is fetched for its rights, which editUser takes along with the new password.
    facade->getLoginedUser(&user);
    const int result = facade->editUser(m_user, m_user, password, user.Right);
    // Wiped before the result is looked at, so that the record is cleared on success and failure
    // alike.
    std::memset(&user, 0, sizeof user);
    if (result != 1) {
        showFancyMessage(CGlobalLogic::errorText(result));
        return;
    }
    // Kept before accept, so that newPassword is ready when the dialog returns. The fields are
    // emptied only on success; after a refusal the typed text stays for another try.
    m_newPassword = password;
    m_password->clear();
    m_confirm->clear();
    accept();
}
