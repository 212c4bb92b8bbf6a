#include "COnvifAuth.h"

#include <QCryptographicHash>

#include "OnvifXml.h"

#include <tinyxml.h>

#include <cstring>

using onvifxml::Child;
using onvifxml::Local;

namespace {

QByteArray TextOf(const TiXmlElement *element)
{
    const char *text = element ? element->GetText() : nullptr;
    return text ? QByteArray(text).trimmed() : QByteArray();
}

} // namespace

COnvifAuth::COnvifAuth(std::vector<Account> accounts)
    : m_accounts(std::move(accounts))
{ }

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
    user = QString::fromUtf8(TextOf(Child(token, "Username")));
    const TiXmlElement *passwordElement = Child(token, "Password");
    const char *type = passwordElement ? passwordElement->Attribute("Type") : nullptr;
    if (!type || !QByteArray(type).endsWith("#PasswordDigest")) {
        return ClearText;
    }
    const QByteArray digest = TextOf(passwordElement);
    const QByteArray nonce = QByteArray::fromBase64(TextOf(Child(token, "Nonce")));
    const QByteArray created = TextOf(Child(token, "Created"));
    const QDateTime createdTime = QDateTime::fromString(QString::fromLatin1(created), Qt::ISODateWithMs);
    if (nonce.size() < 8 || !createdTime.isValid()) {
        return BadDigest;
    }
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    if (qAbs(createdTime.toSecsSinceEpoch() - nowSeconds) > kWindowSeconds) {
        return Stale;
    }
    const Account *account = nullptr;
    for (const Account &candidate : m_accounts) {
        if (candidate.name == user) {
            account = &candidate;
        }
    }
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
    const qint64 forget = nowSeconds + 2 * kWindowSeconds;
    m_nonces.insert(nonce, forget);
    m_order.emplace_back(forget, nonce);
    return Ok;
}
