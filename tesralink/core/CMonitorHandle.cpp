#include "CMonitorHandle.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "CMonitorProcess.h"
#include "LocalRecordIndex.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "modules/LogicMsgViews.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "util/CLibSettings.h"
#include "util/CRecordClock.h"
#include "util/CSingletonHolder.h"
#include "util/CWriteLogThread.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <cstring>
#include <vector>

namespace {

CSingletonHolder<CMonitorHandle> g_holder;

constexpr int kExtraSlots = 9;
// Windows from here on belong to features whose events the handle keeps to itself.
constexpr int kFirstQuietWnd = 320;
constexpr int kFirstAlarmPreviewWnd = 385;
// The login module's state of a device whose connection was lost, set before
// it tells the dispatcher (MSG_NOTE_DEVICE_STATE).
constexpr int kDeviceLost = 3;

LogicMsg Message(int id, int kind)
{
    LogicMsg message;
    message.Id() = id;
    message.Kind() = kind;
    return message;
}

void Post(LogicMsg &message)
{
    CAppThread::Post(message);
}

QString ChannelKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// The live-view module's key of a channel's manual-recording flag: its session
// key of window class 0, the only class a manual recording runs in.
QString ManualRecordKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2:0").arg(deviceId).arg(channel);
}

// The error a stop answers for a manual recording the library ended, by the
// channel's manual-recording flag; 0 when it did not.
int RecordEndError(uint8_t flag)
{
    if (flag == RecordFileNote::kWriteFailed)
        return TESRA_CLIENT_ERROR_RECORD_WRITE;
    if (flag == RecordFileNote::kStreamLost)
        return TESRA_CLIENT_ERROR_CHANNEL_OFFLINE;
    return 0;
}

// Windows the schedule checks look a channel up in.
constexpr int kPlanChannelWnds = 36;
// Finished recordings this small hold no picture worth keeping.

// Puts a path into the message's text at `offset` (255 bytes and the zero);
// false for a path that does not fit: it is refused rather than cut.
bool PutPath(LogicMsg &message, int offset, const QString &path)
{
    // A name's bytes as they are, UTF-8 or not.
    const QByteArray bytes = pathBytes(path);
    if (bytes.size() > 255)
        return false;
    char *text = message.Payload() + (offset - LogicMsg::kPayloadOffset);
    std::memset(text, 0, 256);
    std::memcpy(text, bytes.constData(), size_t(bytes.size()));
    return true;
}

QString MessageText(const LogicMsg &message, int offset)
{
    const char *text = message.Payload() + (offset - LogicMsg::kPayloadOffset);
    return pathFromBytes(QByteArray(text, int(strnlen(text, 256))));
}

// The file a record note names: below the channel's folder of the folder it
// names, or (a manual recording) in that folder itself; the same for each
// note of one recording, also once its file is gone.
QString RecordingPath(const LogicMsg &m, int channel, const Tesra_DeviceInfo &device)
{
    const QString folder = MessageText(m, LogicField::kSecondText);
    const QString fileName = MessageText(m, LogicField::kText);
    const QString deviceName = fieldText(device.Name, sizeof(device.Name));
    const QString path = recordChannelFolder(folder, QString(), channel, deviceName) + QLatin1Char('/') + fileName;
    return LocalRecordIndex::PlaceOf(path, folder + QLatin1Char('/') + fileName);
}

// The alarm recording requests of a channel and a span.
LogicMsg AlarmRecordMessage(
    LogicMsgId id, int deviceId, int channel, int alarmType, int64_t begin, int64_t end, int window = 0)
{
    LogicMsg m = Message(id, LOGIC_MSG_REQUEST);
    AlarmRecordRequest request;
    request.device = deviceId;
    request.channel = channel;
    request.alarmType = alarmType;
    request.window = window;
    request.begin = int32_t(begin);
    request.end = int32_t(end);
    request.To(m);
    return m;
}

void Notify(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0, intptr_t v5 = 0,
    intptr_t v6 = 0)
{
    CMessageCenter::Instance()->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
}

// Events collected while the windows' mutex is held, raised once it is not.
struct Told
{
    int type;
    int subType;
    intptr_t v1;
    intptr_t v2;
    intptr_t v3;
    intptr_t v6;
};

void Raise(const std::vector<Told> &told)
{
    for (const Told &e : told)
        Notify(e.type, e.subType, e.v1, e.v2, e.v3, 0, 0, e.v6);
}

} // namespace

std::shared_ptr<CMonitorHandle> CMonitorHandle::Instance()
{
    return g_holder.Get([] { return new CMonitorHandle; });
}

std::shared_ptr<CMonitorHandle> CMonitorHandle::Peek()
{
    return g_holder.Peek();
}

void CMonitorHandle::UnInstance()
{
    g_holder.Release();
}

CMonitorHandle::CMonitorHandle()
    : m_tour(std::make_unique<CMonitorProcess>(*this))
{ }

CMonitorHandle::~CMonitorHandle()
{
    // The scheduler calls this object until it has ended.
    m_tour->Stop();
}

// ---------------------------------------------------------------- tours

bool CMonitorHandle::StartTour(int windowBase, int group)
{
    // No lock is held while the scheduler is waited for: its events may call
    // back into these exports.
    m_tour->Stop();
    CloseAllVideo();
    m_tour->SetWindowBase(windowBase);
    m_tour->SetGroup(group);
    m_tour->Start();
    CMessageCenter::Instance()->SetTourFlag(1);
    return true;
}

bool CMonitorHandle::StopTour(bool closeAll)
{
    m_tour->Stop();
    m_tour->SetWindowBase(0);
    m_tour->SetGroup(-1);
    if (closeAll || CLibSettings::CloseAllTourVideo())
        CloseAllVideo();
    CMessageCenter::Instance()->SetTourFlag(0);
    return true;
}

void CMonitorHandle::StopTourThread()
{
    m_tour->Stop();
}

