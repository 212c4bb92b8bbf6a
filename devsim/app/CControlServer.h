// The simulator's control interface on 127.0.0.1: one JSON object per line
// in, one JSON object per line out ({"ok": true, ...} or {"ok": false,
// "error": "..."}).
#pragma once

#include <QJsonObject>
#include <QObject>

#include <functional>

class QTcpServer;

class CControlServer : public QObject
{
public:
    using Handler = std::function<QJsonObject(const QJsonObject &)>;

    CControlServer(Handler handler, QObject *parent);

    bool Start(quint16 port, QString &error);
    quint16 Port() const;

private:
    void OnNewConnection();

    Handler m_handler;
    QTcpServer *m_server;
};
