/*
 * Runs one form that adds a device or edits a stored one, depending on m_deviceID, where -1 means
 * adding. initData refills the form at construction, at each show and after each successful save,
 * so setDeviceID and setLoginType belong before the dialog is shown. The login type decides which
 * address rows are visible, the vendor which device rows. onSaveDeviceInfo checks the input and
 * hands it to CGlobalLogic, as a new device or as changes to a freshly read record.
 */
#include "CDeviceEditDlg.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Login types of the list; 6 (domain name) exists only here and is saved as 0.
constexpr int kByAddress = 0;
constexpr int kByCloudID = 2;
constexpr int kByUID = 4;
constexpr int kByIPv6 = 5;
constexpr int kByDomain = 6;

constexpr int kOnvif = 1;
// The record's text fields hold 63 bytes and a terminator.
constexpr int kFieldBytes = 64;
// Quoted in the refusal message only; that the limit is reached is learned from the result of
// addDevice.
constexpr int kMaxDevices = 1000;
// onDeviceNameChanged tests a name against these characters one by one and shows the whole string
// in its message.
const QString kForbiddenNameChars = QStringLiteral("?\\/*\"<>|'");

// The translation context of the texts that go through formText. It is spelled differently from
// the class, so the same text asked for through tr() is a separate entry, and changing this string
// would lose the form's translations.
const char *const kFormContext = "CEditDeviceDlg";
const char *const kDefaultGroupName = QT_TRANSLATE_NOOP("CDeviceEditDlg", "Default Group");

QString formText(const char *source)
{
    return QCoreApplication::translate(kFormContext, source);
}

const QRegularExpression &dottedQuad()
{
    static const QRegularExpression re(
        QStringLiteral("^((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)$"));
    return re;
}

// Four dot-separated decimal numbers from 0 to 255.
bool isDottedQuad(const QString &text)
{
    return dottedQuad().match(text).hasMatch();
}