// ---------------------------------------------------------------- windows as read together

bool CMonitorHandle::WindowView::Playing() const
{
    return exists && playState == CPlayWndInfo::STATE_PLAYING;
}

CMonitorHandle::WindowView CMonitorHandle::ViewLocked(int window) const
{
    WindowView view;
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot)
        return view;
    view.exists = true;
    view.playState = slot->GetPlayState();
    view.playKind = slot->GetPlayKind();
    view.openRequest = slot->GetOpenRequest();
    view.device = slot->GetDeviceID();
    view.channel = slot->GetChannel();
    view.manualRecord = slot->GetManualRecord();
    view.hwnd = slot->GetHwnd();
    return view;
}

CMonitorHandle::WindowView CMonitorHandle::ViewOf(int window)
{
    QMutexLocker lock(&m_windowsMutex);
    return ViewLocked(window);
}

std::vector<CMonitorHandle::WindowView> CMonitorHandle::ViewsOf(int count)
{
    std::vector<WindowView> views;
    views.reserve(size_t(count));
    QMutexLocker lock(&m_windowsMutex);
    for (int window = 0; window < count; ++window)
        views.push_back(ViewLocked(window));
    return views;
}

bool CMonitorHandle::WindowChannel(int window, int *deviceId, int *channel)
{
    const WindowView view = ViewOf(window);
    if (!view.exists)
        return false;
    *deviceId = view.device;
    *channel = view.channel;
    return true;
}

void CMonitorHandle::SetManualRecordFlag(int window, int deviceId, int channel, bool recording)
{
    // Only while the window still shows the channel the flag is of.
    QMutexLocker lock(&m_windowsMutex);
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (slot && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel)
        slot->SetManualRecord(recording);
}

bool CMonitorHandle::PostToPlayingChannel(LogicMsgId id, int window)
{
    const WindowView view = ViewOf(window);
    if (!view.Playing())
        return false;
    LogicMsg m = Message(id, LOGIC_MSG_NOTIFY);
    m.DeviceId() = view.device;
    m.At(LogicField::kChannel) = view.channel;
    Post(m);
    return true;
}

int CMonitorHandle::PlanWindowOfChannel(int deviceId, int channel)
{
    const std::vector<WindowView> views = ViewsOf(kPlanChannelWnds);
    for (int window = 0; window < kPlanChannelWnds; ++window) {
        const WindowView &view = views[size_t(window)];
        if (view.Playing() && view.device == deviceId && view.channel == channel)
            return window;
    }
    return -1;
}

// ---------------------------------------------------------------- opening and closing

bool CMonitorHandle::OpenVideo(
    int deviceId, int channel, int window, int stream, int openRequest, int tourFlag, bool closeFirst, int userSource)
{
    // Live slots exist from the start, and a host registers its own before it
    // opens them: a missing slot does not appear later.
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetWndInfo(window);
    if (!slot)
        return false;
    // The slot and the messages change together: the module meets them in
    // the order the slot records them, whichever host thread calls.
    QMutexLocker lock(&m_windowsMutex);
    if (slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE && closeFirst)
        CloseWindowLocked(window, 0, userSource);
    if (window < TESRA_MAX_LIVE_WND)
        ReleaseKeptWindows(deviceId, channel, window);
    // Counted before the slot is bound: a close answered from now on sees
    // the window opened again whatever part of the binding it reads.
    const bool counted = window >= 0 && window < TESRA_MAX_LIVE_WND;
    if (counted)
        m_windowOpens[size_t(window)] = ++m_openCount;
    LogicMsg open = Message(MSG_LIVE_OPEN, LOGIC_MSG_NOTIFY);
    LiveOpenRequest request;
    request.device = deviceId;
    request.channel = channel;
    request.stream = stream;
    request.openRequest = openRequest;
    request.tourFlag = tourFlag ? 1 : 0;
    request.window = window;
    request.openCount = counted ? m_windowOpens[size_t(window)].load() : 0;
    request.windowHandle = slot->GetHwnd();
    request.To(open);
    slot->SetDeviceID(deviceId);
    slot->SetChannel(channel);
    slot->SetStreamType(stream);
    slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    slot->SetOpenRequest(openRequest);
    Post(open);
    return true;
}

void CMonitorHandle::ReleaseKeptWindows(int deviceId, int channel, int window)
{
    // A channel shows in one live window at a time. A window that only waits
    // for this channel (kept for a new device, or left by a lost connection)
    // would take it away from the window it now opens in when the device
    // next returns: it lets go.
    const auto center = CMessageCenter::Instance();
    for (int other = 0; other < TESRA_MAX_LIVE_WND; ++other) {
        CPlayWndInfo *kept = center->GetWndInfo(other);
        if (other != window && kept && kept->GetPlayKind() == CPlayWndInfo::KIND_NONE && kept->GetReconnect()
            && kept->GetDeviceID() == deviceId && kept->GetChannel() == channel)
            kept->Reset();
    }
}

void CMonitorHandle::CloseVideobyWnd(int window, int recordFlag, int userSource)
{
    QMutexLocker lock(&m_windowsMutex);
    CloseWindowLocked(window, recordFlag, userSource);
}

void CMonitorHandle::CloseWindowLocked(int window, int recordFlag, int userSource)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetWndInfo(window);
    if (!slot)
        return;
    if (slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE) {
        // Kept for a device that is not there (nothing plays): let go.
        if (slot->GetPlayKind() == CPlayWndInfo::KIND_NONE)
            slot->Reset();
        return;
    }
    LogicMsg close = Message(MSG_LIVE_CLOSE_BY_WINDOW, LOGIC_MSG_REQUEST);
    LiveCloseRequest request;
    request.device = slot->GetDeviceID();
    request.channel = slot->GetChannel();
    request.window = window;
    request.stopManualRecord = slot->GetManualRecord() ? 1 : 0;
    request.windowHandle = slot->GetHwnd();
    request.userSource = userSource;
    request.session = slot->GetSessionID();
    request.recordFlag = recordFlag ? 1 : 0;
    request.openCount = m_openCount;
    request.To(close);
    qCDebug(lcCore) << "CloseVideobyWnd nUserSource " << userSource << "<<<<<<<<<<<<<<<<<<<<<<<<,";
    Post(close);
    slot->Reset();
}

