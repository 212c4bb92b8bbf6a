// "Retrieve Password": sets a new password on a device whose log-in failed
// with a wrong password, without a log-in. The device is asked by address
// and port (configuration commands 357 and 358) through a chain of named
// requests: "SetLanguage", "GetSafetyAbility", then the safety questions
// (page 0) or the verification QR code and the phone application codes
// (page 1); a right answer or code leads to page 2, where "SetNewPassword"
// sends the new password. Created once by its page; setDeviceId() before
// each exec(); every opening starts the chain again.
//
// One request at a time: the record and its buffer belong to the library
// until the answer, so a button pressed meanwhile does nothing, and only
// the answer to this dialog's outstanding request is taken (a read's answer
// names the record; a write's carries only the command). A request still
// outstanding when the dialog reopens or goes is released by its answer.
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CBoxDialog.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class CCapsLockTipsLineEdit;

class CRetrievePswDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CRetrievePswDlg(QWidget *parent = nullptr);
    ~CRetrievePswDlg() override;

    void setDeviceId(long id) { m_deviceId = static_cast<int>(id); }
    long deviceId() const { return m_deviceId; }

    const Tesra_ConfigWithoutLoginInfo &request() const { return *m_request; }
    bool isWaiting() const { return m_request->JsonText != nullptr; }

    QStackedWidget *stackedWidget() const { return m_stackedWidget; }
    QComboBox *comboBoxQuestion() const { return m_comboBoxQuestion; }
    QComboBox *comboBoxQuestion2() const { return m_comboBoxQuestion2; }
    CCapsLockTipsLineEdit *lineEditAnswer() const { return m_lineEditAnswer; }
    CCapsLockTipsLineEdit *lineEditAnswer2() const { return m_lineEditAnswer2; }
    QPushButton *btnSafeQsConfirm() const { return m_btnSafeQsConfirm; }
    QPushButton *btnSafeQsCancel() const { return m_btnSafeQsCancel; }
    QPushButton *btnSafeQsForget() const { return m_btnSafeQsForget; }
    QLabel *labVertifyRSCode() const { return m_labVertifyRSCode; }
    QLabel *labAppQRCode() const { return m_labAppQRCode; }
    QLabel *labelIosQRCode() const { return m_labelIosQRCode; }
    QLabel *labelAPP() const { return m_labelAPP; }
    QLabel *labelIOS() const { return m_labelIOS; }
    QLineEdit *editQSCode() const { return m_editQSCode; }
    QPushButton *btnQSCodeConfirm() const { return m_btnQSCodeConfirm; }
    QPushButton *btnQSCodeCancel() const { return m_btnQSCodeCancel; }
    QLineEdit *lineEditUserName() const { return m_lineEditUserName; }
    CCapsLockTipsLineEdit *lineEditPsw() const { return m_lineEditPsw; }
    CCapsLockTipsLineEdit *lineEditConfirmPsw() const { return m_lineEditConfirmPsw; }
    QPushButton *btnModifyPsw() const { return m_btnModifyPsw; }
    QPushButton *btnModifyPswCancel() const { return m_btnModifyPswCancel; }

protected Q_SLOTS:
    void onGetDevConfig(long device, int channel, int command, const char *data, int length, int result);
    void onDeviceConfigSaved(long device, int channel, int command, int result);
    void onClickSafeQsConfirmBtn();
    void onClieckSafeQsCancelBtn();
    void onClickSafeQsForgetBtn();
    void onClickQSCodeConfirmBtn();
    void onClickQSCodeCancelBtn();
    void onClickModifyPswBtn();
    void onClickModifyPswCancelBtn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildQuestionsPage();
    QWidget *buildCodesPage();
    QWidget *buildPasswordPage();
    void switchPage(int page);
    // Sends the named request with a buffer of that size (a write's text is
    // copied in); false when the library refused it.
    bool sendRead(const char *name, int size);
    bool sendWrite(const char *name, const QByteArray &text, int size);
    void releaseBuffer();
    // Leaves the outstanding request's record to its answer.
    void handOverPending();
    void drawCode(QLabel *label, const char *answer);

    int m_deviceId = -1;
    QString m_deviceUserName;
    std::unique_ptr<Tesra_ConfigWithoutLoginInfo> m_request;

    QStackedWidget *m_stackedWidget = nullptr;
    QComboBox *m_comboBoxQuestion = nullptr;
    QComboBox *m_comboBoxQuestion2 = nullptr;
    CCapsLockTipsLineEdit *m_lineEditAnswer = nullptr;
    CCapsLockTipsLineEdit *m_lineEditAnswer2 = nullptr;
    QPushButton *m_btnSafeQsConfirm = nullptr;
    QPushButton *m_btnSafeQsCancel = nullptr;
    QPushButton *m_btnSafeQsForget = nullptr;
    QLabel *m_labVertifyRSCode = nullptr;
    QLabel *m_labAppQRCode = nullptr;
    QLabel *m_labelIosQRCode = nullptr;
    QLabel *m_label6 = nullptr;
    QLabel *m_labelAPP = nullptr;
    QLabel *m_labelIOS = nullptr;
    QLabel *m_labelTips = nullptr;
    QLineEdit *m_editQSCode = nullptr;
    QPushButton *m_btnQSCodeConfirm = nullptr;
    QPushButton *m_btnQSCodeCancel = nullptr;
    QLineEdit *m_lineEditUserName = nullptr;
    CCapsLockTipsLineEdit *m_lineEditPsw = nullptr;
    CCapsLockTipsLineEdit *m_lineEditConfirmPsw = nullptr;
    QPushButton *m_btnModifyPsw = nullptr;
    QPushButton *m_btnModifyPswCancel = nullptr;
};
