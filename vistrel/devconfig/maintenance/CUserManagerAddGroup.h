// The group dialog: adds a group of device users (command 56, every
// authority ticked to begin with) or changes one (command 58, the chosen
// group's authorities ticked). The dialog stays open after sending; the
// device's answer, relayed by the user manager page, closes it on success.
#pragma once

#include "CUserDialogBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

class CUserManagerAddGroup : public CUserDialogBase
{
    Q_OBJECT

public:
    explicit CUserManagerAddGroup(QWidget *parent = nullptr);

    // Sets the dialog up for command 56 or 58 from the page's record; 0 when
    // the record is null (nothing changes), else 1.
    int initData(long device, int channel, int command, const char *record, const AuthorityNameTable &names);

    QComboBox *groupCombo() const { return m_comboGroupName; }
    QLineEdit *nameEdit() const { return m_lineEditGroup; }
    QLineEdit *memoEdit() const { return m_lineEditDescribe; }
    QCheckBox *selectAllBox() const { return m_checkBoxSelectAll; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onIsSelectAll(int state);
    void onGroupNameChanged(int index);
    void onUpdateAddGroupResult(int result);
    void onUpdateModifyGroupResult(int result);

private:
    void showGroup(int index);
    bool checkGroupName(const QString &name);
    // The ticked rows' names into a group body; their count.
    int fillGroup(_USER_GROUP_INFO *group);
    void finish(int result, const char *success, const char *failed);

    QLabel *m_labelGroup = nullptr;
    QComboBox *m_comboGroupName = nullptr;
    QLineEdit *m_lineEditGroup = nullptr;
    QLineEdit *m_lineEditDescribe = nullptr;
    QCheckBox *m_checkBoxSelectAll = nullptr;
    QTableView *m_tableViewRight = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
