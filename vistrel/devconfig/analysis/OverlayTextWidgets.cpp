/*
 * Supplies the font and label setup for overlay texts and a widget the mouse can drag within
 * limits. A press records the pointer and the geometry, moves place the widget relative to both,
 * and a release makes the top-left corner the anchor again. setDragArea has to run before a drag,
 * as the limits start at zero.
 */
#include "OverlayTextWidgets.h"

#include "core/CMainIni.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QStringList>

#include <algorithm>

namespace overlay_text {

QString songFamily()
{
    const QString family = QString::fromUtf8("\xe5\xae\x8b\xe4\xbd\x93");
    // The Song face the platform offers stands in for the family the devices
    // name (in either spelling).
    static const bool substituted = [&family] {
        // The static initialiser runs on the first call only, so the substitutions are registered
        // once, before a caller receives the family name.
        const QStringList faces { QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW") };
        QFont::insertSubstitutions(family, faces);
        QFont::insertSubstitutions(QStringLiteral("SimSun"), faces);
        return true;
    }();
    Q_UNUSED(substituted);
    return family;
}

QFont widgetFont()
{
    QFont font(songFamily());
    // A scale of 1.5 gives 22.5, cut to 22. The floor of 1 is there because Qt rejects point sizes
    // of zero or less.
    font.setPointSize(std::max(1, static_cast<int>(15 * CMainIni::getScale())));
    return font;
}

QLabel *setUpTextWidget(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *label = new QLabel(widget);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setFont(widgetFont());
    grid->addWidget(label, 0, 0);
    label->hide();
    return label;
}

int clampDragged(int p, int minimum, int maximum)
{
    int x = p;
    if (p < minimum)
        x = minimum;
    if (p > maximum)
        x = maximum;
    return x;
}

} // namespace overlay_text

COverlayTextWidget::COverlayTextWidget(QWidget *parent)
    : QWidget(parent)
{
    m_label = overlay_text::setUpTextWidget(this);
}

void COverlayTextWidget::setDragArea(int x, int y, int width, int height)
{
    m_minX = x;
    m_minY = y;
    // The limits apply to the top-left corner, so the widget's own size comes off: x 10, width 200
    // and a 50-pixel widget allow 10 to 160.
    m_maxX = x + width - this->width();
    m_maxY = y + height - this->height();
}

void COverlayTextWidget::resetAnchor()
{
    m_pressGeometry = geometry();
    m_anchor = m_pressGeometry.topLeft();
}

void COverlayTextWidget::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::SizeAllCursor);
    QWidget::enterEvent(event);
}

void COverlayTextWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void COverlayTextWidget::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a drag must not move the starting point. Until the release
    // m_anchor holds the pointer's global position, not the widget's corner.
    if (!m_dragging) {
        m_dragging = true;
        m_anchor = event->globalPosition().toPoint();
        m_pressGeometry = geometry();
    }
    event->accept();
}

void COverlayTextWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Measured from the press, not the previous move, so clamping adds up no error: pressed at 100
    // and now at 130, a widget from 40 goes to 70.
    const QPoint p = m_pressGeometry.topLeft() + (event->globalPosition().toPoint() - m_anchor);
    move(overlay_text::clampDragged(p.x(), m_minX, m_maxX), overlay_text::clampDragged(p.y(), m_minY, m_maxY));
}

void COverlayTextWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    resetAnchor();
    event->accept();
}
