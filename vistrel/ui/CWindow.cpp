#include "CWindow.h"

#include "CSkinManager.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

CWindow::CWindow(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setContentsMargins(6, 38, 6, 6);
}

void CWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, 55);
    band.setColorAt(0, skinColor(SkinTitleBackBegin));
    band.setColorAt(1, skinColor(SkinTitleBackEnd));
    painter.fillRect(0, 0, width(), 55, band);
    painter.fillRect(0, 56, width(), height() - 56, skinColor(SkinLoginBack));
    painter.setOpacity(0.6);
    painter.fillRect(1, 55, width(), 3, skinColor(SkinBorder));
    painter.setOpacity(1);
    QFont font;
    font.setPointSize(15);
    font.setBold(true);
    painter.setFont(font);
    // The skin's title text colour: a fixed dark grey would vanish on the
    // default skin's dark title band.
    painter.setPen(skinColor(SkinTitleTextColor));
    painter.drawText(QRect(0, 0, width(), 55), Qt::AlignCenter, windowTitle());
}

// The window system moves the window when it can (as for a caption); without
// a window manager (or offscreen) the drag moves it by hand.
void CWindow::mousePressEvent(QMouseEvent *event)
{
    m_movingByHand = false;
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    QWindow *handle = windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_movingByHand = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_movingByHand && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void CWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_movingByHand = false;
    QFrame::mouseReleaseEvent(event);
}
