// The user accounts of a simulated device and its password reset without
// log-in: a right safety answer or verification code opens a short window in
// which one new password may be set for the user who proved it.
#pragma once

#include "CDevsimConfig.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

class CSimAccounts
{
public:
    CSimAccounts(const QVector<SimUser> &users, const QJsonObject &safety);

    const SimUser *Find(const QString &name) const;
    // The user a reset request means when it names none.
    QString DefaultUser() const;

    // What the device offers for a reset.
    QJsonArray Questions() const;
    QString QrCode() const;

    // The checks answer a "Ret"; a right one opens the window for that user.
    int CheckAnswers(const QString &user, const QJsonArray &answers);
    int CheckVerifyCode(const QString &user, const QString &code);
    // "Ret" of the new password; changed when an account took it.
    int SetNewPassword(const QString &user, const QString &password, bool &changed);

private:
    void OpenWindow(const QString &user);

    QVector<SimUser> m_users;
    QJsonObject m_safety;
    QElapsedTimer m_resetWindow; // a new password may be set while valid and young
    QString m_resetUser;
};
