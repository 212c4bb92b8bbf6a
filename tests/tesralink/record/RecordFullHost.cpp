// A host whose recordings fill their disk: it starts the library, logs the
// default user and the device named on its command line in, shows channels 0
// and 1 in windows 1 and 2 and plays channel 2's first recording on the
// device back in the first playback window, and then, with every file of the
// process limited to the size it is given (a full disk as the recorders meet
// it: writes fail), records window 1 by hand, window 2 by plan and the
// playback window by hand. It prints "stopped <window> <result>" for each
// recording the library reports stopped, "stop <result>" for the manual stop
// that follows and "playback stop <result>" for the playback window's, waits
// until the three files are filed and ends with "done". An optional sixth
// argument is the device's vendor (0 when left out).
#include "CHostEvents.h"
#include "TesraLink.h"
#include "core/CAppThread.h"
#include "modules/LogicMsg.h"
#include "modules/LogicMsgIds.h"
#include "modules/LogicMsgViews.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

#include <signal.h>
#include <sys/resource.h>

namespace {

CHostEvents events;
// The first recording a search found: its entry lives only as long as the event.
std::mutex foundMutex;
Tesra_RecordInfo found {};
bool hasFound = false;

void Callback(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t user)
{
    if (type == TESRA_EVENT_DEVICE && subType == TESRA_DEVICE_RECORD_FOUND && v3 >= 0 && v4 != 0) {
        std::lock_guard<std::mutex> lock(foundMutex);
        if (!hasFound) {
            found = *reinterpret_cast<const Tesra_RecordInfo *>(v4);
            hasFound = true;
        }
    }
    CHostEvents::Callback(type, subType, v1, v2, v3, v4, v5, v6, user);
}

bool Has(int type, int subType, int window, int slot)
{
    return events.Count([&](const CHostEvents::Event &e) {
        return e.type == type && e.subType == subType && e.v[slot] == window;
    }) > 0;
}

// Recordings stopped other than by a stop of the host's own: window -> result.
std::map<int, int> Stopped()
{
    std::map<int, int> stopped;
    events.Count([&](const CHostEvents::Event &e) {
        if (e.type == TESRA_EVENT_WINDOW
            && (e.subType == TESRA_WINDOW_RECORD_STOPPED || e.subType == TESRA_WINDOW_PLAYBACK_RECORD_STOPPED)
            && e.v[3] != 1)
            stopped[int(e.v[2])] = int(e.v[3]);
        return false;
    });
    return stopped;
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
        std::fprintf(stderr, "usage: record-full-host <address> <port> <password> <folder> <limit> [vendor]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vendor = argc > 6 ? std::atoi(argv[6]) : 0;
    const int id = events.StartWithDevice(argv[1], std::atoi(argv[2]), argv[3], "Hall", vendor, &Callback);
    if (id < 0)
        return -id;
    const QString folder = QString::fromLocal8Bit(argv[4]);
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 0;
    settings.PackTime = 30;
    settings.Disks = { folder.toStdString() };
    if (Tesra_Client_SetRecordSettings(&settings) != 1
        || !events.Await([] { return !CRecordSettingsStore::Instance()->RecordFolder().isEmpty(); }))
        return 6;
    QWidget windows[3];
    for (int i = 0; i < 2; ++i) {
        windows[i].resize(320, 180);
        windows[i].show();
        if (Tesra_Client_CreatePlayWindow(i + 1, reinterpret_cast<uintptr_t>(&windows[i]), 0) != 0
            || Tesra_Client_StartPreview(id, i + 1, i, 1, 0) != 1)
            return 7;
    }
    if (!events.Await([] { return events.Count(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN) >= 2; }))
        return 8;

    // Channel 2's first recording on the device, played by file (every
    // family plays files; some play no time spans).
    const auto at = [](const char *local) {
        return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            .toSecsSinceEpoch();
    };
    if (Tesra_Client_QueryDeviceRecord(id, 2, at("2024-03-05 10:00:00"), at("2024-03-05 11:00:00"), 0, 1, 0) != 0
        || !events.Await([] {
               std::lock_guard<std::mutex> lock(foundMutex);
               return hasFound;
           }))
        return 14;
    Tesra_RecordInfo file;
    {
        std::lock_guard<std::mutex> lock(foundMutex);
        file = found;
    }
    windows[2].resize(320, 180);
    windows[2].show();
    if (Tesra_Client_CreatePlayWindow(TESRA_FIRST_PLAYBACK_WND, reinterpret_cast<uintptr_t>(&windows[2]), 1) != 0
        || Tesra_Client_PlaybackByFile(TESRA_FIRST_PLAYBACK_WND, &file, 1, 0, nullptr, 0) != 1 || !events.Await([] {
               return Has(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_OPENED, TESRA_FIRST_PLAYBACK_WND, 2);
           }))
        return 14;

    // From here on no file of the process grows past the limit: the write
    // that would fails with EFBIG instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = rlim_t(std::strtoull(argv[5], nullptr, 10));
    const struct rlimit size
    {
        limit, limit
    };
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
    if (Tesra_Client_StartManualRecord(TESRA_FIRST_PLAYBACK_WND, 0, nullptr) != 1)
        return 15;
    if (!events.Await([] {
            return Tesra_Client_isRecording(1) == 1 && Tesra_Client_isRecording(2) == 1
                && Tesra_Client_isRecording(TESRA_FIRST_PLAYBACK_WND) == 1;
        }))
        return 11;

    const bool allStopped = events.Await([] { return Stopped().size() >= 3; }, 90);
    for (const auto &entry : Stopped())
        std::printf("stopped %d %d\n", entry.first, entry.second);
    if (!allStopped) {
        std::printf("not stopped\n");
        return 12;
    }
    std::printf("stop %d\n", Tesra_Client_StopManualRecord(1));
    std::printf("playback stop %d\n", Tesra_Client_StopManualRecord(TESRA_FIRST_PLAYBACK_WND));
    std::fflush(stdout);
    if (!events.Await([&] { return Rows(id, 0) >= 1 && Rows(id, 1) >= 1 && Rows(id, 2) >= 1; }))
        return 13;
    std::printf("device %d\ndone\n", id);
    std::fflush(stdout);
    Tesra_Client_UnInit();
    return 0;
}
