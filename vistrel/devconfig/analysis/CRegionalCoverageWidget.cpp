/*
 * Sets the look through the palette alone: with auto-fill on, Qt paints the Window colour behind
 * the widget before paintEvent() runs, so nothing is drawn by hand here.
 */
#include "CRegionalCoverageWidget.h"

#include <QPalette>

CRegionalCoverageWidget::CRegionalCoverageWidget(const QRect &bounds, QWidget *parent, bool withClose)
    : CFramelessWidget(bounds, parent, withClose)
{
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("CoverageWidget"));
    QPalette palette = this->palette();
    if (withClose) {
        palette.setColor(QPalette::Window, Qt::white);
    } else {
        setAttribute(Qt::WA_TranslucentBackground, true);
        // A child widget has no window opacity of its own: the colour carries it.
        palette.setColor(QPalette::Window, QColor(0, 255, 0, 128));
        setWindowOpacity(0.5);
    }
    setPalette(palette);
}

// QWidget::setGeometry() is not virtual, so only calls made through this type arrive here.
void CRegionalCoverageWidget::setGeometry(const QRect &rect)
{
    QWidget::setGeometry(rect);
}

void CRegionalCoverageWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}
