/*
 * Leads the user through a password reset as a chain of requests, one at a time, that share the
 * record m_request. Showing the dialog sends "SetLanguage"; its answer triggers
 * "GetSafetyAbility", which decides between the questions page (0) and the codes page (1). A
 * correct answer or code opens the password page (2), and a successful "SetNewPassword" accepts
 * the dialog. The two answer slots tell the requests apart by the name in the record, release the
 * JSON buffer and then send what follows. Button slots that send do nothing while an answer is
 * due. A record still pending at the end is handed over, not freed.
 */
#include "CRetrievePswDlg.h"

#include "DeviceCodeImage.h"
#include "NoLoginRequest.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/BoxDialogLabel.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>

#include <cstring>

namespace {

// Buffer size for the language, the safety answers and the new password. The button slots accept
// at most 255 bytes of JSON, which leaves one byte of the buffer after the text.
constexpr int kTextBytes = 256;
constexpr int kVerifyBytes = 128;
// Three 4-byte integers, read at offsets 0, 4 and 8.
constexpr int kAbilityBytes = 12;
// Two question texts of 256 bytes, one after the other.
constexpr int kQuestionBytes = 512;
// A 4-byte module count followed by kCodeTextBytes of text: 4 + 2048 = 2052.
constexpr int kCodeBytes = 2052;
constexpr int kCodeTextBytes = 2048;

QPushButton *commonButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    return button;
}

