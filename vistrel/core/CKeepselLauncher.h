// The watchdog Keepsel: every main window ends the copy that runs and starts
// a new one from the application folder, with no arguments. The watchdog
// keeps its process id in "Keepsel.lock" there; only that process is ended,
// and only when it really runs our Keepsel (see CProcessEnd).
// Tests replace the starter to see what would be started.
#pragma once

#include <QString>

#include <functional>

class CKeepselLauncher
{
public:
    using Starter = std::function<bool(const QString &program)>;

    // The watchdog's path and lock file in the application folder, for a
    // program name ("Keepsel").
    static QString program(const QString &name = QStringLiteral("Keepsel"));
    static QString lockFile(const QString &name = QStringLiteral("Keepsel"));
    // Ends the running copy named in the lock file; true when one was asked to end.
    static bool endRunning(const QString &name = QStringLiteral("Keepsel"));
    // Starts the watchdog detached; true when the process was started.
    static bool start();
    // Tells the running watchdog (named in the lock file, checked as
    // endRunning checks it) that the operator closed the program, so it does
    // not start it again; needs no disk. True when it was told.
    static bool tellClosed(const QString &name = QStringLiteral("Keepsel"));
    // An empty starter restores the real one.
    static void setStarter(Starter starter);
};
