/*
 * Runs the settings dialog and tray icon of a recorder that logs in to the library, publishes its
 * state in config.ini and ends when another program asks it to. A log-in sets the state, the tool
 * tip and the status keys; later reports of disk room change only the note and the reason. A poll
 * thread watches the status key and hands a stop request to the GUI thread through a queued
 * signal. Exits from the tray, a stop request or an account switch all pass through
 * endEventLoop(), which stops the poll before leaving the event loop. Closing or cancelling the
 * dialog merely hides it.
 */
#include "Skedra.h"

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CMyThread.h"
#include "CRunStatus.h"
#include "CTrayMenu.h"
#include "SkedraLog.h"
#include "SkedraStart.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/UserFolder.h"
#include "platform/CAutoStart.h"
#include "platform/CIniFile.h"
#include "platform/CVolumeList.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

const int kPlayWindows = 36;
const int kRecordRight = 9;
const int kPollMs = 20;
const int kPollStopWaitMs = 200;

QString fixedText(const char *field, size_t size)
{
    // A field filled to its last byte has no terminator, so the search for one ends at the field's
    // size: "abc" in a 32-byte field gives length 3, a full field gives 32.
    return QString::fromUtf8(field, int(qstrnlen(field, size)));
}

// The logged-in user's config.ini, where Vistrel's "Disk Set" keeps the
// recording settings the library reads; empty without a user.
QString userConfigPath()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // Only a result of 1 counts as a known user; otherwise the folder stays empty and so does the
    // returned path, which the callers below take as "no settings".
    const bool known = CGlobalLogic::Instance()->getLoginedUser(&user) == 1;
    const QString folder
        = known ? userFolderPath(fixedText(user.Name, sizeof user.Name), user.AccountType == 1) : QString();
    std::memset(&user, 0, sizeof user);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

