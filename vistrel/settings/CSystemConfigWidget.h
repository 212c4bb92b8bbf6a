// The system configuration page (function id 11): a frame with the one tab
// "Basic Config" (CSysBaseConfig).
#pragma once

#include "ui/CDropWidget.h"

class CSysBaseConfig;
class QTabWidget;

class CSystemConfigWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CSystemConfigWidget(QWidget *parent = nullptr);

    CSysBaseConfig *basicConfig() const { return m_basicConfig; }
    QTabWidget *tabWidget() const { return m_tabWidget; }

private:
    QTabWidget *m_tabWidget = nullptr;
    CSysBaseConfig *m_basicConfig = nullptr;
};
