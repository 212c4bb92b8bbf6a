/*
 * Decides from the widget under the pointer whether a press there may move the window.
 */
#include "CBoxDialogDragger.h"

#include <QFrame>
#include <QLabel>

CBoxDialogDragger::CBoxDialogDragger(QWidget *window)
    : CWindowDragger(window)
    , m_window(window)
{ }

bool CBoxDialogDragger::isDragSpot(const QPoint &pos) const
{
    if (!m_window->rect().contains(pos))
        return false;
    const QWidget *child = m_window->childAt(pos);
    if (!child)
        return true;
    // A label whose text the operator can select keeps the press.
    if (const auto *label = qobject_cast<const QLabel *>(child))
        return !(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Compares the exact class, not the inheritance: a control derived from QWidget or QFrame has
    // its own meta-object and so keeps the press.
    const QMetaObject *kind = child->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}
