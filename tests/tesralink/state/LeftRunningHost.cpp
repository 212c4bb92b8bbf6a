// A host that ends while the library still runs, in the two ways a program
// can skip its application object's end:
//
//     left-running-host exit <address> <port>   std::exit(0) with the application object alive
//     left-running-host leak <address> <port>   a leaked application object, main returns
//
// Before it ends it starts the library, logs the default user in, adds a
// device at the address (nothing need answer there) and tries to log it in,
// then prints "ready". The library must shut down cleanly with the program,
// before the statics made after its start go (CStaticEndWatch).
#include "CHostEvents.h"
#include "TesraLink.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CHostEvents g_events;

int Run(const char *address, int port)
{
    if (Tesra_Client_Init(0, &CHostEvents::Callback, g_events.UserValue(), 0) != 0)
        return 3;
    static CStaticEndWatch watch;
    if (Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1
        || !g_events.Await([] { return g_events.Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED) > 0; }))
        return 4;
    const int id = Tesra_Client_AddDeviceByIP(address, port, "admin", "cam-pw", 0, "Left", 0, 0, 2, 1);
    if (id <= 0)
        return 5;
    // Wait for the answer of the log-in (refused): the adapter has written its log by then.
    const auto answered = [id](const CHostEvents::Event &e) {
        return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id;
    };
    if (Tesra_Client_DeviceLoginOrLogout(id, true) != 1
        || !g_events.Await([&] { return g_events.Count(answered) > 0; }))
        return 6;
    std::printf("ready\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "exit") != 0 && std::strcmp(argv[1], "leak") != 0)) {
        std::fprintf(stderr, "usage: left-running-host exit|leak <address> <port>\n");
        return 2;
    }
    if (std::strcmp(argv[1], "leak") == 0) {
        new QCoreApplication(argc, argv);
        return Run(argv[2], std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const int result = Run(argv[2], std::atoi(argv[3]));
    if (result != 0)
        return result;
    std::exit(0);
}
