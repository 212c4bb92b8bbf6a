/*
 * Paints an icon whose opacity an animation drives through the fader property. At 0 the button is
 * invisible but still takes clicks.
 */
#include "IconButton.h"

#include <QPainter>
#include <QPropertyAnimation>

IconButton::IconButton(QWidget *parent)
    : QToolButton(parent)
{
    // Otherwise it would inherit the text cursor of the line edit it sits in.
    setCursor(Qt::ArrowCursor);
}

void IconButton::setFader(float value)
{
    m_fader = value;
    update();
}

void IconButton::fadeTo(bool visible)
{
    auto *animation = new QPropertyAnimation(this, "fader");
    animation->setDuration(160);
    animation->setEndValue(visible ? 1.0f : 0.0f);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QIcon::Mode mode = QIcon::Normal;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (isDown())
        mode = QIcon::Selected;
    // The icon size is 16 x 16 times the interface scale.
    const QPixmap pixmap = icon().pixmap(iconSize(), mode, QIcon::Off);
    // On a screen with a pixel ratio of 2, a pixmap of 32 x 32 pixels gives a 16 x 16 target.
    QRect target(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
    target.moveCenter(rect().center());
    painter.setOpacity(m_fader);
    painter.drawPixmap(target, pixmap);
}
