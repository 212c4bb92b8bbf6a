// The simulator's ONVIF camera as third-party ONVIF software sees it: SOAP
// requests written here by hand, every answer read with a namespace-aware
// parser; the service list, snapshots, PTZ nodes and status, event topics,
// pull time-outs, faults; RTSP with RTP over UDP, over TCP and tunnelled in
// HTTP (spoken here byte by byte, and by libavformat); RTP times from the
// frames' own times; WS-Discovery probe matching, unicast and multicast.
#include "CDevsimFixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The password of the camera's one user, admin. Post, DigestGet and the RTSP clients all sign with
// it.
const char *kPassword = "Lantern-42";
// Prefixes in XML are free to choose, so the tests resolve a name's prefix and compare the
// namespace itself, not the prefix text.
const QString kEnvNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kErrorNs = QStringLiteral("http://www.onvif.org/ver10/error");
const QString kTopicsNs = QStringLiteral("http://www.onvif.org/ver10/topics");

// One element of an answer, with the namespaces in scope where it stands.
struct Node
{
    // The namespace's address as the parser resolved it, not the prefix that was written.
    QString ns;
    QString name;
    // Character data directly inside this element, joined across its child elements and without
    // their text. White space used for layout is kept, which is why readers trim it.
    QString text;
    QXmlStreamAttributes attrs;
    // Holds inherited declarations as well as the element's own. The parser resolves prefixes in
    // element and attribute names but not in text, so QName needs this map for names written as
    // content.
    QMap<QString, QString> scope; // prefix -> namespace
    // Children are held by value. Pointers from Find and All point into this tree and are good
    // just as long as the Node they were asked of lives unchanged.
    std::vector<Node> kids;

    // Searches below this element, depth first in document order, and gives the first match or
    // nullptr. It compares local names and ignores the namespace, so an element nested in an
    // earlier sibling wins over a later direct child.
    const Node *Find(const QString &local) const
    {
        for (const Node &kid : kids) {
            if (kid.name == local) {
                return &kid;
            }
            if (const Node *deeper = kid.Find(local)) {
                return deeper;
            }
        }
        return nullptr;
    }
    // A match is searched in turn, so nested elements of the same name are listed too, the outer
    // one before the inner.
    void FindAll(const QString &local, std::vector<const Node *> &out) const
    {
        for (const Node &kid : kids) {
            if (kid.name == local) {
                out.push_back(&kid);
            }
            kid.FindAll(local, out);
        }
    }
    std::vector<const Node *> All(const QString &local) const
    {
        std::vector<const Node *> out;
        FindAll(local, out);
        return out;
    }
    // A missing element and an empty one both give an empty string. Tests that must tell them
    // apart call Find.
    QString Text(const QString &local) const
    {
        const Node *node = Find(local);
        return node ? node->text.trimmed() : QString();
    }
    // Asks for attributes without a namespace. One with a prefix, such as the topic mark in the
    // event properties, must be read from attrs with its namespace.
    QString Attr(const QString &local) const { return attrs.value(QString(), local).toString(); }
    // The namespace and local name of a QName in this element's text; an
    // empty namespace when its prefix is not declared.
    std::pair<QString, QString> QName(const QString &qname) const
    {
        // For "tns1:RuleEngine" the prefix is tns1 and the rest is the local name. Without a colon
        // the index is -1, so mid(0) keeps the whole text, and the empty prefix looks up the
        // default namespace.
        const qsizetype colon = qname.indexOf(':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        return { scope.value(prefix), qname.mid(colon + 1) };
    }
};

// Parses with namespace processing: an undeclared prefix is an error.
bool ParseXml(const QByteArray &bytes, Node &root, QString &error)
{
    // Builds the tree with two stacks that grow at each start tag and shrink at each end tag: the
    // open elements and the namespaces in force there. When parsing fails, root keeps what it held
    // before.
    QXmlStreamReader reader(bytes);
    // A holder above the root element, so that the root is added to a parent like any other
    // element.
    Node document;
    // These point into the kids vectors. Adding a child may move that parent's earlier children,
    // but their pointers were popped at their end tags, so no pointer in use is left behind.
    std::vector<Node *> stack { &document };
    // The xml prefix is bound by the XML standard without a declaration, so it is put in by hand.
    std::vector<QMap<QString, QString>> scopes {
        { { QStringLiteral("xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace") } }
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // A copy of the parent's map: a declaration made here covers this element and what is
            // below it, and is gone again for the next sibling.
            QMap<QString, QString> scope = scopes.back();
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations()) {
                scope[d.prefix().toString()] = d.namespaceUri().toString();
            }
            Node node;
            node.ns = reader.namespaceUri().toString();
            node.name = reader.name().toString();
            node.attrs = reader.attributes();
            node.scope = scope;
            stack.back()->kids.push_back(node);
            // The pointer is taken after the node has been copied into its parent. One to the
            // local node would be dead at the end of this block.
            stack.push_back(&stack.back()->kids.back());
            scopes.push_back(scope);
        } else if (reader.isCharacters()) {
            stack.back()->text += reader.text();
        } else if (reader.isEndElement()) {
            stack.pop_back();
            scopes.pop_back();
        }
    }
    // The reader also stops at its first error, so reaching the end does not mean success. An
    // undeclared prefix or a cut-off document ends up here.
    if (reader.hasError() || document.kids.empty()) {
        error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    root = document.kids.front();
    return true;
}

struct HttpAnswer
{
    // Stays 0 when no complete answer head came: no connection, a time-out, or a server that
    // closed without answering. The closed-pull test relies on that.
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One HTTP exchange on a connection the server closes after its answer.
HttpAnswer Exchange(const std::string &address, quint16 port, const QByteArray &request, int timeoutMs = 20000)
{
    HttpAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QString::fromStdString(address)), port);
    if (!socket.waitForConnected(5000)) {
        return answer;
    }
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray all;
    // One limit for the whole answer, not for each read, so a server that sends in small pieces
    // cannot stretch it.
    QDeadlineTimer deadline(timeoutMs);
    // The wait fails when the server closes the connection, and that is the normal way out. A
    // server that kept it open would hold this loop until the deadline.
    while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        all += socket.readAll();
    }
    // Picks up what arrived together with the close, after the last successful wait.
    all += socket.readAll();
    const qsizetype headEnd = all.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return answer;
    }
    answer.head = all.left(headEnd);
    answer.body = all.mid(headEnd + 4);
    // The second word of the status line: "HTTP/1.1 200 OK" gives 200. A line without a second
    // word gives 0. The body is handed on as it came and is not compared with Content-Length.
    answer.status = answer.head.split(' ').value(1).toInt();
    return answer;
}

