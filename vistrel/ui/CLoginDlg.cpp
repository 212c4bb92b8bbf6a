/*
 * Builds the frameless log-in dialog, fills it from the stored settings and turns a press of the
 * log-in button into one log-in attempt. The constructor calls buildForm() first, because
 * everything after it works on the widgets made there, and then restores the last user through
 * fillRemembered(). onAccept() reads the fields and hands them to logIn(), which asks
 * CGlobalLogic, insists on a new administrator password where one is due and writes the settings
 * back. The static methods take their widgets as arguments and touch no member, so another dialog
 * can use them too.
 */
#include "CLoginDlg.h"

#include "BoxDialogPainting.h"
#include "CAdminPasswordDlg.h"
#include "CSkinManager.h"
#include "CWindowDragger.h"
#include "FancyMessageBox.h"
#include "HttpLinkText.h"
#include "ScaledPixels.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"
#include "core/PasswordCipher.h"
#include "tesralink/TesraLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Built once per run, in the language of the first construction.
QStringList &accountTypeTexts()
{
    static QStringList texts;
    return texts;
}

} // namespace

CLoginDlg::CLoginDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // The size scales with the interface, like the margins inside it.
    const QSize size(scaledPixels(500), scaledPixels(310));
    buildForm();
    setMinimumSize(size);
    resize(size);
    m_noAccount->hide();
    m_register->hide();
    m_grid->setContentsMargins(scaledPixels(10), scaledPixels(75), scaledPixels(10), scaledPixels(30));
    m_register->setOpenExternalLinks(true);
    m_register->setTextFormat(Qt::RichText);
    m_register->setText(httpLinkText(CMainIni::getCloudRegisterUrl(), tr("Register")));

    // The position of a caption in this list is the number of its capability bit, so the order
    // must not change: the cloud entry has to stay at 1, the value that onAccept() and
    // onAccountTypeChanged() test for.
    QStringList &texts = accountTypeTexts();
    if (texts.isEmpty())
        texts = { tr("Local"), tr("Cloud"), tr("Platform"), QStringLiteral("Pemra") };

    // The logo is not part of the grid; it lies in the top left corner over the title band that
    // paintEvent() draws. A picture that fails to load has the size 0 x 0, so the frame then takes
    // no room.
    m_logo = new QFrame(this);
    const QPixmap logo(skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    m_logo->setFixedSize(logo.size());
    m_logo->move(0, 0);
    if (!logo.isNull()) {
        QPalette palette = m_logo->palette();
        palette.setBrush(QPalette::Window, QBrush(logo));
        m_logo->setPalette(palette);
        m_logo->setAutoFillBackground(true);
        m_logo->setMask(logo.mask());
    }

    m_licence->setObjectName(QStringLiteral("Licence"));
    m_licence->setText(CMainIni::getLoginLicence());
    QFont font;
    font.setFamily(CMainIni::getFont());
    font.setPointSize(CMainIni::getFontSize());
    m_userName->setFont(font);
    m_password->setFont(font);
    setObjectName(QStringLiteral("LoginDlg"));
    m_accept->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_save->setObjectName(QStringLiteral("CommonCheckButton"));

    connect(m_accept, &QToolButton::clicked, this, &CLoginDlg::onAccept);
    connect(m_password, &QLineEdit::returnPressed, this, &CLoginDlg::onAccept);
    connect(m_cancel, &QToolButton::clicked, this, &CLoginDlg::onCancel);
    // Connected before the list is filled: the first item added moves the current index from -1 to
    // 0, and the slot then sets the sign-up labels to match.
    connect(m_accountType, &QComboBox::currentIndexChanged, this, &CLoginDlg::onAccountTypeChanged);
    // The keypad Enter key, from anywhere in the dialog.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(enter, &QShortcut::activated, m_accept, &QToolButton::click);

    fillRemembered(m_userName, m_save, m_password);
    const LoginInfo login = CMainIni::getLoginInfo();

    // A constant of the library, asked directly: the program makes the
    // facade (and starts the library) only behind this dialog.
    const int caps = Tesra_Client_GetPlatformCap();
    // The item data holds the bit number because the row can differ from it: caps of 5 (bits 0 and
    // 2) puts bit 0 in row 0 and bit 2 in row 1. onAccept() takes the log-in type from the data,
    // not from the row.
    for (int bit = 0; bit < 4; ++bit) {
        if (caps & (1 << bit))
            m_accountType->addItem(texts.at(bit), bit);
    }
    if (m_accountType->count() <= 1)
        m_accountType->setCurrentIndex(0);
    else
        m_accountType->setCurrentIndex(login.loginType);
    m_accountType->hide();
    m_accountTypeLabel->hide();

    new CWindowDragger(this);
    // Placed once, in the middle of the screen; showing never moves it again.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    startFadeIn(this);
}

