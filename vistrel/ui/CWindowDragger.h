// Moves a frameless top-level window when the operator drags a spot of it
// that no child widget covers (what a caption hit test does on a desktop with
// window frames). The window system moves it where it can (startSystemMove);
// without a window manager, or offscreen, the drag moves it by hand.
//
// Install one on the window: it watches the window's own mouse events, which
// include presses that its children left unhandled, and checks the point.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

class CWindowDragger : public QObject
{
    Q_OBJECT

public:
    explicit CWindowDragger(QWidget *window);

    // Whether a press at pos (window coordinates) starts a move: no child
    // widget under it. Windows that also move by some children widen it.
    virtual bool isDragSpot(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window = nullptr;
    bool m_movingByHand = false;
    QPoint m_dragOffset;
};
