/*
 * Holds one shared set of noted calls, scripted answers and simulated client-library state behind
 * static methods, so the exports and the test that drives them see the same data. The state sits
 * in function-local statics: a World that Reset replaces as a whole, the event callback that Reset
 * leaves alone, and a list of running threads with a mutex of its own. Lookups copy values out
 * under a shared lock, so a test keeps a snapshot that later calls do not change. A served answer
 * takes two steps: Served fills the caller's buffer at once, then RaiseServed delivers the event
 * from a new thread that WaitServed later joins.
 */
#include "CExportRecorder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

// Everything Reset puts back. Reset assigns a default-built World, so a field added here is
// cleared with the rest, and its initialiser is the state a test starts from.
struct World
{
    std::vector<ExportCall> calls;
    // An absent name means the caller's fallback applies, so a stored 0 is a real answer and not a
    // blank.
    std::map<std::string, int> results;
    std::map<int, Tesra_DeviceInfo> devices;
    std::map<int, Tesra_DeviceGroupInfo> groups;
    std::map<int, Tesra_DeviceStatusInfo> statusInfo;
    // Window to (device, channel). Having an entry is what makes a window count as playing.
    std::map<int, std::pair<int, int>> playing;
    std::set<int> recording;
    std::set<int> sounding;
    std::map<int, Tesra_WndRecordSchedule> schedules;
    std::list<std::string> recordDisks;
    std::vector<Tesra_RecordInfo> localRecords;
    int playbackStatus = 0;
    std::vector<Tesra_TourGroupInfo> tourGroups;
    std::vector<Tesra_ProjectInfo> tourProjects;
    std::vector<Tesra_ViewProjectInfo> viewProjects;
    // Index of the next item to hand out. The exports use slot 0 for tour groups, 1 for tour
    // projects and 2 for view projects.
    int cursors[3] = { 0, 0, 0 };
    std::map<std::pair<int, int>, Tesra_AlarmSettingsInfo> alarmSettings;
    int updateResult = 0;
    std::string updateVersion;
    std::string updateName;
    std::string updateDescription;
    std::string capturePath;
    std::string downloadPath = "/records/download";
    Tesra_PlayPosCallback positionCallback = nullptr;
    intptr_t positionUser = 0;
    // An entry is not used up by a call: it serves every matching call until Serve replaces it or
    // Reset drops it.
    struct ServeEntry
    {
        std::vector<unsigned char> bytes;
        int result = 1;
    };
    // Keyed by export name and code together, so the read and the save of one command are served
    // independently.
    std::map<std::pair<std::string, int>, ServeEntry> serves;
};

// The host's event callback outlives Reset: a host initialises once.
struct EventSink
{
    Tesra_MessageCallback callback = nullptr;
    intptr_t user = 0;
};

EventSink &eventSink()
{
    static EventSink sink;
    return sink;
}

// The threads that raise served answers; joined by WaitServed and Reset.
std::mutex &servingLock()
{
    // Separate from lock(): RaiseServed releases lock() before it takes this one, so the two are
    // not held together.
    static std::mutex mutex;
    return mutex;
}

// Touch only under servingLock(). Threads must be joined before the list is destroyed, because
// destroying a joinable std::thread ends the program.
std::vector<std::thread> &serving()
{
    static std::vector<std::thread> threads;
    return threads;
}

// Recursive, so a method that holds it can call another locking method on the same thread without
// blocking itself.
std::recursive_mutex &lock()
{
    static std::recursive_mutex mutex;
    return mutex;
}

World &world()
{
    static World w;
    return w;
}

} // namespace

// Joins the served threads before taking lock(). Their callbacks may call exports that need this
// lock, and joining while holding it would then never finish.
void CExportRecorder::Reset()
{
    WaitServed();
    std::lock_guard<std::recursive_mutex> guard(lock());
    world() = World();
}

// A null callback turns raising off: RaiseServed then returns without starting a thread.
void CExportRecorder::SetEventCallback(Tesra_MessageCallback callback, intptr_t user)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    eventSink() = EventSink { callback, user };
}

void CExportRecorder::Serve(const std::string &name, int code, const std::vector<unsigned char> &bytes, int result)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().serves[{ name, code }] = World::ServeEntry { bytes, result };
}

// Without an entry it returns false and leaves copied and result untouched; both pointers must be
// valid otherwise. For an 8-byte entry, length 4 copies 4 bytes, length 20 copies 8, and -1 copies
// 8. A null buffer or length 0 copies nothing but still reports the result, which is how the save
// exports use it.
bool CExportRecorder::Served(const std::string &name, int code, void *buffer, int length, int *copied, int *result)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().serves.find({ name, code });
    if (it == world().serves.end())
        return false;
    *copied = 0;
    // An empty entry is skipped because its data() may be null, which memcpy does not accept even
    // for zero bytes.
    if (buffer && length != 0 && !it->second.bytes.empty()) {
        *copied = length < 0 ? int(it->second.bytes.size()) : int(std::min(it->second.bytes.size(), size_t(length)));
        std::memcpy(buffer, it->second.bytes.data(), size_t(*copied));
    }
    *result = it->second.result;
    return true;
}