// The text forms of an IPv6 address (eight groups, "::" compression, a
// dotted IPv4 tail), an optional zone after "%", white space around.
QString ipv6Pattern()
{
    // h is one group of hex digits and v4 a dotted IPv4 address. The forms below differ in how
    // many groups stand before the compression, from seven down to none. For example, fe80::1%3
    // matches the seventh form: "fe80:", then ":1", with "%3" taken as the zone.
    const QString h = QStringLiteral("[0-9A-Fa-f]{1,4}");
    const QString n = QStringLiteral("(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
    const QString v4 = n + QStringLiteral("(\\.") + n + QStringLiteral("){3}");
    const QStringList forms {
        QStringLiteral("(%1:){7}(%1|:)").arg(h),
        QStringLiteral("(%1:){6}(:%1|%2|:)").arg(h, v4),
        QStringLiteral("(%1:){5}((:%1){1,2}|:%2|:)").arg(h, v4),
        QStringLiteral("(%1:){4}((:%1){1,3}|(:%1)?:%2|:)").arg(h, v4),
        QStringLiteral("(%1:){3}((:%1){1,4}|(:%1){0,2}:%2|:)").arg(h, v4),
        QStringLiteral("(%1:){2}((:%1){1,5}|(:%1){0,3}:%2|:)").arg(h, v4),
        QStringLiteral("(%1:)((:%1){1,6}|(:%1){0,4}:%2|:)").arg(h, v4),
        QStringLiteral(":((:%1){1,7}|(:%1){0,5}:%2|:)").arg(h, v4),
    };
    return QStringLiteral("\\s*(") + forms.join(QLatin1Char('|')) + QStringLiteral(")(%.+)?\\s*");
}

// Returns text because it goes straight into the port field, where onVendorChanged writes it for a
// device being added. A vendor without a case, 0 included, gets 34567.
QString defaultPort(int vendor)
{
    switch (vendor) {
    case 1:
    case 7:
        return QStringLiteral("80");
    case 2:
        return QStringLiteral("8000");
    case 3:
        return QStringLiteral("37777");
    case 9:
        return QStringLiteral("25001");
    default:
        return QStringLiteral("34567");
    }
}

// Decides whether the login type of a stored device may be changed. Vendors 8, 9 and 10 have no
// item in the vendor list, so the test needs the record's vendor and not the list's selection.
bool isMakersDevice(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

QLabel *formLabel(const char *objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

template <typename T> T *formField(const char *objectName, QWidget *parent)
{
    auto *field = new T(parent);
    field->setObjectName(QLatin1String(objectName));
    return field;
}

} // namespace

// The order matters: buildForm creates the widgets that the rest uses, the lists are filled before
// their signals are connected, and initData comes last because it relies on the connected slots.
CDeviceEditDlg::CDeviceEditDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    buildForm();
    setObjectName(QStringLiteral("BoxDialog_CDeviceEditDlg"));
    const QFont font(CMainIni::getFont(), CMainIni::getFontSize());
    m_user->setFont(font);
    m_cloudID->setFont(font);
    m_password->setFont(font);

    m_cloudID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-zA-Z]+$")), m_cloudID));

    // The UID type gets no item, so it cannot be picked; it appears only when fillFromDevice meets
    // a stored device that uses it.
    m_loginTypeBox->addItem(tr("IP"), kByAddress);
    m_loginTypeBox->addItem(tr("Domain"), kByDomain);
    m_loginTypeBox->addItem(CMainIni::getCloudName(), kByCloudID);
    m_loginTypeBox->addItem(QStringLiteral("IPV6"), kByIPv6);

    m_cloudLabel->setText(CMainIni::getCloudName());
    setRow(m_cloudLabel, m_cloudID, false);
    setRow(m_uidLabel, m_uid, false);
    setRow(m_ipv6Label, m_ipv6, false);
    m_ipv6->setValidator(new QRegularExpressionValidator(QRegularExpression(ipv6Pattern()), m_ipv6));

    // Replaces the names given in buildForm, so the three buttons can no longer be told apart by
    // object name. The casts give the list a single element type for the two button classes.
    for (QAbstractButton *button : { static_cast<QAbstractButton *>(m_accept),
             static_cast<QAbstractButton *>(m_saveAndContinue), static_cast<QAbstractButton *>(m_cancel) })
        button->setObjectName(QStringLiteral("CommonToolButton"));
    m_accept->setMinimumSize(scaledPixels(80), scaledPixels(33));
    m_saveAndContinue->setMinimumSize(scaledPixels(130), scaledPixels(33));
    m_cancel->setMinimumSize(scaledPixels(80), scaledPixels(33));
    // Enter saves through keyPressEvent wherever the focus is.
    m_saveAndContinue->setAutoDefault(false);

    setVendorCapability(CGlobalLogic::Instance()->getVendorCap());

    m_channels->setText(QStringLiteral("1"));
    m_deviceType->addItem(QStringLiteral("IPC"), 2);
    m_deviceType->addItem(QStringLiteral("DVR"), 0);
    m_deviceType->addItem(QStringLiteral("NVR"), 1);
    // Adding the first item selected it. Going back to -1 makes the later setCurrentIndex(0) a
    // real change, which emits the signal and lets onDeviceTypeChanged set the channel range.
    m_deviceType->setCurrentIndex(-1);

    connect(m_accept, &QToolButton::clicked, this, &CDeviceEditDlg::onAccept);
    connect(m_saveAndContinue, &QPushButton::clicked, this, &CDeviceEditDlg::onSaveDeviceInfo);
    connect(m_cancel, &QToolButton::clicked, this, &CDeviceEditDlg::onCancel);
    connect(
        m_loginTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDeviceEditDlg::onSelectedLoginType);
    // textEdited reports the operator's typing but not setText, so filling the form from code does
    // not copy an address into the device name.
    for (QLineEdit *edit : { m_addr, m_cloudID, m_uid, m_ipv6 })
        connect(edit, &QLineEdit::textEdited, this, &CDeviceEditDlg::onAddrChanged);
    // textChanged, unlike textEdited, also fires for setText, so names written by code pass the
    // same filter. Code that must avoid the filter blocks the signals of m_name.
    connect(m_name, &QLineEdit::textChanged, this, &CDeviceEditDlg::onDeviceNameChanged);
    connect(m_name, &QLineEdit::editingFinished, this, &CDeviceEditDlg::takeDeviceName);
    connect(m_vendor, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDeviceEditDlg::onVendorChanged);
    connect(m_deviceType, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDeviceEditDlg::onDeviceTypeChanged);
    m_vendor->setCurrentIndex(0);
    m_deviceType->setCurrentIndex(0);

    m_channelValidator->setRange(1, 1);
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    for (QWidget *field : std::initializer_list<QWidget *> { m_name, m_group, m_loginTypeBox, m_addr, m_port, m_cloudID,
             m_uid, m_ipv6, m_user, m_password, m_vendor, m_deviceType, m_channels })
        field->setFixedHeight(scaledPixels(25));

    initData();
}

