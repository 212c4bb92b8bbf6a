/*
 * Passes the fixed values 5 and 0 to the base constructor.
 */
#include "CDecoderWidget.h"

CDecoderWidget::CDecoderWidget(QWidget *parent, int position)
    : CVideoWidget(parent, position, 5, 0)
{ }
