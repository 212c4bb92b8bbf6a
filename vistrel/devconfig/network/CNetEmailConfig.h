// The "Email" tab: the device's mail notification settings (config id 5,
// 716 bytes): SMTP server, port and encryption, account, sender, one
// recipient and the subject. Test writes the page into the record and sends
// it as command 6, which makes the device try the server; the outcome shows
// beside the button. The encryption list offers "TSL" only when the device
// has it (ability byte 98); a stored choice the list cannot show goes back
// as read.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CNetEmailConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetEmail;
    static constexpr int kLength = tesraconfig::kNetEmailLength;
    static constexpr int kTestId = 6;

    explicit CNetEmailConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QPushButton *testButton() const { return m_test; }
    QLabel *statusLabel() const { return m_status; }
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *portEdit() const { return m_port; }
    QComboBox *sslCombo() const { return m_ssl; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *senderEdit() const { return m_sender; }
    QLineEdit *recipientEdit() const { return m_recipient; }
    QLineEdit *subjectEdit() const { return m_subject; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onSSLCurrentChanged(int index);
    void onbtnTest();
    void onUpdateNetEmailTestResult(long login, int channel, int result);
    void onCheckSafeConnectionEnabledChanged(int state);

private:
    void storeFields();
    void setFieldsEnabled(bool enabled);

    char *m_record = nullptr;
    long m_login = 0;
    int m_channel = 0;
    QCheckBox *m_enable = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_safeConnection = nullptr;
    QComboBox *m_ssl = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_sender = nullptr;
    QLineEdit *m_recipient = nullptr;
    QLineEdit *m_subject = nullptr;
};
