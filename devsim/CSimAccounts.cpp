/*
 * Keeps the accounts in a list searched by exact name, and the reset data in one JSON object. A
 * reset takes two calls: CheckAnswers or CheckVerifyCode builds the expected secret and hands it
 * to Check, which on a right proof remembers account and secret and starts the window;
 * SetNewPassword then uses these up. Both checks share that one window, so a later right check
 * replaces an earlier one, while their failure counts stay apart.
 */
#include "CSimAccounts.h"

#include "CWireAuth.h"
#include "SimJsonRet.h"
#include "WireProtocol.h"

#include <QJsonDocument>

namespace {

constexpr qint64 kResetWindowMs = 60000;
constexpr int kMaxFailures = 5;
constexpr qint64 kLockMs = 5 * 60000;

} // namespace

CSimAccounts::CSimAccounts(const QVector<SimUser> &users, const QJsonObject &safety)
    : m_users(users)
    , m_safety(safety)
{ }

const SimUser *CSimAccounts::Find(const QString &name) const
{
    for (const SimUser &user : m_users) {
        if (user.name == name) {
            return &user;
        }
    }
    return nullptr;
}

// The whole entry is overwritten, name included, so a user with another name renames the account
// and keeps its place in the list, on which DefaultUser() depends.
void CSimAccounts::ReplaceUser(const QString &old, const SimUser &user)
{
    for (SimUser &account : m_users) {
        if (account.name == old) {
            account = user;
            return;
        }
    }
    m_users.append(user);
}

bool CSimAccounts::RemoveUser(const QString &name)
{
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i).name == name) {
            m_users.remove(i);
            return true;
        }
    }
    return false;
}

bool CSimAccounts::HasPassword(const QString &name, const QString &password) const
{
    const SimUser *account = Find(name);
    return account && account->password == password;
}

void CSimAccounts::SetSafetyAnswers(const QJsonArray &questions, const QJsonArray &digests)
{
    m_safety.insert("questions", questions);
    m_safety.insert("answerDigests", digests);
    // CheckAnswers falls back to clear answers when the digests are empty, so old ones left here
    // could count again.
    m_safety.remove("answers");
}

int CSimAccounts::CheckLogin(
    const std::string &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce) const
{
    const SimUser *account = Find(QString::fromStdString(user));
    if (!account) {
        return wire::ErrNoUser;
    }
    // A locked account is reported before the proof is looked at, so even the right password gets
    // ErrUserLocked.
    if (account->locked) {
        return wire::ErrUserLocked;
    }
    return CWireAuth::SameProof(proof, CWireAuth::LoginProof(account->password.toStdString(), nonce, user))
        ? 1
        : wire::ErrPassword;
}

QString CSimAccounts::DefaultUser() const
{
    return m_users.isEmpty() ? QString() : m_users.first().name;
}

QJsonArray CSimAccounts::Questions() const
{
    return m_safety.value("questions").toArray();
}

QString CSimAccounts::QrCode() const
{
    return m_safety.value("qrCode").toString();
}

// The order of the answers counts, as does every byte: the same digests swapped make another
// secret.
std::string CSimAccounts::AnswersSecret(const QJsonArray &answers)
{
    return QJsonDocument(answers).toJson(QJsonDocument::Compact).toStdString();
}

// A lock ends only when this is called after kLockMs. The count must go back to 0 with it, or the
// next single failure would make 6 >= 5 and lock again.
bool CSimAccounts::Attempts::Locked()
{
    if (m_lockedSince.isValid() && m_lockedSince.elapsed() >= kLockMs) {
        m_lockedSince.invalidate();
        m_failures = 0;
    }
    return m_lockedSince.isValid();
}

void CSimAccounts::Attempts::Failed()
{
    if (++m_failures >= kMaxFailures) {
        m_lockedSince.start();
    }
}

int CSimAccounts::Check(Attempts &attempts, const std::string &secret, const QString &user,
    const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce, int wrong, int locked)
{
    // Tries during a lock are refused unseen and not counted, so they do not prolong it.
    if (attempts.Locked()) {
        return locked;
    }
    const std::string name = user.toStdString();
    // A device without the secret, or a connection without a nonce, can never pass; such a try
    // counts as a failure too.
    if (secret.empty() || nonce.empty() || !CWireAuth::SameProof(proof, CWireAuth::ResetProof(secret, nonce, name))) {
        attempts.Failed();
        return wrong;
    }
    attempts.Succeeded();
    m_resetWindow.start();
    // The proof covers the name as sent, perhaps empty, but the window belongs to the account it
    // resolves to.
    m_resetUser = AccountOf(user);
    m_resetSecret = secret;
    return simret::Ok;
}

int CSimAccounts::CheckAnswers(
    const QString &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce)
{
    // Answers given in clear by the simulator's description count as their digests.
    QJsonArray expected = m_safety.value("answerDigests").toArray();
    if (expected.isEmpty()) {
        for (const QJsonValue &answer : m_safety.value("answers").toArray()) {
            expected.append(QString::fromStdString(CWireAuth::AnswerDigest(answer.toString().toStdString())));
        }
    }
    // An empty array would become the text "[]", a secret that anyone could prove; the empty
    // string makes Check refuse instead.
    const std::string secret = expected.isEmpty() ? std::string() : AnswersSecret(expected);
    return Check(m_answerAttempts, secret, user, proof, nonce, simret::WrongAnswer, simret::AnswerLimit);
}

int CSimAccounts::CheckVerifyCode(
    const QString &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce)
{
    const std::string secret = m_safety.value("verifyCode").toString().toStdString();
    return Check(m_codeAttempts, secret, user, proof, nonce, simret::WrongCode, simret::CodeLimit);
}

int CSimAccounts::SetNewPassword(
    const QString &user, const std::vector<uint8_t> &sealed, const std::vector<uint8_t> &nonce, bool &changed)
{
    changed = false;
    const QString account = AccountOf(user);
    if (!m_resetWindow.isValid() || m_resetWindow.elapsed() >= kResetWindowMs || account != m_resetUser) {
        return simret::WrongAnswer;
    }
    // One try per right check.
    m_resetWindow.invalidate();
    const std::string secret = std::move(m_resetSecret);
    // A moved-from string has no specified content, so it is cleared explicitly.
    m_resetSecret.clear();
    std::string password;
    // The window is closed by now, so a seal that does not open also costs a new check.
    if (nonce.empty() || !CWireAuth::OpenResetPassword(secret, nonce, user.toStdString(), sealed, password)) {
        return simret::WrongAnswer;
    }
    for (SimUser &entry : m_users) {
        if (entry.name == account) {
            entry.password = QString::fromStdString(password);
            changed = true;
        }
    }
    // Check does not look the account up, so a proof for an unknown name is only found out here.
    return changed ? simret::Ok : simret::NoUser;
}
