/*
 * Runs one peer's socket in both directions. Arriving bytes go into m_inbox, which cuts them into
 * frames, and each whole frame goes to the handler given to the constructor. Answers and stream
 * frames leave through Write, which also checks how much the peer has left unread. Bad framing,
 * either timer and a backlog all end in Abort, and once IsOpen is false no more frames are sent.
 */
#include "CSimConnection.h"

#include "CWireFrame.h"

#include <QTcpSocket>
#include <QTimer>

CSimConnection::CSimConnection(QTcpSocket *socket, uint32_t sessionId, FrameHandler handler, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_sessionId(sessionId)
    , m_handler(std::move(handler))
    , m_frameTimer(new QTimer(this))
    , m_deadline(new QTimer(this))
{
    // As a child object the socket is deleted together with this connection.
    m_socket->setParent(this);
    // Reads come in turns of kReadChunk, so one busy peer cannot hold up the others.
    m_socket->setReadBufferSize(kReadChunk);
    m_frameTimer->setSingleShot(true);
    m_deadline->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, [this] { Abort(); });
    connect(m_deadline, &QTimer::timeout, this, [this] { Abort(); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_written) {
            // A copy: the handler may replace itself.
            const std::function<void()> written = m_written;
            written();
        }
    });
}

void CSimConnection::SetFrameTimeout(int ms)
{
    m_frameTimer->setInterval(ms);
    // Setting the interval of a running timer starts it again, and 0 would then fire at once, so
    // lifting the limit also has to stop it.
    if (ms <= 0) {
        m_frameTimer->stop();
    }
}

void CSimConnection::SetDeadline(int ms)
{
    if (ms > 0) {
        m_deadline->start(ms);
    } else {
        m_deadline->stop();
    }
}

void CSimConnection::OnReadyRead()
{
    const QByteArray data = m_socket->read(kReadChunk);
    m_inbox.Append(data.constData(), static_cast<size_t>(data.size()));
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    bool taken = false;
    for (;;) {
        const CWireFrame::ParseResult result = m_inbox.Next(header, payload);
        if (result == CWireFrame::ParseNeedMore) {
            break;
        }
        if (result == CWireFrame::ParseBad) {
            Abort();
            return;
        }
        taken = true;
        m_handler(this, header, payload);
        // The handler may have closed the link; frames still in the inbox are then left unhandled.
        if (!IsOpen()) {
            return;
        }
    }
    // The time-out runs from the start of each frame that is still incomplete.
    if (m_inbox.Pending() == 0) {
        m_frameTimer->stop();
    } else if ((taken || !m_frameTimer->isActive()) && m_frameTimer->interval() > 0) {
        // A frame taken in this turn means the bytes left over begin a new one, which gets the
        // full time. Otherwise a running timer is left alone: with 5000 ms set, a peer sending one
        // byte a second is still cut off after 5 s.
        m_frameTimer->start();
    }
    // The socket signals newly arrived data, not data it still holds, so without this the rest
    // could wait until the peer sends again.
    if (m_socket->bytesAvailable() > 0) {
        // What is left waits for its next turn in the event loop.
        QTimer::singleShot(0, this, [this] {
            if (IsOpen()) {
                OnReadyRead();
            }
        });
    }
}

void CSimConnection::Write(const std::vector<uint8_t> &frame)
{
    // A peer that does not read its answers: what waited before this frame is
    // over the limit (one long answer alone is fine).
    const bool backlog = m_maxUnsent > 0 && m_socket->bytesToWrite() > m_maxUnsent;
    m_socket->write(reinterpret_cast<const char *>(frame.data()), static_cast<qint64>(frame.size()));
    if (backlog) {
        Abort();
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
    Write(CWireFrame::Encode(header, payload));
}

void CSimConnection::SendStream(uint32_t streamId, int32_t dataType, const std::vector<uint8_t> &bytes)
{
    SendStream(streamId, dataType, bytes.data(), bytes.size());
}

void CSimConnection::SendStream(uint32_t streamId, int32_t dataType, const uint8_t *data, size_t size)
{
    if (!IsOpen()) {
        return;
    }
    wire::WireHeader header;
    header.type = wire::MsgStreamData;
    header.flags = wire::FlagPush;
    header.stream = streamId;
    header.length = static_cast<uint32_t>(4 + size);
    // Header, data type and bytes in one buffer: one copy of the bytes.
    std::vector<uint8_t> frame = CWireFrame::Encode(header, nullptr, 0);
    // Encode was given no payload, so its room is added here and the length at byte 20 is filled
    // in below, low byte first. For 1000 bytes the length is 1004, written as EC 03 00 00, because
    // it counts the four bytes of the data type too.
    frame.resize(wire::kHeaderSize + 4 + size);
    const uint32_t length = static_cast<uint32_t>(4 + size);
    for (int i = 0; i < 4; ++i) {
        frame[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
        frame[wire::kHeaderSize + static_cast<size_t>(i)]
            = static_cast<uint8_t>(static_cast<uint32_t>(dataType) >> (8 * i));
    }
    if (size > 0) {
        std::copy(data, data + size, frame.begin() + wire::kHeaderSize + 4);
    }
    Write(frame);
}

qint64 CSimConnection::PendingBytes() const
{
    return m_socket->bytesToWrite();
}

void CSimConnection::Answer(const wire::WireHeader &request, const std::vector<uint8_t> &payload)
{
    Send(request.type, wire::FlagAnswer, request.seq, payload);
}

bool CSimConnection::FinishAttach(const wire::WireHeader &request, const std::vector<uint8_t> &answer, bool accepted)
{
    if (!accepted) {
        // A stream connection that failed its proof gets nothing more.
        Answer(request, answer);
        Abort(true);
        return false;
    }
    // The caller still has to send the accepted answer. The deadline must be cleared here, or its
    // timer would close the running stream later.
    viewer = true;
    SetDeadline(0);
    SetMaxUnsent(0);
    return true;
}

void CSimConnection::Abort(bool flushFirst)
{
    if (flushFirst && IsOpen()) {
        // disconnectFromHost lets written bytes leave before it closes, but the socket stops
        // counting as connected at once, so Send adds nothing more. The abort below throws waiting
        // bytes away.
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
