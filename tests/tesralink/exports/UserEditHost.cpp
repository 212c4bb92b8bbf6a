// Another program of the installation changing an account at the same moment
// as others: it starts the library as the client type it is given (0 the
// main program, 1 the record program) on the application folder of
// TESRA_HOME, logs its user in, prints "ready", and once the FIFO it is given
// is opened for writing (the test's start signal, which reaches every such
// program at once) sets the account's new password and rights, prints
// "result <the edit's result>" and ends.
//
// user-edit-host <client type> <user> <password> <fifo> <account> <new password> <right>
#include "CHostEvents.h"
#include "TesraLink.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 8) {
        std::fprintf(
            stderr, "usage: user-edit-host <client type> <user> <password> <fifo> <account> <new password> <right>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static CHostEvents events;
    if (Tesra_Client_Init(0, &CHostEvents::Callback, events.UserValue(), std::atoi(argv[1])) != 0)
        return 3;
    if (Tesra_Client_UserLogin(argv[2], argv[3], 0, nullptr) != 1
        || !events.Await([] { return events.Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED) > 0; }))
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    const int start = ::open(argv[4], O_RDONLY | O_CLOEXEC);
    if (start < 0)
        return 5;
    const int result = Tesra_Client_EditUser(argv[5], argv[5], argv[6], std::atoi(argv[7]));
    ::close(start);
    std::printf("result %d\n", result);
    std::fflush(stdout);
    Tesra_Client_UnInit();
    return 0;
}
