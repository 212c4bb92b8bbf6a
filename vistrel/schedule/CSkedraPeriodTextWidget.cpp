#include "CSkedraPeriodTextWidget.h"

CSkedraPeriodTextWidget::CSkedraPeriodTextWidget(QWidget *parent)
    : CTimePeriodTextWidget(parent, false)
{
    // The empty form's set-up; a layout that takes the widget overrides it.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSkedraPeriodTextWidget"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("CSkedraPeriodTextWidget"));
}
