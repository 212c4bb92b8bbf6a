/*
 * Gives tests a recorder for the library's events, a temporary home folder, an offscreen
 * application, time-limited waits and child programs. An event enters through Callback, is stored
 * by Record, which wakes the waiters, and only then reaches the test's reaction; the list and the
 * reaction share one mutex. WaitFor blocks without running Qt's events, so a condition that
 * depends on the GUI thread needs PumpEvents instead. RunProgram and StartAndAwait are built on
 * CChildProgram, whose output can be read while the child still runs.
 */
#include "CTestHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <future>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs on whichever thread raises the event and notes that thread's id. The reaction is called
// after the event is stored and with no lock held, so it finds its own event in the list and may
// call the recorder itself.
void CEventRecorder::Callback(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t user)
{
    auto *self = reinterpret_cast<CEventRecorder *>(user);
    if (!self)
        return;
    TestEvent e;
    e.type = type;
    e.subType = subType;
    e.v[0] = v1;
    e.v[1] = v2;
    e.v[2] = v3;
    e.v[3] = v4;
    e.v[4] = v5;
    e.v[5] = v6;
    e.user = user;
    e.thread = std::this_thread::get_id();
    self->Record(e);
    if (const auto reaction = self->Reaction())
        reaction(e);
}

void CEventRecorder::SetReaction(std::function<void(const TestEvent &)> reaction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reaction = std::move(reaction);
}

// Returns a copy, so SetReaction can replace the function while the old one is still running on
// another thread.
std::function<void(const TestEvent &)> CEventRecorder::Reaction() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reaction;
}

void CEventRecorder::Record(const TestEvent &event)
{
    {
        // The lock ends before the notification, so a woken waiter does not run straight into a
        // held mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    m_changed.notify_all();
}

std::vector<TestEvent> CEventRecorder::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

void CEventRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

size_t CEventRecorder::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

// Looks through the whole list first, so an event that came before the call also counts; Clear
// beforehand to wait for a new one. The earliest match is copied to `found`, which stays untouched
// on a timeout. `match` runs under the recorder's mutex and must not call back into the recorder,
// or it would deadlock.
bool CEventRecorder::WaitFor(
    const std::function<bool(const TestEvent &)> &match, std::chrono::milliseconds timeout, TestEvent *found) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool ok = m_changed.wait_for(lock, timeout, [&] {
        for (const TestEvent &e : m_events) {
            if (match(e)) {
                if (found)
                    *found = e;
                return true;
            }
        }
        return false;
    });
    return ok;
}

bool CEventRecorder::WaitFor(int type, int subType, std::chrono::milliseconds timeout, TestEvent *found) const
{
    return WaitFor([=](const TestEvent &e) { return e.type == type && e.subType == subType; }, timeout, found);
}

CTempHome::CTempHome()
{
    // qgetenv gives an empty value for an unset variable as well, so whether it was set is kept
    // apart and the destructor can unset it again.
    m_hadPrevious = qEnvironmentVariableIsSet("TESRA_HOME");
    m_previous = qgetenv("TESRA_HOME");
    qputenv("TESRA_HOME", QDir::toNativeSeparators(m_dir.path()).toUtf8());
    QFile config(m_dir.filePath(QStringLiteral("config.ini")));
    if (config.open(QIODevice::WriteOnly))
        config.write(m_silent.ConfigText().toUtf8());
}

CTempHome::~CTempHome()
{
    if (m_hadPrevious)
        qputenv("TESRA_HOME", m_previous);
    else
        qunsetenv("TESRA_HOME");
}

void EnsureTestApplication()
{
    if (QCoreApplication::instance())
        return;
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A platform chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "tesra-test";
    static char *argv[] = { name, nullptr };
    new QApplication(argc, argv); // lives until the process ends
}

std::unique_ptr<QWidget> MakeTestWindow(int width, int height)
{
    EnsureTestApplication();
    auto w = std::make_unique<QWidget>();
    w->resize(width, height);
    return w;
}

int ProcessThreadCount()
{
    int count = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(d)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(d);
    }
    return count;
}

std::vector<std::string> ProcessThreadNames()
{
    std::vector<std::string> names;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(d)) {
            if (entry->d_name[0] == '.')
                continue;
            // A thread may end between the listing and this read; it is then left out. The kernel
            // keeps at most 15 characters of a name, so longer ones appear cut.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name))
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// The body runs on a thread of its own, not the caller's, so it must not rely on being the GUI
// thread. The promise is shared, so it lives as long as either side needs it.
void RunWithWatchdog(const char *what, std::chrono::milliseconds limit, const std::function<void()> &body)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([done, body] {
        body();
        done->set_value();
    });
    if (finished.wait_for(limit) != std::future_status::ready) {
        std::fprintf(
            stderr, "watchdog: %s did not finish within %lld ms\n", what, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // A stuck thread can be neither joined nor stopped, so the whole process ends here,
        // without running destructors that might wait for it.
        std::_Exit(1);
    }
    worker.join();
}

// The condition is checked before the time, so one that already holds succeeds without running any
// event, and one met in the last round still counts after the deadline.
bool PumpEvents(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Samples every eighth pixel both ways and asks for 16 different colours, which a plain background
// does not reach. A 320 x 240 window gives 40 x 30 = 1200 samples; one of 24 x 24 gives only 9 and
// can never pass.
bool ShowsPicture(QWidget *window)
{
    const QImage image = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y));
    return colours.size() >= 16;
}

