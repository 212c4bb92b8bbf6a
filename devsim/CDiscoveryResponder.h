// The simulator's one datagram responder on 127.0.0.1: answers LAN search
// probes for every online device (other vendors' probes for the devices of
// that vendor), the serial/UUID directory, and the network change without
// log-in (challenge, then the proven request).
#pragma once

#include <QObject>
#include <QVector>

class CSimDevice;
class QUdpSocket;

class CDiscoveryResponder : public QObject
{
public:
    CDiscoveryResponder(const QVector<CSimDevice *> &devices, QObject *parent);

    bool Start(quint16 port, QString &error);
    quint16 Port() const;

private:
    void OnReadyRead();

    QVector<CSimDevice *> m_devices;
    QUdpSocket *m_socket;
};
