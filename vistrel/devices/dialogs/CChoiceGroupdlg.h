// "Choice Group": picks the group that the ticked searched devices go into.
// initGroupList refills the list before each run; Save emits the chosen
// group's identifier (0 when the list is empty) and accepts the dialog.
#pragma once

#include "ui/CBoxDialog.h"

class QComboBox;
class QToolButton;

class CChoiceGroupdlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CChoiceGroupdlg(QWidget *parent = nullptr);

    // Fills the list from the client's groups; returns how many there are.
    int initGroupList();

    QComboBox *groupCombo() const { return m_groups; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onSave();

Q_SIGNALS:
    void choiceGroupInfo(long group);

private:
    QComboBox *m_groups = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_cancel = nullptr;
};
