#include "CMonitorMdl.h"

#include "CRecordMdl.h"

#include "LogicMsgViews.h"
#include "TesraLink.h"
#include "media/COpenGLThread.h"
#include "media/CRealPlaySession.h"
#include "media/IDecodeHost.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CSkedraManager.h"
#include "stores/SkedraWeekInfo.h"
#include "util/CMyThread.h"
#include "util/CRecordClock.h"
#include "util/CWriteLogThread.h"
#include "util/IModuleHost.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kLoginAnswerNew = 100; // the login module's result for a new log-in
constexpr int kLoginAnswerAlready = 1;

bool DeviceKnown(int deviceId)
{
    const auto store = CDeviceInfoManager::Peek();
    return store && store->getDeviceById(deviceId);
}

// The window number of a picture's own session: no window of the host's.
constexpr int kPictureWindow = 490;
constexpr int kPictureWaitMs = 2000;
constexpr int kDevAlarmWaitMs = 1000;
constexpr int kRecordWatchMs = 1000;
// A window's live stream is lost when it ends, when it brings nothing for
// this long (a camera set to a low rate for a thin link sends a picture
// every 4 or 5 s; a silent one is told within about 6 s), or when it brings
// nothing at all this long after it was opened (a camera may start at its
// next key frame).
constexpr int64_t kStreamSilenceMs = 5500;
constexpr int64_t kStreamFirstDataMs = 15000;
// A lost stream is opened again after pauses that grow to the longest.
constexpr int kReopenFirstPauseMs = 1000;
constexpr int kReopenLongestPauseMs = 16000;
// Stream requests one device is asked at once: enough to overlap its
// answers without a crowd of threads (a device refuses beyond a few).
constexpr int kRequestsPerDevice = 8;
// Windows from here on belong to features the host is not told about.
constexpr int kFirstQuietWindow = 320;
// How often the index row of a file being recorded is brought up to date.
constexpr int64_t kGrowthNoteSeconds = 10;

// A stream lost (or not opened) now: its first try after the first pause.
void FirstReopen(CRealPlaySession::StreamWatch &watch, int64_t now)
{
    watch.lost = true;
    watch.pauseMs = kReopenFirstPauseMs;
    watch.nextTryMs = now + watch.pauseMs;
}

// A lost stream's next try, after a longer pause.
void NextReopen(CRealPlaySession::StreamWatch &watch, int64_t now)
{
    watch.pauseMs = std::min(watch.pauseMs * 2, kReopenLongestPauseMs);
    watch.nextTryMs = now + watch.pauseMs;
}

// The record program: no operator opens its windows again.
bool RecordProgram()
{
    return IModuleHost::Current()->GetClientType() == 1;
}

// Alarm types that drive the motion recording.
bool IsMotionLike(int alarmType)
{
    return alarmType == 2 || alarmType == 3 || alarmType == 4 || alarmType == 7 || alarmType == 8 || alarmType == 9;
}

// The channel's week of the schedule store, mode 1; false without one.
bool ScheduleOf(int deviceId, int channel, SkedraWeekInfo *week)
{
    std::memset(week, 0, sizeof(*week));
    const auto schedule = CSkedraManager::Instance();
    return schedule->getSkedraTime(week, deviceId, channel, 1) > 0;
}

// A recording whose file is not made this long after its start is told in the log.
constexpr int64_t kFileWaitToldMs = 10000;

// The folder a motion or alarm recording was first started in: the session
// keeps it with its sub-folder, which a new start adds again.
QString BaseFolder(const QString &folder, const QString &sub)
{
    return folder.endsWith(sub) ? folder.left(folder.size() - sub.size()) : folder;
}

QString MessageText(const LogicMsg &message, int offset)
{
    const char *text = LogicText::At(message, offset);
    // Paths travel as their bytes, UTF-8 or not.
    return pathFromBytes(QByteArray(text, int(strnlen(text, LogicField::kTextSize))));
}

void PutText(LogicMsg &message, int offset, const QString &text)
{
    char *field = LogicText::At(message, offset);
    std::memset(field, 0, LogicField::kTextSize);
    QByteArray bytes = pathBytes(text);
    // A longer text would not fit; the reader then finds no file by it.
    if (bytes.size() > LogicField::kTextSize - 1)
        return;
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// A session's recording kinds, with the record type of their files and the
// name the error log gives them.
struct RecordKindInfo
{
    CRealPlaySession::RecordKind kind;
    int recordType;
    const char *name;
};

// The record program's window plans are plan recordings; the main program's
// are the operator's record button (a window plan switched on), filed and
// named as manual recordings.
std::array<RecordKindInfo, 4> RecordKinds(bool schedule)
{
    return { { { CRealPlaySession::RECORD_WINDOW, 4, "Manual" },
        { CRealPlaySession::RECORD_MANUAL, schedule ? 3 : 4, schedule ? "Plan" : "Manual" },
        { CRealPlaySession::RECORD_MOTION, 2, "Motion" }, { CRealPlaySession::RECORD_ALARM, 1, "Alarm" } } };
}

} // namespace

struct CMonitorMdl::Flight
{
    int id = 0;
    CRealPlaySession *session = nullptr;
    CRealPlaySession::Opening opening; // the runner's while started and not returned
    LogicQueueMsg message; // the request it answers; none for a quiet try
    std::string key; // the session's in the table
    std::string lane; // where it waits its turn
    Purpose purpose = Purpose::Window;
    bool started = false;
};

// The threads of the stream requests and of the waits after openings: one
// per request, joined once it has ended (at the next start or return) and at
// the end.
class CMonitorMdl::RequestRunner
{
public:
    ~RequestRunner()
    {
        Stop();
        JoinAll();
    }

    // Runs the work once `ms` have passed, unless the runner stops first.
    void After(int ms, std::function<void()> work)
    {
        Run([this, ms, work = std::move(work)] {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; }))
                    return;
            }
            work();
        });
    }
    // The waits end at once, and their work is dropped.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
        m_wake.notify_all();
    }

    void Run(std::function<void()> work)
    {
        Reap();
        std::lock_guard<std::mutex> lock(m_lock);
        const int id = ++m_lastId;
        m_threads.emplace(id, std::thread([this, id, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> done(m_lock);
            m_ended.push_back(id);
        }));
    }
    // Joins the threads whose work has ended.
    void Reap()
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (const int id : m_ended) {
                const auto found = m_threads.find(id);
                if (found != m_threads.end()) {
                    ended.push_back(std::move(found->second));
                    m_threads.erase(found);
                }
            }
            m_ended.clear();
        }
        for (std::thread &thread : ended)
            thread.join();
    }
    void JoinAll()
    {
        std::map<int, std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            threads.swap(m_threads);
            m_ended.clear();
        }
        for (auto &entry : threads)
            entry.second.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<int, std::thread> m_threads; // guarded by m_lock
    std::vector<int> m_ended; // guarded by m_lock
    int m_lastId = 0; // guarded by m_lock
    bool m_stopped = false; // guarded by m_lock
};

CMonitorMdl::CMonitorMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
    , m_runner(std::make_unique<RequestRunner>())
    , m_watchThread(std::make_unique<CMyThread>())
{
    m_watchThread->SetCallback(&CMonitorMdl::RecordWatchLoop, this);
}

CMonitorMdl::~CMonitorMdl()
{
    StopRecordWatch();
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    // The requests in flight end by their devices' time-outs; what they
    // opened is closed before their sessions go. The waits after openings
    // end at once.
    m_runner->Stop();
    m_runner->JoinAll();
    for (auto &entry : m_flights) {
        if (entry.second->started)
            entry.second->session->DropOpening(entry.second->opening);
    }
    m_flights.clear();
    m_flying.clear();
    m_orphans.clear();
    m_steps.clear();
    m_stepOf.clear();
    // The thread has ended: the sessions are this thread's now.
    StopAllRecord();
    // What the stop of all leaves running (manual and device-alarm
    // recordings) is finished too, before the sessions go: a file left to
    // the decode channel, which outlives them, would stay open without its
    // index until the process ends. A session's destructor then disconnects
    // a connected stream.
    for (auto &entry : m_sessions)
        StopRecordsOnClose(*entry.second);
    m_sessions.clear();
}

int CMonitorMdl::WindowClass(int window)
{
    if (window >= 320 && window <= 383)
        return 1;
    if (window >= 384 && window <= 447)
        return 2;
    return 0;
}

std::string CMonitorMdl::SessionKey(int deviceId, int channel, int windowClass)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel) + ":" + std::to_string(windowClass);
}

std::string CMonitorMdl::DevAlarmKey(int deviceId, int channel, int window)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel) + ":alarm" + std::to_string(window);
}

std::string CMonitorMdl::PictureKey(int deviceId, int channel)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel) + ":picture";
}

// ---------------------------------------------------------------- messages

int CMonitorMdl::OnRequest(const LogicQueueMsg &message)
{
    const int result = HandleRequest(message);
    RefreshRecordingTable();
    return result;
}

int CMonitorMdl::HandleRequest(const LogicQueueMsg &message)
{
    switch (message.msg.Id()) {
    case MSG_LIVE_CLOSE_BY_WINDOW:
        return HandleCloseVideoByWndNo(message);
    case MSG_LIVE_CLOSE_BY_CHANNEL:
        return HandleCloseVideoByCamera(message);
    case MSG_LIVE_CLOSE_BY_DEVICE:
        return HandleCloseVideoByDevID(message);
    case MSG_LIVE_START_MANUAL_RECORD:
        return HandleStartManualRecord(message);
    case MSG_LIVE_STOP_MANUAL_RECORD:
        return HandleStopManualRecord(message);
    case MSG_LIVE_START_PLAN_RECORD:
        return HandleStartPlanRecord(message);
    case MSG_LIVE_STOP_PLAN_RECORD:
        return HandleStopPlanRecord(message);
    case MSG_LIVE_STOP_ALL_RECORD:
        return HandleStopAllRecord();
    case MSG_LIVE_START_ALARM_RECORD:
        return HandleStartAlarmRecord(message);
    case MSG_LIVE_STOP_ALARM_RECORD:
        return HandleStopAlarmRecord(message);
    case MSG_LIVE_START_DEV_ALARM_RECORD:
        return HandleStartDevAlarmRecord(message);
    case MSG_LIVE_STOP_DEV_ALARM_RECORD:
        return HandleStopDevAlarmRecord(message);
    case MSG_LIVE_CAPTURE:
        return HandleCapture(message, false);
    case MSG_LIVE_RESERVED: {
        const LogicMsg &m = message.msg;
        CRealPlaySession *session = ChannelSession(message);
        if (session && session->Reserved3(m.At(LogicField::kArg20), m.At(LogicField::kArg36), m.At(LogicField::kArg40)))
            return AnswerNow(message, 0);
        return -1;
    }
    default:
        return -1;
    }
}

