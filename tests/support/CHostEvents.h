// What the small host programs of the tests share: the library's events as
// they come (kept in order, under a lock), a wait that runs the GUI thread's
// events until a condition on them holds, and the start most of them make
// (library, default user, one device online).
#pragma once

#include "TesraLink.h"

#include <QApplication>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

class CHostEvents
{
public:
    struct Event
    {
        int type = 0;
        int subType = 0;
        intptr_t v[6] = {};
    };

    static void Callback(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
        intptr_t v6, intptr_t user)
    {
        auto *self = reinterpret_cast<CHostEvents *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back(Event { type, subType, { v1, v2, v3, v4, v5, v6 } });
        self->m_changed.notify_all();
    }
    intptr_t UserValue() { return reinterpret_cast<intptr_t>(this); }

    // How many events match so far.
    int Count(const std::function<bool(const Event &)> &match)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Event &e : m_events)
            n += match(e) ? 1 : 0;
        return n;
    }
    int Count(int type, int subType)
    {
        return Count([&](const Event &e) { return e.type == type && e.subType == subType; });
    }

    // Runs the GUI thread's events until `done` holds or `seconds` have passed.
    bool Await(const std::function<bool()> &done, int seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (done())
                return true;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        return done();
    }

    // Starts the library, logs the default user in and the device at
    // address:port (of that vendor) in: the device's id, or the exit code of
    // the step that failed, negated (-3 start, -4 user, -5 device). A host
    // that must see events as they come passes its own callback, which hands
    // each on to Callback.
    int StartWithDevice(const char *address, int port, const char *password, const char *name, int vendor = 0,
        Tesra_MessageCallback callback = &CHostEvents::Callback)
    {
        if (Tesra_Client_Init(0, callback, UserValue(), 0) != 0)
            return -3;
        if (Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1
            || !Await([this] { return Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED) > 0; }))
            return -4;
        const int id = Tesra_Client_AddDeviceByIP(address, port, "admin", password, vendor, name, 0, 0, 2, 1);
        const auto online = [&](const Event &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id && e.v[2] >= 1;
        };
        if (id <= 0 || Tesra_Client_DeviceLoginOrLogout(id, true) != 1 || !Await([&] { return Count(online) > 0; }))
            return -5;
        return id;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// Made by a host after the library started, as the players' and the SDKs'
// singletons are made on their first use: it goes with the statics at the
// program's end, and ends the program with status 9 when the library's
// threads still run then, since they would go on using what is being
// destroyed. Plain system calls only: Qt's statics may be gone.
class CStaticEndWatch
{
public:
    ~CStaticEndWatch()
    {
        if (!LibraryThreadsRun())
            return;
        static const char text[] = "the library still runs while the statics made after its start are destroyed\n";
        const ssize_t written = ::write(STDERR_FILENO, text, sizeof(text) - 1);
        (void)written;
        ::_exit(9);
    }

    // Whether a thread the library runs from its start on is there.
    static bool LibraryThreadsRun()
    {
        DIR *tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return false;
        bool found = false;
        while (const dirent *entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            char path[96];
            std::snprintf(path, sizeof(path), "/proc/self/task/%s/comm", entry->d_name);
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char name[32] = {};
            const ssize_t got = ::read(fd, name, sizeof(name) - 1);
            ::close(fd);
            if (got > 0 && std::strncmp(name, "PlaybackHandle", 14) == 0)
                found = true;
        }
        ::closedir(tasks);
        return found;
    }
};
