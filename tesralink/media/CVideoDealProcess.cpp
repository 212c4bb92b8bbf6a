/*
 * Runs a worker loop that keeps one alarm video in step with the latest request and reports the
 * window count when it changes. Each round re-reads the count from the settings, copies the
 * pending request under the mutex and then acts on it without the lock. Opening goes through
 * log-in, session and channel in that order, and closing undoes it in reverse. The mutex guards
 * the request and the running flag, while the log-in, session and current-video fields are used
 * without it.
 */
#include "CVideoDealProcess.h"

#include "CRealPlaySession.h"
#include "ISessionHost.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"

#include <QMutexLocker>

#include <cstring>

namespace {

// Copies at most size - 1 bytes over a zeroed field, so the text stays terminated: a 64-byte field
// takes 63 bytes. The size must be at least 1.
void CopyText(char *field, size_t size, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min(size - 1, size_t(bytes.size())));
}

} // namespace

CVideoDealProcess::CVideoDealProcess() = default;

CVideoDealProcess::~CVideoDealProcess()
{
    StopThread();
    if (m_loginHandle > 0)
        CloseCurrent();
}

void CVideoDealProcess::StartThread()
{
    {
        // The flag is set before start, since run would otherwise find it false and leave at once.
        QMutexLocker lock(&m_mutex);
        m_running = true;
        m_busy = false;
    }
    start(QThread::InheritPriority);
}

void CVideoDealProcess::StopThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        m_busy = false;
        // Flag and wake-up change under the mutex that run holds from its check until it waits, so
        // the wake-up cannot fall between the two.
        m_wake.wakeAll();
    }
    // The lock is released by now; run needs it to see the cleared flag.
    wait();
}

void CVideoDealProcess::SetRequest(const Request &request)
{
    // Replaces the pending request without waking the thread, which picks it up in its next round.
    QMutexLocker lock(&m_mutex);
    m_request = request;
}

void CVideoDealProcess::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_running)
                break;
        }
        Poll();
        QMutexLocker lock(&m_mutex);
        if (!m_running)
            break;
        m_wake.wait(&m_mutex, 1000);
    }
    CloseCurrent();
}

void CVideoDealProcess::Report()
{
    ISessionHost::Current()->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_LAYOUT, 0, 0, m_windowCount, 0, 0, 0);
}

void CVideoDealProcess::Poll()
{
    const CIniFile config(CLibSettings::AppConfigPath());
    // The current count is the default, so a missing key reports no change.
    const int count = config.Int(QStringLiteral("AlarmGlobal/AlarmWndNum"), m_windowCount);
    if (count != m_windowCount) {
        m_windowCount = count;
        Report();
    }
    Request request;
    {
        QMutexLocker lock(&m_mutex);
        m_busy = true;
        request = m_request;
    }
    HandleRequest(request);
}

void CVideoDealProcess::HandleRequest(const Request &request)
{
    if (request.state == Request::NOTHING)
        return;
    const auto host = ISessionHost::Current();
    if (request.state == Request::CLOSE) {
        if (m_session && m_session->GetStreamHandle() != 0)
            m_session->DisconnectChannel(m_loginHandle, m_currentWindow);
        host->CloseVideoByWnd(m_currentWindow);
        Report();
        m_currentText[0].clear();
        m_currentText[1].clear();
        LogOut();
        m_currentWindow = 0;
        return;
    }

    const int source = request.source == 0 ? 0 : 1;
    const QString &text = request.deviceText[source];
    // A request stays pending after it is handled and returns each round. Only channel and text
    // are compared, so a new window or stream type alone does not reopen the video.
    if (request.channel == m_currentChannel && text == m_currentText[source])
        return;
    const auto adapter = getSocketInterface(0, 0);
    if (!adapter)
        return;
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    CopyText(device.CloudID, sizeof(device.CloudID), text);
    CopyText(device.UserName, sizeof(device.UserName), request.userName);
    CopyText(device.Password, sizeof(device.Password), request.password);
    if (source == 0)
        device.LoginType = 2;

    if (m_loginHandle > 0)
        adapter->DisconnectDevice(m_loginHandle);
    Tesra_DeviceInfo target = device;
    m_loginHandle = adapter->ConnectDevice(device, &target);
    if (m_loginHandle <= 0)
        return;

    if (!m_session)
        m_session = std::make_unique<CRealPlaySession>(0, request.channel - 1, request.window);
    // The session's disconnect stops its stream through the adapter.
    m_session->DisconnectChannel(m_loginHandle, request.window);
    Report();
    m_requestedWindow = request.window;
    if (m_session->ConnectChannel(request.window, request.channel - 1, m_loginHandle, request.streamType)) {
        // Recorded only once the channel is connected.
        m_currentChannel = request.channel;
        m_currentText[source] = text;
        m_currentWindow = request.window;
    }
}

// A log-in that is given up is logged out, so the device keeps no stale
// connection of ours.
void CVideoDealProcess::LogOut()
{
    if (m_loginHandle > 0) {
        if (const auto adapter = getSocketInterface(0, 0))
            adapter->DisconnectDevice(m_loginHandle);
    }
    m_loginHandle = 0;
}

void CVideoDealProcess::CloseCurrent()
{
    if (m_loginHandle > 0) {
        if (m_session && m_session->GetStreamHandle() != 0)
            m_session->DisconnectChannel(m_loginHandle, m_requestedWindow);
        LogOut();
        m_currentText[0].clear();
        m_currentText[1].clear();
    }
    Report();
}
