/*
 * Answers datagrams arriving on one loopback UDP socket on behalf of the simulated devices. Start
 * binds the socket, and from then on each readyRead signal runs OnReadyRead, which decodes a
 * frame, picks a branch by message type and sends the answers back to the sender's address and
 * port. Data that does not decode goes to the foreign answerer, if one is set. No state is kept
 * here between datagrams; whatever a challenge or a network change needs to remember is left to
 * the device objects.
 */
#include "CDiscoveryResponder.h"

#include "CSimDevice.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "WireProtocol.h"
#include "peers/CSimPeer.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

// The vector is copied but the devices are not: the pointers must stay valid while datagrams are
// handled, and devices added to the caller's vector later are not seen.
CDiscoveryResponder::CDiscoveryResponder(const QVector<CSimDevice *> &devices, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, [this] { OnReadyRead(); });
}

bool CDiscoveryResponder::Start(quint16 port, QString &error)
{
    // With port 0 the system picks a free port, which Port() then reports.
    if (!m_socket->bind(QHostAddress::LocalHost, port)) {
        error = QStringLiteral("cannot bind discovery port %1: %2").arg(port).arg(m_socket->errorString());
        return false;
    }
    return true;
}

quint16 CDiscoveryResponder::Port() const
{
    return m_socket->localPort();
}

void CDiscoveryResponder::SetForeignAnswerer(std::function<QList<QByteArray>(const QByteArray &)> answerer)
{
    m_foreign = std::move(answerer);
}

void CDiscoveryResponder::OnReadyRead()
{
    // Qt does not signal readyRead again while a datagram is left unread, so the queue is drained
    // here on each call.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QByteArray data = datagram.data();
        wire::WireHeader header;
        std::vector<uint8_t> payload;
        if (!CWireFrame::DecodeDatagram(reinterpret_cast<const uint8_t *>(data.constData()),
                static_cast<size_t>(data.size()), header, payload)) {
            if (m_foreign) {
                for (const QByteArray &answer : m_foreign(data)) {
                    m_socket->writeDatagram(answer, datagram.senderAddress(), datagram.senderPort());
                }
            }
            continue;
        }
        // Answers are dropped, so a reply that lands on this port cannot start an exchange of
        // replies.
        if (header.flags & wire::FlagAnswer) {
            continue;
        }
        // Echoes the request's sequence number so the sender can pair the answer with its request.
        // It captures header and datagram by reference, so it is usable only within this loop
        // pass.
        auto replyPayload = [&](uint16_t type, const std::vector<uint8_t> &payload) {
            wire::WireHeader answer;
            answer.type = type;
            answer.flags = wire::FlagAnswer;
            answer.seq = header.seq;
            const std::vector<uint8_t> frame = CWireFrame::Encode(answer, payload);
            m_socket->writeDatagram(reinterpret_cast<const char *>(frame.data()), static_cast<qint64>(frame.size()),
                datagram.senderAddress(), datagram.senderPort());
        };
        auto reply = [&](uint16_t type, const CWireWriter &out) { replyPayload(type, out.Data()); };
        CWireReader in(payload);
        switch (header.type) {
        case wire::MsgProbe: {
            const int32_t family = in.I32Or(-1);
            int count = 0;
            for (CSimDevice *device : m_devices) {
                // A negative family, also the fallback, selects each online device; 0 selects only
                // those of the maker family; a positive one selects none, and the sender just gets
                // the closing count of 0.
                if (device->Online() && (family < 0 || (family == 0 && device->IsMakerFamily()))) {
                    const std::vector<uint8_t> entry = device->LanEntry();
                    CWireWriter out;
                    out.PutBytes(entry.data(), entry.size());
                    reply(wire::MsgProbe, out);
                    ++count;
                }
            }
            CWireWriter done;
            done.PutI32(count);
            reply(wire::MsgProbeDone, done);
            break;
        }
        case wire::MsgDirectoryLookup: {
            std::string id;
            in.GetText(id);
            const int32_t kind = in.I32Or(0);
            const QString key = QString::fromStdString(id);
            CWireWriter out;
            CSimDevice *found = nullptr;
            // Kind 1 compares UUIDs, any other kind serials. An empty key matches nothing, and
            // with duplicates the last match wins. Unknown and offline devices get the same
            // answer: ErrOffline, empty address, port 0.
            for (CSimDevice *device : m_devices) {
                const QString candidate = kind == 1 ? device->Config().uuid : device->Config().serial;
                if (!key.isEmpty() && candidate == key) {
                    found = device;
                }
            }
            if (found && found->Online()) {
                out.PutI32(1).PutText(found->Address().toStdString()).PutU32(found->Port());
            } else {
                out.PutI32(wire::ErrOffline).PutText(std::string()).PutU32(0);
            }
            reply(wire::MsgDirectoryLookup, out);
            break;
        }
        case wire::MsgNetChallenge:
        case wire::MsgNetConfig: {
            std::string mac;
            in.GetText(mac);
            CSimDevice *found = nullptr;
            for (CSimDevice *device : m_devices) {
                if (device->Online() && device->MatchesMac(QString::fromStdString(mac))) {
                    found = device;
                }
            }
            // Devices that do not own the MAC stay silent, as on a LAN.
            if (!found) {
                break;
            }
            CWireWriter out;
            if (header.type == wire::MsgNetChallenge) {
                const std::vector<uint8_t> nonce = found->NetChallenge();
                out.PutI32(1).PutBytes(nonce.data(), nonce.size());
            } else {
                std::vector<uint8_t> record;
                std::string user;
                std::vector<uint8_t> proof;
                in.GetBytes(record);
                in.GetText(user);
                in.GetBytes(proof);
                // The reader's state is checked once after the three reads, so NetConfig runs only
                // on a complete request.
                out.PutI32(in.Ok() ? found->NetConfig(record, user, proof) : wire::ErrParam);
            }
            reply(header.type, out);
            break;
        }
        default: {
            // Another vendor's probe: answered by that vendor's devices only.
            uint16_t doneType = 0;
            if (!CSimPeer::IsProbe(header.type, doneType)) {
                break;
            }
            int count = 0;
            for (CSimDevice *device : m_devices) {
                if (!device->Online()) {
                    continue;
                }
                // The closing count is of answers, not devices: one device giving two answers adds
                // 2.
                for (const std::vector<uint8_t> &answer : device->PeerProbeAnswers(header.type)) {
                    replyPayload(header.type, answer);
                    ++count;
                }
            }
            CWireWriter done;
            done.PutI32(count);
            reply(doneType, done);
            break;
        }
        }
    }
}
