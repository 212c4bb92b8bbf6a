/*
 * Centres a window as it is shown, unless something else has positioned it. install() attaches the
 * filter, whose show handling calls centre(), which in turn asks anchorOf() for the window to
 * centre on and falls back to a screen. m_placedAt remembers the result, so the next show can tell
 * whether the window was moved since.
 */
#include "CWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Main windows name themselves so (the style sheet addresses them too).
bool isMainWindow(const QWidget *widget)
{
    return widget->isWindow() && widget->isVisible() && widget->objectName() == QLatin1String("MainWindow");
}

} // namespace

CWindowPlacement::CWindowPlacement(QWidget *window, Mode mode)
    : QObject(window)
    , m_window(window)
    , m_mode(mode)
{ }

CWindowPlacement *CWindowPlacement::install(QWidget *window, Mode mode)
{
    auto *placement = new CWindowPlacement(window, mode);
    window->installEventFilter(placement);
    return placement;
}

QWidget *CWindowPlacement::anchorOf(const QWidget *window)
{
    if (const QWidget *parent = window->parentWidget()) {
        QWidget *anchor = parent->window();
        if (anchor != window && anchor->isVisible())
            return anchor;
    }
    QWidget *active = QApplication::activeWindow();
    if (active && active != window && isMainWindow(active))
        return active;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window && isMainWindow(top))
            return top;
    }
    return nullptr;
}

void CWindowPlacement::centre(QWidget *window)
{
    QRect area;
    if (const QWidget *anchor = anchorOf(window)) {
        area = anchor->frameGeometry();
    } else {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    // An anchor at x 100, 1000 wide, and a window 400 wide give x = 100 + 300 = 400. A window
    // larger than the area gets a negative offset and overhangs both sides.
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

bool CWindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous() && m_window->isWindow()) {
        // centre() moves the window and so sets WA_Moved itself; comparing the position tells that
        // move from one made by others.
        const bool untouched = !m_window->testAttribute(Qt::WA_Moved) || (m_placed && m_window->pos() == m_placedAt);
        if (untouched && !(m_mode == Once && m_placed)) {
            centre(m_window);
            m_placed = true;
            m_placedAt = m_window->pos();
        }
    }
    return QObject::eventFilter(watched, event);
}
