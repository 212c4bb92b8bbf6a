// A host that records and is then killed: it starts the library, logs the
// default user and the device named on its command line in, shows channels 0
// and 1 in windows 1 and 2, starts a manual recording of each into the
// folder it is given, prints "recording <device id>" once both record and
// runs until it is killed.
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
    int shown = 0;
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
        ++seen->shown;
    seen->changed.notify_all();
}

// Runs the GUI thread's events until `done` holds or 30 s have passed.
template <typename Done> bool Await(Seen &seen, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::unique_lock<std::mutex> lock(seen.mutex);
        if (seen.changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done(); }))
            return true;
    }
    return false;
}

} // namespace

// record-kill-host <address> <port> <password> <folder>
int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: record-kill-host <address> <port> <password> <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static Seen seen;
    if (Tesra_Client_Init(0, &Callback, reinterpret_cast<intptr_t>(&seen), 0) != 0)
        return 3;
    if (Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1 || !Await(seen, [] { return seen.loaded; }))
        return 4;
    const int id = Tesra_Client_AddDeviceByIP(argv[1], std::atoi(argv[2]), "admin", argv[3], 0, "Hall", 0, 0, 2, 1);
    if (id <= 0 || Tesra_Client_DeviceLoginOrLogout(id, true) != 1 || !Await(seen, [] { return seen.online; }))
        return 5;
    QWidget windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i].resize(320, 180);
        windows[i].show();
        if (Tesra_Client_CreatePlayWindow(i + 1, reinterpret_cast<uintptr_t>(&windows[i]), 0) != 0
            || Tesra_Client_StartPreview(id, i + 1, i, 1, 0) != 1)
            return 6;
    }
    if (!Await(seen, [] { return seen.shown >= 2; }))
        return 7;
    for (int wnd = 1; wnd <= 2; ++wnd) {
        if (Tesra_Client_StartManualRecord(wnd, 0, argv[4]) != 1)
            return 8;
    }
    if (!Await(seen, [] { return Tesra_Client_isRecording(1) == 1 && Tesra_Client_isRecording(2) == 1; }))
        return 9;
    std::printf("recording %d\n", id);
    std::fflush(stdout);
    return app.exec();
}
