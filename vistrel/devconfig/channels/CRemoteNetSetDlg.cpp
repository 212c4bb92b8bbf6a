/*
 * Builds a frameless form for a device's IPv4 settings and login, and turns the typed text into
 * one SDK_IPSetCfg record. The setters for the address sources must run before the dialog is
 * shown, because showEvent copies either m_net or the target values into the three address fields.
 * From then on the fields hold the working state: onBtnAuto overwrites them with a proposal, and
 * onbtnOK parses them back, updates m_net and builds m_record. m_foundDevice steers both ends:
 * which source fills the fields, and whether the entry's ports are kept or replaced by fixed ones.
 * Cancel leaves m_net and m_record as they were.
 */
#include "CRemoteNetSetDlg.h"

#include "Base64Text.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

namespace {

// Devices that take the password as its Base64 text.
bool takesBase64Password(const char name[64])
{
    const QByteArray text = RecordText::bytes(name, 64);
    // The match is exact and case-sensitive, so a name that differs in one letter gets the plain
    // password form.
    return text == "Dahua" || text == "Jovision" || text == "Hikvision";
}

// At most `size` bytes of the text into a field, NUL-padded, cut before a
// UTF-8 sequence that would not fit whole (a text of `size` bytes fills the
// field with no terminator, as the device reads it).
void copyPadded(char *field, int size, const QByteArray &utf8)
{
    // Clearing first supplies the padding: a 5-byte text in a 16-byte field leaves 11 zero bytes
    // behind it.
    std::memset(field, 0, size_t(size));
    const QByteArray cut = RecordText::cutUtf8(utf8, size);
    std::memcpy(field, cut.constData(), size_t(cut.size()));
}

// A number written with digits only (a sign allowed).
bool isDigitRun(const QString &part)
{
    // A lone "-" or an empty part has no digit after the sign and does not count as a number;
    // parseAddress then reads it as 0 instead of rejecting it.
    const qsizetype first = part.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (part.size() <= first)
        return false;
    for (qsizetype i = first; i < part.size(); ++i) {
        if (!part.at(i).isDigit())
            return false;
    }
    return true;
}

} // namespace