int CMonitorMdl::OnNotify(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    switch (m.Id()) {
    case MSG_LIVE_OPEN:
        HandleOpenVideo(message, false);
        break;
    case MSG_LIVE_OPEN_DONE:
        HandleOpenDone(m.At(LogicField::kArg16));
        break;
    case MSG_LIVE_STEP_DUE:
        HandleStepDue(m.At(LogicField::kArg16));
        break;
    case MSG_LIVE_SOUND_ON:
    case MSG_LIVE_SOUND_OFF:
    case MSG_LIVE_SET_COLOR:
    case MSG_LIVE_SET_VOLUME:
    case MSG_LIVE_GET_VOLUME:
    case MSG_LIVE_SET_OVERLAY:
    case MSG_LIVE_DISPLAY_REGION:
        HandleSettings(message);
        break;
    case MSG_LIVE_RENDER_STATUS:
        // The first window, the end window (-1: the first alone) and the flag.
        HandleRenderStatus(m.At(LogicField::kArg16), m.At(LogicField::kArg20), m.At(LogicField::kArg24) != 0);
        break;
    case MSG_LIVE_FLUENCY:
        HandleFluency(m.At(LogicField::kArg16)); // the level
        break;
    case MSG_LIVE_OPENGL_TEST:
        HandleOpenGLTest(m.At(LogicField::kArg16), m.WindowHandle()); // the window
        break;
    case MSG_LIVE_DEVICE_LOST:
        HandleDeviceLost(m.DeviceId());
        break;
    case MSG_LIVE_STREAM_LOST:
        HandleStreamLost(m.DeviceId(), m.At(LogicField::kChannel));
        break;
    case kRecordWatchPass:
        m_passQueued = false;
        CheckRecordFiles();
        CheckLiveStreams();
        break;
    default:
        break;
    }
    RefreshRecordingTable();
    return 0;
}

int CMonitorMdl::OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request)
{
    LogicQueueMsg kept;
    if (TakeRequest2(request.msg.KeepId(), &kept) != 0)
        return 0;
    if (answer.msg.Id() == MSG_LOGIN_DEVICE)
        OnLoginAnswer(answer, kept);
    RefreshRecordingTable();
    return 0;
}

