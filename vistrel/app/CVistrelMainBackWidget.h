// The base of the main window: resizing the frameless window by its left,
// right and bottom edges and corners (3-pixel zones). Dragging the top edge
// does nothing; moving the window belongs to the tab bar. While maximised
// the edges do nothing and the size is not stored at destruction.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class CVistrelMainBackWidget : public QWidget
{
    Q_OBJECT

public:
    // Edge directions of the hit test.
    enum Direction {
        None = 0,
        All = 1,
        Left = 2,
        Right = 3,
        Top = 4,
        Bottom = 5,
        TopLeft = 6,
        BottomLeft = 7,
        TopRight = 8,
        BottomRight = 9
    };

    CVistrelMainBackWidget(QWidget *parent, Qt::WindowFlags flags, int kind);
    ~CVistrelMainBackWidget() override;

    void setCursorShape(int direction);
    QRect edgeZone(int direction) const;
    int hitTest(const QPoint &point) const;
    void resizeByDrag(const QPoint &point, int direction);
    void startGeometryTimer();
    void stopGeometryTimer();
    bool isMaximizedFlag() const { return m_maximized; }
    int direction() const { return m_direction; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    QPoint m_movePoint;
    QPoint m_pressPoint;
    QSize m_minimumSize;
    bool m_pressed = false;
    int m_direction = None;
    QRect m_resizeRect;
    int m_timerId = 0;
    bool m_maximized = false;
};
