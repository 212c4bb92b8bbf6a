// One tile of the users page: a client user's name and masked password, an
// administrator or operator icon, a mark on the logged-in user's own tile.
// The administrator (Type 0) edits names and passwords in place and opens the
// rights dialog; everyone else only looks. Removal is asked of the page
// through removeUser(ID). Every notice is a toast. A tile the page marks as
// an account without a password says so while the account may configure the
// client, which the library lets log in with a password only.
#pragma once

#include "core/CGlobalLogic.h"

#include <QWidget>

class CUserAuthorityWidget;
class QLabel;
class QLineEdit;
class QToolButton;

class CUserInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CUserInfoWidget(QWidget *parent = nullptr);

    void setUser(Tesra_UserInfo user);
    const Tesra_UserInfo &user() const { return m_user; }
    // The account has no password (the page just added it so): the tile
    // says it needs one until one is set here.
    void setPasswordMissing(bool missing);
    bool isEditing() const { return m_editing; }
    // The name rule of the name field: an empty text passes; a refusal
    // toasts its reason.
    static bool checkUserName(const QString &text);

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *confirmEdit() const { return m_confirm; }
    QToolButton *userButton() const { return m_userButton; }
    QToolButton *editButton() const { return m_editButton; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *currentUserTag() const { return m_currentTag; }
    QLabel *confirmMark() const { return m_confirmMark; }
    QLabel *passwordNote() const { return m_passwordNote; }
    CUserAuthorityWidget *authorityDialog() const { return m_authority; }

public Q_SLOTS:
    void onEditPassword();
    void onOK();
    void onCancel();
    void onEditUserAuthority();
    void onEditUserName(const QString &text);
    void onPasswordChanged(const QString &text);
    void onConfirmPasswordChanged(const QString &text);
    void onRemove();
    void onSetUserInfo(Tesra_UserInfo user);

Q_SIGNALS:
    void showUserAuthority(Tesra_UserInfo user);
    void removeUser(long id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setEditMode(bool edit);
    void updateConfirmState();
    void placeFloatingButtons();
    void updatePasswordNote();

    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_confirmLabel = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLabel *m_confirmMark = nullptr;
    QLabel *m_passwordNote = nullptr;
    QToolButton *m_userButton = nullptr;
    QToolButton *m_editButton = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    Tesra_UserInfo m_user;
    QToolButton *m_remove = nullptr;
    QToolButton *m_currentTag = nullptr;
    CUserAuthorityWidget *m_authority = nullptr;
    QString m_lastName;
    bool m_editing = false;
    bool m_passwordMissing = false;
};
