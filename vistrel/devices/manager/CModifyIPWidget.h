// The IP editor of the searched-devices table: address, port, subnet mask,
// gateway and the device account of a device on the local network, changed
// without logging in to it (by the identifier text serial_MAC).
//
// onSave() reports a refusal as a toast with the library's error text and
// keeps the editor open; on success it toasts "Success!" and emits ipSaved
// with the row and the fields as they stand. The password field starts in
// password echo; its eye button shows it.
#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class CCapsLockTipsLineEdit;

class CModifyIPWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CModifyIPWidget(QWidget *parent = nullptr);

    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }
    void setDeviceIdText(const QString &idText) { m_deviceIdText = idText; }
    QString deviceIdText() const { return m_deviceIdText; }

    void setIP(const QString &address);
    QString ip() const;
    void setPort(int port);
    // Decimal; a text that is not a number reads as 0.
    int port() const;
    void setSubMask(const QString &mask);
    QString subMask() const;
    void setGateway(const QString &gateway);
    QString gateway() const;
    void setUserName(const QString &user);
    QString userName() const;
    void setPassword(const QString &password);
    QString password() const;

    QLineEdit *lineEditIP() const { return m_lineEditIP; }
    QLineEdit *lineEditPort() const { return m_lineEditPort; }
    QLineEdit *lineEditSubMask() const { return m_lineEditSubMask; }
    QLineEdit *lineEditGateway() const { return m_lineEditGateway; }
    QLineEdit *lineEditUserName() const { return m_lineEditUserName; }
    CCapsLockTipsLineEdit *lineEditPassword() const { return m_lineEditPassword; }
    QToolButton *toolButtonOK() const { return m_toolButtonOK; }

public Q_SLOTS:
    void onSave();

Q_SIGNALS:
    void ipSaved(int row, const QString &ip, int port, const QString &mask, const QString &gateway);

private:
    QLineEdit *addressField(const QString &objectName);

    QGridLayout *m_layout = nullptr;
    QLineEdit *m_lineEditIP = nullptr;
    QLineEdit *m_lineEditPort = nullptr;
    QLineEdit *m_lineEditSubMask = nullptr;
    QLineEdit *m_lineEditGateway = nullptr;
    QLineEdit *m_lineEditUserName = nullptr;
    CCapsLockTipsLineEdit *m_lineEditPassword = nullptr;
    QToolButton *m_toolButtonOK = nullptr;
    QString m_deviceIdText;
    int m_row = -1;
};
