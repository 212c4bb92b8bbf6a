#include "CMonitorHandle.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "CMonitorProcess.h"
#include "LocalRecordIndex.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "util/CLibSettings.h"
#include "util/CSingletonHolder.h"
#include "util/CWriteLogThread.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>

namespace {

CSingletonHolder<CMonitorHandle> g_holder;

constexpr int kExtraSlots = 9;
// Windows from here on belong to features whose events the handle keeps to itself.
constexpr int kFirstQuietWnd = 320;
constexpr int kFirstAlarmPreviewWnd = 385;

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

// Windows the schedule checks look a channel up in.
constexpr int kPlanChannelWnds = 36;
// Finished recordings this small hold no picture worth keeping.

// Puts a path into the message's text at `offset` (255 bytes and the zero);
// false for a path that does not fit: it is refused rather than cut.
bool PutPath(LogicMsg &message, int offset, const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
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
    return QString::fromLocal8Bit(text, int(strnlen(text, 256)));
}

// The live slot of a window when it plays.
CPlayWndInfo *PlayingSlot(int window)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    return slot && slot->GetPlayState() == CPlayWndInfo::STATE_PLAYING ? slot : nullptr;
}

// Requests 162 to 165: +44 device, +16 channel, +20 alarm type, +48 and +52 the times.
LogicMsg AlarmRecordRequest(int id, int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    LogicMsg m = Message(id, LOGIC_MSG_REQUEST);
    m.DeviceId() = deviceId;
    m.At(16) = channel;
    m.At(20) = alarmType;
    m.At(48) = int32_t(begin);
    m.At(52) = int32_t(end);
    return m;
}

// A notification with the device and channel a playing window shows; false without one.
bool PostToPlayingChannel(int id, int window)
{
    CPlayWndInfo *slot = PlayingSlot(window);
    if (!slot)
        return false;
    LogicMsg m = Message(id, LOGIC_MSG_NOTIFY);
    m.DeviceId() = slot->GetDeviceID();
    m.At(16) = slot->GetChannel();
    Post(m);
    return true;
}

// The first of windows 0 to 35 that plays the channel.
CPlayWndInfo *PlanSlotOfChannel(int deviceId, int channel)
{
    for (int window = 0; window < kPlanChannelWnds; ++window) {
        CPlayWndInfo *slot = PlayingSlot(window);
        if (slot && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel)
            return slot;
    }
    return nullptr;
}

void Notify(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0, intptr_t v5 = 0,
    intptr_t v6 = 0)
{
    CMessageCenter::Instance()->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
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
    if (slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE && closeFirst)
        CloseVideobyWnd(window, 0, userSource);
    if (window < TESRA_MAX_LIVE_WND)
        ReleaseKeptWindows(deviceId, channel, window);
    LogicMsg open = Message(168, LOGIC_MSG_NOTIFY);
    open.At(16) = channel;
    open.At(20) = stream;
    open.At(24) = openRequest;
    open.At(28) = tourFlag ? 1 : 0;
    open.SetWindowHandle(slot->GetHwnd());
    open.DeviceId() = deviceId;
    open.At(52) = window;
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
    LogicMsg close = Message(152, LOGIC_MSG_REQUEST);
    close.DeviceId() = slot->GetDeviceID();
    close.At(16) = slot->GetChannel();
    close.At(20) = window;
    close.At(24) = slot->GetManualRecord() ? 1 : 0;
    close.SetWindowHandle(slot->GetHwnd());
    close.At(48) = userSource;
    close.At(52) = slot->GetSessionID();
    close.At(56) = recordFlag ? 1 : 0;
    qCDebug(lcCore) << "CloseVideobyWnd nUserSource " << userSource << "<<<<<<<<<<<<<<<<<<<<<<<<,";
    Post(close);
    slot->Reset();
}

void CMonitorHandle::StopPreviewByChannel(int deviceId, int channel)
{
    const auto center = CMessageCenter::Instance();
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
    LogicMsg close = Message(153, LOGIC_MSG_REQUEST);
    close.DeviceId() = deviceId;
    close.At(16) = channel;
    close.At(52) = sessionId;
    Post(close);
}

