/*
 * Paints tool buttons from an event filter in place of their own paint code. For a paint event
 * eventFilter fills a style option from the button's present state, draws it through the button's
 * style and swallows the event. One shared object serves the buttons it is installed on and keeps
 * no state about them.
 */
#include "CToolButtonPainter.h"

#include <QAction>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

CToolButtonPainter *g_painter = nullptr;

} // namespace

CToolButtonPainter *CToolButtonPainter::instance()
{
    if (!g_painter)
        g_painter = new CToolButtonPainter;
    return g_painter;
}

void CToolButtonPainter::release()
{
    // Qt drops a destroyed filter from the objects it was installed on, so those buttons paint
    // themselves again. A later instance() makes a new painter that has to be installed afresh.
    delete g_painter;
    g_painter = nullptr;
}

void CToolButtonPainter::initToolButtonOption(const QToolButton *button, QStyleOptionToolButton *option)
{
    if (!button || !option)
        return;
    // Must come first: initFrom assigns the state from the widget, and the lines below only add
    // bits to it.
    option->initFrom(button);
    option->iconSize = button->iconSize();
    option->text = button->text();
    option->icon = button->icon();
    option->arrowType = button->arrowType();
    if (button->isDown())
        option->state |= QStyle::State_Sunken | QStyle::State_AutoRaise;
    if (button->isChecked())
        option->state |= QStyle::State_On | QStyle::State_Selected;
    if (button->autoRaise())
        option->state |= QStyle::State_AutoRaise;
    if (!button->isChecked() && !button->isDown())
        option->state |= QStyle::State_Raised;

    option->subControls = QStyle::SC_ToolButton;
    option->activeSubControls = QStyle::SC_None;
    option->features = QStyleOptionToolButton::None;
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        option->subControls |= QStyle::SC_ToolButtonMenu;
        option->features |= QStyleOptionToolButton::Menu;
    }
    if (!button->isDown()) {
        option->state |= QStyle::State_Sunken;
        option->activeSubControls |= QStyle::SC_ToolButton;
    }
    if (button->arrowType() != Qt::NoArrow)
        option->features |= QStyleOptionToolButton::Arrow;
    if (button->popupMode() == QToolButton::DelayedPopup)
        option->features |= QStyleOptionToolButton::PopupDelay;

    // Settles the style in steps: the widget style's hint replaces "follow style", a low-priority
    // default action loses its text beside the icon, and a button with neither icon nor arrow
    // falls back to text alone, or to icon only if it has no text either.
    Qt::ToolButtonStyle style = button->toolButtonStyle();
    if (style == Qt::ToolButtonFollowStyle)
        style = Qt::ToolButtonStyle(button->style()->styleHint(QStyle::SH_ToolButtonStyle, option, button));
    if (style == Qt::ToolButtonTextBesideIcon && button->defaultAction()
        && button->defaultAction()->priority() < QAction::NormalPriority)
        style = Qt::ToolButtonIconOnly;
    if (option->icon.isNull() && button->arrowType() == Qt::NoArrow) {
        if (!option->text.isEmpty())
            style = Qt::ToolButtonTextOnly;
        else if (style != Qt::ToolButtonTextOnly)
            style = Qt::ToolButtonIconOnly;
    }
    option->toolButtonStyle = style;
    option->pos = button->pos();
    option->font = button->font();
}

bool CToolButtonPainter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (auto *button = qobject_cast<QToolButton *>(object)) {
            QStylePainter painter(button);
            QStyleOptionToolButton option;
            initToolButtonOption(button, &option);
            painter.drawComplexControl(QStyle::CC_ToolButton, option);
            // Stops the event here; otherwise the button would paint itself over this drawing.
            return true;
        }
    }
    return QObject::eventFilter(object, event);
}
