// Skedra's modal message box: the toolkit's standard icon for its kind, the
// text as plain text and up to three push buttons (object name
// "PushButtonMessage"), sizes unscaled.
//
//     if (CMessageBox::question(this, tr("Prompt"), tr("Restart?"), tr("Yes"), tr("No")) == 0)
//         ...   // "Yes" was clicked
//
// The result is the index of the clicked button (0 first). Closing or
// escaping the box clicks no button and returns Rejected (-1), so it never
// counts as "Yes". An empty first text gives "OK"; empty second and third
// texts add no button. GUI thread only; blocks in a nested event loop.
#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

class CMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Question = 4 };
    enum { Rejected = -1 };

    static int question(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString());
    static int information(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString());
    static int warning(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString());
    static int showMessage(QWidget *parent, int icon, const QString &title, const QString &text,
        const QString &button0Text, const QString &button1Text = QString(), const QString &button2Text = QString());

    CMessageBox(
        int icon, const QString &title, const QString &text, const QStringList &buttons, QWidget *parent = nullptr);

    QString text() const;
    QList<QPushButton *> buttons() const { return m_buttons; }
    QLabel *iconLabel() const { return m_icon; }
    // The index of the clicked button, Rejected before a click.
    int clickedIndex() const { return m_clicked; }

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QList<QPushButton *> m_buttons;
    int m_clicked = Rejected;
};