// Copies the bytes instead of casting the pointer, so the position needs no int alignment. The
// value is taken in the computer's own byte order.
int readInt(const char *at)
{
    qint32 value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

CRetrievePswDlg::CRetrievePswDlg(QWidget *parent)
    : CBoxDialog(parent)
    , m_request(std::make_unique<Tesra_ConfigWithoutLoginInfo>())
{
    setObjectName(QStringLiteral("CRetrievePswDlg"));
    setRoundedCorners(false);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(9, scaledPixels(30) + 9, 9, 9);
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The order of these three calls fixes the page numbers that switchPage uses: 0 questions, 1
    // codes, 2 new password.
    m_stackedWidget->addWidget(buildQuestionsPage());
    m_stackedWidget->addWidget(buildCodesPage());
    m_stackedWidget->addWidget(buildPasswordPage());
    grid->addWidget(m_stackedWidget, 0, 0);
    m_stackedWidget->setCurrentIndex(0);

    setWindowTitle(tr("Retrieve Password"));

    CGlobalLogic *logic = CGlobalLogic::Instance();
    // deviceConfigUpdated brings the answers to reads and deviceConfigSaved those to writes. Both
    // are shared by the whole program, so the slots filter out what is not theirs.
    connect(logic, &CGlobalLogic::deviceConfigUpdated, this, &CRetrievePswDlg::onGetDevConfig);
    connect(logic, &CGlobalLogic::deviceConfigSaved, this, &CRetrievePswDlg::onDeviceConfigSaved);
    connect(m_btnSafeQsConfirm, &QPushButton::clicked, this, &CRetrievePswDlg::onClickSafeQsConfirmBtn);
    connect(m_btnSafeQsCancel, &QPushButton::clicked, this, &CRetrievePswDlg::onClieckSafeQsCancelBtn);
    connect(m_btnSafeQsForget, &QPushButton::clicked, this, &CRetrievePswDlg::onClickSafeQsForgetBtn);
    connect(m_btnQSCodeConfirm, &QPushButton::clicked, this, &CRetrievePswDlg::onClickQSCodeConfirmBtn);
    connect(m_btnQSCodeCancel, &QPushButton::clicked, this, &CRetrievePswDlg::onClickQSCodeCancelBtn);
    connect(m_btnModifyPsw, &QPushButton::clicked, this, &CRetrievePswDlg::onClickModifyPswBtn);
    connect(m_btnModifyPswCancel, &QPushButton::clicked, this, &CRetrievePswDlg::onClickModifyPswCancelBtn);

    m_labelTips->hide();
    for (QWidget *field : std::initializer_list<QWidget *> { m_comboBoxQuestion, m_comboBoxQuestion2, m_lineEditAnswer,
             m_lineEditAnswer2, m_editQSCode, m_lineEditUserName, m_lineEditPsw, m_lineEditConfirmPsw }) {
        field->setFixedHeight(scaledPixels(25));
    }
    for (QPushButton *button : { m_btnQSCodeConfirm, m_btnQSCodeCancel, m_btnModifyPsw, m_btnModifyPswCancel })
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
    // The Overview's rule: dialog sizes follow the interface scale.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(scaledPixels(480), scaledPixels(390));
}

CRetrievePswDlg::~CRetrievePswDlg()
{
    // The library still uses the record while an answer is due, so it must outlive the dialog.
    // Without a pending request the unique_ptr frees it.
    if (isWaiting())
        handOverPending();
}

// Builds page 0. The page is created without a parent, as the stacked widget takes ownership when
// it is added. The combo boxes start empty and get one entry each from the "GetSafetyQuestion"
// answer.
QWidget *CRetrievePswDlg::buildQuestionsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(20);
    // The stretch factors 1, 8 and 1 keep the form centred in about eight tenths of the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 8);
    grid->setColumnStretch(2, 1);
    auto *tip = boxDialogLabel(tr("Please answer the following questions to reset your password."), page);
    tip->setObjectName(QStringLiteral("labSafeQsTip"));
    tip->setFixedHeight(scaledPixels(50));
    tip->setWordWrap(true);
    grid->addWidget(tip, 0, 1);

    auto *form = new QGridLayout;
    form->setSpacing(20);
    form->setColumnStretch(0, 1);
    form->setColumnStretch(1, 3);
    m_comboBoxQuestion = new QComboBox(page);
    m_comboBoxQuestion->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_comboBoxQuestion2 = new QComboBox(page);
    m_comboBoxQuestion2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lineEditAnswer = new CCapsLockTipsLineEdit(page);
    m_lineEditAnswer->setEchoMode(QLineEdit::Password);
    m_lineEditAnswer2 = new CCapsLockTipsLineEdit(page);
    m_lineEditAnswer2->setEchoMode(QLineEdit::Password);
    form->addWidget(boxDialogLabel(tr("Question"), page), 1, 0);
    form->addWidget(m_comboBoxQuestion, 1, 1);
    form->addWidget(boxDialogLabel(tr("Answer"), page), 2, 0);
    form->addWidget(m_lineEditAnswer, 2, 1);
    form->addWidget(boxDialogLabel(tr("Question"), page), 3, 0);
    form->addWidget(m_comboBoxQuestion2, 3, 1);
    form->addWidget(boxDialogLabel(tr("Answer"), page), 4, 0);
    form->addWidget(m_lineEditAnswer2, 4, 1);
    grid->addLayout(form, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    m_btnSafeQsConfirm = commonButton(tr("OK"), page);
    m_btnSafeQsCancel = commonButton(tr("Cancel"), page);
    m_btnSafeQsForget = commonButton(tr("Forget"), page);
    buttons->addWidget(m_btnSafeQsConfirm);
    buttons->addWidget(m_btnSafeQsCancel);
    buttons->addWidget(m_btnSafeQsForget);
    grid->addLayout(buttons, 2, 1);
    grid->addItem(new QSpacerItem(103, 168, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 2, 1);
    grid->addItem(new QSpacerItem(103, 168, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 2, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 1);
    return page;
}

// Builds page 1: the recovery code of the device and the two app codes side by side, with the
// entry field for the code below. The images arrive later, through three reads that follow one
// another.
QWidget *CRetrievePswDlg::buildCodesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page2"));
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(9, 9, 9, 20);
    auto *tip = boxDialogLabel(tr("Scan App QR Code and download & install the application."), page);
    tip->setObjectName(QStringLiteral("labQSCodeTip"));
    auto *tip2
        = boxDialogLabel(tr("Select local login -> Click the scan button in the upper left corner -> Scan the QR "
                            "code on the left -> Enter the obtained verification code in the edit box -> select OK"),
            page);
    tip2->setObjectName(QStringLiteral("labQSCodeTip2"));
    tip2->setWordWrap(true);
    grid->addWidget(tip, 0, 0);
    grid->addWidget(tip2, 1, 0);

    auto *codes = new QGridLayout;
    const int side = scaledPixels(120);
    const auto codeLabel = [&](const char *name) {
        auto *label = boxDialogLabel(QString(), page);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    m_labVertifyRSCode = codeLabel("labVertifyRSCode");
    m_labVertifyRSCode->setFixedSize(side, side);
    m_labAppQRCode = codeLabel("labAppQRCode");
    m_labAppQRCode->setFixedSize(side, side);
    m_labelIosQRCode = codeLabel("labelIosQRCode");
    m_labelIosQRCode->setMinimumSize(side, side);
    m_label6 = boxDialogLabel(tr("Recovery Code"), page);
    m_labelAPP = boxDialogLabel(tr("Mobile client"), page);
    m_labelIOS = boxDialogLabel(tr("IOS APP"), page);
    for (QLabel *caption : { m_label6, m_labelAPP, m_labelIOS })
        caption->setAlignment(Qt::AlignCenter);
    m_label6->setFixedWidth(side);
    m_labelAPP->setFixedWidth(side);
    int column = 0;
    codes->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column++);
    // Spacers take the even columns and the codes the odd ones: column 0 is a spacer, the codes
    // land in 1, 3 and 5, and the last spacer in 6. Each caption sits under its code because
    // column moves on only after the caption is placed.
    for (const auto &[code, caption] : { std::pair<QLabel *, QLabel *> { m_labVertifyRSCode, m_label6 },
             { m_labAppQRCode, m_labelAPP }, { m_labelIosQRCode, m_labelIOS } }) {
        codes->addWidget(code, 0, column, Qt::AlignCenter);
        codes->addWidget(caption, 1, column++, Qt::AlignCenter);
        codes->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column++);
    }
    grid->addLayout(codes, 2, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    m_editQSCode = new QLineEdit(page);
    m_editQSCode->setObjectName(QStringLiteral("editQSCode"));
    m_btnQSCodeConfirm = commonButton(tr("OK"), page);
    m_btnQSCodeCancel = commonButton(tr("Cancel"), page);
    row->addStretch();
    row->addWidget(boxDialogLabel(tr("Recovery Code"), page));
    row->addWidget(m_editQSCode);
    row->addWidget(m_btnQSCodeConfirm);
    row->addWidget(m_btnQSCodeCancel);
    row->addStretch();
    grid->addLayout(row, 4, 0);
    m_labelTips
        = boxDialogLabel(tr("If the verification code cannot be obtained, please contact the support hotline."), page);
    m_labelTips->setWordWrap(true);
    grid->addWidget(m_labelTips, 5, 0);
    return page;
}

// Builds page 2. The user name field gets its text and its enabled state from the
// "GetSafetyAbility" answer, long before this page is shown.
QWidget *CRetrievePswDlg::buildPasswordPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page3"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(boxDialogLabel(tr("Please enter a new password and confirm"), page), 0, 0, 1, 4);
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(20);
    form->setVerticalSpacing(scaledPixels(40) / 2);
    form->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(60), scaledPixels(20));
    m_lineEditUserName = new QLineEdit(page);
    m_lineEditUserName->setObjectName(QStringLiteral("lineEditUserName"));
    m_lineEditPsw = new CCapsLockTipsLineEdit(page);
    m_lineEditPsw->setObjectName(QStringLiteral("lineEditPsw"));
    m_lineEditConfirmPsw = new CCapsLockTipsLineEdit(page);
    m_lineEditConfirmPsw->setObjectName(QStringLiteral("lineEditConfirmPsw"));
    for (QLineEdit *edit : { m_lineEditPsw, m_lineEditConfirmPsw }) {
        // This limits characters, not bytes. Escaping and UTF-8 can make the text longer, so
        // onClickModifyPswBtn still checks the finished JSON.
        edit->setMaxLength(64);
        edit->setEchoMode(QLineEdit::Password);
    }
    form->addWidget(boxDialogLabel(tr("UserName"), page), 0, 0);
    form->addWidget(m_lineEditUserName, 0, 1);
    form->addWidget(boxDialogLabel(tr("New Password"), page), 1, 0);
    form->addWidget(m_lineEditPsw, 1, 1);
    form->addWidget(boxDialogLabel(tr("Confirm"), page), 2, 0);
    form->addWidget(m_lineEditConfirmPsw, 2, 1);
    grid->addLayout(form, 1, 0, 1, 4);
    m_btnModifyPsw = commonButton(tr("Ok"), page);
    m_btnModifyPswCancel = commonButton(tr("Cancel"), page);
    grid->addItem(new QSpacerItem(176, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    grid->addWidget(m_btnModifyPsw, 2, 1);
    grid->addWidget(m_btnModifyPswCancel, 2, 2);
    grid->addItem(new QSpacerItem(175, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    return page;
}

// Starts the chain anew whenever the dialog is shown. If the device is not found nothing is sent,
// and the dialog is only centred.
void CRetrievePswDlg::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    if (CGlobalLogic::Instance()->getDeviceInfo(m_deviceId, &device) > 0) {
        // A chain of an earlier opening keeps its record until its answer.
        if (isWaiting()) {
            // The old record goes to its pending answer and a new one takes its place. Reusing it
            // would overwrite memory the library still works with.
            handOverPending();
            m_request = std::make_unique<Tesra_ConfigWithoutLoginInfo>();
        }
        const QByteArray address = RecordText::bytes(device.Address, sizeof device.Address);
        // ParseAnswer is carried over prepare, and sendWrite leaves it alone for "SetLanguage", so
        // this request goes out with the value the record had before.
        const quint8 parse = m_request->ParseAnswer;
        NoLoginRequest::prepare(*m_request, address, device.Port, "SetLanguage");
        m_request->ParseAnswer = parse;
        // Kept for the "GetSafetyAbility" answer, which may offer it as the name to reset.
        m_deviceUserName = RecordText::text(device.UserName, sizeof device.UserName);
        const QByteArray text
            = "{\"Language\": \"" + NoLoginRequest::jsonEscaped(CMainIni::getLanguage().toUtf8()) + "\"}";
        sendWrite("SetLanguage", text, kTextBytes);
    }
    if (const QScreen *shown = screen()) {
        // Adding the screen's origin keeps the dialog on its own monitor: on a 1920 pixel wide
        // screen that starts at x = 1920, a 480 pixel wide dialog goes to 1920 + 720 = 2640.
        const QRect area = shown->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

// Posts a read whose answer the library puts into a new buffer of the given size. No earlier
// buffer may still hang on the record, because its pointer is overwritten here. Returns false
// without a message if the request is refused.
bool CRetrievePswDlg::sendRead(const char *name, int size)
{
    NoLoginRequest::setName(*m_request, name);
    m_request->ParseAnswer = 1;
    m_request->JsonText = NoLoginRequest::newBuffer(size);
    m_request->JsonLength = size;
    if (NoLoginRequest::send(m_deviceId, NoLoginRequest::kReadCommand, m_request.get()) < 1) {
        // A refused request gets no answer, so no slot would release the buffer.
        releaseBuffer();
        return false;
    }
    return true;
}

// Posts a write with the JSON text in a new buffer. The text must be shorter than size, since it
// is copied without a check here; the button slots test this beforehand. JsonLength gives the size
// of the buffer, not of the text. Unlike sendRead, a refusal is shown to the user.
bool CRetrievePswDlg::sendWrite(const char *name, const QByteArray &text, int size)
{
    NoLoginRequest::setName(*m_request, name);
    if (qstrcmp(name, "SetLanguage") != 0)
        m_request->ParseAnswer = 1;
    m_request->JsonText = NoLoginRequest::newBuffer(size);
    std::memcpy(m_request->JsonText, text.constData(), static_cast<size_t>(text.size()));
    m_request->JsonLength = size;
    if (NoLoginRequest::send(m_deviceId, NoLoginRequest::kWriteCommand, m_request.get()) < 1) {
        releaseBuffer();
        showFancyMessage(tr("Network error"));
        return false;
    }
    return true;
}

void CRetrievePswDlg::handOverPending()
{
    // Every read's name begins with "Get"; the rest are writes.
    const bool read = NoLoginRequest::name(*m_request).startsWith("Get");
    // The command tells which answer to wait for: "GetAppQRCode" waits for a read,
    // "CheckVerifyCode" for a write. Afterwards m_request is null, so the caller must put in a new
    // record or be the destructor.
    NoLoginRequest::releaseAfterAnswer(
        m_request.release(), read ? NoLoginRequest::kReadCommand : NoLoginRequest::kWriteCommand);
}

void CRetrievePswDlg::releaseBuffer()
{
    NoLoginRequest::releaseBuffer(m_request->JsonText);
    // Cleared so that the record does not keep pointing at released memory.
    m_request->JsonText = nullptr;
}

void CRetrievePswDlg::onDeviceConfigSaved(long, int, int command, int result)
{
    if (command != NoLoginRequest::kWriteCommand || !isWaiting())
        return;
    // Taken as a copy of its own, because the next request writes a new name into the record.
    const QByteArray pending = NoLoginRequest::name(*m_request);
    if (pending == "SetLanguage") {
        // The answer to "SetLanguage" is only logged. The chain goes on whatever the result, so a
        // device that refuses the language can still be asked for its reset methods.
        releaseBuffer();
        qCDebug(lcVistrelDevices) << "Set Retrieve Psw Ret: " << result;
        sendRead("GetSafetyAbility", kAbilityBytes);
        return;
    }
    if (pending == "CheckSafetyAnswer" || pending == "CheckVerifyCode") {
        releaseBuffer();
        // Both checks share this branch but have their own codes: 219 and 220 for the safety
        // answers, 221 and 222 for the verify code. 100 means passed for both and opens the
        // password page. Other positive results show nothing and leave the page as it is.
        const bool answers = pending == "CheckSafetyAnswer";
        if (result < 1)
            showFancyMessage(tr("Network error"));
        else if (result == 100)
            switchPage(2);
        else if (result == (answers ? 219 : 221))
            showFancyMessage(tr("The number of verifications exceeds the limit."));
        else if (result == (answers ? 220 : 222))
            showFancyMessage(tr("wrong answer"));
        return;
    }
    if (pending == "SetNewPassword") {
        releaseBuffer();
        if (result < 1) {
            showFancyMessage(tr("Network error"));
            return;
        }
        // The same number can mean something else here than above: 220 is a wrong safety answer
        // there, but a missing verification in this reply. Only 100 closes the dialog; after the
        // other codes the page stays open for another attempt.
        switch (result) {
        case 100:
            showFancyMessage(tr("The modification is successful. Please login again."));
            accept();
            break;
        case 103:
            showFancyMessage(tr("Data format error"));
            break;
        case 205:
            showFancyMessage(tr("Username does not exist"));
            break;
        case 206:
            showFancyMessage(tr("There are too many user name errors, you need to restart the device before setting"));
            break;
        case 220:
            showFancyMessage(tr("Need to answer the safety question first or take in the correct check code"));
            break;
        default:
            showFancyMessage(tr("fail to modify"));
            break;
        }
    }
}

void CRetrievePswDlg::onGetDevConfig(long, int, int command, const char *data, int, int result)
{
    // Other no-login reads use the same command, so the address of the record decides whether the
    // answer belongs to this dialog.
    if (command != NoLoginRequest::kReadCommand || !isWaiting()
        || data != reinterpret_cast<const char *>(m_request.get())) {
        return;
    }
    const QByteArray pending = NoLoginRequest::name(*m_request);
    // Points into the record's JSON buffer and is valid only until releaseBuffer, so each branch
    // reads what it needs first.
    const char *answer = m_request->JsonText;
    if (pending == "GetSafetyAbility") {
        qCDebug(lcVistrelDevices) << "GetSafetyAbility Ret: " << result << ";";
        // Without this answer no reset method is known, so the chain ends here and the page stays
        // as it was.
        if (result < 1) {
            releaseBuffer();
            return;
        }
        const int question = readInt(answer);
        const int verify = readInt(answer + 4);
        const int resetUser = readInt(answer + 8);
        // The three values are already copied. The buffer has to go before switchPage, which sends
        // the next read and stores a new buffer in the record.
        releaseBuffer();
        // Questions are preferred when the device offers both methods, and "Forget" then leads to
        // the codes. With question 0 and verify 1 the codes page opens at once; with neither the
        // dialog is rejected.
        if (question == 1 && verify == 1) {
            m_btnSafeQsConfirm->setEnabled(true);
            m_btnSafeQsForget->show();
            switchPage(0);
        } else if (verify == 1) {
            switchPage(1);
        } else if (question == 1) {
            // Questions without the QR method: the questions page, no way to
            // the QR page.
            m_btnSafeQsConfirm->setEnabled(true);
            m_btnSafeQsForget->hide();
            switchPage(0);
        } else {
            showFancyMessage(tr("Device Not Support Retrieve Password"));
            reject();
        }
        // A nonzero value lets the user choose the account, with the device's stored user name
        // filled in. With 0 the name is fixed to "admin" and the field is locked;
        // onClickModifyPswBtn sends its text all the same.
        if (resetUser != 0) {
            m_lineEditUserName->setText(m_deviceUserName);
            m_lineEditUserName->setEnabled(true);
        } else {
            m_lineEditUserName->setText(QStringLiteral("admin"));
            m_lineEditUserName->setEnabled(false);
        }
    } else if (pending == "GetSafetyQuestion") {
        // On failure the fields stay empty, as switchPage has already cleared them. The second
        // question starts at byte 256, right after the first one's field.
        if (result >= 1) {
            m_comboBoxQuestion->clear();
            m_comboBoxQuestion2->clear();
            m_lineEditAnswer->clear();
            m_lineEditAnswer2->clear();
            m_comboBoxQuestion->addItem(RecordText::text(answer, 256));
            m_comboBoxQuestion2->addItem(RecordText::text(answer + 256, 256));
        }
        releaseBuffer();
    } else if (pending == "GetVerifyQRCode") {
        if (result >= 1) {
            m_labVertifyRSCode->clear();
            drawCode(m_labVertifyRSCode, answer);
        }
        releaseBuffer();
        // The app code is requested even if the recovery code failed, because the three codes do
        // not depend on each other. The order matters only for the shared record, which carries
        // one request at a time.
        sendRead("GetAppQRCode", kCodeBytes);
    } else if (pending == "GetAppQRCode") {
        // A device without this code loses image and caption together. They are shown again on
        // success, as an earlier pass may have hidden them.
        if (result < 1) {
            m_labAppQRCode->hide();
            m_labelAPP->hide();
        } else {
            m_labAppQRCode->show();
            m_labelAPP->show();
            m_labAppQRCode->clear();
            drawCode(m_labAppQRCode, answer);
        }
        releaseBuffer();
        sendRead("GetIOSAppQRCode", kCodeBytes);
    } else if (pending == "GetIOSAppQRCode") {
        if (result < 1) {
            m_labelIosQRCode->hide();
            m_labelIOS->hide();
            // With no separate iOS code the remaining one gets the general caption; with both
            // present it is named "Android APP".
            m_labelAPP->setText(tr("Mobile client"));
        } else {
            m_labelIosQRCode->show();
            m_labelIOS->show();
            m_labelAPP->setText(tr("Android APP"));
            m_labelIosQRCode->clear();
            // A successful answer can still hold no code. A module count below 1 is treated like a
            // failed read, which takes back the show calls and the caption above.
            if (readInt(answer) < 1) {
                m_labelIosQRCode->hide();
                m_labelIOS->hide();
                m_labelAPP->setText(tr("Mobile client"));
            } else {
                drawCode(m_labelIosQRCode, answer);
            }
        }
        releaseBuffer();
    }
}

// Reads the module count from the first 4 bytes and the module text from the 2048 bytes after
// them, then fits the image to the label. The label must have its final size by now, since the
// pixmap is scaled once.
void CRetrievePswDlg::drawCode(QLabel *label, const char *answer)
{
    const int modules = readInt(answer);
    const QImage image = DeviceCodeImage::draw(modules, RecordText::bytes(answer + 4, kCodeTextBytes));
    // A count outside a QR symbol's range or a text short of its bits draws nothing.
    if (image.isNull())
        return;
    // The fast transformation does not smooth, so the edges between dark and light modules stay
    // sharp for a scanner.
    label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Clears the inputs of the page and requests its content before showing it. Pages 0 and 1 send
// through the shared record, so no request may be pending: the answer slots release their buffer
// first, and the "Forget" slot checks isWaiting(). Page 2 needs nothing from the device.
void CRetrievePswDlg::switchPage(int page)
{
    if (page == 0) {
        m_comboBoxQuestion->clear();
        m_comboBoxQuestion2->clear();
        m_lineEditAnswer->clear();
        m_lineEditAnswer2->clear();
        sendRead("GetSafetyQuestion", kQuestionBytes);
    } else if (page == 1) {
        m_labelIosQRCode->clear();
        m_labAppQRCode->clear();
        m_labVertifyRSCode->clear();
        m_editQSCode->clear();
        sendRead("GetVerifyQRCode", kCodeBytes);
    } else if (page == 2) {
        m_lineEditPsw->clear();
        m_lineEditConfirmPsw->clear();
    }
    m_stackedWidget->setCurrentIndex(page);
    adjustSize();
}

void CRetrievePswDlg::onClickSafeQsConfirmBtn()
{
    // A second click would otherwise replace the record's buffer while the first request is still
    // using it.
    if (isWaiting())
        return;
    if (m_lineEditAnswer->text().isEmpty() || m_lineEditAnswer2->text().isEmpty()) {
        showFancyMessage(tr("The answer can't be empty!"));
        return;
    }
    using NoLoginRequest::jsonEscaped;
    // Both answers go out in the order of the questions. Escaping keeps a quote or backslash in an
    // answer from breaking the JSON string.
    const QByteArray text = "{\"Answer\": [\"" + jsonEscaped(m_lineEditAnswer->text().toUtf8()) + "\", \""
        + jsonEscaped(m_lineEditAnswer2->text().toUtf8()) + "\"]}";
    // The fixed part of the JSON takes 20 bytes, so both escaped answers together may have 235.
    if (text.size() >= kTextBytes) {
        showFancyMessage(tr("The answer is too long"));
        return;
    }
    sendWrite("CheckSafetyAnswer", text, kTextBytes);
}

void CRetrievePswDlg::onClieckSafeQsCancelBtn()
{
    // A request may still be pending here; its record is dealt with by the next showEvent or by
    // the destructor.
    reject();
}

void CRetrievePswDlg::onClickSafeQsForgetBtn()
{
    // switchPage(1) sends a read at once, so it must wait until the record is free.
    if (isWaiting())
        return;
    switchPage(1);
}

void CRetrievePswDlg::onClickQSCodeConfirmBtn()
{
    if (isWaiting())
        return;
    if (m_editQSCode->text().isEmpty()) {
        showFancyMessage(tr("The verify code can't be empty!"));
        return;
    }
    const QByteArray text = "{\"VerifyCode\": \"" + NoLoginRequest::jsonEscaped(m_editQSCode->text().toUtf8()) + "\"}";
    // The frame takes 18 bytes, which leaves 109 for the escaped code in the 128-byte buffer.
    if (text.size() >= kVerifyBytes) {
        showFancyMessage(tr("The verify code is too long"));
        return;
    }
    sendWrite("CheckVerifyCode", text, kVerifyBytes);
}

void CRetrievePswDlg::onClickQSCodeCancelBtn()
{
    reject();
}

void CRetrievePswDlg::onClickModifyPswBtn()
{
    if (isWaiting())
        return;
    // Compared before anything is sent, because the request carries the new password only once and
    // the device could not notice a typing error.
    if (m_lineEditPsw->text() != m_lineEditConfirmPsw->text()) {
        showFancyMessage(tr("Two passwords do not match"));
        return;
    }
    using NoLoginRequest::jsonEscaped;
    const QByteArray text = "{\"UserName\":\"" + jsonEscaped(m_lineEditUserName->text().toUtf8())
        + "\",\"NewPassword\": \"" + jsonEscaped(m_lineEditPsw->text().toUtf8()) + "\"}";
    // The frame takes 33 bytes, leaving 222 for name and password after escaping. A password of 64
    // characters with three UTF-8 bytes each uses 192 of them, so 30 remain for the name.
    if (text.size() >= kTextBytes) {
        showFancyMessage(tr("The user name or password is too long"));
        return;
    }
    sendWrite("SetNewPassword", text, kTextBytes);
}

void CRetrievePswDlg::onClickModifyPswCancelBtn()
{
    reject();
}
