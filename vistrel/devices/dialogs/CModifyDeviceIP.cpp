/*
 * Builds the address form, fills it from a device's LAN record or from a proposed address, checks
 * the typed values and posts the change. setDevice has to come first, because the buttons look the
 * device up by the ID text it stores and the change starts from the LAN record it loads. A
 * proposal only fills the edit fields; nothing reaches the device until Modify is pressed. Both
 * requests work the same way: a waiting flag and a device number are stored, the button is
 * disabled, and the matching answer slot undoes this. The destructor passes on records whose
 * answers are still due.
 */
#include "CModifyDeviceIP.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/BoxDialogLabel.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDebug>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>

#include <cstring>

namespace {

QToolButton *commonButton(const QString &text, int width, int height, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    // The object name is set before ensurePolished, so that a style rule for this name already
    // applies when the font is measured below.
    button->setObjectName(QStringLiteral("CommonToolButton"));
    // A translation or a large font may need more than the nominal width:
    // the button grows to its text (padding and border) rather than cut it.
    button->ensurePolished();
    // If scaledPixels left numbers unchanged, a button of nominal width 90 whose text takes 100
    // pixels would become 116 wide, while a text of 60 pixels would keep it at 90.
    const int textWidth = button->fontMetrics().horizontalAdvance(text) + scaledPixels(16);
    button->setFixedSize(qMax(scaledPixels(width), textWidth), scaledPixels(height));
    return button;
}

// Writes the four bytes for the log, highest first and separated by spaces: 0x0A000105 becomes "10
// 0 1 5".
QString octetsText(quint32 value)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

// Frees a record the library still holds once its answer signal arrives.
template <typename Record, typename Signal>
void releaseOnAnswer(std::unique_ptr<Record> record, Signal signal, long device)
{
    // The global logic object is sender and context in one, so the connection outlives the dialog
    // that is being destroyed.
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // The connection handle exists only after connect returns, when the lambda has already been
    // made. Sharing it through a pointer lets the lambda read it later and disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // From here the lambda owns the record. Freeing it with the dialog would leave the library
    // writing to or reading from released memory.
    Record *held = record.release();
    *connection = QObject::connect(logic, signal, logic, [held, connection, device](long answered, int) {
        if (answered != device)
            return;
        // Disconnecting comes before the delete, so that a later answer for the same device cannot
        // free the record a second time.
        QObject::disconnect(*connection);
        delete held;
    });
}

} // namespace