// Builds a WS-Security user name token with a password digest: SHA-1 over nonce, creation time and
// password, in base64. The password itself does not appear in the request.
QByteArray SecurityHeader(const QString &user, const QString &password)
{
    QByteArray nonce(16, 0);
    // Four 32-bit values fill the 16 bytes exactly. The hash takes these raw bytes, while the
    // header carries them in base64.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    // The same text is hashed and sent. Formatting the time twice could give two different seconds
    // and so a digest that does not match.
    const QByteArray created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    const QByteArray digest
        = QCryptographicHash::hash(nonce + created + password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    return "<s:Header><wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-secext-1.0.xsd\" xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-utility-1.0.xsd\"><wsse:UsernameToken><wsse:Username>"
        + user.toUtf8()
        + "</wsse:Username><wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
          "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">"
        + digest + "</wsse:Password><wsse:Nonce>" + nonce.toBase64() + "</wsse:Nonce><wsu:Created>" + created
        + "</wsu:Created></wsse:UsernameToken></wsse:Security></s:Header>";
}

// The types are wrapped in their element here, but scopes goes in as ready-made XML, which lets a
// test send something else in its place. The extra namespaces need a leading space, as they are
// added inside the envelope's start tag.
QByteArray ProbeDatagram(const QString &messageId, const QByteArray &types, const QByteArray &scopes,
    const QByteArray &extraNamespaces = QByteArray())
{
    // A null types array leaves the Types element out altogether, while an array that is empty but
    // not null would send an empty element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
        + extraNamespaces + "><e:Header><w:MessageID>" + messageId.toUtf8()
        + "</w:MessageID><w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
          "<w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action></e:Header><e:Body><d:Probe>"
        + (types.isNull() ? QByteArray() : "<d:Types>" + types + "</d:Types>") + scopes
        + "</d:Probe></e:Body></e:Envelope>";
}

QString NewMessageId()
{
    // A new identifier for each probe: the answer repeats it in RelatesTo, which is how the tests
    // tell whose answer they hold.
    return QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The parameters of a WWW-Authenticate value (names in lower case).
QMap<QByteArray, QByteArray> ChallengeOf(const HttpAnswer &answer)
{
    // If several challenges are present their parameters share this one map, and a later value
    // replaces an earlier one of the same name.
    QMap<QByteArray, QByteArray> params;
    // Splitting at the line feed leaves a carriage return on each line; the trim below takes it
    // off.
    for (const QByteArray &line : answer.head.split('\n')) {
        if (!line.toLower().startsWith("www-authenticate:")) {
            continue;
        }
        const QString value = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
        params.insert("scheme", value.section(' ', 0, 0).toLatin1());
        // A value is either quoted, where commas belong to it, or bare, where a comma or a space
        // ends it. So qop="auth,auth-int" stays one value. The quoted text is group 2 and the bare
        // one group 3.
        static const QRegularExpression param(QStringLiteral("([A-Za-z-]+)=(?:\"([^\"]*)\"|([^,\\s]*))"));
        for (auto it = param.globalMatch(value.section(' ', 1)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            params.insert(m.captured(1).toLower().toLatin1(),
                (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toLatin1());
        }
    }
    return params;
}

// An Authorization value answering a Digest challenge with qop "auth".
QByteArray DigestAuthorization(const QMap<QByteArray, QByteArray> &challenge, const QByteArray &uri,
    const QString &user, const QString &password, int count = 1, const QByteArray &nonce = QByteArray())
{
    const auto md5
        = [](const QByteArray &text) { return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex(); };
    const QByteArray realm = challenge.value("realm");
    // A caller may put in a nonce of its own, which is how a test sends one that the device did
    // not give out while the rest of the answer stays right.
    const QByteArray n = nonce.isEmpty() ? challenge.value("nonce") : nonce;
    // The request count as eight hexadecimal digits: 2 becomes 00000002. The same text goes into
    // the header and into the hash.
    const QByteArray nc = QByteArray::number(count, 16).rightJustified(8, '0');
    // Half of a random 32-digit identifier, new on each call. Two answers with the same nonce and
    // count therefore still differ in their response.
    const QByteArray cnonce = QUuid::createUuid().toByteArray(QUuid::Id128).left(16);
    const QByteArray ha1 = md5(user.toUtf8() + ':' + realm + ':' + password.toUtf8());
    // The method is part of the hash and is fixed here, so the value fits a GET and no other
    // request. The uri must be the exact request-target that is sent.
    const QByteArray ha2 = md5("GET:" + uri);
    return "Digest username=\"" + user.toUtf8() + "\", realm=\"" + realm + "\", nonce=\"" + n + "\", uri=\"" + uri
        + "\", algorithm=MD5, qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\""
        + md5(ha1 + ':' + n + ':' + nc + ':' + cnonce + ":auth:" + ha2) + '"';
}

// An Authorization value of RFC 2069: no qop, nc or cnonce.
QByteArray DigestWithoutQop(
    const QMap<QByteArray, QByteArray> &challenge, const QByteArray &uri, const QString &user, const QString &password)
{
    // The older form hashes just the user's part, the nonce and the request's part. With no count
    // and no client nonce, two calls with the same input give the same text.
    const auto md5
        = [](const QByteArray &text) { return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex(); };
    const QByteArray realm = challenge.value("realm");
    const QByteArray nonce = challenge.value("nonce");
    const QByteArray ha1 = md5(user.toUtf8() + ':' + realm + ':' + password.toUtf8());
    return "Digest username=\"" + user.toUtf8() + "\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\"" + uri
        + "\", algorithm=MD5, response=\"" + md5(ha1 + ':' + nonce + ':' + md5("GET:" + uri)) + '"';
}

// A GET of a path on the device, with an Authorization value when given.
HttpAnswer Get(
    const std::string &address, quint16 port, const QByteArray &path, const QByteArray &authorization = QByteArray())
{
    // Without an authorization the header is left out, not sent empty, so the device sees a client
    // that has not tried to log in.
    return Exchange(address, port,
        "GET " + path + " HTTP/1.1\r\nHost: " + QByteArray::fromStdString(address)
            + (authorization.isEmpty() ? QByteArray() : "\r\nAuthorization: " + authorization) + "\r\n\r\n");
}

// A small RTSP client: plain, or tunnelled in an HTTP GET (answers) and POST
// (base64 requests) pair; digest authentication; interleaved data read
// between answers.
class Rtsp
{
public:
    struct Answer
    {
        // 0 means that no complete answer came before the time ran out or the connection ended.
        int status = 0;
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };

    Rtsp(const std::string &address, quint16 port, const QString &user, const QString &password)
        : m_address(QString::fromStdString(address))
        , m_port(port)
        , m_user(user)
        , m_password(password)
    { }

    // Must come before the first Request. A plain client uses one connection for both directions
    // and ignores the path. A tunnelled one opens the GET, waits for its answer, and then opens
    // the POST that will carry the requests.
    bool Open(bool tunnel, const QByteArray &path)
    {
        m_in.connectToHost(QHostAddress(m_address), m_port);
        if (!m_in.waitForConnected(5000)) {
            return false;
        }
        m_tunnel = tunnel;
        if (!tunnel) {
            return true;
        }
        // Both halves of the tunnel send the same random cookie; it is what lets the server join
        // the two connections to one client.
        const QByteArray cookie = QUuid::createUuid().toByteArray(QUuid::Id128);
        m_in.write("GET " + path + " HTTP/1.0\r\nx-sessioncookie: " + cookie
            + "\r\nAccept: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n");
        QDeadlineTimer deadline(10000);
        while (m_buffer.indexOf("\r\n\r\n") < 0) {
            if (deadline.hasExpired() || !m_in.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
            m_buffer += m_in.readAll();
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // The head is kept for the tests to look at. Bytes that came after it already belong to
        // the RTSP side, so they stay in the buffer for the next reader.
        m_tunnelHead = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        if (!m_tunnelHead.startsWith("HTTP/1.0 200") && !m_tunnelHead.startsWith("HTTP/1.1 200")) {
            return false;
        }
        m_out.connectToHost(QHostAddress(m_address), m_port);
        if (!m_out.waitForConnected(5000)) {
            return false;
        }
        // The POST has no body yet: SendOnce adds each request to it later, so this connection
        // stays open. No answer to the POST is awaited, since the RTSP answers come back on the
        // GET.
        m_out.write("POST " + path + " HTTP/1.0\r\nx-sessioncookie: " + cookie
            + "\r\nContent-Type: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
              "Content-Length: 32767\r\nExpires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n");
        return m_out.waitForBytesWritten(5000);
    }
    QByteArray TunnelHead() const { return m_tunnelHead; }
    // The RTSP session of the requests (another connection's may be taken).
    QByteArray Session() const { return m_session; }
    // The next request carries this session. An empty value leaves the Session header out, so a
    // following SETUP begins a new session.
    void SetSession(const QByteArray &session) { m_session = session; }

    // Sends a request (again with digest credentials when refused for want of them).
    Answer Request(const QByteArray &method, const QByteArray &uri, const QByteArray &headers = QByteArray())
    {
        // The first request goes out unsigned. A 401 supplies the realm and the nonce, and from
        // then on requests are signed at the first try. There is a single retry, so a wrong
        // password comes back to the caller as 401.
        Answer answer = SendOnce(method, uri, headers);
        if (answer.status == 401) {
            const QByteArray challenge = answer.headers.value("www-authenticate");
            m_realm = Param(challenge, "realm");
            m_nonce = Param(challenge, "nonce");
            answer = SendOnce(method, uri, headers);
        }
        return answer;
    }

    // The next interleaved packet of a channel; false at the deadline.
    bool ReadPacket(int channel, QByteArray &packet, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // An interleaved packet is a dollar sign, a channel byte, a length in two bytes with
            // the high one first, and then the data. The bytes 24 00 05 B4 announce 0x05B4 = 1460
            // bytes on channel 0.
            while (m_buffer.size() >= 4 && m_buffer[0] == '$') {
                const int length = (quint8(m_buffer[2]) << 8) | quint8(m_buffer[3]);
                // The packet has not arrived in full. It stays in the buffer untouched, and the
                // loop outside reads more.
                if (m_buffer.size() < 4 + length) {
                    break;
                }
                const int at = quint8(m_buffer[1]);
                packet = m_buffer.mid(4, length);
                m_buffer.remove(0, 4 + length);
                // A packet of another channel has been removed by now and is dropped, so reading
                // channel 0 skips the control packets on channel 1. After a time-out, packet may
                // hold such a packet's data.
                if (at == channel) {
                    return true;
                }
            }
            if (deadline.hasExpired() || !m_in.waitForReadyRead(int(deadline.remainingTime()))) {
                return false;
            }
            m_buffer += m_in.readAll();
        }
    }

private:
    static QByteArray Param(const QByteArray &header, const QByteArray &name)
    {
        // Finds quoted values only, which is enough for the realm and the nonce. A parameter that
        // is missing gives an empty array.
        const QRegularExpression re(QStringLiteral("%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
        return re.match(QString::fromLatin1(header)).captured(1).toLatin1();
    }
    static QByteArray Md5(const QByteArray &text)
    {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    }

    Answer SendOnce(const QByteArray &method, const QByteArray &uri, const QByteArray &headers)
    {
        // The sequence number goes up with each sending, so the signed retry of a refused request
        // has a new one.
        QByteArray request
            = method + ' ' + uri + " RTSP/1.0\r\nCSeq: " + QByteArray::number(++m_cseq) + "\r\n" + headers;
        if (!m_session.isEmpty()) {
            request += "Session: " + m_session + "\r\n";
        }
        // No nonce is known until the first refusal. The digest is the form without qop, and the
        // method is part of it, so it is worked out again for each request.
        if (!m_nonce.isEmpty()) {
            const QByteArray ha1 = Md5(m_user.toUtf8() + ':' + m_realm + ':' + m_password.toUtf8());
            const QByteArray ha2 = Md5(method + ':' + uri);
            request += "Authorization: Digest username=\"" + m_user.toUtf8() + "\", realm=\"" + m_realm + "\", nonce=\""
                + m_nonce + "\", uri=\"" + uri + "\", response=\"" + Md5(ha1 + ':' + m_nonce + ':' + ha2) + "\"\r\n";
        }
        request += "\r\n";
        if (m_tunnel) {
            // Each request is encoded as a whole of its own, with its own padding, and written on
            // the POST connection. The answer is still read from m_in.
            m_out.write(request.toBase64());
            m_out.waitForBytesWritten(5000);
        } else {
            m_in.write(request);
            m_in.waitForBytesWritten(5000);
        }
        Answer answer;
        QDeadlineTimer deadline(10000);
        // Each round looks at the whole buffer afresh, since an answer may arrive in pieces or
        // behind stream data. Requests go one at a time, so the first answer found is taken as
        // this request's.
        for (;;) {
            // Interleaved data that came first stays for ReadPacket.
            qsizetype at = 0;
            // Steps over whole packets by their lengths, because their data may hold anything,
            // even a blank line. If the last packet is incomplete, at ends up beyond the buffer
            // and the search below waits for more bytes.
            while (at + 4 <= m_buffer.size() && m_buffer[at] == '$') {
                at += 4 + ((quint8(m_buffer[at + 2]) << 8) | quint8(m_buffer[at + 3]));
            }
            const qsizetype end = at < m_buffer.size() ? m_buffer.indexOf("\r\n\r\n", at) : -1;
            if (end >= 0) {
                const QList<QByteArray> lines = m_buffer.mid(at, end - at).split('\n');
                for (const QByteArray &line : lines.mid(1)) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0) {
                        answer.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                    }
                }
                // An answer without a Content-Length counts as having no body.
                const int length = answer.headers.value("content-length").toInt();
                if (m_buffer.size() >= end + 4 + length) {
                    answer.status = lines.first().split(' ').value(1).toInt();
                    answer.body = m_buffer.mid(end + 4, length);
                    // Cuts the answer out and leaves the packets in front of it. With 100 bytes of
                    // packets, a head of 80 and a body of 20, bytes 100 to 203 go, the blank
                    // line's four included.
                    m_buffer.remove(at, end + 4 + length - at);
                    if (answer.headers.contains("session")) {
                        // The server may add a time-out, as in "1234;timeout=60". Just the part
                        // before the semicolon is the session and is sent back.
                        m_session = answer.headers.value("session").split(';').first();
                    }
                    return answer;
                }
                // The body is still incomplete. The headers are read again in the next round, so
                // none of this attempt is kept.
                answer.headers.clear();
            }
            if (deadline.hasExpired() || !m_in.waitForReadyRead(int(deadline.remainingTime()))) {
                return answer;
            }
            m_buffer += m_in.readAll();
        }
    }

    QString m_address;
    quint16 m_port;
    QString m_user;
    QString m_password;
    QTcpSocket m_in;
    // Used by a tunnelled client for its requests; in a plain one it stays unconnected.
    QTcpSocket m_out;
    bool m_tunnel = false;
    QByteArray m_tunnelHead;
    // What has been received and not yet used. SendOnce and ReadPacket share it, and each leaves
    // in place what belongs to the other.
    QByteArray m_buffer;
    QByteArray m_realm;
    QByteArray m_nonce;
    QByteArray m_session;
    int m_cseq = 0;
};

quint32 RtpTimestamp(const QByteArray &packet)
{
    // The timestamp is in bytes 4 to 7, high byte first, so the packet needs at least eight bytes.
    // Each byte becomes unsigned before it is widened; a signed 0x80 would otherwise fill the
    // upper bits with ones.
    return (quint32(quint8(packet[4])) << 24) | (quint32(quint8(packet[5])) << 16) | (quint32(quint8(packet[6])) << 8)
        | quint32(quint8(packet[7]));
}

class OnvifDevsim : public testing::Test
{
protected:
    void TearDown() override
    {
        // Tests start their own simulator, and one whose start failed has nothing to stop.
        // Otherwise an unclean end fails the test and shows what the simulator printed.
        if (m_sim.Running()) {
            EXPECT_EQ(0, m_sim.Stop()) << "devsim ends cleanly: " << m_sim.Output();
        }
    }

    static QJsonObject Camera(const QJsonObject &extra = QJsonObject())
    {
        // Several tests count on these numbers: two channels with two streams give four encoder
        // configurations and two PTZ nodes, and two inputs give the tokens Input_1 and Input_2.
        QJsonObject device { { "vendor", 1 }, { "serial", "ONVIF-CAM-7" }, { "mac", "02:00:00:00:20:01" },
            { "name", "Gate camera" }, { "model", "SimCam 2" }, { "analogChannels", 2 }, { "alarmInputs", 2 },
            { "alarmOutputs", 1 },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } } };
        // An extra key replaces a default of the same name, so a test states just what it needs
        // different.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            device.insert(it.key(), it.value());
        }
        return QJsonObject { { "devices", QJsonArray { device } } };
    }
    void StartCamera(const QJsonObject &extra = QJsonObject())
    {
        std::string error;
        // A failed ASSERT leaves this function but not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_sim.Start(Camera(extra), &error)) << error;
        ASSERT_EQ(1u, m_sim.Devices().size());
    }
    // The snapshot address of a profile, as a request-target.
    QByteArray SnapshotPath(const char *profile)
    {
        const Node answer = Call("/onvif/media_service",
            QByteArray("<trt:GetSnapshotUri><trt:ProfileToken>") + profile
                + "</trt:ProfileToken></trt:GetSnapshotUri>");
        const QUrl uri(answer.Text(QStringLiteral("Uri")));
        EXPECT_EQ(QString::fromStdString(Device().address), uri.host());
        EXPECT_EQ(Device().port, uri.port());
        // The path stays percent-encoded because the digest is taken over the exact text of the
        // request line. A decoded path would be signed differently from what the device sees.
        return uri.path(QUrl::FullyEncoded).toUtf8()
            + (uri.hasQuery() ? "?" + uri.query(QUrl::FullyEncoded).toUtf8() : QByteArray());
    }
    // A GET answering the device's Digest challenge as an HTTP client does.
    HttpAnswer DigestGet(const QByteArray &path, const QString &password = QString::fromLatin1(kPassword))
    {
        // Two requests on two connections: the first must be refused and brings the nonce, the
        // second answers it. A path that is not there also has to ask for credentials first, or
        // the 401 check fails.
        const HttpAnswer challenged = Get(Device().address, Device().port, path);
        EXPECT_EQ(401, challenged.status);
        return Get(Device().address, Device().port, path,
            DigestAuthorization(ChallengeOf(challenged), path, QStringLiteral("admin"), password));
    }
    const CDevsimFixture::Device &Device() const { return m_sim.Devices().front(); }
    QString Base() const
    {
        return QStringLiteral("http://%1:%2").arg(QString::fromStdString(Device().address)).arg(Device().port);
    }

    // A signed SOAP request as it went, and its answer as it came.
    HttpAnswer Post(const char *path, const QByteArray &body, bool sign = true)
    {
        // The envelope declares the prefixes that the bodies in the tests use. A body with another
        // prefix has to declare it itself. Each call gets a new security header with its own nonce
        // and time.
        const QByteArray envelope
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
              "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
              " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
              "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
              " xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\""
              " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\" xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
            + (sign ? SecurityHeader(QStringLiteral("admin"), QString::fromLatin1(kPassword)) : QByteArray())
            + "<s:Body>" + body + "</s:Body></s:Envelope>";
        // The time-out leaves room for pulls that the device holds open for up to a minute.
        return Exchange(Device().address, Device().port,
            "POST " + QByteArray(path) + " HTTP/1.1\r\nHost: " + Device().address.c_str()
                + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: "
                + QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope,
            90000);
    }
    // A signed SOAP call; the answer must parse with every prefix declared.
    Node Call(const char *path, const QByteArray &body, int *status = nullptr, bool sign = true)
    {
        // Post, then parse. A bad answer fails the test but does not end it: the caller gets an
        // empty Node, in which Find gives nullptr and Text an empty string.
        const HttpAnswer answer = Post(path, body, sign);
        if (status) {
            *status = answer.status;
        }
        Node root;
        QString error;
        EXPECT_TRUE(ParseXml(answer.body, root, error))
            << body.left(60).toStdString() << ": " << error.toStdString() << "\n"
            << answer.body.toStdString();
        return root;
    }
    // The RTSP port and the stream's path, from GetStreamUri.
    QUrl StreamUri(const QByteArray &stream, const QByteArray &protocol, int *status = nullptr)
    {
        // Asks for the first channel's main profile, whatever the transport. When the device
        // refuses, the returned address is empty and status tells why.
        const Node answer = Call("/onvif/media_service",
            "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>" + stream + "</tt:Stream><tt:Transport><tt:Protocol>"
                + protocol
                + "</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>Profile_0_0"
                  "</trt:ProfileToken></trt:GetStreamUri>",
            status);
        return QUrl(answer.Text(QStringLiteral("Uri")));
    }

    CDevsimFixture m_sim;
};

TEST_F(OnvifDevsim, GetServicesListsEveryServiceWithItsVersionAndCapabilitiesOnRequest)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const Node with = Call("/onvif/device_service",
        "<tds:GetServices><tds:IncludeCapability>true</tds:IncludeCapability></tds:GetServices>");
    // The map points into the answer held in with, which therefore has to live as long as the map
    // is used.
    std::map<QString, const Node *> services;
    for (const Node *service : with.All(QStringLiteral("Service"))) {
        services[service->Text(QStringLiteral("Namespace"))] = service;
    }
    for (const char *ns : { "http://www.onvif.org/ver10/device/wsdl", "http://www.onvif.org/ver10/media/wsdl",
             "http://www.onvif.org/ver20/ptz/wsdl", "http://www.onvif.org/ver10/events/wsdl",
             "http://www.onvif.org/ver10/deviceIO/wsdl" }) {
        SCOPED_TRACE(ns);
        // Checked before the lookup below, because operator[] on a missing key would add an empty
        // pointer and the next line would follow it.
        ASSERT_EQ(1u, services.count(QString::fromLatin1(ns)));
        const Node *service = services[QString::fromLatin1(ns)];
        EXPECT_TRUE(service->Text(QStringLiteral("XAddr")).startsWith(Base() + "/onvif/"));
        EXPECT_FALSE(service->Text(QStringLiteral("Major")).isEmpty());
        EXPECT_FALSE(service->Text(QStringLiteral("Minor")).isEmpty());
        // The outer Capabilities element belongs to the list, and the one inside it, of the same
        // name, to the service. Hence the second Find on the result of the first.
        const Node *capabilities = service->Find(QStringLiteral("Capabilities"));
        ASSERT_NE(nullptr, capabilities);
        EXPECT_NE(nullptr, capabilities->Find(QStringLiteral("Capabilities")));
    }
    // Each address answers its service.
    EXPECT_EQ(Base() + "/onvif/media_service",
        services["http://www.onvif.org/ver10/media/wsdl"]->Text(QStringLiteral("XAddr")));
    // The service's own element is the first child of the wrapper. It is copied, so it does not
    // depend on the map.
    const Node media
        = services["http://www.onvif.org/ver10/media/wsdl"]->Find(QStringLiteral("Capabilities"))->kids.front();
    EXPECT_EQ(
        QStringLiteral("true"), media.Find(QStringLiteral("StreamingCapabilities"))->Attr(QStringLiteral("RTP_TCP")));
    EXPECT_EQ(QStringLiteral("true"),
        media.Find(QStringLiteral("StreamingCapabilities"))->Attr(QStringLiteral("RTP_RTSP_TCP")));

    // Without capabilities asked for, none; the list itself is open before log-in.
    const Node without = Call("/onvif/device_service",
        "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>", nullptr, false);
    // The same number of services as before shows that leaving out the capabilities shortens the
    // entries, not the list. This call is unsigned.
    EXPECT_EQ(services.size(), without.All(QStringLiteral("Service")).size());
    EXPECT_EQ(nullptr, without.Find(QStringLiteral("Capabilities")));
}

TEST_F(OnvifDevsim, SnapshotUriGivesAJpegOfTheCurrentPicture)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    int status = 0;
    const Node answer = Call("/onvif/media_service",
        "<trt:GetSnapshotUri><trt:ProfileToken>Profile_1_1</trt:ProfileToken></trt:GetSnapshotUri>", &status);
    ASSERT_EQ(200, status);
    const QUrl uri(answer.Text(QStringLiteral("Uri")));
    ASSERT_EQ(QStringLiteral("http"), uri.scheme());
    EXPECT_EQ(QString::fromStdString(Device().address), uri.host());
    const Node profiles = Call("/onvif/media_service", "<trt:GetProfiles/>");
    int width = 0;
    int height = 0;
    // The expected size comes from the device's own profile list, so the test holds whatever the
    // simulator's default picture sizes are.
    for (const Node *profile : profiles.All(QStringLiteral("Profiles"))) {
        if (profile->Attr(QStringLiteral("token")) == QLatin1String("Profile_1_1")) {
            const Node *encoder = profile->Find(QStringLiteral("VideoEncoderConfiguration"));
            width = encoder->Text(QStringLiteral("Width")).toInt();
            height = encoder->Text(QStringLiteral("Height")).toInt();
        }
    }
    // Also catches a profile that was not found, since the sizes then stay 0.
    ASSERT_GT(width, 0);

    const HttpAnswer picture = DigestGet(SnapshotPath("Profile_1_1"));
    ASSERT_EQ(200, picture.status) << picture.head.toStdString();
    EXPECT_TRUE(picture.head.toLower().contains("content-type: image/jpeg"));
    const QImage image = QImage::fromData(picture.body, "JPEG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(width, image.width());
    EXPECT_EQ(height, image.height());

    // Unknown profiles are refused, and so is a guessed picture address,
    // though the credentials are right.
    Call("/onvif/media_service",
        "<trt:GetSnapshotUri><trt:ProfileToken>Profile_9_0</trt:ProfileToken></trt:GetSnapshotUri>", &status);
    EXPECT_EQ(400, status);
    // DigestGet expects a 401 before its credentials are sent, so the device asks for a log-in
    // even at an address that leads nowhere. The 404 comes after the right digest.
    EXPECT_EQ(404, DigestGet("/onvif/snapshot/ch0/0").status);
}

TEST_F(OnvifDevsim, SnapshotAddressIsBehindHttpDigest)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera(QJsonObject { { "address", "127.0.9.1" } }));
    const QByteArray path = SnapshotPath("Profile_0_0");
    const std::string &address = Device().address;
    const quint16 port = Device().port;

    const HttpAnswer bare = Get(address, port, path);
    EXPECT_EQ(401, bare.status);
    // The refusal must not carry the picture, or part of it, along with the challenge.
    EXPECT_TRUE(bare.body.isEmpty());
    const QMap<QByteArray, QByteArray> challenge = ChallengeOf(bare);
    EXPECT_EQ("Digest", challenge.value("scheme"));
    EXPECT_FALSE(challenge.value("realm").isEmpty());
    EXPECT_FALSE(challenge.value("nonce").isEmpty());
    // The device may offer several kinds in one list. The answers built here use "auth", so that
    // one must be among them.
    EXPECT_TRUE(challenge.value("qop").split(',').contains("auth")) << challenge.value("qop").toStdString();

    EXPECT_EQ(401, DigestGet(path, QStringLiteral("Lantern-43")).status);
    const HttpAnswer right = DigestGet(path);
    ASSERT_EQ(200, right.status) << right.head.toStdString();
    EXPECT_FALSE(QImage::fromData(right.body, "JPEG").isNull());

    // Each refusal below answers a fresh challenge and is right in all but one thing.
    const auto fresh = [&] { return ChallengeOf(Get(address, port, path)); };
    const QString user = QStringLiteral("admin");
    const QString password = QString::fromLatin1(kPassword);
    // This challenge is kept through the whole test: its nonce is used with count 1, then with
    // count 2, and then with both again, which must fail.
    const QMap<QByteArray, QByteArray> used = fresh();
    const QByteArray once = DigestAuthorization(used, path, user, password);
    ASSERT_EQ(200, Get(address, port, path, once).status);
    // The nonce counted on is good again; the same count is a replay.
    EXPECT_EQ(200, Get(address, port, path, DigestAuthorization(used, path, user, password, 2)).status);
    // Another picture address of the same device: a digest made for it is right in itself but does
    // not match the address requested below.
    const QByteArray otherPath = SnapshotPath("Profile_1_0");
    struct Case
    {
        const char *what;
        QByteArray authorization;
        // Whether the refusal must say stale=true, which tells an HTTP client to try again with
        // the new nonce without asking its user for a password.
        bool stale;
    };
    // The list is built in full before the first case is sent. By then counts 1 and 2 of the kept
    // nonce are spent, so the first two cases are repeats, one byte for byte and one with a new
    // client nonce.
    const std::vector<Case> cases = {
        { "replayed", once, false },
        { "count gone back", DigestAuthorization(used, path, user, password, 2), false },
        { "Basic", "Basic " + (user + ':' + password).toUtf8().toBase64(), false },
        { "another address's digest", DigestAuthorization(fresh(), otherPath, user, password), false },
        { "unknown user", DigestAuthorization(fresh(), path, QStringLiteral("guest"), password), false },
        { "nonce it never gave", DigestAuthorization(fresh(), path, user, password, 1, "0123456789abcdef"), true },
        { "no qop where the challenge offers it", DigestWithoutQop(fresh(), path, user, password), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer refused = Get(address, port, path, c.authorization);
        EXPECT_EQ(401, refused.status);
        // An unknown nonce could be an old one that ran out, so it alone is called stale. Marking
        // a repeat or a wrong user that way would invite the client to try the same again.
        EXPECT_EQ(c.stale, ChallengeOf(refused).value("stale") == "true");
    }
    // Refusals are journalled like the SOAP ones.
    const QJsonArray refusals = m_sim.Received(0, "auth");
    // The refusals have several reasons, so it is enough that one entry is for a snapshot and
    // names "cleartext", which the Basic case brings about.
    EXPECT_TRUE(std::any_of(refusals.begin(), refusals.end(), [](const QJsonValue &entry) {
        return entry.toObject().value("operation") == QLatin1String("snapshot")
            && entry.toObject().value("reason") == QLatin1String("cleartext");
    })) << QJsonDocument(refusals).toJson().toStdString();
}

