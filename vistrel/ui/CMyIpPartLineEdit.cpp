/*
 * Edits one octet and decides when the focus leaves it. Dot, backspace and a finished number go
 * straight to the linked neighbour and select its text; arrow keys only emit a signal, and the
 * receiver calls focusFromKey on the target.
 */
#include "CMyIpPartLineEdit.h"

#include <QIntValidator>
#include <QKeyEvent>

CMyIpPartLineEdit::CMyIpPartLineEdit(QWidget *parent, int index)
    : QLineEdit(parent)
    , m_index(index)
{
    setMaxLength(3);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setObjectName(QStringLiteral("IPLineEdit"));
    setValidator(new QIntValidator(0, 255, this));
    // The four octets join without inner borders.
    switch (index) {
    case 0:
        setStyleSheet(QStringLiteral("#IPLineEdit{border-right:0px;border-radius:0px;}"));
        break;
    case 3:
        setStyleSheet(QStringLiteral("#IPLineEdit{border-left:0px;border-radius:0px;}"));
        break;
    default:
        setStyleSheet(QStringLiteral("#IPLineEdit{border-left:0px;border-right:0px;border-radius:0px;}"));
        break;
    }
    connect(this, &QLineEdit::textEdited, this, &CMyIpPartLineEdit::text_edited);
}

void CMyIpPartLineEdit::focusFromKey(int key)
{
    setFocus();
    // Comes after setFocus, because focusInEvent selects the whole text and placing the cursor
    // clears that selection.
    setCursorPosition(key == Qt::Key_Left ? static_cast<int>(text().size()) : 0);
}

void CMyIpPartLineEdit::enterWithSelection(CMyIpPartLineEdit *part)
{
    part->setFocus();
    part->selectAll();
}

void CMyIpPartLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Period:
        if (m_next && !text().isEmpty())
            enterWithSelection(m_next);
        break;
    case Qt::Key_Backspace:
        // Tested before the base class deletes, so the backspace that removes the last digit stays
        // here and the next one moves back.
        if (m_prev && text().isEmpty())
            enterWithSelection(m_prev);
        break;
    case Qt::Key_Left:
        if (cursorPosition() == 0 && m_index != 0)
            Q_EMIT keyPressLeftOrRight(Qt::Key_Left, m_index - 1);
        break;
    case Qt::Key_Right:
        if (cursorPosition() == text().size() && m_index != 3)
            Q_EMIT keyPressLeftOrRight(Qt::Key_Right, m_index + 1);
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void CMyIpPartLineEdit::focusInEvent(QFocusEvent *event)
{
    selectAll();
    QLineEdit::focusInEvent(event);
}

void CMyIpPartLineEdit::text_edited(const QString &text)
{
    QString copy = text;
    int pos = 0;
    if (validator()->validate(copy, pos) != QValidator::Acceptable || text.size() <= 1)
        return;
    // 26 is complete because 260 would exceed 255, while 25 may still become 250 to 255 and waits
    // for a third digit.
    const bool complete = text.size() == 3 || (text.size() == 2 && text.toInt() > 25);
    // A filled next octet keeps the focus here, so correcting one number does not jump away.
    if (complete && m_next && m_next->text().isEmpty())
        enterWithSelection(m_next);
}
