#include "CSimConnection.h"

#include "CWireFrame.h"

#include <QTcpSocket>

CSimConnection::CSimConnection(QTcpSocket *socket, uint32_t sessionId, FrameHandler handler, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_sessionId(sessionId)
    , m_handler(std::move(handler))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
}

void CSimConnection::OnReadyRead()
{
    const QByteArray data = m_socket->readAll();
    m_inbox.Append(data.constData(), static_cast<size_t>(data.size()));
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    for (;;) {
        const CWireFrame::ParseResult result = m_inbox.Next(header, payload);
        if (result == CWireFrame::ParseNeedMore) {
            return;
        }
        if (result == CWireFrame::ParseBad) {
            Abort();
            return;
        }
        m_handler(this, header, payload);
        if (!IsOpen()) {
            return;
        }
    }
}

void CSimConnection::Send(uint16_t type, uint16_t flags, uint32_t seq, const std::vector<uint8_t> &payload)
{
    if (!IsOpen()) {
        return;
    }
    wire::WireHeader header;
    header.type = type;
    header.flags = flags;
    header.seq = seq;
    const std::vector<uint8_t> frame = CWireFrame::Encode(header, payload);
    m_socket->write(reinterpret_cast<const char *>(frame.data()), static_cast<qint64>(frame.size()));
}

void CSimConnection::SendStream(uint32_t streamId, int32_t dataType, const std::vector<uint8_t> &bytes)
{
    if (!IsOpen()) {
        return;
    }
    wire::WireHeader header;
    header.type = wire::MsgStreamData;
    header.flags = wire::FlagPush;
    header.stream = streamId;
    std::vector<uint8_t> payload(4 + bytes.size());
    for (int i = 0; i < 4; ++i) {
        payload[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(dataType) >> (8 * i));
    }
    std::copy(bytes.begin(), bytes.end(), payload.begin() + 4);
    const std::vector<uint8_t> frame = CWireFrame::Encode(header, payload);
    m_socket->write(reinterpret_cast<const char *>(frame.data()), static_cast<qint64>(frame.size()));
}

qint64 CSimConnection::PendingBytes() const
{
    return m_socket->bytesToWrite();
}

void CSimConnection::Answer(const wire::WireHeader &request, const std::vector<uint8_t> &payload)
{
    Send(request.type, wire::FlagAnswer, request.seq, payload);
}

void CSimConnection::Abort(bool flushFirst)
{
    if (flushFirst && IsOpen()) {
        m_socket->flush();
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->abort();
}

bool CSimConnection::IsOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QString CSimConnection::Peer() const
{
    return QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}
