// The modify password dialog (command 59): the user, the old password and
// the new one twice. A success closes the dialog accepted; the page then
// reads adminChanged() to decide about the security questions.
#pragma once

#include "CUserDialogBase.h"

class QComboBox;
class QLineEdit;

class CUserManagerModifyPassword : public CUserDialogBase
{
    Q_OBJECT

public:
    explicit CUserManagerModifyPassword(QWidget *parent = nullptr);

    // -1 when the record is null (nothing changes), else 1.
    int initData(long device, int channel, int command, const char *record);
    // The user chosen at the last OK was "admin".
    bool adminChanged() const { return m_adminChanged; }

    QComboBox *userCombo() const { return m_comboBoxUserName; }
    QLineEdit *oldPasswordEdit() const { return m_lineEditOldPassword; }
    QLineEdit *newPasswordEdit() const { return m_lineEditNewPassword; }
    QLineEdit *confirmPasswordEdit() const { return m_lineEditConfirmPassword; }
    QToolButton *okButton() const { return m_btnOK; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onUpdateModifyPasswordResult(int result);

private:
    void fillUserCombo();

    QComboBox *m_comboBoxUserName = nullptr;
    QLineEdit *m_lineEditOldPassword = nullptr;
    QLineEdit *m_lineEditNewPassword = nullptr;
    QLineEdit *m_lineEditConfirmPassword = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
    bool m_hideDefault = false;
    bool m_adminChanged = false;
};
