#include "CPelvaneSoap.h"

#include "CPelvaneHttpDigest.h"
#include "CPelvaneXml.h"
#include "Pelvane.h"
#include "platform/CXmlLoader.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <tinyxml.h>

#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

int LeftMs(const QElapsedTimer &timer, int waitMs)
{
    const qint64 left = waitMs - timer.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads "chunked" transfer coding; false when it is broken.
bool Unchunk(const QByteArray &raw, QByteArray &out)
{
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0) {
            return false;
        }
        bool ok = false;
        const qlonglong size = raw.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxAnswerBytes) {
            return false;
        }
        at = lineEnd + 2;
        if (size == 0) {
            return true;
        }
        if (at + size > raw.size()) {
            return false;
        }
        out.append(raw.constData() + at, size);
        at += size + 2;
    }
}

// Waits for the socket to have something to read (or to close), the cancel
// to fire, or the time to run out.
bool WaitReadable(QTcpSocket &socket, int waitMs, const CPelvaneCancel *cancel)
{
    if (!cancel) {
        return socket.waitForReadyRead(waitMs);
    }
    pollfd entries[2]
        = { { static_cast<int>(socket.socketDescriptor()), POLLIN, 0 }, { cancel->Descriptor(), POLLIN, 0 } };
    if (cancel->Fired() || poll(entries, 2, waitMs) <= 0 || cancel->Fired()) {
        return false;
    }
    return socket.waitForReadyRead(0);
}

} // namespace

CPelvaneCancel::CPelvaneCancel()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }

CPelvaneCancel::~CPelvaneCancel()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void CPelvaneCancel::Fire()
{
    m_fired.store(true);
    if (m_fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof(one));
    }
}

const char *CPelvaneSoap::Namespaces()
{
    return " xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
           " xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\""
           " xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\""
           " xmlns:trv=\"http://www.onvif.org/ver10/receiver/wsdl\""
           " xmlns:tmd=\"http://www.onvif.org/ver10/deviceIO/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
           " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
           " xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"";
}

std::string CPelvaneSoap::PasswordDigest(
    const std::string &nonce, const std::string &created, const std::string &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(nonce.data(), static_cast<qsizetype>(nonce.size())));
    hash.addData(QByteArrayView(created.data(), static_cast<qsizetype>(created.size())));
    hash.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
    return hash.result().toBase64().toStdString();
}

std::string CPelvaneSoap::SecurityHeader(const PelvaneCredentials &credentials)
{
    std::string nonce(16, '\0');
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(nonce.data()), reinterpret_cast<quint32 *>(nonce.data() + nonce.size()));
    const QDateTime now = QDateTime::currentDateTimeUtc().addMSecs(credentials.clockOffsetMs);
    const std::string created = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
    const std::string nonce64 = QByteArray(nonce.data(), static_cast<qsizetype>(nonce.size())).toBase64().toStdString();
    return "<wsse:Security s:mustUnderstand=\"1\""
           " xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\""
           " xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
           "<wsse:UsernameToken><wsse:Username>"
        + pelvanexml::Escape(credentials.user)
        + "</wsse:Username>"
          "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
          "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">"
        + PasswordDigest(nonce, created, credentials.password)
        + "</wsse:Password>"
          "<wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
          "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">"
        + nonce64 + "</wsse:Nonce><wsu:Created>" + created + "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

int CPelvaneSoap::FaultCode(const TiXmlElement *fault)
{
    // The most precise subcode decides: Code/Subcode/Subcode/... .
    std::string detail;
    const TiXmlElement *code = pelvanexml::Child(fault, "Code");
    for (const TiXmlElement *sub = pelvanexml::Child(code, "Subcode"); sub; sub = pelvanexml::Child(sub, "Subcode")) {
        const std::string value = pelvanexml::PathText(sub, "Value");
        const size_t colon = value.find(':');
        detail = colon == std::string::npos ? value : value.substr(colon + 1);
    }
    if (detail == "NotAuthorized" || detail == "FailedAuthentication" || detail == "InvalidSecurity") {
        return PELVANE_ERR_PASSWORD;
    }
    if (detail == "OperationProhibited") {
        return PELVANE_ERR_NO_RIGHT;
    }
    if (detail == "ActionNotSupported" || detail == "NoSuchService" || detail == "NoPTZProfile") {
        return PELVANE_ERR_NOT_SUPPORTED;
    }
    if (detail == "NoProfile" || detail == "NoSource" || detail == "NoEntity") {
        return PELVANE_ERR_NO_CHANNEL;
    }
    if (detail == "NoToken" || detail == "InvalidArgVal" || detail == "InvalidArgs" || detail == "InvalidArgs") {
        return PELVANE_ERR_PARAM;
    }
    return PELVANE_ERR_FAILED;
}

