/*
 * Only constructs the tab widget, handing the parent to QTabWidget.
 */
#include "CTabWidget.h"

CTabWidget::CTabWidget(QWidget *parent)
    : QTabWidget(parent)
{ }
