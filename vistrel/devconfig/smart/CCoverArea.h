// One district rectangle over a picture: a transparent child widget with a
// thin green frame and a short text in its top-left corner. The operator
// moves it by dragging its inside and resizes it by one of its four edges or
// its bottom-left, bottom-right and top-right corners; a drag never takes it
// out of the limit rectangle given at construction (parent coordinates), and
// a resize never makes it smaller than 25 pixels. The top-left corner moves.
//
// The owner places, shows and hides it with the ordinary geometry calls,
// which bypass the limit.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

class CCoverArea : public QWidget
{
    Q_OBJECT

public:
    // Hit zones of the mouse over the widget.
    enum Zone { Move = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, BottomLeft = 6, BottomRight = 7, TopRight = 8 };
    static constexpr int kMinimumSize = 25;

    // `reserved` is not used.
    CCoverArea(const QRect &limit, QWidget *parent, int reserved, const QString &text);

    QRect limit() const { return m_limit; }
    int zone() const { return m_zone; }
    // The cursor shape of the last hit test (Qt::CursorShape), 0 after a release.
    int cursorShape() const { return m_cursorShape; }
    bool isPressed() const { return m_pressed; }
    QString text() const;

    // The zone and cursor shape at a point of a widget of size w x h.
    static void hitTest(const QPointF &pos, int w, int h, int *zone, int *shape);

public Q_SLOTS:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void dragMove(const QPoint &delta);
    void dragResize(const QPoint &delta);

    bool m_pressed = false;
    int m_cursorShape = 0;
    int m_zone = Move;
    QLabel *m_label = nullptr;
    QPoint m_pressPoint; // global
    QPoint m_pressPosition; // parent coordinates
    QRect m_startGeometry;
    QRect m_limit;
};
