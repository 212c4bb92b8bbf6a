// One TCP connection to a simulated device: frame parsing and the per-link
// state (hello nonce, logged-in user, alarm listening). A live stream
// connection carries stream-data frames once attached.
//
// No peer can make it hold much: it reads at most kReadChunk at a time, takes
// frames up to the payload the device allows it (small before log-in),
// closes when a frame stays incomplete past the frame time-out, when the
// deadline the device set passes, or when answers the peer does not read pile
// up past the unsent limit.
#pragma once

#include "CWireInbox.h"
#include "WireProtocol.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTcpSocket;
class QTimer;

class CSimConnection : public QObject
{
public:
    using FrameHandler = std::function<void(CSimConnection *, const wire::WireHeader &, const std::vector<uint8_t> &)>;

    static constexpr qint64 kReadChunk = 256 * 1024;

    CSimConnection(QTcpSocket *socket, uint32_t sessionId, FrameHandler handler, QObject *parent);

    // Frames announcing a longer payload close the link.
    void SetMaxPayload(uint32_t maxPayload) { m_inbox.SetMaxPayload(maxPayload); }
    // How long a frame may take to arrive whole; 0: no limit.
    void SetFrameTimeout(int ms);
    // Closes the link unless cleared first (0 clears it).
    void SetDeadline(int ms);
    // Unsent bytes past which the link is closed; 0: no limit.
    void SetMaxUnsent(qint64 bytes) { m_maxUnsent = bytes; }

    void Send(uint16_t type, uint16_t flags, uint32_t seq, const std::vector<uint8_t> &payload);
    void Answer(const wire::WireHeader &request, const std::vector<uint8_t> &payload);
    // Ends the attach request of a ticketed connection. A refused one gets its
    // answer and is closed (false: nothing more to answer); an accepted one
    // becomes a stream link with no log-in deadline and no backlog limit (its
    // sender keeps its own).
    bool FinishAttach(const wire::WireHeader &request, const std::vector<uint8_t> &answer, bool accepted);
    // One stream-data frame: the data type, then the bytes.
    void SendStream(uint32_t streamId, int32_t dataType, const std::vector<uint8_t> &bytes);
    void SendStream(uint32_t streamId, int32_t dataType, const uint8_t *data, size_t size);
    // Called (on the device's thread) whenever the socket handed bytes to the
    // peer, so a sender can write more; an empty function stops it.
    void SetWrittenHandler(std::function<void()> handler) { m_written = std::move(handler); }
    // Bytes written but not yet taken by the peer's socket.
    qint64 PendingBytes() const;
    // Drops the link at once (as when a device vanishes from the network);
    // with flushFirst the answers already written still leave (a reboot).
    void Abort(bool flushFirst = false);
    bool IsOpen() const;
    QString Peer() const;

    uint32_t SessionId() const { return m_sessionId; }
    std::vector<uint8_t> nonce;
    int purpose = -1; // -1 before the hello
    bool loggedIn = false;
    QString user;
    bool alarmListen = false;
    bool viewer = false; // an attached live stream connection

private:
    void OnReadyRead();
    void Write(const std::vector<uint8_t> &frame);

    QTcpSocket *m_socket;
    uint32_t m_sessionId;
    FrameHandler m_handler;
    CWireInbox m_inbox;
    QTimer *m_frameTimer;
    QTimer *m_deadline;
    qint64 m_maxUnsent = 0;
    std::function<void()> m_written;
};