void CDeviceEditDlg::buildForm()
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(10);
    // Ties the dialog to its layout's preferred size, so it shrinks and grows as rows are hidden
    // and shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(scaledPixels(10), scaledPixels(60), scaledPixels(10), scaledPixels(10));
    m_grid = new QGridLayout;
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(15);
    outer->addLayout(m_grid, 0, 0);

    m_name = formField<QLineEdit>("DeviceName", this);
    // Counts characters, while the record field is limited in bytes. A name of 30 three-byte
    // characters fits here but takes 90 bytes, which is why the save also calls fitsRecordField.
    m_name->setMaxLength(63);
    m_group = formField<QComboBox>("Group", this);
    m_loginTypeBox = formField<QComboBox>("LoginType", this);
    m_addrLabel = formLabel("labelAddr", formText("IP:"), this);
    m_addr = formField<QLineEdit>("IPorDomain", this);
    m_addr->setMaxLength(64);
    m_portLabel = formLabel("labelPort", formText("Port:"), this);
    m_port = formField<QLineEdit>("Port", this);
    m_port->setMaxLength(5);
    m_cloudLabel = formLabel("labelCloudID", formText("Cloud ID(Serial NO):"), this);
    m_cloudID = formField<QLineEdit>("CloudID", this);
    m_cloudID->setMaxLength(20);
    m_uidLabel = formLabel("labelUUID", formText("UID"), this);
    m_uid = formField<QLineEdit>("lineEditUUID", this);
    m_ipv6Label = formLabel("labelIPV6Address", formText("IPV6 Address"), this);
    m_ipv6 = formField<QLineEdit>("lineEditIPV6Address", this);
    m_user = formField<QLineEdit>("UserName", this);
    m_user->setMaxLength(31);
    m_user->setContextMenuPolicy(Qt::NoContextMenu);
    m_password = formField<CCapsLockTipsLineEdit>("Password", this);
    m_password->setMaxLength(64);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_vendorLabel = formLabel("labelVendor", formText("Vendor:"), this);
    m_vendor = formField<QComboBox>("comboBoxVendor", this);
    m_deviceTypeLabel = formLabel("labelDeviceType", formText("Device Type"), this);
    m_deviceType = formField<QComboBox>("comboBoxDeviceType", this);
    m_channelLabel = formLabel("labelChannelNum", formText("Channel Num"), this);
    m_channels = formField<QLineEdit>("lineEditChannelNum", this);
    // Kept as a member because onDeviceTypeChanged adjusts its range later; m_channels owns it.
    m_channelValidator = new QIntValidator(1, 1, m_channels);
    m_channels->setValidator(m_channelValidator);

    // The array order is the order of the rows on screen. Hidden rows keep their grid row numbers,
    // so showing one needs no change to the layout.
    const std::pair<QWidget *, QWidget *> rows[] = {
        { formLabel("label_4", formText("Device Name:"), this), m_name },
        { formLabel("label_8", formText("Group:"), this), m_group },
        { formLabel("label_5", formText("Login Type:"), this), m_loginTypeBox },
        { m_addrLabel, m_addr },
        { m_portLabel, m_port },
        { m_cloudLabel, m_cloudID },
        { m_uidLabel, m_uid },
        { m_ipv6Label, m_ipv6 },
        { formLabel("label_2", formText("UserName:"), this), m_user },
        { formLabel("label_3", formText("Password:"), this), m_password },
        { m_vendorLabel, m_vendor },
        { m_deviceTypeLabel, m_deviceType },
        { m_channelLabel, m_channels },
    };
    int row = 0;
    for (const auto &[label, field] : rows) {
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(field, row, 1);
        ++row;
    }
    // The 13 rows above take grid rows 0 to 12, the spacer takes 13, and the increment puts the
    // buttons in 14.
    m_grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(10);
    m_saveAndContinue = formField<QPushButton>("SaveAndContinueBtn", this);
    m_saveAndContinue->setText(formText("Save And Continue"));
    m_accept = formField<QToolButton>("AcceptBtn", this);
    m_accept->setText(formText("OK"));
    m_cancel = formField<QToolButton>("CancelBtn", this);
    m_cancel->setText(formText("Cancel"));
    buttons->addWidget(m_saveAndContinue);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    m_grid->addLayout(buttons, row, 0, 1, 2);

    QWidget *order[] = { m_name, m_group, m_loginTypeBox, m_addr, m_port, m_cloudID, m_user, m_password, m_vendor,
        m_saveAndContinue, m_accept, m_cancel };
    // Starts at 1 because each step links a widget to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Both address validators live as long as the dialog. useAddressValidator switches between
    // them, and a line edit does not take ownership of its validator.
    m_ipValidator = new QRegularExpressionValidator(dottedQuad(), this);
    // A first label, then dot-separated labels of 1 to 63 letters, digits and
    // hyphens that begin with a letter or digit; an optional final dot.
    m_domainValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9][A-Za-z0-9-]{0,62}(\\.[A-Za-z0-9][A-Za-z0-9-]{0,62})+\\.?")),
        this);
}

