// "Modify device IP": changes the IP address, mask and gateway of a device of
// the device list that the LAN search also reports, without a log-in, with
// the user name and password typed here. "Auto GetAddress" asks the library
// to propose a free address in the computer's own network.
//
// setDevice(serial, MAC) loads the device's LAN record and returns 1, or 0
// (with a toast) when the LAN search does not report it. The library keeps
// the address of the proposal record and of the change request until their
// answers, so each button waits for its own answer, and a slot takes only
// the answer for the device of its outstanding request; records still in
// use when the dialog goes are released by their answers.
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CBoxDialog.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class CCapsLockTipsLineEdit;
class CMyIpAddrEdit;

class CModifyDeviceIP : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CModifyDeviceIP(QWidget *parent = nullptr);
    ~CModifyDeviceIP() override;

    int setDevice(const QString &serialNumber, const QString &mac);

    // The call that asks for an address proposal (CGlobalLogic::getAutoGetAddress
    // unless set): the library's probe pings the computer's own network, so
    // tests put their own in its place.
    using AddressRequest = std::function<int(long device, Tesra_LanDeviceInfo *record)>;
    void setAddressRequest(AddressRequest request) { m_addressRequest = std::move(request); }
    // Likewise the call that sends the change (CGlobalLogic::modifyDeviceIP).
    using ChangeRequest = std::function<int(long device, Tesra_ModifyIPInfo *record)>;
    void setChangeRequest(ChangeRequest request) { m_changeRequest = std::move(request); }
    QString deviceIdText() const { return m_serialNumber + QLatin1Char('_') + m_mac; }

    const Tesra_LanDeviceInfo &loadedLanRecord() const { return *m_lanInfo; }
    const Tesra_ModifyIPInfo &changeRequest() const { return *m_request; }
    Tesra_LanDeviceInfo &proposalRecord() const { return *m_proposal; }

    CMyIpAddrEdit *lineEditIPAddress() const { return m_lineEditIPAddress; }
    CMyIpAddrEdit *lineEditNetMask() const { return m_lineEditNetMask; }
    CMyIpAddrEdit *lineEditDefaultGateWay() const { return m_lineEditDefaultGateWay; }
    QLineEdit *lineEditHttpPort() const { return m_lineEditHttpPort; }
    QLineEdit *lineEditTcpPort() const { return m_lineEditTcpPort; }
    QLineEdit *lineEditMac() const { return m_lineEditMac; }
    QLineEdit *lineEditName() const { return m_lineEditName; }
    CCapsLockTipsLineEdit *lineEditPassword() const { return m_lineEditPassword; }
    QToolButton *autoGetAddressButton() const { return m_toolButtonAutoGetAddress; }
    QToolButton *modifyButton() const { return m_toolButtonModify; }
    QToolButton *cancelButton() const { return m_toolButtonCancel; }

    // Whether the mask is one or more 1 bits followed only by 0 bits, and
    // whether address and gateway lie in one network under it.
    static bool isMaskValid(quint32 mask);
    static bool isGatewayInNetwork(quint32 address, quint32 mask, quint32 gateway);
    // Four decimal parts separated by dots, the first the most significant
    // byte; a part that does not read counts as 0.
    static quint32 ipv4Value(const QString &text);

public Q_SLOTS:
    void onbtnAutoGetAddress();
    void onUpdateGetAutoGetAddressInfo(long device, int result);
    void onbtnModifyIPAddress();
    void onUpdateModifyDeviceIPResult(long device, int result);
    void onbtnClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CMyIpAddrEdit *m_lineEditIPAddress = nullptr;
    CMyIpAddrEdit *m_lineEditNetMask = nullptr;
    CMyIpAddrEdit *m_lineEditDefaultGateWay = nullptr;
    QToolButton *m_toolButtonAutoGetAddress = nullptr;
    QLabel *m_labelHttpPort = nullptr;
    QLineEdit *m_lineEditHttpPort = nullptr;
    QLabel *m_labelTcpPort = nullptr;
    QLineEdit *m_lineEditTcpPort = nullptr;
    QLabel *m_labelMac = nullptr;
    QLineEdit *m_lineEditMac = nullptr;
    QLineEdit *m_lineEditName = nullptr;
    CCapsLockTipsLineEdit *m_lineEditPassword = nullptr;
    QToolButton *m_toolButtonModify = nullptr;
    QToolButton *m_toolButtonCancel = nullptr;

    std::unique_ptr<Tesra_LanDeviceInfo> m_lanInfo;
    std::unique_ptr<Tesra_LanDeviceInfo> m_proposal;
    std::unique_ptr<Tesra_ModifyIPInfo> m_request;
    AddressRequest m_addressRequest;
    ChangeRequest m_changeRequest;
    QString m_serialNumber;
    QString m_mac;
    bool m_proposalWaiting = false;
    bool m_changeWaiting = false;
    long m_proposalDevice = 0;
    long m_changeDevice = 0;
};