void CMonitorHandle::StopPreviewByChannel(int deviceId, int channel)
{
    const auto center = CMessageCenter::Instance();
    QMutexLocker lock(&m_windowsMutex);
    bool found = false;
    int sessionId = 0;
    const auto look = [&](const CPlayWndInfo *slot) {
        if (slot && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel) {
            found = true;
            sessionId = slot->GetSessionID();
        }
    };
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window)
        look(center->GetWndInfo(window));
    for (int index = 0; index < kExtraSlots; ++index)
        look(center->GetExtraWndInfo(index));
    if (!found)
        return;
    LogicMsg close = Message(MSG_LIVE_CLOSE_BY_CHANNEL, LOGIC_MSG_REQUEST);
    LiveCloseRequest request;
    request.device = deviceId;
    request.channel = channel;
    request.session = sessionId;
    request.openCount = m_openCount;
    request.To(close);
    Post(close);
}

void CMonitorHandle::CloseAllVideo()
{
    const auto center = CMessageCenter::Instance();
    QMutexLocker lock(&m_windowsMutex);
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE)
            continue;
        LogicMsg close = Message(MSG_LIVE_CLOSE_BY_WINDOW, LOGIC_MSG_REQUEST);
        LiveCloseRequest request;
        request.device = slot->GetDeviceID();
        request.channel = slot->GetChannel();
        request.window = window;
        request.windowHandle = slot->GetHwnd();
        request.session = slot->GetSessionID();
        request.openCount = m_openCount;
        request.To(close);
        Post(close);
        slot->Reset();
    }
}

void CMonitorHandle::CloseDeviceVideo(int deviceId, bool logoutAfter)
{
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(deviceId);
    if (device && device->LoginHandle > 0) {
        const auto center = CMessageCenter::Instance();
        QMutexLocker lock(&m_windowsMutex);
        for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND; ++wnd) {
            CPlayWndInfo *slot = center->GetWndInfo(wnd);
            if (slot && slot->GetDeviceID() == deviceId)
                slot->Reset();
        }
        for (int i = 0; i < kExtraSlots; ++i) {
            CPlayWndInfo *slot = center->GetExtraWndInfo(i);
            if (slot && slot->GetDeviceID() == deviceId)
                slot->Reset();
        }
        LogicMsg close = Message(MSG_LIVE_CLOSE_BY_DEVICE, LOGIC_MSG_REQUEST);
        DeviceCloseRequest { deviceId, logoutAfter ? 1 : 0 }.To(close);
        Post(close);
    }
    LogicMsg talk = Message(MSG_CTRL_STOP_TALK, LOGIC_MSG_REQUEST);
    talk.DeviceId() = deviceId;
    Post(talk);
}

void CMonitorHandle::LoginDevice(int deviceId)
{
    LogicMsg login = Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST);
    login.DeviceId() = deviceId;
    Post(login);
}

void CMonitorHandle::LogoutDevice(int deviceId)
{
    // One log-out: a plain one after the close could come first and leave
    // the device logged out without the offline event.
    CloseDeviceVideo(deviceId, false);
    PostLoginNotify(deviceId, -1);
}

void CMonitorHandle::PostLoginNotify(int deviceId, int value)
{
    LogicMsg note = Message(MSG_LOGIN_LOGOUT, LOGIC_MSG_NOTIFY);
    DeviceStateNote { deviceId, value, 0 }.To(note);
    Post(note);
}

void CMonitorHandle::NotifyDeviceLost(int deviceId)
{
    LogicMsg note = Message(MSG_ROUTER_DEVICE_OFFLINE, LOGIC_MSG_NOTIFY);
    note.DeviceId() = deviceId;
    Post(note);
}

// ---------------------------------------------------------------- window settings

bool CMonitorHandle::DisplayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    const WindowView view = ViewOf(window);
    if (!view.exists)
        return false;
    LogicMsg region = Message(MSG_LIVE_DISPLAY_REGION, LOGIC_MSG_NOTIFY);
    region.SetWindowHandle(view.hwnd);
    DisplayRegionRequest request;
    request.device = view.device;
    request.channel = view.channel;
    request.a = a;
    request.b = b;
    request.flag = flag ? 1 : 0;
    request.first = { x1, y1 };
    request.second = { x2, y2 };
    request.To(region);
    Post(region);
    return true;
}

