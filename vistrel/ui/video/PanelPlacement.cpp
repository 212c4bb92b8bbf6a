/*
 * Places widgets in global coordinates and prepares a fade-out.
 */
#include "PanelPlacement.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint centredOn(const QRect &area, const QSize &size)
{
    // Without the origin a screen right of or below the first would centre the
    // panel on the first one.
    const int x = area.x() + (area.width() - size.width()) / 2;
    // On a screen starting at x = 1920 and 1920 wide, a panel 800 wide lands at 2480. One 2500
    // wide would give 1630 and is held at 1920, keeping its top-left corner visible.
    const int y = area.y() + (area.height() - size.height()) / 2;
    return QPoint(std::max(x, area.x()), std::max(y, area.y()));
}

void centreOnOwnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(centredOn(screen->geometry(), window->size()));
}

void moveToGlobal(QWidget *widget, const QPoint &global)
{
    const QPoint target
        = widget->isWindow() || !widget->parentWidget() ? global : widget->parentWidget()->mapFromGlobal(global);
    if (widget->pos() != target)
        widget->move(target);
}

// No start value is set, so the fade runs from the bar's current "fader" value; the caller starts
// it.
QPropertyAnimation *createFaderAnimation(QWidget *bar)
{
    auto *animation = new QPropertyAnimation(bar, "fader", bar);
    animation->setDuration(1000);
    animation->setEndValue(0.0f);
    return animation;
}
