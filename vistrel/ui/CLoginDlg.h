// The dialog through which the operator logs in before the main window
// exists. The program entry builds it once without a parent, calls onAccept()
// for an automatic log-in when configured, and otherwise (or when that fails)
// runs it modally. The last user name, account type and, when asked to, the
// enciphered password are remembered in the program-wide config.ini; every
// refusal shows a toast and leaves the dialog open.
//
// Every successful log-in sets the operator name (loginUserName); a shown
// dialog also stores the remembered fields, hides itself and accepts.
// The account-type list stays hidden; the stored type selects its entry.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class CLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLoginDlg(QWidget *parent = nullptr);

    void setTitle(const QString &text);
    void setLoginText(const QString &text);

    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *saveCheckBox() const { return m_save; }
    QComboBox *accountTypeBox() const { return m_accountType; }
    QLabel *registerLabel() const { return m_register; }
    QLabel *noAccountLabel() const { return m_noAccount; }
    QToolButton *acceptButton() const { return m_accept; }
    QToolButton *cancelButton() const { return m_cancel; }

    // What both login dialogs share.
    // The remembered user name, the save flag and, when it is set, the
    // deciphered password (empty when it cannot be deciphered).
    static void fillRemembered(QLineEdit *user, QCheckBox *save, QLineEdit *password);
    // One log-in attempt with a non-empty user name: a refusal shows its
    // toast. The built-in administrator logging in with the built-in
    // password first sets a new one (CAdminPasswordDlg, modal); cancelled,
    // the attempt fails. A success names the operator and, when the dialog
    // is shown, stores the remembered fields (the password enciphered, only
    // when save is on), hides the dialog and accepts it; an automatic log-in
    // that set a new password remembers it in place of the old one.
    static bool logIn(QDialog *dialog, const QString &user, const QString &password, int loginType,
        const QByteArray &server, bool save);
    // The 500 ms fade from opacity 0.7 to 1.
    static void startFadeIn(QWidget *dialog);

public Q_SLOTS:
    bool onAccept();
    void onCancel();
    void onAccountTypeChanged(int index);
    void onClickedShowPassword(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();

    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_save = nullptr;
    QLabel *m_accountTypeLabel = nullptr;
    QComboBox *m_accountType = nullptr;
    QLabel *m_noAccount = nullptr;
    QLabel *m_register = nullptr;
    QToolButton *m_accept = nullptr;
    QToolButton *m_cancel = nullptr;
    QLabel *m_licence = nullptr;
    QGridLayout *m_grid = nullptr;
    QFrame *m_logo = nullptr;
};
