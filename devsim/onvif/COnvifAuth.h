// Checks the WS-Security UsernameToken of a request to a simulated ONVIF
// device: only password digests are taken (a clear-text password is refused
// like a wrong one), the creation time must lie within five minutes of the
// device's clock, and a nonce is good for one request: a replayed one is
// refused however right its digest.
#pragma once

#include <QByteArray>
#include <QDateTime>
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
        Stale, // created too far from the device's clock
        Replayed, // the nonce was used before
    };
    struct Account
    {
        QString name;
        QString password;
    };

    static constexpr int kWindowSeconds = 300;
    static constexpr size_t kMaxNonces = 100000;

    explicit COnvifAuth(std::vector<Account> accounts);

    // header: the SOAP Header element (may be null); now: the device's UTC.
    Result Check(const TiXmlElement *header, const QDateTime &now, QString &user);
    static const char *Text(Result result);

private:
    std::vector<Account> m_accounts;
    QHash<QByteArray, qint64> m_nonces; // nonce -> when it may be forgotten (device seconds)
    std::deque<std::pair<qint64, QByteArray>> m_order;
};
