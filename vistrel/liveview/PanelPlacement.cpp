#include "PanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnOwnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Without the origin a screen right of or below the first would centre the
    // panel on the first one.
    int x = area.x() + (area.width() - window->width()) / 2;
    int y = area.y() + (area.height() - window->height()) / 2;
    if (x < area.x())
        x = area.x();
    if (y < area.y())
        y = area.y();
    window->move(x, y);
}
