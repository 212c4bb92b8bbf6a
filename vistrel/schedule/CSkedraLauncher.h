// Starts the schedule program Skedra from the application folder for a user:
// "<app>/Skedra <user> --password-stdin", detached in a process group of its
// own, with the password (UTF-8) as the first line of its standard input. The
// password never goes on the command line, where every local user could read
// it. Tests replace the starter to see what would be started.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class CSkedraLauncher
{
public:
    using Starter = std::function<bool(const QString &program, const QStringList &arguments, const QByteArray &input)>;

    // "/Skedra" in the application folder.
    static QString program();
    // True when the process was started.
    static bool start(const QString &user, const QString &password);
    // The real start (CDetachedProcess); the process id in *pid.
    static bool startDetached(
        const QString &program, const QStringList &arguments, const QByteArray &input, qint64 *pid = nullptr);
    // An empty starter restores the real one.
    static void setStarter(Starter starter);
};
