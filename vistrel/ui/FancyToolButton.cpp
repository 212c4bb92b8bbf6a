/*
 * Draws a panel button whose look depends on its default action, its state and a fader value.
 * Mouse enter and leave events start an animation that writes the fader property, and each write
 * schedules a repaint in which the fader sets the strength of the hover glow. The size hint and
 * the painting read the same action properties and use the same bold line height, so a change to
 * the row spacing in one has to be matched in the other.
 */
#include "FancyToolButton.h"

#include "StyleHelper.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

// The offsets of 31 in paintEvent are half this side, so they have to change together with it.
const int kIconBox = 62;

QString actionText(const QAction *action, const char *name)
{
    // A null action or an unset property gives a null string, which paints as nothing.
    return action ? action->property(name).toString() : QString();
}

bool titled(const QAction *action)
{
    return action && action->property("titledAction").toBool();
}

// A 1-pixel line down each side in the gradient.
void strokeSides(QPainter &painter, const QRect &rect, const QLinearGradient &gradient)
{
    // The gradient's points are in the painter's coordinates, so the lines fade in step with the
    // area filled with the same gradient.
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

FancyToolButton::FancyToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FancyToolButton::setFader(float value)
{
    m_fader = value;
    // Without this the steps of the running animation would change the value but not show on
    // screen.
    update();
}

void FancyToolButton::pinVisibility(bool visible)
{
    m_pinned = true;
    setVisible(visible);
}

void FancyToolButton::actionChanged()
{
    // Until the visibility is pinned the button follows its default action; with no default action
    // it stays as it is.
    if (!m_pinned && defaultAction())
        setVisible(defaultAction()->isVisible());
}

bool FancyToolButton::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // No start value is set, so the fade begins at the current fader: a mouse that leaves at
        // 0.4 fades from 0.4 to 0 without a jump. The animation deletes itself when it stops.
        auto *animation = new QPropertyAnimation(this, "fader");
        animation->setDuration(125);
        animation->setEndValue(event->type() == QEvent::Enter ? 1.0f : 0.0f);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return false;
    }
    return QToolButton::event(event);
}

QSize FancyToolButton::sizeHint() const
{
    // For a 16 x 16 icon this starts at 64 x 38. With a line height of 15, a heading and a
    // subtitle 100 pixels wide, the height becomes 38 + 10 + 17 + 17 = 82 and the width 100 + 20 =
    // 120. The heading does not widen the hint; paintEvent elides it instead.
    QSizeF size = QSizeF(iconSize().expandedTo(QSize(64, 38)));
    const QAction *action = defaultAction();
    if (titled(action)) {
        QFont bold = font();
        bold.setPointSize(StyleHelper::buttonTextPointSize());
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const qreal line = metrics.height();
        size.rheight() += 10;
        if (!actionText(action, "heading").isEmpty())
            size.rheight() += line + 2;
        const QString subtitle = actionText(action, "subtitle");
        if (!subtitle.isEmpty()) {
            size.setWidth(std::max(metrics.horizontalAdvance(subtitle), 70) + 20);
            size.rheight() += line + 2;
        }
    }
    return size.toSize();
}

QSize FancyToolButton::minimumSizeHint() const
{
    // Lets a layout squeeze the button far below its size hint.
    return QSize(8, 8);
}

void FancyToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect rect = this->rect();

    if (m_fader > 0 && isEnabled() && !isDown() && !isChecked()) {
        painter.save();
        QLinearGradient glow(rect.topLeft(), rect.bottomLeft());
        glow.setColorAt(0, Qt::transparent);
        // The alpha peaks at 40 of 255 halfway down, and at a fader of 0.5 it is 20.
        glow.setColorAt(0.5, QColor(255, 255, 255, static_cast<int>(m_fader * 40)));
        glow.setColorAt(1, Qt::transparent);
        painter.fillRect(rect, glow);
        strokeSides(painter, rect, glow);
        painter.restore();
    } else if (isDown() || isChecked()) {
        painter.save();
        QLinearGradient band(rect.topLeft(), rect.topRight());
        band.setColorAt(0, Qt::transparent);
        band.setColorAt(0.5, QColor(0, 0, 0, 50));
        band.setColorAt(1, Qt::transparent);
        painter.fillRect(rect, band);
        strokeSides(painter, rect, band);
        painter.restore();
    }

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    QRect iconBox(0, 0, kIconBox, kIconBox);
    const QAction *action = defaultAction();
    // This also catches a missing default action, so the code below can use the pointer unchecked.
    if (!titled(action)) {
        iconBox.moveCenter(rect.center());
        StyleHelper::paintShadowedIcon(icon(), iconBox, &painter, mode);
        return;
    }

    QFont plain = painter.font();
    plain.setPointSize(StyleHelper::buttonTextPointSize());
    QFont bold = plain;
    bold.setBold(true);
    const int line = QFontMetrics(bold).height();
    const QString heading = actionText(action, "heading");
    const QString subtitle = actionText(action, "subtitle");

    // Each row that is present takes a line and 4 pixels from the icon's area. In a button 120
    // high with a line of 15 and both rows, the area runs from 19 to 100 and the icon box is
    // centred on y = 59.
    QRect iconArea = rect;
    if (!action->property("heading").toString().isNull())
        iconArea.setTop(iconArea.top() + line + 4);
    if (!action->property("subtitle").toString().isNull())
        iconArea.setBottom(iconArea.bottom() - (line + 4));
    iconBox.moveCenter(iconArea.center());
    StyleHelper::paintShadowedIcon(icon(), iconBox, &painter, mode);

    const QColor textColor = isEnabled() ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor shadow(30, 30, 30, 80);
    painter.setFont(plain);
    const int flags = Qt::AlignCenter;

    // Both rows are placed from the icon box and not from the button's edges. With the centre at
    // 59 and a line of 15 the heading starts at 59 - 31 - 19 = 9 and the subtitle at 59 + 41 =
    // 100.
    const QRect headingRect(0, (iconBox.center().y() - 31) - (line + 4), width(), line);
    const QString elidedHeading = QFontMetrics(plain).elidedText(heading, Qt::ElideMiddle, headingRect.width() - 6);
    if (isEnabled()) {
        // The shadow goes first and one pixel lower, so that the text drawn next covers most of
        // it.
        painter.setPen(shadow);
        painter.drawText(headingRect.translated(0, 1), flags, elidedHeading);
    }
    painter.setPen(textColor);
    painter.drawText(headingRect, flags, elidedHeading);

    const QRect subtitleRect(0, iconBox.center().y() + 31 + 10, width(), line);
    const QString elidedSubtitle = QFontMetrics(bold).elidedText(subtitle, Qt::ElideMiddle, subtitleRect.width() - 6);
    if (isEnabled()) {
        painter.setPen(shadow);
        painter.drawText(subtitleRect.translated(0, 1), flags, elidedSubtitle);
    }
    if (!icon().isNull()) {
        painter.setPen(textColor);
        painter.drawText(subtitleRect, flags, elidedSubtitle);
    }
}
