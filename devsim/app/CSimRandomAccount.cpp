/*
 * Answers two writes that need no log-in: replacing the configured random account by a named user,
 * and setting the language. Handles tells a caller which names belong here, and Handle returns the
 * result code. A change has to pass the checks of account state, failure count and proof before
 * CSimAccounts is altered, and success ends the random account for the life of the object.
 */
#include "CSimRandomAccount.h"

#include "CSimAccounts.h"
#include "CWireAuth.h"
#include "SimJsonRet.h"

#include <QByteArray>
#include <QJsonArray>

namespace {

constexpr int kMaxFailures = 5;

// The answers of "ChangeRandomUser".
constexpr int kNotDefault = 102; // no random account (any more)
constexpr int kNotSupported = 103;
constexpr int kFormatError = 117;
constexpr int kWrongRandom = 203;
constexpr int kLocked = 206;
constexpr int kReservedUser = 217;

// QByteArray::fromHex skips characters that are not hex digits instead of failing, so the lengths
// are compared: "zz" decodes to 0 bytes, and 0 * 2 is not 2. An empty or non-string value is not
// ok either.
std::vector<uint8_t> FromHex(const QJsonValue &value, bool &ok)
{
    const QByteArray hex = value.toString().toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    ok = !hex.isEmpty() && bytes.size() * 2 == hex.size();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

CSimRandomAccount::CSimRandomAccount(const QJsonObject &config)
    : m_configured(!config.value("user").toString().isEmpty())
    , m_active(m_configured)
    , m_user(config.value("user").toString())
    , m_password(config.value("password").toString())
    , m_report(config.value("report").toString(QStringLiteral("password")))
{
    // The two default names apply only when "reserved" is not an array; an empty array in the
    // configuration reserves nothing.
    const QJsonArray reserved = config.value("reserved").toArray(QJsonArray { "default", "guest" });
    for (const QJsonValue &name : reserved)
        m_reserved.append(name.toString());
}

bool CSimRandomAccount::Handles(const QString &name)
{
    return name == QLatin1String("ChangeRandomUser") || name == QLatin1String("SetLanguage");
}

QString CSimRandomAccount::Reported() const
{
    if (m_report == QLatin1String("101") || m_report == QLatin1String("102"))
        return m_report;
    return m_password;
}

int CSimRandomAccount::Handle(const QString &name, const QJsonObject &request, const std::vector<uint8_t> &nonce,
    CSimAccounts &accounts, QJsonObject &fields)
{
    if (name == QLatin1String("SetLanguage")) {
        const QJsonValue language = request.value("Language");
        if (!language.isString() || language.toString().isEmpty())
            return kFormatError;
        m_language = language.toString();
        fields.insert("language", m_language);
        return simret::Ok;
    }
    return Change(request, nonce, accounts, fields);
}

int CSimRandomAccount::Change(
    const QJsonObject &request, const std::vector<uint8_t> &nonce, CSimAccounts &accounts, QJsonObject &fields)
{
    if (!m_configured)
        return kNotSupported;
    if (!m_active)
        return kNotDefault;
    if (m_failures >= kMaxFailures)
        return kLocked;
    const QString randomName = request.value("RandomName").toString();
    const QString newName = request.value("NewName").toString();
    bool proofOk = false;
    bool sealOk = false;
    const std::vector<uint8_t> proof = FromHex(request.value("RandomProof"), proofOk);
    const std::vector<uint8_t> sealed = FromHex(request.value("NewPwdSealed"), sealOk);
    if (!proofOk || !sealOk || newName.isEmpty())
        return kFormatError;
    // Set before the proof is checked, so a refused attempt also shows the wanted name.
    fields.insert("newUser", newName);
    const std::string secret = m_password.toStdString();
    const bool right = randomName == m_user
        && CWireAuth::SameProof(proof, CWireAuth::ResetProof(secret, nonce, randomName.toStdString()));
    // Malformed requests, returned above, do not count. Wrong attempts 1 to 4 answer kWrongRandom,
    // and the fifth already answers kLocked.
    if (!right) {
        ++m_failures;
        return m_failures >= kMaxFailures ? kLocked : kWrongRandom;
    }
    m_failures = 0;
    // Tested after the proof, so only a holder of the random password learns which names are
    // taken. Keeping the random account's own name is allowed unless it is reserved.
    if (m_reserved.contains(newName) || (newName != m_user && accounts.Find(newName)))
        return kReservedUser;
    std::string password;
    if (!CWireAuth::OpenResetPassword(secret, nonce, newName.toStdString(), sealed, password))
        return kFormatError;
    accounts.ReplaceUser(m_user, SimUser { newName, QString::fromStdString(password), false });
    m_active = false;
    return simret::Ok;
}