TEST_F(OnvifDevsim, PtzNodesAndStatusFollowTheMoves)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const Node nodes = Call("/onvif/ptz_service", "<tptz:GetNodes/>");
    // A set, so the order in which the device lists its nodes does not matter, while a missing or
    // extra token still shows.
    std::set<QString> tokens;
    for (const Node *node : nodes.All(QStringLiteral("PTZNode"))) {
        tokens.insert(node->Attr(QStringLiteral("token")));
        EXPECT_NE(nullptr, node->Find(QStringLiteral("SupportedPTZSpaces")));
        EXPECT_FALSE(node->Text(QStringLiteral("MaximumNumberOfPresets")).isEmpty());
    }
    EXPECT_EQ((std::set<QString> { QStringLiteral("PtzNode_0"), QStringLiteral("PtzNode_1") }), tokens);

    auto status = [&] {
        return Call("/onvif/ptz_service",
            "<tptz:GetStatus><tptz:ProfileToken>Profile_0_0</tptz:ProfileToken></tptz:GetStatus>");
    };
    // The position before the move is kept whole and used twice: as the start the loop compares
    // with, and for the check at the end.
    const Node idle = status();
    ASSERT_NE(nullptr, idle.Find(QStringLiteral("Position")));
    ASSERT_NE(nullptr, idle.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt")));
    EXPECT_FALSE(idle.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt"))->Attr("x").isEmpty());
    EXPECT_EQ(QStringLiteral("IDLE"), idle.Find(QStringLiteral("MoveStatus"))->Text(QStringLiteral("PanTilt")));
    EXPECT_FALSE(idle.Text(QStringLiteral("UtcTime")).isEmpty());

    Call("/onvif/ptz_service",
        "<tptz:ContinuousMove><tptz:ProfileToken>Profile_0_0</tptz:ProfileToken><tptz:Velocity>"
        "<tt:PanTilt x=\"0.5\" y=\"0\"/></tptz:Velocity></tptz:ContinuousMove>");
    const Node moving = status();
    // The status is read straight after the move was accepted, so the device must report the
    // movement from the start and not after some delay.
    EXPECT_EQ(QStringLiteral("MOVING"), moving.Find(QStringLiteral("MoveStatus"))->Text(QStringLiteral("PanTilt")));
    // The position follows the time moved: the stop comes once it shows.
    const auto panOf = [](const Node &answer) {
        return answer.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt"))->Attr("x").toDouble();
    };
    const double from = panOf(idle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each turn is a full request and answer, so the loop needs no pause. If the position does not
    // move, it ends after ten seconds and the check below fails.
    while (panOf(status()) <= from && std::chrono::steady_clock::now() < deadline) { }
    Call("/onvif/ptz_service", "<tptz:Stop><tptz:ProfileToken>Profile_0_0</tptz:ProfileToken></tptz:Stop>");
    // Read after the stop, so both the idle state and the final position come from the same
    // answer.
    const Node stopped = status();
    EXPECT_EQ(QStringLiteral("IDLE"), stopped.Find(QStringLiteral("MoveStatus"))->Text(QStringLiteral("PanTilt")));
    // Panning right moved the position to the right.
    EXPECT_GT(stopped.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt"))->Attr("x").toDouble(),
        idle.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt"))->Attr("x").toDouble());

    int code = 0;
    Call("/onvif/ptz_service", "<tptz:GetStatus><tptz:ProfileToken>nope</tptz:ProfileToken></tptz:GetStatus>", &code);
    EXPECT_EQ(400, code);
}

TEST_F(OnvifDevsim, GotoPresetMovesTheHeadToWhereThePresetWasSet)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera(QJsonObject { { "address", "127.0.9.2" } }));
    // What a status answer says about one head, in plain numbers, so that two moments can be
    // compared. idle is true when neither pan and tilt nor zoom is moving.
    struct Place
    {
        double pan = 0;
        double tilt = 0;
        double zoom = 0;
        bool idle = false;
    };
    auto place = [&] {
        const Node answer = Call("/onvif/ptz_service",
            "<tptz:GetStatus><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken></tptz:GetStatus>");
        const Node *position = answer.Find(QStringLiteral("Position"));
        const Node *moving = answer.Find(QStringLiteral("MoveStatus"));
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded
        // here and an empty place goes back, instead of following a null pointer.
        if (!position || !moving) {
            ADD_FAILURE() << "no position or move status";
            return Place {};
        }
        return Place { position->Find(QStringLiteral("PanTilt"))->Attr("x").toDouble(),
            position->Find(QStringLiteral("PanTilt"))->Attr("y").toDouble(),
            position->Find(QStringLiteral("Zoom"))->Attr("x").toDouble(),
            moving->Text(QStringLiteral("PanTilt")) == QLatin1String("IDLE")
                && moving->Text(QStringLiteral("Zoom")) == QLatin1String("IDLE") };
    };
    // Moves until the pan has gone a little way, then stops.
    auto move = [&](const char *x, const char *y, const char *zoom) {
        Call("/onvif/ptz_service",
            QByteArray("<tptz:ContinuousMove><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken><tptz:Velocity>"
                       "<tt:PanTilt x=\"")
                + x + "\" y=\"" + y + "\"/><tt:Zoom x=\"" + zoom + "\"/></tptz:Velocity></tptz:ContinuousMove>");
        // Taken after the move has been ordered, so the head may have gone a little way already.
        // The distance below is counted from here.
        const double from = place().pan;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for a change of position and not for a length of time, so it works on a slow
        // machine too. abs covers both directions, and ten seconds is the limit.
        while (std::abs(place().pan - from) < 0.05 && std::chrono::steady_clock::now() < deadline) { }
        Call("/onvif/ptz_service", "<tptz:Stop><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken></tptz:Stop>");
        return place();
    };
    // Sends no token of its own, so the device has to make a new one and return it.
    auto setPreset = [&] {
        return Call(
            "/onvif/ptz_service", "<tptz:SetPreset><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken></tptz:SetPreset>")
            .Text(QStringLiteral("PresetToken"))
            .toUtf8();
    };
    auto gotoPreset = [&](const QByteArray &token) {
        int status = 0;
        Call("/onvif/ptz_service",
            "<tptz:GotoPreset><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken><tptz:PresetToken>" + token
                + "</tptz:PresetToken></tptz:GotoPreset>",
            &status);
        EXPECT_EQ(200, status);
        // The place is read right after the answer, without waiting: the head must already have
        // arrived and be idle.
        return place();
    };
    auto expectAt = [](const Place &want, const Place &got) {
        // The positions travel as decimal text, so they are compared with a small tolerance, not
        // for equality.
        EXPECT_NEAR(want.pan, got.pan, 1e-6);
        EXPECT_NEAR(want.tilt, got.tilt, 1e-6);
        EXPECT_NEAR(want.zoom, got.zoom, 1e-6);
        EXPECT_TRUE(got.idle);
    };

    const Place first = move("0.5", "0.25", "0.5");
    const QByteArray firstToken = setPreset();
    // Pan, tilt and zoom all go the other way, so the second preset differs from the first on each
    // axis.
    const Place second = move("-1", "-0.5", "-0.5");
    // If the two places were nearly the same, the checks below could pass without the head going
    // anywhere.
    ASSERT_GT(std::abs(second.pan - first.pan), 0.01);
    const QByteArray secondToken = setPreset();
    ASSERT_NE(firstToken, secondToken);

    {
        SCOPED_TRACE("to the first");
        expectAt(first, gotoPreset(firstToken));
    }
    {
        SCOPED_TRACE("to the second");
        expectAt(second, gotoPreset(secondToken));
    }
    // A go-to ends a move under way; the other channel's head stays where it was.
    Call("/onvif/ptz_service",
        "<tptz:ContinuousMove><tptz:ProfileToken>Profile_1_0</tptz:ProfileToken><tptz:Velocity>"
        "<tt:PanTilt x=\"1\" y=\"0\"/></tptz:Velocity></tptz:ContinuousMove>");
    {
        SCOPED_TRACE("during a move");
        expectAt(first, gotoPreset(firstToken));
    }
    const Node other = Call(
        "/onvif/ptz_service", "<tptz:GetStatus><tptz:ProfileToken>Profile_0_0</tptz:ProfileToken></tptz:GetStatus>");
    // This head has not been moved in the test, so its pan must still be the 0 it started with;
    // presets and moves of one channel must not reach the other.
    EXPECT_EQ(0.0, other.Find(QStringLiteral("Position"))->Find(QStringLiteral("PanTilt"))->Attr("x").toDouble());
}

TEST_F(OnvifDevsim, EventPropertiesNameTheTopicsOfTheAlarmsItRaises)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const Node answer = Call("/onvif/event_service", "<tev:GetEventProperties/>");
    const Node *topics = answer.Find(QStringLiteral("TopicSet"));
    ASSERT_NE(nullptr, topics);
    // Each alarm's topic path, as elements in the topics namespace, marked as topics.
    for (const QStringList &path :
        { QStringList { "VideoSource", "MotionAlarm" }, QStringList { "Device", "Trigger", "DigitalInput" },
            QStringList { "VideoSource", "GlobalSceneChange", "ImagingService" },
            QStringList { "RuleEngine", "CellMotionDetector", "Motion" },
            QStringList { "RuleEngine", "TamperDetector", "Tamper" } }) {
        SCOPED_TRACE(path.join('/').toStdString());
        const Node *at = topics;
        for (const QString &step : path) {
            const Node *next = nullptr;
            // Goes down one level for each step and looks at direct children, so the elements must
            // be nested in exactly this order. Find would accept a name anywhere below.
            for (const Node &kid : at->kids) {
                if (kid.name == step) {
                    next = &kid;
                }
            }
            ASSERT_NE(nullptr, next);
            at = next;
        }
        EXPECT_EQ(kTopicsNs, topics->kids.front().ns);
        // The mark is an attribute with a namespace, so it is read from attrs; Attr would not see
        // it. It is asked of the last step, where the topic itself is.
        EXPECT_EQ(QStringLiteral("true"),
            at->attrs.value(QStringLiteral("http://docs.oasis-open.org/wsn/t-1"), QStringLiteral("topic")).toString());
        EXPECT_NE(nullptr, at->Find(QStringLiteral("MessageDescription")));
    }
    EXPECT_FALSE(answer.Text(QStringLiteral("TopicExpressionDialect")).isEmpty());
    EXPECT_FALSE(answer.Text(QStringLiteral("MessageContentFilterDialect")).isEmpty());
}

