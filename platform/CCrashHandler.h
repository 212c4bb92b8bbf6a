// Crash handler of the programs: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) it writes the report text and a backtrace to the dump
// file, hands the report text to the report function and ends the process
// with -1.
//
// The handler runs on its own alternate stack (a stack overflow still
// reports) and uses only async-signal-safe calls, so everything it needs (the
// dump path, whatever the report function starts) must be prepared when it is
// installed. The report function runs inside the signal handler under the
// same rule.
#pragma once

#include <cstddef>
#include <cstdint>

class CCrashHandler
{
public:
    using ReportFunction = void (*)(const char *text);

    // Installs the handler for the fatal signals; dumpPath is copied (empty or
    // null: no dump file). False when a path is too long or sigaction fails.
    static bool install(const char *dumpPath, ReportFunction report);

    // "Exception Code:0x%x\nException Address:0x%x\nParam:0x%x" with the
    // signal number, the faulting instruction and the fault address, in lower
    // case hexadecimal, cut to 127 characters. Returns the length.
    static std::size_t formatReport(
        char *buffer, std::size_t size, int signal, std::uintptr_t pc, std::uintptr_t address);

    // Starts a program with a null-terminated argument list, detached (a
    // grandchild in its own session, so the dying process leaves no zombie).
    // Async-signal-safe.
    static void spawnDetached(const char *program, char *const argv[]);
};
