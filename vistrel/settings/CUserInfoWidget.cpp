/*
 * Shows one user's record and lets its name and password be edited in place. m_user is the last
 * known state of that record: cancelling restores the name from it, saving passes its rights along
 * unchanged, and the rights dialog receives a copy and sends one back through onSetUserInfo. Both
 * ways of saving end in CGlobalLogic::editUser. setEditMode switches the fields and buttons
 * between viewing and editing and depends on m_user.Type, so the record must be in place before it
 * is called. The text fields report program changes as well as typing, which is why m_lastName is
 * kept in step with the name field.
 */
#include "CUserInfoWidget.h"

#include "CUserAuthorityWidget.h"
#include "core/RecordText.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Name and Password hold 63 bytes of text and a terminator.
constexpr int kMaxTextBytes = 63;

// Returns the logged-in user, or a record with Type -1 when there is none to be had. The zeroed
// record alone would not do, since its Type 0 reads as the administrator.
Tesra_UserInfo loggedInUser()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (CGlobalLogic::Instance()->getLoginedUser(&user) != 1)
        user.Type = -1;
    return user;
}

QToolButton *makeButton(QWidget *parent, const char *name, int width, int height)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(scaledPixels(width), scaledPixels(height));
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int width, int height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(scaledPixels(width), scaledPixels(height));
    return label;
}

