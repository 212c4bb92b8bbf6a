// The "Alarm Config" function page: one tab, "Global Config", with the
// program-wide alarm switches.
#pragma once

#include "ui/CDropWidget.h"

class CAlarmGlobalConfigWidget;
class QTabWidget;

class CAlarmConfigWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CAlarmConfigWidget(QWidget *parent = nullptr);
    ~CAlarmConfigWidget() override;

    CAlarmGlobalConfigWidget *globalConfig() const { return m_global; }
    QTabWidget *tabs() const { return m_tabs; }

private:
    QTabWidget *m_tabs = nullptr;
    CAlarmGlobalConfigWidget *m_global = nullptr;
};
