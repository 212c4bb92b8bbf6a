/*
 * Filters the ways a line edit can gain the focus, by switching its focus policy and by checking
 * the reason of each focus event.
 */
#include "HintLineEdit.h"

#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>

HintLineEdit::HintLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_savedPolicy(focusPolicy())
{ }

void HintLineEdit::setClickOnlyFocus(bool on)
{
    if (on == m_clickOnlyFocus)
        return;
    m_clickOnlyFocus = on;
    setFocusPolicy(on ? Qt::NoFocus : m_savedPolicy);
}

void HintLineEdit::mousePressEvent(QMouseEvent *event)
{
    // With the policy at NoFocus Qt gives no focus on a click, so it is taken here.
    if (m_clickOnlyFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    QLineEdit::mousePressEvent(event);
}

void HintLineEdit::focusInEvent(QFocusEvent *event)
{
    // The pointer's position tells a wanted focus from one merely handed back.
    if (m_clickOnlyFocus && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        event->ignore();
        return;
    }
    QLineEdit::focusInEvent(event);
}
