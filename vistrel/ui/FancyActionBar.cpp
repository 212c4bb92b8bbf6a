/*
 * Keeps one FancyToolButton per action in an inner row, which the outer layout follows with 8
 * pixels of fixed space.
 */
#include "FancyActionBar.h"

#include "FancyToolButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>

FancyActionBar::FancyActionBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("actionbar"));
    m_actionsLayout = new QHBoxLayout;
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(m_actionsLayout);
    layout->addSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContentsMargins(0, 2, 0, 0);
}

void FancyActionBar::appendAction(QAction *action)
{
    // The fixed space belongs to the outer layout, so the inner row's count is the position just
    // after the last button.
    insertActionAt(m_actionsLayout->count(), action);
}

void FancyActionBar::insertActionAt(int index, QAction *action)
{
    auto *button = new FancyToolButton(this);
    button->setDefaultAction(action);
    // Lets the button follow later changes of its action; this string form is resolved at run
    // time.
    connect(action, SIGNAL(changed()), button, SLOT(actionChanged()));
    m_actionsLayout->insertWidget(index, button);
}

QSize FancyActionBar::minimumSizeHint() const
{
    return sizeHint();
}

void FancyActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
}
