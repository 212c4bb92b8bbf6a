/*
 * Runs the simulator as a child process and talks to it over two channels. Start writes the
 * configuration, spawns the program with its standard output on a pipe, and reads that pipe line
 * by line until the simulator reports ready; the lines before that fill in the ports and the
 * device list. The command methods then go through Control, which opens a new loopback connection
 * to the control port for each request, so they need a successful Start first. Stop ends the
 * child, collects its remaining output and exit status, and leaves the object ready for another
 * Start.
 */
#include "CDevsimFixture.h"

#include "CWireSocket.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// In milliseconds. The start limit covers the whole wait for readiness, while the control limit
// applies anew to each connect, send and read.
constexpr int kStartWaitMs = 15000;
constexpr int kStopWaitMs = 5000;
constexpr int kControlWaitMs = 10000;

} // namespace

CDevsimFixture::CDevsimFixture() = default;

// The body runs before the members are destroyed, so the simulator has ended by the time m_dir
// deletes its configuration folder.
CDevsimFixture::~CDevsimFixture()
{
    Stop();
}

std::string CDevsimFixture::DevsimPath()
{
    return TestPaths::BuildFile(TESRA_DEVSIM_PATH).toStdString();
}

long CDevsimFixture::ResidentKiB() const
{
    if (m_pid <= 0) {
        return -1;
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            // For "VmRSS:    5120 kB" the six characters of the label are cut, the padding is
            // trimmed and the part before the next space, 5120, is converted.
            const long kib = line.mid(6).trimmed().split(' ').first().toLong(&ok);
            return ok ? kib : -1;
        }
    }
    return -1;
}

// The port is known once Start has succeeded; before that the text ends in ":0".
std::string CDevsimFixture::DiscoveryList() const
{
    return "127.0.0.1:" + std::to_string(m_discoveryPort);
}

bool CDevsimFixture::StartDefault(int deviceCount, std::string *error, const std::vector<std::string> &extraArgs)
{
    QJsonArray devices;
    // Empty objects leave every setting to the simulator: a count of 2 sends {"devices": [{},
    // {}]}.
    for (int i = 0; i < deviceCount; ++i) {
        devices.append(QJsonObject());
    }
    return Start(QJsonObject { { "devices", devices } }, error, extraArgs);
}

bool CDevsimFixture::Start(const QJsonObject &config, std::string *error, const std::vector<std::string> &extraArgs)
{
    // One object runs one simulator at a time. A second Start ends the first process, which would
    // otherwise lose its pid and pipe here.
    Stop();
    const QString path = m_dir.filePath(QStringLiteral("devsim.json"));
    QFile file(path);
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(config).toJson()) < 0) {
        if (error) {
            *error = "cannot write the simulator configuration";
        }
        return false;
    }
    // Closing flushes the buffered text, so the simulator finds the complete file when it opens
    // it.
    file.close();

    int out[2];
    // With O_CLOEXEC the child loses both original pipe ends at exec; the copy that dup2 puts on
    // its standard output does not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        if (error) {
            *error = "pipe failed";
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string program = DevsimPath();
    const std::string configPath = path.toStdString();
    // argv will point into these strings, so the list must be complete before the pointers are
    // taken and must outlive the spawn call.
    std::vector<std::string> args = { program, "--config", configPath, "--free-ports", "--exit-with-parent" };
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char *> argv;
    for (std::string &arg : args) {
        argv.push_back(arg.data());
    }
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end at once. While it stayed open, reads from the pipe would
    // not see end of file after the simulator exits, and the loops here and in Stop rely on that.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        if (error) {
            *error = "cannot start " + program + ": " + strerror(rc);
        }
        return false;
    }
    // The pid and the pipe are stored before the wait for readiness, so that Stop can end and reap
    // the child if that wait fails.
    m_pid = pid;
    m_stdout = out[0];
    // Stop keeps the earlier run's output for its callers, and the ports and devices also outlive
    // it, so they are reset here.
    m_output.clear();
    m_pending.clear();
    m_devices.clear();
    m_controlPort = 0;
    m_discoveryPort = 0;
    if (!ReadUntilReady(error)) {
        Stop();
        return false;
    }
    return true;
}