void CMonitorHandle::CloseAllVideo()
{
    const auto center = CMessageCenter::Instance();
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE)
            continue;
        LogicMsg close = Message(152, LOGIC_MSG_REQUEST);
        close.DeviceId() = slot->GetDeviceID();
        close.At(16) = slot->GetChannel();
        close.At(20) = window;
        close.SetWindowHandle(slot->GetHwnd());
        close.At(52) = slot->GetSessionID();
        Post(close);
        slot->Reset();
    }
}

void CMonitorHandle::CloseDeviceVideo(int deviceId, bool logoutAfter)
{
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(deviceId);
    if (device && device->LoginHandle > 0) {
        const auto center = CMessageCenter::Instance();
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
        LogicMsg close = Message(154, LOGIC_MSG_REQUEST);
        close.DeviceId() = deviceId;
        close.At(16) = logoutAfter ? 1 : 0;
        Post(close);
    }
    LogicMsg talk = Message(353, LOGIC_MSG_REQUEST);
    talk.DeviceId() = deviceId;
    Post(talk);
}

void CMonitorHandle::LoginDevice(int deviceId)
{
    LogicMsg login = Message(202, LOGIC_MSG_REQUEST);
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
    LogicMsg note = Message(204, LOGIC_MSG_NOTIFY);
    note.DeviceId() = deviceId;
    note.At(48) = value;
    Post(note);
}

void CMonitorHandle::NotifyDeviceLost(int deviceId)
{
    LogicMsg note = Message(101, LOGIC_MSG_NOTIFY);
    note.DeviceId() = deviceId;
    Post(note);
}

// ---------------------------------------------------------------- window settings

bool CMonitorHandle::DisplayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot)
        return false;
    LogicMsg region = Message(177, LOGIC_MSG_NOTIFY);
    region.SetWindowHandle(slot->GetHwnd());
    region.DeviceId() = slot->GetDeviceID();
    region.At(16) = slot->GetChannel();
    region.At(20) = a;
    region.At(24) = b;
    region.At(60) = x1;
    region.At(64) = y1;
    region.At(316) = x2;
    region.At(320) = y2;
    region.At(28) = flag ? 1 : 0;
    Post(region);
    return true;
}

bool CMonitorHandle::GetVideoSize(int window, int *width, int *height)
{
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot || slot->GetPlayState() == CPlayWndInfo::STATE_IDLE || slot->GetPlayState() == 3)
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
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE)
        return false;
    LogicMsg ptz = Message(0, LOGIC_MSG_REQUEST);
    ptz.DeviceId() = slot->GetDeviceID();
    ptz.At(16) = slot->GetChannel();
    ptz.At(20) = command;
    if (command >= 0 && command <= 13) {
        ptz.Id() = command <= 7 ? 260 : 261;
        ptz.At(24) = value;
        ptz.At(52) = extra;
    } else if (command >= 17 && command <= 19) {
        ptz.Id() = 253 + (command - 17);
        ptz.At(48) = extra;
    } else if (command == 26 || command == 27) {
        ptz.Id() = command == 26 ? 257 : 258;
        ptz.At(24) = extra & 0xFF;
        ptz.At(28) = (extra >> 8) & 0xFF;
        ptz.At(48) = extra >> 16;
    } else if (command == 28 || command == 29) {
        ptz.Id() = 262;
        ptz.At(24) = extra;
    } else if (command == 30) {
        ptz.Id() = 259;
        ptz.At(24) = extra & 0xFF;
    } else {
        return true; // no request for it
    }
    Post(ptz);
    return true;
}

void CMonitorHandle::SetPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    LogicMsg render = Message(178, LOGIC_MSG_NOTIFY);
    render.At(16) = firstWindow;
    render.At(20) = endWindow;
    render.At(24) = flag ? 1 : 0;
    Post(render);
}