void CMonitorMdl::PostOpenResult(const LogicQueueMsg &open, int result)
{
    const LiveOpenRequest request = LiveOpenRequest::From(open.msg);
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_LIVE_OPEN_RESULT;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    LiveOpenResult opened;
    opened.result = result;
    opened.stream = request.stream;
    opened.window = request.window;
    opened.channel = request.channel;
    opened.extraSlot = 0; // a window of the handle's live table
    opened.device = request.device;
    opened.openCount = request.openCount;
    opened.To(note.msg);
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CMonitorMdl::PostChannelNote(int id, int deviceId, int channel, int value, int extra)
{
    LogicQueueMsg note;
    note.msg.Id() = id;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    ChannelNote { deviceId, channel, value, extra }.To(note.msg);
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

int CMonitorMdl::AnswerNow(const LogicQueueMsg &request, int result)
{
    LogicQueueMsg answer;
    MakeAnswer(request, &answer, result);
    PushMessage(Parent(), answer);
    return 0;
}

CRealPlaySession *CMonitorMdl::ChannelSession(const LogicQueueMsg &message)
{
    const auto found = m_sessions.find(SessionKey(message.msg.DeviceId(), message.msg.At(LogicField::kChannel), 0));
    return found == m_sessions.end() ? nullptr : found->second.get();
}

void CMonitorMdl::DropWaitingOpens(int deviceId, int channel, int window)
{
    for (auto it = m_waitingOpens.begin(); it != m_waitingOpens.end();) {
        const bool match = (window < 0 || it->first == window) && it->second.deviceId == deviceId
            && (channel < 0 || it->second.channel == channel);
        it = match ? m_waitingOpens.erase(it) : std::next(it);
    }
}

// ---------------------------------------------------------------- opening

bool CMonitorMdl::InFlight(const CRealPlaySession &session) const
{
    return m_flying.count(&session) != 0;
}

void CMonitorMdl::OpenSession(CRealPlaySession &session, Purpose purpose, uintptr_t hwnd, int decoderIndex,
    const LogicQueueMsg &message, const std::string &key)
{
    auto flight = std::make_unique<Flight>();
    flight->session = &session;
    flight->purpose = purpose;
    flight->message = message;
    flight->key = key;
    // A lost stream's tries are quiet: the host heard of its loss once. The
    // record program's are told each, as they are all it hears of a window
    // that does not record.
    flight->opening.quiet = purpose == Purpose::Reopen && !RecordProgram();
    // A device-alarm recording only records, and a picture is decoded, in
    // either program.
    using Road = CRealPlaySession::Opening::Road;
    flight->opening.road = purpose == Purpose::DevAlarm ? Road::RecordOnly
        : purpose == Purpose::Picture                   ? Road::Decoded
                                                        : Road::Program;
    const CRealPlaySession::Begun begun = session.BeginConnect(hwnd, decoderIndex, flight->opening);
    if (begun == CRealPlaySession::Begun::Pending)
        Launch(std::move(flight));
    else
        OpeningEnded(purpose, session, message, key, begun == CRealPlaySession::Begun::Done, 0);
}

void CMonitorMdl::Launch(std::unique_ptr<Flight> flight)
{
    flight->id = ++m_nextFlightId;
    if (m_nextFlightId == INT32_MAX)
        m_nextFlightId = 0;
    // A device takes a few requests at once, each of its own; a vendor
    // library that takes one at a time gets one of all its devices'. The
    // requests that log in to the device for their window first go one by
    // one, so that the first one's log-in serves the others.
    const bool concurrent = CRealPlaySession::RequestsConcurrently(flight->opening);
    const std::string device = std::to_string(flight->session->GetDeviceID());
    if (flight->opening.ownLogin != 0)
        flight->lane = "login:" + device + ":" + std::to_string(flight->opening.ownLogin);
    else if (concurrent)
        flight->lane = "device:" + device;
    else
        flight->lane = "adapter:" + std::to_string(reinterpret_cast<uintptr_t>(flight->opening.adapter.get()));
    Lane &lane = m_lanes[flight->lane];
    lane.capacity = concurrent && flight->opening.ownLogin == 0 ? kRequestsPerDevice : 1;
    const int id = flight->id;
    m_flying[flight->session] = id;
    Flight &launched = *flight;
    m_flights[id] = std::move(flight);
    if (lane.running < lane.capacity) {
        ++lane.running;
        StartFlight(launched);
    } else {
        lane.waiting.push_back(id);
    }
}

void CMonitorMdl::NextInLane(const std::string &key)
{
    const auto found = m_lanes.find(key);
    if (found == m_lanes.end())
        return;
    Lane &lane = found->second;
    while (lane.running < lane.capacity && !lane.waiting.empty()) {
        const auto flight = m_flights.find(lane.waiting.front());
        lane.waiting.pop_front();
        if (flight == m_flights.end())
            continue;
        ++lane.running;
        StartFlight(*flight->second);
    }
    if (lane.running == 0 && lane.waiting.empty())
        m_lanes.erase(found);
}

void CMonitorMdl::StartFlight(Flight &flight)
{
    flight.started = true;
    flight.session->TakeOwnLogin(flight.opening);
    Flight *running = &flight;
    m_runner->Run([this, running] {
        // The flight stays in the table until its end is handled here.
        running->session->RequestStream(running->opening);
        LogicQueueMsg done;
        done.msg.Id() = MSG_LIVE_OPEN_DONE;
        done.msg.Kind() = LOGIC_MSG_NOTIFY;
        done.msg.At(LogicField::kArg16) = running->id;
        done.source = MODULE_MONITOR;
        done.dest = MODULE_MONITOR;
        PushMessage(this, done);
    });
}

void CMonitorMdl::HandleOpenDone(int flightId)
{
    const auto found = m_flights.find(flightId);
    if (found == m_flights.end() || !found->second->started)
        return;
    std::unique_ptr<Flight> flight = std::move(found->second);
    m_flights.erase(found);
    m_runner->Reap();
    const auto lane = m_lanes.find(flight->lane);
    if (lane != m_lanes.end())
        --lane->second.running;
    const auto orphan = m_orphans.find(flightId);
    if (orphan != m_orphans.end()) {
        // Its window was closed or taken meanwhile: what the device opened goes.
        orphan->second->DropOpening(flight->opening);
        m_orphans.erase(orphan);
        NextInLane(flight->lane);
        return;
    }
    CRealPlaySession &session = *flight->session;
    m_flying.erase(&session);
    // Finished before the next of its lane starts, which then finds the
    // log-in this one made for its window.
    const bool opened = session.FinishConnect(flight->opening);
    NextInLane(flight->lane);
    OpeningEnded(flight->purpose, session, flight->message, flight->key, opened, flight->opening.sdkError);
}

void CMonitorMdl::OpeningEnded(Purpose purpose, CRealPlaySession &session, const LogicQueueMsg &message,
    const std::string &key, bool opened, int sdkError)
{
    switch (purpose) {
    case Purpose::Window:
        FinishOpen(message, opened, sdkError);
        return;
    case Purpose::Reopen:
        ReopenDone(session, opened, sdkError);
        return;
    case Purpose::DevAlarm:
    case Purpose::Picture:
        if (opened) {
            // The stream brings its first pictures meanwhile.
            ScheduleStep(
                session, purpose, message, key, purpose == Purpose::DevAlarm ? kDevAlarmWaitMs : kPictureWaitMs);
            return;
        }
        // Nothing to record or to take a picture of: the session goes.
        if (purpose == Purpose::DevAlarm)
            FailDevAlarmRecord(
                message, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE, QStringLiteral("its stream did not open"), QString());
        GiveUp(purpose, message, QStringLiteral("its stream did not open"));
        FailJoinedPictures(session, QStringLiteral("its stream did not open"));
        RemoveSession(key);
        return;
    }
}

void CMonitorMdl::RemoveSession(const std::string &key)
{
    const auto found = m_sessions.find(key);
    if (found == m_sessions.end())
        return;
    std::unique_ptr<CRealPlaySession> session = std::move(found->second);
    m_sessions.erase(found);
    Retire(std::move(session));
}

void CMonitorMdl::Retire(std::unique_ptr<CRealPlaySession> session, uintptr_t hwnd, int value)
{
    CancelStep(*session);
    FailJoinedPictures(*session, QStringLiteral("its channel was closed first"));
    const auto flying = m_flying.find(session.get());
    // From here on no picture of its request reaches the window's decoder,
    // which another session may take.
    if (flying != m_flying.end())
        session->Detach();
    if (session->GetStreamHandle() != 0 || session->GetDecoderIndex() != -1)
        session->DisconnectChannel(hwnd, value, 0);
    if (flying == m_flying.end())
        return;
    const int id = flying->second;
    m_flying.erase(flying);
    const auto found = m_flights.find(id);
    if (found == m_flights.end())
        return;
    // A recording or a picture that waited for the request is given up.
    const Flight &flight = *found->second;
    if (flight.purpose == Purpose::DevAlarm || flight.purpose == Purpose::Picture)
        GiveUp(flight.purpose, flight.message, QStringLiteral("its channel was closed first"));
    if (flight.started) {
        m_orphans[id] = std::move(session);
        return;
    }
    // Still waiting for its turn: it never reached the device.
    const std::string lane = flight.lane;
    m_flights.erase(found);
    NextInLane(lane);
}

void CMonitorMdl::NoteWindowTaken(const CRealPlaySession &session)
{
    if (session.GetWndNo() >= kFirstQuietWindow)
        return;
    PostChannelNote(MSG_NOTE_LIVE_WINDOW_TAKEN, session.GetDeviceID(), session.GetChannel(), session.GetWndNo(), 0);
}

void CMonitorMdl::HandleOpenVideo(const LogicQueueMsg &message, bool afterLogin)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleOpenVideo() before";
    const LogicMsg &m = message.msg;
    const LiveOpenRequest open = LiveOpenRequest::From(m);
    const int deviceId = open.device;
    const int channel = open.channel;
    const int window = open.window;
    // A newer opening of the window replaces one that waits for a log-in.
    m_waitingOpens.erase(window);
    if (!DeviceKnown(deviceId)) {
        // The window was marked as playing by the handle: free it.
        PostOpenResult(message, TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
        qCDebug(lcModules) << "CMonitorMdl::HandleOpenVideo() after";
        return;
    }
    qCDebug(lcModules).noquote() << QStringLiteral("Open video -lDevId: %1---nChannlNo %2,nWndNo %3,hwnd %4")
                                        .arg(deviceId)
                                        .arg(channel)
                                        .arg(window)
                                        .arg(quintptr(m.WindowHandle()));
    const int state = IModuleHost::Current()->GetDeviceLoginState(deviceId);
    if (state == 0 && !afterLogin) {
        // The device logs in first; its answer opens the window.
        LogicQueueMsg login = message;
        login.msg.Id() = MSG_LOGIN_DEVICE;
        login.msg.Kind() = LOGIC_MSG_REQUEST;
        login.source = MODULE_MONITOR;
        login.dest = MODULE_LOGIN;
        const int keepId = KeepRequest2(message);
        login.msg.KeepId() = keepId;
        m_waitingOpens[window] = WaitingOpen { keepId, deviceId, channel };
        PostMessage(login);
    } else if (state != 2) {
        // A log-in under way, failed, lost or ended: nothing can open now,
        // and the window must not stay marked as playing.
        PostOpenResult(message, TESRA_CLIENT_ERROR_DEVICE_OFFLINE);
    } else {
        OpenOnDevice(message);
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleOpenVideo() after";
}

void CMonitorMdl::OpenOnDevice(const LogicQueueMsg &message)
{
    const LiveOpenRequest open = LiveOpenRequest::From(message.msg);
    const int deviceId = open.device;
    const int channel = open.channel;
    const int stream = open.stream;
    const int window = open.window;
    const uintptr_t hwnd = open.windowHandle;
    const int windowClass = WindowClass(window);
    const std::string key = SessionKey(deviceId, channel, windowClass);
    std::unique_ptr<CRealPlaySession> &slot = m_sessions[key];
    if (slot && InFlight(*slot)) {
        // A request of the channel is in flight: this opening replaces it,
        // and its result, when it comes, reaches no window.
        std::unique_ptr<CRealPlaySession> replaced = std::move(slot);
        if (replaced->GetWndNo() != window)
            NoteWindowTaken(*replaced);
        StopRecordsOnClose(*replaced);
        Retire(std::move(replaced));
    }
    if (!slot) {
        slot = std::make_unique<CRealPlaySession>(deviceId, channel, window);
        // A lost stream plays again with its first data, not at the next pass.
        slot->SetFirstDataHook([this] { QueuePass(); });
    }
    CRealPlaySession &session = *slot;

    if (session.GetStreamHandle() != 0 && session.GetStreamType() == stream && session.GetWndNo() == window) {
        // Already playing here: only the window handle may have changed.
        session.SetWindow(hwnd);
        PostOpenResult(message, 0);
        qCDebug(lcModules) << "CMonitorMdl::HandleOpenVideo() Mid after";
        return;
    }
    // The channel moves to another window: the window it leaves is closed,
    // and the host hears so, instead of keeping a frozen picture.
    if ((session.GetStreamHandle() != 0 || session.Watch().lost) && session.GetWndNo() != window)
        NoteWindowTaken(session);
    if (session.GetStreamHandle() != 0 && session.GetDecoderIndex() != window)
        session.DisconnectChannel(0, 0, 0);
    session.SetWndNo(window);
    session.SetStreamType(stream);
    session.setDecodeMode(open.tourFlag != 0);
    OpenSession(session, Purpose::Window, hwnd, window, message, key);
}

void CMonitorMdl::FinishOpen(const LogicQueueMsg &message, bool opened, int sdkError)
{
    const LiveOpenRequest open = LiveOpenRequest::From(message.msg);
    qCDebug(lcModules).noquote() << "MonitorMdl pRealsession->OpenVideo() bRet = " << opened
                                 << "nchannel = " << open.channel << "nWndNo= " << open.window << " time "
                                 << QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
    const auto found = m_sessions.find(SessionKey(open.device, open.channel, WindowClass(open.window)));
    CRealPlaySession *session = found != m_sessions.end() ? found->second.get() : nullptr;
    if (opened) {
        if (session) {
            session->SetFishEye(m_renderOff.count(open.window) == 0);
            WatchStream(*session, open);
        }
        IModuleHost::Current()->SetOpenChannel(open.device, open.channel, WindowClass(open.window), 1, open.stream);
    } else if (session && RecordProgram()) {
        // No operator opens the record program's window again: it stays, is
        // tried again as a lost stream is until it plays, and records then.
        // The host heard of the failed try; what began to record meanwhile
        // ends as on a lost stream.
        EndLostRecordings(*session);
        WatchStream(*session, open);
        FirstReopen(session->Watch(), SessionRecordState::SteadyMs());
        LogFailedTry(*session, sdkError);
        return;
    } else if (session) {
        // The host hears of the failure and frees its window: nothing waits
        // for this stream any more.
        session->Watch() = CRealPlaySession::StreamWatch();
    }
    PostOpenResult(message, opened ? 0 : -1);
}

void CMonitorMdl::WatchStream(CRealPlaySession &session, const LiveOpenRequest &open)
{
    // The window's stream is watched from now on, and opened again with what
    // it was opened with when it is lost.
    CRealPlaySession::StreamWatch &watch = session.Watch();
    watch = CRealPlaySession::StreamWatch();
    watch.watched = true;
    watch.hwnd = open.windowHandle;
    watch.stream = open.stream;
    watch.tour = open.tourFlag != 0;
    watch.openCount = open.openCount;
    StartRecordWatch();
}

void CMonitorMdl::OnLoginAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &kept)
{
    if (kept.msg.Id() == MSG_LIVE_CAPTURE) {
        const int result = answer.msg.Result();
        // A picture that cannot be taken is still answered, so that no
        // pending copy of it stays behind.
        if (result == kLoginAnswerNew || result == kLoginAnswerAlready)
            HandleCapture(kept, true);
        else
            FailPicture(kept, -1, QStringLiteral("its device did not log in"));
        return;
    }
    if (kept.msg.Id() != MSG_LIVE_OPEN)
        return;
    const int window = LiveOpenRequest::From(kept.msg).window;
    const auto waiting = m_waitingOpens.find(window);
    if (waiting == m_waitingOpens.end() || waiting->second.keepId != answer.msg.KeepId())
        return; // closed or replaced meanwhile
    m_waitingOpens.erase(waiting);
    const int result = answer.msg.Result();
    // A failed log-in frees its windows through the device-state
    // notification the login module sends with it.
    if (result == kLoginAnswerNew || result == kLoginAnswerAlready)
        HandleOpenVideo(kept, true);
}

// ---------------------------------------------------------------- closing

int CMonitorMdl::HandleCloseVideoByWndNo(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByWndNo() before";
    const LiveCloseRequest close = LiveCloseRequest::From(message.msg);
    const int deviceId = close.device;
    const int channel = close.channel;
    const int window = close.window;
    DropWaitingOpens(deviceId, channel, window);
    int result = -1;
    if (DeviceKnown(deviceId)) {
        const int windowClass = WindowClass(window);
        const auto found = m_sessions.find(SessionKey(deviceId, channel, windowClass));
        // A session that has moved on to another window of its class keeps
        // playing there: closing the window it left closes nothing.
        if (found != m_sessions.end() && found->second->GetWndNo() == window) {
            std::unique_ptr<CRealPlaySession> session = std::move(found->second);
            m_sessions.erase(found);
            StopRecordsOnClose(*session);
            Retire(std::move(session), close.windowHandle, close.disconnectValue);
            IModuleHost::Current()->SetOpenChannel(deviceId, channel, windowClass, 0, 0);
            result = AnswerNow(message, 0);
        }
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByWndNo() after";
    return result;
}

int CMonitorMdl::HandleCloseVideoByCamera(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByCamera() before";
    const LiveCloseRequest close = LiveCloseRequest::From(message.msg);
    const int deviceId = close.device;
    const int channel = close.channel;
    DropWaitingOpens(deviceId, channel, -1);
    int result = -1;
    if (DeviceKnown(deviceId)) {
        const auto found = m_sessions.find(SessionKey(deviceId, channel, 0));
        if (found != m_sessions.end()) {
            std::unique_ptr<CRealPlaySession> session = std::move(found->second);
            m_sessions.erase(found);
            StopRecordsOnClose(*session);
            // A window whose stream was lost is open still, with nothing connected.
            const bool open = session->GetDecoderIndex() != -1 || session->Watch().lost;
            Retire(std::move(session));
            if (open)
                IModuleHost::Current()->SetOpenChannel(deviceId, channel, 0, 0, 0);
            result = AnswerNow(message, 0);
        }
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByCamera() after";
    return result;
}

int CMonitorMdl::HandleCloseVideoByDevID(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByDevID() before";
    const int deviceId = message.msg.DeviceId();
    DropWaitingOpens(deviceId, -1, -1);
    struct Closed
    {
        int channel;
        int window;
    };
    std::vector<Closed> closed;
    const auto host = IModuleHost::Current();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession &session = *it->second;
        if (session.GetDeviceID() != deviceId
            || (session.GetStreamHandle() == 0 && !session.Watch().lost && !InFlight(session) && !HasStep(session))) {
            ++it;
            continue;
        }
        // A picture's or a device-alarm recording's own session is no
        // window the host knows, whatever window number it was given.
        const bool own = it->first != SessionKey(deviceId, session.GetChannel(), WindowClass(session.GetWndNo()));
        ++m_closeCount;
        qCDebug(lcModules) << "close channel " << m_closeCount;
        const int channel = session.GetChannel();
        const int window = session.GetWndNo();
        StopRecordsOnClose(session);
        std::unique_ptr<CRealPlaySession> closing = std::move(it->second);
        it = m_sessions.erase(it);
        Retire(std::move(closing));
        if (own)
            continue;
        host->SetOpenChannel(deviceId, channel, WindowClass(window), 0, 0);
        closed.push_back(Closed { channel, window });
    }
    for (const Closed &c : closed) {
        host->NotifyUser(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, deviceId, c.channel, c.window, 0, 0, 0);
        host->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, c.channel, c.window, 0, 0, 0);
    }
    AnswerNow(message, 0);
    qCDebug(lcModules) << "CMonitorMdl::HandleCloseVideoByDevID() after";
    return 0;
}

void CMonitorMdl::HandleDeviceLost(int deviceId)
{
    DropWaitingOpens(deviceId, -1, -1);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession &session = *it->second;
        // A window whose stream was lost before goes too: the host reopens
        // the device's windows when it returns.
        if (session.GetDeviceID() == deviceId
            && (session.GetStreamHandle() != 0 || session.Watch().lost || InFlight(session) || HasStep(session))) {
            EndLostRecordings(session);
            StopRecordsOnClose(session);
            std::unique_ptr<CRealPlaySession> lost = std::move(it->second);
            it = m_sessions.erase(it);
            Retire(std::move(lost));
        } else {
            ++it;
        }
    }
}

void CMonitorMdl::HandleStreamLost(int deviceId, int channel)
{
    // The stream of the windows 0 to 255 runs on the device's own log-in,
    // the one whose stream was lost. A window's stream is opened again; the
    // recordings of any cannot go on.
    const auto found = m_sessions.find(SessionKey(deviceId, channel, 0));
    if (found == m_sessions.end() || found->second->GetStreamHandle() == 0 || InFlight(*found->second))
        return;
    CRealPlaySession &session = *found->second;
    if (!session.Watch().watched) {
        EndLostRecordings(session);
        return;
    }
    session.MarkStreamEnded();
    CheckLiveStream(session, SessionRecordState::SteadyMs());
}

// ---------------------------------------------------------------- lost streams

const char *CMonitorMdl::StreamFault(const CRealPlaySession &session, int64_t now)
{
    if (session.StreamEnded())
        return "it ended";
    const int64_t last = session.LastDataMs();
    if (last == 0)
        return now - session.StreamBeganMs() > kStreamFirstDataMs ? "it brought nothing since it was opened" : nullptr;
    return now - last > kStreamSilenceMs ? "it brought nothing for several seconds" : nullptr;
}

void CMonitorMdl::CheckLiveStreams()
{
    const int64_t now = SessionRecordState::SteadyMs();
    for (auto &entry : m_sessions) {
        if (entry.second->Watch().watched)
            CheckLiveStream(*entry.second, now);
    }
}

void CMonitorMdl::CheckLiveStream(CRealPlaySession &session, int64_t now)
{
    // Its request is out: nothing to judge until it returns.
    if (InFlight(session))
        return;
    CRealPlaySession::StreamWatch &watch = session.Watch();
    if (!watch.lost) {
        if (const char *why = StreamFault(session, now))
            LoseStream(session, why, now);
        return;
    }
    if (session.GetStreamHandle() != 0) {
        // Opened again: it plays once it brings data.
        if (session.LastDataMs() != 0 && !session.StreamEnded()) {
            StreamBack(session);
            return;
        }
        if (!StreamFault(session, now))
            return;
        session.DisconnectChannel(0, 0, 0);
        NextReopen(watch, now);
        return;
    }
    if (now < watch.nextTryMs)
        return;
    // A device that is not logged in has its windows closed by its own loss.
    if (IModuleHost::Current()->GetDeviceLoginState(session.GetDeviceID()) != 2) {
        NextReopen(watch, now);
        return;
    }
    session.SetStreamType(watch.stream);
    session.setDecodeMode(watch.tour);
    OpenSession(session, Purpose::Reopen, watch.hwnd, session.GetWndNo(), LogicQueueMsg(),
        SessionKey(session.GetDeviceID(), session.GetChannel(), WindowClass(session.GetWndNo())));
}

void CMonitorMdl::ReopenDone(CRealPlaySession &session, bool opened, int sdkError)
{
    CRealPlaySession::StreamWatch &watch = session.Watch();
    if (opened) {
        // It plays again once it brings data; what came while the request
        // was out counts now.
        session.SetFishEye(m_renderOff.count(session.GetWndNo()) == 0);
        if (session.LastDataMs() != 0)
            CheckLiveStream(session, SessionRecordState::SteadyMs());
        return;
    }
    NextReopen(watch, SessionRecordState::SteadyMs());
    LogFailedTry(session, sdkError);
}

void CMonitorMdl::LogFailedTry(const CRealPlaySession &session, int sdkError)
{
    const QString text = QStringLiteral("Live stream not opened again (error %1): device %2 channel %3 window %4; "
                                        "next try in %5 s")
                             .arg(sdkError)
                             .arg(session.GetDeviceID())
                             .arg(session.GetChannel() + 1)
                             .arg(session.GetWndNo())
                             .arg(session.Watch().pauseMs / 1000);
    // The device's library says what failed, once per try.
    qCDebug(lcModules).noquote() << text;
}

void CMonitorMdl::LoseStream(CRealPlaySession &session, const char *why, int64_t now)
{
    CRealPlaySession::StreamWatch &watch = session.Watch();
    const QString text = QStringLiteral("Live stream lost, %1: device %2 channel %3 window %4; it is opened again")
                             .arg(QLatin1String(why))
                             .arg(session.GetDeviceID())
                             .arg(session.GetChannel() + 1)
                             .arg(session.GetWndNo());
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    // Its recordings end as for any lost stream; plan and alarm recordings
    // start again by their rules once it plays.
    EndLostRecordings(session);
    session.DisconnectChannel(0, 0, 0);
    FirstReopen(watch, now);
    if (session.GetWndNo() >= kFirstQuietWindow)
        return;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_SUB_STREAM_LOST;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    StreamLostNote { session.GetDeviceID(), session.GetChannel(), session.GetWndNo(), watch.stream, watch.openCount }
        .To(note.msg);
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CMonitorMdl::StreamBack(CRealPlaySession &session)
{
    CRealPlaySession::StreamWatch &watch = session.Watch();
    watch.lost = false;
    watch.pauseMs = 0;
    const QString text = QStringLiteral("Live stream plays again: device %1 channel %2 window %3")
                             .arg(session.GetDeviceID())
                             .arg(session.GetChannel() + 1)
                             .arg(session.GetWndNo());
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    RestartAlarmRecordings(session);
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_LIVE_OPEN_RESULT;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    LiveOpenResult opened;
    opened.stream = watch.stream;
    opened.window = session.GetWndNo();
    opened.channel = session.GetChannel();
    opened.device = session.GetDeviceID();
    opened.reopened = 1;
    opened.openCount = watch.openCount;
    opened.To(note.msg);
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CMonitorMdl::RestartAlarmRecordings(CRealPlaySession &session)
{
    // The motion and alarm recordings whose alarms are still on, within
    // their schedule, as their start would have it.
    SkedraWeekInfo week;
    if (!ScheduleOf(session.GetDeviceID(), session.GetChannel(), &week))
        return;
    const int64_t now = CRecordClock::Now();
    for (const bool motion : { true, false }) {
        const auto kind = motion ? CRealPlaySession::RECORD_MOTION : CRealPlaySession::RECORD_ALARM;
        SessionRecordState &state = session.GetRecordState(kind);
        if (state.running || state.activeAlarms <= 0 || IsOutsideSchedule(week, now, motion ? 2 : 1))
            continue;
        const QString folder = storagePath(CRecordSettingsStore::Instance()->RecordFolder());
        if (folder.isEmpty())
            continue;
        const int count = state.activeAlarms;
        if (motion)
            session.StartMotionRecord(2, folder);
        else
            session.StartAlarmRecord(1, folder);
        session.GetRecordState(kind).activeAlarms = count;
        StartRecordWatch();
    }
}

// ---------------------------------------------------------------- settings

void CMonitorMdl::HandleSettings(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    CRealPlaySession *session = ChannelSession(message);
    if (!session)
        return;
    const ChannelNote note = ChannelNote::From(m);
    const int deviceId = note.device;
    const int channel = note.channel;
    switch (m.Id()) {
    case MSG_LIVE_SOUND_ON:
        session->OpenSound();
        PostChannelNote(MSG_NOTE_SOUND_STATE, deviceId, channel, 1, -1);
        break;
    case MSG_LIVE_SOUND_OFF:
        session->CloseSound();
        PostChannelNote(MSG_NOTE_SOUND_STATE, deviceId, channel, 0, -1);
        break;
    case MSG_LIVE_SET_COLOR: {
        const ColorNote color = ColorNote::From(m);
        session->SetColor(color.c1, color.c2, color.c3, color.c4);
        PostChannelNote(MSG_NOTE_COLOR_SET, deviceId, channel, -1, 0);
        break;
    }
    case MSG_LIVE_SET_VOLUME:
        session->SetVolume(note.value);
        break;
    case MSG_LIVE_GET_VOLUME: {
        int level = 0;
        if (session->GetVolume(&level))
            PostChannelNote(MSG_NOTE_CHANNEL_VOLUME, deviceId, channel, level, 0);
        break;
    }
    case MSG_LIVE_SET_OVERLAY: {
        const LogicPoint first = LogicPoint::From(m, LogicField::kText);
        const LogicPoint second = LogicPoint::From(m, LogicField::kSecondText);
        session->SetOverlay(m.At(LogicField::kArg36), first.x, first.y, second.x, second.y);
        break;
    }
    case MSG_LIVE_DISPLAY_REGION: {
        const DisplayRegionRequest region = DisplayRegionRequest::From(m);
        session->SetDisplayRegion(m.WindowHandle(), region.first.x, region.first.y, region.second.x, region.second.y,
            region.a, region.b, region.flag != 0);
        break;
    }
    default:
        break;
    }
}

void CMonitorMdl::HandleRenderStatus(int first, int end, bool enable)
{
    const int last = end == -1 ? first : end - 1;
    // Window numbers stay below 1024; a wider range changes nothing more.
    for (int window = std::max(first, 0); window <= std::min(last, 1023); ++window) {
        if (enable)
            m_renderOff.erase(window);
        else
            m_renderOff.insert(window);
    }
    for (auto &entry : m_sessions) {
        const int index = entry.second->GetDecoderIndex();
        if (index >= first && index <= last && index != -1)
            entry.second->SetFishEye(enable);
    }
}

void CMonitorMdl::HandleFluency(int level)
{
    // The export keeps the level for sessions opened later.
    for (auto &entry : m_sessions)
        entry.second->SetFluency(level);
}

void CMonitorMdl::HandleOpenGLTest(int window, uintptr_t hwnd)
{
    const auto decodeHost = IDecodeHost::Current();
    if (decodeHost->GetOpenGLSupport() != -1)
        return;
    // Asked once, never started.
    COpenGLThread probe(window, hwnd);
    decodeHost->SetOpenGLSupport(probe.isOpenGLSupported() ? 1 : 0);
}

// ---------------------------------------------------------------- local recording

bool CMonitorMdl::IsOutsideSchedule(const SkedraWeekInfo &week, int64_t time, int kind)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    const int day = local.date().dayOfWeek() % 7; // Sunday 0
    const int bit = kind == 2 ? 2 : kind == 1 ? 1 : 4;
    const QTime t = local.time();
    const int second = t.hour() * 3600 + t.minute() * 60 + t.second();
    for (const Tesra_SkedraPeriod &period : week.Day[day].Period) {
        if ((period.RecordType & bit) != 0 && period.StartTime <= second && second < period.EndTime)
            return false;
    }
    return true;
}

QString CMonitorMdl::AlarmTypeName(int alarmType)
{
    // Translated once, on the module thread, at the first device-alarm recording.
    static const QStringList names = [] {
        const char *texts[] = { "Video Loss", "External", "Motion Detect", "VideoAnalyse", "Video Blind", "Disk  Full",
            "Disk Error", "Blur Check", "Human Detect", "Face Detect" };
        QStringList list;
        for (const char *text : texts)
            list.append(QCoreApplication::translate("CMonitorMdl", text));
        return list;
    }();
    if (alarmType >= 0 && alarmType < names.size())
        return names.at(alarmType);
    return QStringLiteral("Alarm %1").arg(alarmType);
}

bool CMonitorMdl::IsLiveRecording(int deviceId, int channel) const
{
    QMutexLocker lock(&m_recordingMutex);
    return m_recordingKeys.count(SessionKey(deviceId, channel, 0)) != 0;
}

bool CMonitorMdl::IsRecordWatchRunning() const
{
    return m_watchThread->isRunning();
}

void CMonitorMdl::RefreshRecordingTable()
{
    std::set<std::string> keys;
    for (auto &entry : m_sessions) {
        CRealPlaySession &session = *entry.second;
        // The states as the start and stop operations left them: asking the
        // decode channel here would clear a plan state it does not see.
        if (session.GetRecordState(CRealPlaySession::RECORD_WINDOW).running
            || session.GetRecordState(CRealPlaySession::RECORD_MANUAL).running)
            keys.insert(entry.first);
    }
    {
        QMutexLocker lock(&m_recordingMutex);
        m_recordingKeys.swap(keys);
    }
    AnnounceRecordings();
}

void CMonitorMdl::AnnounceRecordings()
{
    const int64_t now = CRecordClock::Now();
    const bool schedule = IModuleHost::Current()->GetClientType() == 1;
    struct Kind
    {
        CRealPlaySession::RecordKind kind;
        int recordType;
    };
    const Kind kinds[]
        = { { CRealPlaySession::RECORD_WINDOW, 4 }, { CRealPlaySession::RECORD_MANUAL, schedule ? 3 : 4 },
              { CRealPlaySession::RECORD_MOTION, 2 }, { CRealPlaySession::RECORD_ALARM, 1 } };
    std::map<std::string, AnnouncedFile> seen;
    for (auto &entry : m_sessions) {
        const CRealPlaySession &session = *entry.second;
        for (const Kind &kind : kinds) {
            const SessionRecordState &state = session.GetRecordState(kind.kind);
            // Told once its file is made (with the first picture): a recording
            // that never gets one leaves no file and no row.
            if (!state.running || state.fileName.isEmpty() || !session.RecordFileMade(kind.kind))
                continue;
            const std::string key = entry.first + '#' + std::to_string(int(kind.kind));
            AnnouncedFile file { state.fileName, state.startTime, now };
            const auto known = m_announced.find(key);
            if (known == m_announced.end() || known->second.fileName != state.fileName
                || known->second.startTime != state.startTime)
                NotifyRecordFile(session, kind.kind, RecordFileNote::kOpened, kind.recordType);
            else if (now - known->second.noted >= kGrowthNoteSeconds || now < known->second.noted)
                NotifyRecordFile(session, kind.kind, RecordFileNote::kGrowing, kind.recordType);
            else
                file.noted = known->second.noted;
            seen.emplace(key, file);
        }
    }
    m_announced.swap(seen);
}

void CMonitorMdl::StoreRecordFlag(const CRealPlaySession &session, bool recording)
{
    IModuleHost::Current()->SetChannelRecordFlag(
        SessionKey(session.GetDeviceID(), session.GetChannel(), 0), recording ? 1 : 0);
}

void CMonitorMdl::NotifyRecordFile(const CRealPlaySession &session, int kind, int state, int recordType)
{
    NotifyRecordFile(session, kind, session.GetRecordState(CRealPlaySession::RecordKind(kind)), state, recordType);
}

void CMonitorMdl::NotifyRecordFile(
    const CRealPlaySession &session, int kind, const SessionRecordState &record, int state, int recordType)
{
    QString folder = record.rootPath;
    // The manual recording lies in the sub-folder of the window it started
    // in, which a plan may since have moved the session away from.
    if (kind == CRealPlaySession::RECORD_WINDOW)
        folder = record.folder.isEmpty() ? folder + QStringLiteral("/%1").arg(session.GetWndNo() + 1) : record.folder;
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_LIVE_RECORD_FILE;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    RecordFileNote file;
    file.device = session.GetDeviceID();
    file.channel = session.GetChannel();
    file.state = state;
    file.window = session.GetWndNo();
    file.recordType = recordType;
    file.begin = int32_t(record.startTime);
    // A file still being written ends where it has got to.
    const bool open = state == RecordFileNote::kOpened || state == RecordFileNote::kGrowing;
    file.end = int32_t(open ? record.EndAt(CRecordClock::Now()) : record.stopTime);
    file.To(note.msg);
    PutText(note.msg, LogicField::kText, record.fileName);
    PutText(note.msg, LogicField::kSecondText, folder);
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CMonitorMdl::StopRecordsOnClose(CRealPlaySession &session)
{
    if (session.GetRecordState(CRealPlaySession::RECORD_WINDOW).running) {
        session.stopAviRecord();
        StoreRecordFlag(session, false);
        NotifyRecordFile(session, CRealPlaySession::RECORD_WINDOW, 0, 4);
    }
    if (session.GetRecordState(CRealPlaySession::RECORD_MANUAL).running) {
        session.StopRecord();
        NotifyRecordFile(session, CRealPlaySession::RECORD_MANUAL, 0, 4);
    }
    if (session.GetRecordState(CRealPlaySession::RECORD_MOTION).running && session.StopMotionRecord())
        NotifyRecordFile(session, CRealPlaySession::RECORD_MOTION, 0, 2);
    const SessionRecordState &alarm = session.GetRecordState(CRealPlaySession::RECORD_ALARM);
    if (alarm.running) {
        const bool device = alarm.origin == SessionRecordState::ORIGIN_DEVICE_ALARM;
        if (device ? session.StopDevAlarmRecord() : session.StopAlarmRecord())
            NotifyRecordFile(session, CRealPlaySession::RECORD_ALARM, 0, 1);
    }
}

void CMonitorMdl::EndLostRecordings(CRealPlaySession &session)
{
    const bool schedule = IModuleHost::Current()->GetClientType() == 1;
    for (const RecordKindInfo &kind : RecordKinds(schedule)) {
        if (!session.GetRecordState(kind.kind).running)
            continue;
        // Stored before the host hears of it: a stop it sends at once answers the error.
        if (kind.kind == CRealPlaySession::RECORD_WINDOW)
            IModuleHost::Current()->SetChannelRecordFlag(
                SessionKey(session.GetDeviceID(), session.GetChannel(), 0), RecordFileNote::kStreamLost);
        session.EndRecord(kind.kind, TESRA_CLIENT_ERROR_CHANNEL_OFFLINE);
        LogRecordEnd(
            session, kind.name, QStringLiteral("its stream was lost"), session.GetRecordState(kind.kind).fileName);
        NotifyRecordFile(session, kind.kind, 0, kind.recordType);
    }
}

void CMonitorMdl::LogRecordEnd(
    const CRealPlaySession &session, const char *kind, const QString &reason, const QString &file)
{
    const QString text = QStringLiteral("%1 recording stopped, %2: device %3 channel %4 window %5 file %6")
                             .arg(QLatin1String(kind), reason)
                             .arg(session.GetDeviceID())
                             .arg(session.GetChannel() + 1)
                             .arg(session.GetWndNo())
                             .arg(file);
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
}

void CMonitorMdl::RefuseManualRecord(CRealPlaySession &session, const QString &folder, const QString &why)
{
    // Stored before the host hears of it: a stop it sends at once answers the error.
    IModuleHost::Current()->SetChannelRecordFlag(
        SessionKey(session.GetDeviceID(), session.GetChannel(), 0), RecordFileNote::kWriteFailed);
    LogRecordEnd(session, "Manual", why, folder);
    IModuleHost::Current()->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, session.GetDeviceID(),
        session.GetChannel(), session.GetWndNo(), TESRA_CLIENT_ERROR_RECORD_WRITE, 0, 0);
}

int CMonitorMdl::HandleStartManualRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStartManualRecord() before";
    int result = -1;
    CRealPlaySession *session = ChannelSession(message);
    const QString folder = MessageText(message.msg, LogicField::kText);
    if (storagePath(folder).isEmpty()) {
        result = TESRA_CLIENT_ERROR_NO_FOLDER;
    } else if (session && !session->GetRecordState(CRealPlaySession::RECORD_WINDOW).running) {
        QString why;
        const bool started = session->startAviRecord(0, folder, &why);
        if (started) {
            StoreRecordFlag(*session, true);
            StartRecordWatch();
            result = AnswerNow(message, 0);
        } else if (session->GetStreamHandle() != 0) {
            // The stream is there to record: its file is what could not be
            // made (a folder that cannot be written, a file in its place, a
            // player that did not start).
            RefuseManualRecord(*session, storagePath(folder) + QStringLiteral("/%1").arg(session->GetWndNo() + 1), why);
        } else {
            StoreRecordFlag(*session, false);
        }
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStartManualRecord() after";
    return result;
}

int CMonitorMdl::HandleStopManualRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStopManualRecord() before";
    int result = -1;
    CRealPlaySession *session = ChannelSession(message);
    if (session && session->GetRecordState(CRealPlaySession::RECORD_WINDOW).running) {
        session->stopAviRecord();
        StoreRecordFlag(*session, false);
        result = AnswerNow(message, 0);
        NotifyRecordFile(*session, CRealPlaySession::RECORD_WINDOW, 0, 4);
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStopManualRecord() after";
    return result;
}

bool CMonitorMdl::HasRecordingDisk()
{
    const int clientType = IModuleHost::Current()->GetClientType();
    const auto store = CRecordSettingsStore::Instance();
    QMutexLocker lock(&store->SettingsMutex());
    if (clientType == 1)
        store->LoadConfig();
    const int reserve = store->ReserveMiB(clientType);
    // The disk worker's rule: a disk short of room takes no new recording
    // (it is not chosen, and the overwrite worker frees it first).
    for (const std::string &disk : store->RecordingDisks(clientType)) {
        if (CRecordMdl::RoomOf(pathFromBytes(QByteArray::fromStdString(disk)), reserve).Roomy())
            return true;
    }
    return false;
}

int CMonitorMdl::HandleStartPlanRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStartPlanRecord() before";
    const LogicMsg &m = message.msg;
    const LiveRecordRequest plan = LiveRecordRequest::From(m);
    const QString folder = MessageText(m, LogicField::kText);
    int result = -1;
    if (storagePath(folder).isEmpty()) {
        result = TESRA_CLIENT_ERROR_NO_FOLDER;
    } else if (HasRecordingDisk()) {
        const int window = plan.window;
        const auto found = m_sessions.find(SessionKey(plan.device, plan.channel, WindowClass(window)));
        // A stream lost, or still being opened, takes no recording until it plays.
        if (found != m_sessions.end() && !found->second->Watch().lost && !InFlight(*found->second)) {
            CRealPlaySession &session = *found->second;
            const bool running = session.GetRecordState(CRealPlaySession::RECORD_MANUAL).running;
            if (!running || session.GetWndNo() != window) {
                if (running) {
                    qCDebug(lcModules) << "pSession->StopRecord() 0";
                    // The file of the window it leaves is kept in the index too.
                    if (session.StopRecord())
                        NotifyRecordFile(session, CRealPlaySession::RECORD_MANUAL, 0, 4);
                    session.SetWndNo(window);
                }
                qCDebug(lcModules) << "pSession->StartRecord" << session.GetWndNo() << " " << window;
                IModuleHost::Current()->NotifyUser(
                    TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, plan.device, plan.channel, window, 0, 0, 0);
                if (session.StartRecord(0, folder)) {
                    StartRecordWatch();
                    result = AnswerNow(message, 0);
                }
            }
        }
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStartPlanRecord() after";
    return result;
}

int CMonitorMdl::HandleStopPlanRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStopPlanRecord() before";
    int result = -1;
    CRealPlaySession *session = ChannelSession(message);
    if (session && session->GetRecordState(CRealPlaySession::RECORD_MANUAL).running) {
        qCDebug(lcModules) << "pSession->StopRecord() 9";
        session->StopRecord();
        const LiveRecordRequest plan = LiveRecordRequest::From(message.msg);
        IModuleHost::Current()->NotifyUser(
            TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, plan.device, plan.channel, -1, 0, 0, 0);
        result = AnswerNow(message, 0);
        NotifyRecordFile(*session, CRealPlaySession::RECORD_MANUAL, 0, 4);
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStopPlanRecord() after";
    return result;
}

int CMonitorMdl::HandleStopAllRecord()
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStopAllRecord() before";
    StopAllRecord();
    qCDebug(lcModules) << "CMonitorMdl::HandleStopAllRecord() after";
    return 1;
}

void CMonitorMdl::StopAllRecord()
{
    const bool schedule = IModuleHost::Current()->GetClientType() == 1;
    const int recordType = schedule ? 3 : 4;
    for (auto &entry : m_sessions) {
        CRealPlaySession &session = *entry.second;
        if (session.GetRecordState(CRealPlaySession::RECORD_MANUAL).running) {
            qCDebug(lcModules) << "pSession->StopRecord() 2";
            if (session.StopRecord())
                NotifyRecordFile(session, CRealPlaySession::RECORD_MANUAL, 0, recordType);
        }
        if (!schedule)
            continue;
        if (session.GetRecordState(CRealPlaySession::RECORD_MOTION).running && session.StopMotionRecord())
            NotifyRecordFile(session, CRealPlaySession::RECORD_MOTION, 1, 2);
        const SessionRecordState &alarm = session.GetRecordState(CRealPlaySession::RECORD_ALARM);
        if (alarm.running && alarm.origin == SessionRecordState::ORIGIN_ALARM && session.StopAlarmRecord())
            NotifyRecordFile(session, CRealPlaySession::RECORD_ALARM, 1, 1);
    }
}

int CMonitorMdl::HandleStartAlarmRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStartAlarmRecord() before";
    const AlarmRecordRequest alarm = AlarmRecordRequest::From(message.msg);
    const int alarmType = alarm.alarmType;
    CRealPlaySession *session = ChannelSession(message);
    SkedraWeekInfo week;
    const bool motion = IsMotionLike(alarmType);
    // The answer goes whatever happens, so that no pending copy stays.
    int result = -1;
    if (session && (motion || alarmType == 1) && ScheduleOf(alarm.device, alarm.channel, &week)
        && !IsOutsideSchedule(week, CRecordClock::Now(), motion ? 2 : 1)) {
        const auto kind = motion ? CRealPlaySession::RECORD_MOTION : CRealPlaySession::RECORD_ALARM;
        SessionRecordState &state = session->GetRecordState(kind);
        const bool running = motion ? session->isMotionRecording() : session->isAlarmRecording();
        if (session->Watch().lost) {
            // Counted: the recording starts once the stream plays again.
            state.activeAlarms = std::max(0, state.activeAlarms) + 1;
        } else if (running) {
            ++state.activeAlarms;
        } else {
            state.activeAlarms = 1;
            const QString folder = storagePath(CRecordSettingsStore::Instance()->RecordFolder());
            if (folder.isEmpty()) {
                result = TESRA_CLIENT_ERROR_NO_FOLDER;
            } else {
                if (motion)
                    session->StartMotionRecord(2, folder);
                else
                    session->StartAlarmRecord(1, folder);
                StartRecordWatch();
                result = AnswerNow(message, 0);
            }
        }
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStartAlarmRecord() after";
    return result;
}

int CMonitorMdl::HandleStopAlarmRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStopAlarmRecord() before";
    const AlarmRecordRequest alarm = AlarmRecordRequest::From(message.msg);
    const int alarmType = alarm.alarmType;
    CRealPlaySession *session = ChannelSession(message);
    if (session && (IsMotionLike(alarmType) || alarmType == 1)) {
        const bool motion = IsMotionLike(alarmType);
        SessionRecordState &state
            = session->GetRecordState(motion ? CRealPlaySession::RECORD_MOTION : CRealPlaySession::RECORD_ALARM);
        // An end without its start is not counted: the recording still ends
        // by the alarm delay.
        state.activeAlarms = std::max(0, state.activeAlarms - 1);
        state.stopTime = alarm.end;
        if (motion)
            session->isMotionRecording();
        else
            session->isAlarmRecording();
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStopAlarmRecord() after";
    // Answered (and dropped by the dispatcher) so that no pending copy stays.
    return 1;
}

int CMonitorMdl::HandleStartDevAlarmRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStartDevAlarmRecord() before";
    const AlarmRecordRequest request = AlarmRecordRequest::From(message.msg);
    // Without an alarm record folder nothing is connected or written.
    const QString folder
        = storagePath(pathFromBytes(QByteArray::fromStdString(IModuleHost::Current()->GetAlarmRecordPath())));
    if (folder.isEmpty()) {
        FailDevAlarmRecord(
            message, TESRA_CLIENT_ERROR_RECORD_WRITE, QStringLiteral("no alarm record folder is set"), QString());
        qCDebug(lcModules) << "CMonitorMdl::HandleStartDevAlarmRecord() after";
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    }
    int result = -1;
    const std::string key = DevAlarmKey(request.device, request.channel, request.window);
    std::unique_ptr<CRealPlaySession> &slot = m_sessions[key];
    if (!slot)
        slot = std::make_unique<CRealPlaySession>(request.device, request.channel, request.window);
    CRealPlaySession &session = *slot;
    if (InFlight(session) || HasStep(session)) {
        // Its stream is being opened for an earlier start, which records.
    } else if (session.GetStreamHandle() != 0) {
        result = StartDevAlarmFile(session, message, 0);
    } else {
        // The stream opens off this thread, into a decode channel of the
        // session's own (the window number may be a live window's); the
        // recording starts a second after it opened, and the request is
        // answered then.
        OpenSession(session, Purpose::DevAlarm, 0, CRealPlaySession::kOwnDecoder, message, key);
        result = 0;
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStartDevAlarmRecord() after";
    return result;
}

int CMonitorMdl::StartDevAlarmFile(CRealPlaySession &session, const LogicQueueMsg &message, int laterSeconds)
{
    const AlarmRecordRequest request = AlarmRecordRequest::From(message.msg);
    const int64_t start = int64_t(uint32_t(request.begin)) + laterSeconds;
    const int64_t end = int64_t(uint32_t(request.end)) + laterSeconds;
    const QString folder
        = storagePath(pathFromBytes(QByteArray::fromStdString(IModuleHost::Current()->GetAlarmRecordPath())));
    // Asked again while it records: it goes on.
    if (session.GetRecordState(CRealPlaySession::RECORD_ALARM).running)
        return -1;
    if (folder.isEmpty()) {
        FailDevAlarmRecord(
            message, TESRA_CLIENT_ERROR_RECORD_WRITE, QStringLiteral("no alarm record folder is set"), QString());
        return -1;
    }
    const QString fileName
        = safeFileName(QStringLiteral("%1_%2.avi")
                           .arg(QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                               AlarmTypeName(request.alarmType)));
    QString path;
    if (!session.makeRecordDir(0, folder, fileName, start, end, &path)) {
        FailDevAlarmRecord(message, TESRA_CLIENT_ERROR_RECORD_WRITE,
            QStringLiteral("its file could not be made (its folder cannot be written?)"), path);
        return -1;
    }
    // The record watch ends it, told, when its file cannot be written (a
    // full disk) or is gone.
    StartRecordWatch();
    return 1;
}

void CMonitorMdl::FailDevAlarmRecord(const LogicQueueMsg &message, int error, const QString &why, const QString &file)
{
    const AlarmRecordRequest request = AlarmRecordRequest::From(message.msg);
    QString text = QStringLiteral("Device-alarm recording not started, %1: device %2 channel %3 window %4")
                       .arg(why)
                       .arg(request.device)
                       .arg(request.channel + 1)
                       .arg(request.window);
    if (!file.isEmpty())
        text += QStringLiteral(" file %1").arg(file);
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    IModuleHost::Current()->NotifyUser(
        TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, request.device, request.channel, request.window, error, 0, 0);
}

int CMonitorMdl::HandleStopDevAlarmRecord(const LogicQueueMsg &message)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleStopDevAlarmRecord() before";
    const AlarmRecordRequest request = AlarmRecordRequest::From(message.msg);
    int result = -1;
    const auto found = m_sessions.find(DevAlarmKey(request.device, request.channel, request.window));
    if (found != m_sessions.end()) {
        std::unique_ptr<CRealPlaySession> session = std::move(found->second);
        m_sessions.erase(found);
        const SessionRecordState &alarm = session->GetRecordState(CRealPlaySession::RECORD_ALARM);
        if (alarm.running && alarm.origin == SessionRecordState::ORIGIN_DEVICE_ALARM) {
            session->StopDevAlarmRecord();
            NotifyRecordFile(*session, CRealPlaySession::RECORD_ALARM, 1, 1);
            // Answered so that no pending copy stays; the dispatcher drops it.
            result = 1;
        }
        // Recording or not (its stream still opening, its file not made),
        // the session goes, and its stream with it.
        Retire(std::move(session));
    }
    qCDebug(lcModules) << "CMonitorMdl::HandleStopDevAlarmRecord() after";
    return result;
}

