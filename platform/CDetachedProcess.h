// Starts a program detached from the caller: in a session and process group
// of its own, reparented to init (the caller never has to reap it), with an
// argument list (never a shell) and, as its standard input, a pipe that holds
// the given bytes and then ends. A secret handed over this way never shows on
// the command line, which every local user can read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CDetachedProcess
{
public:
    // The most input bytes: the pipe takes them before the program runs, so
    // the start never waits for the program to read.
    static constexpr int kMaxInput = 4096;

    // True when the program was executed; its process id in *pid (else -1).
    // False for a program that cannot be executed or too much input.
    static bool start(
        const QString &program, const QStringList &arguments, const QByteArray &input, qint64 *pid = nullptr);
};
