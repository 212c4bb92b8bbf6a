// Plays a thread that outlives the program's main: a worker opens its
// connection to a store and is let go only while the program exits, after
// main returned and the library's statics were destroyed (as a thread of
// Qt's global pool ends after its last task). The thread's connections are
// removed as it ends; the program must still end cleanly (exit status 0).
//
// store-thread-end-host <folder>
#include "stores/CStoreConnection.h"

#include <QSqlQuery>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <malloc.h>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_opened = false;
bool g_released = false;
std::thread g_worker;

// Registered before the first store exists: exit runs it after the
// destructors of everything the stores made.
void EndWorker()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_released = true;
    }
    g_changed.notify_all();
    if (g_worker.joinable())
        g_worker.join();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: store-thread-end-host <folder>\n");
        return 2;
    }
    // Freed memory is filled, so that what is touched after it was freed
    // fails at once rather than by chance.
    mallopt(M_PERTURB, 0xa5);
    std::atexit(&EndWorker);
    auto store = CStoreConnection::InFolder(QStringLiteral("probe"), QString::fromLocal8Bit(argv[1]), "probe.db");
    CStoreConnection *opened = store.get();
    g_worker = std::thread([opened] {
        bool ran = false;
        {
            QSqlQuery query(opened->Database());
            ran = query.exec(QStringLiteral("SELECT 1"));
        }
        std::unique_lock<std::mutex> lock(g_mutex);
        g_opened = true;
        g_changed.notify_all();
        if (!ran)
            std::fprintf(stderr, "the worker's statement failed\n");
        g_changed.wait(lock, [] { return g_released; });
    });
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        g_changed.wait(lock, [] { return g_opened; });
    }
    // The host shuts the library down: its stores go, the worker lives on.
    store.reset();
    std::printf("opened\n");
    std::fflush(stdout);
    return 0;
}
