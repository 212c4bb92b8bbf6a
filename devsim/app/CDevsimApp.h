// The simulator program: builds the devices, the discovery responder and the
// control interface, prints where they listen, carries out control commands
// and ends cleanly on SIGTERM or SIGINT.
#pragma once

#include "CDevsimConfig.h"

#include <QJsonObject>
#include <QObject>
#include <QVector>

class CControlServer;
class CSimCloudServer;
class CDiscoveryResponder;
class CSimDevice;
class COnvifSimDevice;

class CDevsimApp : public QObject
{
public:
    CDevsimApp(const CDevsimConfig &config, bool verbose, QObject *parent = nullptr);
    ~CDevsimApp() override;

    // Starts every service and prints the port lines; false with a reason.
    bool Start(QString &error);
    void Stop();

    QJsonObject HandleControl(const QJsonObject &request);

    // Routes SIGTERM and SIGINT into the event loop (quit).
    static bool InstallSignalHandlers(QObject *parent);

private:
    CSimDevice *FindDevice(const QJsonObject &request, QString &error) const;
    COnvifSimDevice *FindOnvif(const QJsonObject &request) const;

    CDevsimConfig m_config;
    bool m_verbose;
    QVector<CSimDevice *> m_devices;
    QVector<COnvifSimDevice *> m_onvif; // vendor 1: ONVIF cameras and recorders
    CDiscoveryResponder *m_discovery = nullptr;
    CControlServer *m_control = nullptr;
    CSimCloudServer *m_cloud = nullptr;
};
