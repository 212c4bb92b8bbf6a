// A host that ends without shutting the library down: it starts the library,
// logs the default user in, adds the device named on its command line, logs
// the device in (and, when asked, starts its live view in a window), prints
// "online" and returns from main. What the library left running must end
// cleanly with the program.
#include "CHostEvents.h"
#include "TesraLink.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// exit-host <address> <port> <password> [live]
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: exit-host <address> <port> <password> [live]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static CHostEvents events;
    const int id = events.StartWithDevice(argv[1], std::atoi(argv[2]), argv[3], "Exit");
    if (id < 0)
        return -id;
    QWidget window;
    if (argc > 4) {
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