// The disks the logged-in user chose in "Disk Set" (Skedra/DiskNo), as the
// library reads them to record on.
QStringList chosenDisks()
{
    const QString path = userConfigPath();
    if (path.isEmpty())
        return QStringList();
    // Empty parts are dropped, so an absent key gives an empty list and a stray comma names no
    // disk: "a,,b" gives two entries.
    return CIniFile(path).String(QStringLiteral("Skedra/DiskNo")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The reserve in GB the library keeps free on the chosen disks.
int reserveGiB()
{
    const QString path = userConfigPath();
    return path.isEmpty() ? 5 : CIniFile(path).Int(QStringLiteral("Skedra/DiskReserveSpace"), 5);
}

// No disk chosen: whether that is because "Disk Set" offers only the system
// volume, which it never lets be chosen.
bool onlySystemVolumeOffered()
{
    // Asked only when no disk is chosen. An empty volume list also gives true, since all_of holds
    // for no elements.
    const QStringList volumes = CVolumeList::rootPaths();
    return std::all_of(
        volumes.begin(), volumes.end(), [](const QString &root) { return CVolumeList::isSystemVolume(root); });
}

} // namespace

Skedra::Skedra(QWidget *parent, Qt::WindowFlags)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_pollThread(new CMyThread)
{
    resize(480, 320);
    setWindowTitle(QCoreApplication::applicationName());

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(80, 85, 80, 40);
    grid->setSpacing(10);

    m_autoRun = new QCheckBox(tr("Auto Run with Window Start"), this);
    m_autoRun->setFixedHeight(scaledPixels(30));
    grid->addWidget(m_autoRun, 0, 0, 1, 2);
    m_autoLogin = new QCheckBox(tr("Auto Login to Windows"), this);
    m_autoLogin->setFixedHeight(scaledPixels(30));
    grid->addWidget(m_autoLogin, 1, 0, 1, 2);

    auto *userLabel = new QLabel(tr("User Name"), this);
    userLabel->setFixedSize(scaledPixels(90), scaledPixels(30));
    grid->addWidget(userLabel, 2, 0);
    m_userEdit = new QLineEdit(this);
    m_userEdit->setFixedSize(scaledPixels(150), scaledPixels(30));
    grid->addWidget(m_userEdit, 2, 1, 1, 2);

    auto *passwordLabel = new QLabel(tr("Password"), this);
    passwordLabel->setFixedSize(scaledPixels(90), scaledPixels(30));
    grid->addWidget(passwordLabel, 3, 0);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setFixedSize(scaledPixels(150), scaledPixels(30));
    grid->addWidget(m_passwordEdit, 3, 1, 1, 2);

    auto *filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(filler, 4, 0, 1, 3);

    auto *row = new QHBoxLayout;
    auto *rowFiller = new QWidget(this);
    rowFiller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowFiller->setFixedHeight(scaledPixels(30));
    row->addWidget(rowFiller);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(scaledPixels(80), scaledPixels(30));
    row->addWidget(m_ok);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(scaledPixels(80), scaledPixels(30));
    row->addWidget(m_cancel);
    grid->addLayout(row, 5, 0, 1, 3);
    connect(m_ok, &QToolButton::clicked, this, &Skedra::onBtnOk);
    connect(m_cancel, &QToolButton::clicked, this, &Skedra::onBtnCancel);

    m_logo = new QFrame(this);
    const QPixmap logo(skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    if (!logo.isNull()) {
        m_logo->setFixedSize(logo.size());
        QPalette palette = m_logo->palette();
        palette.setBrush(QPalette::Window, QBrush(logo));
        m_logo->setPalette(palette);
        m_logo->setAutoFillBackground(true);
        // The mask cuts the frame to the logo's opaque pixels, so the dialog's painted title band
        // shows around it.
        m_logo->setMask(logo.mask());
    } else {
        // Without a logo in the skin the frame shrinks to nothing instead of covering the title
        // band.
        m_logo->setFixedSize(0, 0);
    }
    m_logo->move(0, 0);

    // Also sets m_settingsPath, which login() writes to, and starts the poll, so stop requests are
    // already watched before any log-in.
    createTrayIcon();
    connect(CGlobalLogic::Instance(), &CGlobalLogic::recordDiskRoom, this, &Skedra::onRecordDiskRoom);
    // The library records for these window slots; no widget shows them.
    for (int window = 0; window < kPlayWindows; ++window)
        CGlobalLogic::Instance()->createPlayWindow(window, 0, 0);
    hide();
}

Skedra::~Skedra()
{
    // The poll routine works on this dialog's members, so it must have ended before they go.
    // endEventLoop() waits only a limited time, hence the unlimited wait here.
    stopPoll();
    m_pollThread->wait();
    delete m_pollThread;
}

void Skedra::createTrayIcon()
{
    const QIcon icon(QStringLiteral(":/Skedra/Skedra.png"));
    setWindowIcon(icon);
    m_menu = new CTrayMenu(this);
    m_toolTip = tr("Vistrel-Skedra");
    // Without a tray (a bare X server, a desktop without one) there is no
    // icon; the tool tip text is still kept and logged.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(m_toolTip);
        m_tray->setContextMenu(m_menu);
        m_tray->show();
        connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onIconActivated(int(reason)); });
    }
    connect(m_menu, &CTrayMenu::appShow, this, &Skedra::onShowSetWidget);
    connect(m_menu, &CTrayMenu::appQuit, this, &Skedra::onExitSkedra);
    // The poll thread emits this signal. Queuing moves the exit to the GUI thread; run directly,
    // endEventLoop() would have the poll thread wait for itself.
    connect(this, &Skedra::closeAllWindows, this, &Skedra::onCloseAllWindows, Qt::QueuedConnection);

    // Path, callback and stop flag must be set before start(), because the new thread reads them
    // at once, the path without a lock.
    m_settingsPath = CRunStatus::settingsPath();
    m_pollThread->setCallback(&Skedra::runStatusPoll, this);
    m_stop = false;
    m_pollThread->start(QThread::InheritPriority);
}

QString Skedra::autoStartName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The four characters of ".exe" are cut off, so "Skedra.exe" and "Skedra" give the same
    // auto-start name.
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

void Skedra::setUser(const QString &user, const QString &password)
{
    m_userEdit->setText(user);
    m_passwordEdit->setText(password);
}