int CMonitorMdl::HandleCapture(const LogicQueueMsg &message, bool afterLogin)
{
    qCDebug(lcModules) << "CMonitorMdl::HandleCapture() before";
    const LogicMsg &m = message.msg;
    const CaptureRequest capture = CaptureRequest::From(m);
    const int deviceId = capture.device;
    const int channel = capture.channel;
    if (storagePath(MessageText(m, LogicField::kText)).isEmpty()) {
        FailPicture(message, TESRA_CLIENT_ERROR_NO_FOLDER, QStringLiteral("it has no path"));
        return 0;
    }
    const int state = IModuleHost::Current()->GetDeviceLoginState(deviceId);
    if (state != 2) {
        if (afterLogin || !DeviceKnown(deviceId)) {
            FailPicture(message, -1, QStringLiteral("its device is not logged in"));
            return 0;
        }
        LogicQueueMsg login = message;
        login.msg.Id() = MSG_LOGIN_DEVICE;
        login.msg.Kind() = LOGIC_MSG_REQUEST;
        login.source = MODULE_MONITOR;
        login.dest = MODULE_LOGIN;
        login.msg.KeepId() = KeepRequest2(message);
        PostMessage(login);
        qCDebug(lcModules) << "CMonitorMdl::HandleCapture() after";
        return 0;
    }
    const auto live = m_sessions.find(SessionKey(deviceId, channel, WindowClass(capture.window)));
    if (live != m_sessions.end()) {
        CRealPlaySession &session = *live->second;
        if (session.Watch().lost || InFlight(session)) {
            // No picture of a stream that is lost or still being opened; its
            // window keeps waiting for it.
            FailPicture(message, -1, QStringLiteral("its window's stream is lost or still opening"));
            return 0;
        }
        // A stream the record program only records has no picture to take:
        // the picture takes a stream of its own.
        if (session.GetStreamHandle() != 0 && session.Decodes()) {
            TakePicture(session, message);
            qCDebug(lcModules) << "CMonitorMdl::HandleCapture() after";
            return 0;
        }
    }
    const std::string key = PictureKey(deviceId, channel);
    std::unique_ptr<CRealPlaySession> &slot = m_sessions[key];
    if (slot) {
        // A picture of the channel is on its way: this one is taken with it.
        m_joinedPictures[slot.get()].push_back(message);
        qCDebug(lcModules) << "CMonitorMdl::HandleCapture() after";
        return 0;
    }
    // The channel is connected for the picture alone, off this thread and
    // into a decode channel of its own, so that pictures of other channels
    // are taken meanwhile; the picture is taken two seconds after the stream
    // opened, and answered.
    slot = std::make_unique<CRealPlaySession>(deviceId, channel, kPictureWindow);
    OpenSession(*slot, Purpose::Picture, 0, CRealPlaySession::kOwnDecoder, message, key);
    qCDebug(lcModules) << "CMonitorMdl::HandleCapture() after";
    return 0;
}

