// The rounded frame window of the dimmed dialog: a frameless top-level window
// with a painted title band (the window title) and a body in the skin's
// colours. A drag that starts on a point without a child widget moves the
// window: through the window system (startSystemMove) where a window manager
// does it, by hand otherwise.
#pragma once

#include <QFrame>
#include <QPoint>

class CWindow : public QFrame
{
    Q_OBJECT

public:
    explicit CWindow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_movingByHand = false;
    QPoint m_dragOffset;
};
