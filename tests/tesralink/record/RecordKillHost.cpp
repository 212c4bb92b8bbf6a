// A host that records and is then killed: it starts the library, logs the
// default user and the device named on its command line in, shows channels 0
// and 1 in windows 1 and 2, starts a manual recording of each into the
// folder it is given, prints "recording <device id> <asked> <recording>" once
// both record (the wall-clock milliseconds when the recordings were asked for
// and when both were seen recording) and runs until it is killed. With a
// fifth argument, that folder is its application folder (another
// installation beside the test's).
#include "CHostEvents.h"
#include "TesraLink.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// record-kill-host <address> <port> <password> <folder> [application folder]
int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: record-kill-host <address> <port> <password> <folder> [application folder]\n");
        return 2;
    }
    if (argc > 5)
        qputenv("TESRA_HOME", argv[5]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static CHostEvents events;
    const int id = events.StartWithDevice(argv[1], std::atoi(argv[2]), argv[3], "Hall");
    if (id < 0)
        return -id;
    QWidget windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i].resize(320, 180);
        windows[i].show();
        if (Tesra_Client_CreatePlayWindow(i + 1, reinterpret_cast<uintptr_t>(&windows[i]), 0) != 0
            || Tesra_Client_StartPreview(id, i + 1, i, 1, 0) != 1)
            return 6;
    }
    if (!events.Await([] { return events.Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN) >= 2; }))
        return 7;
    const auto wallMs = [] {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    const long long asked = wallMs();
    for (int wnd = 1; wnd <= 2; ++wnd) {
        if (Tesra_Client_StartManualRecord(wnd, 0, argv[4]) != 1)
            return 8;
    }
    if (!events.Await([] { return Tesra_Client_isRecording(1) == 1 && Tesra_Client_isRecording(2) == 1; }))
        return 9;
    std::printf("recording %d %lld %lld\n", id, asked, wallMs());
    std::fflush(stdout);
    return app.exec();
}