void CMonitorHandle::SetFluencyLevel(int level)
{
    LogicMsg fluency = Message(179, LOGIC_MSG_NOTIFY);
    fluency.At(16) = level;
    Post(fluency);
}

bool CMonitorHandle::TestOpenGL()
{
    const CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(0);
    if (!slot)
        return false;
    LogicMsg test = Message(180, LOGIC_MSG_NOTIFY);
    test.At(16) = 0;
    test.SetWindowHandle(slot->GetHwnd());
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
    case 152:
        OnCloseAnswer(request);
        break;
    case 153:
        OnCloseChannelAnswer(request);
        break;
    case 154:
        // The device's video is closed: the login module logs it out.
        if (answer.Result() == 0 && request.At(16) != 0)
            PostLoginNotify(request.DeviceId(), 0);
        break;
    case 157:
    case 158:
        OnRecordAnswer(request);
        break;
    case 170:
        OnCaptureAnswer(answer, request);
        break;
    case 352:
        if (answer.Result() != 0)
            CMessageCenter::Instance()->SetTalkDevice(0);
        break;
    case 286: {
        LogicMsg kept;
        if (TakeMessage(request.KeepId(), &kept) == 0)
            OpenVideo(kept.DeviceId(), kept.At(16), kept.At(20), kept.At(52), kept.At(24), 0, true, 0);
        break;
    }
    default:
        break;
    }
}

void CMonitorHandle::OnRecordAnswer(const LogicMsg &request)
{
    // The live-view module keeps the channel's state under its session key.
    const QString key = QStringLiteral("%1:%2:0").arg(request.DeviceId()).arg(request.At(16));
    const uint8_t flag = CDataCenter::Instance()->GetChannelRecordFlag(key);
    if (CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(request.At(572)))
        slot->SetManualRecord(flag != 0);
}

void CMonitorHandle::OnCaptureAnswer(const LogicMsg &answer, const LogicMsg &request)
{
    // The module answers every picture so that no pending copy stays; only a
    // picture taken into a path of ours is told to the host.
    if (answer.Result() != 0 || request.At(28) != 0)
        return;
    Notify(3, 2, request.DeviceId(), request.At(16), request.At(20), reinterpret_cast<intptr_t>(request.Payload()), 0,
        request.At(48));
}

void CMonitorHandle::OnCloseAnswer(const LogicMsg &request)
{
    const int deviceId = request.DeviceId();
    const int channel = request.At(16);
    const int window = request.At(20);
    if (CDataCenter::Instance()->GetOpenChannel(ChannelKey(deviceId, channel), nullptr))
        return;
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (slot && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel
        && slot->GetSessionID() == request.At(52))
        slot->Reset();
    if (window >= kFirstAlarmPreviewWnd) {
        Notify(3, 1, deviceId, channel, window);
    } else if (window < kFirstQuietWnd) {
        Notify(2, 1, deviceId, channel, window);
        Notify(3, 1, deviceId, channel, window);
    }
}

void CMonitorHandle::OnCloseChannelAnswer(const LogicMsg &request)
{
    const int deviceId = request.DeviceId();
    const int channel = request.At(16);
    const auto data = CDataCenter::Instance();
    if (!data->GetDeviceInfo(deviceId) || data->GetOpenChannel(ChannelKey(deviceId, channel), nullptr))
        return;
    const auto center = CMessageCenter::Instance();
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetDeviceID() != deviceId || slot->GetChannel() != channel)
            continue;
        // Freed before the host hears of it, so a host asking in its event finds it idle.
        slot->Reset();
        if (window < kFirstQuietWnd) {
            Notify(3, 1, deviceId, channel, window);
            Notify(2, 1, deviceId, channel, window);
        }
    }
}

// ---------------------------------------------------------------- notifications

void CMonitorHandle::OnNotify(const LogicMsg &message)
{
    switch (message.Id()) {
    case 3:
        OnOpenVideoResult(message);
        break;
    case 1:
        OnDeviceState(message.DeviceId(), message.At(48), message.At(52));
        break;
    case 10:
        OnNotifyLocalRecordStop(message);
        break;
    default:
        // 4 (alarm-link tasks: none are kept), 6, 11, 12 and 36 change nothing.
        break;
    }
}

