// The delete group dialog (command 61): sends the stored entry of the chosen
// group whole. After a success the dialog drops the group from its own copy
// and its list and stays open, so that further groups can go.
#pragma once

#include "CUserDialogBase.h"

class QComboBox;
class QLineEdit;

class CUserManagerDeleteGroup : public CUserDialogBase
{
    Q_OBJECT

public:
    explicit CUserManagerDeleteGroup(QWidget *parent = nullptr);

    // 0 when the record is null (nothing changes), else 1.
    int initData(long device, int channel, int command, const char *record);

    QComboBox *groupCombo() const { return m_comboBoxGroup; }
    QLineEdit *nameEdit() const { return m_lineEditGroupName; }
    QToolButton *okButton() const { return m_btnOK; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onGroupNameChanged(int index);
    void onUpdateDeleteGroupResult(int result);

private:
    void showGroup(int index);

    QComboBox *m_comboBoxGroup = nullptr;
    QLineEdit *m_lineEditGroupName = nullptr;
    QLineEdit *m_lineEditDescribe = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