// Stores the number only; the form follows at the next initData, which the next show runs.
void CDeviceEditDlg::setDeviceID(int id)
{
    m_deviceID = id;
}

// The type preselected when a device is added. Editing takes the type from the stored record
// instead.
void CDeviceEditDlg::setLoginType(int type)
{
    m_loginType = type;
}

// A vendor's number is both its bit in the capability and its item data. Capability 5 has bits 0
// and 2 set, so the list gets the default vendor and HK and is shown; capability 1 leaves a single
// item, and the row is hidden. The items follow the table's order, not the bit order. A null text
// stands for the name that CMainIni supplies.
void CDeviceEditDlg::setVendorCapability(qint64 capability)
{
    static const struct
    {
        int bit;
        const char *text;
    } vendors[] = { { 0, nullptr }, { 2, "HK" }, { 3, "DH" }, { 1, "Onvif" }, { 5, "Kelo" }, { 6, "Tarvo" } };
    // Keeps onVendorChanged from running while the list is half filled. The selection is left at
    // -1, so the caller's next setCurrentIndex emits a change.
    const QSignalBlocker blocker(m_vendor);
    m_vendor->clear();
    const quint32 bits = quint32(capability & 0xffffffff);
    for (const auto &vendor : vendors) {
        if (!(bits & (1u << vendor.bit)))
            continue;
        m_vendor->addItem(vendor.text ? QString::fromLatin1(vendor.text) : CMainIni::getDefaultVendor(), vendor.bit);
    }
    const bool shown = m_vendor->count() > 1;
    m_vendorLabel->setVisible(shown);
    m_vendor->setVisible(shown);
    m_vendor->setCurrentIndex(-1);
}