TEST_F(OnvifDevsim, PullsWaitTheirTimeOutRenewalsTellTheTimesAndAlarmsEndAWait)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const Node created = Call("/onvif/event_service",
        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT60S</tev:InitialTerminationTime>"
        "</tev:CreatePullPointSubscription>");
    // The device gives each subscription an address of its own. Its path is enough here, since
    // Post connects to the device by itself.
    const QUrl address(created.Text(QStringLiteral("Address")));
    ASSERT_TRUE(address.isValid());
    const QByteArray path = address.path().toUtf8();

    // Longer than the old ten-second cap would allow, and in minutes and seconds.
    QElapsedTimer clock;
    clock.start();
    // Twelve seconds written with a minutes part, so a reader that takes just the first number, or
    // seconds alone, would return too early.
    const Node empty = Call(path.constData(),
        "<tev:PullMessages><tev:Timeout>PT0M12S</tev:Timeout><tev:MessageLimit>10</tev:MessageLimit>"
        "</tev:PullMessages>");
    // Half a second of slack below the twelve, for clocks and rounding. An empty answer at the
    // full time is the right end of a quiet pull, not a fault.
    EXPECT_GE(clock.elapsed(), 11500);
    EXPECT_EQ(nullptr, empty.Find(QStringLiteral("NotificationMessage")));
    EXPECT_FALSE(empty.Text(QStringLiteral("CurrentTime")).isEmpty());

    const Node renewed
        = Call(path.constData(), "<wsnt:Renew><wsnt:TerminationTime>PT120S</wsnt:TerminationTime></wsnt:Renew>");
    const QDateTime current = QDateTime::fromString(renewed.Text(QStringLiteral("CurrentTime")), Qt::ISODate);
    const QDateTime termination = QDateTime::fromString(renewed.Text(QStringLiteral("TerminationTime")), Qt::ISODate);
    ASSERT_TRUE(current.isValid());
    ASSERT_TRUE(termination.isValid());
    // Both times come from the same answer, so the device's clock need not agree with the test's.
    EXPECT_EQ(120, current.secsTo(termination));

    // An alarm during a long pull ends it at once with the message.
    QJsonObject alarm { { "cmd", "alarm" }, { "device", 0 }, { "channel", 0 }, { "event", 1 }, { "status", 1 } };
    // The pull below blocks this thread until it is answered, so the alarm has to come from a
    // second one. The lambda uses alarm by reference, and the join keeps that valid.
    std::thread raiser([&] {
        // Raised once the pull is held open, so that it ends a wait.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const QJsonArray devices = m_sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
            // The simulator tells how many pulls it is holding. An alarm raised before the pull
            // arrived would be handed over at once and would not test the waiting.
            if (devices.at(0).toObject().value("heldPulls").toInt() > 0) {
                break;
            }
            std::this_thread::yield();
        }
        // Also reached when no pull was seen in time; the alarm is then raised regardless, so the
        // main thread still gets its message.
        m_sim.Control(alarm);
    });
    clock.restart();
    const Node message = Call(path.constData(),
        "<tev:PullMessages><tev:Timeout>PT1M</tev:Timeout><tev:MessageLimit>10</tev:MessageLimit></tev:PullMessages>");
    raiser.join();
    // Well below the minute the pull may last, so the alarm ended it and not its own time-out.
    EXPECT_LT(clock.elapsed(), 50000);
    const Node *topic = message.Find(QStringLiteral("Topic"));
    ASSERT_NE(nullptr, topic);
    // Takes the first step of the topic path, prefix included: from
    // "tns1:RuleEngine/CellMotionDetector/Motion" that is "tns1:RuleEngine". The prefix is then
    // resolved where the Topic element stands.
    const auto [ns, local] = topic->QName(topic->text.trimmed().section('/', 0, 0));
    EXPECT_EQ(kTopicsNs, ns);
}