void CMonitorMdl::TakePicture(CRealPlaySession &session, const LogicQueueMsg &message)
{
    if (!session.CapturePicture(MessageText(message.msg, LogicField::kText))) {
        FailPicture(message, -1, QStringLiteral("its stream gave no picture to write, or it could not be written"));
        return;
    }
    // Every picture is answered, so no pending copy stays; only a picture
    // into a path of ours is told to the host (result 0).
    AnswerNow(message, CaptureRequest::From(message.msg).noAnswer != 0 ? 1 : 0);
}

void CMonitorMdl::FailPicture(const LogicQueueMsg &message, int result, const QString &why)
{
    const CaptureRequest capture = CaptureRequest::From(message.msg);
    const QString text = QStringLiteral("Picture not taken, %1: device %2 channel %3 window %4 file %5")
                             .arg(why)
                             .arg(capture.device)
                             .arg(capture.channel + 1)
                             .arg(capture.window)
                             .arg(MessageText(message.msg, LogicField::kText));
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    // The handle tells the host of it (a picture event without a path).
    AnswerNow(message, result);
}

std::vector<LogicQueueMsg> CMonitorMdl::TakeJoinedPictures(const CRealPlaySession &session)
{
    std::vector<LogicQueueMsg> pictures;
    const auto joined = m_joinedPictures.find(&session);
    if (joined != m_joinedPictures.end()) {
        pictures = std::move(joined->second);
        m_joinedPictures.erase(joined);
    }
    return pictures;
}

