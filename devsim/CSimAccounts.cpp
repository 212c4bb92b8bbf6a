#include "CSimAccounts.h"

#include "SimJsonRet.h"

namespace {

constexpr qint64 kResetWindowMs = 60000;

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

void CSimAccounts::OpenWindow(const QString &user)
{
    m_resetWindow.start();
    m_resetUser = user;
}

int CSimAccounts::CheckAnswers(const QString &user, const QJsonArray &answers)
{
    const QJsonArray expected = m_safety.value("answers").toArray();
    if (expected.isEmpty() || answers != expected) {
        return simret::ResetRefused;
    }
    OpenWindow(user);
    return simret::Ok;
}

int CSimAccounts::CheckVerifyCode(const QString &user, const QString &code)
{
    const QString expected = m_safety.value("verifyCode").toString();
    if (expected.isEmpty() || code != expected) {
        return simret::ResetRefused;
    }
    OpenWindow(user);
    return simret::Ok;
}

int CSimAccounts::SetNewPassword(const QString &user, const QString &password, bool &changed)
{
    changed = false;
    if (!m_resetWindow.isValid() || m_resetWindow.elapsed() >= kResetWindowMs || user != m_resetUser) {
        return simret::ResetRefused;
    }
    m_resetWindow.invalidate();
    for (SimUser &account : m_users) {
        if (account.name == user) {
            account.password = password;
            changed = true;
        }
    }
    return changed ? simret::Ok : simret::ResetRefused;
}
