// The schedule week page's hour ruler: CTimePeriodTextWidget with the
// numbers kept at 9 points at every interface scale.
#pragma once

#include "ui/CTimePeriodTextWidget.h"

class CSkedraPeriodTextWidget : public CTimePeriodTextWidget
{
    Q_OBJECT

public:
    explicit CSkedraPeriodTextWidget(QWidget *parent = nullptr);
};