void CDevsimFixture::ParseLine(const std::string &line)
{
    std::istringstream in(line);
    std::string word;
    std::string kind;
    in >> word >> kind;
    if (word != "devsim") {
        return;
    }
    if (kind == "control" || kind == "discovery") {
        std::string host;
        int port = 0;
        in >> host >> port;
        (kind == "control" ? m_controlPort : m_discoveryPort) = static_cast<uint16_t>(port);
    } else if (kind == "device") {
        Device device;
        int port = 0;
        in >> device.index >> device.serial >> device.address >> port;
        device.port = static_cast<uint16_t>(port);
        // A lone "-" stands for an empty serial, which would otherwise leave a gap that the
        // word-by-word reading skips, shifting the fields after it.
        if (device.serial == "-") {
            device.serial.clear();
        }
        // Inserting at the upper bound keeps the list sorted by index whatever order the lines
        // arrive in: 0, 2, 1 ends as 0, 1, 2.
        const auto place = std::upper_bound(m_devices.begin(), m_devices.end(), device,
            [](const Device &a, const Device &b) { return a.index < b.index; });
        m_devices.insert(place, device);
    }
}

QJsonObject CDevsimFixture::SmallDevice(const char *vendor, const char *serialPrefix, int macByte, int index,
    const char *password, int channels, int frameRate)
{
    const QJsonObject small { { "width", 320 }, { "height", 180 }, { "frameRate", frameRate },
        { "keyFrameInterval", frameRate } };
    // The fifth MAC byte is macByte in hexadecimal and the last is index + 1 in decimal digits:
    // macByte 26 with index 9 gives 02:00:00:00:1a:10. Keep index at 98 or below so that the last
    // part stays two digits.
    QJsonObject device { { "serial", QStringLiteral("%1-%2").arg(QLatin1String(serialPrefix)).arg(index) },
        { "mac",
            QStringLiteral("02:00:00:00:%1:%2")
                .arg(macByte, 2, 16, QLatin1Char('0'))
                .arg(index + 1, 2, 10, QLatin1Char('0')) },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", password } } } },
        { "analogChannels", channels },
        { "channelDefaults", QJsonObject { { "main", small }, { "sub", small }, { "audio", false } } } };
    if (vendor)
        device.insert("vendor", vendor);
    return device;
}

bool CDevsimFixture::ReadUntilReady(std::string *error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    char chunk[4096];
    for (;;) {
        size_t newline;
        // A read can end in the middle of a line. Complete lines are taken off the front of
        // m_pending, and the rest waits there for the next chunk.
        while ((newline = m_pending.find('\n')) != std::string::npos) {
            const std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            if (line == "devsim ready") {
                // Being ready without having named both ports counts as a failed start.
                return m_controlPort && m_discoveryPort;
            }
            ParseLine(line);
        }
        // The remaining time is worked out anew on each round, so a simulator that keeps printing
        // cannot stretch the total wait.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                  .count();
        pollfd pfd { m_stdout, POLLIN, 0 };
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) {
            if (error) {
                *error = "devsim did not get ready: " + m_output;
            }
            return false;
        }
        const ssize_t n = read(m_stdout, chunk, sizeof(chunk));
        if (n <= 0) {
            if (error) {
                *error = "devsim ended before it was ready: " + m_output;
            }
            return false;
        }
        m_output.append(chunk, static_cast<size_t>(n));
        m_pending.append(chunk, static_cast<size_t>(n));
    }
}

