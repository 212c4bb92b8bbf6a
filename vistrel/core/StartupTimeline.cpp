#include "StartupTimeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <time.h>
#include <unistd.h>

namespace {

struct Timeline
{
    std::FILE *file = nullptr;
    long long processStartNs = -1;
    std::mutex lock;
};

long long bootClockNs()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Field 22 of /proc/self/stat: the start in clock ticks since boot. The
// command name (field 2) may hold spaces and brackets: count from its last ')'.
long long processStartNs()
{
    std::FILE *stat = std::fopen("/proc/self/stat", "re");
    if (!stat)
        return -1;
    char text[1024] = {};
    const size_t read = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[read] = '\0';
    const char *field = std::strrchr(text, ')');
    if (!field)
        return -1;
    unsigned long long ticks = 0;
    // After ")": state (3) … starttime (22), nineteen fields on.
    if (std::sscanf(
            field + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &ticks)
        != 1)
        return -1;
    const long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? static_cast<long long>(ticks) * (1000000000LL / hz) : -1;
}

Timeline *timeline()
{
    // Opened once, on the first mark; kept to the end of the process.
    static Timeline *const made = []() -> Timeline * {
        const char *path = std::getenv("TESRA_STARTUP_TIMELINE");
        if (!path || !*path)
            return nullptr;
        std::FILE *file = std::fopen(path, "ae");
        if (!file)
            return nullptr;
        auto *line = new Timeline;
        line->file = file;
        line->processStartNs = processStartNs();
        std::fprintf(file, "process-start\t%lld\t0\n", line->processStartNs);
        std::fflush(file);
        return line;
    }();
    return made;
}

} // namespace

bool startupTimelineEnabled()
{
    return timeline() != nullptr;
}

void startupMark(const char *name)
{
    Timeline *line = timeline();
    if (!line)
        return;
    const long long now = bootClockNs();
    const double sinceStart = line->processStartNs >= 0 ? double(now - line->processStartNs) / 1e6 : -1.0;
    std::lock_guard<std::mutex> guard(line->lock);
    std::fprintf(line->file, "%s\t%lld\t%.1f\n", name, now, sinceStart);
    std::fflush(line->file);
}
