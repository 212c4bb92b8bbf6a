/*
 * Converts shape points between normalised units and label pixels, and lets the mouse drag them
 * over a cached picture. A derived label calls takePicture() first, then sets the count and loads
 * the points, since the conversion needs the picture rectangle. Presses choose a point or the
 * whole shape, moves mark the touched points, and storeMovedPoints() writes back just those.
 * Derived labels supply the hit test and the drawing, and can extend setPoint() to keep other
 * geometry in step.
 */
#include "CRuleShapeLabel.h"

#include "AnalysisRuleLayout.h"
#include "core/CMainIni.h"
#include "devconfig/kit/ConfigCaptureBook.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace analysis_layout;

CRuleShapeLabel::CRuleShapeLabel(QWidget *parent)
    : QLabel(parent)
{ }

CRuleShapeLabel::~CRuleShapeLabel()
{
    if (!m_path.isEmpty())
        ConfigCaptureBook::removeOwnCapture(m_path);
}

// Example: pixel 400 of 800 becomes 400 x 8192 / 800 = 4096.
int16_t CRuleShapeLabel::toUnit(double pixel, int size)
{
    if (size <= 0)
        return 0;
    return int16_t(std::trunc(pixel * kUnit / size));
}

int CRuleShapeLabel::distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    auto length = [](const QPointF &u, const QPointF &v) {
        const double dx = std::trunc(u.x() - v.x());
        const double dy = std::trunc(u.y() - v.y());
        return std::sqrt(dx * dx + dy * dy);
    };
    const double pa = length(p, a);
    const double pb = length(p, b);
    const double ab = length(a, b);
    // By Pythagoras the angle at b is obtuse, so p lies beyond that end and the end itself is
    // nearest. The next test does the same for a.
    if (pb < pa && ab * ab + pb * pb < pa * pa)
        return int(std::trunc(pb));
    if (pb >= pa && ab * ab + pa * pa < pb * pb)
        return int(std::trunc(pa));
    // Level and upright segments are handled apart, because the slope below would be zero or
    // infinite.
    if (a.y() == b.y())
        return int(std::trunc(std::fabs(p.y() - a.y())));
    if (a.x() == b.x())
        return int(std::trunc(std::fabs(p.x() - a.x())));
    const double k = (b.y() - a.y()) / (b.x() - a.x());
    // The horizontal gap between p and the line, times the sine of the line's angle, is the
    // perpendicular distance. For a (0,0), b (100,100) and p (50,0) the gap is 50 and the result
    // is 35.
    return int(std::trunc(std::sin(std::fabs(std::atan(k))) * std::fabs(a.x() + (p.y() - a.y()) / k - p.x())));
}

bool CRuleShapeLabel::isInPictureRect(const QPointF &p) const
{
    // At scale 1 with an 800 pixel wide rectangle, x may run from -4 to 796.
    const double margin = 4 * CMainIni::getScale();
    const double x = p.x() + margin;
    const double y = p.y() + margin;
    return 0 <= x && x <= m_pictureRect.width() && 0 <= y && y <= m_pictureRect.height();
}

bool CRuleShapeLabel::takePicture(const QString &path, const QRect &pictureRect)
{
    if (path.isEmpty())
        return false;
    // The picture just given is loaded again; when its file is gone (the
    // label removed it at the previous call) the one in memory stays.
    QPixmap picture;
    if (picture.load(path)) {
        m_picture = picture;
        m_scaled = QPixmap();
    } else if (path != m_path || m_picture.isNull()) {
        return false;
    }
    // The old file goes only after the load above, because the new path may be the same file.
    if (!m_path.isEmpty())
        ConfigCaptureBook::removeOwnCapture(m_path);
    m_path = path;
    m_pictureRect = pictureRect;
    return true;
}

void CRuleShapeLabel::loadPoint(int index, const QPointF &pixel)
{
    setPoint(pixel, index);
    // Clearing the mark keeps a loaded point from being written back. Value 4100 on 800 pixels
    // loads as pixel 400, which would return as 4096.
    m_moved[size_t(index)] = false;
}

void CRuleShapeLabel::loadAreaPoint(int index, int16_t x, int16_t y)
{
    const double px = std::trunc(double(x) * m_pictureRect.width() / kUnit);
    const double py = std::trunc(double(y) * m_pictureRect.height() / kUnit);
    loadPoint(index, QPointF(px, py));
}

