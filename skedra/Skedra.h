// Skedra's only window: a small frameless dialog, hidden most of the time,
// with the log-in (user and password), the start-with-the-session switch
// and the account switch. It owns the tray icon with its menu (where the
// desktop has a tray) and the status poll, which watches Skedra/RunStatus
// every 20 ms on its own thread and ends the program when it reads 7.
//
// The event loop ends only through endEventLoop, after the poll has stopped:
// the tray menu's "Exit" and a 7 with 0, a confirmed account switch with 799
// (main then starts the program again). Escape and closing only hide the
// dialog.
//
// Credentials go into config.ini only after a log-in succeeded or when the
// operator confirms an account switch; the password enciphered.
#pragma once

#include <QDialog>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CMyThread;
class CTrayMenu;
class QCheckBox;
class QFrame;
class QLineEdit;
class QSystemTrayIcon;
class QToolButton;

class Skedra : public QDialog
{
    Q_OBJECT

public:
    enum { LoginNone = -1, LoginOk = 1, LoginNoPower = -15 };
    static constexpr int kRestartCode = 799;

    explicit Skedra(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Skedra() override;

    void setUser(const QString &user, const QString &password);
    // Logs the edits' user in: Skedra/RunStatus 5, 4 or 3 and the tool tip.
    void login();
    // The start-up credentials could not be read: reports a failed log-in
    // without trying one.
    void reportLoginFailed();
    // Refreshes the auto-run box and the edits from the autostart entry and config.ini.
    void loadSettings();

    int loginState() const { return m_loginState; }
    QString toolTipText() const { return m_toolTip; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    CTrayMenu *trayMenu() const { return m_menu; }
    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QCheckBox *autoRunBox() const { return m_autoRun; }
    QToolButton *okButton() const { return m_ok; }
    bool pollRunning() const;
    // The code the event loop was ended with; -1 while it runs.
    int exitCode() const { return m_exitCode; }

    // The autostart entry's name: the program file's name without ".exe".
    static QString autoStartName();

    // The poll thread's routine.
    static int runStatusPoll(void *dialog);

Q_SIGNALS:
    void closeAllWindows();

public Q_SLOTS:
    void onBtnOk();
    void onBtnCancel();
    void onShowSetWidget();
    void onExitSkedra();
    void onCloseAllWindows();
    void onIconActivated(int reason);
    // The library stopped recording for lack of room beyond the reserve
    // (false) or records again (true): the tool tip, a toast, the log and
    // Skedra/NoRecordReason say so. `marginOnly`: no new recording starts for
    // lack of the margin beyond the reserve; what records goes on.
    void onRecordDiskRoom(bool room, bool marginOnly = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void createTrayIcon();
    void setToolTipText(const QString &text);
    // "Vistrel-Skedra:" with the log-in result and why nothing is recorded.
    void showLoginState();
    void storeCredentials(const QString &user, const QString &password);
    // Stops the poll (waits up to 200 ms), then ends the event loop with code.
    void endEventLoop(int code);
    void stopPoll();

    CMyThread *m_pollThread = nullptr;
    std::atomic<bool> m_stop { false };
    std::mutex m_stopLock;
    std::condition_variable m_stopWake;
    QString m_settingsPath;
    int m_loginState = LoginNone;
    QSystemTrayIcon *m_tray = nullptr;
    CTrayMenu *m_menu = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QCheckBox *m_autoRun = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    QFrame *m_logo = nullptr;
    QString m_toolTip;
    QString m_loginText;
    // "(No Power)", "(No Disk)", "(No Room)" or empty.
    QString m_recordNote;
    QPoint m_dragOffset;
    int m_exitCode = -1;
};