bool CMonitorHandle::GetVideoSize(int window, int *width, int *height)
{
    const WindowView view = ViewOf(window);
    if (!view.exists || view.playState == CPlayWndInfo::STATE_IDLE || view.playState == 3)
        return false;
    const std::shared_ptr<CDecodeChannel> channel = CDecodeChannelManager::Instance()->getChannel(window);
    if (!channel)
        return false;
    int w = 0;
    int h = 0;
    channel->GetPictureSize(0, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

bool CMonitorHandle::SendPTZCommand(int window, int command, int value, int extra)
{
    if (window < 0)
        return false;
    const WindowView view = ViewOf(window);
    if (!view.exists || view.playKind != CPlayWndInfo::KIND_LIVE)
        return false;
    PtzRequest request;
    request.device = view.device;
    request.channel = view.channel;
    request.command = command;
    LogicMsgId id;
    if (command >= 0 && command <= 13) {
        id = command <= 7 ? MSG_CFG_PTZ_MOVE : MSG_CFG_PTZ_LENS;
        request.value = value;
        request.stop = extra;
    } else if (command >= 17 && command <= 19) {
        // Commands 17 to 19: set, remove and go to a preset.
        id = LogicMsgId(MSG_CFG_SET_PRESET + (command - 17));
        request.preset = extra;
    } else if (command == 26 || command == 27) {
        id = command == 26 ? MSG_CFG_TOUR_ADD_POINT : MSG_CFG_TOUR_REMOVE_POINT;
        request.value = extra & 0xFF;
        request.point = (extra >> 8) & 0xFF;
        request.preset = extra >> 16;
    } else if (command == 28 || command == 29) {
        id = MSG_CFG_PTZ_TOUR;
        request.value = extra;
    } else if (command == 30) {
        id = MSG_CFG_CLEAR_TOUR;
        request.value = extra & 0xFF;
    } else {
        return true; // no request for it
    }
    LogicMsg ptz = Message(id, LOGIC_MSG_REQUEST);
    request.To(ptz);
    Post(ptz);
    return true;
}

void CMonitorHandle::SetPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    // The windows from the first up to the end one (-1: the first alone).
    LogicMsg render = Message(MSG_LIVE_RENDER_STATUS, LOGIC_MSG_NOTIFY);
    render.At(LogicField::kArg16) = firstWindow;
    render.At(LogicField::kArg20) = endWindow;
    render.At(LogicField::kArg24) = flag ? 1 : 0;
    Post(render);
}

void CMonitorHandle::SetFluencyLevel(int level)
{
    LogicMsg fluency = Message(MSG_LIVE_FLUENCY, LOGIC_MSG_NOTIFY);
    fluency.At(LogicField::kArg16) = level;
    Post(fluency);
}

bool CMonitorHandle::TestOpenGL()
{
    const WindowView view = ViewOf(0);
    if (!view.exists)
        return false;
    LogicMsg test = Message(MSG_LIVE_OPENGL_TEST, LOGIC_MSG_NOTIFY);
    test.At(LogicField::kArg16) = 0; // the window
    test.SetWindowHandle(view.hwnd);
    Post(test);
    return true;
}

// ---------------------------------------------------------------- kept messages

int CMonitorHandle::KeepMessage(const LogicMsg &message)
{
    const int32_t id = ++m_keptCounter;
    QMutexLocker lock(&m_keptMutex);
    m_kept[id] = message;
    return id;
}

int CMonitorHandle::TakeMessage(int id, LogicMsg *out)
{
    QMutexLocker lock(&m_keptMutex);
    auto it = m_kept.find(id);
    if (it == m_kept.end())
        return -1;
    if (out)
        *out = it->second;
    m_kept.erase(it);
    return 0;
}

// ---------------------------------------------------------------- answers

void CMonitorHandle::OnAnswer(const LogicMsg &answer, const LogicMsg &request)
{
    switch (request.Id()) {
    case MSG_LIVE_CLOSE_BY_WINDOW:
        OnCloseAnswer(request);
        break;
    case MSG_LIVE_CLOSE_BY_CHANNEL:
        OnCloseChannelAnswer(request);
        break;
    case MSG_LIVE_CLOSE_BY_DEVICE:
        // The device's video is closed: the login module logs it out.
        if (answer.Result() == 0 && DeviceCloseRequest::From(request).logoutAfter != 0)
            PostLoginNotify(request.DeviceId(), 0);
        break;
    case MSG_LIVE_START_MANUAL_RECORD:
    case MSG_LIVE_STOP_MANUAL_RECORD:
        OnRecordAnswer(request);
        break;
    case MSG_LIVE_CAPTURE:
        OnCaptureAnswer(answer, request);
        break;
    case MSG_CTRL_OPEN_TALK:
        if (answer.Result() != 0)
            CMessageCenter::Instance()->SetTalkDevice(0);
        break;
    case MSG_CFG_LOGIN_THEN_READ: {
        LogicMsg kept;
        // The kept message names the channel, its window (+20), stream (+52)
        // and open request (+24).
        if (TakeMessage(request.KeepId(), &kept) == 0) {
            using namespace LogicField;
            OpenVideo(
                kept.DeviceId(), kept.At(kChannel), kept.At(kArg20), kept.At(kValue52), kept.At(kArg24), 0, true, 0);
        }
        break;
    }
    default:
        break;
    }
}

void CMonitorHandle::OnRecordAnswer(const LogicMsg &request)
{
    // The live-view module keeps the channel's state under its session key.
    const LiveRecordRequest record = LiveRecordRequest::From(request);
    const uint8_t flag = CDataCenter::Instance()->GetChannelRecordFlag(ManualRecordKey(record.device, record.channel));
    SetManualRecordFlag(record.slotWindow, record.device, record.channel, flag == 1);
}

void CMonitorHandle::OnCaptureAnswer(const LogicMsg &answer, const LogicMsg &request)
{
    // The module answers every picture so that no pending copy stays. A
    // picture taken into a path of ours is told to the host with its path,
    // and every picture that failed without one.
    const CaptureRequest capture = CaptureRequest::From(request);
    const bool failed = answer.Result() < 0;
    if (!failed && (answer.Result() != 0 || capture.noAnswer != 0))
        return;
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CAPTURED, capture.device, capture.channel, capture.window,
        failed ? 0 : reinterpret_cast<intptr_t>(request.Payload()), 0, capture.hostValue);
}

void CMonitorHandle::OnCloseAnswer(const LogicMsg &request)
{
    const LiveCloseRequest close = LiveCloseRequest::From(request);
    const int deviceId = close.device;
    const int channel = close.channel;
    const int window = close.window;
    if (CDataCenter::Instance()->GetOpenChannel(ChannelKey(deviceId, channel), nullptr))
        return;
    {
        QMutexLocker lock(&m_windowsMutex);
        CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
        if (slot && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel
            && slot->GetSessionID() == close.session && !OpenedSince(window, request))
            slot->Reset();
    }
    if (window >= kFirstAlarmPreviewWnd) {
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window);
    } else if (window < kFirstQuietWnd) {
        Notify(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, deviceId, channel, window);
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window);
    }
}

