/*
 * Listens on the loopback interface and answers JSON requests line by line through the handler
 * given at construction. Each connection gets its own read callback, which parses a line, calls
 * the handler and writes one compact line back. The handler runs inside that callback, so requests
 * are answered in order and a slow one holds up the event loop.
 */
#include "CControlServer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr qint64 kMaxLine = 1024 * 1024;

} // namespace

CControlServer::CControlServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
}

bool CControlServer::Start(quint16 port, QString &error)
{
    // With port 0 the system picks a free port, which Port() then reports.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        error = QStringLiteral("cannot listen on control port %1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 CControlServer::Port() const
{
    return m_server->serverPort();
}

void CControlServer::OnNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The handler can run code that ends this connection, so the pointer is checked again
            // after each call.
            QPointer<QTcpSocket> guard(socket);
            while (guard && socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxLine).trimmed();
                if (line.isEmpty()) {
                    // A blank line gets no answer.
                    continue;
                }
                QJsonParseError error;
                const QJsonDocument request = QJsonDocument::fromJson(line, &error);
                QJsonObject answer;
                if (!request.isObject()) {
                    answer = QJsonObject { { "ok", false }, { "error", QStringLiteral("not a JSON object") } };
                } else {
                    answer = m_handler(request.object());
                }
                if (guard) {
                    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
                }
            }
            if (guard && socket->bytesAvailable() > kMaxLine) {
                socket->abort(); // a line that never ends
            }
        });
    }
}
