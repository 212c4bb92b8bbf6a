/*
 * Draws a picture button through a style sheet with one picture per state and keeps a caption
 * label in step with it. The label is a sibling, not a child, so the show, hide and move handlers
 * each pass their change on to it. Mouse events skip the base class: the release handler alone
 * decides and reports the id from setFunction.
 */
#include "CFunToolButton.h"

#include "ScaledPixels.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

CFunToolButton::CFunToolButton(QWidget *parent, const QSize &size)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_caption = new QLabel(parent);
    m_caption->setFixedSize(size.width(), scaledPixels(40));
    m_caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void CFunToolButton::setImages(
    const QString &normal, const QString &hover, const QString &pressed, const QString &disabled, int hasPictures)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    // The order matters: a missing hover picture first takes the pressed path unchecked, and the
    // next test resets both if that file is missing too.
    if (!QFileInfo::exists(m_hover))
        m_hover = m_pressed;
    if (!QFileInfo::exists(m_pressed)) {
        m_pressed = m_normal;
        m_hover = m_normal;
    }
    if (!QFileInfo::exists(m_disabled))
        m_disabled = m_normal;
    // One arg() call with four values fills the places in a single pass, so a "%2" inside a path
    // is not replaced.
    setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1)}"
                                 "QToolButton:hover{border:0px;border-image:url(%2);color:rgb(250,250,250)}"
                                 "QToolButton:pressed{border:0px;border-image:url(%3);color:rgb(250,250,250)}"
                                 "QToolButton:disabled{border:0px;border-image:url(%4)}")
                      .arg(m_normal, m_hover, m_pressed, m_disabled));
    m_hasPictures = hasPictures;
}

void CFunToolButton::setFunction(int id, const QString &text)
{
    m_id = id;
    m_caption->setText(text);
}

void CFunToolButton::showEvent(QShowEvent *event)
{
    m_caption->show();
    QToolButton::showEvent(event);
}

void CFunToolButton::hideEvent(QHideEvent *event)
{
    m_caption->hide();
    QToolButton::hideEvent(event);
}

// The group box sits 10 x scale from the panel's left edge, so this lines the
// caption up with the button and lets it cover the button's lowest 30 x scale.
void CFunToolButton::moveEvent(QMoveEvent *event)
{
    const QRect g = geometry();
    m_caption->move(g.x() + scaledPixels(10), g.y() + g.height() - scaledPixels(30));
    QToolButton::moveEvent(event);
}

void CFunToolButton::enterEvent(QEnterEvent *) { }

void CFunToolButton::leaveEvent(QEvent *) { }

// The press stays accepted, so Qt sends the matching release here even when the pointer has left
// the button.
void CFunToolButton::mousePressEvent(QMouseEvent *) { }

void CFunToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Both edges count: one pixel past the right and bottom edges is inside.
    const QPoint p = event->position().toPoint();
    // Until setFunction gives an id, m_id is -1 and a release reports nothing.
    if (p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height() && m_id >= 0)
        Q_EMIT btnClicked(m_id);
}