void Skedra::login()
{
    const QString user = m_userEdit->text();
    const QString password = m_passwordEdit->text();
    m_loginText = tr("Login Failed");
    // Drops the note of an earlier attempt, which would otherwise still stand behind the new
    // result in the tool tip.
    m_recordNote.clear();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(user, password, 0, "") == 1) {
        m_loginText = tr("Login Success");
        if (facade->getUserPower(kRecordRight) == 0) {
            m_recordNote = QStringLiteral("(%1)").arg(tr("No Power"));
            // Any state but LoginOk makes the next OK in the dialog log in again instead of asking
            // for a restart.
            m_loginState = LoginNoPower;
            CRunStatus::write(m_settingsPath, CRunStatus::NoPower);
        } else {
            m_loginState = LoginOk;
            // The library records the schedule only on a disk the user chose;
            // without one it would hold the streams and write nothing.
            int reason = CRunStatus::Records;
            // A missing disk does not undo the log-in: the status is still Running, and the reason
            // written with it tells the other program why nothing is recorded.
            if (chosenDisks().isEmpty()) {
                reason = onlySystemVolumeOffered() ? CRunStatus::OnlySystemVolume : CRunStatus::NoDiskChosen;
                m_recordNote = QStringLiteral("(%1)").arg(tr("No Disk"));
                qCWarning(lcSkedra).noquote()
                    << QStringLiteral("Skedra: no disk chosen in \"Disk Set\" for \"%1\" - nothing is recorded")
                           .arg(user);
                CGlobalLogic::Instance()->toast(
                    tr("No disk is chosen in \"Disk Set\": nothing is recorded until one is chosen"));
            }
            CRunStatus::write(m_settingsPath, CRunStatus::Running, reason);
        }
        // Only credentials that logged in are worth starting with next time.
        storeCredentials(user, password);
    } else {
        CRunStatus::write(m_settingsPath, CRunStatus::LoginFailed);
    }
    showLoginState();
}

void Skedra::showLoginState()
{
    // The three parts are filled in by one call, so a percent sign in a translated text is not
    // taken for a placeholder. Example: "Vistrel-Skedra:Login Success(No Disk)".
    setToolTipText(QStringLiteral("%1:%2%3").arg(tr("Vistrel-Skedra"), m_loginText, m_recordNote));
}

void Skedra::onRecordDiskRoom(bool room, bool marginOnly)
{
    // Without a log-in that may record, disk room changes nothing, and a note such as "No Power"
    // must not be replaced by one about room.
    if (m_loginState != LoginOk)
        return;
    const QString user = m_userEdit->text();
    if (room) {
        m_recordNote.clear();
        // Sets only the reason key: writing the status as well could overwrite a stop request that
        // the poll has not seen yet.
        CRunStatus::writeReason(m_settingsPath, CRunStatus::Records);
        qCInfo(lcSkedra).noquote()
            << QStringLiteral("Skedra: a disk chosen in \"Disk Set\" for \"%1\" has room again - recording").arg(user);
        CGlobalLogic::Instance()->toast(tr("A disk chosen in \"Disk Set\" has room again: recording goes on"));
    } else if (marginOnly) {
        const int reserve = reserveGiB();
        m_recordNote = QStringLiteral("(%1)").arg(tr("No Room"));
        // The other program gets the same reason as when the reserve itself is reached; only the
        // log and the toast tell the two cases apart.
        CRunStatus::writeReason(m_settingsPath, CRunStatus::BelowReserve);
        qCWarning(lcSkedra).noquote() << QStringLiteral("Skedra: the disks chosen in \"Disk Set\" for \"%1\" have "
                                                        "room beyond the reserve of %2 GB, but none the margin a new "
                                                        "recording needs - no new recording starts")
                                             .arg(user)
                                             .arg(reserve);
        CGlobalLogic::Instance()->toast(
            tr("The disks chosen in \"Disk Set\" have room beyond the reserve of %1 GB, but not the margin a new "
               "recording needs (1 GB, or a tenth of a smaller disk): what records goes on, no new recording starts "
               "until there is room")
                .arg(reserve));
    } else {
        const int reserve = reserveGiB();
        m_recordNote = QStringLiteral("(%1)").arg(tr("No Room"));
        CRunStatus::writeReason(m_settingsPath, CRunStatus::BelowReserve);
        qCWarning(lcSkedra).noquote() << QStringLiteral("Skedra: the disks chosen in \"Disk Set\" for \"%1\" have less "
                                                        "free room than the reserve of %2 GB - nothing is recorded")
                                             .arg(user)
                                             .arg(reserve);
        CGlobalLogic::Instance()->toast(tr("The disks chosen in \"Disk Set\" have less free room than the reserve of "
                                           "%1 GB: nothing is recorded until there is room")
                                            .arg(reserve));
    }
    showLoginState();
}

// Publishes a failed log-in without attempting one, in the same three places as login(): status
// key, log-in text and tool tip.
void Skedra::reportLoginFailed()
{
    CRunStatus::write(m_settingsPath, CRunStatus::LoginFailed);
    m_loginText = tr("Login Failed");
    m_recordNote.clear();
    showLoginState();
}