// The callback and user value are copied under lock() and the callback runs without it, so the
// host may call back into the exports from the event.
void CExportRecorder::RaiseServed(int type, int subType, const intptr_t (&values)[6])
{
    Tesra_MessageCallback callback = nullptr;
    intptr_t user = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock());
        callback = eventSink().callback;
        user = eventSink().user;
    }
    if (!callback)
        return;
    // The exports pass a braced temporary that is gone once this call returns, so the thread gets
    // its own copy of the six values.
    std::array<intptr_t, 6> v;
    std::copy(std::begin(values), std::end(values), v.begin());
    std::lock_guard<std::mutex> guard(servingLock());
    serving().emplace_back([=] { callback(type, subType, v[0], v[1], v[2], v[3], v[4], v[5], user); });
}

// Must not be called from a served callback, since that thread would then try to join itself.
void CExportRecorder::WaitServed()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(servingLock());
        // Taking the list over and joining outside servingLock() lets a callback that is still
        // running raise another event without blocking on this method.
        threads.swap(serving());
    }
    for (std::thread &thread : threads)
        thread.join();
}

void CExportRecorder::Record(const char *name)
{
    ExportCall call;
    call.name = name;
    Record(std::move(call));
}

void CExportRecorder::Record(ExportCall call)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().calls.push_back(std::move(call));
}

std::vector<ExportCall> CExportRecorder::Calls()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().calls;
}

std::vector<ExportCall> CExportRecorder::CallsOf(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    std::vector<ExportCall> found;
    for (const ExportCall &call : world().calls) {
        if (call.name == name)
            found.push_back(call);
    }
    return found;
}

size_t CExportRecorder::CountOf(const std::string &name)
{
    return CallsOf(name).size();
}

// Repeated calls stay in the list: calls A, B, A without B give A, A.
std::vector<std::string> CExportRecorder::Names(const std::vector<std::string> &without)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    std::vector<std::string> names;
    for (const ExportCall &call : world().calls) {
        if (std::find(without.begin(), without.end(), call.name) == without.end())
            names.push_back(call.name);
    }
    return names;
}

// Scripted results, served entries and the world stay, so a test can drop the calls its set-up
// made and check only what follows.
void CExportRecorder::ClearCalls()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().calls.clear();
}

void CExportRecorder::SetResult(const std::string &name, int result)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().results[name] = result;
}

int CExportRecorder::Result(const std::string &name, int fallback)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().results.find(name);
    return it == world().results.end() ? fallback : it->second;
}

// A second device with the same DeviceID replaces the first.
void CExportRecorder::AddDevice(const Tesra_DeviceInfo &device)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().devices[device.DeviceID] = device;
}

// A null out makes this a plain check that the device exists. FindGroup has no such use and needs
// a valid out.
bool CExportRecorder::FindDevice(int device, Tesra_DeviceInfo *out)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().devices.find(device);
    if (it == world().devices.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

void CExportRecorder::AddGroup(const Tesra_DeviceGroupInfo &group)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().groups[group.ID] = group;
}

std::vector<Tesra_DeviceInfo> CExportRecorder::Devices()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    std::vector<Tesra_DeviceInfo> devices;
    for (const auto &entry : world().devices)
        devices.push_back(entry.second);
    return devices;
}

std::vector<Tesra_DeviceGroupInfo> CExportRecorder::Groups()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    std::vector<Tesra_DeviceGroupInfo> groups;
    for (const auto &entry : world().groups)
        groups.push_back(entry.second);
    return groups;
}

void CExportRecorder::SetStatusInfo(int device, const Tesra_DeviceStatusInfo &status)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().statusInfo[device] = status;
}

Tesra_DeviceStatusInfo CExportRecorder::StatusInfo(int device)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().statusInfo.find(device);
    Tesra_DeviceStatusInfo status {};
    if (it != world().statusInfo.end())
        status = it->second;
    return status;
}

bool CExportRecorder::FindGroup(int group, Tesra_DeviceGroupInfo *out)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().groups.find(group);
    if (it == world().groups.end())
        return false;
    *out = it->second;
    return true;
}

// The device and channel matter only when playing is true. Starting a window that already plays
// replaces its pair.
void CExportRecorder::SetPlaying(int window, bool playing, int device, int channel)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (playing)
        world().playing[window] = { device, channel };
    else
        world().playing.erase(window);
}

// Either pointer may be null, and neither target is written when the window is not playing.
bool CExportRecorder::IsPlaying(int window, int *device, int *channel)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().playing.find(window);
    if (it == world().playing.end())
        return false;
    if (device)
        *device = it->second.first;
    if (channel)
        *channel = it->second.second;
    return true;
}

