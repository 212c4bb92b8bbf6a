// The log upload client against a local server that answers from a script.
#include "FrameTestSupport.h"

#include "ui/CTcpSocket.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers each message it receives with the next scripted answer; after the
// script, with its last answer.
class CScriptedServer : public QObject
{
public:
    explicit CScriptedServer(QStringList answers)
        : m_answers(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                connect(peer, &QTcpSocket::readyRead, this, [this, peer]() {
                    messages.append(QString::fromLatin1(peer->readAll()));
                    const int index = qMin(int(messages.size()) - 1, int(m_answers.size()) - 1);
                    peer->write(m_answers.at(index).toLatin1());
                });
            }
        });
    }
    QString port() const { return QString::number(m_server.serverPort()); }
    QStringList messages;

private:
    QTcpServer m_server;
    QStringList m_answers;
};

class TcpUpload : public FrameTest
{
protected:
    QByteArray log() const
    {
        QFile file(CTcpSocket::logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(TcpUpload, AnswersDecideByTheirLastLine)
{
    // "1" alone fails and is sent again; "ab 1" succeeds.
    CScriptedServer server({ QStringLiteral("1\n"), QStringLiteral("ab 1\n") });
    CTcpSocket upload(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("report"));
    upload.connectServer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return upload.socket()->state() == QAbstractSocket::UnconnectedState && server.messages.size() == 2; },
        5000));
    EXPECT_EQ(server.messages, QStringList({ QStringLiteral("report"), QStringLiteral("report") }));
    EXPECT_EQ(upload.sendAttempts(), 0);
    const QByteArray text = log();
    EXPECT_EQ(text.count("Msg:report\n"), 2);
    EXPECT_TRUE(text.contains("Result:1\n"));
    EXPECT_TRUE(text.contains("Result:ab 1\n"));

    // Several lines in one read: the last one ("1") fails.
    CScriptedServer lines({ QStringLiteral("x\nab 1\n1\n"), QStringLiteral("ok 1\n") });
    CTcpSocket second(QStringLiteral("127.0.0.1"), lines.port(), QStringLiteral("m"));
    second.connectServer();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return lines.messages.size() == 2; }, 5000));
}

TEST_F(TcpUpload, ThreeFailedResendsGiveUp)
{
    CScriptedServer server({ QStringLiteral("no\n") });
    CTcpSocket upload(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("report"));
    upload.connectServer();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return toastText() == QStringLiteral("Upload failed"); }, 5000));
    // The server had the fourth message before it answered; a grace for a fifth.
    QTest::qWait(100);
    // The first send and three resends.
    EXPECT_EQ(server.messages.join(QString()), QStringLiteral("reportreportreportreport"));
    EXPECT_EQ(upload.sendAttempts(), 3);
}

TEST_F(TcpUpload, FourthConnectErrorGivesUp)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    CTcpSocket upload(QStringLiteral("127.0.0.1"), port, QStringLiteral("report"));
    upload.connectServer();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return toastText() == QStringLiteral("Connect failed"); }, 5000));
    EXPECT_EQ(upload.connectAttempts(), 3);
    EXPECT_TRUE(log().isEmpty());
}
