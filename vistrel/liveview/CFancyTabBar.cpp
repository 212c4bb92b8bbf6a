/*
 * Switches a strip between its expanded and collapsed form from pointer events. A mouse move
 * expands it at once; leaving starts the fade, and the end of the fade calls onAnimationFinished,
 * which settles the state, the size and the place beside the host. m_collapsed does not change
 * while the fade runs, so the bar keeps its expanded size until then.
 */
#include "CFancyTabBar.h"

#include "ui/video/PanelPlacement.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

CFancyTabBar::CFancyTabBar(QWidget *parent)
    : QFrame(parent)
{
    m_animation = createFaderAnimation(this);
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&CFancyTabBar::onAnimationFinished));
    resize(sizeHint());
    // Without tracking, moves would arrive only with a button held down, and hovering would not
    // expand the bar.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void CFancyTabBar::setFader(float value)
{
    m_fader = value;
    update();
}

void CFancyTabBar::setHostWidget(QWidget *host)
{
    m_host = host;
    if (!host)
        return;
    // This form of setParent resets the window flags, so the bar becomes a plain child of the
    // host. A pinned bar keeps its flags and is placed in screen coordinates.
    if (!m_pinned)
        setParent(host);
    else
        move(host->mapToGlobal(host->rect().topRight()));
}

void CFancyTabBar::setCollapsed(bool collapse, bool animate)
{
    if (m_pinned)
        collapse = false;
    if (animate) {
        if (collapse) {
            m_animation->start();
            return;
        }
    } else {
        // A fade still running must end here, or it would go on to collapse the bar under the
        // pointer.
        m_animation->stop();
        m_fader = 1.0f;
        update();
    }
    m_collapsed = collapse;
    onAnimationFinished(false);
}

void CFancyTabBar::setPinned(bool pinned)
{
    m_pinned = pinned;
}

bool CFancyTabBar::isCollapsed() const
{
    return m_pinned ? false : m_collapsed;
}

void CFancyTabBar::onAnimationFinished()
{
    onAnimationFinished(true);
}

void CFancyTabBar::onAnimationFinished(bool bAuto)
{
    if (bAuto)
        m_collapsed = m_fader == 0.0f;
    // Back to full opacity, or the collapsed arrow would be painted with the 0 the fade ended on.
    m_fader = 1.0f;
    resize(sizeHint());
    if (m_host) {
        // In a host of 800 x 600 a collapsed bar gets dx 788 and dy 400, which puts it at (788,
        // 200).
        const int dx = std::max(0, m_host->width() - width());
        const int dy = std::max(0, m_host->height() - height());
        // A bar inside its host moves in the host's coordinates.
        moveToGlobal(this, m_host->mapToGlobal(QPoint(dx, dy / 2)));
    }
    update();
}

QSize CFancyTabBar::sizeHint() const
{
    return isCollapsed() ? QSize(12, 200) : QSize(80, 200);
}

QSize CFancyTabBar::minimumSizeHint() const
{
    return sizeHint();
}

bool CFancyTabBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        setCollapsed(false, false);
        Q_EMIT mouseEnter();
        return false;
    case QEvent::Leave:
        if (!m_pinned)
            setCollapsed(true, true);
        return false;
    default:
        return QFrame::event(event);
    }
}

void CFancyTabBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setOpacity(m_fader);
    if (isCollapsed()) {
        painter.fillRect(rect(), Qt::transparent);
        painter.drawPixmap(
            1, static_cast<int>(height() / 2.0), QPixmap(QStringLiteral(":/resources/images/arrow_left.png")));
        return;
    }
    // The fade counts twice, in the alpha and in the painter's opacity: at 0.5 the alpha is 40 and
    // is drawn at half strength.
    painter.fillRect(rect(), QColor(100, 100, 100, static_cast<int>(m_fader * 80)));
}
