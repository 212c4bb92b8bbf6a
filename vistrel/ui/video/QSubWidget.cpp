/*
 * Lays out one video window and turns its mouse input into signals for PTZ, digital zoom, window
 * dragging and fisheye control. Status, proportion and size changes lead to layoutFrame, which
 * places the main frame under the title bar; the fisheye button and tool are then anchored to that
 * frame. A press records where the gesture began and its kind, moves update it, and the release
 * ends it. Outside the PTZ and fisheye cases the gesture points are kept in surface coordinates
 * and mapped to the frame only when they are emitted. The centre and dead zone used for PTZ come
 * from resizeEvent, so directions make sense only after the surface has had a size.
 */
#include "QSubWidget.h"

#include "CScaleSlider.h"
#include "CVRToolWidget.h"
#include "CVideoFrame.h"
#include "core/VistrelLog.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Slopes at 22.5 and 67.5 degrees, about 0.414 and 2.414. They split each quadrant so that all
// eight directions get an equal 45 degree sector, with the four main ones centred on the axes.
const double kPi = 3.1415926;
const double kTan1 = std::tan(kPi / 8);
const double kTan3 = std::tan(3 * kPi / 8);

// Indexed by the Direction codes, so the order must stay centre, up, down, left, right, left-up,
// left-down, right-up, right-down.
const char *const kPtzCursors[] = { ":/resources/images/ptzcenter.png", ":/resources/images/ptzup.png",
    ":/resources/images/ptzdown.png", ":/resources/images/ptzleft.png", ":/resources/images/ptzright.png",
    ":/resources/images/ptzleftup.png", ":/resources/images/ptzleftdown.png", ":/resources/images/ptzrightup.png",
    ":/resources/images/ptzrightdown.png" };

// The width of the zoom slider for a surface of width w: two thirds, up to
// the next multiple of its 70 steps.
int sliderWidth(int w)
{
    // A surface 1000 wide gives 666, which is not a multiple of 70 and becomes (9 + 1) * 70 = 700.
    // A width of 945 gives exactly 630 and is kept, and 0 stays 0. On very narrow surfaces the
    // rounding can exceed the surface: 60 gives 40, then 70.
    int width = w * 2 / 3;
    if (width % 70 != 0)
        width = (width / 70 + 1) * 70;
    return width;
}

} // namespace

QSubWidget::QSubWidget(QWidget *parent, int position)
    : QFrame(parent)
    , m_position(position)
{
    setObjectName(QStringLiteral("QSubWidget"));
    // Moves without a button must reach the surface from the frame too.
    setMouseTracking(true);

    m_mainFrame = new CVideoFrame(this, 0);
    m_mainFrame->setMouseTracking(true);
    m_mainFrame->installEventFilter(this);
    m_mainFrame->setSizePolicy(QSizePolicy::Expanding, m_mainFrame->sizePolicy().verticalPolicy());
    m_frameHandle = m_mainFrame;
    setCursor(Qt::PointingHandCursor);

    // The parent is known here only as a QWidget, so the slot is looked up by name first; a parent
    // without it is simply not connected. The slot takes no argument, so the position the signal
    // carries is dropped for it.
    if (parent && parent->metaObject()->indexOfSlot("slot_dbVideoWidget()") >= 0)
        connect(this, SIGNAL(DoubleClickVideoWidget(int)), parent, SLOT(slot_dbVideoWidget()));
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QSubWidget::onTimeOut);

    m_titleBar = new QWidget(this);
    m_titleBar->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:0px;}"));
    m_titleBar->hide();
    // layoutFrame subtracts this height from the room for the picture, and the small frame is
    // placed below it, so it must be set before either reads it.
    m_titleBar->setFixedHeight(scaledPixels(22));
    // No window type among the flags: the bar stays a child of the surface.
    m_titleBar->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_titleBar->setCursor(Qt::ArrowCursor);

    // The main frame reports its state and its drops here, while fisheye mount, shape and mouse
    // signals go the other way, from the surface to the frame.
    connect(m_mainFrame, &CVideoFrame::setWndStatus, this, &QSubWidget::SetWndStatus);
    connect(m_mainFrame, &CVideoFrame::sig_setVRFishType, this, &QSubWidget::onSetVRFishType);
    connect(m_mainFrame, &CVideoFrame::sig_openVideoByDrag, this, &QSubWidget::onOpenVideoByDrag);
    connect(m_mainFrame, &CVideoFrame::sig_changeWndByDrag, this, &QSubWidget::onChangeWndByDrag);
    connect(this, &QSubWidget::sig_setVRMountAndShapeType, m_mainFrame, &CVideoFrame::sig_setVRMountAndShapeType);
    connect(this, &QSubWidget::sig_vrMouseEventType, m_mainFrame, &CVideoFrame::sig_vrMouseEventType);
    installEventFilter(this);

    m_smallFrame = new CVideoFrame(this, 1);
    m_smallFrame->setFixedSize(20, 20);
    m_smallFrame->move(0, m_titleBar->height());
    // See-through by painting: a child has no window opacity of its own.
    m_smallFrame->setPictureOpacity(0.7);
    m_smallFrame->hide();
}