void CExportRecorder::SetRecording(int window, bool recording)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (recording)
        world().recording.insert(window);
    else
        world().recording.erase(window);
}

bool CExportRecorder::IsRecording(int window)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().recording.count(window) != 0;
}

void CExportRecorder::SetSounding(int window, bool sounding)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (sounding)
        world().sounding.insert(window);
    else
        world().sounding.erase(window);
}

bool CExportRecorder::IsSounding(int window)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().sounding.count(window) != 0;
}

void CExportRecorder::SetRecordDisks(const std::list<std::string> &disks)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().recordDisks = disks;
}

std::list<std::string> CExportRecorder::RecordDisks()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().recordDisks;
}

// Filed under the schedule's own Wnd, so one schedule is kept per window and the latest wins.
void CExportRecorder::SetSchedule(const Tesra_WndRecordSchedule &schedule)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().schedules[schedule.Wnd] = schedule;
}

bool CExportRecorder::FindSchedule(int window, Tesra_WndRecordSchedule *out)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().schedules.find(window);
    if (it == world().schedules.end())
        return false;
    *out = it->second;
    return true;
}

void CExportRecorder::SetLocalRecords(const std::vector<Tesra_RecordInfo> &records)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().localRecords = records;
}

std::vector<Tesra_RecordInfo> CExportRecorder::LocalRecords()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().localRecords;
}

void CExportRecorder::SetPlaybackStatus(int status)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().playbackStatus = status;
}

int CExportRecorder::PlaybackStatus()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().playbackStatus;
}

// Appended without looking for duplicates. The order of adding is the order the first/next exports
// walk.
void CExportRecorder::AddTourGroup(const Tesra_TourGroupInfo &group)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().tourGroups.push_back(group);
}

std::vector<Tesra_TourGroupInfo> CExportRecorder::TourGroups()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().tourGroups;
}

void CExportRecorder::AddTourProject(const Tesra_ProjectInfo &project)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().tourProjects.push_back(project);
}

std::vector<Tesra_ProjectInfo> CExportRecorder::TourProjects()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().tourProjects;
}

void CExportRecorder::AddViewProject(const Tesra_ViewProjectInfo &view)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().viewProjects.push_back(view);
}

std::vector<Tesra_ViewProjectInfo> CExportRecorder::ViewProjects()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().viewProjects;
}

// Gives a reference into the world so iterate can store the new position in place. The index must
// be 0, 1 or 2, as nothing checks it, and Reset puts all three back to 0.
int &CExportRecorder::Cursor(int which)
{
    return world().cursors[which];
}

void CExportRecorder::SetAlarmSettings(const Tesra_AlarmSettingsInfo &settings)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().alarmSettings[{ settings.DevID, settings.Channel }] = settings;
}

bool CExportRecorder::FindAlarmSettings(int device, int channel, Tesra_AlarmSettingsInfo *out)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto it = world().alarmSettings.find({ device, channel });
    if (it == world().alarmSettings.end())
        return false;
    // Copies the whole record, so out must point to a full Tesra_AlarmSettingsInfo.
    std::memcpy(out, &it->second, sizeof *out);
    return true;
}

void CExportRecorder::SetUpdateAnswer(
    int result, const std::string &version, const std::string &name, const std::string &description)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().updateResult = result;
    world().updateVersion = version;
    world().updateName = name;
    world().updateDescription = description;
}

// All three pointers must be valid; they are written without a check.
int CExportRecorder::UpdateAnswer(std::string *version, std::string *name, std::string *description)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    *version = world().updateVersion;
    *name = world().updateName;
    *description = world().updateDescription;
    return world().updateResult;
}

void CExportRecorder::SetCapturePath(const std::string &path)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().capturePath = path;
}

std::string CExportRecorder::CapturePath()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().capturePath;
}

void CExportRecorder::SetDownloadPath(const std::string &path)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().downloadPath = path;
}

std::string CExportRecorder::DownloadPath()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return world().downloadPath;
}

// There is one slot for all windows, so starting another playback or download replaces the
// callback of the one before.
void CExportRecorder::SetPositionCallback(Tesra_PlayPosCallback callback, intptr_t user)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    world().positionCallback = callback;
    world().positionUser = user;
}

// Runs the callback on the calling thread, unlike RaiseServed, and returns once it has finished.
// The lock is released first so the callback may use the exports. Nothing happens when no callback
// is stored.
void CExportRecorder::RaisePosition(int window, int position, int64_t time)
{
    Tesra_PlayPosCallback callback;
    intptr_t user;
    {
        std::lock_guard<std::recursive_mutex> guard(lock());
        callback = world().positionCallback;
        user = world().positionUser;
    }
    if (callback)
        callback(window, position, time, user);
}
