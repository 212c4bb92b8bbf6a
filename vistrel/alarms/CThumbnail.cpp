/*
 * Keeps two factors, overview pixels per scene pixel, which setPixmap() derives and the other
 * methods use in both directions: translate() and updateItems() multiply by them, emitAt()
 * divides. scaled() sets the size of the view rectangle and translate() places it using that size,
 * so after a zoom change scaled() has to run before translate(). Both only store state and request
 * a repaint; paintEvent() does the drawing.
 */
#include "CThumbnail.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolButton>

CThumbnail::CThumbnail(QWidget *parent)
    : QWidget(parent)
{
    resetOverview();
}

// Corner 2 doubles as the rectangle's size: viewRect() and translate() read width and height from
// it.
void CThumbnail::setCorners(int rw, int rh)
{
    m_corners[0] = QPoint(0, 0);
    m_corners[1] = QPoint(rw, 0);
    m_corners[2] = QPoint(rw, rh);
    m_corners[3] = QPoint(0, rh);
}

QRect CThumbnail::viewRect() const
{
    return QRect(m_offset, QSize(m_corners[2].x(), m_corners[2].y()));
}

void CThumbnail::resetOverview()
{
    setFixedSize(15, 15);
    m_w = 200;
    m_h = 150;
    m_ratio = 1;
    m_xFactor = 1;
    m_yFactor = 1;
    setCorners(m_w, m_h);
    m_offset = QPoint(0, 0);
    m_dots.clear();
    if (!m_toggleButton) {
        m_toggleButton = new QToolButton(this);
        m_toggleButton->setCheckable(true);
        m_toggleButton->setFixedSize(15, 15);
        m_toggleButton->move(0, 0);
        m_toggleButton->setWindowOpacity(0.8);
        m_toggleButton->setStyleSheet(QStringLiteral("QToolButton{border:0px;background-image:url(:/images/"
                                                     "topleft.png)}QToolButton:checked{background-image:url(:/"
                                                     "images/bottomright.png)}"));
        connect(m_toggleButton, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
    // setChecked() does not emit clicked, so showHide() does not run here; the collapsed size was
    // already set above.
    m_toggleButton->setChecked(false);
}

void CThumbnail::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        m_picture = QPixmap();
        resetOverview();
        update();
        return;
    }
    // m_h is read here, so setHeightRatio() has to be called first. The factors come from the
    // unscaled size: a map 2000 pixels wide gives 200 / 2000 = 0.1.
    m_picture = pixmap.scaled(m_w, m_h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_xFactor = double(m_w) / pixmap.width();
    m_yFactor = double(m_h) / pixmap.height();
    update();
}

void CThumbnail::setHeightRatio(double ratio)
{
    m_h = int(m_w * ratio);
}

void CThumbnail::scaled(double zoom)
{
    if (m_picture.isNull())
        return;
    m_ratio = zoom;
    // Zoom 2 shows half of each side, so 200 x 150 gives 100 x 75. Below 1 the rectangle stays at
    // full size.
    if (zoom < 1)
        setCorners(m_w, m_h);
    else
        setCorners(int(m_w / zoom), int(m_h / zoom));
    update();
}

void CThumbnail::translate(int x, int y)
{
    if (m_ratio < 1 || m_picture.isNull()) {
        m_offset = QPoint(0, 0);
    } else {
        const int rw = m_corners[2].x();
        const int rh = m_corners[2].y();
        // The point becomes the rectangle's centre: x 1000 at factor 0.1 with rw 100 gives 100 -
        // 50 = 50.
        m_offset = QPoint(int(x * m_xFactor - rw / 2), int(y * m_yFactor - rh / 2));
    }
    update();
}

void CThumbnail::translate(QPoint pos)
{
    translate(pos.x(), pos.y());
}

void CThumbnail::showHide(bool show)
{
    if (show) {
        // The outline at full size runs through x = m_w and y = m_h, hence one more pixel each
        // way.
        setFixedSize(m_w + 1, m_h + 1);
    } else {
        setFixedSize(15, 15);
        hide();
        QWidget::show();
    }
}

void CThumbnail::updateItems(QMap<QString, QGraphicsWidget *> &items)
{
    m_dots.clear();
    for (QGraphicsWidget *item : std::as_const(items)) {
        const QPoint at = item->pos().toPoint();
        m_dots.append(QPoint(int(at.x() * m_xFactor), int(at.y() * m_yFactor)));
    }
    update();
}

void CThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    QSize area = parent->size();
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(parent))
        area = scroll->viewport()->size();
    // The viewport excludes the scroll bars, so the overview does not cover them.
    move(area.width() - width(), area.height() - height());
}

void CThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.save();
    painter.drawPixmap(QRect(0, 0, m_w, m_h), m_picture);
    painter.translate(m_offset);
    painter.setPen(QColor(Qt::green));
    painter.drawPolygon(m_corners, 4);
    painter.restore();
    QPen pen = painter.pen();
    pen.setWidth(3);
    pen.setColor(QColor(Qt::red));
    painter.setPen(pen);
    for (const QPoint &dot : std::as_const(m_dots))
        painter.drawEllipse(dot, 3, 3);
}

void CThumbnail::emitAt(const QPoint &pos)
{
    Q_EMIT translateto(QPoint(int(pos.x() / m_xFactor), int(pos.y() / m_yFactor)));
}

void CThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emitAt(event->position().toPoint());
}

void CThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() is NoButton; the held buttons are in buttons().
    if (event->buttons() & Qt::LeftButton)
        emitAt(event->position().toPoint());
}