// maxLength counts characters, not bytes, so the byte limits of the record need checks of their
// own.
QLineEdit *makeEdit(QWidget *parent, const char *name, int width, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(scaledPixels(width), scaledPixels(25));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

CUserInfoWidget::CUserInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    std::memset(&m_user, 0, sizeof m_user);
    setFixedSize(scaledPixels(180), scaledPixels(240));

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("RadiusFrame"));
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    auto *iconRow = new QHBoxLayout;
    m_userButton = makeButton(frame, "UserButton", 80, 80);
    m_userButton->setIconSize(m_userButton->size());
    m_userButton->setToolTip(tr("Click to Setup the User Rights."));
    iconRow->addStretch();
    iconRow->addWidget(m_userButton);
    iconRow->addStretch();
    column->addLayout(iconRow);

    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    m_nameLabel = makeLabel(frame, "labelName", tr("Name:"), 80, 25);
    // With room for 65 characters the field still accepts a 64th, so checkUserName can refuse it
    // with a message instead of the typing just stopping.
    m_name = makeEdit(frame, "lineEditName", 85, 65);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);

    m_passwordLabel = makeLabel(frame, "labelPassword", tr("Password:"), 80, 25);
    // Even 32 characters can exceed the 63 bytes of the record in a multi-byte encoding: 22
    // characters of three bytes each make 66. onOK therefore measures the bytes again.
    m_password = makeEdit(frame, "lineEditPassword", 60, 32);
    m_editButton = makeButton(frame, "EditDeviceButton", 20, 20);
    m_editButton->setIcon(QIcon(skinPath() + QStringLiteral("/icons/edit.png")));
    m_editButton->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_editButton->setToolTip(tr("Edit"));
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_editButton);
    grid->addWidget(m_passwordLabel, 1, 0);
    grid->addLayout(passwordRow, 1, 1, 1, 2);

    m_confirmLabel = makeLabel(frame, "labelConfirm", tr("Confirm:"), 80, 25);
    m_confirm = makeEdit(frame, "lineEditConfirmPsw", 60, 32);
    m_confirmMark = makeLabel(frame, "labelConfirmRight", QStringLiteral("√"), 20, 20);
    auto *confirmRow = new QHBoxLayout;
    confirmRow->addWidget(m_confirm);
    confirmRow->addWidget(m_confirmMark);
    grid->addWidget(m_confirmLabel, 2, 0);
    grid->addLayout(confirmRow, 2, 1, 1, 2);
    column->addLayout(grid);

    // The context menu would offer the copy, paste and select-all commands whose shortcuts
    // eventFilter swallows, so it is turned off along with them.
    for (QLineEdit *edit : { m_password, m_confirm }) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->installEventFilter(this);
    }

    auto *buttonRow = new QHBoxLayout;
    m_ok = makeButton(frame, "CommonToolButton", 60, 25);
    m_ok->setText(tr("OK"));
    m_cancel = makeButton(frame, "CommonToolButton", 60, 25);
    m_cancel->setText(tr("Cancel"));
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    column->addLayout(buttonRow);
    m_passwordNote = new QLabel(tr("Needs a password to log in"), frame);
    m_passwordNote->setObjectName(QStringLiteral("labelNeedsPassword"));
    m_passwordNote->setTextFormat(Qt::PlainText);
    m_passwordNote->setAlignment(Qt::AlignCenter);
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setToolTip(tr("A user who may configure the client cannot log in without a password: set one "
                                  "with the edit button."));
    m_passwordNote->hide();
    column->addWidget(m_passwordNote);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    setTabOrder(m_password, m_confirm);
    setTabOrder(m_confirm, m_ok);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_editButton);
    setTabOrder(m_editButton, m_userButton);

    // This button and the tag below are children of the tile itself and belong to no layout;
    // placeFloatingButtons positions them over the frame.
    m_remove = makeButton(this, "TabCloseButton", 20, 20);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/tab_close.png")));
    m_remove->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_currentTag = makeButton(this, "ButtonUserTag", 30, 25);
    m_currentTag->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/checked.png")));
    m_currentTag->setIconSize(QSize(scaledPixels(30), scaledPixels(25)));
    // One dialog is made per tile and reused for each opening. As a child of the tile it is
    // destroyed with it.
    m_authority = new CUserAuthorityWidget(this);
    m_authority->hide();
    placeFloatingButtons();

    connect(m_editButton, &QToolButton::clicked, this, &CUserInfoWidget::onEditPassword);
    connect(m_ok, &QToolButton::clicked, this, &CUserInfoWidget::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CUserInfoWidget::onCancel);
    connect(m_userButton, &QToolButton::clicked, this, &CUserInfoWidget::onEditUserAuthority);
    connect(m_name, &QLineEdit::textChanged, this, &CUserInfoWidget::onEditUserName);
    connect(m_password, &QLineEdit::textChanged, this, &CUserInfoWidget::onPasswordChanged);
    connect(m_confirm, &QLineEdit::textChanged, this, &CUserInfoWidget::onConfirmPasswordChanged);
    connect(m_remove, &QToolButton::clicked, this, &CUserInfoWidget::onRemove);
    // These two connections form the round trip of the record: out to the dialog before it opens,
    // and back when OK is pressed there.
    connect(this, &CUserInfoWidget::showUserAuthority, m_authority, &CUserAuthorityWidget::onShowUserAuthority);
    connect(m_authority, &CUserAuthorityWidget::setUserInfo, this, &CUserInfoWidget::onSetUserInfo);

    // Comes last because it touches widgets created all through the constructor.
    setEditMode(false);
}

void CUserInfoWidget::setUser(Tesra_UserInfo user)
{
    const QString name = RecordText::text(user.Name, sizeof user.Name);
    // Must be set before setText, which runs onEditUserName at once. If the name rule refuses the
    // stored name, the field falls back to m_lastName, and that has to be this name and not the
    // previous one.
    m_lastName = name;
    m_name->setText(name);
    // The library keeps no password it could hand out: the field starts
    // empty, and an edit that leaves it empty keeps the user's password.
    m_password->clear();
    const bool administrator = user.Type == 0;
    m_remove->setVisible(!administrator);
    m_name->setEnabled(!administrator);
    m_userButton->setIcon(QIcon(skinPath()
        + (administrator ? QStringLiteral("/buttons/user_admin.png") : QStringLiteral("/buttons/user_operator.png"))));

    const Tesra_UserInfo current = loggedInUser();
    // Type -1 means nobody is logged in. Without that test the zeroed ID could match a user's.
    m_currentTag->setVisible(current.Type >= 0 && current.ID == user.ID);
    m_user = user;
    // Only an administrator session can enter edit mode by the button or open the rights dialog,
    // and the latter not for the administrator's own record. The session is looked at when setUser
    // runs, so the buttons keep this state until the next call.
    if (current.Type == 0) {
        m_userButton->setEnabled(!administrator);
        m_editButton->setEnabled(true);
    } else {
        m_userButton->setEnabled(false);
        m_editButton->setEnabled(false);
    }
    setEditMode(false);
}

