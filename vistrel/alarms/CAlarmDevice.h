// The sensor alarm device bar: one CALarmDeviceInfoNum per device channel
// with a pending sensor alarm, fed by CSensorAlarmWidget's signals, and a
// button that clears every previewed alarm at once. Buttons remember their
// previewed look across a rebuild of the list. GUI thread only.
#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>

class CALarmDeviceInfoNum;
class QToolButton;
class QVBoxLayout;

class CAlarmDevice : public QFrame
{
    Q_OBJECT

public:
    explicit CAlarmDevice(QWidget *parent = nullptr);
    ~CAlarmDevice() override;

    QList<CALarmDeviceInfoNum *> buttons() const;
    QToolButton *clearButton() const { return m_clear; }

public Q_SLOTS:
    void onAddSensorAlarmDevice(QString name, QString key);
    void onClearSensorAlarmDevice();
    void onClearBtnStateMap();
    void onSearchBtnToStopFlash(QString key);
    void onClearAllFinishedButtons();

Q_SIGNALS:
    void clearFinishedAlarmDevice(QString key);
    void updataAfterClearFnishiedDevices();

private:
    // Takes a button out of the bar; it goes once the event loop runs.
    void detach(CALarmDeviceInfoNum *button);

    mutable QMutex m_lock;
    QList<QPointer<CALarmDeviceInfoNum>> m_buttons;
    QMap<QString, bool> m_states;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_contentWidget = nullptr;
    QFrame *m_spacer = nullptr;
    QToolButton *m_clear = nullptr;
};
