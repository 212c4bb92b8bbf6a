/*
 * Drives one upload through socket signals: connectServer starts it, connectedSlot sends the
 * message, and dataReceived judges the answer and either closes or sends again. Errors go to
 * displayError, which reconnects. Both directions append to the same log file.
 */
#include "CTcpSocket.h"

#include "FancyMessageBox.h"
#include "platform/CAppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTextStream>

namespace {

constexpr int kMostAttempts = 3;

bool isSuccess(const QString &answer)
{
    // The search starts at index 1, so "01" succeeds while "1" alone does not.
    return answer.indexOf(QLatin1Char('1'), 1) > 0;
}

} // namespace

CTcpSocket::CTcpSocket(const QString &host, const QString &port, const QString &message, QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_host(host)
    , m_port(port)
    , m_message(message)
{
    connect(m_socket, &QTcpSocket::connected, this, &CTcpSocket::connectedSlot);
    connect(m_socket, &QTcpSocket::disconnected, this, &CTcpSocket::disconnectedSlot);
    connect(m_socket, &QTcpSocket::readyRead, this, &CTcpSocket::dataReceived);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CTcpSocket::displayError);
}

QString CTcpSocket::logPath()
{
    return CAppFolder::FilePath(QStringLiteral("UploadLog/Log.txt"));
}

void CTcpSocket::connectServer()
{
    // Each new connection gets the full number of resends.
    m_sendAttempts = 0;
    // A socket still connecting or connected must be reset before it can connect again.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // A port that is not a number from 0 to 65535 converts to 0.
    m_socket->connectToHost(m_host, quint16(m_port.toUShort()), QIODevice::ReadWrite);
}

void CTcpSocket::disconnectServer()
{
    m_socket->disconnectFromHost();
}

void CTcpSocket::sendMsg(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    // write returns the bytes accepted or -1; this says nothing about their arrival.
    if (m_socket->write(bytes) != bytes.size()) {
        showFancyMessage(tr("Send failed !"));
        return;
    }
    // QFile does not create folders, so this must come before the open.
    QDir().mkpath(CAppFolder::FilePath(QStringLiteral("UploadLog")));
    QFile file(logPath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)) {
        showFancyMessage(tr("Can not creat log.txt!"));
        return;
    }
    // Declared after file, so it is destroyed first and flushes while the file is still open.
    QTextStream out(&file);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ":\n"
        << "Msg:" << text << "\n";
}

void CTcpSocket::connectedSlot()
{
    sendMsg(m_message);
}

void CTcpSocket::disconnectedSlot() { }

void CTcpSocket::dataReceived()
{
    QString answer;
    while (m_socket->bytesAvailable() > 0) {
        QByteArray line = m_socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Each line replaces the one before, so only the last line available is judged.
        answer = QString::fromLatin1(line);
    }

    if (isSuccess(answer)) {
        m_sendAttempts = 0;
        m_socket->disconnectFromHost();
    } else if (m_sendAttempts >= kMostAttempts) {
        m_socket->disconnectFromHost();
        showFancyMessage(tr("Upload failed"));
    } else {
        // Resends on the same connection. With the first send that makes at most four, and the
        // fourth unsuccessful answer ends the upload.
        sendMsg(m_message);
        ++m_sendAttempts;
    }

    QFile file(logPath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)) {
        showFancyMessage(tr("Can not creat log.txt!"));
        return;
    }
    QTextStream(&file) << tr("Result:") << answer << "\n";
}

void CTcpSocket::displayError(QAbstractSocket::SocketError)
{
    // The count is not reset by a successful connection.
    if (m_connectAttempts < kMostAttempts) {
        ++m_connectAttempts;
        connectServer();
    } else {
        showFancyMessage(tr("Connect failed"));
    }
}