void CMonitorMdl::FailJoinedPictures(const CRealPlaySession &session, const QString &why)
{
    for (const LogicQueueMsg &picture : TakeJoinedPictures(session))
        FailPicture(picture, -1, why);
}

void CMonitorMdl::GiveUp(Purpose purpose, const LogicQueueMsg &message, const QString &why)
{
    if (purpose == Purpose::Picture)
        FailPicture(message, -1, why);
    else
        AnswerNow(message, -1);
}

// ---------------------------------------------------------------- later steps

void CMonitorMdl::ScheduleStep(
    CRealPlaySession &session, Purpose purpose, const LogicQueueMsg &message, const std::string &key, int waitMs)
{
    const int id = ++m_nextStepId;
    if (m_nextStepId == INT32_MAX)
        m_nextStepId = 0;
    Step step;
    step.session = &session;
    step.purpose = purpose;
    step.message = message;
    step.key = key;
    m_steps[id] = step;
    m_stepOf[&session] = id;
    m_runner->After(waitMs, [this, id] {
        LogicQueueMsg due;
        due.msg.Id() = MSG_LIVE_STEP_DUE;
        due.msg.Kind() = LOGIC_MSG_NOTIFY;
        due.msg.At(LogicField::kArg16) = id;
        due.source = MODULE_MONITOR;
        due.dest = MODULE_MONITOR;
        PushMessage(this, due);
    });
}