// The three records live on the heap rather than inside the dialog, so that the destructor can
// hand a pending one over while its address stays the same.
CModifyDeviceIP::CModifyDeviceIP(QWidget *parent)
    : CBoxDialog(parent)
    , m_lanInfo(std::make_unique<Tesra_LanDeviceInfo>())
    , m_proposal(std::make_unique<Tesra_LanDeviceInfo>())
    , m_request(std::make_unique<Tesra_ModifyIPInfo>())
{
    setObjectName(QStringLiteral("CModifyDeviceIP"));
    setWindowTitle(tr("Modify device IP"));

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(10));
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    outer->addLayout(grid, 0, 0);

    m_lineEditIPAddress = new CMyIpAddrEdit(this);
    m_lineEditNetMask = new CMyIpAddrEdit(this);
    m_lineEditDefaultGateWay = new CMyIpAddrEdit(this);
    grid->addWidget(boxDialogLabel(tr("IP Address"), this), 0, 0);
    grid->addWidget(m_lineEditIPAddress, 0, 1);
    grid->addWidget(boxDialogLabel(tr("NetMask"), this), 1, 0);
    grid->addWidget(m_lineEditNetMask, 1, 1);
    grid->addWidget(boxDialogLabel(tr("DefaultGateWay"), this), 2, 0);
    grid->addWidget(m_lineEditDefaultGateWay, 2, 1);

    auto *autoRow = new QGridLayout;
    m_toolButtonAutoGetAddress = commonButton(tr("Auto GetAddress"), 120, 30, this);
    autoRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    autoRow->addWidget(m_toolButtonAutoGetAddress, 0, 1);
    autoRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addLayout(autoRow, 3, 0, 1, 2);

    m_labelHttpPort = boxDialogLabel(tr("Http Port"), this);
    m_lineEditHttpPort = new QLineEdit(this);
    m_lineEditHttpPort->setValidator(new QIntValidator(1, 65535, m_lineEditHttpPort));
    m_labelTcpPort = boxDialogLabel(tr("Tcp Port"), this);
    m_lineEditTcpPort = new QLineEdit(this);
    m_lineEditTcpPort->setValidator(new QIntValidator(1, 65535, m_lineEditTcpPort));
    m_labelMac = boxDialogLabel(tr("Mac"), this);
    m_lineEditMac = new QLineEdit(this);
    m_lineEditMac->setEnabled(false);
    grid->addWidget(m_labelHttpPort, 4, 0);
    grid->addWidget(m_lineEditHttpPort, 4, 1);
    grid->addWidget(m_labelTcpPort, 5, 0);
    grid->addWidget(m_lineEditTcpPort, 5, 1);
    grid->addWidget(m_labelMac, 6, 0);
    grid->addWidget(m_lineEditMac, 6, 1);
    // These rows are filled by setDevice but stay hidden, and onbtnModifyIPAddress does not read
    // them: the ports and the MAC in the request come from the LAN record.
    for (QWidget *hidden : std::initializer_list<QWidget *> {
             m_labelHttpPort, m_lineEditHttpPort, m_labelTcpPort, m_lineEditTcpPort, m_labelMac, m_lineEditMac }) {
        hidden->hide();
    }

    m_lineEditName = new QLineEdit(this);
    m_lineEditName->setObjectName(QStringLiteral("lineEditName"));
    m_lineEditPassword = new CCapsLockTipsLineEdit(this);
    m_lineEditPassword->setObjectName(QStringLiteral("lineEditPassword"));
    m_lineEditPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(boxDialogLabel(tr("Name"), this), 7, 0);
    grid->addWidget(m_lineEditName, 7, 1);
    grid->addWidget(boxDialogLabel(tr("Password"), this), 8, 0);
    grid->addWidget(m_lineEditPassword, 8, 1);

    auto *buttonRow = new QGridLayout;
    m_toolButtonModify = commonButton(tr("Modify"), 90, 30, this);
    m_toolButtonCancel = commonButton(tr("Cancel"), 90, 30, this);
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttonRow->addWidget(m_toolButtonModify, 0, 1);
    buttonRow->addWidget(m_toolButtonCancel, 0, 2);
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addLayout(buttonRow, 9, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0, 1, 2);

    for (QWidget *field : std::initializer_list<QWidget *> {
             m_lineEditIPAddress, m_lineEditNetMask, m_lineEditDefaultGateWay, m_lineEditName, m_lineEditPassword }) {
        field->setFixedSize(scaledPixels(220), scaledPixels(25));
    }
    setFixedSize(scaledPixels(350), scaledPixels(300));

    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(m_toolButtonAutoGetAddress, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnAutoGetAddress);
    connect(m_toolButtonModify, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnModifyIPAddress);
    connect(m_toolButtonCancel, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnClose);
    // Both answer signals come from the shared logic object and also report requests made
    // elsewhere, so the slots compare the flag and the device number before they act.
    connect(logic, &CGlobalLogic::updateGetAutoGetAddressInfo, this, &CModifyDeviceIP::onUpdateGetAutoGetAddressInfo);
    connect(logic, &CGlobalLogic::updateModifyDeviceIPResult, this, &CModifyDeviceIP::onUpdateModifyDeviceIPResult);
}

// Both requests can be outstanding at once, so each flag is checked by itself. A record without a
// pending answer is freed by its unique_ptr as usual.
CModifyDeviceIP::~CModifyDeviceIP()
{
    if (m_proposalWaiting)
        releaseOnAnswer(std::move(m_proposal), &CGlobalLogic::updateGetAutoGetAddressInfo, m_proposalDevice);
    if (m_changeWaiting)
        releaseOnAnswer(std::move(m_request), &CGlobalLogic::updateModifyDeviceIPResult, m_changeDevice);
}

