// The add user dialog (command 55): name, password twice, memo, the group
// and the group's authorities the new user holds. The dialog stays open
// after sending; the device's answer, relayed by the user manager page,
// closes it on success.
#pragma once

#include "CUserDialogBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

class CUserManagerAddUser : public CUserDialogBase
{
    Q_OBJECT

public:
    explicit CUserManagerAddUser(QWidget *parent = nullptr);

    // 0 when the record is null (nothing changes), else 1.
    int initData(long device, int channel, int command, const char *record, const AuthorityNameTable &names);

    QLineEdit *nameEdit() const { return m_lineEditUserName; }
    QLineEdit *passwordEdit() const { return m_lineEditUserPassword; }
    QLineEdit *confirmEdit() const { return m_lineEditConfirmPassword; }
    QLineEdit *memoEdit() const { return m_lineEditDescribe; }
    QCheckBox *sharableBox() const { return m_checkBoxSharable; }
    QCheckBox *selectAllBox() const { return m_checkBoxSelectAll; }
    QComboBox *groupCombo() const { return m_comboBoxGroup; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *okButton() const { return m_btnOK; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onUpdateAddUserResult(int result);
    void onGroupNameChanged(int index);

private:
    QLineEdit *m_lineEditUserName = nullptr;
    QCheckBox *m_checkBoxSharable = nullptr;
    QLineEdit *m_lineEditUserPassword = nullptr;
    QLineEdit *m_lineEditConfirmPassword = nullptr;
    QLineEdit *m_lineEditDescribe = nullptr;
    QComboBox *m_comboBoxGroup = nullptr;
    QCheckBox *m_checkBoxSelectAll = nullptr;
    QTableView *m_tableViewRight = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
