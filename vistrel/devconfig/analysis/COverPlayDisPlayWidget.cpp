/*
 * Gives a bare widget its object name, 400 by 300 size and title; everything else is left to
 * QWidget.
 */
#include "COverPlayDisPlayWidget.h"

#include <QMetaObject>

COverPlayDisPlayWidget::COverPlayDisPlayWidget(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("COverPlayDisPlayWidget"));
    resize(400, 300);
    setWindowTitle(tr("COverPlayDisPlayWidget"));
    QMetaObject::connectSlotsByName(this);
}

COverPlayDisPlayWidget::~COverPlayDisPlayWidget() = default;
