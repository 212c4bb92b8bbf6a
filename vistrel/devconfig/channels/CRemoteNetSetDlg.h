// The "Net Set" box dialog: the new IPv4 address, mask and gateway of a
// device a recorder found on its network (or of the device a remote
// configuration slot points to), with the user name and password the device
// checks. The remote channel dialog fills the members before each use and,
// after OK, sends record() to the recorder as config id 66; this dialog sends
// nothing itself.
#pragma once

#include "tesralink/TesraDeviceRecords.h"
#include "ui/CBoxDialog.h"

#include <QString>

#include <cstdint>

class QLineEdit;
class QToolButton;

class CRemoteNetSetDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CRemoteNetSetDlg(QWidget *parent = nullptr);

    // Before a use. A found device's settings come from its network entry;
    // the slot's own device's from the target address, mask and gateway.
    void setFoundDevice(bool found) { m_foundDevice = found; }
    bool isFoundDevice() const { return m_foundDevice; }
    void setDeviceType(int32_t type) { m_deviceType = type; }
    void setChannel(int32_t channel) { m_channel = channel; }
    void setNetEntry(const SDK_CONFIG_NET_COMMON &entry) { m_net = entry; }
    const SDK_CONFIG_NET_COMMON &netEntry() const { return m_net; }
    void setTargetAddress(const QString &address) { m_targetAddress = address; }
    QString targetAddress() const { return m_targetAddress; }
    void setTargetMask(const uint8_t mask[4]);
    void setTargetGateway(const uint8_t gateway[4]);
    // The recorder's own settings, the base of the "Auto" proposal.
    void setRecorderNetwork(const uint8_t address[4], const uint8_t mask[4], const uint8_t gateway[4]);

    // After OK.
    const SDK_IPSetCfg &record() const { return m_record; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

    // "a.b.c.d" of four bytes, first octet first.
    static QString dottedText(const uint8_t octets[4]);

public Q_SLOTS:
    void onBtnAuto();
    void onbtnOK();
    void onbtnCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The four parts of a dotted field into out; false (out untouched) when a
    // part is a number outside 0 to 255. Missing or non-numeric parts are 0.
    static bool parseAddress(const QString &text, uint8_t out[4]);

    QLineEdit *m_address = nullptr;
    QLineEdit *m_mask = nullptr;
    QLineEdit *m_gateway = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_pwd = nullptr;
    QToolButton *m_btnAuto = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;

    QString m_userName;
    QString m_password;
    QString m_targetAddress;
    bool m_foundDevice = false;
    int32_t m_deviceType = 0;
    int32_t m_channel = 0;
    SDK_CONFIG_NET_COMMON m_net {};
    uint8_t m_targetMask[4] {};
    uint8_t m_targetGateway[4] {};
    uint8_t m_recorderAddress[4] {};
    uint8_t m_recorderMask[4] {};
    uint8_t m_recorderGateway[4] {};
    SDK_IPSetCfg m_record {};
};
