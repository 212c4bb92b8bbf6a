#include "CSensorAlarmWidget.h"

QPointer<CSensorAlarmWidget> CSensorAlarmWidget::s_instance;

CSensorAlarmWidget *CSensorAlarmWidget::Instance()
{
    if (!s_instance)
        s_instance = new CSensorAlarmWidget;
    return s_instance;
}

void CSensorAlarmWidget::UnInstance()
{
    delete s_instance.data();
    s_instance = nullptr;
}

CSensorAlarmWidget::CSensorAlarmWidget()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("CSensorAlarmWidget"));
}