QSubWidget::~QSubWidget()
{
    stopRectangleTimer();
}

int QSubWidget::directionOf(int dx, int dy, int deadZoneX, int deadZoneY)
{
    // The dead zone is a rectangle with its edges included. It also catches (0, 0), so the axis
    // tests below can assume that the other coordinate is not zero.
    if (std::abs(dx) <= deadZoneX && std::abs(dy) <= deadZoneY)
        return DirCenter;
    if (dx == 0)
        return dy > 0 ? DirDown : DirUp;
    if (dy == 0)
        return dx > 0 ? DirRight : DirLeft;
    // Only magnitudes are compared here; the signs pick the quadrant afterwards. For (100, 30)
    // outside the dead zone, 30 is below 41.4, so the result is right. For (100, -100), 100 lies
    // between 41.4 and 241.4, so it is right-up.
    const double a = std::abs(dx);
    const double b = std::abs(dy);
    const bool horizontal = b < a * kTan1;
    const bool vertical = b > a * kTan3;
    if (dx > 0 && dy > 0)
        return horizontal ? DirRight : (vertical ? DirDown : DirRightDown);
    if (dx < 0 && dy > 0)
        return horizontal ? DirLeft : (vertical ? DirDown : DirLeftDown);
    if (dx < 0 && dy < 0)
        return horizontal ? DirLeft : (vertical ? DirUp : DirLeftUp);
    // The one quadrant left: to the right and above the centre.
    return horizontal ? DirRight : (vertical ? DirUp : DirRightUp);
}

void QSubWidget::setMouseMode(int mode)
{
    // Leaving the mouse PTZ drops its direction cursor.
    if (m_mousePtz && mode != 1)
        setCursor(Qt::PointingHandCursor);
    m_mousePtz = mode == 1;
    // The two modes exclude each other, and every value except 0 and 1 selects digital zoom.
    m_digitalZoom = mode != 0 && mode != 1;
}

void QSubWidget::setMessageText(const QString &text)
{
    m_messageText = text;
    update();
}

void QSubWidget::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    m_keepProportion = keep;
    layoutFrame();
}

void QSubWidget::setProportion(double proportion)
{
    m_proportion = proportion;
    layoutFrame();
}

void QSubWidget::setUseRealProportion(bool use)
{
    // Switching this off keeps the proportion last in use; only switching it on copies the real
    // one over.
    m_useRealProportion = use;
    if (use) {
        m_proportion = m_realProportion;
        layoutFrame();
    }
}

void QSubWidget::setRealProportion(double proportion)
{
    if (m_useRealProportion) {
        m_proportion = proportion;
        layoutFrame();
    }
    // Stored even when not in use, so that a later setUseRealProportion(true) can pick it up.
    m_realProportion = proportion;
}

void QSubWidget::setBackPicture(const QString &path)
{
    // Only whether the path is empty matters. The null image serves as a marker that the frame is
    // already hidden, so repeated calls merely repaint, and an empty path does not bring the frame
    // back.
    if (!path.isEmpty() && !m_placeholder) {
        m_placeholder = std::make_unique<QImage>();
        m_mainFrame->hide();
    }
    update();
}