void CMonitorHandle::OnOpenVideoResult(const LogicMsg &m)
{
    const int result = m.At(16);
    const int stream = m.At(20);
    const int window = m.At(24);
    const int channel = m.At(28);
    const bool extra = m.At(44) != 0;
    const int deviceId = m.At(56);
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = extra ? center->GetExtraWndInfo(window) : center->GetWndInfo(window);
    qCDebug(lcCore).noquote() << QStringLiteral("OnOpenVideoResult %1:%2").arg(window).arg(result);
    if (!slot)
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
    Notify(2, 0, deviceId, channel, stream, 0, 0, result);
    if (result >= 0)
        Notify(3, 0, slot->GetDeviceID(), slot->GetChannel(), slot->GetWndNo(), 0, 0, result);
    else
        Notify(3, 1, deviceId, channel, window, 0, 0, result);
}

void CMonitorHandle::ReleaseWaitingWindows(int deviceId, int result)
{
    const auto center = CMessageCenter::Instance();
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetDeviceID() != deviceId || slot->GetPlayKind() != CPlayWndInfo::KIND_LIVE)
            continue;
        const int channel = slot->GetChannel();
        const int stream = slot->GetStreamType();
        slot->Reset();
        Notify(2, 0, deviceId, channel, stream, 0, 0, result);
        Notify(3, 1, deviceId, channel, window, 0, 0, result);
    }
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
    if (state == 2) {
        if (data->GetClientType() != 1 || !device)
            return;
        // The schedule program opens every scheduled channel in its window again.
        const int channels = device->AnalogChan + device->DigitalChan;
        for (int channel = 0; channel < channels; ++channel) {
            const int entry = data->IsSkedraChannel(deviceId, channel, 1);
            if (entry <= 0)
                continue;
            const int window = entry - 1;
            OpenVideo(deviceId, channel, window, data->GetSkedraStream(deviceId, channel), 1, 0, true, 0);
            qCDebug(lcCore) << "Skedra " << deviceId << channel << window;
        }
        return;
    }
    if (state == 4) {
        Notify(1, 4, deviceId);
        return;
    }
    if (!device || value == 0)
        return;
    // The connection was lost. Its windows keep their binding for the
    // reconnection, but nothing plays in them any more.
    const bool mainProgram = data->GetClientType() == 0;
    const auto center = CMessageCenter::Instance();
    for (int window = 0; window < TESRA_MAX_LIVE_WND; ++window) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetOpenRequest() != 1 || slot->GetDeviceID() != deviceId)
            continue;
        slot->SetReconnect(true);
        if (slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE) {
            slot->SetPlayState(CPlayWndInfo::STATE_IDLE);
            slot->SetPlayKind(CPlayWndInfo::KIND_NONE);
        }
        if (mainProgram) {
            Notify(2, 3, deviceId, slot->GetChannel(), window, 0, 0, slot->GetStreamType());
            Notify(3, 1, deviceId, slot->GetChannel(), window);
        }
    }
    if (mainProgram)
        Notify(1, 4, deviceId);
    PostLoginNotify(deviceId, value);
    NotifyDeviceLost(deviceId);
}

// ---------------------------------------------------------------- pictures and local recording