// The faults of a camera's event service, on command: a pull closed without
// an answer, a refused subscription, subscriptions forgotten; and a new
// subscription that starts with every property's state, inputs named by the
// device IO service's tokens.
TEST_F(OnvifDevsim, EventFaultsOnCommandAndInitialStates)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    // Adds the command and the device to the given settings and tells whether the simulator took
    // them.
    const auto events = [&](const QJsonObject &settings) {
        QJsonObject request = settings;
        request.insert("cmd", "events");
        request.insert("device", 0);
        return m_sim.Control(request).value("ok").toBool();
    };
    const QByteArray create = "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT60S"
                              "</tev:InitialTerminationTime></tev:CreatePullPointSubscription>";
    const QByteArray pull
        = "<tev:PullMessages><tev:Timeout>PT1S</tev:Timeout><tev:MessageLimit>20</tev:MessageLimit></tev:PullMessages>";
    // The shared envelope does not declare this service's prefix, so the body does.
    const Node inputs = Call(
        "/onvif/deviceio_service", "<tmd:GetDigitalInputs xmlns:tmd=\"http://www.onvif.org/ver10/deviceIO/wsdl\"/>");
    std::vector<QString> tokens;
    for (const Node *input : inputs.All(QStringLiteral("DigitalInputs"))) {
        tokens.push_back(input->Attr(QStringLiteral("token")));
    }
    EXPECT_EQ((std::vector<QString> { "Input_1", "Input_2" }), tokens);

    // Refuses one subscription and closes one pull, after which each works again. The setting for
    // initial states applies to the subscription made further down.
    ASSERT_TRUE(events(QJsonObject { { "refuse", 1 }, { "closepulls", 1 }, { "initial", true } }));
    int status = 0;
    const Node refused = Call("/onvif/event_service", create, &status);
    EXPECT_EQ(500, status);
    ASSERT_NE(nullptr, refused.Find(QStringLiteral("Fault")));
    ASSERT_TRUE(m_sim.InjectAlarm(0, 1, 2, 1)); // the second input is on before the subscription
    // The single refusal was used up by the call above, so the same request now succeeds.
    const QUrl address(Call("/onvif/event_service", create).Text(QStringLiteral("Address")));
    ASSERT_TRUE(address.isValid());
    const QByteArray path = address.path().toUtf8();

    // Post and not Call, because there is no XML to parse when the connection is closed without an
    // answer.
    const HttpAnswer closed = Post(path.constData(), pull);
    EXPECT_EQ(0, closed.status) << "closed without an answer";
    EXPECT_TRUE(closed.head.isEmpty());
    EXPECT_EQ(1u, m_sim.Received(0, "pullClosed").size());

    // Two channels and two inputs: six properties, each with its state.
    const Node initial = Call(path.constData(), pull);
    const std::vector<const Node *> messages = initial.All(QStringLiteral("NotificationMessage"));
    ASSERT_EQ(6u, messages.size());
    int on = 0;
    for (const Node *message : messages) {
        // The notification wraps the ONVIF message in an element that is also called Message. The
        // second Find goes from the wrapper to the inner one, which carries the operation.
        const Node *inner = message->Find(QStringLiteral("Message"))->Find(QStringLiteral("Message"));
        ASSERT_NE(nullptr, inner);
        EXPECT_EQ(QStringLiteral("Initialized"), inner->Attr(QStringLiteral("PropertyOperation")));
        for (const Node *item : inner->All(QStringLiteral("SimpleItem"))) {
            if (item->Attr(QStringLiteral("Value")) == QLatin1String("true")) {
                // The input switched on before the subscription is the single property that is
                // true. A motion state must not be, so a true value has to be named LogicalState.
                ++on;
                EXPECT_EQ(QStringLiteral("LogicalState"), item->Attr(QStringLiteral("Name")));
            }
            if (item->Attr(QStringLiteral("Name")) == QLatin1String("InputToken")) {
                EXPECT_TRUE(item->Attr(QStringLiteral("Value")).startsWith(QLatin1String("Input_")));
            }
        }
    }
    EXPECT_EQ(1, on);

    // A detector's alarm names the video source configuration its profiles use.
    ASSERT_EQ(1,
        m_sim
            .Control(
                QJsonObject { { "cmd", "alarm" }, { "device", 0 }, { "event", 1 }, { "channel", 1 }, { "rule", true } })
            .value("delivered")
            .toInt());
    const Node rule = Call(path.constData(), pull);
    const Node *topic = rule.Find(QStringLiteral("Topic"));
    ASSERT_NE(nullptr, topic);
    EXPECT_EQ(QStringLiteral("tns1:RuleEngine/CellMotionDetector/Motion"), topic->text.trimmed());
    const Node profiles = Call("/onvif/media_service", "<trt:GetProfiles/>");
    QString configuration;
    for (const Node *item : rule.All(QStringLiteral("SimpleItem"))) {
        if (item->Attr(QStringLiteral("Name")) == QLatin1String("VideoSourceConfigurationToken")) {
            // The alarm names the token of a configuration. It is looked up in the media service's
            // profiles below, so both services must use the same names.
            configuration = item->Attr(QStringLiteral("Value"));
        }
    }
    bool used = false;
    for (const Node *profile : profiles.All(QStringLiteral("VideoSourceConfiguration"))) {
        // One profile that has this configuration and takes its picture from the second channel's
        // source is enough, hence the running "or" over the list.
        used = used
            || (profile->Attr(QStringLiteral("token")) == configuration
                && profile->Text(QStringLiteral("SourceToken")) == QLatin1String("VideoSource_1"));
    }
    EXPECT_TRUE(used) << configuration.toStdString();

    // Forgotten: the subscription is unknown from then on.
    ASSERT_TRUE(events(QJsonObject { { "forget", true } }));
    const Node unknown = Call(
        path.constData(), "<wsnt:Renew><wsnt:TerminationTime>PT60S</wsnt:TerminationTime></wsnt:Renew>", &status);
    EXPECT_EQ(400, status);
    // The prefix is for the device to choose, so just the local part of the code after the colon
    // is compared.
    EXPECT_TRUE(unknown.Find(QStringLiteral("Subcode"))
                    ->Text(QStringLiteral("Value"))
                    .endsWith(QLatin1String(":ResourceUnknown")));
}

