// The simulator's one datagram responder on 127.0.0.1: answers LAN search
// probes for every online device (other vendors' probes for the devices of
// that vendor), the serial/UUID directory, and the network change without
// log-in (challenge, then the proven request).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVector>

#include <functional>

class CSimDevice;
class QUdpSocket;

class CDiscoveryResponder : public QObject
{
public:
    CDiscoveryResponder(const QVector<CSimDevice *> &devices, QObject *parent);

    bool Start(quint16 port, QString &error);
    quint16 Port() const;
    // Answers datagrams that are no frames of ours (WS-Discovery probes):
    // each returned datagram goes back to the sender.
    void SetForeignAnswerer(std::function<QList<QByteArray>(const QByteArray &)> answerer);

private:
    void OnReadyRead();

    QVector<CSimDevice *> m_devices;
    QUdpSocket *m_socket;
    std::function<QList<QByteArray>(const QByteArray &)> m_foreign;
};
