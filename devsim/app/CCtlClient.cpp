/*
 * Builds one JSON request from the command line, sends it to the simulator's control port and
 * prints the answer. Run reads options and key=value pairs in a single pass, with ValueOf giving
 * each value its JSON type. It then checks that the host is a loopback address, connects, and
 * waits for a line end before it parses anything.
 */
#include "CCtlClient.h"

#include "CWireSocket.h"
#include "WireProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

constexpr int kWaitMs = 10000;

// "1" becomes a number and "true" a boolean; a number too large for int stays a text.
QJsonValue ValueOf(const QString &text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        return number;
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return text == QLatin1String("true");
    }
    return text;
}

int Usage(const char *reason)
{
    fprintf(stderr, "devsim ctl: %s\nUsage: devsim ctl [--host H] [--port P] <command> [key=value ...]\n", reason);
    return 2;
}

} // namespace

int CCtlClient::Run(const QStringList &arguments)
{
    QString host = QStringLiteral("127.0.0.1");
    int port = qEnvironmentVariableIntValue("TESRA_DEVSIM_CONTROL");
    // An unset variable or one that is not a number reads as 0 and gives the default port; --port
    // overrides both.
    if (port <= 0) {
        port = wire::kDefaultControlPort;
    }
    QJsonObject request;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Both options may stand before or after the command, since this test comes first for each
        // argument.
        if ((argument == QLatin1String("--host") || argument == QLatin1String("--port")) && i + 1 < arguments.size()) {
            if (argument == QLatin1String("--host")) {
                host = arguments[++i];
            } else {
                bool ok = false;
                port = arguments[++i].toInt(&ok);
                if (!ok || port <= 0 || port > 65535) {
                    return Usage("bad port");
                }
            }
        } else if (!request.contains("cmd")) {
            request.insert("cmd", argument);
        } else {
            const int equals = argument.indexOf('=');
            // The first equals sign splits the pair, so "text=a=b" gives the value "a=b". An empty
            // value is allowed, an empty key is not.
            if (equals <= 0) {
                return Usage("arguments after the command are key=value");
            }
            request.insert(argument.left(equals), ValueOf(argument.mid(equals + 1)));
        }
    }
    if (!request.contains("cmd")) {
        return Usage("no command");
    }
    uint32_t address = 0;
    if (!CWireSocket::ParseIpv4(host.toStdString(), address) || !CWireSocket::IsLoopback(address)) {
        return Usage("the host must be a 127.x.y.z address");
    }
    const int fd = CWireSocket::ConnectTcp(address, static_cast<uint16_t>(port), kWaitMs);
    if (fd < 0) {
        fprintf(stderr, "devsim ctl: no simulator at %s:%d\n", qPrintable(host), port);
        return 2;
    }
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    std::vector<uint8_t> buffer;
    bool answered = false;
    if (CWireSocket::SendAll(fd, line.constData(), static_cast<size_t>(line.size()), kWaitMs)) {
        while (CWireSocket::ReadSome(fd, buffer, kWaitMs) > 0) {
            // The server ends its answer with a line end, and compact JSON has none inside, so
            // this marks the answer as complete even when it comes in several pieces.
            if (!buffer.empty() && buffer.back() == '\n') {
                answered = true;
                break;
            }
        }
    }
    CWireSocket::Close(fd);
    if (!answered) {
        fprintf(stderr, "devsim ctl: no answer\n");
        return 2;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char *>(buffer.data()), static_cast<qsizetype>(buffer.size())));
    printf("%s", answer.toJson(QJsonDocument::Indented).constData());
    // An answer that is not JSON has no "ok" and therefore gives 1.
    return answer.object().value("ok").toBool() ? 0 : 1;
}
