// Asks for the name of a new view project. The dialog only checks the name;
// the live page stores the view when viewSaved arrives (emitted while the
// modal loop still runs).
#pragma once

#include "ui/CBoxDialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

class CAddViewProjectDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CAddViewProjectDlg(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *cancelButton() const { return m_cancel; }

    // The toast a name earns, or an empty text for a name that passes.
    static QString checkName(const QString &name);

Q_SIGNALS:
    // The name exactly as typed.
    void viewSaved(const QString &name);

public Q_SLOTS:
    void onSave();
    void onCancel();

private:
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_cancel = nullptr;
};
