/*
 * Creates three window buttons, lays them out from the right edge and turns mouse input on the bar
 * into window moves and maximise requests. A left press stores the window and mouse positions,
 * later moves add the mouse's travel to that stored position, and the release ends the drag.
 * Button clicks and double-clicks end in virtual methods, so the subclass carries them out.
 */
#include "CTitleBar.h"

#include "core/CMainIni.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

int truncated(float value)
{
    return static_cast<int>(value);
}

} // namespace

CTitleBar::CTitleBar(QWidget *window)
    : QFrame(window)
    , m_window(window)
{
    auto makeButton = [this](const char *name, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        return button;
    };
    m_minButton = makeButton("SysMin", tr("Min"));
    m_maxButton = makeButton("SysMax", tr("Max"));
    m_closeButton = makeButton("SysClose", tr("Close"));
    // The lambdas call pure virtual methods, which works because they run on a click, once the
    // subclass is constructed. A direct call from this constructor would not reach the subclass.
    connect(m_minButton, &QToolButton::clicked, this, [this]() { onMinimal(); });
    connect(m_maxButton, &QToolButton::clicked, this, [this](bool checked) { onMaxNormal(checked); });
    connect(m_closeButton, &QToolButton::clicked, this, [this]() { onClose(); });
    if (CMainIni::getHasFrame()) {
        m_minButton->hide();
        m_maxButton->hide();
        m_closeButton->hide();
    }
}

void CTitleBar::setTitle(const QString &title)
{
    m_title = title;
    if (m_window)
        m_window->setWindowTitle(title);
    update();
}

void CTitleBar::onMaxNormal()
{
    onMaxNormal(false);
}

void CTitleBar::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void CTitleBar::setTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    update();
}

void CTitleBar::setMinButtonHidden(bool hidden)
{
    m_minButtonHidden = hidden;
    m_minButton->setHidden(hidden);
}

void CTitleBar::hideMaxButton()
{
    m_maxButton->hide();
}

void CTitleBar::loadButtonIcons(const QString &folder)
{
    setObjectName(QStringLiteral("DlgTitleBar"));
    const struct
    {
        QToolButton *button;
        const char *file;
    } buttons[] = { { m_minButton, "/buttons/sys_min.png" }, { m_maxButton, "/buttons/sys_max.png" },
        { m_closeButton, "/buttons/sys_cls.png" } };
    for (const auto &b : buttons) {
        b.button->setFixedSize(m_buttonSize);
        b.button->setIconSize(m_buttonSize);
        b.button->setIcon(QIcon(folder + QLatin1String(b.file)));
    }
    // A button that is not checkable reports false on each click; checkable, it passes its new
    // state on to onMaxNormal.
    m_maxButton->setCheckable(true);
    placeButtons();
}

// Null is ignored, so it does not detach a companion set earlier.
void CTitleBar::setCompanion(CTitleBar *companion)
{
    if (!companion)
        return;
    m_companion = companion;
    m_movable = true;
}

void CTitleBar::moveWindow(int x, int y)
{
    if (m_movable && m_window)
        m_window->move(x, y);
}

void CTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (m_window)
        m_windowPosAtPress = m_window->pos();
    m_mouseAtPress = event->globalPosition().toPoint();
}

void CTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
}

// Asks for the opposite of the current state but leaves m_maximized as it is.
void CTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_minButtonHidden)
        onMaxNormal(!m_maximized);
}

void CTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_maximized || !m_window)
        return;
    // Measured from the press, not from the previous move, so rounding or skipped events cannot
    // add up to a drift.
    const QPoint delta = event->globalPosition().toPoint() - m_mouseAtPress;
    m_window->move(m_windowPosAtPress + delta);
    // QRect::right() is the last column inside the window, hence the + 1: a window at x 100 and
    // 800 wide ends at 899, and the companion goes to 900.
    if (m_companion)
        m_companion->moveWindow(m_window->geometry().right() + 1, m_window->geometry().top());
}

void CTitleBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!m_logo.isNull())
        painter.drawPixmap(
            1, (height() - 23) / 2, m_logo.scaled(23, 23, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.setPen(m_titleColor);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(CMainIni::getFontSize());
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width(), height()), static_cast<int>(m_titleAlignment), m_title);
}

void CTitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeButtons();
}

// Works leftwards from the close button, whose size stands for all three. With scale 1.5, a bar
// 800 wide and buttons 20 wide, close is at 792 - 20 = 772, the step is 3 + 20 = 23, maximise is
// at 749 and minimise at 726.
void CTitleBar::placeButtons()
{
    const float s = CMainIni::getScale();
    const int step = truncated(2 * s) + m_closeButton->width();
    const int closeX = truncated(static_cast<float>(width()) - 5 * s) - m_closeButton->width();
    const int y = (height() - m_closeButton->height()) / 2;
    m_closeButton->move(closeX, y);
    m_maxButton->move(closeX - step, y);
    m_minButton->move(closeX - 2 * step, y);
}