int CModifyDeviceIP::setDevice(const QString &serialNumber, const QString &mac)
{
    // deviceIdText() is put together from these two members, so they must be set before the
    // lookup. They keep the new values even when it fails.
    m_serialNumber = serialNumber;
    m_mac = mac;
    // The lookup fills a local record, so a device that is not found leaves m_lanInfo and the edit
    // fields as they were.
    Tesra_LanDeviceInfo found;
    Tesra_InitLanDeviceInfo(&found);
    if (CGlobalLogic::Instance()->getLanDeviceInfo(deviceIdText(), &found) <= 0) {
        showFancyMessage(tr("No information is available on the LAN"));
        return 0;
    }
    *m_lanInfo = found;
    m_lineEditIPAddress->setIpText(RecordText::text(found.IP, sizeof found.IP));
    m_lineEditNetMask->setIpText(RecordText::text(found.Submask, sizeof found.Submask));
    m_lineEditDefaultGateWay->setIpText(RecordText::text(found.Gateway, sizeof found.Gateway));
    m_lineEditHttpPort->setText(QString::number(found.Ext212[1]));
    m_lineEditTcpPort->setText(QString::number(found.TcpPort));
    m_lineEditMac->setText(RecordText::text(found.MAC, sizeof found.MAC));
    m_lineEditName->setText(QStringLiteral("admin"));
    return 1;
}

void CModifyDeviceIP::onbtnAutoGetAddress()
{
    // The library still holds m_proposal while an answer is due, so a second request must not be
    // started on the same record.
    if (m_proposalWaiting)
        return;
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    // The number stays 0 if the lookup below does not fill the record.
    device.DeviceID = 0;
    CGlobalLogic::Instance()->getDeviceInfoByID(deviceIdText(), &device);
    m_toolButtonAutoGetAddress->setEnabled(false);
    // Flag and device number are stored before the call, so that an answer arriving before it
    // returns is already recognised by the slot.
    m_proposalWaiting = true;
    m_proposalDevice = device.DeviceID;
    const int posted = m_addressRequest
        ? m_addressRequest(device.DeviceID, m_proposal.get())
        : CGlobalLogic::Instance()->getAutoGetAddress(device.DeviceID, m_proposal.get());
    if (posted < 1) {
        // Refused before it was posted: no answer will come.
        m_proposalWaiting = false;
        m_toolButtonAutoGetAddress->setEnabled(true);
        showFancyMessage(tr("Get ip failed!"));
    }
}

void CModifyDeviceIP::onUpdateGetAutoGetAddressInfo(long device, int result)
{
    // Only the answer to this dialog's own proposal (others fill other records).
    if (!m_proposalWaiting || device != m_proposalDevice)
        return;
    // Clearing the flag first makes the slot ignore further answers until the button is pressed
    // again. Results other than 1, 0 and -1 only free the button and show no message.
    m_proposalWaiting = false;
    m_toolButtonAutoGetAddress->setEnabled(true);
    if (result == 1) {
        showFancyMessage(tr("Get ip success!"));
        m_lineEditIPAddress->setIpText(RecordText::text(m_proposal->IP, sizeof m_proposal->IP));
        m_lineEditNetMask->setIpText(RecordText::text(m_proposal->Submask, sizeof m_proposal->Submask));
        m_lineEditDefaultGateWay->setIpText(RecordText::text(m_proposal->Gateway, sizeof m_proposal->Gateway));
    } else if (result == 0) {
        showFancyMessage(tr("Please modify ip by hand!"));
    } else if (result == -1) {
        showFancyMessage(tr("Get ip failed!"));
    }
}

bool CModifyDeviceIP::isMaskValid(quint32 mask)
{
    // Leading ones then zeros: the inverse plus one is a power of two.
    const quint32 inverse = ~mask;
    // For 0xFFFFFF00 the inverse is 0xFF, and 0xFF & 0x100 is 0, so it is valid. For 0xFF00FF00
    // the inverse is 0x00FF00FF, and the AND with 0x00FF0100 leaves 0x00FF0000, so it is refused.
    // Mask 0 needs its own test: its inverse plus one wraps to 0 and would pass.
    return mask != 0 && (inverse & (inverse + 1)) == 0;
}

bool CModifyDeviceIP::isGatewayInNetwork(quint32 address, quint32 mask, quint32 gateway)
{
    // With mask 0xFFFFFF00, address 0x0A000105 and gateway 0x0A000101 both give 0x0A000100 and
    // match; gateway 0x0A000201 gives 0x0A000200 and does not.
    return (address & mask) == (gateway & mask);
}

quint32 CModifyDeviceIP::ipv4Value(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint part = i < parts.size() ? parts.at(i).toUInt(&ok, 10) : 0;
        value = (value << 8) | (ok ? (part & 0xff) : 0);
    }
    return value;
}

