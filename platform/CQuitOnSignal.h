// Lets a program end in its ordinary way when a signal asks it to (SIGTERM
// from a script, a session or a system shut-down; SIGINT; SIGHUP): the same
// routine as its own "Exit" runs, so it saves and releases what it holds.
//
// A signal handler may do almost nothing safely, so it only writes the
// signal's number into a pipe; a socket notifier on the pipe's other end
// calls the routine from the event loop of the thread that installed it (the
// GUI thread). A signal that comes while no event loop runs waits in the
// pipe for the next one. The routine is called once per signal received, so
// it must be ready for a second one while the program is ending.
//
// One installation at a time: install again replaces the signals and the
// routine. The signals get their default action back when the owner goes.
#pragma once

#include <QList>

#include <functional>

class QObject;

class CQuitOnSignal
{
public:
    using Routine = std::function<void(int signal)>;

    // False when the pipe cannot be made or a signal cannot be handled.
    static bool install(QObject *owner, const QList<int> &numbers, Routine routine);
};
