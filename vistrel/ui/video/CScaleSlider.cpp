/*
 * Draws a dotted track under a stock QSlider and keeps a text label beside the current position. A
 * value change or a resize runs onValueChanged, which works out the label's text and place from
 * the value and the present width. Painting lays the track down first and then lets QSlider draw
 * over it.
 */
#include "CScaleSlider.h"

#include "ui/ScaledPixels.h"

#include <QLabel>
#include <QPainter>

namespace {

const int kPositions = 70;

} // namespace

CScaleSlider::CScaleSlider(QWidget *parent)
    : QSlider(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("ScaleSlider"));
    setOrientation(Qt::Horizontal);
    setRange(0, kPositions);
    setSingleStep(1);
    setPageStep(1);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ScaleLabel"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->resize(scaledPixels(25), scaledPixels(20));
    m_label->show();
    connect(this, &QSlider::valueChanged, this, &CScaleSlider::onValueChanged);
    onValueChanged(value());
}

void CScaleSlider::onValueChanged(int value)
{
    // Position 25 reads (25 + 10) / 10 = "3.5". Below 35 the label sits right of the position,
    // from 35 on left of it: at 70 it starts 25 scaled pixels before the right edge, which is its
    // own width, so it still fits.
    int x = value * width() / kPositions;
    if (value < kPositions / 2)
        x += scaledPixels(5);
    else
        x -= scaledPixels(25);
    m_label->setText(QString::number((value + 10) / 10.0, 'f', 1));
    m_label->move(x, 0);
}

void CScaleSlider::resizeEvent(QResizeEvent *event)
{
    QSlider::resizeEvent(event);
    onValueChanged(value());
}

void CScaleSlider::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int cy = height() / 2;
        const int step = width() / kPositions;
        QPen track(Qt::gray, scaledPixels(12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(track);
        painter.drawLine(0, cy, width(), cy);
        QPen small(Qt::white, scaledPixels(3), Qt::SolidLine, Qt::RoundCap);
        QPen large(Qt::white, scaledPixels(6), Qt::SolidLine, Qt::RoundCap);
        for (int i = 0; i <= kPositions; ++i) {
            const int x = i * step;
            if (i % 10 != 0) {
                painter.setPen(small);
                painter.drawPoint(x, cy);
            } else if (i != 0 && i != kPositions) {
                painter.setPen(large);
                painter.drawPoint(x, cy);
            }
        }
    }
    QSlider::paintEvent(event);
}
