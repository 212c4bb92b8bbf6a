// The device manager's dialog that adds one device by hand (by address,
// domain name, cloud identifier or IPv6 address) or edits an added one.
// The page makes one and reuses it: setDeviceID(-1) and setLoginType(0 or 2)
// before exec() add, setDeviceID(id) edits. Every show and every successful
// save refill the fields. "OK" (and Enter) saves and closes, "Save And
// Continue" saves and stays, "Cancel" closes; Escape does nothing. Refusals
// are toasts that keep every field.
//
// Widgets carry the objectNames of the form (DeviceName, Group, LoginType,
// IPorDomain, Port, CloudID, lineEditUUID, lineEditIPV6Address, UserName,
// Password, comboBoxVendor, comboBoxDeviceType, lineEditChannelNum,
// SaveAndContinueBtn, AcceptBtn, CancelBtn and their labels); the three
// buttons are then renamed "CommonToolButton" for the skin, and remain
// reachable through the accessors below.
#pragma once

#include "ui/CBoxDialog.h"

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QValidator;
class CCapsLockTipsLineEdit;

class CDeviceEditDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CDeviceEditDlg(QWidget *parent = nullptr);

    // -1 adds a device; a device identifier edits that device.
    void setDeviceID(int id);
    int deviceID() const { return m_deviceID; }
    // The login type preselected when adding (0 by address, 2 by cloud identifier).
    void setLoginType(int type);
    int loginType() const { return m_loginType; }

    // Refills the vendor list from a capability mask (bit n: vendor type n);
    // the constructor uses the library's.
    void setVendorCapability(qint64 capability);

    QPushButton *saveAndContinueButton() const { return m_saveAndContinue; }
    QToolButton *acceptButton() const { return m_accept; }
    QToolButton *cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

protected Q_SLOTS:
    void onAccept();
    void onCancel();
    bool onSaveDeviceInfo();
    void onSelectedLoginType(int index);
    void onAddrChanged(const QString &addr);
    void onCloudIDChanged(const QString &cloudID);
    void onDeviceNameChanged(const QString &addr);
    void onVendorChanged(int index);
    void onDeviceTypeChanged(int index);

private:
    void buildForm();
    void initData();
    void fillFromDevice();
    // Selects the login type's item and shows its rows, also when the item
    // was selected already.
    void selectLoginType(int type);
    void showRowsFor(int type);
    void setRow(QWidget *label, QWidget *field, bool shown);
    void useAddressValidator(bool domain);
    // Shows the "%1 %2 %3" limit message when the text holds more bytes than
    // a 64-byte record field keeps; true when it fits.
    bool fitsRecordField(const QString &text, const QString &what);
    // Takes the name field's text as the device name: the field and
    // m_deviceName lose the white space at the text's ends.
    void takeDeviceName();
    void showSaveRefusal(int result, bool editing);

    int m_deviceID = -1;
    int m_loginType = 0;
    // The name without white space at its ends; the field itself keeps a
    // blank typed at the end until the name is taken (save, leaving it).
    QString m_deviceName;
    // The name field's text as last accepted, which a refused character
    // puts back.
    QString m_nameText;
    QString m_lastAddr;
    // Editing a device of login type 4 (UID), which the login type list has
    // no item for: it keeps that type and saves the UID.
    bool m_uidDevice = false;

    QGridLayout *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_loginTypeBox = nullptr;
    QLabel *m_addrLabel = nullptr;
    QLineEdit *m_addr = nullptr;
    QLabel *m_portLabel = nullptr;
    QLineEdit *m_port = nullptr;
    QLabel *m_cloudLabel = nullptr;
    QLineEdit *m_cloudID = nullptr;
    QLabel *m_uidLabel = nullptr;
    QLineEdit *m_uid = nullptr;
    QLabel *m_ipv6Label = nullptr;
    QLineEdit *m_ipv6 = nullptr;
    QLineEdit *m_user = nullptr;
    CCapsLockTipsLineEdit *m_password = nullptr;
    QLabel *m_vendorLabel = nullptr;
    QComboBox *m_vendor = nullptr;
    QLabel *m_deviceTypeLabel = nullptr;
    QComboBox *m_deviceType = nullptr;
    QLabel *m_channelLabel = nullptr;
    QLineEdit *m_channels = nullptr;
    QPushButton *m_saveAndContinue = nullptr;
    QToolButton *m_accept = nullptr;
    QToolButton *m_cancel = nullptr;
    QValidator *m_ipValidator = nullptr;
    QValidator *m_domainValidator = nullptr;
    QIntValidator *m_channelValidator = nullptr;
};