void CRuleShapeLabel::setCount(int count)
{
    // The device may send any count: the label has eight slots.
    m_count = count < 0 ? 0 : (count > kMaxPoints ? kMaxPoints : count);
    m_moved.fill(false);
}

void CRuleShapeLabel::clearPoints()
{
    m_points.fill(QPointF());
    // An empty rectangle contains no point, so cleared corners cannot be grabbed.
    m_grab.fill(QRectF());
}

void CRuleShapeLabel::storeMovedPoints(char *data, int at) const
{
    for (int i = 0; i < m_count; ++i) {
        if (!m_moved[size_t(i)])
            continue;
        RecordFields::writeI16(data, at + pointX(i), toUnit(m_points[size_t(i)].x(), m_pictureRect.width()));
        RecordFields::writeI16(data, at + pointY(i), toUnit(m_points[size_t(i)].y(), m_pictureRect.height()));
    }
}

void CRuleShapeLabel::setPoint(const QPointF &p, int index)
{
    m_points[size_t(index)] = p;
    m_grab[size_t(index)] = QRectF(p.x() - 15, p.y() - 15, 30, 30);
}

void CRuleShapeLabel::movePoint(const QPointF &p, int index)
{
    m_moved[size_t(index)] = true;
    setPoint(p, index);
}

void CRuleShapeLabel::resizeEvent(QResizeEvent *event)
{
    m_scaled = QPixmap();
    QLabel::resizeEvent(event);
}

void CRuleShapeLabel::paintEvent(QPaintEvent *event)
{
    if (!m_path.isEmpty()) {
        // The painter ends with this block, before QLabel::paintEvent() paints on the same widget.
        QPainter painter(this);
        if (!m_picture.isNull()) {
            if (m_scaled.isNull() || m_scaled.size() != size())
                m_scaled = m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawPixmap(0, 0, m_scaled);
        }
        painter.setPen(QPen(QBrush(Qt::blue), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        paintShape(painter);
        m_dragOrigin = m_lastMouse;
    }
    QLabel::paintEvent(event);
}

void CRuleShapeLabel::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    for (int i = 0; i < m_count; ++i) {
        // There is no break: where grab squares overlap, the highest index wins. A press may also
        // start a shape move, but mouseMoveEvent() tries the point first.
        if (m_grab[size_t(i)].contains(p)) {
            m_pointMove = true;
            m_grabbed = i;
        }
    }
    if (hitShape(p)) {
        m_shapeMove = true;
        m_dragOrigin = p;
    }
    QLabel::mousePressEvent(event);
    // Presses on the picture draw; they never move the dialog.
    event->accept();
}

void CRuleShapeLabel::mouseMoveEvent(QMouseEvent *event)
{
    const double s = CMainIni::getScale();
    QPointF c = event->position();
    // Positions outside the label are pulled back to 4 scaled pixels from the edge: at scale 1, x
    // = 805 becomes 796, which an 800 pixel wide rectangle still accepts.
    if (c.x() < 0)
        c.setX(4 * s);
    if (c.y() < 0)
        c.setY(4 * s);
    if (c.x() > 800 * s)
        c.setX(796 * s);
    if (c.y() > 450 * s)
        c.setY(446 * s);
    m_lastMouse = c;

    if (m_grabbed >= 0 && m_pointMove) {
        if (!isInPictureRect(c)) {
            // The point takes the spot; its square and arrows stay behind.
            m_points[size_t(m_grabbed)] = c;
            // Marked here by hand because movePoint() is bypassed, so the new spot is still
            // written back. The grab stays active, and the next move inside the rectangle goes
            // through movePoint() again.
            m_moved[size_t(m_grabbed)] = true;
            m_shapeMove = false;
            event->accept();
            return;
        }
        movePoint(c, m_grabbed);
        update();
    } else if (m_shapeMove) {
        const QPointF delta = c - m_dragOrigin;
        for (int i = 0; i < m_count; ++i) {
            const QPointF t = m_points[size_t(i)] + delta;
            if (!isInPictureRect(t)) {
                m_shapeMove = false;
                event->accept();
                return;
            }
            movePoint(t, i);
        }
        // Each move adds only the distance since the previous one, so the origin has to follow the
        // mouse.
        m_dragOrigin = c;
        update();
    }
    QLabel::mouseMoveEvent(event);
    event->accept();
}

void CRuleShapeLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pointMove = false;
        m_shapeMove = false;
    }
    // The moved marks outlive the drag; storeMovedPoints() depends on them later.
    m_grabbed = -1;
    QLabel::mouseReleaseEvent(event);
    event->accept();
}