void CUserInfoWidget::setPasswordMissing(bool missing)
{
    m_passwordMissing = missing;
    updatePasswordNote();
}

void CUserInfoWidget::updatePasswordNote()
{
    // Both conditions are needed, so this runs whenever either may have changed. Taking the client
    // configuration right away hides the note but leaves m_passwordMissing set; granting the right
    // again brings the note back.
    m_passwordNote->setVisible(
        m_passwordMissing && (static_cast<uint32_t>(m_user.Right) & static_cast<uint32_t>(TESRA_RIGHT_CLIENT_CONFIG)));
}

bool CUserInfoWidget::checkUserName(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLocal8Bit();
    // The limit is on encoded bytes after trimming: 63 pass and 64 are refused, which leaves one
    // byte for the terminator.
    if (bytes.size() >= 64) {
        showFancyMessage(tr("User name cannot be longer than 64 bits"));
        return false;
    }
    // Lets the field be emptied while typing; onOK is what refuses an empty name. The test also
    // has to precede front(), which needs at least one byte.
    if (bytes.isEmpty())
        return true;
    if (bytes.front() == '&') {
        showFancyMessage(tr("user name an not begin with &"));
        return false;
    }
    static const char kRefused[] = "<>.[]%\"\\/|:*'? ";
    for (const char c : bytes) {
        // strchr also matches the terminator of the searched string, so a zero byte is excluded
        // first. A space counts as refused only inside the name, as the ends were trimmed above.
        if (c != '\0' && std::strchr(kRefused, c)) {
            showFancyMessage(tr("User name can not contain ") + QStringLiteral("<>.[ ] %\"\\ /|:*'?"));
            return false;
        }
    }
    return true;
}

void CUserInfoWidget::setEditMode(bool edit)
{
    // Set first, because updateConfirmState reads it, both at the end of this method and when
    // clearing the confirmation changes its text.
    m_editing = edit;
    m_editButton->setVisible(!edit);
    // The administrator's name stays locked in both modes, which leaves only the password to edit.
    if (m_user.Type == 0) {
        m_name->setReadOnly(true);
        m_name->setEnabled(false);
    } else {
        m_name->setReadOnly(!edit);
        m_name->setEnabled(true);
    }
    m_password->setReadOnly(!edit);
    m_password->setEnabled(edit);
    if (edit)
        m_confirm->clear();
    m_confirm->setVisible(edit);
    m_confirmLabel->setVisible(edit);
    m_ok->setVisible(edit);
    m_cancel->setVisible(edit);
    updateConfirmState();
}

void CUserInfoWidget::updateConfirmState()
{
    // Two empty fields count as equal, so OK is enabled as soon as editing starts and a name can
    // be changed without typing a password. Outside edit mode the result is false and OK stays
    // disabled.
    const bool equal = m_editing && m_password->text() == m_confirm->text();
    m_confirmMark->setVisible(m_editing && equal);
    m_ok->setEnabled(equal);
}

void CUserInfoWidget::onEditPassword()
{
    setEditMode(true);
}

