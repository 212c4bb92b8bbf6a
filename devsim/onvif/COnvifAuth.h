// Checks the WS-Security UsernameToken of a request to a simulated ONVIF
// device: only password digests are taken (a clear-text password is refused
// like a wrong one), the creation time must lie within five minutes of the
// device's clock, and a nonce is good for one request: a replayed one is
// refused however right its digest.
//
// What is fetched outside SOAP (the snapshot addresses) is behind HTTP
// Digest (RFC 7616, MD5, qop "auth"): only nonces this device issued are
// taken, for kDigestNonceSeconds, each request with a higher count than the
// last; a response without qop (and its nc and cnonce) is refused, as the
// challenge offers qop; Basic is never taken.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

class TiXmlElement;

class COnvifAuth
{
public:
    enum Result {
        Ok,
        Missing, // no UsernameToken
        NoUser,
        BadDigest, // wrong password (or not a digest of it)
        ClearText, // a password in clear: never taken
        Stale, // created too far from the device's clock (HTTP Digest: a nonce past its time, or not ours)
        Replayed, // the nonce was used before (HTTP Digest: its count did not go up)
    };
    struct Account
    {
        QString name;
        QString password;
    };

    static constexpr int kWindowSeconds = 300;
    static constexpr size_t kMaxNonces = 100000;
    static constexpr qint64 kDigestNonceSeconds = 300;
    static constexpr const char *kRealm = "devsim";

    explicit COnvifAuth(std::vector<Account> accounts);

    // header: the SOAP Header element (may be null); now: the device's UTC.
    Result Check(const TiXmlElement *header, const QDateTime &now, QString &user);
    static const char *Text(Result result);

    // The WWW-Authenticate value of a 401 answer, with a nonce of its own;
    // stale tells the client its credentials were right but the nonce old.
    QByteArray DigestChallenge(bool stale);
    // authorization: the request's Authorization value (empty: none);
    // uri: the request-target it came with. Stale when the digest holds for
    // a nonce that is no longer (or never was) good.
    Result CheckDigest(const QByteArray &method, const QByteArray &uri, const QByteArray &authorization, QString &user);

private:
    struct DigestNonce
    {
        qint64 issuedMs = 0;
        quint32 lastCount = 0;
    };
    const Account *Find(const QString &name) const;

    std::vector<Account> m_accounts;
    QHash<QByteArray, qint64> m_nonces; // nonce -> when it may be forgotten (device seconds)
    std::deque<std::pair<qint64, QByteArray>> m_order;
    QElapsedTimer m_sinceStart; // digest nonces age by this, not by the device clock an operator may set
    QHash<QByteArray, DigestNonce> m_digestNonces;
    std::deque<QByteArray> m_digestOrder; // oldest issued first
};
