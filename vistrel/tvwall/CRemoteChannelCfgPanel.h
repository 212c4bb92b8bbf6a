// The remote device dialog of a decoder's digital channel: configuration
// name, device type, remote channel (1 to 32), stream, address, port (digits
// only), user name and password (hidden), with Ok and Cancel. Ok stores and
// sends nothing; Cancel and Escape hide it.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class CDialogTitle;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CRemoteChannelCfgPanel : public QDialog
{
    Q_OBJECT

public:
    explicit CRemoteChannelCfgPanel(QWidget *parent = nullptr);

    void setConfigName(const QString &name) { m_configName = name; }

    QLineEdit *nameEdit() const { return m_leCfgName; }
    QComboBox *deviceTypeBox() const { return m_cmbDevType; }
    QComboBox *protocolBox() const { return m_cmbProtocol; }
    QComboBox *streamBox() const { return m_cmbStreamType; }
    QLineEdit *channelEdit() const { return m_leChannel; }
    QLineEdit *ipEdit() const { return m_leIp; }
    QLineEdit *portEdit() const { return m_lePort; }
    QLineEdit *userEdit() const { return m_leUserName; }
    QLineEdit *passwordEdit() const { return m_lePassword; }
    QToolButton *okButton() const { return m_btnOk; }
    QToolButton *cancelButton() const { return m_btnCancel; }
    CDialogTitle *titleBar() const { return m_titlebar; }

public Q_SLOTS:
    void onOk();
    void onCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CDialogTitle *m_titlebar = nullptr;
    QLineEdit *m_leCfgName = nullptr;
    QComboBox *m_cmbDevType = nullptr;
    QLabel *m_lbProtocal = nullptr;
    QComboBox *m_cmbProtocol = nullptr;
    QLineEdit *m_leChannel = nullptr;
    QComboBox *m_cmbStreamType = nullptr;
    QLineEdit *m_leIp = nullptr;
    QLineEdit *m_lePort = nullptr;
    QLineEdit *m_leUserName = nullptr;
    QLineEdit *m_lePassword = nullptr;
    QToolButton *m_btnOk = nullptr;
    QToolButton *m_btnCancel = nullptr;
    QString m_configName;
};
