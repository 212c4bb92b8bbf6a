/*
 * Extends a tool button so that the left button's press and release each send the stored command,
 * after the base class has handled the event, and can paint the checked state as text on top.
 */
#include "CCommandButton.h"

#include <QMouseEvent>
#include <QPainter>

CCommandButton::CCommandButton(QWidget *parent)
    : QToolButton(parent)
{
    setStyleSheet(QStringLiteral("border-radius:0px;"));
}

void CCommandButton::setShowState(bool show)
{
    m_showState = show;
    update();
}

void CCommandButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    // Only the left button starts: its release is the only one that stops.
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(m_command, 1);
}

void CCommandButton::mouseReleaseEvent(QMouseEvent *event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The base class has already toggled a checkable button here, so the value is the new state.
    Q_EMIT clicked(m_command, isCheckable() && isChecked() ? 1 : 0);
}

void CCommandButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_showState)
        return;
    QPainter painter(this);
    painter.setPen(isChecked() ? Qt::green : Qt::red);
    painter.drawText(rect(), Qt::AlignCenter, isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
}
