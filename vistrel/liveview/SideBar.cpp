/*
 * Paints the bar itself and drives it from mouse events. A leaving pointer starts the fade, whose
 * end comes back through onAnimationFinished and setCollapsed to change the state, size and
 * position; a moving pointer expands the bar at once. Pressing an item toggles its action, and the
 * toggled signal shows or hides the matching panel. In the other direction, the event filter
 * unchecks the item when its panel is hidden. The pinned flag overrides the collapsed one wherever
 * the state is read.
 */
#include "SideBar.h"

#include "ui/video/CColorControlWidget.h"
#include "ui/video/CPtzCtrlPanel.h"
#include "ui/video/PanelPlacement.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

// QPointers fall back to null when the bar that owns the panels is destroyed, so the next bar
// constructed makes new ones instead of using dangling pointers.
QPointer<CColorControlWidget> s_colorPanel;
QPointer<CPtzCtrlPanel> s_ptzPanel;

} // namespace

SideBar::SideBar(QWidget *parent)
    : QFrame(parent)
{
    m_animation = createFaderAnimation(this);
    // qOverload<>() picks the slot without parameters; the bare name would be ambiguous.
    connect(m_animation, &QPropertyAnimation::finished, this, qOverload<>(&SideBar::onAnimationFinished));
    resize(sizeHint());
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowOpacity(0.9);
    if (!s_colorPanel) {
        s_colorPanel = new CColorControlWidget(this);
        s_colorPanel->installEventFilter(this);
        s_colorPanel->hide();
    }
    if (!s_ptzPanel) {
        s_ptzPanel = new CPtzCtrlPanel(this);
        s_ptzPanel->installEventFilter(this);
        s_ptzPanel->hide();
    }
    // The order matters: eventFilter takes index 0 for the PTZ item and index 1 for the colour
    // item, and onColorContral places its panel level with the second item.
    QAction *ptz = addAction(tr("PTZ"), QIcon());
    connect(ptz, &QAction::toggled, this, &SideBar::onPTZContral);
    QAction *color = addAction(tr("VideoColor"), QIcon());
    connect(color, &QAction::toggled, this, &SideBar::onColorContral);
}

CPtzCtrlPanel *SideBar::ptzPanel()
{
    return s_ptzPanel;
}

CColorControlWidget *SideBar::colorPanel()
{
    return s_colorPanel;
}

// Also the write function of the fader property, so each animation step repaints the bar with a
// new opacity.
void SideBar::setFader(float value)
{
    m_fader = value;
    update();
}

QAction *SideBar::addAction(const QString &text, const QIcon &icon)
{
    auto *action = new QAction(icon, text, this);
    action->setCheckable(true);
    m_actions.append(action);
    update();
    return action;
}

// Stores the pointer without taking ownership, so the action must live as long as the bar uses it.
void SideBar::addAction(QAction *action)
{
    action->setCheckable(true);
    m_actions.append(action);
    update();
}

// Does not move the bar; the new host counts from the next reposition().
void SideBar::setHostWidget(QWidget *host)
{
    raise();
    m_host = host;
}

void SideBar::setCollapsed(bool collapse, bool animate)
{
    if (m_pinned)
        collapse = false;
    // Only a repeated collapse returns early. A repeated expand goes on, because it may have to
    // stop a fade that is still running.
    if (collapse == m_collapsed && collapse)
        return;
    if (animate) {
        if (collapse) {
            // The bar collapses when the fade ends.
            m_animation->start();
            return;
        }
    } else {
        // Without the stop, a fade under way would run to its end and collapse the bar after all.
        m_animation->stop();
        m_fader = 1.0f;
    }
    m_collapsed = collapse;
    // Passing false applies the size and position without evaluating the fader again, which would
    // call back into this method.
    onAnimationFinished(false);
}

void SideBar::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    // m_collapsed is left alone, so unpinning brings back the state the bar had underneath.
    m_pinned = pinned;
    show();
}

bool SideBar::isCollapsed() const
{
    return m_pinned ? false : m_collapsed;
}

// Affects painting only. The widget stays in place, so a later Enter event can switch the drawing
// on again.
void SideBar::setBarVisible(bool visible)
{
    if (visible == m_shown)
        return;
    m_shown = visible;
    update();
}

void SideBar::onAnimationFinished()
{
    onAnimationFinished(true);
}

void SideBar::onAnimationFinished(bool bAuto)
{
    // After a real fade the fader decides: exactly 0 collapses the bar, anything else leaves it
    // expanded. setCollapsed then calls this method once more with false.
    if (bAuto)
        setCollapsed(m_fader == 0.0f, false);
    // Back to full opacity, or the collapsed bar would be drawn transparent once it expands.
    m_fader = 1.0f;
    resize(sizeHint());
    reposition();
    update();
}

void SideBar::reposition()
{
    if (!m_host)
        return;
    const QSize hint = sizeHint();
    // In a 640 x 480 host an expanded bar of two items, 40 x 120, goes to x 600 and y 360 / 2 =
    // 180. The lower limit of 0 keeps the bar at the host's origin when the host is smaller than
    // the bar.
    const int dx = std::max(0, m_host->width() - hint.width());
    const int dy = std::max(0, m_host->height() - hint.height());
    moveToGlobal(this, m_host->mapToGlobal(QPoint(dx, dy / 2)));
}

QSize SideBar::sizeHint() const
{
    const int height = static_cast<int>(m_actions.size()) * kItemHeight;
    if (isCollapsed())
        return QSize(12, m_host ? std::min(height, m_host->height()) : height);
    return QSize(40, height);
}