void QSubWidget::clearBackPicture()
{
    m_placeholder.reset();
    m_mainFrame->show();
    update();
}

bool QSubWidget::showSubPicture(
    const QString &path, int value, const QString &secondText, const QString &firstText, bool show)
{
    // The small picture goes with a running video. Without one it is hidden, the arguments are
    // ignored and the call reports false.
    if (m_hasVideo) {
        if (m_smallFrame->isHidden())
            m_smallFrame->show();
        return m_smallFrame->setPicture(path, value, secondText, firstText, show);
    }
    if (!m_smallFrame->isHidden())
        m_smallFrame->hide();
    return false;
}

bool QSubWidget::setFramePicture(const QString &path, bool ownFile)
{
    if (ownFile)
        m_mainFrame->adoptPictureFile(path);
    return m_mainFrame->replacePicture(path);
}

void QSubWidget::getFrameGeometry(QRect &geometry, QPoint &globalTopLeft) const
{
    geometry = m_mainFrame->geometry();
    globalTopLeft = m_mainFrame->mapToGlobal(QPoint(0, 0));
}

int QSubWidget::heightForWidth(int width) const
{
    // The division comes first and drops the remainder, so 1002 gives 250 * 3 = 750, the same as
    // 1000.
    return width / 4 * 3;
}

void QSubWidget::setBackgroundPicture(const QImage *picture)
{
    m_backgroundPicture = picture;
    // Dropping the scaled copy makes the next paint scale again. A null picture is allowed;
    // paintEvent then draws no background.
    m_scaledBackground = QImage();
    update();
}

void QSubWidget::setMode(int mode)
{
    m_mode = mode;
    if (mode != 0 && mode != 2 && mode != 3 && mode != 4) {
        m_mainFrame->hide();
        setAcceptDrops(true);
    }
}

// ---- Status, activation, floating ----

void QSubWidget::SetWndStatus(int status)
{
    // Every status except 0 counts as video, including the still picture of status 3.
    m_hasVideo = status != 0;
    m_titleBar->setVisible(m_hasVideo);
    // Painting is switched off for all states first, so that only status 3 leaves it on.
    m_mainFrame->setPaintingOn(0);
    if (status == 2) {
        // The flag must be set before layoutFrame, which then gives the title bar's height to the
        // picture.
        m_titleHidden = true;
        m_titleBar->hide();
        layoutFrame();
    } else if (status == 3) {
        m_titleHidden = true;
        m_titleBar->hide();
        m_mainFrame->setPaintingOn(1);
    } else {
        // This holds for the empty window too: its title bar is hidden, but the layout still keeps
        // the room for it.
        m_titleHidden = false;
        layoutFrame();
    }
    if (!m_hasVideo)
        m_mainFrame->update();
}

void QSubWidget::setActive(bool bActive, bool bShow)
{
    Q_UNUSED(bShow);
    m_active = bActive;
    // Statuses 2 and 3 hide the title bar on purpose, so activating the window must not bring it
    // back.
    if (!m_titleHidden) {
        m_titleBar->setVisible(m_hasVideo);
        if (bActive)
            m_titleBar->raise();
    }
}

void QSubWidget::setActive(bool bActive)
{
    setActive(bActive, false);
}

void QSubWidget::setFloating(bool floating)
{
    if (floating) {
        // Taken before the flags change, because a child's position is relative to its parent
        // while a window's is in screen coordinates. With the point read first, the window appears
        // where the child was.
        const QPoint global = mapToGlobal(QPoint(0, 0));
        setWindowFlags(Qt::Window);
        move(global);
        // Changing window flags hides a widget in Qt, so both branches have to show it again.
        showNormal();
        m_floating = true;
    } else {
        setWindowFlags(Qt::Widget);
        show();
        m_floating = false;
    }
    // Sent last, so that receivers find the widget already shown and isFloating up to date.
    Q_EMIT floatingChanged(m_floating);
}

void QSubWidget::closeEvent(QCloseEvent *event)
{
    if (m_floating) {
        // Closing the floating window docks it again.
        event->ignore();
        setFloating(false);
        return;
    }
    QFrame::closeEvent(event);
}

