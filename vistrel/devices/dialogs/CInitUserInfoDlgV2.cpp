/*
 * Shows a login form for a device that reports a random account, and keeps the account the
 * operator settles on. setRandomUser() comes first: it stores the address and port in the record
 * and lets the reported password decide what is pre-filled and which hints appear. The login
 * button only copies the fields and accepts; it contacts no device itself. The link opens a
 * CInitUserInfoDlg for the same address and account, and if that succeeds the new account flows
 * back into these fields.
 */
#include "CInitUserInfoDlgV2.h"

#include "CInitUserInfoDlg.h"
#include "ClickedLabel.h"
#include "NoLoginRequest.h"
#include "core/RecordText.h"
#include "ui/BoxDialogLabel.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CInitUserInfoDlgV2::CInitUserInfoDlgV2(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("CInitUserInfoDlgV2"));
    setWindowTitle(tr("DVR Login"));

    auto *outer = new QGridLayout(this);
    outer->setSpacing(6);
    // The title band stays free above the form.
    outer->setContentsMargins(11, scaledPixels(35) + 15, 11, 11);
    auto *column = new QVBoxLayout;
    column->setSpacing(15);
    outer->addLayout(column, 0, 0);

    auto *grid = new QGridLayout;
    grid->setSpacing(15);
    grid->setContentsMargins(0, 10, 0, 10);
    m_lineEditIP = new QLineEdit(this);
    m_lineEditIP->setObjectName(QStringLiteral("lineEditIP"));
    m_lineEditIP->setReadOnly(true);
    m_lineEditUserName = new QLineEdit(this);
    m_lineEditUserName->setObjectName(QStringLiteral("lineEditUserName"));
    m_lineEditPassword = new CCapsLockTipsLineEdit(this);
    m_lineEditPassword->setObjectName(QStringLiteral("lineEditPassword"));
    m_lineEditPassword->setMaxLength(64);
    m_lineEditPassword->setEchoMode(QLineEdit::Password);
    m_labelModifyPsw = new ClickedLabel(this);
    m_labelModifyPsw->setObjectName(QStringLiteral("Label_ModifyUserInfo"));
    m_labelModifyPsw->setTextFormat(Qt::RichText);
    m_labelModifyPsw->setText(tr("Modify UserInfo"));
    // Without text interaction the label offers no text selection or link handling of its own; the
    // click is meant for the Clicked signal connected below.
    m_labelModifyPsw->setTextInteractionFlags(Qt::NoTextInteraction);
    m_labelModifyPsw->setCursor(Qt::PointingHandCursor);
    // font() gives read access only, so the underline is set on a copy that is then handed back to
    // the label.
    QFont linkFont = m_labelModifyPsw->font();
    linkFont.setUnderline(true);
    m_labelModifyPsw->setFont(linkFont);
    grid->addWidget(boxDialogLabel(QStringLiteral("IP:"), this), 0, 0);
    grid->addWidget(m_lineEditIP, 0, 1);
    grid->addWidget(boxDialogLabel(tr("UserName:"), this), 1, 0);
    grid->addWidget(m_lineEditUserName, 1, 1);
    grid->addWidget(boxDialogLabel(tr("Password:"), this), 2, 0);
    grid->addWidget(m_lineEditPassword, 2, 1);
    grid->addWidget(m_labelModifyPsw, 2, 2);
    column->addLayout(grid);

    // Starts without text; setRandomUser() fills it and shows it in the cases that need a hint.
    m_labelPrompt = boxDialogLabel(QString(), this);
    m_labelPrompt->setObjectName(QStringLiteral("label_Prompt"));
    m_labelPrompt->setAlignment(Qt::AlignCenter);
    m_labelPrompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_labelPrompt);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_btnOK = new QPushButton(tr("Login"), this);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    // Three equal stretches, before, between and after the buttons, spread them evenly over the
    // row.
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    column->addLayout(buttons);

    for (QLineEdit *edit : { m_lineEditIP, m_lineEditUserName, static_cast<QLineEdit *>(m_lineEditPassword) }) {
        edit->setFixedHeight(scaledPixels(25));
    }
    for (QPushButton *button : { m_btnOK, m_btnCancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    setFixedSize(scaledPixels(360), scaledPixels(320));

    connect(m_btnCancel, &QPushButton::clicked, this, &CInitUserInfoDlgV2::onCancel);
    connect(m_btnOK, &QPushButton::clicked, this, &CInitUserInfoDlgV2::onModifyUserInfo);
    connect(m_labelModifyPsw, &ClickedLabel::Clicked, this, &CInitUserInfoDlgV2::onOpenModifyDlg);
}

// The password argument is not always a password: "101" and "102" are codes that select a case.
// Both have three characters, so the last case, which takes more than four, can't catch them;
// "12345" would be pre-filled as a real password.
void CInitUserInfoDlgV2::setRandomUser(
    const QByteArray &address, int port, const QByteArray &randomUser, const QByteArray &randomPassword)
{
    // Within this class the record serves as storage for the address and port, which
    // onOpenModifyDlg() reads back later.
    NoLoginRequest::prepare(m_request, address, port, "ChangeRandomUser");
    m_randomUserName = QString::fromUtf8(randomUser);
    m_randomPassword = QString::fromUtf8(randomPassword);
    // Link and prompt are hidden first and shown again only by the cases that want them, so a
    // reused dialog doesn't carry over the hints of the previous device.
    m_labelModifyPsw->hide();
    m_labelPrompt->hide();
    m_labelPrompt->setWordWrap(true);
    m_lineEditIP->setText(QString::fromUtf8(address));

    // Here the user name is known but the password is not: the name is filled in and the operator
    // types the password.
    if (m_randomPassword == QLatin1String("101")) {
        m_lineEditUserName->setText(m_randomUserName);
        m_lineEditPassword->clear();
        showPasswordHidden();
    } else if (m_randomPassword == QLatin1String("102")) {
        // Neither part of the account is known, so both fields are emptied and the prompt explains
        // how to get at the account.
        m_lineEditUserName->clear();
        m_lineEditPassword->clear();
        showPasswordHidden();
        m_labelPrompt->setText(tr("The device account is a random user name and password by default.If you need "
                                  "to view the account, restart the device and add the device again within one hour."));
        m_labelPrompt->show();
    } else if (m_randomPassword.size() > 4) {
        // The full account is known, so it can be used for login as it stands. This is the only
        // case that offers the link, since changing the account needs the old name and password.
        m_lineEditUserName->setText(m_randomUserName);
        m_lineEditPassword->setText(m_randomPassword);
        showPasswordHidden();
        m_labelPrompt->setText(tr("The current user is the default user and password"));
        m_labelPrompt->show();
        m_labelModifyPsw->show();
    }
}

void CInitUserInfoDlgV2::showPasswordHidden()
{
    // A pre-filled password is not shown in clear until the operator asks.
    m_lineEditPassword->eyeButton()->setChecked(false);
    m_lineEditPassword->setEchoMode(QLineEdit::Password);
}

void CInitUserInfoDlgV2::onCancel()
{
    reject();
}

// Unlike the method of the same name in CInitUserInfoDlg, this sends nothing and checks nothing;
// it records the fields as they are and closes.
void CInitUserInfoDlgV2::onModifyUserInfo()
{
    m_newUserName = m_lineEditUserName->text();
    m_newPassword = m_lineEditPassword->text();
    accept();
}

void CInitUserInfoDlgV2::onOpenModifyDlg()
{
    // exec() runs its own event loop, in which this dialog may be destroyed and take its child
    // along. The QPointer then turns null, and the method has to return without touching any
    // member.
    QPointer<CInitUserInfoDlg> dialog = new CInitUserInfoDlg(this);
    // The address comes back out of the record's fixed-size field, so the field's size goes along
    // as the limit for reading it.
    dialog->setRandomUser(RecordText::bytes(m_request.IP, sizeof m_request.IP), m_request.Port,
        m_randomUserName.toUtf8(), m_randomPassword.toUtf8());
    const int result = dialog->exec();
    if (!dialog)
        return;
    // A request still outstanding keeps its record until the answer.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return;
    // deleteLater() deletes only once control is back in the event loop, so the child dialog can
    // still be read here.
    m_lineEditUserName->setText(dialog->newUserName());
    m_lineEditPassword->setText(dialog->newPassword());
    showPasswordHidden();
    // The prompt speaks of the default account, which has just been replaced. The link goes too,
    // because it would open the dialog with the old random name and password still held in the
    // members.
    m_labelPrompt->hide();
    m_labelModifyPsw->hide();
}
