// The first set-up of a simulated device without log-in: its random default
// account and the language the client sets.
//
// A device configured with "randomAccount" starts with that user as one of
// its accounts and reports it in LAN answers: the user name, and in the
// password's place the password itself, "101" or "102" as "report" says.
// "ChangeRandomUser" replaces the account by a new user and password once;
// the random password travels only as a proof and the new one sealed with
// it (CWireAuth). Five wrong random accounts lock the change until the
// simulator restarts. "SetLanguage" keeps the language named.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSimAccounts;

class CSimRandomAccount
{
public:
    explicit CSimRandomAccount(const QJsonObject &config);

    // Whether this object answers a write without log-in of that name.
    static bool Handles(const QString &name);

    // True while the random account has not been replaced.
    bool Active() const { return m_active; }
    QString User() const { return m_user; }
    QString Password() const { return m_password; }
    // The random password as LAN answers carry it.
    QString Reported() const;
    QString Language() const { return m_language; }

    // The "Ret" of the request; fields gets what the journal may show.
    int Handle(const QString &name, const QJsonObject &request, const std::vector<uint8_t> &nonce,
        CSimAccounts &accounts, QJsonObject &fields);

private:
    int Change(
        const QJsonObject &request, const std::vector<uint8_t> &nonce, CSimAccounts &accounts, QJsonObject &fields);

    bool m_configured = false;
    bool m_active = false;
    QString m_user;
    QString m_password;
    QString m_report;
    QStringList m_reserved;
    QString m_language;
    int m_failures = 0;
};