bool CMonitorHandle::OpenedSince(int window, const LogicMsg &request) const
{
    return window >= 0 && window < TESRA_MAX_LIVE_WND
        && m_windowOpens[size_t(window)] > LiveCloseRequest::From(request).openCount;
}

void CMonitorHandle::OnCloseChannelAnswer(const LogicMsg &request)
{
    const LiveCloseRequest close = LiveCloseRequest::From(request);
    const int deviceId = close.device;
    const int channel = close.channel;
    const auto data = CDataCenter::Instance();
    if (!data->GetDeviceInfo(deviceId) || data->GetOpenChannel(ChannelKey(deviceId, channel), nullptr))
        return;
    const auto center = CMessageCenter::Instance();
    std::vector<Told> told;
    {
        QMutexLocker lock(&m_windowsMutex);
        for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
            CPlayWndInfo *slot = center->GetWndInfo(window);
            if (!slot || slot->GetDeviceID() != deviceId || slot->GetChannel() != channel)
                continue;
            // Freed before the host hears of it, so a host asking in its event
            // finds it idle; a window opened again since keeps its new opening.
            if (!OpenedSince(window, request))
                slot->Reset();
            if (window < kFirstQuietWnd) {
                told.push_back({ TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window, 0 });
                told.push_back({ TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, deviceId, channel, window, 0 });
            }
        }
    }
    Raise(told);
}

void CMonitorHandle::OnStreamLost(const LogicMsg &message)
{
    const StreamLostNote lost = StreamLostNote::From(message);
    {
        QMutexLocker lock(&m_windowsMutex);
        const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(lost.window);
        // The window was closed, opened anew, or closed with its device's
        // loss since: the host has heard what became of it.
        if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE || slot->GetDeviceID() != lost.device
            || slot->GetChannel() != lost.channel)
            return;
        if (lost.openCount != 0 && lost.window >= 0 && lost.window < TESRA_MAX_LIVE_WND
            && m_windowOpens[size_t(lost.window)] != lost.openCount)
            return;
    }
    Notify(TESRA_EVENT_STREAM, TESRA_STREAM_SUB_LOST, lost.device, lost.channel, lost.window, 0, 0, lost.stream);
}

// ---------------------------------------------------------------- notifications

void CMonitorHandle::OnNotify(const LogicMsg &message)
{
    switch (message.Id()) {
    case MSG_NOTE_LIVE_OPEN_RESULT:
        OnOpenVideoResult(message);
        break;
    case MSG_NOTE_LIVE_WINDOW_TAKEN: {
        const ChannelNote taken = ChannelNote::From(message);
        OnWindowTaken(taken.device, taken.channel, taken.value);
        break;
    }
    case MSG_NOTE_DEVICE_STATE: {
        const DeviceStateNote state = DeviceStateNote::From(message);
        OnDeviceState(state.device, state.value, state.extra);
        break;
    }
    case MSG_NOTE_LIVE_RECORD_FILE:
        OnNotifyLocalRecordStop(message);
        break;
    case MSG_NOTE_SUB_STREAM_LOST:
        OnStreamLost(message);
        break;
    case MSG_NOTE_NO_DISK:
        OnNoDisk(message);
        break;
    default:
        // Alarm-link tasks (none are kept), a lost connection without device
        // and the spare notifications change nothing.
        break;
    }
}

void CMonitorHandle::OnNoDisk(const LogicMsg &message)
{
    // The disk worker says "no room" at every pass that finds it so; the
    // host hears each change once.
    const NoDiskNote note = NoDiskNote::From(message);
    if (note.state == NoDiskNote::kNoRoom && note.changed)
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 1, note.marginOnly);
    else if (note.state == NoDiskNote::kRoomAgain)
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 0);
}

void CMonitorHandle::OnOpenVideoResult(const LogicMsg &m)
{
    const LiveOpenResult opened = LiveOpenResult::From(m);
    const int result = opened.result;
    const int stream = opened.stream;
    const int window = opened.window;
    const int channel = opened.channel;
    const bool extra = opened.extraSlot != 0;
    const int deviceId = opened.device;
    const auto center = CMessageCenter::Instance();
    qCDebug(lcCore).noquote() << QStringLiteral("OnOpenVideoResult %1:%2").arg(window).arg(result);
    std::vector<Told> told;
    {
        QMutexLocker lock(&m_windowsMutex);
        CPlayWndInfo *slot = extra ? center->GetExtraWndInfo(window) : center->GetWndInfo(window);
        if (!slot)
            return;
        // The answer of one opening counts while the window holds that
        // opening: not once it was closed, opened anew or closed with its
        // lost device (which told the host and keeps it for the device's
        // return) since. A lost stream that plays again likewise only for the
        // window that still shows it.
        const bool counted = !extra && window >= 0 && window < TESRA_MAX_LIVE_WND && opened.openCount != 0;
        const bool holds = slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE && slot->GetDeviceID() == deviceId
            && slot->GetChannel() == channel;
        if ((counted && (!holds || m_windowOpens[size_t(window)] != opened.openCount))
            || (opened.reopened != 0 && !holds))
            return;
        // A request that failed as its device's connection went: the loss,
        // told next, closes the window and keeps it as the device's others.
        if (counted && result == -1 && CDataCenter::Instance()->GetDeviceLoginState(deviceId) == kDeviceLost)
            return;
        if (result != 0) {
            if (slot->GetDeviceID() == deviceId && slot->GetChannel() == channel)
                slot->Reset();
        } else {
            slot->SetReconnect(false);
            slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
            slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
            slot->SetDeviceID(deviceId);
            slot->SetChannel(channel);
            if (extra)
                slot->SetOpenTime(QDateTime::currentSecsSinceEpoch());
        }
        if (slot->GetWndNo() >= kFirstQuietWnd || window >= kFirstQuietWnd)
            return;
        told.push_back({ TESRA_EVENT_STREAM, TESRA_STREAM_OPENED, deviceId, channel, stream, result });
        if (result >= 0)
            told.push_back({ TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, slot->GetDeviceID(), slot->GetChannel(),
                slot->GetWndNo(), result });
        else
            told.push_back({ TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window, result });
    }
    Raise(told);
}

