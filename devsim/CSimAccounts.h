// The user accounts of a simulated device and its password reset without
// log-in. A right safety answer or verification code opens a short window in
// which one new password may be set for the user who proved it. Neither
// secret travels: a check carries a proof over the connection's nonce, and
// the new password comes sealed with a key derived from the proven secret
// (CWireAuth). Five wrong answers, or five wrong codes, lock that check for a
// while.
#pragma once

#include "CDevsimConfig.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <string>
#include <vector>

class CSimAccounts
{
public:
    CSimAccounts(const QVector<SimUser> &users, const QJsonObject &safety);

    const SimUser *Find(const QString &name) const;
    // Puts user in the place of the account named old, or appends it.
    void ReplaceUser(const QString &old, const SimUser &user);
    // Takes the account out; false when there is none.
    bool RemoveUser(const QString &name);
    // Whether the password is the account's (the user manager's old-password check).
    bool HasPassword(const QString &name, const QString &password) const;
    // The security questions a client saved (record 75): the two questions
    // and the digests of their answers, which a reset check then proves.
    void SetSafetyAnswers(const QJsonArray &questions, const QJsonArray &digests);
    // A log-in's proof (CWireAuth::LoginProof over the nonce): 1, or
    // wire::ErrNoUser, wire::ErrUserLocked or wire::ErrPassword.
    int CheckLogin(const std::string &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce) const;
    // The user a reset request means when it names none.
    QString DefaultUser() const;

    // What the device offers for a reset.
    QJsonArray Questions() const;
    QString QrCode() const;
    const QJsonObject &Safety() const { return m_safety; }

    // Each answers a "Ret". The user is the name the request sent (the proof
    // and the seal cover it); a request without one means DefaultUser().
    int CheckAnswers(const QString &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce);
    int CheckVerifyCode(const QString &user, const std::vector<uint8_t> &proof, const std::vector<uint8_t> &nonce);
    // changed when an account took the new password.
    int SetNewPassword(
        const QString &user, const std::vector<uint8_t> &sealed, const std::vector<uint8_t> &nonce, bool &changed);
    QString AccountOf(const QString &user) const { return user.isEmpty() ? DefaultUser() : user; }

    // The secret that safety answers prove: their digests (CWireAuth::AnswerDigest)
    // as a compact JSON array.
    static std::string AnswersSecret(const QJsonArray &digests);

private:
    // Wrong tries of one check; the last of them locks it for a while.
    class Attempts
    {
    public:
        bool Locked();
        void Failed();
        void Succeeded() { m_failures = 0; }

    private:
        int m_failures = 0;
        QElapsedTimer m_lockedSince;
    };

    int Check(Attempts &attempts, const std::string &secret, const QString &user, const std::vector<uint8_t> &proof,
        const std::vector<uint8_t> &nonce, int wrong, int locked);

    QVector<SimUser> m_users;
    QJsonObject m_safety;
    Attempts m_answerAttempts;
    Attempts m_codeAttempts;
    QElapsedTimer m_resetWindow; // a new password may be set while valid and young
    QString m_resetUser;
    std::string m_resetSecret; // what opened the window
};