// Lays the widgets out in a grid of six columns and eight rows. The widgets have the dialog as
// parent and the layouts own their spacers, so nothing made here needs deleting by hand.
void CLoginDlg::buildForm()
{
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_grid = new QGridLayout(this);
    auto *typeRow = new QHBoxLayout;
    typeRow->addStretch();
    m_accountTypeLabel = new QLabel(tr("Account Type:"), this);
    m_accountTypeLabel->setObjectName(QStringLiteral("labelAccountType"));
    typeRow->addWidget(m_accountTypeLabel);
    m_accountType = new QComboBox(this);
    m_accountType->setObjectName(QStringLiteral("comboBoxAccountType"));
    m_accountType->setMinimumWidth(80);
    typeRow->addWidget(m_accountType);
    m_grid->addLayout(typeRow, 0, 0, 1, 6);
    m_grid->addItem(new QSpacerItem(20, 11, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);

    auto makeEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(32);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        return edit;
    };
    m_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    auto *userLabel = new QLabel(tr("UserName:"), this);
    userLabel->setObjectName(QStringLiteral("label"));
    m_grid->addWidget(userLabel, 2, 1);
    m_userName = makeEdit("UserName");
    m_userName->setMinimumSize(160, 30);
    m_grid->addWidget(m_userName, 2, 2, 1, 3);
    m_grid->addItem(new QSpacerItem(114, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 5, 2, 1);

    m_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    auto *passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_grid->addWidget(passwordLabel, 3, 1);
    m_password = makeEdit("Password");
    m_password->setMinimumHeight(30);
    m_password->setEchoMode(QLineEdit::Password);
    m_grid->addWidget(m_password, 3, 2, 1, 3);

    m_save = new QCheckBox(tr("Remember Password"), this);
    m_save->setObjectName(QStringLiteral("isSaveBtn"));
    m_grid->addWidget(m_save, 4, 2);
    m_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 3, 1, 2);
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);

    auto *signUp = new QHBoxLayout;
    signUp->addStretch();
    m_noAccount = new QLabel(tr("Don't have an account?"), this);
    m_noAccount->setObjectName(QStringLiteral("labelNoAccount"));
    m_noAccount->setEnabled(false);
    m_noAccount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    signUp->addWidget(m_noAccount);
    m_register = new QLabel(this);
    m_register->setObjectName(QStringLiteral("labelRegister"));
    m_register->setCursor(Qt::PointingHandCursor);
    m_register->setMouseTracking(true);
    m_register->setStyleSheet(QStringLiteral("color:blue; text-decoration: underline; "));
    signUp->addWidget(m_register);
    m_grid->addLayout(signUp, 6, 0, 1, 6);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->setContentsMargins(20, 0, 0, 0);
    buttons->addStretch();
    m_accept = new QToolButton(this);
    m_accept->setObjectName(QStringLiteral("AcceptBtn"));
    m_accept->setText(tr("Login"));
    m_accept->setMinimumSize(85, 33);
    buttons->addWidget(m_accept);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setText(tr("Exit"));
    m_cancel->setMinimumSize(85, 33);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    m_licence = new QLabel(this);
    m_licence->setObjectName(QStringLiteral("labelLoginLicence"));
    m_licence->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buttons->addWidget(m_licence);
    m_grid->addLayout(buttons, 7, 0, 1, 6);
}

// Works in steps that can stop early: the user name and the save flag are set on every call, the
// password only when the flag is on and the stored value can be deciphered. After an early return
// the password field keeps what it held before.
void CLoginDlg::fillRemembered(QLineEdit *user, QCheckBox *save, QLineEdit *password)
{
    const LoginInfo login = CMainIni::getLoginInfo();
    user->setText(login.userName);
    save->setChecked(CMainIni::getSavePassword());
    if (!save->isChecked())
        return;
    QString plain;
    bool oldForm = false;
    if (!decipherSecret(login.password, &plain, &oldForm))
        return;
    // A value of the older form is written again in the current one at once.
    QString current;
    if (oldForm && encipherSecret(plain, &current))
        CMainIni::setLoginInfo(login.userName, current, login.loginType);
    // The stored text is read through a 256-byte buffer: 255 bytes at most.
    QByteArray bytes = plain.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // bytes, which are cut to 255 and leave 85 characters.
    if (bytes.size() > 255) {
        bytes.truncate(255);
        plain = QString::fromUtf8(bytes);
    }
    password->setText(plain);
}

