// A host that ends without shutting the library down: it starts the library,
// logs the default user in, adds the device named on its command line, logs
// the device in (and, when asked, starts its live view in a window), prints
// "online" and returns from main. What the library left running must end
// cleanly with the program, before the statics made after its start go
// (CStaticEndWatch). With "leak" its application object is made on the heap
// and never deleted, so only exit() ends the library.
#include "CHostEvents.h"
#include "TesraLink.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// exit-host <address> <port> <password> [live] [leak]
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: exit-host <address> <port> <password> [live] [leak]\n");
        return 2;
    }
    bool live = false;
    bool leak = false;
    for (int i = 4; i < argc; ++i) {
        live = live || std::strcmp(argv[i], "live") == 0;
        leak = leak || std::strcmp(argv[i], "leak") == 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QApplication> app(new QApplication(argc, argv));
    if (leak)
        (void)app.release();
    static CHostEvents events;
    const int id = events.StartWithDevice(argv[1], std::atoi(argv[2]), argv[3], "Exit");
    if (id < 0)
        return -id;
    static CStaticEndWatch watch;
    QWidget window;
    if (live) {
        window.resize(320, 180);
        window.show();
        if (Tesra_Client_CreatePlayWindow(1, reinterpret_cast<uintptr_t>(&window), 0) != 0
            || Tesra_Client_StartPreview(id, 1, 0, 1, 0) != 1
            || !events.Await([] { return events.Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN) > 0; }))
            return 6;
    }
    std::printf("online\n");
    std::fflush(stdout);
    return 0;
}