TEST_F(OnvifDevsim, UnsupportedCallsAreReceiverFaultsAndEncoderSettingsCarryMulticastAndSessionTimeout)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    int status = 0;
    const Node fault = Call("/onvif/device_service",
        "<tds:GetDot11Status><tds:InterfaceToken>x</tds:InterfaceToken>"
        "</tds:GetDot11Status>",
        &status);
    EXPECT_EQ(500, status);
    const Node *code = fault.Find(QStringLiteral("Code"));
    ASSERT_NE(nullptr, code);
    const Node *value = nullptr;
    // Goes through the direct children, since the Subcode inside this element has a Value too and
    // Find does not tell the two apart.
    for (const Node &kid : code->kids) {
        if (kid.name == QLatin1String("Value")) {
            value = &kid;
        }
    }
    ASSERT_NE(nullptr, value);
    // Compares the namespace and the name as a pair: a right name under a wrong or undeclared
    // prefix fails.
    EXPECT_EQ(std::make_pair(kEnvNs, QStringLiteral("Receiver")), value->QName(value->text.trimmed()));
    const Node *subcode = code->Find(QStringLiteral("Subcode"))->Find(QStringLiteral("Value"));
    EXPECT_EQ(std::make_pair(kErrorNs, QStringLiteral("ActionNotSupported")), subcode->QName(subcode->text.trimmed()));

    // A subscription that is not there: a fault whose codes are declared too.
    const Node unknown = Call("/onvif/subscription/77", "<wsnt:Renew/>", &status);
    // A wrong request from the client gives 400, where the call the device does not support gave
    // 500 above.
    EXPECT_EQ(400, status);
    const Node *unknownCode = unknown.Find(QStringLiteral("Subcode"))->Find(QStringLiteral("Value"));
    EXPECT_FALSE(unknownCode->QName(unknownCode->text.trimmed()).first.isEmpty()) << unknownCode->text.toStdString();

    const Node profiles = Call("/onvif/media_service", "<trt:GetProfiles/>");
    const std::vector<const Node *> encoders = profiles.All(QStringLiteral("VideoEncoderConfiguration"));
    // Two channels with a main and a sub stream each make four.
    ASSERT_EQ(4u, encoders.size());
    for (const Node *encoder : encoders) {
        const Node *multicast = encoder->Find(QStringLiteral("Multicast"));
        ASSERT_NE(nullptr, multicast);
        EXPECT_EQ(QStringLiteral("IPv4"), multicast->Find(QStringLiteral("Address"))->Text(QStringLiteral("Type")));
        // An address that does not parse is not a multicast one either, so this also catches an
        // empty or broken value.
        EXPECT_TRUE(QHostAddress(multicast->Text(QStringLiteral("IPv4Address"))).isMulticast());
        EXPECT_FALSE(multicast->Text(QStringLiteral("Port")).isEmpty());
        EXPECT_FALSE(multicast->Text(QStringLiteral("TTL")).isEmpty());
        EXPECT_EQ(QStringLiteral("false"), multicast->Text(QStringLiteral("AutoStart")));
        EXPECT_TRUE(encoder->Text(QStringLiteral("SessionTimeout")).startsWith(QLatin1String("PT")));
    }
}

// A request nested 70,000 elements deep ended the simulator with a stack
// overflow in the XML parser: it is a sender fault now, and the device
// answers the next request.
TEST_F(OnvifDevsim, DeepRequestsAreSenderFaultsAndTheDeviceGoesOn)
{
    StartCamera();
    int status = 0;
    const Node fault = Call("/onvif/device_service",
        QByteArray("<tt:a>").repeated(70000) + QByteArray("</tt:a>").repeated(70000), &status, false);
    EXPECT_EQ(400, status);
    const Node *subcode = fault.Find(QStringLiteral("Subcode"));
    ASSERT_NE(nullptr, subcode);
    EXPECT_EQ(std::make_pair(kErrorNs, QStringLiteral("WellFormed")),
        subcode->QName(subcode->Text(QStringLiteral("Value")).trimmed()));
    EXPECT_TRUE(fault.Text(QStringLiteral("Text")).contains(QLatin1String("nested deeper than 128")))
        << fault.Text(QStringLiteral("Text")).toStdString();

    // A simple call that needs no log-in: an answer shows that the process survived the request
    // before it.
    const Node clock = Call("/onvif/device_service", "<tds:GetSystemDateAndTime/>", &status, false);
    EXPECT_EQ(200, status);
    EXPECT_NE(nullptr, clock.Find(QStringLiteral("UTCDateTime")));
}