// A visible dialog means a manual attempt, a hidden one an automatic attempt; isVisible() is all
// that tells them apart, and save matters only in the manual case. The operator name and the
// remembered fields are written only after both the log-in and a required password change have
// succeeded.
bool CLoginDlg::logIn(
    QDialog *dialog, const QString &user, const QString &password, int loginType, const QByteArray &server, bool save)
{
    const int result = CGlobalLogic::Instance()->userLogin(user, password, loginType, server.constData());
    if (result != 1) {
        // Why, where the library told it (an account that may configure the
        // client and has no password): the result's text alone would cover it.
        const QString why = CGlobalLogic::loginNotice();
        showFancyMessage(why.isEmpty() ? CGlobalLogic::errorText(result)
                                       : CGlobalLogic::errorText(result) + QStringLiteral(": ") + why);
        return false;
    }
    // The built-in administrator password is public knowledge: the log-in
    // counts only once the administrator has set one of his own. Cancelled,
    // the dialog stays (or, after an automatic log-in, is shown).
    QString kept = password;
    if (CAdminPasswordDlg::mustChangePassword(password)) {
        CAdminPasswordDlg ask(user, dialog);
        if (ask.exec() != QDialog::Accepted) {
            showFancyMessage(tr("The administrator must set a new password before logging in!"));
            return false;
        }
        // From here on the new password stands in for the typed one, so whichever store below runs
        // remembers the password that the next log-in needs.
        kept = ask.newPassword();
        // The remembered password of an automatic log-in is the old one.
        if (!dialog->isVisible() && CMainIni::getSavePassword()) {
            QString stored;
            if (encipherSecret(kept, &stored))
                CMainIni::setLoginInfo(user, stored, loginType);
        }
    }
    // Every log-in names the operator, the automatic one too: the logs must
    // not put the work of another user under "admin".
    setLoginUserName(user);
    if (dialog->isVisible()) {
        QString stored;
        // With save off, stored stays empty, and the write below replaces a password remembered
        // earlier. The user name and the type are remembered either way.
        if (save)
            encipherSecret(kept, &stored);
        CMainIni::setLoginInfo(user, stored, loginType);
        CMainIni::setSavePassword(save);
        dialog->hide();
        dialog->accept();
    }
    return true;
}

// The animation is a child of the dialog, so it goes with the dialog if that is destroyed first;
// otherwise it deletes itself at the end. The change is linear: after 250 of the 500 ms the
// opacity is 0.85.
void CLoginDlg::startFadeIn(QWidget *dialog)
{
    auto *fade = new QPropertyAnimation(dialog, "windowOpacity", dialog);
    fade->setDuration(500);
    fade->setStartValue(0.7);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns the outcome of the attempt for a caller that invokes it directly rather than through a
// signal. Only an empty user name is refused here; an empty password is passed on to logIn().
bool CLoginDlg::onAccept()
{
    const QString user = m_userName->text();
    const QString password = m_password->text();
    if (user.isEmpty()) {
        showFancyMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    const QVariant data = m_accountType->currentData();
    const int loginType = data.isValid() ? data.toInt() : 0;
    // Only type 1, the cloud, passes a server address. The byte array has to live until logIn()
    // returns, because logIn() hands on a pointer into it.
    const QByteArray server = loginType == 1 ? CMainIni::getCloudUrl().toLocal8Bit() : QByteArray("");
    return logIn(this, user, password, loginType, server, m_save->isChecked());
}

void CLoginDlg::onCancel()
{
    hide();
    reject();
}

void CLoginDlg::onAccountTypeChanged(int index)
{
    // An index of -1 means that no entry is selected and counts as not cloud.
    const bool cloud = m_accountType->itemData(index).toInt() == 1 && index >= 0;
    m_noAccount->setVisible(cloud);
    m_register->setVisible(cloud);
}

void CLoginDlg::onClickedShowPassword(bool show)
{
    m_password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

// The window has no system title bar: paintEvent() draws the window title itself, so a new title
// needs a repaint.
void CLoginDlg::setTitle(const QString &text)
{
    setWindowTitle(text);
    update();
}

void CLoginDlg::setLoginText(const QString &text)
{
    m_accept->setText(text);
}

void CLoginDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int band = scaledPixels(55);
    // The gradient is longer than the band, 65 against 55 scaled pixels, so the band ends about 85
    // percent of the way to the end colour.
    QLinearGradient gradient(0, 0, 0, scaledPixels(65));
    gradient.setColorAt(0, skinColor(SkinLoginTitleBackBegin));
    gradient.setColorAt(1, skinColor(SkinLoginTitleBackEnd));
    painter.fillRect(0, 0, width(), band, gradient);
    painter.fillRect(0, band, width(), 3, skinColor(SkinLoginTitlePartBack));
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(CMainIni::getFontSize());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width(), band), Qt::AlignCenter, windowTitle());
}

void CLoginDlg::resizeEvent(QResizeEvent *event)
{
    // The mask fits one size only. Without a new one at each resize, the rounded corners would
    // stay where the old edges were.
    setMask(roundedWindowMask(size(), CMainIni::getVistrelMainWidgetArcR()));
    QDialog::resizeEvent(event);
}

// No re-centring when shown.
void CLoginDlg::showEvent(QShowEvent *) { }
