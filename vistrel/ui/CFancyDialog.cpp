/*
 * Lays a dark, half-transparent dialog behind a separate frame window and keeps the two aligned.
 * An event filter on the frame window cuts its corners round whenever it is resized, while the
 * dialog's own resize and show events centre it again.
 */
#include "CFancyDialog.h"

#include "CWindow.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

CFancyDialog::CFancyDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowOpacity(0.5);
    m_window = new CWindow(this);
    // Installed before the sizes are set, so those changes get their mask as well.
    m_window->installEventFilter(this);
    m_window->setMinimumSize(400, 300);
    m_window->resize(400, 30);
    resize(400, 300);
}

bool CFancyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        const int w = m_window->width();
        const int h = m_window->height();
        QBitmap mask(m_window->size());
        mask.fill(Qt::color0);
        QPainterPath path;
        path.moveTo(15, 0);
        // Angles run counterclockwise from three o'clock. This arc starts at the top of its 30 x
        // 30 box, (15, 0), and turns 90 degrees to (0, 15), which gives the radius of 15.
        path.arcTo(QRectF(0, 0, 30, 30), 90, 90);
        path.lineTo(0, h - 15);
        path.arcTo(QRectF(0, h - 30, 30, 30), 180, 90);
        path.lineTo(w, h);
        path.arcTo(QRectF(w - 30, h - 30, 30, 30), 270, 90);
        path.lineTo(w, 15);
        path.arcTo(QRectF(w - 30, 0, 30, 30), 0, 90);
        path.lineTo(15, 0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, Qt::color1);
        painter.end();
        m_window->setMask(mask);
    }
    return QDialog::eventFilter(watched, event);
}

void CFancyDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
}

void CFancyDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreWindow();
}

void CFancyDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog has its place only now; the window follows it.
    centreWindow();
    m_window->show();
}

void CFancyDialog::centreWindow()
{
    // The dialog's position is added to the offset: at (100, 50) and 800 x 600, a 400 x 300 window
    // goes to (300, 200).
    m_window->move(x() + (width() - m_window->width()) / 2, y() + (height() - m_window->height()) / 2);
}
