// "Add Group": adds device groups by name, one after another when the
// operator saves and continues. A name holds at most 63 bytes (UTF-8), no
// single quote, and must differ (case-sensitively) from every group's stored
// name. Refusals are toasts and keep the dialog open; Save closes after its
// attempt whatever the outcome.
#pragma once

#include "ui/CBoxDialog.h"

class QLineEdit;
class QToolButton;

class CAddGroupDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CAddGroupDlg(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *saveAndContinueButton() const { return m_saveAndContinue; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onSave();
    void onSaveAndContinue();
    void onCancel();
    void onEditGroupName(const QString &text);

private:
    static QString limitMessage();

    QLineEdit *m_nameEdit = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_saveAndContinue = nullptr;
    QToolButton *m_cancel = nullptr;
    QString m_groupName;
};
