/*
 * Prepares what it needs at install time, then on a fatal signal formats a short report in a stack
 * buffer, writes it with a backtrace to the dump file and passes it on before ending the process.
 * The handler takes its path, report function and stack from static storage, since it may not
 * allocate. Installing fills these before it hooks the signals, so the first signal finds them
 * ready. The text helpers chain by position: each returns where the next one continues.
 */
#include "CCrashHandler.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kReportSize = 128;
constexpr std::size_t kStackSize = 64 * 1024;

char g_dumpPath[kPathSize];
CCrashHandler::ReportFunction g_report = nullptr;
alignas(16) char g_altStack[kStackSize];
volatile sig_atomic_t g_inHandler = 0;

// Copies as much as fits and keeps the last byte for the terminator; pos must be below size.
std::size_t append(char *buffer, std::size_t size, std::size_t pos, const char *text)
{
    while (*text && pos + 1 < size)
        buffer[pos++] = *text++;
    buffer[pos] = '\0';
    return pos;
}

// Digits come out lowest first and are copied back in reverse: 0x1f is stored as "f1" and written
// as "1f". The do loop gives zero its one digit.
std::size_t appendHex(char *buffer, std::size_t size, std::size_t pos, std::uintptr_t value)
{
    char digits[2 * sizeof(value) + 1];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value);
    while (n > 0 && pos + 1 < size)
        buffer[pos++] = digits[--n];
    buffer[pos] = '\0';
    return pos;
}

void writeAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

std::uintptr_t faultingInstruction(void *context)
{
    const auto *uc = static_cast<const ucontext_t *>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

void onFatalSignal(int signal, siginfo_t *info, void *context)
{
    // A fault inside the handler itself ends at once.
    if (g_inHandler)
        ::_exit(-1);
    g_inHandler = 1;

    char report[kReportSize];
    const std::uintptr_t address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    const std::size_t length
        = CCrashHandler::formatReport(report, sizeof(report), signal, faultingInstruction(context), address);

    if (g_dumpPath[0]) {
        const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, report, length);
            writeAll(fd, "\nBacktrace:\n", 12);
            void *frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    if (g_report)
        g_report(report);
    ::_exit(-1);
}

} // namespace

std::size_t CCrashHandler::formatReport(
    char *buffer, std::size_t size, int signal, std::uintptr_t pc, std::uintptr_t address)
{
    if (!buffer || size == 0)
        return 0;
    // With 64-bit addresses the longest text is 87 characters, so the cut only shows with a
    // smaller buffer.
    const std::size_t limit = size < kReportSize ? size : kReportSize;
    std::size_t pos = append(buffer, limit, 0, "Exception Code:0x");
    pos = appendHex(buffer, limit, pos, static_cast<unsigned int>(signal));
    pos = append(buffer, limit, pos, "\nException Address:0x");
    pos = appendHex(buffer, limit, pos, pc);
    pos = append(buffer, limit, pos, "\nParam:0x");
    return appendHex(buffer, limit, pos, address);
}

// The middle child exits right after the second fork, so the wait is short and the grandchild
// passes to another parent. A failed exec or second fork is not reported to the caller.
void CCrashHandler::spawnDetached(const char *program, char *const argv[])
{
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(program, argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

bool CCrashHandler::install(const char *dumpPath, ReportFunction report)
{
    // Cleared first, so that a null or too long path does not leave the one from an earlier
    // install in force.
    g_dumpPath[0] = '\0';
    if (dumpPath) {
        if (std::strlen(dumpPath) >= kPathSize)
            return false;
        std::strcpy(g_dumpPath, dumpPath);
    }
    g_report = report;

    // backtrace() loads its unwinder on first use, which allocates: do that now.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack {};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action
    {
    };
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With no other signal blocked, a different fatal signal can interrupt the handler, and
    // g_inHandler then ends the process.
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    return true;
}