void CMonitorHandle::OnWindowTaken(int deviceId, int channel, int window)
{
    {
        QMutexLocker lock(&m_windowsMutex);
        CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
        // A window opened anew since shows something else now.
        if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE || slot->GetDeviceID() != deviceId
            || slot->GetChannel() != channel)
            return;
        slot->Reset();
    }
    if (window >= kFirstQuietWnd)
        return;
    Notify(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, deviceId, channel, window);
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window);
}

void CMonitorHandle::ReleaseWaitingWindows(int deviceId, int result)
{
    const auto center = CMessageCenter::Instance();
    std::vector<Told> told;
    {
        QMutexLocker lock(&m_windowsMutex);
        for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
            CPlayWndInfo *slot = center->GetWndInfo(window);
            if (!slot || slot->GetDeviceID() != deviceId || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE)
                continue;
            const int channel = slot->GetChannel();
            const int stream = slot->GetStreamType();
            slot->Reset();
            told.push_back({ TESRA_EVENT_STREAM, TESRA_STREAM_OPENED, deviceId, channel, stream, result });
            told.push_back({ TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window, result });
        }
    }
    Raise(told);
}

std::map<int, int> CMonitorHandle::ScheduledWindows(int deviceId, const Tesra_DeviceInfo &device)
{
    // A scheduled channel's window is its entry's id minus 1.
    const auto data = CDataCenter::Instance();
    std::map<int, int> windows;
    const int channels = device.AnalogChan + device.DigitalChan;
    for (int channel = 0; channel < channels; ++channel) {
        const int entry = data->IsSkedraChannel(deviceId, channel, 1);
        if (entry > 0)
            windows[channel] = entry - 1;
    }
    return windows;
}

void CMonitorHandle::OnDeviceState(int deviceId, int value, int failure)
{
    const auto data = CDataCenter::Instance();
    const int state = data->GetDeviceLoginState(deviceId);
    const DeviceInfoPtr device = data->GetDeviceInfo(deviceId);
    // No video of a device that is not logged in can play: a window marked
    // playing waits for this log-in, which failed.
    if (failure < 0 && state != 2)
        ReleaseWaitingWindows(deviceId, failure);
    const bool recordProgram = data->GetClientType() == 1;
    if (state == 2) {
        if (!recordProgram || !device)
            return;
        // The schedule program opens every scheduled channel in its window again.
        for (const auto &scheduled : ScheduledWindows(deviceId, *device)) {
            const int channel = scheduled.first;
            const int window = scheduled.second;
            OpenVideo(deviceId, channel, window, data->GetSkedraStream(deviceId, channel), 1, 0, true, 0);
            qCDebug(lcCore) << "Skedra " << deviceId << channel << window;
        }
        return;
    }
    if (state == 4) {
        Notify(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, deviceId);
        return;
    }
    if (!device || value == 0)
        return;
    // The connection was lost. Its windows keep their binding for the
    // reconnection, but nothing plays in them any more, whether they played
    // or still waited for their streams: an answer to such an opening no
    // longer counts. The schedule program opens only the scheduled channels
    // again when the device returns (and logs in again only a device that
    // has one): any other window of it is let go now, and told so as the
    // main program tells its windows, so that none reads as playing while
    // nothing will open it.
    const bool mainProgram = data->GetClientType() == 0;
    const std::map<int, int> scheduled = recordProgram ? ScheduledWindows(deviceId, *device) : std::map<int, int>();
    const auto center = CMessageCenter::Instance();
    std::vector<Told> told;
    {
        QMutexLocker lock(&m_windowsMutex);
        for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
            CPlayWndInfo *slot = center->GetWndInfo(window);
            if (!slot || slot->GetOpenRequest() != 1 || slot->GetDeviceID() != deviceId)
                continue;
            const int channel = slot->GetChannel();
            const auto own = scheduled.find(channel);
            const bool letGo = recordProgram && (own == scheduled.end() || own->second != window);
            if (mainProgram || letGo) {
                told.push_back(
                    { TESRA_EVENT_STREAM, TESRA_STREAM_DEVICE_LOST, deviceId, channel, window, slot->GetStreamType() });
                told.push_back({ TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, deviceId, channel, window, 0 });
            }
            if (letGo) {
                slot->Reset();
                continue;
            }
            slot->SetReconnect(true);
            if (slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE) {
                slot->SetPlayState(CPlayWndInfo::STATE_IDLE);
                slot->SetPlayKind(CPlayWndInfo::KIND_NONE);
            }
        }
    }
    Raise(told);
    if (mainProgram)
        Notify(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, deviceId);
    PostLoginNotify(deviceId, value);
    NotifyDeviceLost(deviceId);
}

// ---------------------------------------------------------------- pictures and local recording

