// Places a top-level window of the program when it shows: centred on the
// window it belongs to (its parent's window), or on the main window when it
// has no parent, or on its screen when there is no main window either.
// Without a window manager a new window would otherwise open at the screen's
// top-left corner, and the dialog base's own centring is skipped by dialogs
// whose show handling does not call it.
//
// Installed on the window as an event filter (it is the window's child), so it
// runs before the window's own show handling whatever a subclass does there.
// A position set by a caller or the operator (a move before the show, a drag
// after it) is kept; a window left where this placed it is centred again at
// its next show. With Once, only the first show places the window (the toast
// keeps its place between texts).
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

class CWindowPlacement : public QObject
{
    Q_OBJECT

public:
    enum Mode { EveryShow, Once };

    static CWindowPlacement *install(QWidget *window, Mode mode = EveryShow);

    // The window a top-level window is centred on: its parent's window, else
    // the main window (the active one when there are several), else null.
    static QWidget *anchorOf(const QWidget *window);
    // Moves the window so that its centre is the anchor's centre, else its
    // screen's available area's centre.
    static void centre(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CWindowPlacement(QWidget *window, Mode mode);

    QWidget *m_window;
    Mode m_mode;
    bool m_placed = false;
    QPoint m_placedAt;
};
