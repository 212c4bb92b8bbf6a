// An overlay that adds nothing to the base; no page creates it.
#pragma once

#include "ui/video/CVideoWidget.h"

class CDecoderWidget : public CVideoWidget
{
public:
    CDecoderWidget(QWidget *parent, int position);
};