CRemoteNetSetDlg::CRemoteNetSetDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CRemoteNetSetDlg"));
    setWindowTitle(QStringLiteral("CRemoteNetSetDlg"));
    resize(scaledPixels(393), scaledPixels(357));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    // Each label and edit gets the dialog as its parent, which deletes them; the members filled
    // from the return value are plain pointers that own nothing.
    auto row = [this, grid](int at, const char *labelName, const QString &text, const char *editName) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        // 95 wide by design, wider where a translation needs it.
        label->setMinimumWidth(scaledPixels(95));
        label->setFixedHeight(scaledPixels(22));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setFixedSize(scaledPixels(150), scaledPixels(22));
        grid->addWidget(label, at, 0);
        grid->addWidget(edit, at, 1);
        return edit;
    };
    m_address = row(0, "labelIPAddress", tr("IPAddress"), "lineEditIPAddress");
    m_mask = row(1, "labelNetMask", tr("NetMask"), "lineEditNetMask");
    m_gateway = row(2, "labelDefaultGateWay", tr("DefaultGateWay"), "lineEditDefaultGateWay");
    m_user = row(3, "labelUserName", tr("User Name"), "lineEditUserName");
    m_pwd = row(5, "labelPassword", tr("Password"), "lineEditPassword");
    m_pwd->setEchoMode(QLineEdit::Password);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    auto button = [this, buttons](int at, const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b, 0, at);
        return b;
    };
    m_btnAuto = button(1, "toolButtonAuto", tr("Auto"));
    m_btnOK = button(2, "toolButtonOK", tr("OK"));
    m_btnCancel = button(3, "toolButtonCancel", tr("Cancel"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    // Adding the button layout to the grid also hands over its ownership, as it was created
    // without a parent.
    grid->addLayout(buttons, 6, 0, 1, 2);

    setWindowTitle(tr("Net Set"));
    // rect() has the size set by resize() above, so the centring has to come after it.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_btnAuto, &QToolButton::clicked, this, &CRemoteNetSetDlg::onBtnAuto);
    connect(m_btnOK, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnCancel);
    // This replaces the individual names given in button(), so a lookup by "toolButtonOK" finds
    // nothing once the constructor is done.
    for (QToolButton *b : { m_btnAuto, m_btnOK, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

void CRemoteNetSetDlg::setTargetMask(const uint8_t mask[4])
{
    // The parameter is a pointer despite its [4], so sizeof would give the pointer's size; the
    // length is spelled out and the caller must supply four bytes.
    std::memcpy(m_targetMask, mask, 4);
}

void CRemoteNetSetDlg::setTargetGateway(const uint8_t gateway[4])
{
    std::memcpy(m_targetGateway, gateway, 4);
}

void CRemoteNetSetDlg::setRecorderNetwork(const uint8_t address[4], const uint8_t mask[4], const uint8_t gateway[4])
{
    std::memcpy(m_recorderAddress, address, 4);
    std::memcpy(m_recorderMask, mask, 4);
    std::memcpy(m_recorderGateway, gateway, 4);
}

QString CRemoteNetSetDlg::dottedText(const uint8_t octets[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

void CRemoteNetSetDlg::showEvent(QShowEvent *event)
{
    // The fields are refilled at every show, which drops address text left from an earlier use.
    // The user name and password edits are not touched and keep theirs.
    if (m_foundDevice) {
        m_address->setText(dottedText(m_net.HostIP));
        m_mask->setText(dottedText(m_net.Submask));
        m_gateway->setText(dottedText(m_net.Gateway));
    } else {
        m_address->setText(m_targetAddress);
        m_mask->setText(dottedText(m_targetMask));
        m_gateway->setText(dottedText(m_targetGateway));
    }
    CBoxDialog::showEvent(event);
}

void CRemoteNetSetDlg::onBtnAuto()
{
    uint8_t next[4];
    std::memcpy(next, m_recorderAddress, 4);
    if (next[3] == 255) {
        next[3] = 0;
        next[2] = uint8_t(next[2] + 1);
    } else {
        next[3] = uint8_t(next[3] + 1);
    }
    m_address->setText(dottedText(next));
    m_mask->setText(dottedText(m_recorderMask));
    m_gateway->setText(dottedText(m_recorderGateway));
}

bool CRemoteNetSetDlg::parseAddress(const QString &text, uint8_t out[4])
{
    // Three parts before the first three dots, the fourth is the rest.
    QString parts[4];
    QString rest = text;
    // With too few dots the remaining parts stay empty: "10.0.5" gives 10, 0, 5 and an empty
    // fourth part, thus 10.0.5.0. With too many, "1.2.3.4.5" leaves "4.5" as the fourth part,
    // which is no number and reads as 0.
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            parts[i] = rest;
            rest.clear();
        } else {
            parts[i] = rest.left(dot);
            rest = rest.mid(dot + 1);
        }
    }
    parts[3] = rest;
    uint8_t values[4] {};
    for (int i = 0; i < 4; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (ok) {
            if (value < 0 || value > 255)
                return false;
            // A digit run too long for 64 bits also fails toLongLong, so isDigitRun is what
            // separates it from text such as "abc", which keeps the 0 set above.
            values[i] = uint8_t(value);
        } else if (isDigitRun(part)) {
            // Too many digits for a number: out of range as well.
            return false;
        }
    }
    // Copied only after all four parts have passed, which keeps the caller's bytes intact on
    // failure.
    std::memcpy(out, values, 4);
    return true;
}

void CRemoteNetSetDlg::onbtnOK()
{
    uint8_t address[4];
    uint8_t mask[4];
    uint8_t gateway[4];
    // All three fields are parsed into locals before m_net is written, so one bad part changes
    // nothing and the dialog stays open for correction.
    if (!parseAddress(m_address->text(), address) || !parseAddress(m_mask->text(), mask)
        || !parseAddress(m_gateway->text(), gateway)) {
        showFancyMessage(tr("Each part of an address must be 0 to 255"));
        return;
    }
    std::memcpy(m_net.HostIP, address, 4);
    std::memcpy(m_net.Submask, mask, 4);
    std::memcpy(m_net.Gateway, gateway, 4);

    m_userName = m_user->text();
    m_password = m_pwd->text();
    // The record is reused between uses; clearing it keeps bytes of an earlier one from remaining
    // in fields not set below.
    std::memset(&m_record, 0, sizeof m_record);
    copyPadded(m_record.UserName, int(sizeof m_record.UserName), m_userName.toUtf8());
    // The name comes from m_net even when the device is not a found one, so the entry set by the
    // caller decides the password form in both cases.
    if (takesBase64Password(m_net.Name)) {
        // 24 bytes give 32 characters, the whole field; a longer password is
        // cut there (at a character boundary) rather than overrun the field.
        const QByteArray plain = RecordText::cutUtf8(m_password.toUtf8(), 24);
        // Base64 turns every 3 bytes into 4 characters, so 24 bytes become 24 / 3 * 4 = 32; the
        // extra byte is for the terminator that QByteArray(text) relies on.
        char text[base64Length(24) + 1];
        base64Encode(reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()), text);
        copyPadded(m_record.Password, int(sizeof m_record.Password), QByteArray(text));
        // PasswordForm must agree with the branch taken: 2 goes with the Base64 text, 1 with the
        // password as typed.
        m_record.PasswordForm = 2;
    } else {
        copyPadded(m_record.Password, int(sizeof m_record.Password), m_password.toUtf8());
        m_record.PasswordForm = 1;
    }
    m_record.Channel = m_channel;
    m_record.DeviceType = m_deviceType;
    m_record.Net = m_net;
    // Must follow the copy of m_net, which would otherwise overwrite these values. They go into
    // the record only; m_net keeps its own ports. A found device keeps what its entry reported.
    if (!m_foundDevice) {
        m_record.Net.HttpPort = 80;
        m_record.Net.TcpPort = 34567;
        m_record.Net.SslPort = 8443;
        m_record.Net.UdpPort = 34562;
        m_record.Net.MaxConnections = 10;
        m_record.Net.ProtocolKind = 0;
        m_record.Net.Reserved100 = 0;
        m_record.Net.Reserved104 = 0;
    }
    // Comes last, so that record(), userName() and password() are complete when the caller sees
    // the dialog accepted.
    accept();
}

void CRemoteNetSetDlg::onbtnCancel()
{
    reject();
}
