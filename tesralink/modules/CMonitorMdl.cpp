#include "CMonitorMdl.h"

#include "IModuleHost.h"
#include "TesraLink.h"
#include "media/COpenGLThread.h"
#include "media/CRealPlaySession.h"
#include "media/IDecodeHost.h"
#include "stores/CDeviceInfoManager.h"

#include <QDateTime>
#include <QDebug>

#include <vector>

namespace {

constexpr int kLoginAnswerNew = 100; // the login module's result for a new log-in
constexpr int kLoginAnswerAlready = 1;

bool DeviceKnown(int deviceId)
{
    const auto store = CDeviceInfoManager::Peek();
    return store && store->getDeviceById(deviceId);
}

} // namespace

CMonitorMdl::CMonitorMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CMonitorMdl::~CMonitorMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    // A session's destructor disconnects a connected stream.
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

// ---------------------------------------------------------------- messages

int CMonitorMdl::OnRequest(const LogicQueueMsg &message)
{
    switch (message.msg.Id()) {
    case 152:
        return HandleCloseVideoByWndNo(message);
    case 153:
        return HandleCloseVideoByCamera(message);
    case 154:
        return HandleCloseVideoByDevID(message);
    case 166: {
        CRealPlaySession *session = ChannelSession(message);
        if (session && session->Reserved3(message.msg.At(20), message.msg.At(36), message.msg.At(40)))
            return AnswerNow(message, 0);
        return -1;
    }
    default:
        // Local recording and capture of live windows have no handler here yet.
        return -1;
    }
}

int CMonitorMdl::OnNotify(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    switch (m.Id()) {
    case 168:
        HandleOpenVideo(message, false);
        break;
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176:
    case 177:
        HandleSettings(message);
        break;
    case 178:
        HandleRenderStatus(m.At(16), m.At(20), m.At(24) != 0);
        break;
    case 179:
        HandleFluency(m.At(16));
        break;
    case 180:
        HandleOpenGLTest(m.At(16), m.WindowHandle());
        break;
    case 181:
        HandleDeviceLost(m.DeviceId());
        break;
    default:
        break;
    }
    return 0;
}

int CMonitorMdl::OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request)
{
    LogicQueueMsg kept;
    if (TakeRequest2(request.msg.KeepId(), &kept) != 0)
        return 0;
    if (answer.msg.Id() == 202)
        OnLoginAnswer(answer, kept);
    return 0;
}