int CPelvaneSoap::Post(uint32_t address, uint16_t port, const std::string &path, const std::string &contentType,
    const std::string &payload, int waitMs, int &status, std::string &body, const std::string &headers,
    std::string *authenticate, const CPelvaneCancel *cancel)
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(address), port);
    if (!socket.waitForConnected(waitMs)) {
        return socket.error() == QAbstractSocket::SocketTimeoutError ? PELVANE_ERR_TIMEOUT : PELVANE_ERR_OFFLINE;
    }
    const QByteArray host = QHostAddress(address).toString().toLatin1() + ':' + QByteArray::number(port);
    QByteArray request = "POST " + QByteArray::fromStdString(path) + " HTTP/1.1\r\nHost: " + host
        + "\r\nContent-Type: " + QByteArray::fromStdString(contentType)
        + "\r\nContent-Length: " + QByteArray::number(static_cast<qulonglong>(payload.size()))
        + "\r\nConnection: close\r\n" + QByteArray::fromStdString(headers) + "\r\n";
    request.append(payload.data(), static_cast<qsizetype>(payload.size()));
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(LeftMs(timer, waitMs))) {
            return PELVANE_ERR_TIMEOUT;
        }
    }
    QByteArray raw;
    qsizetype headEnd = -1;
    qlonglong contentLength = -1;
    bool chunked = false;
    for (;;) {
        raw += socket.readAll();
        if (raw.size() > kMaxAnswerBytes) {
            return PELVANE_ERR_ANSWER;
        }
        if (headEnd < 0 && (headEnd = raw.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = raw.left(headEnd).split('\n');
            const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
            status = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") {
                    contentLength = value.toLongLong();
                } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                    chunked = true;
                } else if (name == "www-authenticate" && authenticate && authenticate->empty()
                    && value.toLower().startsWith("digest")) {
                    *authenticate = value.toStdString();
                }
            }
        }
        if (headEnd >= 0 && !chunked && contentLength >= 0 && raw.size() - headEnd - 4 >= contentLength) {
            break;
        }
        if (headEnd >= 0 && chunked && raw.endsWith("0\r\n\r\n")) {
            break;
        }
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
            break; // the answer ends with the connection
        }
        if (!WaitReadable(socket, LeftMs(timer, waitMs), cancel)) {
            if (cancel && cancel->Fired()) {
                return PELVANE_ERR_OFFLINE;
            }
            if (socket.state() == QAbstractSocket::ConnectedState) {
                return PELVANE_ERR_TIMEOUT;
            }
        }
    }
    if (headEnd < 0) {
        return raw.isEmpty() ? PELVANE_ERR_OFFLINE : PELVANE_ERR_ANSWER;
    }
    QByteArray content = raw.mid(headEnd + 4);
    if (chunked) {
        QByteArray joined;
        if (!Unchunk(content, joined)) {
            return PELVANE_ERR_ANSWER;
        }
        content = joined;
    } else if (contentLength >= 0) {
        content.truncate(contentLength);
    }
    body = content.toStdString();
    return PELVANE_OK;
}

int CPelvaneSoap::Call(uint32_t address, uint16_t port, const std::string &path, const std::string &action,
    const std::string &body, const PelvaneCredentials *credentials, int waitMs, Answer &answer,
    const CPelvaneCancel *cancel)
{
    const bool signing = credentials && !credentials->user.empty();
    CPelvaneHttpDigest *digest = signing ? credentials->digest : nullptr;
    int status = 0;
    std::string content;
    // A second round only after a Digest challenge: the same request with
    // an Authorization for the challenge's nonce.
    for (int round = 0; round < 2; ++round) {
        std::string envelope
            = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope") + Namespaces() + ">";
        if (signing && credentials->usernameToken) {
            envelope += "<s:Header>" + SecurityHeader(*credentials) + "</s:Header>";
        }
        envelope += "<s:Body>" + body + "</s:Body></s:Envelope>";
        std::string headers;
        if (digest && digest->Active()) {
            headers = "Authorization: " + digest->Authorization("POST", path, credentials->user, credentials->password)
                + "\r\n";
        }
        std::string challenge;
        content.clear();
        const int rc = Post(address, port, path, "application/soap+xml; charset=utf-8; action=\"" + action + "\"",
            envelope, waitMs, status, content, headers, &challenge, cancel);
        if (rc != PELVANE_OK) {
            return rc;
        }
        if (status != 401 || !digest || challenge.empty() || round > 0 || !digest->Accept(challenge)) {
            break;
        }
    }
    answer.httpStatus = status;
    auto document = std::make_shared<TiXmlDocument>();
    QString refusal;
    if (!CXmlLoader::Parse(document.get(), QByteArray::fromStdString(content), CXmlLoader::Strict, &refusal)
        && !content.empty()) {
        const size_t slash = action.rfind('/');
        answer.refusal = "the answer to " + (slash == std::string::npos ? action : action.substr(slash + 1))
            + " is refused: " + refusal.toStdString();
    }
    const TiXmlElement *root = document->RootElement();
    const TiXmlElement *soapBody = pelvanexml::Child(root, "Body");
    const TiXmlElement *first = soapBody ? soapBody->FirstChildElement() : nullptr;
    if (!first) {
        return status == 401 ? PELVANE_ERR_PASSWORD : PELVANE_ERR_ANSWER;
    }
    answer.document = document;
    answer.body = first;
    if (pelvanexml::LocalName(first) == "Fault") {
        return FaultCode(first);
    }
    if (status != 200) {
        return status == 401 ? PELVANE_ERR_PASSWORD : PELVANE_ERR_FAILED;
    }
    return PELVANE_OK;
}