void CModifyDeviceIP::onbtnModifyIPAddress()
{
    // The library keeps the address of m_request until the answer, and the code below clears and
    // refills that record.
    if (m_changeWaiting)
        return;
    const QByteArray userName = m_lineEditName->text().toUtf8();
    const QByteArray password = m_lineEditPassword->text().toUtf8();
    // The sizes are counted in UTF-8 bytes, not characters, and >= keeps one byte free for the
    // terminating zero. Checking here refuses a long entry instead of sending it cut short.
    if (userName.size() >= int(sizeof m_request->userName) || password.size() >= int(sizeof m_request->password)) {
        showFancyMessage(tr("The user name or password is too long"));
        return;
    }
    // Removes what an earlier attempt left behind, including its user name and password.
    std::memset(m_request.get(), 0, sizeof(Tesra_ModifyIPInfo));
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = 0;
    CGlobalLogic::Instance()->getDeviceInfoByID(deviceIdText(), &device);
    // The LAN record keeps the name the device reported; the typed user goes
    // only into userName.
    m_request->lanDevInfo = *m_lanInfo;
    const QString ip = m_lineEditIPAddress->ipText();
    const QString mask = m_lineEditNetMask->ipText();
    const QString gateway = m_lineEditDefaultGateWay->ipText();
    Tesra_LanDeviceInfo &lan = m_request->lanDevInfo;
    RecordText::copy(lan.IP, sizeof lan.IP, ip);
    RecordText::copy(lan.Submask, sizeof lan.Submask, mask);
    RecordText::copy(lan.Gateway, sizeof lan.Gateway, gateway);
    // The numbers serve the log and the two checks; the request itself carries the addresses as
    // text. A refusal below leaves the record filled in but unsent, and the next attempt clears
    // it.
    const quint32 ipValue = ipv4Value(ip);
    const quint32 maskValue = ipv4Value(mask);
    const quint32 gatewayValue = ipv4Value(gateway);
    qCDebug(lcVistrelDevices) << "modify device IP" << deviceIdText() << octetsText(ipValue) << octetsText(maskValue)
                              << octetsText(gatewayValue);
    if (!isMaskValid(maskValue)) {
        showFancyMessage(tr("SetSubMarkFailed"));
        return;
    }
    if (!isGatewayInNetwork(ipValue, maskValue, gatewayValue)) {
        showFancyMessage(tr("SetGatewayFailed"));
        return;
    }
    // localMac is taken from the proposal record, not from the device's LAN record. The copy has a
    // fixed length, so the last byte is then set to zero to end the text.
    std::memcpy(m_request->localMac, m_proposal->MAC, sizeof m_request->localMac);
    m_request->localMac[sizeof m_request->localMac - 1] = '\0';
    RecordText::copy(m_request->userName, sizeof m_request->userName, userName);
    RecordText::copy(m_request->password, sizeof m_request->password, password);
    qCDebug(lcVistrelDevices) << "modify device IP of device" << device.DeviceID;
    // As with the proposal, the state is stored before the call so that the slot can recognise an
    // early answer.
    m_changeWaiting = true;
    m_changeDevice = device.DeviceID;
    m_toolButtonModify->setEnabled(false);
    if (m_changeRequest)
        m_changeRequest(device.DeviceID, m_request.get());
    else
        CGlobalLogic::Instance()->modifyDeviceIP(device.DeviceID, m_request.get());
}

void CModifyDeviceIP::onUpdateModifyDeviceIPResult(long device, int result)
{
    // Only the answer to this dialog's own change: the table's IP editor
    // changes devices too.
    if (!m_changeWaiting || device != m_changeDevice)
        return;
    m_changeWaiting = false;
    m_toolButtonModify->setEnabled(true);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // The log entry is written for failures as well as for success.
    logic->writeDeviceLog(device);
    // Only a positive result closes the dialog. After 0 or a negative error code it stays open
    // with its entries, and Modify can be pressed again.
    if (result > 0) {
        showFancyMessage(tr("Modify device's IP success!"));
        accept();
    } else if (result == 0) {
        showFancyMessage(tr("Modify device's IP failed!The device isn't existing!"));
    } else {
        showFancyMessage(CGlobalLogic::errorText(result));
    }
}

void CModifyDeviceIP::onbtnClose()
{
    close();
}

void CModifyDeviceIP::showEvent(QShowEvent *event)
{
    // Showing does not move the dialog.
    QWidget::showEvent(event);
}
