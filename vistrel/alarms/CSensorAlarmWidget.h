// The sensor alarm window, one for the program. The main window hides it
// while it asks whether to close and shows it again when the operator stays.
// Its content comes with the alarm centre.
#pragma once

#include <QPointer>
#include <QWidget>

class CSensorAlarmWidget : public QWidget
{
    Q_OBJECT

public:
    static CSensorAlarmWidget *Instance();
    static void UnInstance();

private:
    CSensorAlarmWidget();
    // Guarded: a window may go with the application's windows first.
    static QPointer<CSensorAlarmWidget> s_instance;
};
