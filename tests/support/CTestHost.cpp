#include "CTestHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <future>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>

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

std::function<void(const TestEvent &)> CEventRecorder::Reaction() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reaction;
}

void CEventRecorder::Record(const TestEvent &event)
{
    {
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
    m_hadPrevious = qEnvironmentVariableIsSet("TESRA_HOME");
    m_previous = qgetenv("TESRA_HOME");
    qputenv("TESRA_HOME", QDir::toNativeSeparators(m_dir.path()).toUtf8());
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name))
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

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
        std::_Exit(1);
    }
    worker.join();
}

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

bool ShowsPicture(QWidget *window)
{
    const QImage image = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y));
    return colours.size() >= 16;
}

int RunProgram(const QString &program, const QStringList &arguments, std::chrono::milliseconds limit,
    std::string *output)
{
    // Both outputs go to one unnamed file: a pipe could fill while we wait.
    FILE *captured = std::tmpfile();
    if (!captured)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(captured), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(captured), STDERR_FILENO);
    std::vector<std::string> words { program.toStdString() };
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (started == 0) {
        const auto end = std::chrono::steady_clock::now() + limit;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended != pid) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            status = -1;
        }
    }
    if (output) {
        output->clear();
        std::rewind(captured);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), captured)) > 0)
            output->append(buffer, n);
    }
    std::fclose(captured);
    return status;
}
