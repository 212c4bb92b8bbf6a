// A child widget that the operator moves and resizes with the mouse inside a
// fixed bounds rectangle of its parent (privacy-mask rectangles over a camera
// picture derive from it). Hovering within 3 pixels of an edge or corner picks
// that edge and its resize cursor; anywhere else the whole widget moves. It
// never grows past the bounds and never shrinks below 25 x 25.
//
// Rectangles follow the toolkit's inclusive convention (right = left + width
// - 1), so a width clamped at the bounds' right edge is Br - Gx.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QToolButton;

class CFramelessWidget : public QWidget
{
    Q_OBJECT

public:
    enum Edge {
        EdgeNone = 0,
        EdgeLeft = 1,
        EdgeRight = 2,
        EdgeTop = 3,
        EdgeBottom = 4,
        EdgeBottomLeft = 6,
        EdgeBottomRight = 7,
        EdgeTopRight = 8
    };

    // Starts at (bounds left, bounds top) with 100 x 100; with closeButton a
    // 20 x 20 close button sits in its top-left corner.
    CFramelessWidget(const QRect &bounds, QWidget *parent, bool closeButton = false);

    QRect bounds() const { return m_bounds; }
    void setBounds(const QRect &bounds) { m_bounds = bounds; }
    QToolButton *closeButton() const { return m_closeButton; }

    // The edge and cursor shape for a point in widget coordinates.
    struct Hit
    {
        int edge;
        Qt::CursorShape cursor;
    };
    Hit hitTest(const QPoint &pos) const;

public Q_SLOTS:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveByDrag(const QPoint &delta);
    void resizeByDrag(const QPoint &delta);

    QToolButton *m_closeButton = nullptr;
    bool m_pressed = false;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    int m_edge = EdgeNone;
    QPoint m_pressGlobal;
    QPoint m_pressPos;
    QRect m_pressGeometry;
    QRect m_bounds;
};