TEST_F(OnvifDevsim, StreamUrisFollowTheTransportAndRtpGoesOverUdpTcpAndHttp)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const QUrl udp = StreamUri("RTP-Unicast", "UDP");
    const QUrl rtsp = StreamUri("RTP-Unicast", "RTSP");
    const QUrl http = StreamUri("RTP-Unicast", "HTTP");
    EXPECT_EQ(QStringLiteral("rtsp"), udp.scheme());
    EXPECT_EQ(QStringLiteral("rtsp"), rtsp.scheme());
    EXPECT_EQ(QStringLiteral("http"), http.scheme());
    // The tunnel uses the same port and path as plain RTSP, so one listener must tell HTTP
    // requests from RTSP ones.
    EXPECT_EQ(udp.port(), http.port());
    EXPECT_EQ(udp.path(), http.path());
    int status = 0;
    // The address is not used; the call is made for its status, which must be a refusal.
    StreamUri("RTP-Multicast", "UDP", &status);
    EXPECT_EQ(400, status);
    const quint16 port = static_cast<quint16>(udp.port());
    const QByteArray uri = udp.toString().toUtf8();

    {
        SCOPED_TRACE("UDP");
        QUdpSocket rtp;
        QUdpSocket rtcp;
        // RTP takes an even port and RTCP the next one up. The system picks the first, so about
        // half the tries give an odd number, and the neighbour may be taken; both sockets are
        // closed and tried again.
        for (int tries = 0; tries < 50; ++tries) {
            rtp.close();
            rtcp.close();
            if (rtp.bind(QHostAddress::LocalHost, 0) && rtp.localPort() % 2 == 0
                && rtcp.bind(QHostAddress::LocalHost, rtp.localPort() + 1)) {
                break;
            }
        }
        // The second socket is bound last and just when the first has an even port, so this one
        // check covers the pair.
        ASSERT_EQ(QAbstractSocket::BoundState, rtcp.state());
        Rtsp client(Device().address, port, QStringLiteral("admin"), QString::fromLatin1(kPassword));
        ASSERT_TRUE(client.Open(false, QByteArray()));
        ASSERT_EQ(200, client.Request("DESCRIBE", uri, "Accept: application/sdp\r\n").status);
        const QByteArray ports = QByteArray::number(rtp.localPort()) + '-' + QByteArray::number(rtcp.localPort());
        const Rtsp::Answer setup
            = client.Request("SETUP", uri + "/stream=0", "Transport: RTP/AVP;unicast;client_port=" + ports + "\r\n");
        ASSERT_EQ(200, setup.status);
        const QByteArray transport = setup.headers.value("transport");
        EXPECT_TRUE(transport.startsWith("RTP/AVP;unicast") || transport.startsWith("RTP/AVP/UDP;unicast"))
            << transport.toStdString();
        EXPECT_TRUE(transport.contains("client_port=" + ports)) << transport.toStdString();
        // The server names the ports it will send from; the first of them is compared with the
        // sender of the packet below.
        const QRegularExpressionMatch serverPorts
            = QRegularExpression(QStringLiteral("server_port=(\\d+)-(\\d+)")).match(QString::fromLatin1(transport));
        ASSERT_TRUE(serverPorts.hasMatch()) << transport.toStdString();
        ASSERT_EQ(200, client.Request("PLAY", uri).status);
        ASSERT_TRUE(rtp.waitForReadyRead(10000));
        const QNetworkDatagram datagram = rtp.receiveDatagram();
        // 12 bytes is the fixed part of an RTP header; anything shorter could not be read as one.
        ASSERT_GE(datagram.data().size(), 12);
        // The version is in the top two bits of the first byte. The mask leaves out padding,
        // extension and source count, which may vary.
        EXPECT_EQ(0x80, quint8(datagram.data()[0]) & 0xC0); // RTP version 2
        EXPECT_EQ(serverPorts.captured(1).toInt(), datagram.senderPort());
        client.Request("TEARDOWN", uri);
    }
    {
        SCOPED_TRACE("HTTP tunnel");
        Rtsp client(Device().address, static_cast<quint16>(http.port()), QStringLiteral("admin"),
            QString::fromLatin1(kPassword));
        // The path comes from the HTTP address, while the requests inside the tunnel below still
        // name the rtsp one.
        ASSERT_TRUE(client.Open(true, http.path().toUtf8())) << client.TunnelHead().toStdString();
        EXPECT_TRUE(client.TunnelHead().toLower().contains("application/x-rtsp-tunnelled"));
        ASSERT_EQ(200, client.Request("DESCRIBE", uri, "Accept: application/sdp\r\n").status);
        ASSERT_EQ(200,
            client.Request("SETUP", uri + "/stream=0", "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n").status);
        ASSERT_EQ(200, client.Request("PLAY", uri).status);
        QByteArray packet;
        // The stream's packets come back on the GET connection, mixed with the RTSP answers, and
        // ReadPacket picks out channel 0.
        ASSERT_TRUE(client.ReadPacket(0, packet));
        EXPECT_EQ(0x80, quint8(packet[0]) & 0xC0);
    }
}

// A SETUP of a stream its session has set up already, on the same
// connection or another, with another transport or other channels: the
// server would swap the transport of the stream playing over TCP in place
// and abort on the first packet sent by the old one on the new channel. It
// is refused, and the stream plays on.
TEST_F(OnvifDevsim, SettingUpAStreamAgainIsRefusedAndTheStreamPlaysOn)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const QUrl url = StreamUri("RTP-Unicast", "RTSP");
    const QByteArray uri = url.toString().toUtf8();
    const quint16 port = static_cast<quint16>(url.port());
    QUdpSocket rtp;
    QUdpSocket rtcp;
    ASSERT_TRUE(rtp.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(rtcp.bind(QHostAddress::LocalHost, 0));
    // These ports are needed to write a proper UDP request. They do not have to be neighbours,
    // since the first attempts with them are to be refused and the last is checked by its status
    // alone.
    const QByteArray udp = "Transport: RTP/AVP;unicast;client_port=" + QByteArray::number(rtp.localPort()) + '-'
        + QByteArray::number(rtcp.localPort()) + "\r\n";

    Rtsp client(Device().address, port, QStringLiteral("admin"), QString::fromLatin1(kPassword));
    ASSERT_TRUE(client.Open(false, QByteArray()));
    ASSERT_EQ(200, client.Request("DESCRIBE", uri, "Accept: application/sdp\r\n").status);
    ASSERT_EQ(
        200, client.Request("SETUP", uri + "/stream=0", "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n").status);
    ASSERT_EQ(200, client.Request("PLAY", uri).status);
    QByteArray packet;
    // A packet has to arrive first, so that the second SETUP meets a stream that is really
    // playing.
    ASSERT_TRUE(client.ReadPacket(0, packet));

    // Tries another transport for the stream, then other channels of the same transport. 455 is
    // RTSP's "method not valid in this state".
    EXPECT_EQ(455, client.Request("SETUP", uri + "/stream=0", udp).status);
    EXPECT_EQ(
        455, client.Request("SETUP", uri + "/stream=0", "Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n").status);
    Rtsp other(Device().address, port, QStringLiteral("admin"), QString::fromLatin1(kPassword));
    ASSERT_TRUE(other.Open(false, QByteArray()));
    // This connection has set nothing up itself. Carrying the first client's session shows that
    // the refusal goes by session and not by connection.
    other.SetSession(client.Session());
    EXPECT_EQ(455, other.Request("SETUP", uri + "/stream=0", udp).status);

    // Some of these packets may have been in the buffer already, so more than one is read to show
    // that the stream went on after the refusals.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(client.ReadPacket(0, packet)) << i;
    }
    EXPECT_EQ(200, client.Request("TEARDOWN", uri).status);
    // A new session takes a new transport.
    other.SetSession(QByteArray());
    ASSERT_EQ(200, other.Request("DESCRIBE", uri, "Accept: application/sdp\r\n").status);
    EXPECT_EQ(200, other.Request("SETUP", uri + "/stream=0", udp).status);
}

TEST_F(OnvifDevsim, RtpTimestampsStepByTheFramesOwnTimes)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    const QUrl url = StreamUri("RTP-Unicast", "RTSP");
    const QByteArray uri = url.toString().toUtf8();
    Rtsp client(
        Device().address, static_cast<quint16>(url.port()), QStringLiteral("admin"), QString::fromLatin1(kPassword));
    ASSERT_TRUE(client.Open(false, QByteArray()));
    ASSERT_EQ(200, client.Request("DESCRIBE", uri, "Accept: application/sdp\r\n").status);
    ASSERT_EQ(
        200, client.Request("SETUP", uri + "/stream=0", "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n").status);
    ASSERT_EQ(200, client.Request("PLAY", uri).status);
    std::vector<quint32> stamps;
    QByteArray packet;
    while (stamps.size() < 40 && client.ReadPacket(0, packet)) {
        const quint32 stamp = RtpTimestamp(packet);
        // A large frame is split over several packets with the same timestamp. Taking a stamp when
        // it changes leaves one for each frame.
        if (stamps.empty() || stamps.back() != stamp) {
            stamps.push_back(stamp);
        }
    }
    ASSERT_EQ(40u, stamps.size());
    // 25 frames a second on a 90 kHz clock.
    std::vector<quint32> steps;
    for (size_t i = 1; i < stamps.size(); ++i) {
        // Unsigned subtraction stays right when the 32-bit stamp passes its end: 1000 minus
        // 4294964696 is 3600.
        steps.push_back(stamps[i] - stamps[i - 1]);
    }
    // 90,000 ticks divided by 25 frames is 3600. Forty stamps give 39 steps and all must match, so
    // times taken from the moment of sending, which waver, would fail.
    EXPECT_EQ(std::vector<quint32>(steps.size(), 3600u), steps);
}

TEST_F(OnvifDevsim, LibavformatReadsTheStreamOverUdpAndTunnelledInHttp)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    // This setting holds for the whole process, so libavformat stays quiet in later tests as well.
    av_log_set_level(AV_LOG_QUIET);
    const QUrl url = StreamUri("RTP-Unicast", "RTSP");
    for (const char *transport : { "udp", "http" }) {
        SCOPED_TRACE(transport);
        // A fresh copy for each transport. libavformat takes the user and the password from the
        // address and answers the challenge by itself.
        QUrl withUser = url;
        withUser.setUserName(QStringLiteral("admin"));
        withUser.setPassword(QString::fromLatin1(kPassword));
        AVFormatContext *context = nullptr;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "rtsp_transport", transport, 0);
        av_dict_set(&options, "timeout", "10000000", 0);
        const int opened = avformat_open_input(&context, withUser.toString().toUtf8().constData(), nullptr, &options);
        // Opening takes out the options it knew and leaves the rest. The dictionary is freed
        // before the check, so a failure does not skip it.
        av_dict_free(&options);
        ASSERT_EQ(0, opened);
        int packets = 0;
        AVPacket *packet = av_packet_alloc();
        while (packets < 10 && av_read_frame(context, packet) >= 0) {
            ++packets;
            // Each packet read holds a reference to its data, which has to be given back before
            // the packet is used again.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
        EXPECT_EQ(10, packets);
    }
}

