// The name dialog of a new TV-wall scheme: a frameless box dialog with a
// prompt, a one-line field, OK and Cancel. OK refuses an empty name and a
// name a scheme of the owning panel already carries (compared exactly, as
// typed); typing the characters a file name cannot hold ("*/:<>?\| and the
// double quote) is swallowed, pasting them is not.
//
// GUI thread only. getText runs the dialog modally and returns the field's
// text whether or not it was accepted.
#pragma once

#include "ui/CBoxDialog.h"

#include <QLineEdit>

class CDecCofingPanel;
class QLabel;
class QPushButton;

class CInputDialog : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CInputDialog(QWidget *parent = nullptr);

    static QString getText(CDecCofingPanel *panel, const QString &title, const QString &label, QLineEdit::EchoMode mode,
        const QString &text, bool *accepted);

    void setPanel(CDecCofingPanel *panel) { m_panel = panel; }
    void setPrompt(const QString &label);
    QLineEdit *lineEdit() const { return m_leText; }
    QLabel *promptLabel() const { return m_lbPrompt; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

    // Whether a typed character is one a scheme name may not hold.
    static bool isRefusedKey(int key);

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CDecCofingPanel *m_panel = nullptr;
    QLabel *m_lbPrompt = nullptr;
    QLineEdit *m_leText = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