void Skedra::storeCredentials(const QString &user, const QString &password)
{
    QString hex;
    // The password goes into the file only in its enciphered text form; loadSettings() turns it
    // back through readStoredPassword().
    encipherSecret(password, &hex);
    // Both keys go into one SetRaw call, so the name and the password are written as a pair.
    CIniFile(m_settingsPath)
        .SetRaw({ { QStringLiteral("Skedra/UserName"), CIniFile::FormatString(user) },
            { QStringLiteral("Skedra/Password"), CIniFile::FormatString(hex) } });
}

void Skedra::setToolTipText(const QString &text)
{
    m_toolTip = text;
    if (m_tray)
        m_tray->setToolTip(text);
    qCDebug(lcSkedra).noquote() << "Skedra tool tip:" << text;
}

void Skedra::loadSettings()
{
    // The check box shows whether auto-start is really set up for this executable, not a value
    // remembered in config.ini.
    m_autoRun->setChecked(CAutoStart::isEnabled(autoStartName(), QCoreApplication::applicationFilePath()));
    const CIniFile settings(CRunStatus::settingsPath());
    const QString user = settings.String(QStringLiteral("Skedra/UserName"), QStringLiteral("admin"));
    const QString stored = settings.String(QStringLiteral("Skedra/Password"));
    QString password;
    // Without a stored password the field is left empty, while a missing user name falls back to
    // "admin".
    if (!stored.isEmpty())
        SkedraStart::readStoredPassword(CRunStatus::settingsPath(), stored, &password);
    m_userEdit->setText(user);
    m_passwordEdit->setText(password);
}

void Skedra::onBtnOk()
{
    // Applied before the account is looked at, so the auto-start choice holds even if the user
    // then declines the restart.
    if (m_autoRun->isChecked())
        CAutoStart::enable(autoStartName(), QCoreApplication::applicationFilePath());
    else
        CAutoStart::disable(autoStartName());

    // With no recording log-in to replace, the new one is tried in place. The dialog hides
    // whatever the outcome, which then shows in the tool tip.
    if (m_loginState != LoginOk) {
        login();
        hide();
        return;
    }
    Tesra_UserInfo logged;
    std::memset(&logged, 0, sizeof logged);
    CGlobalLogic::Instance()->getLoginedUser(&logged);
    const QString user = m_userEdit->text();
    const QString password = m_passwordEdit->text();
    // Compares with what the library logged in with, not with the stored settings; an unchanged
    // account needs no restart.
    if (user == fixedText(logged.Name, sizeof logged.Name)
        && password == fixedText(logged.Password, sizeof logged.Password)) {
        hide();
        return;
    }
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
        tr("Switch account need to restart the software, do you want to restart?"), tr("Yes"), tr("No"));
    // Only index 0, "Yes", goes on. "No" gives 1 and a closed box -1; both hide the dialog and
    // leave the stored credentials as they were.
    if (answer != 0) {
        hide();
        return;
    }
    // Must come before the event loop ends, so that the next start finds the new account in
    // config.ini.
    storeCredentials(user, password);
    endEventLoop(kRestartCode);
}

void Skedra::onBtnCancel()
{
    hide();
}

void Skedra::onShowSetWidget()
{
    show();
    // show() does nothing for a dialog that is already visible but covered by other windows, so it
    // is also raised and activated.
    raise();
    activateWindow();
}

void Skedra::onExitSkedra()
{
    endEventLoop(0);
}

void Skedra::onCloseAllWindows()
{
    endEventLoop(0);
}

void Skedra::onIconActivated(int reason)
{
    // A single click does nothing here; the context menu is handled by the tray icon itself.
    if (reason == QSystemTrayIcon::DoubleClick)
        onShowSetWidget();
}

bool Skedra::pollRunning() const
{
    return m_pollThread->isRunning();
}

void Skedra::stopPoll()
{
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        // Set under the lock the poll holds while it tests the flag and falls asleep; otherwise
        // the wake-up could fall between the two and be missed.
        m_stop = true;
    }
    m_stopWake.notify_all();
}

void Skedra::endEventLoop(int code)
{
    stopPoll();
    // A sleeping poll wakes at once, but one busy reading the file may take longer; the limit
    // keeps the GUI from hanging, and the destructor waits for the rest.
    m_pollThread->wait(kPollStopWaitMs);
    // Kept as well as passed on, since exit() has no effect while no event loop is running.
    m_exitCode = code;
    QCoreApplication::exit(code);
}