void QSubWidget::onTimeOut()
{
    if (!m_leftPressed && m_active) {
        m_timer->stop();
        if (m_titleBar->isVisible())
            m_titleBar->hide();
    }
}

void QSubWidget::onOpenVideoByDrag(long device, int channel)
{
    Q_EMIT sig_openVideoByDrag(device, channel);
}

void QSubWidget::onChangeWndByDrag(int window)
{
    Q_EMIT sig_changeWndByDrag(window);
}

void QSubWidget::onScaleSliderValueChanged(int value)
{
    Q_UNUSED(value);
}

// ---- Layout ----

void QSubWidget::layoutFrame()
{
    const int w = width();
    const int h = height();
    const int t = m_titleHidden ? 0 : m_titleBar->height();
    // A surface shorter than the title bar would give a negative height, so sizes stop at 0.
    auto place = [this](int x, int y, int fw, int fh) {
        m_mainFrame->setFixedSize(std::max(0, fw), std::max(0, fh));
        m_mainFrame->move(x, y);
    };
    if (!m_keepProportion) {
        place(0, t, w, h - t);
        return;
    }
    const double p = m_proportion;
    // Zero, the initial value, or less means no proportion: the frame fills the room. This also
    // keeps the divisions by p below from dividing by zero.
    if (p <= 0) {
        place(0, t, w, h - t);
    } else if (m_titleHidden) {
        const int a = static_cast<int>(h * p);
        if (a <= w) {
            place((w - a) / 2, 0, a, h);
        } else {
            const int b = static_cast<int>(w / p);
            place(0, (h - b) / 2, w, b);
        }
    } else {
        // The full height is tried first, then the full width if that is too wide. With h = 622, t
        // = 22 and p = 1.5, a is 900: a width of 1000 puts the frame at x = 50, y = 22. A width of
        // 600 is too narrow, so b is 400 and y is 22 + (600 - 400) / 2 = 122.
        const int a = static_cast<int>((h - t) * p);
        if (a <= w) {
            place((w - a) / 2, t, a, h - t);
        } else {
            // Full width, the proportion's height, centred in the room below the title.
            const int b = static_cast<int>(w / p);
            place(0, t + (h - t - b) / 2, w, b);
        }
    }
    // The controls sit on the frame's lower edge, so they follow once the frame has its new
    // geometry.
    positionFisheyeControls();
}

void QSubWidget::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // An 800 by 600 surface has its centre at (400, 300) and a dead zone of 80 by 60 to each side,
    // a tenth of the full size. The mouse code also uses twice the centre as the surface's extent.
    m_centerX = w / 2;
    m_centerY = h / 2;
    m_deadZoneX = m_centerX / 5;
    m_deadZoneY = m_centerY / 5;
    layoutFrame();
    QFrame::resizeEvent(event);
    m_smallFrame->move(0, m_titleBar->height());
    m_smallFrame->setFixedSize(w / 3, h / 3);
    // The controls depend on the main frame's width, so this comes after layoutFrame. Sizes come
    // before positions, because the positions are worked out from the heights.
    if (m_fishType > 0) {
        sizeFisheyeControls();
        positionFisheyeControls();
    }
    updateScaleSliderPos();
    m_mainFrame->update();
}

void QSubWidget::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    // Moving an active window that has video brings the title bar back, unless status 2 or 3 has
    // hidden it.
    if (m_active && m_hasVideo) {
        updateScaleSliderPos();
        if (!m_titleHidden)
            m_titleBar->show();
    }
}

void QSubWidget::hideEvent(QHideEvent *event)
{
    if (m_slider) {
        qCDebug(lcVistrelLive) << "hideEvent hide the slider";
        m_slider->hide();
    }
    QFrame::hideEvent(event);
}

// ---- Painting ----

void QSubWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!m_hasVideo && m_mode != 3 && m_mode != 6 && m_backgroundPicture && !m_backgroundPicture->isNull()) {
        // Scaling at every paint would be costly, so the result is kept until the size or the
        // picture's cache key changes. The key catches a picture that its owner altered behind the
        // same pointer.
        if (m_scaledBackground.size() != size() || m_scaledBackgroundKey != m_backgroundPicture->cacheKey()) {
            m_scaledBackground = m_backgroundPicture->scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            m_scaledBackgroundKey = m_backgroundPicture->cacheKey();
        }
        painter.drawImage(QPoint(0, 0), m_scaledBackground);
    }
    if (!m_messageText.isEmpty()) {
        QFont font = painter.font();
        // A point size must be above 0, which a surface narrower than 25 pixels would miss. A
        // width of 500 gives 20 points.
        font.setPointSize(std::max(1, width() / 25));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 255));
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, m_messageText);
    }
}

