/*
 * Lets the operator drag a rectangle over a picture and keeps it in m_area as four scaled
 * integers; the pixel corners are worked out from these again on each picture load, and on a
 * resize while a picture is shown. Mouse events on the picture label arrive through eventFilter,
 * are held in dialog coordinates during the drag, and are turned into label pixels for drawing and
 * storing. A finished drag writes m_area at once, so closing the dialog has nothing left to save.
 * Pictures load only while the dialog is visible; a path handed in earlier waits for showEvent.
 */
#include "CFaceDetectSelectAreaConfig.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A stored 8192 stands for the label's full width or height, so 4096 is half of it whatever size
// the picture has.
constexpr int kFull = 8192;
// In pixels. A drag is dropped only when it stays below this on both axes, so one of 40 by 2 still
// counts.
constexpr int kMinDrag = 5;

// The index runs from 0 to 3. memcpy is used because a char array need not be aligned for int32_t
// and must not be read through a cast pointer.
int32_t areaValue(const std::array<char, CFaceDetectSelectAreaConfig::kAreaSize> &area, int index)
{
    int32_t value = 0;
    std::memcpy(&value, area.data() + 4 * index, sizeof value);
    return value;
}

// The conversion cuts toward zero: 1152.18 is stored as 1152 and -576.09 as -576.
void setAreaValue(std::array<char, CFaceDetectSelectAreaConfig::kAreaSize> &area, int index, double value)
{
    const auto stored = int32_t(value);
    std::memcpy(area.data() + 4 * index, &stored, sizeof stored);
}

} // namespace

// The picture with the rectangle painted over it; repainted only when the
// picture or the rectangle changes.
class CFaceAreaLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setRectangle(const QPoint &p1, const QPoint &p2)
    {
        if (p1 == m_p1 && p2 == m_p2)
            return;
        m_p1 = p1;
        m_p2 = p2;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        // Equal corners mean that there is no rectangle; loadPicture passes two null points to get
        // this state.
        if (m_p1 == m_p2 || pixmap().isNull())
            return;
        QPainter painter(this);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        // The sides run from corner to corner, so the drag may have started at any of the four.
        painter.drawLine(m_p1.x(), m_p1.y(), m_p1.x(), m_p2.y());
        painter.drawLine(m_p1.x(), m_p2.y(), m_p2.x(), m_p2.y());
        painter.drawLine(m_p2.x(), m_p2.y(), m_p2.x(), m_p1.y());
        painter.drawLine(m_p2.x(), m_p1.y(), m_p1.x(), m_p1.y());
    }

private:
    QPoint m_p1;
    QPoint m_p2;
};

