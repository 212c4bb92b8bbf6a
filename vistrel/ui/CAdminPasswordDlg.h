// The administrator's new password, asked at log-in while he still has the
// built-in one (Security/DefaultAdminPassword of config.ini, which everyone
// can look up): a new password of at least 8 characters twice, OK and
// Cancel. OK changes the logged-in user's password in the library and
// accepts; a refusal toasts its reason and keeps the dialog. The built-in
// setting itself stays as it is.
#pragma once

#include "CBoxDialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

class CAdminPasswordDlg : public CBoxDialog
{
    Q_OBJECT

public:
    // user: the logged-in administrator's name.
    explicit CAdminPasswordDlg(const QString &user, QWidget *parent = nullptr);

    // The built-in administrator password: the library's setting, with the
    // library's own default.
    static QString builtInPassword();
    // The logged-in user is the local built-in administrator and password
    // (the one he logged in with) is the built-in one.
    static bool mustChangePassword(const QString &password);

    // The password set by the last accepted OK.
    QString newPassword() const { return m_newPassword; }

    QLabel *promptLabel() const { return m_prompt; }
    QLineEdit *newPasswordEdit() const { return m_password; }
    QLineEdit *confirmPasswordEdit() const { return m_confirm; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onOK();

private:
    QString m_user;
    QString m_newPassword;
    QLabel *m_prompt = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
