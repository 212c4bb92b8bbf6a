/*
 * Builds a login form in its constructor, fills it from the remembered settings and runs the
 * log-in through CGlobalLogic. The Login button, Return in the password field and the Enter
 * shortcut end in onAccept, which checks the user name, logs in, records the name and, if the
 * dialog is showing, stores the fields and closes it as accepted. Exit and the close button share
 * onCancel, which rejects. A failed attempt shows a message and leaves the dialog open for another
 * try.
 */
#include "CBraskLoginDlg.h"

#include "CLoginDlg.h"
#include "CSkinManager.h"
#include "CWindowDragger.h"
#include "FancyMessageBox.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes an edit that shows only a bottom line as its border. Text past 32 characters is cut,
// whether typed or set by code, so a remembered value is held to the same limit.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumSize(220, 30);
    edit->setMaximumWidth(200);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QStringLiteral("color:rgb(0,0,0);\nborder:0px;\nborder-bottom:2px solid rgb(0,0,0);"));
    edit->setMaxLength(32);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *yellowButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(220, 33);
    button->setStyleSheet(QStringLiteral("background-color: rgb(253, 208, 0);\nborder-radius:5px;"));
    return button;
}

} // namespace

CBraskLoginDlg::CBraskLoginDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setMinimumSize(500, 350);
    resize(501, 350);
    // A sheet without a selector also reaches the child widgets, so the title bar, logo, form and
    // buttons each set a background of their own. The line edits take the white of the form, their
    // nearest ancestor with a sheet.
    setStyleSheet(QStringLiteral("background-color: rgb(242, 238, 234);"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("frameTitle"));
    title->setMinimumSize(35, 35);
    title->setStyleSheet(QStringLiteral("background-color: rgb(253, 208, 0);"));
    title->setFrameShape(QFrame::StyledPanel);
    title->setFrameShadow(QFrame::Raised);
    auto *titleRow = new QHBoxLayout(title);
    // Keeps the style's left and right margins and drops the vertical ones, so that the bar can
    // stay 35 high.
    titleRow->setContentsMargins(titleRow->contentsMargins().left(), 0, titleRow->contentsMargins().right(), 0);
    auto *titleLabel = new QLabel(tr("Login"), title);
    titleLabel->setObjectName(QStringLiteral("label_4"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    m_close = new QToolButton(title);
    m_close->setObjectName(QStringLiteral("CloseBtn"));
    m_close->setStyleSheet(
        QStringLiteral("image: url(:/resources/images-Brask/sys_cls.png);\nbackground-color: rgba(255, 255, 255, 0);"));
    titleRow->addWidget(m_close);
    column->addWidget(title);

    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    body->setContentsMargins(0, 0, 15, 0);
    // This stretch and the one after the logo share the spare width, which centres the logo in the
    // space left of the form.
    body->addStretch();
    auto *logo = new QToolButton(this);
    logo->setObjectName(QStringLiteral("logoBtn"));
    logo->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    logo->setAutoFillBackground(true);
    // The icon size follows the picture, so the logo is drawn unscaled. If the file can't be
    // loaded the pixmap is null, its size 0 x 0, and the button shows no picture.
    const QPixmap picture(skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    logo->setIcon(QIcon(picture));
    logo->setIconSize(picture.size());
    body->addWidget(logo);
    body->addStretch();

    auto *right = new QVBoxLayout;
    right->addStretch();
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameLogin"));
    frame->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setContentsMargins(35, 25, 25, 25);
    auto *form = new QVBoxLayout(frame);
    form->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *bar = new QLabel(QStringLiteral("|"), frame);
    QFont barFont(QStringLiteral("DFKai-SB"), 18);
    barFont.setBold(true);
    bar->setFont(barFont);
    bar->setMaximumWidth(10);
    header->addWidget(bar);
    auto *loginLabel = new QLabel(QStringLiteral("Login"), frame);
    QFont loginFont = loginLabel->font();
    loginFont.setPointSize(10);
    loginFont.setBold(true);
    loginLabel->setFont(loginFont);
    header->addWidget(loginLabel);
    header->addStretch();
    form->addLayout(header);
    m_userName = lineEdit(frame, "UserName", tr("UserName"));
    form->addWidget(m_userName);
    m_password = lineEdit(frame, "Password", tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addWidget(m_password);
    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(0);
    saveRow->addStretch();
    m_save = new QCheckBox(tr("Remember Password"), frame);
    m_save->setObjectName(QStringLiteral("isSaveBtn"));
    m_save->setStyleSheet(QStringLiteral("color: rgb(69, 235, 216);"));
    saveRow->addWidget(m_save);
    form->addLayout(saveRow);
    form->addSpacing(8);
    m_accept = yellowButton(frame, "AcceptBtn", tr("Login"));
    form->addWidget(m_accept);
    m_cancel = yellowButton(frame, "CancelBtn", tr("Exit"));
    m_cancel->setMaximumWidth(220);
    form->addWidget(m_cancel);
    right->addWidget(frame);
    right->addStretch();
    body->addLayout(right);
    column->addLayout(body);

    // The names set from here on replace those given when the widgets were made, so a lookup of
    // "AcceptBtn" or "UserName" finds nothing afterwards. Both buttons share one name and both
    // edits another, which lets one style rule by name cover each pair.
    setObjectName(QStringLiteral("BraskLoginDlg"));
    m_accept->setObjectName(QStringLiteral("BraskToolButton"));
    m_cancel->setObjectName(QStringLiteral("BraskToolButton"));
    m_save->setObjectName(QStringLiteral("CommonCheckButton"));
    m_userName->setObjectName(QStringLiteral("BraskLINE"));
    m_password->setObjectName(QStringLiteral("BraskLINE"));

    connect(m_accept, &QPushButton::clicked, this, &CBraskLoginDlg::onAccept);
    connect(m_password, &QLineEdit::returnPressed, this, &CBraskLoginDlg::onAccept);
    connect(m_cancel, &QPushButton::clicked, this, &CBraskLoginDlg::onCancel);
    connect(m_close, &QToolButton::clicked, this, &CBraskLoginDlg::onCancel);
    // Qt::Key_Enter is the keypad key; the main Return key has a code of its own. Going through
    // click() means that a disabled Login button also blocks the shortcut.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(enter, &QShortcut::activated, m_accept, &QPushButton::click);

    m_userName->setText(CMainIni::getLoginInfo().userName);
    m_save->setChecked(CMainIni::getSavePassword());
    // The box must be set first: its state decides whether the password is filled in. With saving
    // off, only the user name appears.
    if (m_save->isChecked())
        m_password->setText(CLoginDlg::rememberedPassword());

    new CWindowDragger(this);

    // Fades in from 70% to full opacity over half a second, counted from construction. The
    // animation deletes itself at the end, so no pointer to it is kept; if the dialog goes first,
    // it is deleted as its child.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(500);
    fade->setStartValue(0.7);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool CBraskLoginDlg::onAccept()
{
    const QString user = m_userName->text();
    const QString password = m_password->text();
    // Only the user name is checked here. An empty password goes on to userLogin, whose result
    // decides.
    if (user.isEmpty()) {
        showFancyMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    const int result = CGlobalLogic::Instance()->userLogin(user, password, 0, "");
    // 1 is the one result taken as success; any other value is turned into the message shown.
    if (result != 1) {
        showFancyMessage(CGlobalLogic::errorText(result));
        return false;
    }
    setLoginUserName(user);
    // The slot is public and can be called while the dialog is hidden. The log-in and the user
    // name then still take effect and true is returned, but nothing is stored and the dialog gets
    // no result.
    if (isVisible()) {
        CLoginDlg::storeLogin(user, password, 0, m_save->isChecked());
        // Hiding already tells a running exec() to end, but its loop returns only after this slot
        // has finished, so the result set by accept() is still the one it reports. onCancel relies
        // on the same order.
        hide();
        accept();
    }
    return true;
}

void CBraskLoginDlg::onCancel()
{
    hide();
    reject();
}

// Changes the window title only, as the desktop may list it. The label in the yellow bar keeps its
// own text.
void CBraskLoginDlg::setTitle(const QString &text)
{
    setWindowTitle(text);
}

// Does not call the base handler, so QDialog's placing of a dialog that has not been moved is not
// run on show.
void CBraskLoginDlg::showEvent(QShowEvent *) { }