CFaceDetectSelectAreaConfig::CFaceDetectSelectAreaConfig(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CFaceDetectSelectAreaConfig"));
    setWindowTitle(QStringLiteral("CFaceDetectSelectAreaConfig"));
    setTitleGradientHeight(65);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(0, 40, 0, 10);
    m_label = new CFaceAreaLabel(this);
    m_label->setObjectName(QStringLiteral("labelArea"));
    m_label->installEventFilter(this);
    grid->addWidget(m_label, 0, 0, 1, 4);
    grid->addItem(new QSpacerItem(238, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setMinimumSize(80, 30);
    grid->addWidget(m_ok, 1, 1);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 30);
    grid->addWidget(m_cancel, 1, 2);
    grid->addItem(new QSpacerItem(237, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    resize(711, 476);

    connect(m_ok, &QToolButton::clicked, this, &CFaceDetectSelectAreaConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFaceDetectSelectAreaConfig::onCancel);
}

CFaceDetectSelectAreaConfig::~CFaceDetectSelectAreaConfig() = default;

// While the dialog is hidden, loadPicture returns at once and only the path is kept for showEvent.
// The area is copied first, because loading places the rectangle from it.
void CFaceDetectSelectAreaConfig::setArea(const char *area, const QString &picturePath)
{
    if (area)
        std::memcpy(m_area.data(), area, kAreaSize);
    m_picturePath = picturePath;
    if (!picturePath.isEmpty())
        loadPicture(picturePath);
}

// The caller's buffer must hold kAreaSize bytes; a null pointer is ignored.
void CFaceDetectSelectAreaConfig::getArea(char *area) const
{
    if (area)
        std::memcpy(area, m_area.data(), kAreaSize);
}

QWidget *CFaceDetectSelectAreaConfig::pictureLabel() const
{
    return m_label;
}

void CFaceDetectSelectAreaConfig::onOK()
{
    accept();
}

void CFaceDetectSelectAreaConfig::onCancel()
{
    // The drawn area stays for the owner's next save, as with OK.
    accept();
}

void CFaceDetectSelectAreaConfig::loadPicture(const QString &path)
{
    if (!isVisible())
        return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // Nothing to show and nothing to measure the area against.
        m_label->clear();
        m_label->setRectangle(QPoint(), QPoint());
        return;
    }
    // The label keeps its width and takes its height from the picture's proportions: 711 pixels
    // wide with a 1920 by 1080 picture gives 399.94, cut to 399. The size is fixed before the
    // rectangle is placed, since placing measures the label.
    const int width = m_label->width();
    const int height = int(double(image.height()) / image.width() * width);
    m_label->setFixedSize(width, height);
    m_label->setPixmap(QPixmap::fromImage(image).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    placeRectangleFromArea();
}

// Scales the stored values to the label's present size. On a label 711 wide, x 2048 becomes 177
// and width 4096 becomes 355, so the right edge is at 532. Negative sizes put the second corner
// left of or above the first.
void CFaceDetectSelectAreaConfig::placeRectangleFromArea()
{
    const double w = m_label->width();
    const double h = m_label->height();
    const int x0 = int(w * areaValue(m_area, 0) / kFull);
    const int y0 = int(h * areaValue(m_area, 1) / kFull);
    const int dx = int(w * areaValue(m_area, 2) / kFull);
    const int dy = int(h * areaValue(m_area, 3) / kFull);
    m_topLeft = QPoint(x0, y0);
    m_bottomRight = QPoint(x0 + dx, y0 + dy);
    drawArea(m_topLeft, m_bottomRight);
}

void CFaceDetectSelectAreaConfig::drawArea(const QPoint &p1, const QPoint &p2)
{
    m_label->setRectangle(p1, p2);
}

QPoint CFaceDetectSelectAreaConfig::toLabel(const QPoint &dialogPos) const
{
    return dialogPos - m_label->pos();
}

// Handles presses, moves and releases on the picture and returns true for them, so the label does
// not see them; other events go to the base class.
bool CFaceDetectSelectAreaConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label)
        return CBoxDialog::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return CBoxDialog::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The label's own position is added because the drag is tracked in dialog coordinates; toLabel
    // takes it off again.
    const QPoint pos = mouse->position().toPoint() + m_label->pos();

    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || m_label->pixmap().isNull())
            return true;
        // A press while a drag stays open moves its anchor.
        m_press = pos;
        if (!m_dragging) {
            m_dragging = true;
            // A null m_current marks a drag that has not moved yet; the release below stores
            // nothing in that state.
            m_current = QPoint();
        }
        return true;
    }
    if (type == QEvent::MouseMove) {
        if (m_dragging) {
            // The limit is the dialog's size rounded down to an even number, not the picture's
            // edge.
            m_current = QPoint(qBound(0, pos.x(), width() / 2 * 2), qBound(0, pos.y(), height() / 2 * 2));
            if (m_current.x() > 0 && m_current.y() > 0)
                drawArea(toLabel(m_press), toLabel(m_current));
        }
        return true;
    }
    // Release.
    if (mouse->button() != Qt::LeftButton || !m_dragging || m_current.isNull())
        return true;
    const QPoint p1 = toLabel(m_press);
    const QPoint p2 = toLabel(m_current);
    // Returning here leaves m_dragging set, so the drag stays open and the next press only moves
    // its anchor.
    if (std::abs(p1.x() - p2.x()) < kMinDrag && std::abs(p1.y() - p2.y()) < kMinDrag)
        return true;
    const double w = m_label->width();
    const double h = m_label->height();
    // On a label of 711 by 399, a drag from (100, 50) to (50, 90) stores 1152, 1026, -576 and 821.
    // The sign of the size keeps the direction of the drag.
    setAreaValue(m_area, 0, p1.x() * double(kFull) / w);
    setAreaValue(m_area, 1, p1.y() * double(kFull) / h);
    setAreaValue(m_area, 2, (p2.x() - p1.x()) * double(kFull) / w);
    setAreaValue(m_area, 3, (p2.y() - p1.y()) * double(kFull) / h);
    m_topLeft = p1;
    m_bottomRight = p2;
    drawArea(p1, p2);
    m_press = QPoint();
    m_current = QPoint();
    m_dragging = false;
    return true;
}

// The corners are worked out again from the stored area rather than from the old pixels, so
// rounding does not build up over many resizes.
void CFaceDetectSelectAreaConfig::resizeEvent(QResizeEvent *event)
{
    if (!m_label->pixmap().isNull())
        placeRectangleFromArea();
    CBoxDialog::resizeEvent(event);
}

void CFaceDetectSelectAreaConfig::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    if (!m_picturePath.isEmpty())
        loadPicture(m_picturePath);
}
