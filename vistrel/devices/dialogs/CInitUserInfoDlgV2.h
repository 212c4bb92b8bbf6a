// "DVR Login": shows a searched device's random account as far as the device
// revealed it ("101": the user name; "102": nothing, with a prompt to restart
// the device; a real password: both, with the link "Modify UserInfo" that
// runs an account set-up dialog for the device). "Login" accepts with the
// user name and password as typed. The password is edited in password echo;
// its eye button shows it.
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CBoxDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class CCapsLockTipsLineEdit;
class ClickedLabel;

class CInitUserInfoDlgV2 : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CInitUserInfoDlgV2(QWidget *parent = nullptr);

    void setRandomUser(
        const QByteArray &address, int port, const QByteArray &randomUser, const QByteArray &randomPassword);

    QString newUserName() const { return m_newUserName; }
    QString newPassword() const { return m_newPassword; }
    const Tesra_ConfigWithoutLoginInfo &request() const { return m_request; }

    QLineEdit *lineEditIP() const { return m_lineEditIP; }
    QLineEdit *lineEditUserName() const { return m_lineEditUserName; }
    CCapsLockTipsLineEdit *lineEditPassword() const { return m_lineEditPassword; }
    ClickedLabel *modifyLink() const { return m_labelModifyPsw; }
    QLabel *promptLabel() const { return m_labelPrompt; }
    QPushButton *loginButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onCancel();
    void onModifyUserInfo();
    void onOpenModifyDlg();

private:
    void showPasswordHidden();

    QString m_newUserName;
    QString m_newPassword;
    QLineEdit *m_lineEditIP = nullptr;
    QLineEdit *m_lineEditUserName = nullptr;
    CCapsLockTipsLineEdit *m_lineEditPassword = nullptr;
    ClickedLabel *m_labelModifyPsw = nullptr;
    QLabel *m_labelPrompt = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QString m_randomUserName;
    QString m_randomPassword;
    // Carries the device's address and port for the set-up dialog; never sent.
    Tesra_ConfigWithoutLoginInfo m_request {};
};
