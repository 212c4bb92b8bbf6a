// The "FTP" tab: where the device uploads files (config id 7, 472 bytes):
// server, port, anonymous or named log-in, the largest file and the remote
// folder. Devices that can (ability byte 159) get a Test button: it writes
// the page into the record and sends it as command 347, which makes the
// device try the server; the outcome shows beside the button. The port
// field is held to 1 to 65535 while it is edited.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CNetFTPConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetFtp;
    static constexpr int kLength = tesraconfig::kNetFtpLength;
    static constexpr int kTestId = 347;

    explicit CNetFTPConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QCheckBox *anonymousCheck() const { return m_anonymous; }
    QPushButton *testButton() const { return m_test; }
    QLabel *statusLabel() const { return m_status; }
    QLineEdit *serverEdit() const { return m_server; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *maxFileEdit() const { return m_maxFile; }
    QLineEdit *remotePathEdit() const { return m_remotePath; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void oncheckBoxAnonymousChanged(int state);
    void onServerPortChanged(int, int);
    void on_btnTest_clicked();
    void onUpdateNetFtpTestResult(long login, int channel, int result);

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
    QCheckBox *m_anonymous = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_maxFile = nullptr;
    QLineEdit *m_remotePath = nullptr;
};