// Returns -1 when nothing was running, when the child had to be killed, or when a signal ended it;
// otherwise its own exit code.
int CDevsimFixture::Stop()
{
    if (m_pid <= 0) {
        return -1;
    }
    kill(m_pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    // The simulator's own stop is bounded: it says "devsim stopped" when its
    // threads have ended. What the process does after that (a sanitizer's
    // leak check symbolising its stacks on a busy machine) is not its stop
    // and is waited for in full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
    bool stopped = false;
    // WNOHANG gives 0 while the child still runs. Between checks the pipe is drained, so the child
    // does not block on a full pipe while it shuts down.
    while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd { m_stdout, POLLIN, 0 };
        if (m_stdout >= 0 && poll(&pfd, 1, 10) > 0) {
            char chunk[4096];
            const ssize_t n = read(m_stdout, chunk, sizeof(chunk));
            if (n > 0)
                m_output.append(chunk, static_cast<size_t>(n));
        } else if (m_stdout < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_output.find("devsim stopped") != std::string::npos) {
            stopped = true;
            break;
        }
    }
    if (done == 0 && stopped)
        done = waitpid(m_pid, &status, 0);
    // Still 0 means the child neither exited nor announced its stop in time. It is killed and
    // reaped, and the status -1 marks that for the return value below.
    if (done == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        status = -1;
    }
    // Keep the last words ("devsim stopped") for tests that check them.
    char chunk[4096];
    ssize_t n;
    while (m_stdout >= 0 && (n = read(m_stdout, chunk, sizeof(chunk))) > 0) {
        m_output.append(chunk, static_cast<size_t>(n));
    }
    if (m_stdout >= 0) {
        close(m_stdout);
    }
    m_stdout = -1;
    m_pid = -1;
    if (status == -1 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

QJsonObject CDevsimFixture::Control(const QJsonObject &request)
{
    // 0x7F000001 is 127.0.0.1.
    const int fd = CWireSocket::ConnectTcp(0x7F000001, m_controlPort, kControlWaitMs);
    if (fd < 0) {
        return QJsonObject { { "ok", false }, { "error", "no control connection" } };
    }
    // Compact JSON holds no line breaks, so the newline appended here marks the end of the
    // request.
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    std::vector<uint8_t> buffer;
    bool answered = false;
    if (CWireSocket::SendAll(fd, line.constData(), static_cast<size_t>(line.size()), kControlWaitMs)) {
        while (CWireSocket::ReadSome(fd, buffer, kControlWaitMs) > 0) {
            // The answer ends with a newline too; a connection that closes or times out before one
            // arrives is reported as no answer.
            if (!buffer.empty() && buffer.back() == '\n') {
                answered = true;
                break;
            }
        }
    }
    CWireSocket::Close(fd);
    if (!answered) {
        return QJsonObject { { "ok", false }, { "error", "no control answer" } };
    }
    // Text that does not parse gives an empty object, whose missing "ok" the command methods read
    // as false.
    return QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char *>(buffer.data()), static_cast<qsizetype>(buffer.size())))
        .object();
}

bool CDevsimFixture::InjectAlarm(int device, int channel, int event, int status, int *delivered)
{
    const QJsonObject answer = Control(QJsonObject {
        { "cmd", "alarm" }, { "device", device }, { "channel", channel }, { "event", event }, { "status", status } });
    // Becomes 0 when the answer has no such field, as after a failed connection.
    if (delivered) {
        *delivered = answer.value("delivered").toInt();
    }
    return answer.value("ok").toBool();
}

bool CDevsimFixture::Drop(int device)
{
    return Control(QJsonObject { { "cmd", "drop" }, { "device", device } }).value("ok").toBool();
}

bool CDevsimFixture::Restore(int device)
{
    return Control(QJsonObject { { "cmd", "restore" }, { "device", device } }).value("ok").toBool();
}

bool CDevsimFixture::Reboot(int device, int ms)
{
    return Control(QJsonObject { { "cmd", "reboot" }, { "device", device }, { "ms", ms } }).value("ok").toBool();
}

bool CDevsimFixture::SetNextRet(int device, int ret, const std::string &match)
{
    return Control(QJsonObject { { "cmd", "next" }, { "device", device }, { "ret", ret },
                       { "match", QString::fromStdString(match) } })
        .value("ok")
        .toBool();
}

bool CDevsimFixture::SetNextError(int device, int error, const std::string &match)
{
    return Control(QJsonObject { { "cmd", "next" }, { "device", device }, { "error", error },
                       { "match", QString::fromStdString(match) } })
        .value("ok")
        .toBool();
}

bool CDevsimFixture::SetNextSilent(int device, const std::string &match)
{
    return Control(QJsonObject { { "cmd", "next" }, { "device", device }, { "silent", true },
                       { "match", QString::fromStdString(match) } })
        .value("ok")
        .toBool();
}

bool CDevsimFixture::SetNextEmpty(int device, const std::string &match)
{
    return Control(QJsonObject { { "cmd", "next" }, { "device", device }, { "empty", true },
                       { "match", QString::fromStdString(match) } })
        .value("ok")
        .toBool();
}

// A failed command also gives an empty array, so an empty result alone does not prove that nothing
// was received.
QJsonArray CDevsimFixture::Received(int device, const std::string &kind)
{
    return Control(
        QJsonObject { { "cmd", "received" }, { "device", device }, { "kind", QString::fromStdString(kind) } })
        .value("entries")
        .toArray();
}

int CDevsimFixture::LiveViewers(int device)
{
    const QJsonArray devices = Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
    for (const QJsonValue &entry : devices) {
        // The default -1 keeps an entry without an index from being taken for device 0.
        if (entry.toObject().value("index").toInt(-1) == device) {
            return entry.toObject().value("liveViewers").toInt(-1);
        }
    }
    return -1;
}

bool CDevsimFixture::ClearReceived(int device)
{
    return Control(QJsonObject { { "cmd", "clear" }, { "device", device } }).value("ok").toBool();
}