QSize SideBar::minimumSizeHint() const
{
    return sizeHint();
}

QRect SideBar::itemRect(int index, const QRect &area) const
{
    // Centres the items as a block. With two items an area 120 high starts at 0, while one 100
    // high starts at 50 - 60 = -10, cutting both ends equally.
    const int y0 = area.height() / 2 - static_cast<int>(m_actions.size()) * kItemHeight / 2;
    return QRect(0, y0 + index * kItemHeight, width(), kItemHeight);
}

QAction *SideBar::actionAt(const QPoint &pos) const
{
    for (int i = 0; i < m_actions.size(); ++i) {
        if (itemRect(i, rect()).contains(pos))
            return m_actions.at(i);
    }
    return nullptr;
}

bool SideBar::event(QEvent *event)
{
    switch (event->type()) {
    // Moves without a pressed button arrive only because the constructor turned mouse tracking on.
    case QEvent::MouseMove:
        setCollapsed(false, false);
        return false;
    case QEvent::Enter:
        setBarVisible(true);
        return false;
    case QEvent::Leave:
        if (!m_pinned)
            setCollapsed(true, true);
        // Leaving across the right edge also stops the drawing until the pointer enters again.
        if (QCursor::pos().x() >= mapToGlobal(rect().topRight()).x())
            setBarVisible(false);
        return false;
    default:
        return QFrame::event(event);
    }
}

bool SideBar::eventFilter(QObject *watched, QEvent *event)
{
    // If the item itself hid the panel, it is already unchecked and setChecked(false) emits
    // nothing, so the two directions do not loop.
    if (event->type() == QEvent::Hide) {
        if (watched == s_ptzPanel && !m_actions.isEmpty())
            m_actions.at(0)->setChecked(false);
        else if (watched == s_colorPanel && m_actions.size() > 1)
            m_actions.at(1)->setChecked(false);
    }
    return QFrame::eventFilter(watched, event);
}

void SideBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = actionAt(event->position().toPoint());
    if (m_pressed) {
        // Toggling first means the panel has been shown or hidden, and the action has its new
        // state, when itemPressed is received.
        m_pressed->toggle();
        Q_EMIT itemPressed(m_pressed);
    }
    update();
}

void SideBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Reports the item under the pointer at release; the toggling was already done on press.
    if (QAction *action = actionAt(event->position().toPoint()))
        Q_EMIT itemClicked(action);
    update();
    m_pressed = nullptr;
}

void SideBar::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    const QRect area = rect();
    // Even an unfaded bar stays translucent at 200 of 255; a fader of 0.5 gives 100.
    const int alpha = static_cast<int>(m_fader * 200);
    if (isCollapsed()) {
        painter.drawPixmap(
            1, static_cast<int>(height() / 2.0), QPixmap(QStringLiteral(":/resources/images/arrow_left.png")));
        return;
    }
    QFont font(QStringLiteral("Helvetica Neue"));
    painter.setFont(font);
    painter.fillRect(area, QColor(125, 125, 125, alpha));
    painter.setPen(QColor(125, 125, 125, alpha));
    painter.drawLine(area.topRight(), area.bottomRight());
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction *action = m_actions.at(i);
        const QRect item = itemRect(i, area);
        const bool checked = action->isChecked();
        if (checked) {
            painter.fillRect(item, QColor(19, 19, 19, alpha));
            painter.setPen(QColor(9, 9, 9, alpha));
            painter.drawLine(item.topLeft(), item.topRight());
        }
        // Each item draws only its top edge, so the last one also has to close the bottom.
        if (i == m_actions.size() - 1) {
            painter.setPen(QColor(15, 15, 15, alpha));
            painter.drawLine(item.left(), item.bottom() - 1, item.right(), item.bottom() - 1);
            painter.setPen(QColor(55, 55, 55, alpha));
            painter.drawLine(item.bottomLeft(), item.bottomRight());
        }
        if (!checked) {
            painter.setPen(QColor(15, 15, 15, alpha));
            painter.drawLine(item.topLeft(), item.topRight());
            painter.setPen(QColor(55, 55, 55, alpha));
            painter.drawLine(item.left(), item.top() + 1, item.right(), item.top() + 1);
        }
        // Of the 60 pixels of an item the icon takes the upper 40 and the text the next 15.
        action->icon().paint(
            &painter, QRect(item.left(), item.top(), item.width(), 40), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        painter.setPen(checked ? QColor(255, 255, 255, alpha) : QColor(217, 217, 217, alpha));
        painter.drawText(QRect(0, item.top() + 40, width(), 15), Qt::AlignCenter, action->text());
    }
}

// The panel's right edge meets the bar's left edge: with the bar at screen x 1000, a panel 300
// wide goes to x 700. dy shifts it down from the bar's top.
void SideBar::showPanelBeside(QWidget *panel, int dy, bool show)
{
    if (!panel)
        return;
    if (!show) {
        panel->hide();
        return;
    }
    // Panels are windows: place them in screen coordinates. They centre
    // themselves on their first resize, so place them again once shown.
    const QPoint target = mapToGlobal(QPoint(0, dy)) - QPoint(panel->width(), 0);
    panel->move(target);
    panel->show();
    panel->move(target);
}

void SideBar::onPTZContral(bool bShow)
{
    showPanelBeside(s_ptzPanel, 0, bShow);
}

void SideBar::onColorContral(bool bShow)
{
    showPanelBeside(s_colorPanel, kItemHeight, bShow);
}