QString CMonitorHandle::PicturePath(const char *path)
{
    if (path && *path)
        return QString::fromLocal8Bit(path);
    return QStringLiteral("%1/%2.bmp")
        .arg(CDataCenter::Instance()->GetCapturePath(),
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

bool CMonitorHandle::CaptureByWnd(int window, const char *path)
{
    CPlayWndInfo *slot = PlayingSlot(window);
    if (!slot)
        return false;
    LogicMsg m = Message(170, LOGIC_MSG_REQUEST);
    m.DeviceId() = slot->GetDeviceID();
    m.At(16) = slot->GetChannel();
    m.At(20) = window;
    m.At(24) = slot->GetOpenRequest();
    m.At(28) = path && *path ? 1 : 0;
    if (!PutPath(m, 60, PicturePath(path)))
        return false;
    Post(m);
    return true;
}

bool CMonitorHandle::CaptureByChannel(int deviceId, int channel, const char *path, int flag)
{
    LogicMsg m = Message(170, LOGIC_MSG_REQUEST);
    m.DeviceId() = deviceId;
    m.At(16) = channel;
    m.At(20) = -1;
    m.At(48) = flag;
    if (!PutPath(m, 60, PicturePath(path)))
        return false;
    Post(m);
    return true;
}

void CMonitorHandle::SendManualRecord(int id, int deviceId, int channel, int window, const QString &path)
{
    LogicMsg m = Message(id, LOGIC_MSG_REQUEST);
    m.DeviceId() = deviceId;
    m.At(16) = channel;
    m.At(572) = window;
    if (id == 157 && !PutPath(m, 60, path))
        return;
    Post(m);
}

int CMonitorHandle::StartManualRecord(int window, const char *path)
{
    const QString folder = path && *path ? QString::fromLocal8Bit(path) : CDataCenter::Instance()->GetRecordPath();
    if (folder.toLocal8Bit().size() > 255)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto center = CMessageCenter::Instance();
    if (window >= 0) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (!slot || slot->GetManualRecord())
            return -1;
        SendManualRecord(157, slot->GetDeviceID(), slot->GetChannel(), window, folder);
        return 1;
    }
    int started = 0;
    for (int w = 0; w < TESRA_MAX_LIVE_WND; ++w) {
        CPlayWndInfo *slot = center->GetWndInfo(w);
        if (!slot || slot->GetPlayState() != CPlayWndInfo::STATE_PLAYING)
            continue;
        if (slot->GetManualRecord())
            break;
        SendManualRecord(157, slot->GetDeviceID(), slot->GetChannel(), w, folder);
        ++started;
    }
    // The caller learns whether anything was asked for.
    return started > 0 ? 1 : -1;
}

int CMonitorHandle::StopManualRecord(int window)
{
    const auto center = CMessageCenter::Instance();
    if (window >= 0) {
        CPlayWndInfo *slot = center->GetWndInfo(window);
        if (slot && slot->GetManualRecord())
            SendManualRecord(158, slot->GetDeviceID(), slot->GetChannel(), window, QString());
        return 1;
    }
    for (int w = 0; w < TESRA_MAX_LIVE_WND; ++w) {
        CPlayWndInfo *slot = center->GetWndInfo(w);
        if (slot && slot->GetManualRecord())
            SendManualRecord(158, slot->GetDeviceID(), slot->GetChannel(), w, QString());
    }
    return -1;
}

void CMonitorHandle::StartPlanRecordByWnd(int window, const QString &path)
{
    CPlayWndInfo *slot = PlayingSlot(window);
    if (!slot || path.isEmpty())
        return;
    LogicMsg m = Message(159, LOGIC_MSG_REQUEST);
    m.DeviceId() = slot->GetDeviceID();
    m.At(16) = slot->GetChannel();
    m.At(20) = window;
    m.At(572) = 0;
    if (PutPath(m, 60, path))
        Post(m);
}

void CMonitorHandle::StopPlanRecordByWnd(int window)
{
    CPlayWndInfo *slot = PlayingSlot(window);
    if (!slot)
        return;
    LogicMsg m = Message(160, LOGIC_MSG_REQUEST);
    m.DeviceId() = slot->GetDeviceID();
    m.At(16) = slot->GetChannel();
    Post(m);
}

void CMonitorHandle::StartPlanRecordByChannel(int deviceId, int channel, const QString &path)
{
    CPlayWndInfo *slot = PlanSlotOfChannel(deviceId, channel);
    if (!slot || path.isEmpty())
        return;
    LogicMsg m = Message(159, LOGIC_MSG_REQUEST);
    m.DeviceId() = deviceId;
    m.At(16) = channel;
    m.At(20) = slot->GetWndNo();
    m.At(572) = 0;
    if (PutPath(m, 60, path))
        Post(m);
}

void CMonitorHandle::StopPlanRecordByChannel(int deviceId, int channel)
{
    if (!PlanSlotOfChannel(deviceId, channel))
        return;
    LogicMsg m = Message(160, LOGIC_MSG_REQUEST);
    m.DeviceId() = deviceId;
    m.At(16) = channel;
    Post(m);
}

void CMonitorHandle::StopAllRecord()
{
    LogicMsg m = Message(161, LOGIC_MSG_REQUEST);
    Post(m);
}

void CMonitorHandle::StartAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    LogicMsg m = AlarmRecordRequest(162, deviceId, channel, alarmType, begin, end);
    Post(m);
}

