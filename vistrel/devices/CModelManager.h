// The device models. For now only what the main window's tab bar needs: the
// count of unprocessed alarms that the alarm list reports, so the desktop
// alarm tip can show it. The device and channel models join it later.
//
// GUI thread only.
#pragma once

#include <QObject>

class CModelManager : public QObject
{
    Q_OBJECT

public:
    static CModelManager *Instance();
    static void UnInstance();

Q_SIGNALS:
    // (alarm rows, alarm rows not yet marked processed)
    void updateUnprocessedAlarmNum(int rows, int unprocessed);

private:
    CModelManager() = default;
    static CModelManager *s_instance;
};