QString CMonitorHandle::PicturePath(const char *path)
{
    if (path && *path)
        return storagePath(QString::fromLocal8Bit(path));
    // Without a capture folder there is no path: the picture is not taken.
    const QString folder = storagePath(CDataCenter::Instance()->GetCapturePath());
    if (folder.isEmpty())
        return QString();
    return QStringLiteral("%1/%2.bmp")
        .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

bool CMonitorHandle::CaptureByWnd(int window, const char *path)
{
    const WindowView view = ViewOf(window);
    if (!view.Playing())
        return false;
    LogicMsg m = Message(MSG_LIVE_CAPTURE, LOGIC_MSG_REQUEST);
    CaptureRequest capture;
    capture.device = view.device;
    capture.channel = view.channel;
    capture.window = window;
    capture.openRequest = view.openRequest;
    capture.noAnswer = path && *path ? 1 : 0;
    capture.To(m);
    const QString picture = PicturePath(path);
    if (picture.isEmpty() || !PutPath(m, LogicField::kText, picture))
        return false;
    Post(m);
    return true;
}

bool CMonitorHandle::CaptureByChannel(int deviceId, int channel, const char *path, int flag)
{
    LogicMsg m = Message(MSG_LIVE_CAPTURE, LOGIC_MSG_REQUEST);
    CaptureRequest capture;
    capture.device = deviceId;
    capture.channel = channel;
    capture.window = -1;
    capture.hostValue = flag;
    capture.To(m);
    const QString picture = PicturePath(path);
    if (picture.isEmpty() || !PutPath(m, LogicField::kText, picture))
        return false;
    Post(m);
    return true;
}

void CMonitorHandle::SendManualRecord(int id, int deviceId, int channel, int window, const QString &path)
{
    LogicMsg m = Message(id, LOGIC_MSG_REQUEST);
    LiveRecordRequest record;
    record.device = deviceId;
    record.channel = channel;
    record.slotWindow = window;
    record.To(m);
    if (id == MSG_LIVE_START_MANUAL_RECORD && !PutPath(m, LogicField::kText, path))
        return;
    Post(m);
}

int CMonitorHandle::StartManualRecord(int window, const char *path)
{
    const QString folder
        = storagePath(path && *path ? pathFromBytes(QByteArray(path)) : CDataCenter::Instance()->GetRecordPath());
    if (pathBytes(folder).size() > 255)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto data = CDataCenter::Instance();
    // The window's flag may outlive its recording: one that the library ended
    // while the window was not playing (its device went away) left it set,
    // with the channel's flag saying how it ended. Such a window records
    // again; a stop sent before the start still answers the error.
    const auto recording = [&data](const WindowView &view) {
        return view.manualRecord
            && RecordEndError(data->GetChannelRecordFlag(ManualRecordKey(view.device, view.channel))) == 0;
    };
    if (window >= 0) {
        const WindowView view = ViewOf(window);
        if (!view.exists || recording(view))
            return -1;
        if (folder.isEmpty())
            return TESRA_CLIENT_ERROR_NO_FOLDER;
        // A new start leaves behind how the last one ended.
        const QString key = ManualRecordKey(view.device, view.channel);
        if (RecordEndError(data->GetChannelRecordFlag(key)) != 0) {
            data->SetChannelRecordFlag(key, 0);
            SetManualRecordFlag(window, view.device, view.channel, false);
        }
        SendManualRecord(MSG_LIVE_START_MANUAL_RECORD, view.device, view.channel, window, folder);
        return 1;
    }
    int started = 0;
    const std::vector<WindowView> views = ViewsOf(TESRA_MAX_LIVE_WND);
    for (int w = 0; w < TESRA_MAX_LIVE_WND; ++w) {
        const WindowView &view = views[size_t(w)];
        if (!view.Playing())
            continue;
        if (recording(view))
            break;
        if (folder.isEmpty())
            return TESRA_CLIENT_ERROR_NO_FOLDER;
        SendManualRecord(MSG_LIVE_START_MANUAL_RECORD, view.device, view.channel, w, folder);
        ++started;
    }
    // The caller learns whether anything was asked for.
    return started > 0 ? 1 : -1;
}

int CMonitorHandle::StopManualRecord(int window)
{
    if (window >= 0) {
        const WindowView view = ViewOf(window);
        if (!view.exists)
            return 1;
        // The module ended it (or refused its start) and told the host with
        // (3, 4), whether or not its note has come yet: that error is the
        // answer, once, and no stop is sent.
        const auto data = CDataCenter::Instance();
        const QString key = ManualRecordKey(view.device, view.channel);
        const int ended = RecordEndError(data->GetChannelRecordFlag(key));
        if (ended != 0) {
            data->SetChannelRecordFlag(key, 0);
            SetManualRecordFlag(window, view.device, view.channel, false);
            return ended;
        }
        if (view.manualRecord)
            SendManualRecord(MSG_LIVE_STOP_MANUAL_RECORD, view.device, view.channel, window, QString());
        return 1;
    }
    const std::vector<WindowView> views = ViewsOf(TESRA_MAX_LIVE_WND);
    for (int w = 0; w < TESRA_MAX_LIVE_WND; ++w) {
        const WindowView &view = views[size_t(w)];
        if (view.exists && view.manualRecord)
            SendManualRecord(MSG_LIVE_STOP_MANUAL_RECORD, view.device, view.channel, w, QString());
    }
    return -1;
}

void CMonitorHandle::StartPlanRecordByWnd(int window, const QString &path)
{
    const WindowView view = ViewOf(window);
    const QString folder = storagePath(path);
    if (!view.Playing() || folder.isEmpty())
        return;
    LogicMsg m = Message(MSG_LIVE_START_PLAN_RECORD, LOGIC_MSG_REQUEST);
    LiveRecordRequest record;
    record.device = view.device;
    record.channel = view.channel;
    record.window = window;
    record.To(m);
    if (PutPath(m, LogicField::kText, folder))
        Post(m);
}

void CMonitorHandle::StopPlanRecordByWnd(int window)
{
    const WindowView view = ViewOf(window);
    if (!view.Playing())
        return;
    LogicMsg m = Message(MSG_LIVE_STOP_PLAN_RECORD, LOGIC_MSG_REQUEST);
    LiveRecordRequest record;
    record.device = view.device;
    record.channel = view.channel;
    record.To(m);
    Post(m);
}

void CMonitorHandle::StartPlanRecordByChannel(int deviceId, int channel, const QString &path)
{
    const int window = PlanWindowOfChannel(deviceId, channel);
    const QString folder = storagePath(path);
    if (window < 0 || folder.isEmpty())
        return;
    LogicMsg m = Message(MSG_LIVE_START_PLAN_RECORD, LOGIC_MSG_REQUEST);
    LiveRecordRequest record;
    record.device = deviceId;
    record.channel = channel;
    record.window = window;
    record.To(m);
    if (PutPath(m, LogicField::kText, folder))
        Post(m);
}

void CMonitorHandle::StopPlanRecordByChannel(int deviceId, int channel)
{
    if (PlanWindowOfChannel(deviceId, channel) < 0)
        return;
    LogicMsg m = Message(MSG_LIVE_STOP_PLAN_RECORD, LOGIC_MSG_REQUEST);
    LiveRecordRequest record;
    record.device = deviceId;
    record.channel = channel;
    record.To(m);
    Post(m);
}

void CMonitorHandle::StopAllRecord()
{
    LogicMsg m = Message(MSG_LIVE_STOP_ALL_RECORD, LOGIC_MSG_REQUEST);
    Post(m);
}

void CMonitorHandle::StartAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    LogicMsg m = AlarmRecordMessage(MSG_LIVE_START_ALARM_RECORD, deviceId, channel, alarmType, begin, end);
    Post(m);
}