// ---- Mouse ----

bool QSubWidget::insideFrame(const QPoint &p) const
{
    // Expects frame coordinates. The left and top pixel lines do not count as inside, so x runs
    // from 1 to the width minus 1.
    return p.x() > 0 && p.x() < m_mainFrame->width() && p.y() > 0 && p.y() < m_mainFrame->height();
}

void QSubWidget::setPtzCursor(int direction)
{
    // Keeps the index within the nine cursors of the table.
    if (direction < 0 || direction > DirRightDown)
        direction = DirCenter;
    setCursor(QCursor(QPixmap(QLatin1String(kPtzCursors[direction]))));
}

void QSubWidget::stopRectangleTimer()
{
    // Zero stands for no timer, so repeated calls do no harm.
    if (m_rectTimerId != 0) {
        killTimer(m_rectTimerId);
        m_rectTimerId = 0;
    }
}

void QSubWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        Q_EMIT action(this);
        m_dragStartPoint = pos;
        if (m_mousePtz) {
            // The direction comes from the last move, which is why moves must arrive even without
            // a button held. A press in the dead zone sends code 0.
            m_runningDirection = m_currentDirection;
            Q_EMIT sig_sendPtzCommand(m_runningDirection, 0);
        } else if (m_digitalZoom) {
            m_startPoint = pos;
            // Marks a drag that has not moved yet: the timer sends no rectangle and the release
            // selects nothing while this stands.
            m_currentPoint = QPoint(0, 0);
            // Without this, a second press with no release between would lose the first timer's id
            // and leave it running.
            stopRectangleTimer();
            m_rectTimerId = startTimer(10);
        }
        if (m_fishType > 0) {
            m_startPoint = pos;
            const QPoint inFrame = pos - m_mainFrame->pos();
            if (insideFrame(inFrame)) {
                m_pressTime = QDateTime::currentDateTime();
                // From here the start point is in frame coordinates, unlike the one for digital
                // zoom; the fisheye offsets on moving and releasing are measured from it.
                m_startPoint = inFrame;
                Q_EMIT sig_vrMouseEventType(0, inFrame.x(), inFrame.y(), 0);
            }
        }
    } else if (event->button() == Qt::RightButton) {
        Q_EMIT sig_rightBtnClick();
    }
    QWidget::mousePressEvent(event);
}

void QSubWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_mousePtz) {
        // Leaving the surface stops the camera at once. Both directions return to centre, so
        // coming back with the button still held starts a new movement.
        if (pos.x() < 0 || pos.x() > 2 * m_centerX || pos.y() < 0 || pos.y() > 2 * m_centerY) {
            setCursor(Qt::ArrowCursor);
            Q_EMIT sig_sendPtzCommand(m_runningDirection, 1);
            m_runningDirection = DirCenter;
            m_currentDirection = DirCenter;
        } else {
            const int direction = directionOf(pos.x() - m_centerX, pos.y() - m_centerY, m_deadZoneX, m_deadZoneY);
            setPtzCursor(direction);
            m_currentDirection = direction;
            // The camera has to be stopped in the old direction before it starts in the new one.
            // Going from right to right-up sends (4, 1) and then (7, 0); going into the dead zone
            // sends only (4, 1). Staying in one direction sends nothing, and neither does staying
            // in the centre.
            if (!(m_currentDirection == m_runningDirection && m_runningDirection != DirCenter) && m_leftPressed) {
                if (m_runningDirection > 0)
                    Q_EMIT sig_sendPtzCommand(m_runningDirection, 1);
                m_runningDirection = m_currentDirection;
                if (m_currentDirection > 0) {
                    Q_EMIT sig_sendPtzCommand(m_currentDirection, 0);
                    m_runningDirection = m_currentDirection;
                }
            }
        }
    } else if (m_leftPressed) {
        if (m_digitalZoom) {
            // The pointer can leave the surface while the button is held; the rectangle then stops
            // at the edge.
            m_currentPoint = QPoint(std::clamp(pos.x(), 0, 2 * m_centerX), std::clamp(pos.y(), 0, 2 * m_centerY));
        } else if (m_fishType > 0) {
            const QPoint inFrame = pos - m_mainFrame->pos();
            if (insideFrame(inFrame)) {
                Q_EMIT sig_vrMouseEventType(2, inFrame.x(), inFrame.y(), 0);
            } else {
                const qint64 held = QDateTime::currentDateTime().msecsTo(m_pressTime);
                Q_EMIT sig_vrMouseEventType(
                    3, inFrame.x() - m_startPoint.x(), inFrame.y() - m_startPoint.y(), static_cast<int>(held));
            }
        } else if (m_hasVideo && (event->buttons() & Qt::LeftButton)
            && (pos - m_dragStartPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // Reached only when PTZ, digital zoom and fisheye are all off, since each of them uses
            // the same drag for itself.
            Q_EMIT sig_startDrag();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void QSubWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_rectTimerId || m_rectTimerId == 0) {
        QFrame::timerEvent(event);
        return;
    }
    // Both points are mapped at each tick, so the rectangle is sent again even while the pointer
    // rests.
    if (m_leftPressed && m_currentPoint.x() > 0 && m_currentPoint.y() > 0) {
        Q_EMIT sig_RectanglePoint(
            m_frameHandle, m_mainFrame->mapFrom(this, m_startPoint), m_mainFrame->mapFrom(this, m_currentPoint));
    }
}

void QSubWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        // Done before the branches, because a rejected zoom selection returns early.
        stopRectangleTimer();
        if (m_mousePtz) {
            Q_EMIT sig_sendPtzCommand(m_runningDirection, 1);
            m_runningDirection = DirCenter;
        }
        if (m_digitalZoom) {
            const QPoint p1 = m_mainFrame->mapFrom(this, m_startPoint);
            const QPoint p2 = m_mainFrame->mapFrom(this, m_currentPoint);
            const int fw = m_mainFrame->width();
            const int fh = m_mainFrame->height();
            auto outside = [fw, fh](const QPoint &p) { return p.x() < 0 || p.x() > fw || p.y() < 0 || p.y() > fh; };
            // Refuses a drag that never moved, one under 5 pixels both ways, and one with a corner
            // off the frame. A drag of 3 by 200 still passes, and corners exactly on the frame's
            // width or height count as inside. Returning here also skips the fisheye part and the
            // base handler.
            if (m_currentPoint == QPoint(0, 0) || (std::abs(p1.x() - p2.x()) < 5 && std::abs(p1.y() - p2.y()) < 5)
                || outside(p1) || outside(p2))
                return;
            Q_EMIT sig_selectRegion(m_frameHandle, p1, p2, fw, fh);
            m_startPoint = QPoint(0, 0);
            m_currentPoint = QPoint(0, 0);
            // Two equal points make a rectangle of no size, sent after the selection to end the
            // rubber band.
            const QPoint origin = m_mainFrame->mapFrom(this, QPoint(0, 0));
            Q_EMIT sig_RectanglePoint(m_frameHandle, origin, origin);
        }
        if (m_fishType > 0) {
            const QPoint inFrame = pos - m_mainFrame->pos();
            if (insideFrame(inFrame)) {
                // The drag total goes out before the release itself. A press at (100, 80) let go
                // at (140, 60) after 200 ms gives type 3 with 40, -20 and 200, then type 1 with
                // 140 and 60.
                const qint64 held = m_pressTime.msecsTo(QDateTime::currentDateTime());
                Q_EMIT sig_vrMouseEventType(
                    3, inFrame.x() - m_startPoint.x(), inFrame.y() - m_startPoint.y(), static_cast<int>(held));
                Q_EMIT sig_vrMouseEventType(1, inFrame.x(), inFrame.y(), 0);
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT DoubleClickVideoWidget(m_position);
    QWidget::mouseDoubleClickEvent(event);
}

void QSubWidget::wheelEvent(QWheelEvent *event)
{
    if (m_fishType > 0) {
        const QPoint inFrame = event->position().toPoint() - m_mainFrame->pos();
        if (insideFrame(inFrame))
            Q_EMIT sig_vrMouseEventType(4, inFrame.x(), inFrame.y(), event->angleDelta().y());
    }
    // Accepted even without fisheye or outside the frame, so the wheel does not go on to the
    // parent.
    event->accept();
}

// ---- Zoom slider ----

bool QSubWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_slider && watched == m_slider) {
        bool report = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_slider->setPressed(true);
                // Makes a click jump straight to the value under the pointer. The event is not
                // consumed, so the slider still handles the press itself.
                m_slider->setValue(QStyle::sliderValueFromPosition(m_slider->minimum(), m_slider->maximum(),
                    mouse->position().toPoint().x(), m_slider->width(), false));
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            report = true;
            break;
        case QEvent::Wheel:
            // The slider takes the wheel step after this filter: report the value it ends with.
            m_slider->setPressed(false);
            // With the surface as context, the queued call is dropped if the surface is destroyed
            // first. The slider is checked again when the call runs.
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    if (m_slider)
                        Q_EMIT sig_SetScaleTwoLensTimes(static_cast<float>(m_slider->value() / 10.0));
                },
                Qt::QueuedConnection);
            break;
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            report = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
            break;
        }
        default:
            break;
        }
        if (report) {
            m_slider->setPressed(false);
            // The slider counts in tenths: a value of 25 is reported as 2.5.
            Q_EMIT sig_SetScaleTwoLensTimes(static_cast<float>(m_slider->value() / 10.0));
        }
    }
    return QFrame::eventFilter(watched, event);
}