// Runs on the poll thread until stopPoll() sets the flag or the file asks for a stop. The first
// pass comes before the first sleep, so a request already in the file is seen immediately.
int Skedra::runStatusPoll(void *dialog)
{
    auto *self = static_cast<Skedra *>(dialog);
    if (!self)
        return 0;
    CRunStatusReader reader(self->m_settingsPath);
    std::unique_lock<std::mutex> lock(self->m_stopLock);
    while (!self->m_stop) {
        // The file is read without the lock, so stopPoll() on the GUI thread never waits for the
        // disk.
        lock.unlock();
        if (reader.poll() == CRunStatus::StopRequested) {
            // Ends the loop after the first request, so closeAllWindows is emitted once even
            // though the key still holds the request.
            self->m_stop = true;
            Q_EMIT self->closeAllWindows();
            return 0;
        }
        lock.lock();
        // Sleeps up to 20 ms, about 50 passes a second. The condition ends the sleep early on a
        // stop and goes back to sleep after a wake-up without one.
        self->m_stopWake.wait_for(lock, std::chrono::milliseconds(kPollMs), [self] { return self->m_stop.load(); });
    }
    return 0;
}

void Skedra::paintEvent(QPaintEvent *event)
{
    const float scale = CMainIni::getScale();
    // The fraction is cut off: a scale of 1.5 gives 82 pixels, not 82.5. The gradient keeps its
    // length of 65, so at scale 1 the 55-pixel band ends before the full end colour, while a
    // taller band is filled with it below 65.
    const int band = static_cast<int>(55 * scale);
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, skinColor(SkinLoginTitleBackBegin));
    gradient.setColorAt(1, skinColor(SkinLoginTitleBackEnd));
    painter.fillRect(QRect(0, 0, width(), band), gradient);
    painter.fillRect(QRect(0, band, width(), 3), skinColor(SkinLoginTitlePartBack));
    QFont font = painter.font();
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width(), band), Qt::AlignCenter, windowTitle());
    // Ended before the base class gets the event, because only one painter may be active on a
    // widget at a time.
    painter.end();
    QDialog::paintEvent(event);
}

void Skedra::resizeEvent(QResizeEvent *event)
{
    const qreal r = CMainIni::getVistrelMainWidgetArcR();
    QBitmap mask(size());
    // A new bitmap has undefined content; clearing makes every pixel transparent, so just the path
    // filled below stays visible.
    mask.clear();
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal w = width();
    const qreal h = height();
    // Goes round counter-clockwise from the top edge, each arc turning 90 degrees. With r = 10 and
    // 480 x 320 it runs from (10, 0) to (0, 10), down to (0, 310), round to (10, 320), along to
    // (470, 320) and back up the right side.
    path.moveTo(r, 0);
    path.arcTo(0, 0, 2 * r, 2 * r, 90, 90);
    path.lineTo(0, h - r);
    path.arcTo(0, h - 2 * r, 2 * r, 2 * r, 180, 90);
    path.lineTo(w - r, h);
    path.arcTo(w - 2 * r, h - 2 * r, 2 * r, 2 * r, 270, 90);
    path.lineTo(w, r);
    path.arcTo(w - 2 * r, 0, 2 * r, 2 * r, 0, 90);
    path.closeSubpath();
    painter.fillPath(path, Qt::color1);
    painter.end();
    // The mask has the size it was drawn for, so it must be made anew on every resize or a larger
    // window would be cut off.
    setMask(mask);
    QDialog::resizeEvent(event);
}

void Skedra::showEvent(QShowEvent *event)
{
    // Reloads the fields each time the dialog appears, so edits abandoned with Cancel are gone at
    // the next opening.
    loadSettings();
    QDialog::showEvent(event);
}

void Skedra::closeEvent(QCloseEvent *event)
{
    // Closing the window is no way to end the program: it only hides.
    event->ignore();
    hide();
}

void Skedra::reject()
{
    // Escape arrives here. The base version is left out, so no dialog result is set and the
    // program keeps running.
    hide();
}

// The frameless dialog is dragged by any empty spot.
void Skedra::mousePressEvent(QMouseEvent *event)
{
    // Labels pass a press on to the dialog, so childAt() is needed to keep them from starting a
    // drag. The offset is the cursor's distance from the window's corner: a press at (130, 90) on
    // a window at (100, 50) gives (30, 40).
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    else
        m_dragOffset = QPoint();
    QDialog::mousePressEvent(event);
}

void Skedra::mouseMoveEvent(QMouseEvent *event)
{
    // A null offset means no drag is under way. Taking the offset off keeps the grabbed point
    // under the cursor: with (30, 40), a cursor at (200, 200) puts the window at (170, 160).
    if ((event->buttons() & Qt::LeftButton) && !m_dragOffset.isNull())
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}