TEST_F(OnvifDevsim, DiscoveryAnswersMatchingProbesWithAUuidEndpoint)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    // The address this device must name in its answers. It has the device's port in it, so it
    // tells this simulator from others on the same machine.
    const QString xaddr = Base() + "/onvif/device_service";
    // Sends the probe, then one that always matches, and says whether an
    // answer to the first came before the answer to the second.
    auto answered = [&](const QByteArray &types, const QByteArray &scopes, const QByteArray &namespaces,
                        const QHostAddress &to, quint16 port, Node *match = nullptr) {
        const QString first = NewMessageId();
        const QString second = NewMessageId();
        socket.writeDatagram(ProbeDatagram(first, types, scopes, namespaces), to, port);
        // A missing answer cannot be seen by waiting a little. This probe is sure to match and
        // goes second, so once its answer is in, the first one's would have come before it. A case
        // without an answer then takes no full time-out.
        socket.writeDatagram(ProbeDatagram(second, QByteArray(), QByteArray()), to, port);
        bool firstAnswered = false;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
            while (socket.hasPendingDatagrams()) {
                Node root;
                QString error;
                const QByteArray data = socket.receiveDatagram().data();
                EXPECT_TRUE(ParseXml(data, root, error)) << error.toStdString();
                // On the multicast group other simulators may answer too, so answers that do not
                // name this device are passed over.
                if (!root.Text(QStringLiteral("XAddrs")).split(' ').contains(xaddr)) {
                    continue; // another simulator's device
                }
                const QString relates = root.Text(QStringLiteral("RelatesTo"));
                if (relates == first) {
                    firstAnswered = true;
                    // Copies the parsed answer out for callers that want to look at it further.
                    if (match) {
                        *match = root;
                    }
                } else if (relates == second) {
                    return firstAnswered;
                }
            }
        }
        // Reached when the time is up. Without the second answer, silence about the first proves
        // nothing, so the test fails here whatever was expected.
        ADD_FAILURE() << "the matching probe went unanswered";
        return firstAnswered;
    };
    const QByteArray dn = " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"";
    const QByteArray tds = " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"";
    // The same prefix bound to another namespace: a device that compares the prefix text instead
    // of what it stands for would wrongly answer.
    const QByteArray other = " xmlns:dn=\"http://example.com/printers\"";
    // Writes the whole Scopes element. Without a matching rule the attribute is left out, and the
    // device uses the default rule.
    auto scopes = [](const char *list, const char *matchBy = nullptr) {
        return QByteArray("<d:Scopes") + (matchBy ? QByteArray(" MatchBy=\"") + matchBy + "\"" : QByteArray()) + ">"
            + list + "</d:Scopes>";
    };
    struct Case
    {
        const char *what;
        QByteArray types;
        QByteArray scopes;
        QByteArray namespaces;
        bool answered;
    };
    // Types and scopes must all hold for an answer. By default a scope matches by whole path
    // segments: "type" matches, "typ" does not. Scheme and host ignore case while the path does
    // not. The strcmp0 rule asks for equal text, so there a prefix fails.
    const std::vector<Case> cases = {
        { "no types", QByteArray(), QByteArray(), QByteArray(), true },
        { "transmitter", "dn:NetworkVideoTransmitter", QByteArray(), dn, true },
        { "device", "tds:Device", QByteArray(), tds, true },
        { "both", "dn:NetworkVideoTransmitter tds:Device", QByteArray(), dn + tds, true },
        { "another type", "dn:Printer", QByteArray(), dn, false },
        { "same name, other namespace", "dn:NetworkVideoTransmitter", QByteArray(), other, false },
        { "scope prefix by segments", QByteArray(), scopes("onvif://www.onvif.org/type"), QByteArray(), true },
        { "scope, case-blind host", QByteArray(), scopes("ONVIF://WWW.ONVIF.ORG/name/Gate%20camera"), QByteArray(),
            true },
        { "scope, two that hold", "dn:NetworkVideoTransmitter",
            scopes("onvif://www.onvif.org/Profile/Streaming onvif://www.onvif.org/hardware/"), dn, true },
        { "scope half a segment", QByteArray(), scopes("onvif://www.onvif.org/typ"), QByteArray(), false },
        { "scope path case", QByteArray(), scopes("onvif://www.onvif.org/TYPE"), QByteArray(), false },
        { "one scope fails", QByteArray(), scopes("onvif://www.onvif.org/type onvif://www.onvif.org/name/Nobody"),
            QByteArray(), false },
        { "strcmp0 exact", QByteArray(),
            scopes(
                "onvif://www.onvif.org/name/Gate%20camera", "http://schemas.xmlsoap.org/ws/2005/04/discovery/strcmp0"),
            QByteArray(), true },
        { "strcmp0 prefix", QByteArray(),
            scopes("onvif://www.onvif.org/name", "http://schemas.xmlsoap.org/ws/2005/04/discovery/strcmp0"),
            QByteArray(), false },
        { "unknown rule", QByteArray(), scopes("onvif://www.onvif.org/name", "http://example.com/fuzzy"), QByteArray(),
            false },
        // Nested deeper than a read takes: left unread, whatever it asks.
        { "nested too deep", QByteArray(), QByteArray("<d:x>").repeated(5000) + QByteArray("</d:x>").repeated(5000),
            QByteArray(), false },
    };
    for (const Case &c : cases) {
        // Sent straight to the simulator's own discovery port, so this part works where multicast
        // does not.
        EXPECT_EQ(c.answered, answered(c.types, c.scopes, c.namespaces, QHostAddress::LocalHost, m_sim.DiscoveryPort()))
            << c.what;
    }
    Node match;
    ASSERT_TRUE(
        answered(QByteArray(), QByteArray(), QByteArray(), QHostAddress::LocalHost, m_sim.DiscoveryPort(), &match));
    const QString endpoint = match.Find(QStringLiteral("EndpointReference"))->Text(QStringLiteral("Address"));
    // Checks the shape of a UUID: the third group begins with a version from 1 to 5 and the fourth
    // with 8, 9, a or b, which mark the standard variant. The letters must be lower case.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(endpoint)
                    .hasMatch())
        << endpoint.toStdString();
    for (const QString &type : match.Text(QStringLiteral("Types")).split(' ', Qt::SkipEmptyParts)) {
        // The types are names written as text, so the parser did not check their prefixes; each
        // must be declared where the element stands.
        EXPECT_FALSE(match.Find(QStringLiteral("Types"))->QName(type).first.isEmpty()) << type.toStdString();
    }

    // The multicast group on loopback, where devsim could join it.
    const std::string output = m_sim.Output();
    // The simulator prints which way it listens. Where it could not join the group, it must say
    // that it is on unicast, and the rest of the test does not apply.
    if (output.find("devsim ws-discovery 239.255.255.250 3702") == std::string::npos) {
        EXPECT_NE(std::string::npos, output.find("devsim ws-discovery unicast")) << output;
        return;
    }
    // Sends through the loopback interface and lets the group's own host hear it, so the probe
    // reaches the simulator without leaving the machine.
    socket.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("lo")));
    socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    Node multicast;
    EXPECT_FALSE(answered("dn:Printer", QByteArray(), dn, QHostAddress(QStringLiteral("239.255.255.250")), 3702));
    EXPECT_TRUE(answered("dn:NetworkVideoTransmitter", QByteArray(), dn,
        QHostAddress(QStringLiteral("239.255.255.250")), 3702, &multicast));
    // The device is the same one whichever way it was asked, so its endpoint must be too.
    EXPECT_EQ(endpoint, multicast.Find(QStringLiteral("EndpointReference"))->Text(QStringLiteral("Address")));
}

// The endpoint each simulator's device answers a probe on its discovery port with.
QString EndpointOf(const CDevsimFixture &sim)
{
    // Each call uses a socket of its own, so a late answer to an earlier probe cannot land here.
    // An empty string means that no socket could be bound or no answer came.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0)) {
        return QString();
    }
    const QString id = NewMessageId();
    socket.writeDatagram(ProbeDatagram(id, QByteArray(), QByteArray()), QHostAddress::LocalHost, sim.DiscoveryPort());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        while (socket.hasPendingDatagrams()) {
            Node root;
            QString error;
            // Datagrams that do not parse, or that answer some other probe, are passed over and
            // the wait goes on.
            if (ParseXml(socket.receiveDatagram().data(), root, error)
                && root.Text(QStringLiteral("RelatesTo")) == id) {
                return root.Find(QStringLiteral("EndpointReference"))->Text(QStringLiteral("Address"));
            }
        }
    }
    return QString();
}

TEST_F(OnvifDevsim, DiscoveryEndpointsTellSimulatorsDevicesApartAndStayWhenTheDeviceComesBack)
{
    // Two simulators whose device 0 has the same serial and no uuid, at two
    // addresses, and a third at the first one's address on another port.
    std::string error;
    // Starts the simulators directly and not with StartCamera, since three of them are needed and
    // two are local to this test.
    ASSERT_TRUE(m_sim.Start(Camera(QJsonObject { { "address", "127.0.9.3" } }), &error)) << error;
    CDevsimFixture other;
    ASSERT_TRUE(other.Start(Camera(QJsonObject { { "address", "127.0.9.4" } }), &error)) << error;
    CDevsimFixture samePlace;
    ASSERT_TRUE(samePlace.Start(Camera(QJsonObject { { "address", "127.0.9.3" } }), &error)) << error;
    // The third shares the address with the first, so the port must differ or the comparison of
    // their endpoints would say nothing.
    ASSERT_NE(Device().port, samePlace.Devices().front().port);

    const QString firstEndpoint = EndpointOf(m_sim);
    const QString otherEndpoint = EndpointOf(other);
    const QString samePlaceEndpoint = EndpointOf(samePlace);
    ASSERT_TRUE(firstEndpoint.startsWith(QLatin1String("urn:uuid:"))) << firstEndpoint.toStdString();
    EXPECT_NE(firstEndpoint.toStdString(), otherEndpoint.toStdString());
    EXPECT_NE(firstEndpoint.toStdString(), samePlaceEndpoint.toStdString());
    // The third simulator has done its part. It is stopped here so that its clean end is checked,
    // as TearDown looks at m_sim alone.
    EXPECT_EQ(0, samePlace.Stop());

    // The device keeps its endpoint when it comes back on the network (on
    // its port).
    ASSERT_TRUE(m_sim.Drop(0));
    ASSERT_TRUE(m_sim.Restore(0));
    // Dropped and restored within the same simulator, so serial, address and port are unchanged,
    // and the endpoint a client remembered must still be this device's.
    EXPECT_EQ(firstEndpoint, EndpointOf(m_sim));
    // A configured uuid is the endpoint as it is.
    EXPECT_EQ(0, other.Stop());
    const QString uuid = QStringLiteral("5f0c2a43-9d1e-4b7a-8c3e-2a9b6d4e1f70");
    // The same fixture is started again at the same address with one key more, so the change of
    // endpoint can come from the configured uuid alone.
    ASSERT_TRUE(other.Start(Camera(QJsonObject { { "address", "127.0.9.4" }, { "uuid", uuid } }), &error)) << error;
    EXPECT_EQ(QStringLiteral("urn:uuid:") + uuid, EndpointOf(other));
    EXPECT_EQ(0, other.Stop());
}

} // namespace