void QSubWidget::showScaleSlider(bool show)
{
    if (show) {
        // The slider belongs to live view only. Hiding it works in every mode.
        if (m_mode != 0)
            return;
        if (!m_slider) {
            m_slider = new CScaleSlider(this);
            m_slider->installEventFilter(this);
            connect(m_slider, &CScaleSlider::sendValue, this, &QSubWidget::onScaleSliderValueChanged);
        }
        m_slider->show();
        m_slider->raise();
        updateScaleSliderPos();
    } else if (m_slider) {
        m_slider->hide();
    }
}

void QSubWidget::setScaleSliderValue(float value)
{
    // Before the slider has first been shown the value is dropped, not kept for later.
    if (!m_slider)
        return;
    // Tenths, with the rest cut off: 2.56 becomes 25.
    const int v = static_cast<int>(value * 10);
    if (v != m_slider->value())
        m_slider->setValue(v);
}

void QSubWidget::updateScaleSliderPos()
{
    if (!m_slider)
        return;
    const int w = width();
    const int h = height();
    const int width = sliderWidth(w);
    m_slider->resize(width, scaledPixels(60));
    // The slider is 60 high and starts 80 above the lower edge, which leaves 20 scaled pixels
    // below it.
    m_slider->move((w - width) / 2, h - scaledPixels(80));
}

// ---- Fisheye ----

