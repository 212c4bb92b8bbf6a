// The AI box's device dialog: the address, port, protocol, remote channel
// (0-based, shown 1-based), user name and password of one camera the box is
// to analyse. The AI box page fills it, runs it and reads the values back
// after OK; the dialog itself sends nothing and checks nothing.
#pragma once

#include "ui/CBoxDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CAIBoxConfigDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CAIBoxConfigDlg(QWidget *parent = nullptr);

    void setDeviceInfo(const QString &ip, const QString &protocol, int port);
    void setDeviceInfo(const QString &ip, const QString &protocol, int port, int channel, const QString &userName,
        const QString &password);
    void showDeviceInfo();

    QString ip() const { return m_ip; }
    QString protocol() const { return m_protocol; }
    int port() const { return m_port; }
    int channel() const { return m_channel; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

    QLineEdit *channelEdit() const { return m_editChannel; }
    QLineEdit *ipEdit() const { return m_editIp; }
    QLineEdit *portEdit() const { return m_editPort; }
    QLineEdit *userNameEdit() const { return m_editUserName; }
    QLineEdit *passwordEdit() const { return m_editPassword; }
    QComboBox *protocolBox() const { return m_comboProtocol; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void OnOK();
    void OnCancel();

private:
    QString m_ip = QStringLiteral("0.0.0.0");
    QString m_protocol = QStringLiteral("NETIP");
    int m_port = 34567;
    int m_channel = 0;
    QString m_userName = QStringLiteral("admin");
    QString m_password;

    QLineEdit *m_editChannel = nullptr;
    QComboBox *m_comboProtocol = nullptr;
    QLineEdit *m_editIp = nullptr;
    QLineEdit *m_editPort = nullptr;
    QLineEdit *m_editUserName = nullptr;
    QLineEdit *m_editPassword = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
