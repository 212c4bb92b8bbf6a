/*
 * Stacks three group boxes in a column and fills them with plain tool buttons on request. A click
 * carries the button's id to onFuctionSelected, which emits it as selectedFuction after swapping
 * id 1 for a live page's id.
 */
#include "CHomePlaceholder.h"

#include "ScaledPixels.h"
#include "core/CFuncWidgetManager.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

CHomePlaceholder::CHomePlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QString titles[3] = { tr("General Functions"), tr("Config Manager"), tr("Extensions") };
    for (int i = 0; i < 3; ++i) {
        m_groups[i] = new QGroupBox(titles[i], this);
        m_groups[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *row = new QHBoxLayout(m_groups[i]);
        row->setSpacing(scaledPixels(20));
        // This stretch stays the row's last item and pushes the buttons to the left.
        row->addStretch(1);
        column->addWidget(m_groups[i]);
    }
}

int CHomePlaceholder::addFunction(
    int group, const QString &text, const QString &tip, const QIcon &icon, int id, const QString &)
{
    if (group < 0 || group > 2)
        return -1;
    auto *button = new QToolButton(m_groups[group]);
    button->setText(text);
    button->setToolTip(tip);
    button->setIcon(icon);
    button->setIconSize(QSize(scaledPixels(48), scaledPixels(48)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(scaledPixels(140), scaledPixels(100));
    auto *row = static_cast<QHBoxLayout *>(m_groups[group]->layout());
    // Inserts just before the stretch: with two buttons the count is 3, so the third goes in at
    // index 2.
    row->insertWidget(row->count() - 1, button);
    connect(button, &QToolButton::clicked, this, [this, id]() { onFuctionSelected(id); });
    return id;
}

void CHomePlaceholder::onFuctionSelected(int id)
{
    if (id == 1) {
        const int index = CFuncWidgetManager::Instance()->allocRealPlayPage(1);
        // Index 0 gives id 2 and index 3 gives id 5, so id 1 itself is not emitted.
        id = index < 0 ? 5 : index + 2;
    }
    Q_EMIT selectedFuction(id);
}
