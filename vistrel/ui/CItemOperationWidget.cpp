/*
 * Lays widgets side by side in a cell, without gaps or margins.
 */
#include "CItemOperationWidget.h"

#include <QHBoxLayout>

CItemOperationWidget::CItemOperationWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemOperationWidget"));
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CItemOperationWidget::addButton(QWidget *widget, int id)
{
    if (!widget)
        return;
    m_layout->addWidget(widget, 0, Qt::AlignCenter);
    // One id serves the whole row: after adding ids 3 and 5, id() gives 5.
    m_id = id;
}
