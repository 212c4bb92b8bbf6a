// A second, differently styled login dialog for local accounts: the same
// log-in and remembered fields as CLoginDlg with the account type fixed at
// 0, no sign-up line, licence or painted header. Nothing in the program
// creates it; it is kept for branded builds.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class CBraskLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBraskLoginDlg(QWidget *parent = nullptr);

    void setTitle(const QString &text);

    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *saveCheckBox() const { return m_save; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

public Q_SLOTS:
    bool onAccept();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_save = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};
