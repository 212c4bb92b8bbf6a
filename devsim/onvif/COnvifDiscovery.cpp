/*
 * Answers discovery probes on the loopback interface: Start() binds the socket and joins the
 * group, then arriving datagrams pass through the answerer and its replies leave by the same
 * socket.
 */
#include "COnvifDiscovery.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

const char *const COnvifDiscovery::kGroup = "239.255.255.250";

namespace {
// A probe is one small datagram; anything larger is no probe.
constexpr qint64 kMaxProbeBytes = 64 * 1024;
} // namespace

COnvifDiscovery::COnvifDiscovery(Answerer answerer, QObject *parent)
    : QObject(parent)
    , m_answerer(std::move(answerer))
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, [this] { OnReadyRead(); });
}

bool COnvifDiscovery::Start(QString &error)
{
    // Binding comes before the join, since Qt joins a group only on a bound socket.
    if (!m_socket->bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        error = QStringLiteral("cannot bind port %1: %2").arg(kPort).arg(m_socket->errorString());
        return false;
    }
    QNetworkInterface loopback;
    for (const QNetworkInterface &candidate : QNetworkInterface::allInterfaces()) {
        if (candidate.type() == QNetworkInterface::Loopback) {
            loopback = candidate;
        }
    }
    if (!loopback.isValid() || !m_socket->joinMulticastGroup(QHostAddress(QLatin1String(kGroup)), loopback)) {
        error = QStringLiteral("cannot join %1 on the loopback interface: %2")
                    .arg(QLatin1String(kGroup))
                    .arg(m_socket->errorString());
        // Gives the port back, so a failed start leaves nothing listening.
        m_socket->close();
        return false;
    }
    return true;
}

void COnvifDiscovery::OnReadyRead()
{
    // Qt holds back further readyRead signals while a datagram stays unread, so one call empties
    // the queue.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxProbeBytes);
        // Already taken off the queue, so skipping it drops it and the loop still ends.
        if (!datagram.isValid() || !m_answerer) {
            continue;
        }
        // An empty list leaves the probe unanswered.
        for (const QByteArray &answer : m_answerer(datagram.data())) {
            m_socket->writeDatagram(answer, datagram.senderAddress(), datagram.senderPort());
        }
    }
}
