// The modify user dialog (command 57): name, memo, group, "Sharable" and the
// authorities of a stored user; the password is changed elsewhere. The user
// combo's item data is the user's index in the record, so that users hidden
// from the list ("default" while a channel is bound) never shift it. "admin"
// can be viewed but not changed.
#pragma once

#include "CUserDialogBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

class CUserManagerModifyUser : public CUserDialogBase
{
    Q_OBJECT

public:
    explicit CUserManagerModifyUser(QWidget *parent = nullptr);

    // 0 when the record is null (nothing changes), else 1.
    int initData(long device, int channel, int command, const char *record, const AuthorityNameTable &names);

    QComboBox *userCombo() const { return m_comboBoxUserName; }
    QLineEdit *nameEdit() const { return m_lineEditUser; }
    QLineEdit *memoEdit() const { return m_lineEditDescribe; }
    QCheckBox *sharableBox() const { return m_checkBoxSharable; }
    QCheckBox *selectAllBox() const { return m_checkBoxSelectAll; }
    QComboBox *groupCombo() const { return m_comboBoxGroup; }
    QTableView *table() const { return m_tableViewRight; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *modifyButton() const { return m_btnModify; }
    QToolButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onUserNameChanged(int index);
    void onGroupNameChanged(int index);
    void onUpdateModifyUserResult(int result);

private:
    void showUserInfo(int index);
    // The record index of the current user entry; -1 when none.
    int editedUser() const;

    QComboBox *m_comboBoxUserName = nullptr;
    QLineEdit *m_lineEditUser = nullptr;
    QCheckBox *m_checkBoxSharable = nullptr;
    QLineEdit *m_lineEditDescribe = nullptr;
    QComboBox *m_comboBoxGroup = nullptr;
    QCheckBox *m_checkBoxSelectAll = nullptr;
    QTableView *m_tableViewRight = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_btnModify = nullptr;
    QToolButton *m_btnCancel = nullptr;
    bool m_hideDefault = false;
};
