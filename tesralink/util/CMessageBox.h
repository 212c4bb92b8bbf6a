// The library's own modal message box: a half-transparent black sheet over the
// parent and a dark frameless window with rounded corners centred on it. Kept
// in the library's namespace so it never meets the programs' own box.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tesralink {

class CMessageBox : public QDialog
{
    Q_OBJECT

public:
    explicit CMessageBox(QWidget *parent);
    CMessageBox(int icon, const QString &title, const QString &text, int buttons, QWidget *parent);
    ~CMessageBox() override;

    void setText(const QString &text);
    void setIcon(int icon);
    void setIconPixmap(const QPixmap &pixmap);
    void addButton(QAbstractButton *button, int role);
    QPushButton *addButton(const QString &text, int role);
    void removeButton(QAbstractButton *button);
    int execReturnCode(QAbstractButton *button) const;
    QAbstractButton *clickedButton() const;

    // The default and escape numbers are accepted and have no effect.
    static int information(QWidget *parent, const QString &title, const QString &text,
        const QString &button0 = QString(), const QString &button1 = QString(), const QString &button2 = QString(),
        int defaultButton = 0, int escapeButton = -1);
    static int warning(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
        const QString &button1 = QString(), const QString &button2 = QString(), int defaultButton = 0,
        int escapeButton = -1);
    static int critical(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
        const QString &button1 = QString(), const QString &button2 = QString(), int defaultButton = 0,
        int escapeButton = -1);
    static int question(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
        const QString &button1 = QString(), const QString &button2 = QString(), int defaultButton = 0,
        int escapeButton = -1);

    // The window that carries the message; for tests and callers that place it.
    QFrame *contentWindow() const { return m_content; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

protected Q_SLOTS:
    void _q_buttonClicked(QAbstractButton *button);

private:
    void init(const QString &title, const QString &text);
    static int showMessage(QWidget *parent, int icon, const QString &title, const QString &text, const QString &button0,
        const QString &button1, const QString &button2, int defaultButton, int escapeButton);

    QFrame *m_content = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_iconLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QList<QAbstractButton *> m_customButtons;
    QAbstractButton *m_clickedButton = nullptr;
};

} // namespace tesralink