void CDeviceEditDlg::setRow(QWidget *label, QWidget *field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

// IP address and domain name share one field, so its label and validator must change together.
void CDeviceEditDlg::useAddressValidator(bool domain)
{
    m_addr->setValidator(domain ? m_domainValidator : m_ipValidator);
    m_addrLabel->setText(domain ? tr("Domain:") : formText("IP:"));
}

// Takes a login type and not a list index, so that it can also show the UID row, which has no list
// item. The port row goes with IP and domain; fillFromDevice turns it on again for a stored IPv6
// device.
void CDeviceEditDlg::showRowsFor(int type)
{
    const bool address = type == kByAddress || type == kByDomain;
    setRow(m_addrLabel, m_addr, address);
    setRow(m_portLabel, m_port, address);
    setRow(m_cloudLabel, m_cloudID, type == kByCloudID);
    setRow(m_uidLabel, m_uid, type == kByUID);
    setRow(m_ipv6Label, m_ipv6, type == kByIPv6);
    if (address)
        useAddressValidator(type == kByDomain);
    if (type == kByCloudID)
        m_cloudLabel->setText(CMainIni::getCloudName());
}

// Selecting the index that is already current emits nothing, so the slot is then called directly.
// Without that call, rows left over from a UID device would stay visible. A type without a list
// item changes nothing.
void CDeviceEditDlg::selectLoginType(int type)
{
    const int index = m_loginTypeBox->findData(type);
    if (index < 0)
        return;
    if (index == m_loginTypeBox->currentIndex())
        onSelectedLoginType(index);
    else
        m_loginTypeBox->setCurrentIndex(index);
}

void CDeviceEditDlg::initData()
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    m_group->clear();
    for (const Tesra_DeviceGroupInfo &group : logic->readGroups()) {
        const QByteArray stored = RecordText::bytes(group.Name, sizeof group.Name);
        // The default group's stored name goes through the translation.
        const QString text = group.ID == 0
            ? QCoreApplication::translate("CDeviceEditDlg", stored.isEmpty() ? kDefaultGroupName : stored.constData())
            : QString::fromUtf8(stored);
        m_group->addItem(text, group.ID);
    }

    m_password->setEchoMode(QLineEdit::Password);
    m_password->eyeButton()->setChecked(false);

    Tesra_UserInfo user {};
    logic->getLoginedUser(&user);

    // An earlier run may have disabled fields for the account or the vendor, so each run starts
    // with all of them enabled and the code below disables what the present case needs. The three
    // buttons keep their state.
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child != m_accept && child != m_saveAndContinue && child != m_cancel)
            child->setEnabled(true);
    }
    m_uidDevice = false;

    if (m_deviceID == -1) {
        setWindowTitle(tr("Add Device"));
        m_saveAndContinue->show();
        selectLoginType(m_loginType);
        useAddressValidator(false);
        m_port->setText(CMainIni::getDefaultPort());
        m_user->setText(CMainIni::getDefaultUser());
        m_password->setText(CMainIni::getDefaultPwd());
        m_deviceName.clear();
        m_nameText.clear();
        // The name and the last address both start empty and therefore equal, which is the
        // condition for onAddrChanged to begin copying the typed address into the name.
        m_lastAddr.clear();
        for (QLineEdit *edit : { m_name, m_addr, m_cloudID, m_uid, m_ipv6 })
            edit->clear();
        m_group->setCurrentIndex(0);
        m_vendor->setCurrentIndex(0);
        m_vendor->setEnabled(true);
        if (m_vendor->currentData().toInt() == kOnvif) {
            m_channels->setText(QStringLiteral("1"));
            m_deviceType->setCurrentIndex(0);
        }
        // Called directly because index 0 is often current already and selecting it then emits
        // nothing. It sets the ONVIF rows and puts the vendor's port over the one taken from
        // CMainIni; with an empty vendor list it returns at once and that port stays.
        onVendorChanged(m_vendor->currentIndex());
    } else {
        // Must come before fillFromDevice: onVendorChanged reads this state to decide whether the
        // channel fields can be changed.
        m_vendor->setEnabled(false);
        setWindowTitle(tr("Edit Device"));
        m_saveAndContinue->hide();
        fillFromDevice();
    }

    // Such an account works with cloud ID login only and cannot change the group; when editing,
    // the identifier is locked as well. This stands after both branches because fillFromDevice
    // sets the enabled state of the login type list itself and would undo the lock.
    if (user.AccountType == 1) {
        m_group->setEnabled(false);
        selectLoginType(kByCloudID);
        m_loginTypeBox->setEnabled(false);
        if (m_deviceID != -1)
            m_cloudID->setEnabled(false);
    }
}