namespace {

// An unnamed file for a child's output: the child writes through a
// description of its own, in append mode; this side reads at offsets, so
// neither moves the other's position.
bool OutputFile(int *readSide, int *writeSide)
{
    // mkstemp writes the real name over the X's, so this must be a writable array. Once unlinked,
    // the file lasts until its last descriptor closes.
    char name[] = "/tmp/tesra-child-XXXXXX";
    *readSide = mkstemp(name);
    if (*readSide < 0)
        return false;
    *writeSide = ::open(name, O_WRONLY | O_APPEND | O_CLOEXEC);
    ::unlink(name);
    return *writeSide >= 0;
}

// Starts at offset 0 on every call, so each call returns everything written so far. With 5000
// bytes it reads 4096, then 904, then 0 and stops; a negative descriptor gives an empty text.
std::string ReadWhole(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (fd >= 0 && (n = pread(fd, buffer, sizeof(buffer), off_t(text.size()))) > 0)
        text.append(buffer, size_t(n));
    return text;
}

} // namespace

// A child not yet waited for is killed and then reaped, so no test leaves a running program or a
// zombie behind.
CChildProgram::~CChildProgram()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    for (int fd : { m_out, m_err }) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool CChildProgram::Start(const QString &program, const QStringList &arguments)
{
    // The outputs go to files: a pipe could fill while nobody reads.
    int outWrite = -1;
    int errWrite = -1;
    const bool files = OutputFile(&m_out, &outWrite) && OutputFile(&m_err, &errWrite);
    pid_t pid = -1;
    int started = -1;
    if (files) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outWrite, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);
        std::vector<std::string> words { program.toStdString() };
        for (const QString &argument : arguments)
            words.push_back(argument.toStdString());
        // Pointers are taken only once `words` is complete: a later push_back could move the
        // strings and leave them dangling.
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // Does not search PATH, so the program must be given as a path. It returns an error number
        // rather than setting errno, so anything but 0 is a failure.
        started = posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The child has its own duplicates by now, so this side's writing ends are closed whether or
    // not it started.
    for (int fd : { outWrite, errWrite }) {
        if (fd >= 0)
            ::close(fd);
    }
    if (started != 0)
        return false;
    m_pid = pid;
    return true;
}

// Polls every 20 ms and looks at the child before the clock, so even a limit of 0 checks once. The
// status is waitpid's raw value: exit code 3 arrives as 768, a death by SIGKILL as 9.
bool CChildProgram::Wait(std::chrono::milliseconds limit, int *status)
{
    if (m_pid <= 0)
        return m_ended;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int got = 0;
        const pid_t ended = waitpid(m_pid, &got, WNOHANG);
        if (ended == m_pid) {
            // After reaping, the system may give this id to another process, so it is forgotten
            // and Kill or the destructor cannot hit a stranger.
            m_pid = -1;
            m_ended = true;
            m_status = got;
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status)
        *status = m_status;
    return true;
}

void CChildProgram::Kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

std::string CChildProgram::Output() const
{
    return ReadWhole(m_out);
}

std::string CChildProgram::Errors() const
{
    return ReadWhole(m_err);
}

bool StartAndAwait(CChildProgram &child, const QString &program, const QStringList &arguments, const char *line)
{
    if (!child.Start(program, arguments))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The short Wait serves as the pause between looks and also ends the loop when the child
    // exits.
    while (child.Output().find(line) == std::string::npos && std::chrono::steady_clock::now() < deadline
        && !child.Wait(std::chrono::milliseconds(20))) { }
    // Looks once more, since the line may have been written just before the child ended. Only
    // standard output is searched.
    return child.Output().find(line) != std::string::npos;
}

// Returns the raw wait status, or -1 when the program did not start or overran the limit. The
// output is all of standard output followed by all of standard error, not in the order written.
int RunProgram(
    const QString &program, const QStringList &arguments, std::chrono::milliseconds limit, std::string *output)
{
    CChildProgram child;
    int status = -1;
    if (!child.Start(program, arguments))
        return -1;
    if (!child.Wait(limit, &status)) {
        child.Kill();
        // Kill only sends the signal; this wait reaps the child, so its output is complete when
        // read below.
        child.Wait(std::chrono::seconds(10));
        status = -1;
    }
    if (output)
        *output = child.Output() + child.Errors();
    return status;
}
