// A process-wide event filter that paints tool buttons itself. The live and
// playback overlays install it on their title-bar buttons. Its state rules
// differ from QToolButton's own: the option always carries State_Sunken, and
// the button sub-control is active exactly while the button is not pressed.
//
// GUI thread only; instance() creates the painter on first use and it lives
// until the process ends (release() exists for completeness).
#pragma once

#include <QObject>

class QToolButton;
class QStyleOptionToolButton;

class CToolButtonPainter : public QObject
{
    Q_OBJECT

public:
    static CToolButtonPainter *instance();
    static void release();

    // Fills the option the painter draws a button with. Does nothing when
    // either argument is null.
    static void initToolButtonOption(const QToolButton *button, QStyleOptionToolButton *option);

    bool eventFilter(QObject *object, QEvent *event) override;

private:
    CToolButtonPainter() = default;
};