void CDeviceEditDlg::fillFromDevice()
{
    Tesra_DeviceInfo info {};
    if (CGlobalLogic::Instance()->getDeviceInfo(m_deviceID, &info) <= 0) {
        showFancyMessage(tr("Read Device Info Error!"));
        return;
    }
    // A vendor without a list item leaves the selection as it is. The save does not depend on it,
    // since it takes the vendor of an edited device from the record.
    const int vendorIndex = m_vendor->findData(info.Vendor);
    if (vendorIndex >= 0)
        m_vendor->setCurrentIndex(vendorIndex);

    const QString address = RecordText::text(info.Address, sizeof info.Address);
    switch (info.LoginType) {
    case -1:
    case kByAddress:
    case kByDomain:
        m_addr->setText(address);
        selectLoginType(isDottedQuad(address) ? kByAddress : kByDomain);
        break;
    case kByCloudID:
        m_addr->setText(address);
        selectLoginType(kByCloudID);
        break;
    case kByUID:
        // No list item: the selection stays, the UID row alone shows.
        m_addr->setText(address);
        showRowsFor(kByUID);
        m_uid->setText(RecordText::text(info.CloudID, sizeof info.CloudID));
        // Makes the save use the UID type, which the list cannot express. It must follow the
        // selection above, because onSelectedLoginType clears the flag whenever a list item is
        // chosen.
        m_uidDevice = true;
        break;
    case kByIPv6:
        selectLoginType(kByIPv6);
        // Has to follow selectLoginType, which hides the port row for IPv6.
        setRow(m_portLabel, m_port, true);
        m_ipv6->setText(address);
        break;
    default:
        selectLoginType(kByAddress);
        break;
    }
    // Texts of the record are UTF-8, as the save writes them back.
    m_port->setText(QString::number(info.Port));
    m_user->setText(RecordText::text(info.UserName, sizeof info.UserName));
    m_password->setText(RecordText::text(info.Password, sizeof info.Password));
    m_cloudID->setText(RecordText::text(info.CloudID, sizeof info.CloudID));
    m_nameText = RecordText::text(info.Name, sizeof info.Name);
    m_deviceName = m_nameText.trimmed();
    {
        // A stored name is shown as it is, even one the editor would refuse.
        const QSignalBlocker blocker(m_name);
        m_name->setText(m_nameText);
    }

    if (m_vendor->currentData().toInt() == kOnvif) {
        // The form knows one channel count, the sum of both kinds: 4 analog and 12 digital
        // channels show as 16. The save compares against the same sum.
        m_channels->setText(QString::number(info.AnalogChan + info.DigitalChan));
        // Types above 2 have no item in the list and are shown as 0, the DVR item.
        const int type = info.DeviceType <= 2 ? info.DeviceType : 0;
        for (int i = 0; i < m_deviceType->count(); ++i) {
            if (m_deviceType->itemData(i).toInt() == type)
                m_deviceType->setCurrentIndex(i);
        }
        // The vendor selection may not have changed, in which case no signal came; this call still
        // brings the rows and their enabled state in line with the device being edited.
        onVendorChanged(m_vendor->currentIndex());
    }
    m_loginTypeBox->setEnabled(isMakersDevice(info.Vendor));
    const int groupIndex = m_group->findData(info.GroupID);
    if (groupIndex >= 0)
        m_group->setCurrentIndex(groupIndex);
}

void CDeviceEditDlg::onSelectedLoginType(int index)
{
    if (index < 0 || index >= m_loginTypeBox->count())
        return;
    // Choosing a list item ends the special case of a stored UID device, so the save then goes by
    // the list.
    m_uidDevice = false;
    showRowsFor(m_loginTypeBox->itemData(index).toInt());
}

void CDeviceEditDlg::onVendorChanged(int index)
{
    if (index < 0)
        return;
    const int vendor = m_vendor->itemData(index).toInt();
    setRow(m_deviceTypeLabel, m_deviceType, vendor == kOnvif);
    setRow(m_channelLabel, m_channels, vendor == kOnvif);
    if (m_deviceID < 0)
        m_port->setText(defaultPort(vendor));
    // An ONVIF device's channels are what the operator says they are: set
    // when it is added and changeable when it is edited.
    const bool countEditable = m_vendor->isEnabled() || (m_deviceID > 0 && vendor == kOnvif);
    // The enabled state of the vendor list stands for "adding" here: initData enables it for a new
    // device and disables it before a stored one is loaded.
    m_channels->setEnabled(countEditable);
    m_deviceType->setEnabled(countEditable);
}

void CDeviceEditDlg::onDeviceTypeChanged(int index)
{
    if (index < 0)
        return;
    // Type 2, the IPC item, has exactly one channel; the other types allow up to 64.
    m_channelValidator->setRange(1, m_deviceType->itemData(index).toInt() == 2 ? 1 : 64);
}

// The name follows the address until the operator gives it a text of its own. Typing "10" into an
// empty form sets the name to "1", then to "10", because each time it still equals m_lastAddr.
// Once the name reads "Gate" it no longer matches and is left alone. The IP, domain, cloud ID, UID
// and IPv6 inputs share m_lastAddr.
void CDeviceEditDlg::onAddrChanged(const QString &addr)
{
    if (m_deviceID == -1 && m_name->text() == m_lastAddr)
        m_name->setText(addr);
    m_lastAddr = addr;
}

void CDeviceEditDlg::onCloudIDChanged(const QString &cloudID)
{
    onAddrChanged(cloudID);
}

