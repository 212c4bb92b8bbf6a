// What the two overlay text widgets share: their look (white background, a
// hidden label carrying the Song font at 15 points scaled), the clamp of a
// dragged position to the drag area and the drag itself.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

namespace overlay_text {

// The family the device's own overlay font is named by.
QString songFamily();
// The label font of the text widgets: the Song face at trunc(15 x scale) points.
QFont widgetFont();
// Sets up the widget's background and layout and returns its hidden label.
QLabel *setUpTextWidget(QWidget *widget);
// A coordinate dragged to p: the minimum when below it, then the maximum when
// above it (both tests on the unclamped p, so with max < min anything above
// max ends at max).
int clampDragged(int p, int minimum, int maximum);

} // namespace overlay_text

// An overlay text over the captured picture of the "Overlay" page. The
// operator drags it with any mouse button; it stays inside the drag area set
// by setDragArea, whose limits are computed from the widget's size at that
// call. After a release anchor() is the widget's top-left corner in the
// owner's coordinates.
class COverlayTextWidget : public QWidget
{
public:
    QPoint anchor() const { return m_anchor; }
    bool isDragging() const { return m_dragging; }
    // The hidden label that holds the text and the font it is measured in.
    QLabel *label() const { return m_label; }

protected:
    explicit COverlayTextWidget(QWidget *parent);

    void setDragArea(int x, int y, int width, int height);
    // The widget's geometry now is where the next drag starts from, and its
    // top-left corner the anchor.
    void resetAnchor();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint m_anchor;
    QRect m_pressGeometry;
    QLabel *m_label = nullptr;
    bool m_dragging = false;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
};
