// Uploads one text message to a TCP server and waits for a one-line answer
// (success when a "1" follows its first character); resends up to three
// times and reconnects after up to three connection errors over its life.
// What it sends and receives is recorded in UploadLog/Log.txt of the
// application folder.
//
// The message travels in clear, so nothing in the program creates one; it
// must never carry a secret.
#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class QTcpSocket;

class CTcpSocket : public QObject
{
    Q_OBJECT

public:
    CTcpSocket(const QString &host, const QString &port, const QString &message, QObject *parent = nullptr);

    void connectServer();
    void disconnectServer();
    void sendMsg(const QString &text);

    int connectAttempts() const { return m_connectAttempts; }
    int sendAttempts() const { return m_sendAttempts; }
    QTcpSocket *socket() const { return m_socket; }
    // The log file's path.
    static QString logPath();

Q_SIGNALS:
    void reciveMsg(QString rMsg);
    void connectSucess();

public Q_SLOTS:
    void connectedSlot();
    void disconnectedSlot();
    void dataReceived();
    void displayError(QAbstractSocket::SocketError error);

private:
    QTcpSocket *m_socket = nullptr;
    QString m_host;
    QString m_port;
    QString m_message;
    int m_connectAttempts = 0;
    int m_sendAttempts = 0;
};
