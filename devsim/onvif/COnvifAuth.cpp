/*
 * Checks two kinds of login against one account list: Check takes the WS-Security UsernameToken of
 * a SOAP header, CheckDigest the HTTP Digest credentials answering a DigestChallenge. Both test
 * the form first, then the account and the digest, and touch the replay record only once the
 * password is proven. Each kind keeps its own nonces, in a hash for lookup and a queue, oldest
 * first, for expiry; the two must be changed together. Token nonces come from the client and work
 * once, while HTTP nonces are issued here and may be reused with a rising count.
 */
#include "COnvifAuth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "OnvifXml.h"

#include <tinyxml.h>

#include <cstring>

using onvifxml::Child;
using onvifxml::Local;

namespace {

// A missing element and an element without text both give an empty array, so callers test only for
// content.
QByteArray TextOf(const TiXmlElement *element)
{
    const char *text = element ? element->GetText() : nullptr;
    return text ? QByteArray(text).trimmed() : QByteArray();
}

QByteArray Md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The parameters of a Digest credential (names in lower case, values
// unquoted); false when it is malformed or names one twice.
bool ReadDigestParams(const QByteArray &text, QHash<QByteArray, QByteArray> &params)
{
    qsizetype at = 0;
    const qsizetype size = text.size();
    // strchr also finds the terminating zero of its list, so a zero byte in the text is excluded
    // explicitly.
    const auto skip = [&](const char *these) {
        while (at < size && text[at] != '\0' && strchr(these, text[at])) {
            ++at;
        }
    };
    for (;;) {
        // Leading, doubled and trailing commas are passed over here, so an empty text succeeds
        // with no parameters.
        skip(" \t,");
        if (at >= size) {
            return true;
        }
        const qsizetype equals = text.indexOf('=', at);
        if (equals < 0) {
            return false;
        }
        const QByteArray name = text.mid(at, equals - at).trimmed().toLower();
        at = equals + 1;
        skip(" \t");
        QByteArray value;
        if (at < size && text[at] == '"') {
            ++at;
            for (;; ++at) {
                if (at >= size) {
                    return false; // no closing quote
                }
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (text[at] == '\\' && at + 1 < size) {
                    value += text[++at];
                } else if (text[at] == '"') {
                    ++at;
                    break;
                } else {
                    value += text[at];
                }
            }
        } else {
            const qsizetype comma = text.indexOf(',', at);
            value = text.mid(at, comma < 0 ? -1 : comma - at).trimmed();
            at = comma < 0 ? size : comma;
        }
        // On refusal the parameters read so far stay in `params`; the caller must not use them.
        if (name.isEmpty() || params.contains(name)) {
            return false;
        }
        params.insert(name, value);
    }
}

} // namespace

COnvifAuth::COnvifAuth(std::vector<Account> accounts)
    : m_accounts(std::move(accounts))
{
    m_sinceStart.start();
}

const COnvifAuth::Account *COnvifAuth::Find(const QString &name) const
{
    const Account *account = nullptr;
    // The loop runs on after a match, so of two accounts with one name the later counts. The
    // comparison is case-sensitive.
    for (const Account &candidate : m_accounts) {
        if (candidate.name == name) {
            account = &candidate;
        }
    }
    return account;
}

const char *COnvifAuth::Text(Result result)
{
    switch (result) {
    case Ok:
        return "ok";
    case Missing:
        return "missing";
    case NoUser:
        return "nouser";
    case BadDigest:
        return "digest";
    case ClearText:
        return "cleartext";
    case Stale:
        return "stale";
    case Replayed:
        return "replay";
    }
    return "?";
}

COnvifAuth::Result COnvifAuth::Check(const TiXmlElement *header, const QDateTime &now, QString &user)
{
    const TiXmlElement *token = Child(Child(header, "Security"), "UsernameToken");
    if (!token) {
        return Missing;
    }
    // Set before anything is verified, so `user` is filled for most failures too; only the result
    // Ok means that this user has logged in.
    user = QString::fromUtf8(TextOf(Child(token, "Username")));
    const TiXmlElement *passwordElement = Child(token, "Password");
    const char *type = passwordElement ? passwordElement->Attribute("Type") : nullptr;
    // A password without a Type, or no Password element at all, is reported the same way as a
    // plain-text one.
    if (!type || !QByteArray(type).endsWith("#PasswordDigest")) {
        return ClearText;
    }
    const QByteArray digest = TextOf(passwordElement);
    // The digest covers the decoded nonce bytes but the creation time as text, so `created` is
    // kept as received and parsed separately for the age check.
    const QByteArray nonce = QByteArray::fromBase64(TextOf(Child(token, "Nonce")));
    const QByteArray created = TextOf(Child(token, "Created"));
    const QDateTime createdTime = QDateTime::fromString(QString::fromLatin1(created), Qt::ISODateWithMs);
    if (nonce.size() < 8 || !createdTime.isValid()) {
        return BadDigest;
    }
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    // Works in both directions, so a client clock running ahead is tolerated as far as one running
    // behind; a difference of exactly the window still passes.
    if (qAbs(createdTime.toSecsSinceEpoch() - nowSeconds) > kWindowSeconds) {
        return Stale;
    }
    const Account *account = Find(user);
    if (!account) {
        return NoUser;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(nonce);
    hash.addData(created);
    hash.addData(account->password.toUtf8());
    if (hash.result().toBase64() != digest) {
        return BadDigest;
    }
    // Forget nonces once their creation window is over; they are refused as
    // stale from then on anyway.
    while (!m_order.empty() && (m_order.front().first < nowSeconds || m_order.size() > kMaxNonces)) {
        m_nonces.remove(m_order.front().second);
        m_order.pop_front();
    }
    if (m_nonces.contains(nonce)) {
        return Replayed;
    }
    // A token may be dated a full window ahead and then stays acceptable for another window after
    // that date. With a window of 10 seconds, one dated 10 seconds ahead would pass until 20
    // seconds from now, so its nonce is kept that long.
    const qint64 forget = nowSeconds + 2 * kWindowSeconds;
    m_nonces.insert(nonce, forget);
    m_order.emplace_back(forget, nonce);
    return Ok;
}

QByteArray COnvifAuth::DigestChallenge(bool stale)
{
    const qint64 now = m_sinceStart.elapsed();
    // Makes room before adding, so the store does not grow past kMaxNonces. The oldest is in
    // front, so the loop can stop at the first nonce that may stay.
    while (!m_digestOrder.empty()
        && (m_digestOrder.size() >= kMaxNonces
            || now - m_digestNonces.value(m_digestOrder.front()).issuedMs > kDigestNonceSeconds * 1000)) {
        m_digestNonces.remove(m_digestOrder.front());
        m_digestOrder.pop_front();
    }
    // Four 32-bit random values fill the 16 bytes; as hex they become 32 characters that need no
    // escaping inside the quotes.
    QByteArray nonce(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    nonce = nonce.toHex();
    // The last count starts at 0, so the client's first request, with nc=00000001, is accepted.
    m_digestNonces.insert(nonce, DigestNonce { now, 0 });
    m_digestOrder.push_back(nonce);
    return QByteArray("Digest realm=\"") + kRealm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce + '"'
        + (stale ? ", stale=true" : "");
}

COnvifAuth::Result COnvifAuth::CheckDigest(
    const QByteArray &method, const QByteArray &uri, const QByteArray &authorization, QString &user)
{
    const QByteArray credentials = authorization.trimmed();
    const qsizetype space = credentials.indexOf(' ');
    const QByteArray scheme = credentials.left(space < 0 ? credentials.size() : space).toLower();
    if (scheme == "basic") {
        return ClearText;
    }
    if (scheme != "digest") {
        return Missing;
    }
    QHash<QByteArray, QByteArray> params;
    // Without a space, `space` is -1 and the whole text is read: a bare "Digest" has no equals
    // sign and ends as BadDigest.
    if (!ReadDigestParams(credentials.mid(space + 1), params)) {
        return BadDigest;
    }
    user = QString::fromUtf8(params.value("username"));
    const QByteArray nonce = params.value("nonce");
    // Md5Hex gives lower-case digits, so the response is lowered before the comparison.
    const QByteArray response = params.value("response").toLower();
    const QByteArray qop = params.value("qop");
    const QByteArray algorithm = params.value("algorithm", "MD5");
    // The uri must be the request's own: a digest for another address does
    // not open this one.
    if (params.value("realm") != kRealm || nonce.isEmpty() || response.size() != 32 || params.value("uri") != uri
        || algorithm.compare("MD5", Qt::CaseInsensitive) != 0) {
        return BadDigest;
    }
    // The challenge offers qop "auth": a response without it (RFC 2069's,
    // without nc and cnonce) is refused (RFC 7616), as one that cannot tell a
    // replay from a new request.
    const QByteArray nc = params.value("nc");
    const QByteArray cnonce = params.value("cnonce");
    bool ok = false;
    const quint32 count = nc.toUInt(&ok, 16);
    if (qop != "auth" || nc.size() != 8 || !ok || count == 0 || cnonce.isEmpty()) {
        return BadDigest;
    }
    const Account *account = Find(user);
    if (!account) {
        return NoUser;
    }
    // Uses the name bytes as sent, because the client hashed those, and not `user` converted back.
    const QByteArray ha1 = Md5Hex(params.value("username") + ':' + kRealm + ':' + account->password.toUtf8());
    const QByteArray ha2 = Md5Hex(method + ':' + uri);
    const QByteArray expected = Md5Hex(ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ':' + qop + ':' + ha2);
    if (expected != response) {
        return BadDigest;
    }
    // Looked up only after the response has matched, so Stale means a right password with an
    // expired or forgotten nonce: the case for a challenge with stale=true.
    const auto it = m_digestNonces.find(nonce);
    if (it == m_digestNonces.end() || m_sinceStart.elapsed() - it->issuedMs > kDigestNonceSeconds * 1000) {
        return Stale;
    }
    // Counts must rise but may skip: after 3, a 5 is accepted, and a 4 arriving later is refused.
    if (count <= it->lastCount) {
        return Replayed;
    }
    it->lastCount = count;
    return Ok;
}