void CUserInfoWidget::onOK()
{
    if (m_name->text().isEmpty()) {
        showFancyMessage(tr("Input username please!"));
        return;
    }
    if (m_password->text() != m_confirm->text()) {
        showFancyMessage(tr("Two input password inconsistency!"));
        return;
    }
    // The record keeps at most 63 bytes: a longer password would be stored cut.
    if (m_password->text().toLocal8Bit().size() > kMaxTextBytes) {
        showFancyMessage(tr("Password cannot be longer than 63 bytes"));
        return;
    }
    // The old name comes from the record, as the field may already hold the new one.
    const QString oldName = RecordText::text(m_user.Name, sizeof m_user.Name);
    // Kept aside because a failure resets the field before the message is chosen, and that choice
    // needs the name that was tried.
    const QString tried = m_name->text();
    const int result = CGlobalLogic::Instance()->editUser(oldName, tried, m_password->text(), m_user.Right);
    if (result > 0) {
        // Brings the record up to date, so that the next edit starts from the new name and a later
        // cancel returns to it.
        RecordText::copy(m_user.Name, sizeof m_user.Name, m_name->text().toLocal8Bit());
        // A save with an empty password leaves the account as it was, so the note may only go when
        // one was typed.
        if (!m_password->text().isEmpty())
            setPasswordMissing(false);
        m_password->clear();
        m_lastName = m_name->text();
        setEditMode(false);
        return;
    }
    // As in setUser, m_lastName goes first so that the change handler finds the restored name
    // there.
    m_lastName = oldName;
    m_name->setText(oldName);
    m_password->clear();
    m_confirm->clear();
    if (result == -2 || result == -38) {
        // A user of that very name: as ever. Otherwise the disk takes the
        // name for another user's (one blind to letter case): its own text.
        showFancyMessage(result == -38 && !CGlobalLogic::Instance()->checkUserExist(tried)
                ? CGlobalLogic::errorText(result)
                : tr("the user was exist"));
        // Returns with edit mode still on, so another name can be tried at once. Other errors
        // leave edit mode below.
        return;
    }
    showFancyMessage(tr("User edit error!") + QString::number(result));
    setEditMode(false);
}

void CUserInfoWidget::onCancel()
{
    const QString name = RecordText::text(m_user.Name, sizeof m_user.Name);
    m_lastName = name;
    m_name->setText(name);
    m_password->clear();
    m_confirm->clear();
    setEditMode(false);
}

void CUserInfoWidget::onEditUserAuthority()
{
    setEditMode(false);
    // The slot runs during the emit, so the dialog's rows are filled before exec() shows them.
    // exec() then blocks until the dialog is closed, and after OK onSetUserInfo has already saved
    // the rights.
    Q_EMIT showUserAuthority(m_user);
    m_authority->exec();
}

void CUserInfoWidget::onEditUserName(const QString &text)
{
    // Undoes a refused change by going back to the last accepted text. From "anna", typing "|"
    // gives "anna|", which is refused, and the field returns to "anna"; "anna " with a trailing
    // space is accepted but trimmed to the same.
    if (checkUserName(text))
        m_lastName = text.trimmed();
    // setText calls this slot again. By then the field equals m_lastName, so the comparison ends
    // the recursion after one round.
    if (m_name->text() != m_lastName)
        m_name->setText(m_lastName);
}

void CUserInfoWidget::onPasswordChanged(const QString &)
{
    updateConfirmState();
}

void CUserInfoWidget::onConfirmPasswordChanged(const QString &)
{
    updateConfirmState();
}

void CUserInfoWidget::onRemove()
{
    Q_EMIT removeUser(m_user.ID);
}

void CUserInfoWidget::onSetUserInfo(Tesra_UserInfo user)
{
    m_user = user;
    // The note depends on the rights, which have just been replaced.
    updatePasswordNote();
    const QString name = RecordText::text(user.Name, sizeof user.Name);
    // No password: the user's own stays.
    CGlobalLogic::Instance()->editUser(name, name, QString(), user.Right);
}

bool CUserInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the event from the field. Double clicks and mouse moves, which select
    // text, are dropped together with the select-all, copy and paste shortcuts; other keys pass
    // through, so normal typing works.
    if (watched == m_password || watched == m_confirm) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)
                || key->matches(QKeySequence::Paste))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CUserInfoWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButtons();
}

void CUserInfoWidget::placeFloatingButtons()
{
    // Both positions follow from the tile's width. Unscaled, a width of 180 puts the 20 wide
    // remove button at x = 150 and the 30 wide tag at (180 - 30) / 2 = 75. Raising them keeps them
    // above the frame that fills the tile.
    m_remove->move(width() - scaledPixels(30), scaledPixels(5));
    m_currentTag->move((width() - m_currentTag->width()) / 2, 0);
    m_remove->raise();
    m_currentTag->raise();
}
