// The program's modal message box. Two windows: a frameless dialog in the
// skin's message box colour (#MessageBoxBack, index 34) laid at half
// strength over a picture of the window it belongs to, dimming it, and an opaque panel window with rounded
// corners, centred on the screen, holding an icon, the text and up to three
// push buttons (object name "CommonToolButton").
//
//     if (CMessageBox::question(this, tr("Prompt"), tr("Are you sure?"), tr("Yes"), tr("No")) == 0)
//         ...   // "Yes" was clicked
//
// The static calls return the index of the clicked button (0 first, 1
// second, 2 third). Closing or escaping the box clicks no button and returns
// CMessageBox::Rejected (-1), so it never counts as the first button ("Yes").
// An empty second text adds no button, so a third text's button is then
// index 1. Texts come translated from the caller and are shown as plain text.
//
// GUI thread only; the call blocks in a nested event loop.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QPixmap>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Question = 4 };
    enum { Rejected = -1 };

    static int question(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString(), int defaultButtonNumber = 0,
        int escapeButtonNumber = -1, bool center = false);
    static int information(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString(), int defaultButtonNumber = 0,
        int escapeButtonNumber = -1, bool center = false);
    static int warning(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
        const QString &button1Text = QString(), const QString &button2Text = QString(), int defaultButtonNumber = 0,
        int escapeButtonNumber = -1, bool center = false);
    // The three above with icon 4, 1 and 2. An empty first text gives the
    // toolkit's translated "OK". The two integers have no effect.
    static int showMessage(QWidget *parent, int icon, const QString &title, const QString &text,
        const QString &button0Text, const QString &button1Text = QString(), const QString &button2Text = QString(),
        int defaultButtonNumber = 0, int escapeButtonNumber = -1, bool center = false);

    // With a parent and center false the dimming dialog covers the parent;
    // with center true (or no parent) it is the panel's size, centred on the
    // parent (or the desktop).
    CMessageBox(int icon, const QString &title, const QString &text,
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton, QWidget *parent = nullptr,
        bool center = false);
    explicit CMessageBox(QWidget *parent = nullptr);
    ~CMessageBox() override;

    void setText(const QString &text);
    QString text() const;
    void setIcon(int icon);
    void setIconPixmap(const QPixmap &pixmap);

    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role = QDialogButtonBox::ActionRole);
    void addButton(QAbstractButton *button, QDialogButtonBox::ButtonRole role);
    void removeButton(QAbstractButton *button);
    // The standard-button value of a standard button, else its index in the
    // list of added buttons.
    int buttonResult(QAbstractButton *button) const;
    QList<QAbstractButton *> buttons() const { return m_customButtons; }
    // The button that ended the box; null when it was closed or escaped.
    QAbstractButton *clickedButton() const { return m_clickedButton; }
    // The panel window that holds the icon, text and buttons.
    QFrame *panel() const { return m_panel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

protected Q_SLOTS:
    void _q_buttonClicked(QAbstractButton *button);

private:
    void buildPanel();
    void fitPanel();
    void centrePanel();
    void updatePanelMask();
    void grabBehind();

    QFrame *m_panel = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_iconLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QList<QAbstractButton *> m_customButtons;
    QAbstractButton *m_clickedButton = nullptr;
    // What the dialog covers, taken when it is shown; painted dimmed.
    QPixmap m_behind;
};
