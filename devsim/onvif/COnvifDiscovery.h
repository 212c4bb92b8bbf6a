// WS-Discovery on its multicast group (239.255.255.250, port 3702) on the
// loopback interface, where the simulated ONVIF devices live: each probe is
// handed to the answerer, and what it gives goes back to the sender. Probes
// sent to the discovery responder's own port are answered there as well.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QUdpSocket;

class COnvifDiscovery : public QObject
{
public:
    static constexpr quint16 kPort = 3702;
    static const char *const kGroup;

    using Answerer = std::function<QList<QByteArray>(const QByteArray &probe)>;

    COnvifDiscovery(Answerer answerer, QObject *parent);

    // Binds the port (shared with other listeners) and joins the group on the
    // loopback interface; false with the reason when the system refuses.
    bool Start(QString &error);

private:
    void OnReadyRead();

    Answerer m_answerer;
    QUdpSocket *m_socket;
};