bool CMonitorMdl::HasStep(const CRealPlaySession &session) const
{
    return m_stepOf.count(&session) != 0;
}

void CMonitorMdl::CancelStep(const CRealPlaySession &session)
{
    const auto of = m_stepOf.find(&session);
    if (of == m_stepOf.end())
        return;
    const auto found = m_steps.find(of->second);
    m_stepOf.erase(of);
    if (found == m_steps.end())
        return;
    const Step step = found->second;
    m_steps.erase(found);
    GiveUp(step.purpose, step.message, QStringLiteral("its channel was closed first"));
}

void CMonitorMdl::HandleStepDue(int stepId)
{
    m_runner->Reap();
    const auto found = m_steps.find(stepId);
    // Given up meanwhile: its session has gone.
    if (found == m_steps.end())
        return;
    const Step step = found->second;
    m_steps.erase(found);
    m_stepOf.erase(step.session);
    if (step.purpose == Purpose::DevAlarm) {
        // The session stays connected until its stop.
        AnswerNow(step.message, StartDevAlarmFile(*step.session, step.message, 1));
        return;
    }
    // The pictures of the channel asked for meanwhile are taken with it.
    TakePicture(*step.session, step.message);
    for (const LogicQueueMsg &picture : TakeJoinedPictures(*step.session))
        TakePicture(*step.session, picture);
    RemoveSession(step.key);
}

void CMonitorMdl::StartRecordWatch()
{
    if (m_watchThread->isRunning())
        return;
    {
        QMutexLocker lock(&m_watchMutex);
        m_watchStop = false;
    }
    m_watchThread->start(QThread::InheritPriority);
}

void CMonitorMdl::StopRecordWatch()
{
    {
        QMutexLocker lock(&m_watchMutex);
        m_watchStop = true;
        m_watchWake.wakeAll();
    }
    m_watchThread->wait();
}

void CMonitorMdl::RecordWatchLoop(void *user)
{
    auto *self = static_cast<CMonitorMdl *>(user);
    QMutexLocker lock(&self->m_watchMutex);
    while (!self->m_watchStop) {
        self->m_watchWake.wait(&self->m_watchMutex, kRecordWatchMs);
        if (self->m_watchStop)
            break;
        self->QueuePass();
    }
}

