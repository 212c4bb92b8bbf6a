/*
 * Shows a modal message box with one to three buttons and returns the index of the one clicked.
 * The three static functions differ only in the icon they pass to showMessage, which builds the
 * button list, runs the dialog on the stack and reads the index after exec() returns. Each
 * button's click handler stores that index and closes the dialog.
 */
#include "CMessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

QStyle::StandardPixmap standardIcon(int icon)
{
    switch (icon) {
    case CMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case CMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    // Any other value gets the information icon; the constructor does not ask for one when the
    // icon is NoIcon.
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

int CMessageBox::question(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text)
{
    return showMessage(parent, Question, title, text, button0Text, button1Text, button2Text);
}

int CMessageBox::information(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text)
{
    return showMessage(parent, Information, title, text, button0Text, button1Text, button2Text);
}

int CMessageBox::warning(QWidget *parent, const QString &title, const QString &text, const QString &button0Text,
    const QString &button1Text, const QString &button2Text)
{
    return showMessage(parent, Warning, title, text, button0Text, button1Text, button2Text);
}

int CMessageBox::showMessage(QWidget *parent, int icon, const QString &title, const QString &text,
    const QString &button0Text, const QString &button1Text, const QString &button2Text)
{
    // Empty texts add no button, except the first, which becomes "OK". The index counts the
    // buttons shown: "Yes", "" and "Cancel" give two, and Cancel returns 1.
    QStringList buttons { button0Text.isEmpty() ? QCoreApplication::translate("CMessageBox", "OK") : button0Text };
    if (!button1Text.isEmpty())
        buttons << button1Text;
    if (!button2Text.isEmpty())
        buttons << button2Text;
    CMessageBox box(icon, title, text, buttons, parent);
    box.exec();
    // Closing the dialog without a button leaves the index at its initial value.
    return box.clickedIndex();
}

CMessageBox::CMessageBox(
    int icon, const QString &title, const QString &text, const QStringList &buttons, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(title);
    setMinimumWidth(250);

    auto *grid = new QGridLayout(this);
    m_icon = new QLabel(this);
    m_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (icon != NoIcon)
        m_icon->setPixmap(style()->standardIcon(standardIcon(icon), nullptr, this).pixmap(32, 32));
    m_text = new QLabel(this);
    // Markup in the message is shown literally instead of being interpreted as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setContentsMargins(2, 0, 30, 0);
    m_text->setText(text);
    grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
    grid->addWidget(m_text, 0, 1);
    // Row 1 stays empty and takes the spare height, which keeps the buttons in row 2 at the
    // bottom.
    grid->setRowStretch(1, 100);

    auto *row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons.at(i), this);
        button->setObjectName(QStringLiteral("PushButtonMessage"));
        // Push buttons in a QDialog are auto-default unless told otherwise; limiting this to the
        // first keeps the Enter key on it.
        button->setAutoDefault(i == 0);
        // The index is captured by value, as i changes with the loop, and is stored before
        // accept() ends exec().
        connect(button, &QPushButton::clicked, this, [this, i]() {
            m_clicked = i;
            accept();
        });
        m_buttons.append(button);
        row->addWidget(button);
    }
    grid->addLayout(row, 2, 0, 1, 2);
}

QString CMessageBox::text() const
{
    return m_text->text();
}
