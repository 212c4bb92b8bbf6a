/*
 * Converts the area record to label pixels, lets the mouse change those pixels, and converts them
 * back on request. Loading fixes the label's height to the picture's proportions, then derives the
 * area, the in-line and finally the two boxes, which need the line. Hovering picks the figure
 * under the mouse and a press locks that choice; each later move is then checked against the
 * maximum plate box before it is applied. The record copy is the source for every rebuild, while
 * the pixel figures are what painting, hit testing and dragging share.
 */
#include "CLabelPlateArea.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcPlateArea, "vistrel.plate", QtInfoMsg)

namespace {

// Figures are fractions of the label's own width and height, so 4096 is the middle whatever the
// label's size.
constexpr double kUnits = 8192.0;
// Handles and corners hit within 2.5 pixels: whole pixels, so a squared distance of 6.
constexpr int kHitDistance2 = 6;

int squared(const QPoint &a, const QPoint &b)
{
    const int dx = a.x() - b.x();
    const int dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Borders included on all four sides.
bool within(const QPoint &p, int left, int top, int right, int bottom)
{
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

} // namespace

CLabelPlateArea::CLabelPlateArea(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
}

CLabelPlateArea::~CLabelPlateArea() = default;

// Truncates toward zero: on a 640 pixel wide label 100 gives 7.8, so pixel 7, and toRecordX turns
// 7 back into 89. A round trip can therefore end below the value it started from.
int CLabelPlateArea::toLabelX(int value) const
{
    return int(std::trunc(double(width()) * value / kUnits));
}

int CLabelPlateArea::toLabelY(int value) const
{
    return int(std::trunc(double(height()) * value / kUnits));
}

// The shift by 13 multiplies by 8192, in 64 bits so that it cannot overflow. Pixel 320 of 640
// gives 4096; a label without width gives 0 instead of a division by zero.
int CLabelPlateArea::toRecordX(int pixels) const
{
    return width() > 0 ? int(std::trunc(double(int64_t(pixels) << 13) / width())) : 0;
}

int CLabelPlateArea::toRecordY(int pixels) const
{
    return height() > 0 ? int(std::trunc(double(int64_t(pixels) << 13) / height())) : 0;
}

// Plate widths count pixels of the 1280 wide reference, not 1/8192 units, and a box is a third as
// high as it is wide. On a 640 pixel wide label a width of 320 gives 160 by 53.
QSize CLabelPlateArea::boxSize(int plateWidth) const
{
    const double w = double(plateWidth) * width() / m_reference.width();
    return QSize(int(std::trunc(w)), int(std::trunc(w / 3)));
}

void CLabelPlateArea::loadAreaAndPicture(const void *record, const QString &picturePath)
{
    if (!record)
        return;
    // The record must be copied before the label is resized below, because resizeEvent rebuilds
    // the figures from this copy.
    std::memcpy(&m_record, record, sizeof m_record);
    m_picturePath = picturePath;
    QPixmap picture;
    // The width check also guards the division that follows.
    m_hasPicture = !picturePath.isEmpty() && picture.load(picturePath) && picture.width() > 0;
    if (m_hasPicture) {
        const int w = width();
        // The width stays and the height follows the picture: 1280 by 720 on a 640 wide label
        // gives 360. The vertical figures depend on this height, so they are worked out only
        // afterwards.
        setFixedSize(w, int(double(picture.height()) / picture.width() * w));
        m_picture = picture;
    } else {
        m_picture = QPixmap();
    }
    m_maxSize = boxSize(m_record.MaxPlateWidth);
    m_minSize = boxSize(m_record.MinPlateWidth);
    figuresFromRecord();
    placeBoxes();
    update();
}

void CLabelPlateArea::figuresFromRecord()
{
    m_areaTopLeft = QPoint(toLabelX(m_record.Area[0]), toLabelY(m_record.Area[1]));
    // The last two area values are a width and a height, unlike those of the in-line, which are a
    // second point. With 2048 and 4096 on a 640 wide label the left side is at 160 and the right
    // at 160 + 320 = 480.
    m_areaBottomRight = m_areaTopLeft + QPoint(toLabelX(m_record.Area[2]), toLabelY(m_record.Area[3]));
    m_lineFirst = QPoint(toLabelX(m_record.InLine[0]), toLabelY(m_record.InLine[1]));
    m_lineSecond = QPoint(toLabelX(m_record.InLine[2]), toLabelY(m_record.InLine[3]));
}

void CLabelPlateArea::storeAreaToRecord(void *record)
{
    if (!record || !m_hasPicture)
        return;
    // The label's own copy is updated first, so a later resize rebuilds the stored edits and not
    // the figures as loaded.
    m_record.Area[0] = toRecordX(m_areaTopLeft.x());
    m_record.Area[1] = toRecordY(m_areaTopLeft.y());
    m_record.Area[2] = toRecordX(m_areaBottomRight.x() - m_areaTopLeft.x());
    m_record.Area[3] = toRecordY(m_areaBottomRight.y() - m_areaTopLeft.y());
    m_record.InLine[0] = toRecordX(m_lineFirst.x());
    m_record.InLine[1] = toRecordY(m_lineFirst.y());
    m_record.InLine[2] = toRecordX(m_lineSecond.x());
    m_record.InLine[3] = toRecordY(m_lineSecond.y());
    constexpr size_t from = offsetof(Tesra_LPRAreaCfg, InLine);
    constexpr size_t to = offsetof(Tesra_LPRAreaCfg, Reserved48);
    std::memcpy(static_cast<char *>(record) + from, reinterpret_cast<const char *>(&m_record) + from, to - from);
}

// Changes only the boxes on screen and the limits that dragStep takes from the maximum box; the
// widths in the label's record copy stay as loaded.
void CLabelPlateArea::onSetMaxOrMinPlateSize(int maximum, int minimum)
{
    m_maxSize = boxSize(maximum);
    m_minSize = boxSize(minimum);
    placeBoxes();
    update();
}

void CLabelPlateArea::placeBoxes()
{
    // Both boxes stand on the line and reach upwards from it. A line from 100 to 500 at height 300
    // with a box of 160 by 53 puts the box at 220 to 380 across and 247 to 300 down. Call this
    // after any change of the line or of a box size.
    const int mid = m_lineFirst.x() + (m_lineSecond.x() - m_lineFirst.x()) / 2;
    const int base = m_lineFirst.y();
    m_maxTopLeft = QPoint(mid - m_maxSize.width() / 2, base - m_maxSize.height());
    m_maxBottomRight = QPoint(m_maxTopLeft.x() + m_maxSize.width(), base);
    m_minTopLeft = QPoint(mid - m_minSize.width() / 2, base - m_minSize.height());
    m_minBottomRight = QPoint(m_minTopLeft.x() + m_minSize.width(), base);
}

int CLabelPlateArea::hitTest(const QPoint &p) const
{
    if (!m_hasPicture)
        return HitNone;
    // The in-line is tested first because dragging a side puts the line's end on that side, where
    // the side's own band would otherwise take the hit. An offset of 2 and 1 pixels hits a handle
    // (5), 2 and 2 misses it (8).
    if (squared(p, m_lineFirst) <= kHitDistance2 || squared(p, m_lineSecond) <= kHitDistance2
        || within(p, m_lineFirst.x(), m_lineFirst.y() - 1, m_lineSecond.x(), m_lineFirst.y() + 2))
        return HitInLine;
    const QPoint tl = m_areaTopLeft;
    const QPoint br = m_areaBottomRight;
    // Corners go before sides, since the bands of the sides include the corners.
    if (squared(p, tl) <= kHitDistance2)
        return HitTopLeft;
    if (squared(p, br) <= kHitDistance2)
        return HitBottomRight;
    if (squared(p, QPoint(tl.x(), br.y())) <= kHitDistance2)
        return HitBottomLeft;
    if (squared(p, QPoint(br.x(), tl.y())) <= kHitDistance2)
        return HitTopRight;
    if (within(p, tl.x() - 1, tl.y(), tl.x() + 2, br.y()))
        return HitLeft;
    if (within(p, br.x() - 1, tl.y(), br.x() + 2, br.y()))
        return HitRight;
    if (within(p, tl.x(), tl.y() - 1, br.x(), tl.y() + 2))
        return HitTop;
    if (within(p, tl.x(), br.y() - 1, br.x(), br.y() + 2))
        return HitBottom;
    return HitNone;
}

// Applies the movement since the last accepted position. A refused step returns before m_lastDrag
// is updated, so the distance adds up and the edge meets the mouse again once the position is
// allowed.
void CLabelPlateArea::dragStep(const QPoint &p)
{
    const int dx = p.x() - m_lastDrag.x();
    const int dy = p.y() - m_lastDrag.y();
    const int left = m_areaTopLeft.x();
    const int top = m_areaTopLeft.y();
    const int right = m_areaBottomRight.x();
    const int bottom = m_areaBottomRight.y();
    const int maxW = m_maxSize.width();
    const int maxH = m_maxSize.height();
    const int boxTop = m_maxTopLeft.y();
    // The area must stay larger than the maximum box. With the left side at 100 and a box 160
    // wide, the right side may come down to 261 but not to 260. The top must also stay above the
    // box standing on the line.
    const bool leftRefused = right - (left + dx) <= maxW;
    const bool rightRefused = (right + dx) - left <= maxW;
    const bool topRefused = bottom - (top + dy) <= maxH || top + dy >= boxTop;
    const bool bottomRefused = (bottom + dy) - top <= maxH;

    bool moveLeft = false, moveRight = false, moveTop = false, moveBottom = false;
    switch (m_hit) {
    case HitLeft:
        if (leftRefused)
            return;
        moveLeft = true;
        break;
    case HitRight:
        if (rightRefused)
            return;
        moveRight = true;
        break;
    case HitTop:
        if (topRefused)
            return;
        moveTop = true;
        break;
    case HitBottom:
        if (bottomRefused)
            return;
        moveBottom = true;
        break;
    case HitTopLeft:
        // A corner moves only when both of its sides may; it does not slide along one of them.
        if (leftRefused || topRefused)
            return;
        moveLeft = moveTop = true;
        break;
    case HitBottomLeft:
        if (leftRefused || bottomRefused)
            return;
        moveLeft = moveBottom = true;
        break;
    case HitTopRight:
        if (rightRefused || topRefused)
            return;
        moveRight = moveTop = true;
        break;
    case HitBottomRight:
        if (rightRefused || bottomRefused)
            return;
        moveRight = moveBottom = true;
        break;
    case HitInLine: {
        // Only the vertical movement counts. With the area from 100 to 300 and a box 53 high, the
        // line may stand at 154 to 299, so the box fits below the top.
        const int y = m_lineFirst.y() + dy;
        if (top >= y - maxH || bottom <= y)
            return;
        m_lineFirst.setY(y);
        m_lineSecond.setY(y);
        placeBoxes();
        qCDebug(lcPlateArea) << "Mouse Move PlateMoveDirection_InLine" << m_lineFirst.x() << m_lineFirst.y()
                             << m_lineSecond.x() << m_lineSecond.y();
        break;
    }
    default:
        return;
    }
    // The line's end moves with its side so that the line keeps spanning the area; that shifts its
    // middle, which is why the boxes are placed again below.
    if (moveLeft) {
        m_areaTopLeft.setX(left + dx);
        m_lineFirst.setX(left + dx);
    }
    if (moveRight) {
        m_areaBottomRight.setX(right + dx);
        m_lineSecond.setX(right + dx);
    }
    if (moveTop)
        m_areaTopLeft.setY(top + dy);
    if (moveBottom)
        m_areaBottomRight.setY(bottom + dy);
    if (moveLeft || moveRight)
        placeBoxes();
    m_lastDrag = p;
}

void CLabelPlateArea::timerEvent(QTimerEvent *event)
{
    QLabel::timerEvent(event);
}

void CLabelPlateArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    qCDebug(lcPlateArea) << "mouseMoveEvent 1" << p.x() << p.y();
    m_lastDrag = p;
    // The press relies on the hit code of the last hover move, which mouse tracking delivers
    // without a button held.
    if (m_hit > HitNone) {
        m_dragging = true;
        m_curDrag = QPoint(0, 0);
    }
}

void CLabelPlateArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_curDrag = QPoint(0, 0);
        m_lastDrag = QPoint(0, 0);
        m_dragging = false;
    }
    QLabel::mouseReleaseEvent(event);
}

void CLabelPlateArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_dragging && m_hit > HitNone) {
        // Positions within two pixels of the border are skipped without ending the drag.
        if (p.x() < 2 || p.x() > width() - 2 || p.y() < 2 || p.y() > height() - 2)
            return;
        m_curDrag = p;
        dragStep(p);
        update();
        QLabel::mouseMoveEvent(event);
        return;
    }
    // The hit code is renewed only between drags, so passing over another handle does not switch
    // the figure being dragged.
    if (!m_dragging) {
        m_hit = hitTest(p);
        // Indexed by hit code; code 1 is not in use and has an arrow to keep the positions right.
        // A new hit code needs an entry here.
        static const Qt::CursorShape shapes[] = { Qt::ArrowCursor, Qt::ArrowCursor, Qt::SizeHorCursor,
            Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
            Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::OpenHandCursor };
        const Qt::CursorShape shape = shapes[m_hit];
        if (cursor().shape() != shape)
            setCursor(shape);
    }
    QLabel::mouseMoveEvent(event);
}

void CLabelPlateArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_hasPicture)
        return;
    qCDebug(lcPlateArea) << "Painter Line " << m_lineFirst.x() << m_lineFirst.y() << m_lineSecond.x()
                         << m_lineSecond.y();
    painter.drawPixmap(rect(), m_picture);
    auto pen
        = [](const QColor &colour, Qt::PenStyle style) { return QPen(colour, 1, style, Qt::SquareCap, Qt::BevelJoin); };
    const QColor red(255, 0, 0);
    const QColor yellow(255, 240, 0);
    const QColor blue(0, 0, 255);
    painter.setPen(pen(red, Qt::SolidLine));
    // With a one pixel pen drawRect puts the far lines at left + width and top + height, so the
    // plain difference of the corners lands them on the bottom right point.
    painter.drawRect(QRect(
        m_areaTopLeft, QSize(m_areaBottomRight.x() - m_areaTopLeft.x(), m_areaBottomRight.y() - m_areaTopLeft.y())));
    painter.setPen(pen(yellow, Qt::DashLine));
    painter.drawLine(m_lineFirst, m_lineSecond);
    painter.setPen(pen(blue, Qt::SolidLine));
    painter.drawRect(
        QRect(m_maxTopLeft, QSize(m_maxBottomRight.x() - m_maxTopLeft.x(), m_maxBottomRight.y() - m_maxTopLeft.y())));
    painter.drawRect(
        QRect(m_minTopLeft, QSize(m_minBottomRight.x() - m_minTopLeft.x(), m_minBottomRight.y() - m_minTopLeft.y())));
    // The handles come last because they leave a brush set, and a rectangle drawn after them would
    // be filled and cover the picture.
    auto handle = [&](const QPoint &p, const QColor &colour) {
        painter.setPen(pen(colour, Qt::SolidLine));
        painter.setBrush(colour);
        painter.drawEllipse(QRect(p.x() - 2, p.y() - 2, 5, 5));
    };
    handle(m_areaTopLeft, red);
    handle(QPoint(m_areaTopLeft.x(), m_areaBottomRight.y()), red);
    handle(QPoint(m_areaBottomRight.x(), m_areaTopLeft.y()), red);
    handle(m_areaBottomRight, red);
    handle(m_lineFirst, yellow);
    handle(m_lineSecond, yellow);
}

void CLabelPlateArea::resizeEvent(QResizeEvent *event)
{
    // Pixel figures hold for one label size only, so they are derived again from the record copy.
    figuresFromRecord();
    update();
    QLabel::resizeEvent(event);
}

void CLabelPlateArea::showEvent(QShowEvent *) { }