// The argument is the whole new name. m_nameText keeps the text as shown, possibly with a blank at
// the end, and serves as the fallback for a refused change; m_deviceName is the trimmed form that
// gets saved.
void CDeviceEditDlg::onDeviceNameChanged(const QString &addr)
{
    for (const QChar c : addr) {
        if (kForbiddenNameChars.contains(c)) {
            showFancyMessage(tr("Device name can't contains ") + kForbiddenNameChars);
            m_name->setText(m_nameText);
            return;
        }
    }
    // White space at the start goes at once; at the end it stays while the
    // operator types on, so a blank between two words survives.
    qsizetype lead = 0;
    while (lead < addr.size() && addr.at(lead).isSpace())
        ++lead;
    m_nameText = addr.mid(lead);
    m_deviceName = m_nameText.trimmed();
    if (lead > 0) {
        // setText moves the cursor to the end, so its place is read first and shifted by the
        // blanks removed. After pasting "  Ga" before "te" the cursor goes from 4 to 2. qMax
        // covers a cursor that stood within the removed blanks.
        const int cursor = m_name->cursorPosition();
        m_name->setText(m_nameText);
        m_name->setCursorPosition(qMax(0, cursor - int(lead)));
    }
}

// Runs when the name field is left and again at the start of a save, so blanks at the end go even
// if the focus never moved. Both members are set by hand because the blocked setText does not
// reach onDeviceNameChanged.
void CDeviceEditDlg::takeDeviceName()
{
    const QString text = m_name->text();
    m_deviceName = text.trimmed();
    m_nameText = m_deviceName;
    if (text != m_deviceName) {
        // Blocked, so that a stored name holding a character the editor
        // refuses is trimmed rather than refused.
        const QSignalBlocker blocker(m_name);
        m_name->setText(m_deviceName);
    }
}

bool CDeviceEditDlg::fitsRecordField(const QString &text, const QString &what)
{
    // Strictly less, which leaves one byte for the terminator: 32 two-byte letters take 64 bytes
    // and are refused, although the name field's limit of 63 characters lets them in.
    if (text.toUtf8().size() < kFieldBytes)
        return true;
    showFancyMessage(QStringLiteral("%1 %2 %3").arg(what, tr("Maximum character limit is")).arg(kFieldBytes));
    return false;
}

void CDeviceEditDlg::showSaveRefusal(int result, bool editing)
{
    // A clash of name or address; editing reports a name clash as -1.
    const bool clash = result == TESRA_CLIENT_ERROR_DEVICE_NAMEHASEXIST
        || result == TESRA_CLIENT_ERROR_DEVICE_IPHASEXIST || (editing && result == TESRA_CLIENT_ERROR_INVALID_PARAM);
    showFancyMessage(clash ? tr("Device is exist!") : CGlobalLogic::errorText(result));
}

