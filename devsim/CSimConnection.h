// One TCP connection to a simulated device: frame parsing and the per-link
// state (hello nonce, logged-in user, alarm listening). A live stream
// connection carries stream-data frames once attached.
#pragma once

#include "CWireInbox.h"
#include "WireProtocol.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTcpSocket;

class CSimConnection : public QObject
{
public:
    using FrameHandler = std::function<void(CSimConnection *, const wire::WireHeader &, const std::vector<uint8_t> &)>;

    CSimConnection(QTcpSocket *socket, uint32_t sessionId, FrameHandler handler, QObject *parent);

    void Send(uint16_t type, uint16_t flags, uint32_t seq, const std::vector<uint8_t> &payload);
    void Answer(const wire::WireHeader &request, const std::vector<uint8_t> &payload);
    // One stream-data frame: the data type, then the bytes.
    void SendStream(uint32_t streamId, int32_t dataType, const std::vector<uint8_t> &bytes);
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

private:
    void OnReadyRead();

    QTcpSocket *m_socket;
    uint32_t m_sessionId;
    FrameHandler m_handler;
    CWireInbox m_inbox;
};