void CMonitorHandle::StopAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end)
{
    LogicMsg m = AlarmRecordRequest(163, deviceId, channel, alarmType, begin, end);
    Post(m);
}

void CMonitorHandle::StartDevAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t begin, int64_t end, int window)
{
    LogicMsg m = AlarmRecordRequest(164, deviceId, channel, alarmType, begin, end);
    m.At(24) = window;
    Post(m);
}

void CMonitorHandle::StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window)
{
    LogicMsg m = AlarmRecordRequest(165, deviceId, channel, alarmType, 0, 0);
    m.At(24) = window;
    Post(m);
}

bool CMonitorHandle::OpenSound(int window)
{
    return PostToPlayingChannel(171, window);
}

bool CMonitorHandle::CloseSound(int window)
{
    return PostToPlayingChannel(172, window);
}

bool CMonitorHandle::SetColor(int window, int c1, int c2, int c3, int c4)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot || slot->GetPlayState() == CPlayWndInfo::STATE_IDLE)
        return false;
    LogicMsg m = Message(173, LOGIC_MSG_NOTIFY);
    m.DeviceId() = slot->GetDeviceID();
    m.At(16) = slot->GetChannel();
    m.At(20) = c1;
    m.At(24) = c2;
    m.At(572) = c3;
    m.At(8) = c4;
    Post(m);
    return true;
}

bool CMonitorHandle::GetColor(int window, int *out0, int *out1, int *out2, int *out3)
{
    CPlayWndInfo *slot = CMessageCenter::Instance()->GetWndInfo(window);
    if (!slot)
        return true;
    if (slot->GetPlayState() == CPlayWndInfo::STATE_IDLE)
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
    const int deviceId = m.DeviceId();
    const int channel = m.At(16);
    const int state = m.At(20);
    const QString key = ChannelKey(deviceId, channel);
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->FindWndByChannel(deviceId, channel);
    const auto data = CDataCenter::Instance();
    const DeviceInfoPtr device = data->GetDeviceInfo(deviceId);
    if (!device)
        return;
    const bool recording = state != 0 && state != 2;
    data->SetChannelRecordFlag(key, recording ? 1 : 0);
    // Only a manual or plan file (type 4) says whether the window records:
    // the end of a motion or alarm file must not block a manual start.
    if (slot && m.At(28) == 4)
        slot->SetManualRecord(recording);

    const QString folder = MessageText(m, 316);
    const QString fileName = MessageText(m, 60);
    const QString deviceName = fieldText(device->Name, sizeof(device->Name));
    QString path = recordChannelFolder(folder, QString(), channel, deviceName) + QLatin1Char('/') + fileName;
    // A manual recording lies in the folder it was reported with.
    if (!QFileInfo::exists(path) && QFileInfo::exists(folder + QLatin1Char('/') + fileName))
        path = folder + QLatin1Char('/') + fileName;
    qCDebug(lcCore).noquote() << "CMonitorHandle::OnNotifyLocalRecordStop  " << path;

    if (fileName.isEmpty())
        return;
    LocalRecordIndex::Recording file;
    file.path = path;
    file.recordType = m.At(28);
    file.channel = channel;
    file.wnd = m.At(24);
    file.beginTime = uint32_t(m.At(48));
    file.endTime = uint32_t(m.At(52));
    LocalRecordIndex::Add(file, *device);
}
