// A host that ends without shutting the library down: it starts the library,
// logs the default user in, adds the device named on its command line, logs
// the device in (and, when asked, starts its live view in a window), prints
// "online" and returns from main. What the library left running must end
// cleanly with the program.
#include "TesraLink.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Seen
{
    std::mutex mutex;
    std::condition_variable changed;
    bool loaded = false;
    bool online = false;
    bool shown = false;
};

void Callback(int type, int subType, intptr_t v1, intptr_t, intptr_t v3, intptr_t, intptr_t, intptr_t, intptr_t user)
{
    Seen *seen = reinterpret_cast<Seen *>(user);
    std::lock_guard<std::mutex> lock(seen->mutex);
    if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_USER_DATA_LOADED)
        seen->loaded = true;
    if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_LOGIN_STATE && v1 > 0 && v3 >= 1)
        seen->online = true;
    if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_LIVE_SHOWN)
        seen->shown = true;
    seen->changed.notify_all();
}

// Runs the GUI thread's events until `done` holds or 20 s have passed.
template <typename Done> bool Await(Seen &seen, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::unique_lock<std::mutex> lock(seen.mutex);
        if (seen.changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done(); }))
            return true;
    }
    return false;
}

} // namespace

// exit-host <address> <port> <password> [live]
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: exit-host <address> <port> <password> [live]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static Seen seen;
    if (Tesra_Client_Init(0, &Callback, reinterpret_cast<intptr_t>(&seen), 0) != 0)
        return 3;
    if (Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1 || !Await(seen, [] { return seen.loaded; }))
        return 4;
    const int id = Tesra_Client_AddDeviceByIP(argv[1], std::atoi(argv[2]), "admin", argv[3], 0, "Exit", 0, 0, 2, 1);
    if (id <= 0 || Tesra_Client_DeviceLoginOrLogout(id, true) != 1 || !Await(seen, [] { return seen.online; }))
        return 5;
    QWidget window;
    if (argc > 4) {
        window.resize(320, 180);
        window.show();
        if (Tesra_Client_CreatePlayWindow(1, reinterpret_cast<uintptr_t>(&window), 0) != 0
            || Tesra_Client_StartPreview(id, 1, 0, 1, 0) != 1 || !Await(seen, [] { return seen.shown; }))
            return 6;
    }
    std::printf("online\n");
    std::fflush(stdout);
    return 0;
}