void CMonitorMdl::PostOpenResult(const LogicQueueMsg &open, int result)
{
    LogicQueueMsg note;
    note.msg.Id() = 3;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.msg.At(16) = result;
    note.msg.At(20) = open.msg.At(20);
    note.msg.At(24) = open.msg.At(52);
    note.msg.At(28) = open.msg.At(16);
    note.msg.At(44) = 0; // a window of the handle's live table
    note.msg.At(56) = open.msg.DeviceId();
    note.source = MODULE_MONITOR;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CMonitorMdl::PostChannelNote(int id, int deviceId, int channel, int value20, int value24)
{
    LogicQueueMsg note;
    note.msg.Id() = id;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.msg.DeviceId() = deviceId;
    note.msg.At(16) = channel;
    note.msg.At(20) = value20;
    note.msg.At(24) = value24;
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
    const auto found = m_sessions.find(SessionKey(message.msg.DeviceId(), message.msg.At(16), 0));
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

void CMonitorMdl::HandleOpenVideo(const LogicQueueMsg &message, bool afterLogin)
{
    qDebug() << "CMonitorMdl::HandleOpenVideo() before";
    const LogicMsg &m = message.msg;
    const int deviceId = m.DeviceId();
    const int channel = m.At(16);
    const int window = m.At(52);
    // A newer opening of the window replaces one that waits for a log-in.
    m_waitingOpens.erase(window);
    if (!DeviceKnown(deviceId)) {
        // The window was marked as playing by the handle: free it.
        PostOpenResult(message, TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
        qDebug() << "CMonitorMdl::HandleOpenVideo() after";
        return;
    }
    qDebug().noquote() << QStringLiteral("Open video -lDevId: %1---nChannlNo %2,nWndNo %3,hwnd %4")
                              .arg(deviceId)
                              .arg(channel)
                              .arg(window)
                              .arg(quintptr(m.WindowHandle()));
    const int state = IModuleHost::Current()->GetDeviceLoginState(deviceId);
    if (state == 0 && !afterLogin) {
        // The device logs in first; its answer opens the window.
        LogicQueueMsg login = message;
        login.msg.Id() = 202;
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
    qDebug() << "CMonitorMdl::HandleOpenVideo() after";
}

void CMonitorMdl::OpenOnDevice(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int deviceId = m.DeviceId();
    const int channel = m.At(16);
    const int stream = m.At(20);
    const int window = m.At(52);
    const uintptr_t hwnd = m.WindowHandle();
    const int windowClass = WindowClass(window);
    std::unique_ptr<CRealPlaySession> &slot = m_sessions[SessionKey(deviceId, channel, windowClass)];
    if (!slot)
        slot = std::make_unique<CRealPlaySession>(deviceId, channel, window);
    CRealPlaySession &session = *slot;

    if (session.GetStreamHandle() != 0 && session.GetStreamType() == stream && session.GetWndNo() == window) {
        // Already playing here: only the window handle may have changed.
        session.SetWindow(hwnd);
        PostOpenResult(message, 0);
        qDebug() << "CMonitorMdl::HandleOpenVideo() Mid after";
        return;
    }
    if (session.GetStreamHandle() != 0 && session.GetDecoderIndex() != window) {
        // The channel moves to another window: the one it leaves stops
        // instead of keeping a running decoder with a frozen picture.
        session.DisconnectChannel(0, 0, 0);
    }
    session.SetWndNo(window);
    session.SetStreamType(stream);
    session.setDecodeMode(m.At(28) != 0);
    const bool opened = session.ConnectChannel(hwnd, window);
    qDebug().noquote() << "MonitorMdl pRealsession->OpenVideo() bRet = " << opened << "nchannel = " << channel
                       << "nWndNo= " << window << " time "
                       << QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
    if (opened)
        IModuleHost::Current()->SetOpenChannel(deviceId, channel, windowClass, 1, stream);
    PostOpenResult(message, opened ? 0 : -1);
}

void CMonitorMdl::OnLoginAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &kept)
{
    if (kept.msg.Id() != 168)
        return;
    const int window = kept.msg.At(52);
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
    qDebug() << "CMonitorMdl::HandleCloseVideoByWndNo() before";
    const LogicMsg &m = message.msg;
    const int deviceId = m.DeviceId();
    const int channel = m.At(16);
    const int window = m.At(20);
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
            session->DisconnectChannel(m.WindowHandle(), m.At(40), 0);
            session.reset();
            IModuleHost::Current()->SetOpenChannel(deviceId, channel, windowClass, 0, 0);
            result = AnswerNow(message, 0);
        }
    }
    qDebug() << "CMonitorMdl::HandleCloseVideoByWndNo() after";
    return result;
}

int CMonitorMdl::HandleCloseVideoByCamera(const LogicQueueMsg &message)
{
    qDebug() << "CMonitorMdl::HandleCloseVideoByCamera() before";
    const int deviceId = message.msg.DeviceId();
    const int channel = message.msg.At(16);
    DropWaitingOpens(deviceId, channel, -1);
    int result = -1;
    if (DeviceKnown(deviceId)) {
        const auto found = m_sessions.find(SessionKey(deviceId, channel, 0));
        if (found != m_sessions.end()) {
            std::unique_ptr<CRealPlaySession> session = std::move(found->second);
            m_sessions.erase(found);
            if (session->GetDecoderIndex() != -1) {
                session->DisconnectChannel(0, 0, 0);
                session->SetStreamHandle(0);
                IModuleHost::Current()->SetOpenChannel(deviceId, channel, 0, 0, 0);
            }
            session.reset();
            result = AnswerNow(message, 0);
        }
    }
    qDebug() << "CMonitorMdl::HandleCloseVideoByCamera() after";
    return result;
}

int CMonitorMdl::HandleCloseVideoByDevID(const LogicQueueMsg &message)
{
    qDebug() << "CMonitorMdl::HandleCloseVideoByDevID() before";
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
        if (session.GetDeviceID() != deviceId || session.GetStreamHandle() == 0) {
            ++it;
            continue;
        }
        ++m_closeCount;
        qDebug() << "close channel " << m_closeCount;
        const int channel = session.GetChannel();
        const int window = session.GetWndNo();
        session.DisconnectChannel(0, 0, 0);
        it = m_sessions.erase(it);
        host->SetOpenChannel(deviceId, channel, WindowClass(window), 0, 0);
        closed.push_back(Closed { channel, window });
    }
    for (const Closed &c : closed) {
        host->NotifyUser(2, 1, deviceId, c.channel, c.window, 0, 0, 0);
        host->NotifyUser(3, 1, deviceId, c.channel, c.window, 0, 0, 0);
    }
    AnswerNow(message, 0);
    qDebug() << "CMonitorMdl::HandleCloseVideoByDevID() after";
    return 0;
}

void CMonitorMdl::HandleDeviceLost(int deviceId)
{
    DropWaitingOpens(deviceId, -1, -1);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealPlaySession &session = *it->second;
        if (session.GetDeviceID() == deviceId && session.GetStreamHandle() != 0) {
            session.DisconnectChannel(0, 0, 0);
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- settings

void CMonitorMdl::HandleSettings(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    CRealPlaySession *session = ChannelSession(message);
    if (!session)
        return;
    const int deviceId = m.DeviceId();
    const int channel = m.At(16);
    switch (m.Id()) {
    case 171:
        session->OpenSound();
        PostChannelNote(31, deviceId, channel, 1, -1);
        break;
    case 172:
        session->CloseSound();
        PostChannelNote(31, deviceId, channel, 0, -1);
        break;
    case 173:
        session->SetColor(m.At(20), m.At(24), m.At(572), m.At(8));
        PostChannelNote(32, deviceId, channel, -1, 0);
        break;
    case 174:
        session->SetVolume(m.At(20));
        break;
    case 175: {
        int level = 0;
        if (session->GetVolume(&level))
            PostChannelNote(13, deviceId, channel, level, 0);
        break;
    }
    case 176:
        session->SetOverlay(m.At(36), m.At(60), m.At(64), m.At(316), m.At(320));
        break;
    case 177:
        session->SetDisplayRegion(
            m.WindowHandle(), m.At(60), m.At(64), m.At(316), m.At(320), m.At(20), m.At(24), m.At(28) != 0);
        break;
    default:
        break;
    }
}

void CMonitorMdl::HandleRenderStatus(int first, int end, bool enable)
{
    const int last = end == -1 ? first : end - 1;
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