void CMonitorMdl::QueuePass()
{
    // One pass waits in the queue at most.
    if (m_passQueued.exchange(true))
        return;
    LogicQueueMsg pass;
    pass.msg.Id() = kRecordWatchPass;
    pass.msg.Kind() = LOGIC_MSG_NOTIFY;
    pass.source = MODULE_MONITOR;
    pass.dest = MODULE_MONITOR;
    PushMessage(this, pass);
}

void CMonitorMdl::CheckRecordFiles()
{
    const int64_t now = CRecordClock::Now();
    const bool schedule = IModuleHost::Current()->GetClientType() == 1;
    const auto store = CRecordSettingsStore::Instance();
    int planMinutes = 0;
    int schedulePacket = 0;
    int delay = 0;
    {
        QMutexLocker lock(&store->SettingsMutex());
        if (schedule)
            store->LoadConfig();
        planMinutes = schedule ? store->SchedulePacketTime() : store->PackageTime();
        schedulePacket = store->SchedulePacketTime();
        delay = store->AlarmRecordDelay();
    }
    const int planType = schedule ? 3 : 4;
    for (auto &entry : m_sessions) {
        CRealPlaySession &session = *entry.second;
        EndFailedRecordings(session, schedule);
        // Files the channels have gone on from (at a roll-over's key picture,
        // or where the stream turned codec) are finished; the next ones run.
        // A recording whose file a while after its start is still not made
        // (no picture it could begin with came) is told in the log, once.
        for (const RecordKindInfo &kind : RecordKinds(schedule)) {
            SessionRecordState finished;
            if (session.TakeSwitchedFile(kind.kind, &finished))
                NotifyRecordFile(session, kind.kind, finished, 1, kind.recordType);
            SessionRecordState &state = session.GetRecordState(kind.kind);
            if (state.running && !state.waitTold
                && SessionRecordState::SteadyMs() - state.startSteadyMs >= kFileWaitToldMs
                && !session.RecordFileMade(kind.kind)) {
                state.waitTold = true;
                const QString text
                    = QStringLiteral("%1 recording has no file yet, nothing is recorded: no picture it could begin "
                                     "with has come for %2 s (no stream, or none with a key picture): device %3 "
                                     "channel %4 window %5 file %6")
                          .arg(QLatin1String(kind.name))
                          .arg(kFileWaitToldMs / 1000)
                          .arg(session.GetDeviceID())
                          .arg(session.GetChannel() + 1)
                          .arg(session.GetWndNo())
                          .arg(state.fileName);
                qCWarning(lcModules).noquote() << text;
                CWriteLogThread::Instance()->WriteLog(text);
            }
        }
        SessionRecordState &manual = session.GetRecordState(CRealPlaySession::RECORD_WINDOW);
        // Unsigned differences: a start after now (clock set back) reads as very long.
        // A roll-over goes on into the next file at a key picture, so that
        // nothing falls between the two; where the channel cannot, the
        // recording stops and starts again.
        if (manual.running && uint32_t(now - manual.startTime) >= uint32_t(kManualPackageMinutes * 60)
            && !session.RollRecord(CRealPlaySession::RECORD_WINDOW)) {
            const QString folder = manual.rootPath;
            session.stopAviRecord();
            // The finished file is told of after the flag is stored, so the
            // live-view handle reads the flag as the restart left it.
            const SessionRecordState finished = manual;
            QString why;
            const bool started = session.startAviRecord(0, folder, &why);
            if (started)
                StoreRecordFlag(session, true);
            else
                RefuseManualRecord(session, folder + QStringLiteral("/%1").arg(session.GetWndNo() + 1), why);
            NotifyRecordFile(session, CRealPlaySession::RECORD_WINDOW, finished, started ? 1 : 0, 4);
        }
        const SessionRecordState &plan = session.GetRecordState(CRealPlaySession::RECORD_MANUAL);
        // A package time of 0 means files are not cut.
        if (plan.running && planMinutes > 0 && uint32_t(now - plan.startTime) >= uint32_t(planMinutes * 60)
            && !session.RollRecord(CRealPlaySession::RECORD_MANUAL)) {
            qCDebug(lcModules) << "pSession->StopRecord() 1";
            session.StopRecord();
            NotifyRecordFile(session, CRealPlaySession::RECORD_MANUAL, 1, planType);
        }
        if (!schedule)
            continue;
        const bool motion = session.GetRecordState(CRealPlaySession::RECORD_MOTION).running;
        const SessionRecordState &alarm = session.GetRecordState(CRealPlaySession::RECORD_ALARM);
        const bool alarmRunning = alarm.running && alarm.origin == SessionRecordState::ORIGIN_ALARM;
        if (!motion && !alarmRunning)
            continue;
        SkedraWeekInfo week;
        const bool hasWeek = ScheduleOf(session.GetDeviceID(), session.GetChannel(), &week);
        if (motion)
            CheckAlarmKind(
                session, CRealPlaySession::RECORD_MOTION, now, schedulePacket, delay, hasWeek ? &week : nullptr);
        if (alarmRunning)
            CheckAlarmKind(
                session, CRealPlaySession::RECORD_ALARM, now, schedulePacket, delay, hasWeek ? &week : nullptr);
    }
}

void CMonitorMdl::EndFailedRecordings(CRealPlaySession &session, bool schedule)
{
    for (const RecordKindInfo &kind : RecordKinds(schedule)) {
        const SessionRecordState &state = session.GetRecordState(kind.kind);
        if (!state.running || !session.RecordWriteFailed(kind.kind))
            continue;
        // Deleted or moved away by another program (another installation's
        // take or delete, through a mount that shares no lock) while its
        // folder stays: the recording goes on in a new file. A removed
        // folder (a disk gone) ends it.
        const SessionRecordState gone = state;
        const bool goneAlone
            = session.RecordFileGone(kind.kind) && !gone.folder.isEmpty() && pathState(gone.folder, true).folder;
        // The channel's manual flag says why it ended before the host hears
        // of it: a stop the host sends at once is answered with the error.
        if (kind.kind == CRealPlaySession::RECORD_WINDOW)
            IModuleHost::Current()->SetChannelRecordFlag(
                SessionKey(session.GetDeviceID(), session.GetChannel(), 0), RecordFileNote::kWriteFailed);
        session.EndRecord(kind.kind, TESRA_CLIENT_ERROR_RECORD_WRITE);
        if (goneAlone && GoOnInNewFile(session, kind.kind, gone)) {
            LogRecordEnd(session, kind.name,
                QStringLiteral("its file was deleted or moved away by another program; it goes on in a new file"),
                gone.fileName);
            // The file is not there to be filed: its row goes.
            NotifyRecordFile(session, kind.kind, gone, 1, kind.recordType);
            continue;
        }
        LogRecordEnd(session, kind.name,
            goneAlone ? QStringLiteral("its file was deleted or moved away by another program, and no new one "
                                       "could be made")
                      : QStringLiteral("its file could not be written or is gone (disk full, or its folder removed?)"),
            gone.fileName);
        NotifyRecordFile(session, kind.kind, RecordFileNote::kWriteFailed, kind.recordType);
    }
}

bool CMonitorMdl::GoOnInNewFile(CRealPlaySession &session, int kind, const SessionRecordState &gone)
{
    bool started = false;
    switch (kind) {
    case CRealPlaySession::RECORD_WINDOW:
        started = session.startAviRecord(0, gone.rootPath);
        if (started) {
            StoreRecordFlag(session, true);
            IModuleHost::Current()->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STARTED, session.GetDeviceID(),
                session.GetChannel(), session.GetWndNo(), 1, 0, 0);
        }
        break;
    case CRealPlaySession::RECORD_MANUAL:
        started = session.StartRecord(0, gone.rootPath);
        break;
    case CRealPlaySession::RECORD_MOTION:
        started = session.StartMotionRecord(2, BaseFolder(gone.rootPath, QStringLiteral("/Motion")));
        break;
    case CRealPlaySession::RECORD_ALARM:
        if (gone.origin == SessionRecordState::ORIGIN_DEVICE_ALARM) {
            // Named as a device-alarm file is: its start time, then the alarm's name.
            const int64_t now = CRecordClock::Now();
            const QString name = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                + gone.fileName.mid(gone.fileName.indexOf(QLatin1Char('_')));
            started = gone.fileName.contains(QLatin1Char('_'))
                && session.makeRecordDir(0, gone.rootPath, name, now, gone.stopTime);
        } else {
            started = session.StartAlarmRecord(1, BaseFolder(gone.rootPath, QStringLiteral("/Alarm")));
        }
        break;
    default:
        break;
    }
    if (started)
        session.GetRecordState(CRealPlaySession::RecordKind(kind)).activeAlarms = gone.activeAlarms;
    return started;
}

void CMonitorMdl::CheckAlarmKind(
    CRealPlaySession &session, int kind, int64_t now, int packageMinutes, int delaySeconds, const SkedraWeekInfo *week)
{
    const bool motion = kind == CRealPlaySession::RECORD_MOTION;
    const int recordType = motion ? 2 : 1;
    SessionRecordState &state = session.GetRecordState(CRealPlaySession::RecordKind(kind));
    const uint32_t elapsed = uint32_t(now - state.startTime);
    const bool outside = !week || IsOutsideSchedule(*week, now, motion ? 2 : 1);
    const auto stop = [&] { return motion ? session.StopMotionRecord() : session.StopAlarmRecord(); };
    if (outside) {
        // The schedule's period is over: the recording ends with it.
        stop();
        NotifyRecordFile(session, kind, 1, recordType);
        return;
    }
    if (packageMinutes > 0 && elapsed >= uint32_t(packageMinutes * 60)) {
        if (session.RollRecord(CRealPlaySession::RecordKind(kind)))
            return;
        const QString folder
            = BaseFolder(state.rootPath, motion ? QStringLiteral("/Motion") : QStringLiteral("/Alarm"));
        const int count = state.activeAlarms;
        stop();
        NotifyRecordFile(session, kind, 1, recordType);
        if (motion)
            session.StartMotionRecord(2, folder);
        else
            session.StartAlarmRecord(1, folder);
        session.GetRecordState(CRealPlaySession::RecordKind(kind)).activeAlarms = count;
        return;
    }
    if (state.activeAlarms <= 0 && elapsed >= uint32_t(std::max(0, delaySeconds))) {
        stop();
        NotifyRecordFile(session, kind, 1, recordType);
    }
}