void CMonitorHandle::StopAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    LogicMsg m = AlarmRecordMessage(MSG_LIVE_STOP_ALARM_RECORD, deviceId, channel, alarmType, begin, end);
    Post(m);
}

void CMonitorHandle::StartDevAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t begin, int64_t end, int window)
{
    LogicMsg m = AlarmRecordMessage(MSG_LIVE_START_DEV_ALARM_RECORD, deviceId, channel, alarmType, begin, end, window);
    Post(m);
}

void CMonitorHandle::StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window)
{
    LogicMsg m = AlarmRecordMessage(MSG_LIVE_STOP_DEV_ALARM_RECORD, deviceId, channel, alarmType, 0, 0, window);
    Post(m);
}

bool CMonitorHandle::OpenSound(int window)
{
    return PostToPlayingChannel(MSG_LIVE_SOUND_ON, window);
}

bool CMonitorHandle::CloseSound(int window)
{
    return PostToPlayingChannel(MSG_LIVE_SOUND_OFF, window);
}

bool CMonitorHandle::SetColor(int window, int c1, int c2, int c3, int c4)
{
    const WindowView view = ViewOf(window);
    if (!view.exists || view.playState == CPlayWndInfo::STATE_IDLE)
        return false;
    LogicMsg m = Message(MSG_LIVE_SET_COLOR, LOGIC_MSG_NOTIFY);
    ColorNote { view.device, view.channel, c1, c2, c3, c4 }.To(m);
    Post(m);
    return true;
}

bool CMonitorHandle::GetColor(int window, int *out0, int *out1, int *out2, int *out3)
{
    const WindowView view = ViewOf(window);
    if (!view.exists)
        return true;
    if (view.playState == CPlayWndInfo::STATE_IDLE)
        return false;
    const auto channel = CDecodeChannelManager::Instance()->getChannel(window);
    if (!channel)
        return true;
    int values[4] = { 64, 64, 64, 64 };
    channel->GetColor(window, &values[0], &values[1], &values[2], &values[3]);
    *out0 = values[0];
    *out1 = values[1];
    *out2 = values[2];
    *out3 = values[3];
    return true;
}

void CMonitorHandle::OnNotifyLocalRecordStop(const LogicMsg &m)
{
    const RecordFileNote note = RecordFileNote::From(m);
    const int deviceId = note.device;
    const int channel = note.channel;
    const int state = note.state;
    const QString key = ChannelKey(deviceId, channel);
    const auto data = CDataCenter::Instance();
    const DeviceInfoPtr device = data->GetDeviceInfo(deviceId);
    if (!device)
        return;
    if (state == RecordFileNote::kOpened || state == RecordFileNote::kGrowing) {
        // A file still being written: its row follows it, the flags stay.
        LocalRecordIndex::Recording file;
        file.path = RecordingPath(m, channel, *device);
        file.recordType = note.recordType;
        file.channel = channel;
        file.wnd = note.window;
        file.beginTime = uint32_t(note.begin);
        file.endTime = uint32_t(note.end);
        if (state == RecordFileNote::kOpened)
            LocalRecordIndex::Open(file, *device);
        else
            LocalRecordIndex::Grow(file, *device);
        return;
    }
    const bool recording = state != 0 && state != 2 && state != RecordFileNote::kWriteFailed;
    data->SetChannelRecordFlag(key, recording ? 1 : 0);
    // The window's manual-recording flag follows the manual recording alone,
    // as the live-view module keeps it under its session key (the answers to
    // its start and stop read the same): the end of a plan, motion or alarm
    // file of the channel neither ends nor starts it. 1 while it records;
    // once the library has ended it, how, which the next stop answers.
    const bool manual = data->GetChannelRecordFlag(ManualRecordKey(deviceId, channel)) == 1;
    {
        QMutexLocker lock(&m_windowsMutex);
        if (CPlayWndInfo *slot = CMessageCenter::Instance()->FindWndByChannel(deviceId, channel))
            slot->SetManualRecord(manual);
    }

    const QString fileName = MessageText(m, LogicField::kText);
    const QString path = RecordingPath(m, channel, *device);
    qCDebug(lcCore).noquote() << "CMonitorHandle::OnNotifyLocalRecordStop  " << path;

    if (fileName.isEmpty())
        return;
    LocalRecordIndex::Recording file;
    file.path = path;
    file.recordType = note.recordType;
    file.channel = channel;
    file.wnd = note.window;
    file.beginTime = uint32_t(note.begin);
    file.endTime = uint32_t(note.end);
    LocalRecordIndex::Add(file, *device);
}
