/*
 * Shows one tab as a checkable button filling the widget, with a small close button floating over
 * its corner, and lets the tab be dragged away. The event filter on the main button feeds the
 * drag: pressed() notes where the left button went down, and moved() measures from there and runs
 * the drag. The outcome leaves through the signals closed() and dropWidget(); the tab does not
 * remove itself. setTabInfo() supplies the data that hovering and dragging rely on.
 */
#include "CMainTab.h"

#include "CSkinManager.h"
#include "ScaledPixels.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

CMainTab::CMainTab(QWidget *parentBar)
    : QWidget(parentBar)
{
    setAcceptDrops(false);
    setObjectName(QStringLiteral("MainTab"));
    setCursor(Qt::PointingHandCursor);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_button = new QToolButton(this);
    m_button->setCheckable(true);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setObjectName(QStringLiteral("MainTapButton"));
    m_button->setFixedHeight(scaledPixels(75));
    m_button->installEventFilter(this);
    box->addWidget(m_button);

    m_closeButton = new QToolButton(this);
    m_closeButton->hide();
    m_closeButton->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_closeButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/tab_close.png")));
    m_closeButton->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_closeButton->setObjectName(QStringLiteral("TabCloseButton"));
    connect(m_closeButton, &QToolButton::clicked, this, &CMainTab::onClosed);
    connect(m_button, &QToolButton::clicked, this, &CMainTab::clicked);
    connect(m_button, &QToolButton::toggled, this, &CMainTab::onToggled);
}

void CMainTab::setTabInfo(const sTabInfo &info, bool twoLines)
{
    m_button->setText(info.text);
    m_button->setIcon(info.icon);
    const int iconSize = twoLines ? scaledPixels(35) : CMainIni::getMainTabBarFunctionButtonIconSize();
    m_button->setIconSize(QSize(iconSize, iconSize));
    m_info = info;
}

// A change made by code emits the button's toggled() but not its clicked(), so the tab's clicked()
// signal stands for user clicks.
void CMainTab::setChecked(bool checked)
{
    m_button->setChecked(checked);
}

void CMainTab::onClosed()
{
    Q_EMIT closed(m_button);
}

void CMainTab::onToggled(bool) { }

void CMainTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The close button is outside the layout and must be placed by hand: with a width of 100 and a
    // scale of 1 it starts at x = 80.
    m_closeButton->move(width() - scaledPixels(20), -1);
}

void CMainTab::enterEvent(QEnterEvent *event)
{
    if (m_info.closable) {
        m_closeButton->show();
        m_closeButton->raise();
    }
    QWidget::enterEvent(event);
}

void CMainTab::leaveEvent(QEvent *event)
{
    if (m_info.closable)
        m_closeButton->hide();
    QWidget::leaveEvent(event);
}

bool CMainTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                pressed(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            return moved(static_cast<QMouseEvent *>(event));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMainTab::pressed(const QPoint &position)
{
    m_pressPosition = position;
}

// Returns true on every path, so the button itself never handles a mouse move. The press is not
// swallowed, which keeps ordinary clicks working.
bool CMainTab::moved(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_info.closable || !m_button->isChecked())
        return true;
    // Small jitters during a click must not start a drag: with a start distance of 10, a move of 6
    // across and 3 down adds up to 9 and is ignored, while 6 and 4 starts it.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return true;

    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("Type"), QByteArray("123456"));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (m_info.widget)
        drag->setPixmap(m_info.widget->grab().scaled(320, 180, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        drag->setPixmap(m_info.icon.pixmap(50, 50, QIcon::Normal, QIcon::On));
    // Blocks until the drag ends. A target that answers with a copy or a link leaves the tab where
    // it is.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (action == Qt::MoveAction || action == Qt::IgnoreAction) {
        // Dropped on the desktop (or moved): the page goes to a new window.
        const sTabInfo info = m_info;
        // closed() goes out before dropWidget(), which uses the copy taken above, so a handler
        // that changes m_info cannot affect what is handed over.
        Q_EMIT closed(m_button);
        Q_EMIT dropWidget(info, 0);
    }
    return true;
}