void QSubWidget::onSetVRFishType(int type, int mount, int shape)
{
    // Type 0 means no fisheye. Clearing the stored type also ends the fisheye mouse handling.
    if (type == 0) {
        deleteFisheyeControls();
        m_fishType = 0;
        return;
    }
    if (!m_vrButton && type != m_fishType) {
        m_vrButton = new QToolButton(this);
        const int side = scaledPixels(20);
        m_vrButton->setFixedSize(side, side);
        m_vrButton->setFocusPolicy(Qt::TabFocus);
        m_vrButton->setToolTip(tr("VR Tools"));
        m_vrButton->setAutoFillBackground(true);
        m_vrButton->setObjectName(QStringLiteral("VRTool"));
        const QString folder = skinPath() + QStringLiteral("/icons");
        // Set on the surface rather than the button; the object name given above limits these
        // rules to that button.
        setStyleSheet(QStringLiteral(
            "QToolButton#VRTool{border:0px;background: "
            "transparent;background-color:rgba(0,0,0,200);border-image:url(%1/"
            "Faskel/VR_Tool_Normal.png)}QToolButton#VRTool:hover{border:0px;background: "
            "transparent;background-color:rgba(0,0,0,200);border-image:url(%1/Faskel/"
            "VR_Tool_Select.png)}QToolButton#VRTool:press{border:0px;background: "
            "transparent;background-color:rgba(0,0,0,200);border-image:url(%1/Faskel/"
            "VR_Tool_Select.png)}QToolButton#VRTool:checked{border:0px;background: "
            "transparent;background-color:rgba(0,0,0,200);border-image:url(%1/Faskel/VR_Tool_Select.png);}")
                          .arg(folder));
        m_vrButton->setCheckable(true);
        m_vrButton->setChecked(false);
        positionFisheyeControls();
        m_vrButton->show();
        connect(m_vrButton, &QToolButton::clicked, this, &QSubWidget::onBtnVRTool);
    }
    // A window reused for a camera of another type needs that type's shapes.
    if (m_vrTool && m_vrTool->fishType() != type) {
        delete m_vrTool;
        m_vrTool = nullptr;
    }
    if (!m_vrTool) {
        m_vrTool = new CVRToolWidget(type, mount, shape, this);
        connect(m_vrTool, &CVRToolWidget::sig_setVRMountAndShapeType, m_mainFrame,
            &CVideoFrame::sig_setVRMountAndShapeType);
        m_fishType = type;
        // Needs both controls to exist, and has to run before placing them, since the tool is
        // aligned by its height.
        sizeFisheyeControls();
        positionFisheyeControls();
        m_vrTool->hide();
        if (m_vrButton)
            m_vrButton->setChecked(false);
    } else {
        // A tool of the same type is kept, and it stays open or closed as the user left it.
        m_vrTool->setMountAndShape(mount, shape);
    }
    m_fishType = type;
}

void QSubWidget::deleteFisheyeControls()
{
    delete m_vrButton;
    // The sizing, placing and click code take a null pointer to mean that the control does not
    // exist, so neither may be left dangling.
    m_vrButton = nullptr;
    delete m_vrTool;
    m_vrTool = nullptr;
}

void QSubWidget::onBtnVRTool(bool checked)
{
    if (!m_vrTool)
        return;
    if (checked) {
        // The frame may have moved while the tool was hidden, so it is placed again before it
        // shows.
        positionFisheyeControls();
        m_vrTool->show();
        m_vrTool->raise();
    } else {
        m_vrTool->hide();
    }
}

void QSubWidget::sizeFisheyeControls()
{
    if (!m_vrButton || !m_vrTool)
        return;
    const bool twoRows = m_vrTool->layoutKind() == 1;
    int side = 0;
    int toolHeight = 0;
    // On frames narrower than 240 scaled pixels everything is halved. A two-row tool is twice as
    // high as the button, a one-row tool just as high.
    if (m_mainFrame->width() < scaledPixels(240)) {
        side = scaledPixels(10);
        m_vrTool->setSmall(1);
        toolHeight = scaledPixels(twoRows ? 20 : 10);
    } else {
        side = scaledPixels(20);
        m_vrTool->setSmall(0);
        toolHeight = scaledPixels(twoRows ? 40 : 20);
    }
    m_vrButton->setFixedSize(side, side);
    m_vrTool->resize(m_vrTool->sizeHint().width(), toolHeight);
    if (m_vrTool->isVisible()) {
        m_vrTool->hide();
        m_vrTool->show();
    }
}

void QSubWidget::positionFisheyeControls()
{
    if (!m_vrButton)
        return;
    // Both are children of the surface: frame coordinates are theirs too.
    const QRect f = m_mainFrame->geometry();
    m_vrButton->hide();
    m_vrButton->move(f.x(), f.y() + f.height() - m_vrButton->height());
    m_vrButton->show();
    if (m_vrTool) {
        // The tool stands to the right of the button with their lower edges level. For a frame at
        // (0, 22) of 800 by 600, a 20 pixel button goes to (0, 602) and a tool 40 high to (20,
        // 582).
        m_vrTool->move(
            m_vrButton->x() + m_vrButton->width(), m_vrButton->y() + m_vrButton->height() - m_vrTool->height());
        m_vrTool->update();
    }
}
