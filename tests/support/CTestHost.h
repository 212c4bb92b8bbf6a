// Plays the host program in tests: a temporary application folder, an event
// recorder that notes the thread each event came on, and offscreen windows.
#pragma once

#include "CSilentPeers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// Under ThreadSanitizer pictures decode and programs start many times slower:
// rates, counts and times that depend on keeping pace are not checked there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kKeepsPace = false;
#else
constexpr bool kKeepsPace = true;
#endif

// One call of the host's event callback.
struct TestEvent
{
    int type = 0;
    int subType = 0;
    intptr_t v[6] = { 0, 0, 0, 0, 0, 0 };
    intptr_t user = 0;
    std::thread::id thread;
};

// Thread-safe recorder of event callbacks. Pass `CEventRecorder::Callback`
// with the recorder's address as user value.
class CEventRecorder
{
public:
    static void Callback(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
        intptr_t v6, intptr_t user);
    intptr_t UserValue() { return reinterpret_cast<intptr_t>(this); }

    void Record(const TestEvent &event);
    std::vector<TestEvent> Events() const;
    void Clear();
    size_t Count() const;

    // Waits until an event matches, or the time runs out; returns the first match.
    bool WaitFor(const std::function<bool(const TestEvent &)> &match, std::chrono::milliseconds timeout,
        TestEvent *found = nullptr) const;
    bool WaitFor(int type, int subType, std::chrono::milliseconds timeout, TestEvent *found = nullptr) const;

    // Runs inside the callback, after the event is recorded: a host reacting
    // to an event on the library's thread. Set it before the events it is for.
    void SetReaction(std::function<void(const TestEvent &)> reaction);

private:
    std::function<void(const TestEvent &)> Reaction() const;

    mutable std::mutex m_mutex;
    std::function<void(const TestEvent &)> m_reaction;
    mutable std::condition_variable m_changed;
    std::vector<TestEvent> m_events;
};

// A fresh application folder for one test: TESRA_HOME points at it while the
// object lives and is restored afterwards. Its config.ini starts with the LAN
// search and the cloud service pointed at silent addresses of the test's own
// (Silent()), never at the simulator's defaults; a test that writes the file
// anew adds Silent().ConfigText() where it needs them.
class CTempHome
{
public:
    CTempHome();
    ~CTempHome();
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString &relative) const { return m_dir.filePath(relative); }
    const CSilentPeers &Silent() const { return m_silent; }

private:
    CSilentPeers m_silent;
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Makes sure a QApplication exists (offscreen) for tests that need widgets.
void EnsureTestApplication();

// An offscreen window the library can draw into; its handle is the widget's address.
std::unique_ptr<QWidget> MakeTestWindow(int width = 320, int height = 240);
inline uintptr_t WindowHandle(QWidget *w)
{
    return reinterpret_cast<uintptr_t>(w);
}

// Number of threads of this process, from /proc.
int ProcessThreadCount();
// The names of this process's threads, from /proc.
std::vector<std::string> ProcessThreadNames();

// Runs the GUI thread's events until `done` holds; whether it did in time.
bool PumpEvents(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(15));

// A painted test pattern has many colours; an unpainted window has one.
bool ShowsPicture(QWidget *window);

// Runs `body` and ends the whole test program with a message when it has not
// returned within `limit`: a deadlock fails the test instead of hanging it.
void RunWithWatchdog(const char *what, std::chrono::milliseconds limit, const std::function<void()> &body);

// A program run beside the test: started with posix_spawn, which
// ThreadSanitizer follows where a fork of this threaded program it cannot.
// Its standard output and error go to files read at any time. Killed and
// waited for at the end of the object when it still runs.
class CChildProgram
{
public:
    CChildProgram() = default;
    ~CChildProgram();
    CChildProgram(const CChildProgram &) = delete;
    CChildProgram &operator=(const CChildProgram &) = delete;

    bool Start(const QString &program, const QStringList &arguments);
    // Whether it ended within `limit`; its wait status then in *status.
    bool Wait(std::chrono::milliseconds limit, int *status = nullptr);
    void Kill();
    // What it wrote so far.
    std::string Output() const;
    std::string Errors() const;

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
    int m_out = -1;
    int m_err = -1;
};

// Starts the program and waits, up to a minute, until its output holds
// `line` (a program that takes something and says so, as the store holder's
// "held"): false when it could not start, ended first or never printed it.
bool StartAndAwait(CChildProgram &child, const QString &program, const QStringList &arguments, const char *line);

// Runs a program to its end and gives its standard output and error in
// *output: the wait status, or -1 when it could not start or did not end
// within `limit` (it is killed then).
int RunProgram(
    const QString &program, const QStringList &arguments, std::chrono::milliseconds limit, std::string *output);