// Returns true only when the client has stored the device. Each failed check shows one message and
// returns before anything is written, leaving the operator's input in the form.
bool CDeviceEditDlg::onSaveDeviceInfo()
{
    int type = m_uidDevice ? kByUID : m_loginTypeBox->currentData().toInt();
    const int group = m_group->currentData().toInt();
    QString address = m_addr->text();
    const int port = m_port->text().toInt();
    // Must come before m_deviceName is read, so that the trimmed name is current.
    takeDeviceName();
    const QString name = m_deviceName;
    const QString user = m_user->text();
    const QString password = m_password->text();
    const QString cloudID = m_cloudID->text();
    const QString uid = m_uid->text();
    const QString ipv6 = m_ipv6->text();
    QString idText;

    if (name.isEmpty()) {
        showFancyMessage(tr("Device name is Empty!"));
        return false;
    }
    if (!fitsRecordField(name, tr("Device name")))
        return false;
    switch (type) {
    case kByCloudID:
        if (cloudID.size() != 12 && cloudID.size() != 16 && cloudID.size() != 10 && cloudID.size() != 20) {
            showFancyMessage(tr("Wrong serial format!"));
            return false;
        }
        // This form goes to addDevice only; an edited record gets the plain cloud ID. For the
        // other login types idText stays empty.
        idText = QStringLiteral("%1_000000000000").arg(cloudID);
        break;
    case kByAddress:
        if (address.isEmpty()) {
            showFancyMessage(tr("Input IP!"));
            return false;
        }
        // The validator lets unfinished input stand, so 10.0.0 can still be in the field when the
        // save reads it.
        if (!isDottedQuad(address)) {
            showFancyMessage(tr("IP format is incorrect !"));
            return false;
        }
        break;
    case kByDomain:
        if (address.size() < 3) {
            showFancyMessage(tr("The length of the domain name can not be less than 3!"));
            return false;
        }
        if (!fitsRecordField(address, tr("Domain")))
            return false;
        type = kByAddress;
        break;
    case kByIPv6:
        if (ipv6.isEmpty()) {
            showFancyMessage(tr("Input ipv6 address!"));
            return false;
        }
        if (!fitsRecordField(ipv6, QStringLiteral("IPV6")))
            return false;
        // The record has no field of its own for IPv6; the text goes where an IP address or domain
        // name would.
        address = ipv6;
        break;
    case kByUID:
        if (uid.isEmpty()) {
            showFancyMessage(tr("Input UUID!"));
            return false;
        }
        if (!fitsRecordField(uid, QStringLiteral("UID")))
            return false;
        break;
    default:
        break;
    }
    if (user.isEmpty()) {
        showFancyMessage(tr("User name is Empty!"));
        return false;
    }
    // The first text that is too long ends the test, so a single message appears. An empty
    // password is accepted.
    if (!fitsRecordField(user, tr("User name")) || !fitsRecordField(password, tr("Password")))
        return false;

    int vendor = m_vendor->currentData().toInt();
    // Without ONVIF the two rows are hidden, and a new device is added with 1 channel and type 2
    // whatever those fields contain.
    int channels = 1;
    int deviceType = 2;
    if (vendor == kOnvif) {
        channels = m_channels->text().toInt();
        deviceType = m_deviceType->currentData().toInt();
    }

    CGlobalLogic *logic = CGlobalLogic::Instance();
    if (m_deviceID > 0) {
        // Starts from the stored record and overwrites only what the form covers, so its remaining
        // fields go back unchanged.
        Tesra_DeviceInfo info {};
        if (logic->getDeviceInfo(m_deviceID, &info) <= 0) {
            showFancyMessage(tr("Read Device Info Error!"));
            return false;
        }
        // The vendor cannot change here: a device whose vendor has no item
        // in the list keeps its own.
        vendor = info.Vendor;
        RecordText::copy(info.UserName, sizeof info.UserName, user);
        RecordText::copy(info.Password, sizeof info.Password, password);
        RecordText::copy(info.Name, sizeof info.Name, name);
        RecordText::copy(info.Address, sizeof info.Address, address);
        info.Vendor = vendor;
        // A stored type of -1 is kept. Neither identifier branch below then applies, as they test
        // the record's type and not the form's.
        if (info.LoginType != -1)
            info.LoginType = type;
        // The identifier changes only where it is what the device logs in
        // by; otherwise the stored one stays as it is.
        if (info.LoginType == kByCloudID)
            RecordText::copy(info.CloudID, sizeof info.CloudID, cloudID);
        else if (info.LoginType == kByUID)
            RecordText::copy(info.CloudID, sizeof info.CloudID, uid);
        info.Port = port;
        info.GroupID = group;
        // An unchanged sum keeps the stored split: with 4 analog and 12 digital channels, 16
        // leaves both alone, while 8 becomes 8 analog and 0 digital. An empty count reads as 0 and
        // leaves the counts and the device type untouched.
        if (vendor == kOnvif && channels > 0) {
            if (channels != info.AnalogChan + info.DigitalChan) {
                info.AnalogChan = channels;
                info.DigitalChan = 0;
            }
            info.DeviceType = deviceType;
        }
        const int result = logic->editDevice(m_deviceID, &info);
        if (result == TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT)
            return false;
        if (result < 0) {
            showSaveRefusal(result, true);
            return false;
        }
    } else {
        const int result = logic->addDevice(
            group, type, address, port, idText, user, password, name, vendor, channels, deviceType, 2);
        if (result == TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT) {
            showFancyMessage(QStringLiteral("%1 %2").arg(tr("The number of devices cannot exceed")).arg(kMaxDevices));
            return false;
        }
        // When adding, 0 counts as a failure too, whereas an edit fails only on negative results.
        if (result < 1) {
            showSaveRefusal(result, false);
            return false;
        }
    }
    // After adding, this empties the form for the next device; after editing, it reloads what was
    // stored.
    initData();
    return true;
}

// Closes the dialog only after a successful save; a refused one leaves it open for correction.
void CDeviceEditDlg::onAccept()
{
    if (onSaveDeviceInfo())
        accept();
}

void CDeviceEditDlg::onCancel()
{
    close();
}

void CDeviceEditDlg::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. The base handler is not
    // called, so QDialog neither presses a default button nor rejects the dialog.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        onAccept();
    // Every other key, Escape included, does nothing here.
}

void CDeviceEditDlg::showEvent(QShowEvent *event)
{
    // Loads the device chosen since the last show and drops input left from an earlier, cancelled
    // run.
    initData();
    CBoxDialog::showEvent(event);
}
