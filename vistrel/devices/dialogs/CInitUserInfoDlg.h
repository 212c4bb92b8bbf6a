// "Initialize User": replaces the random account a searched device reports
// by the user name and password the operator types, without a log-in
// (configuration "ChangeRandomUser", command 358, addressed by IP and port).
// Accepted when the device confirms; newUserName()/newPassword() then hold
// the account. Refusals and device answers are toasts; the dialog stays open.
//
// One request at a time: OK waits for the answer, and only an answer of
// command 358 while this dialog's request is outstanding is taken (answers
// carry no request identity beyond the command). The request record and its
// text buffer stay in place until then, also when the dialog is destroyed
// first (they are then released by that answer).
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CBoxDialog.h"

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class CCapsLockTipsLineEdit;

class CInitUserInfoDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CInitUserInfoDlg(QWidget *parent = nullptr);
    ~CInitUserInfoDlg() override;

    void setRandomUser(
        const QByteArray &address, int port, const QByteArray &randomUser, const QByteArray &randomPassword);

    QString newUserName() const { return m_newUserName; }
    QString newPassword() const { return m_newPassword; }
    QString randomUserName() const { return m_randomUserName; }
    QString randomPassword() const { return m_randomPassword; }
    const Tesra_ConfigWithoutLoginInfo &request() const { return *m_request; }
    // Whether a request waits for its answer.
    bool isWaiting() const { return m_request->JsonText != nullptr; }

    QLabel *promptLabel() const { return m_label4; }
    QLineEdit *lineEditIP() const { return m_lineEditIP; }
    QLineEdit *lineEditUserName() const { return m_lineEditUserName; }
    CCapsLockTipsLineEdit *lineEditPassword() const { return m_lineEditPassword; }
    CCapsLockTipsLineEdit *lineEditConfirm() const { return m_lineEditConfirm; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onCancel();
    void onModifyUserInfo();
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult);

private:
    QString resultText(int result) const;

    QString m_newUserName;
    QString m_newPassword;
    QGridLayout *m_gridLayout2 = nullptr;
    QLabel *m_label4 = nullptr;
    QLineEdit *m_lineEditIP = nullptr;
    QLineEdit *m_lineEditUserName = nullptr;
    CCapsLockTipsLineEdit *m_lineEditPassword = nullptr;
    CCapsLockTipsLineEdit *m_lineEditConfirm = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QString m_randomUserName;
    QString m_randomPassword;
    // Its JsonText is the outstanding request's text (256 bytes) or null.
    std::unique_ptr<Tesra_ConfigWithoutLoginInfo> m_request;
};
