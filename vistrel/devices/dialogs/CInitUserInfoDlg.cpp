/*
 * Builds a form that swaps a device's random account for a typed one, and runs the single request
 * behind it. setRandomUser() must come first, since it puts the target address and the old account
 * in place. onModifyUserInfo() then checks the fields, hangs a JSON text on the shared request
 * record and sends it, and onDeviceConfigSaved() picks the matching answer out of a program-wide
 * signal. The record's JsonText doubles as the state: while it is not null a request is out, and
 * the record and its buffer must neither be freed nor reused.
 */
#include "CInitUserInfoDlg.h"

#include "NoLoginRequest.h"
#include "core/CGlobalLogic.h"
#include "ui/BoxDialogLabel.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <cstring>

namespace {

// Size of the request's text buffer. It counts bytes of UTF-8 after escaping, not typed
// characters.
constexpr int kTextBytes = 256;
// Written into the record before sending and compared again when an answer arrives, so both sides
// must use this one constant.
const char kChangeRandomUser[] = "ChangeRandomUser";

} // namespace

// make_unique zero-initialises the record, so JsonText starts null and isWaiting() is false before
// the first send. isWaiting() dereferences m_request, so the pointer must never be left empty
// while the dialog is in use.
CInitUserInfoDlg::CInitUserInfoDlg(QWidget *parent)
    : CBoxDialog(parent)
    , m_request(std::make_unique<Tesra_ConfigWithoutLoginInfo>())
{
    setObjectName(QStringLiteral("CInitUserInfoDlg"));
    setWindowTitle(tr("Initialize User"));

    m_gridLayout2 = new QGridLayout(this);
    m_gridLayout2->setSpacing(20);
    m_gridLayout2->setContentsMargins(scaledPixels(20), scaledPixels(45), scaledPixels(20), scaledPixels(20));
    m_gridLayout2->setVerticalSpacing(scaledPixels(20));

    m_label4 = boxDialogLabel(tr("Please enter the user name and password to initialize the device account"), this);
    m_label4->setWordWrap(true);
    m_gridLayout2->addWidget(m_label4, 0, 0);

    auto *grid = new QGridLayout;
    grid->setSpacing(20);
    grid->setVerticalSpacing(scaledPixels(20));
    m_lineEditIP = new QLineEdit(this);
    m_lineEditIP->setObjectName(QStringLiteral("lineEditIP"));
    m_lineEditIP->setReadOnly(true);
    m_lineEditUserName = new QLineEdit(this);
    m_lineEditUserName->setObjectName(QStringLiteral("lineEditUserName"));
    m_lineEditPassword = new CCapsLockTipsLineEdit(this);
    m_lineEditPassword->setObjectName(QStringLiteral("lineEditPassword"));
    m_lineEditConfirm = new CCapsLockTipsLineEdit(this);
    m_lineEditConfirm->setObjectName(QStringLiteral("lineEditConfirm"));
    // Labels span columns 0 and 1 and fields columns 2 to 5. The button row below splits the same
    // six columns into spacer, OK, spacer, Cancel, spacer.
    grid->addWidget(boxDialogLabel(QStringLiteral("IP:"), this), 0, 0, 1, 2);
    grid->addWidget(m_lineEditIP, 0, 2, 1, 4);
    grid->addWidget(boxDialogLabel(tr("UserName:"), this), 1, 0, 1, 2);
    grid->addWidget(m_lineEditUserName, 1, 2, 1, 4);
    grid->addWidget(boxDialogLabel(tr("Password:"), this), 2, 0, 1, 2);
    grid->addWidget(m_lineEditPassword, 2, 2, 1, 4);
    grid->addWidget(boxDialogLabel(tr("Confirm:"), this), 3, 0, 1, 2);
    grid->addWidget(m_lineEditConfirm, 3, 2, 1, 4);
    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 0);
    grid->addWidget(m_btnOK, 4, 1, 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 3);
    grid->addWidget(m_btnCancel, 4, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 5);
    m_gridLayout2->addLayout(grid, 1, 0);
    // This stretching row takes the surplus height of the fixed-size window, which keeps the form
    // together at the top.
    m_gridLayout2->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    // A braced list in a range-for needs a single element type, hence the casts beside the plain
    // QLineEdit pointers. The next loop holds two pointers of the same type and needs none.
    for (QLineEdit *edit : { m_lineEditIP, m_lineEditUserName, static_cast<QLineEdit *>(m_lineEditPassword),
             static_cast<QLineEdit *>(m_lineEditConfirm) }) {
        edit->setFixedHeight(scaledPixels(25));
    }
    for (QLineEdit *edit : { m_lineEditPassword, m_lineEditConfirm }) {
        // The limit counts UTF-16 units, so 64 characters of three UTF-8 bytes each become 192
        // bytes in the request. The size check before sending therefore still matters.
        edit->setMaxLength(64);
        edit->setEchoMode(QLineEdit::Password);
    }
    for (QPushButton *button : { m_btnOK, m_btnCancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        // Both buttons get the same object name, so a lookup by name can't tell them apart; use
        // okButton() and cancelButton().
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    setFixedSize(scaledPixels(360), scaledPixels(320));

    // The signal comes from a global object and also reports other configuration writes, so the
    // slot has to filter what it receives.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigSaved, this, &CInitUserInfoDlg::onDeviceConfigSaved);
    connect(m_btnCancel, &QPushButton::clicked, this, &CInitUserInfoDlg::onCancel);
    connect(m_btnOK, &QPushButton::clicked, this, &CInitUserInfoDlg::onModifyUserInfo);
}

// With a request still out, ownership of the record passes on instead of ending with m_request,
// because the answer is still to come and the buffer must outlive the dialog.
CInitUserInfoDlg::~CInitUserInfoDlg()
{
    if (isWaiting())
        NoLoginRequest::releaseAfterAnswer(m_request.release(), NoLoginRequest::kWriteCommand);
}

void CInitUserInfoDlg::setRandomUser(
    const QByteArray &address, int port, const QByteArray &randomUser, const QByteArray &randomPassword)
{
    // A request for the previous device keeps its record until its answer,
    // which then finds nothing outstanding here.
    if (isWaiting()) {
        // release() leaves m_request empty, so the new record has to follow at once, before
        // prepare() or isWaiting() dereferences it. OK was disabled for the abandoned request and
        // is enabled again for the new device.
        NoLoginRequest::releaseAfterAnswer(m_request.release(), NoLoginRequest::kWriteCommand);
        m_request = std::make_unique<Tesra_ConfigWithoutLoginInfo>();
        m_btnOK->setEnabled(true);
    }
    NoLoginRequest::prepare(*m_request, address, port, kChangeRandomUser);
    m_newUserName.clear();
    m_newPassword.clear();
    m_randomUserName = QString::fromUtf8(randomUser);
    m_randomPassword = QString::fromUtf8(randomPassword);
    m_lineEditIP->setText(QString::fromUtf8(address));
    m_lineEditUserName->setText(m_randomUserName);
    m_lineEditPassword->clear();
    m_lineEditConfirm->clear();
}

void CInitUserInfoDlg::onCancel()
{
    reject();
}

// Sends at most one request at a time. Each refusal returns before the record is touched, so the
// operator can correct the fields and press OK again.
void CInitUserInfoDlg::onModifyUserInfo()
{
    // The slot is public and can be called without the button. A second pass would overwrite
    // JsonText and lose the buffer of the request in progress.
    if (isWaiting())
        return;
    const QString userName = m_lineEditUserName->text();
    const QString password = m_lineEditPassword->text();
    if (userName.isEmpty()) {
        showFancyMessage(tr("Username can not be empty"));
        return;
    }
    if (password != m_lineEditConfirm->text()) {
        showFancyMessage(tr("Two passwords do not match"));
        return;
    }
    using NoLoginRequest::jsonEscaped;
    // All four values are escaped, so a quote or backslash in a name or password can't end its
    // JSON string early.
    const QByteArray text = "{\"RandomName\":\"" + jsonEscaped(m_randomUserName.toUtf8()) + "\",\"RandomPwd\":\""
        + jsonEscaped(m_randomPassword.toUtf8()) + "\",\"NewName\":\"" + jsonEscaped(userName.toUtf8())
        + "\",\"NewPwd\": \"" + jsonEscaped(password.toUtf8()) + "\"}";
    // The fixed parts of the text take 58 bytes, which leaves 197 for the four escaped values
    // together. At most 255 bytes pass, so the copy below never fills the whole buffer.
    if (text.size() >= kTextBytes) {
        showFancyMessage(tr("The user name or password is too long"));
        return;
    }
    // Stored on sending, not on confirmation, so newUserName() and newPassword() count only once
    // the dialog was accepted.
    m_newUserName = userName;
    m_newPassword = password;
    m_request->ParseAnswer = 1;
    NoLoginRequest::setName(*m_request, kChangeRandomUser);
    // From here isWaiting() is true. Each way out of the request must release this buffer or hand
    // it over together with the record.
    m_request->JsonText = NoLoginRequest::newBuffer(kTextBytes);
    std::memcpy(m_request->JsonText, text.constData(), static_cast<size_t>(text.size()));
    // The length given is that of the whole buffer, 256, not that of the text.
    m_request->JsonLength = kTextBytes;
    m_btnOK->setEnabled(false);
    const int sent = NoLoginRequest::send(-1, NoLoginRequest::kWriteCommand, m_request.get());
    // A refused call never reaches the device: no answer will come.
    if (sent < 1) {
        // Setting JsonText to null after the release ends the waiting state; otherwise OK would
        // stay without effect and the destructor would wait for an answer.
        NoLoginRequest::releaseBuffer(m_request->JsonText);
        m_request->JsonText = nullptr;
        m_btnOK->setEnabled(true);
        showFancyMessage(tr("Network error"));
    }
}

// Takes an answer only if the command matches, a request is out and the record carries this
// configuration's name. The device, channel and command arguments don't identify the request any
// further.
void CInitUserInfoDlg::onDeviceConfigSaved(long, int, int nConfigType, int nResult)
{
    if (nConfigType != NoLoginRequest::kWriteCommand || !isWaiting()
        || NoLoginRequest::name(*m_request) != kChangeRandomUser) {
        return;
    }
    // The waiting state ends before the message and accept(), so whatever closes or destroys the
    // dialog from here on finds no request to hand over.
    NoLoginRequest::releaseBuffer(m_request->JsonText);
    m_request->JsonText = nullptr;
    m_btnOK->setEnabled(true);
    showFancyMessage(resultText(nResult));
    // Only 100 closes the dialog. After 203, for example, the message appears, the fields keep
    // their text and OK works again.
    if (nResult == 100)
        accept();
}

// Values below 1 count as network errors. A code without its own case keeps its number in the
// message, so 500 ends in "Err=500".
QString CInitUserInfoDlg::resultText(int result) const
{
    if (result < 1)
        return tr("Network error");
    switch (result) {
    case 100:
        return tr("The modification is successful");
    case 102:
        return tr("This feature is not supported or the user name and password are no longer the default");
    case 103:
        return tr("Doesn't support this feature");
    case 117:
        return tr("Data format error");
    case 129:
        return tr("Does not support external IP to use this function");
    case 203:
        return tr("Random username or password is wrong");
    case 206:
        return tr("If the password is incorrect for more than 5 times, it is locked, restart the device and try again");
    case 217:
        return tr("The new username is a reserved user and is not allowed");
    default:
        return QStringLiteral("%1 Err=%2").arg(tr("Unkonwn Error")).arg(result);
    }
}
