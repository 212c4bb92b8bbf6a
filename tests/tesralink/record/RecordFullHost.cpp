// A host whose recordings fill their disk: it starts the library, logs the
// default user and the device named on its command line in, shows channels 0
// and 1 in windows 1 and 2, and then, with every file of the process limited
// to the size it is given (a full disk as the recorders meet it: writes fail),
// records window 1 by hand and window 2 by plan. It prints "stopped <window>
// <result>" for each recording the library reports stopped, "stop <result>"
// for the manual stop that follows, waits until both files are filed and
// ends with "done". An optional sixth argument is the device's vendor (0 when
// left out).
#include "TesraLink.h"
#include "core/CAppThread.h"
#include "modules/LogicMsg.h"
#include "modules/LogicMsgIds.h"
#include "modules/LogicMsgViews.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

#include <signal.h>
#include <sys/resource.h>

namespace {

struct Seen
{
    std::mutex mutex;
    std::condition_variable changed;
    bool loaded = false;
    bool online = false;
    int shown = 0;
    std::map<int, int> stopped; // window -> result
};

void Callback(int type, int subType, intptr_t v1, intptr_t, intptr_t v3, intptr_t v4, intptr_t, intptr_t, intptr_t user)
{
    Seen *seen = reinterpret_cast<Seen *>(user);
    std::lock_guard<std::mutex> lock(seen->mutex);
    if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_USER_DATA_LOADED)
        seen->loaded = true;
    if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_LOGIN_STATE && v1 > 0 && v3 >= 1)
        seen->online = true;
    if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_LIVE_SHOWN)
        ++seen->shown;
    if (type == TESRA_EVENT_WINDOW && subType == TESRA_WINDOW_RECORD_STOPPED && v4 != 1)
        seen->stopped[int(v3)] = int(v4);
    seen->changed.notify_all();
}

// Runs the GUI thread's events until `done` holds or `seconds` have passed.
template <typename Done> bool Await(Seen &seen, Done done, int seconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::unique_lock<std::mutex> lock(seen.mutex);
        if (seen.changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return done(); }))
            return true;
    }
    return false;
}

int Rows(int device, int channel)
{
    std::list<RecordFileEntry> rows;
    return CStorageManager::Instance()->queryRecordsOfChannel(device, channel, 0, INT_MAX, &rows, 0);
}

} // namespace

// record-full-host <address> <port> <password> <folder> <file size limit in bytes> [vendor]
int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: record-full-host <address> <port> <password> <folder> <limit>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static Seen seen;
    if (Tesra_Client_Init(0, &Callback, reinterpret_cast<intptr_t>(&seen), 0) != 0)
        return 3;
    if (Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1 || !Await(seen, [] { return seen.loaded; }))
        return 4;
    const int vendor = argc > 6 ? std::atoi(argv[6]) : 0;
    const int id
        = Tesra_Client_AddDeviceByIP(argv[1], std::atoi(argv[2]), "admin", argv[3], vendor, "Hall", 0, 0, 2, 1);
    if (id <= 0 || Tesra_Client_DeviceLoginOrLogout(id, true) != 1 || !Await(seen, [] { return seen.online; }))
        return 5;
    const QString folder = QString::fromLocal8Bit(argv[4]);
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 0;
    settings.PackTime = 30;
    settings.Disks = { folder.toStdString() };
    if (Tesra_Client_SetRecordSettings(&settings) != 1)
        return 6;
    QWidget windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i].resize(320, 180);
        windows[i].show();
        if (Tesra_Client_CreatePlayWindow(i + 1, reinterpret_cast<uintptr_t>(&windows[i]), 0) != 0
            || Tesra_Client_StartPreview(id, i + 1, i, 1, 0) != 1)
            return 7;
    }
    if (!Await(seen, [] { return seen.shown >= 2; }))
        return 8;

    // From here on no file of the process grows past the limit: the write
    // that would fails with EFBIG instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = rlim_t(std::strtoull(argv[5], nullptr, 10));
    const struct rlimit size { limit, limit };
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
        return 9;

    if (Tesra_Client_StartManualRecord(1, 0, argv[4]) != 1)
        return 10;
    LogicMsg plan;
    plan.Id() = MSG_LIVE_START_PLAN_RECORD;
    plan.Kind() = LOGIC_MSG_REQUEST;
    LiveRecordRequest request;
    request.device = id;
    request.channel = 1;
    request.window = 2;
    request.To(plan);
    std::strncpy(plan.Payload(), (folder + QStringLiteral("/plan")).toLocal8Bit().constData(), 255);
    CAppThread::Post(plan);
    if (!Await(seen, [] { return Tesra_Client_isRecording(1) == 1 && Tesra_Client_isRecording(2) == 1; }))
        return 11;

    const bool bothStopped = Await(seen, [] { return seen.stopped.size() >= 2; }, 90);
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        for (const auto &entry : seen.stopped)
            std::printf("stopped %d %d\n", entry.first, entry.second);
    }
    if (!bothStopped) {
        std::printf("not stopped\n");
        return 12;
    }
    std::printf("stop %d\n", Tesra_Client_StopManualRecord(1));
    std::fflush(stdout);
    if (!Await(seen, [&] { return Rows(id, 0) >= 1 && Rows(id, 1) >= 1; }))
        return 13;
    std::printf("device %d\ndone\n", id);
    std::fflush(stdout);
    Tesra_Client_UnInit();
    return 0;
}
