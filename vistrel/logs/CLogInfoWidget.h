// The "Log" function page (function id 9): the "Client" tab with the client's
// own operation log and the "Device" tab with the devices' logs. It keeps
// the device tab's selector filled with the devices logged in now, rebuilt
// each time the page is shown and on each tab change. GUI thread only.
#pragma once

#include "ui/CDropWidget.h"

#include <QMap>
#include <QString>

class CLogInfoClient;
class CLogInfoDevice;
class QTabWidget;

class CLogInfoWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CLogInfoWidget(QWidget *parent = nullptr);
    ~CLogInfoWidget() override;

    QTabWidget *tabs() const { return m_tabs; }
    CLogInfoClient *clientTab() const { return m_clientTab; }
    CLogInfoDevice *deviceTab() const { return m_deviceTab; }

public Q_SLOTS:
    void ontabShowChanged(int index);

Q_SIGNALS:
    // 0 just before the device selector is refilled, 1 right after.
    void updateDevicesInfo(int nType);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshDevices();

    CLogInfoDevice *m_deviceTab = nullptr;
    // Logged-in devices by id (rising), with their names.
    QMap<int, QString> m_devices;
    QTabWidget *m_tabs = nullptr;
    CLogInfoClient *m_clientTab = nullptr;
};
