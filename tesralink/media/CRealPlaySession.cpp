/*
 * Opens, feeds, records and closes the live stream of one device channel, decoding through a pool
 * channel looked up by index at each use. An opening passes through three stages that share an
 * Opening: BeginConnect prepares the decoder and picks the log-in, RequestStream waits on the
 * device, FinishConnect stores the stream handle or undoes the preparation. From then on the
 * adapter calls OnStreamData, which feeds the decode channel under the lock that Detach takes too.
 * Recordings run in the decode channel, while m_records keeps their names, folders and times by
 * kind; RollRecord asks for a new file and TakeSwitchedFile notices the change.
 */
#include "CRealPlaySession.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "DisplayRegion.h"
#include "ISessionHost.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SdkErrors.h"
#include "adapters/SocketFactory.h"
#include "platform/PathBytes.h"
#include "util/CRecordClock.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The adapter's error code that NotifyOpenFailed reports as a channel limit instead of a plain
// failure to open.
constexpr int kSdkNoStream = -12002;
constexpr int kAbilityCommand = 9;
constexpr int kAbilitySize = 229;
// An offset into the ability reply, so it must stay below kAbilitySize (174 < 229).
constexpr int kCorridorByte = 174;
constexpr int kCorridorCommand = 145;
constexpr int kCorridorSize = 264;
// Four bytes are copied from this offset, 32 to 35, which must lie within kCorridorSize.
constexpr int kCorridorValueOffset = 32;

// Decides two things: whether RequestStream asks for the corridor value, and whether recordings
// can get the "avi" ending. Vendor 7 is not in the list, so its manual recording is an exception
// of its own in RecordEnding.
bool IsMakerFamily(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10 || vendor == 1;
}

QString DeviceName(const Tesra_DeviceInfo &device)
{
    // The length is bounded by the array, because a name that fills it completely has no
    // terminating zero.
    return QString::fromLocal8Bit(device.Name, int(strnlen(device.Name, sizeof(device.Name))));
}

// An empty folder counts as success with nothing made, so a bare file name needs no special case.
bool MakeFolder(const QString &folder)
{
    return folder.isEmpty() || makeFolderChain(pathBytes(folder).constData());
}

// The folder of a recording below its record folder, and its file: false
// when a level of either below the record folder is a link (one put in place
// of a window or channel folder would lead the recording out of the record
// folder), which fails the recording as one whose file cannot be made.
bool RecordFolderReady(const QString &root, const QString &folder, const QString &file)
{
    // The folder is made first; the link check on the file runs only when that worked.
    return makeFolderBelow(root, folder) && !linkBelow(root, file);
}

QString NowName()
{
    // Local time down to the millisecond, 17 digits on a 24-hour clock, so that two recordings
    // begun within the same second still get different names and the names sort by time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

// The ending of a recording's file name: the window's own recording is an
// AVI file where the player records it, the stream itself for vendor 2,
// whose player does not; the channel records the maker's families into AVI
// files (the pass-through family's plan too) unless the record format says
// otherwise, and the other vendors' streams as they come.
QString RecordEnding(CRealPlaySession::RecordKind kind, int vendor)
{
    if (kind == CRealPlaySession::RECORD_WINDOW)
        return vendor == 2 ? QStringLiteral("h264") : QStringLiteral("avi");
    // Vendor 7 with a manual recording is no bare stream and gets "avi" at record format 0, while
    // its motion recording gets "h264". Vendor 3 gets "h264" for both, whatever the format is.
    const bool stream = !IsMakerFamily(vendor) && !(kind == CRealPlaySession::RECORD_MANUAL && vendor == 7);
    return stream || ISessionHost::Current()->GetRecordFormat() != 0 ? QStringLiteral("h264") : QStringLiteral("avi");
}

// The host's call takes six values; the last two are sent as 0, and values a caller leaves out are
// 0 too.
void Notify(int type, int subType, intptr_t v1, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0)
{
    ISessionHost::Current()->NotifyUser(type, subType, v1, v2, v3, v4, 0, 0);
}

// A region that carries only the window and the stream it belongs to, with its other fields at
// their defaults; CloseDecoder and the failure paths hand it over to take back what was set
// before.
DisplayRegion ClearedRegion(uintptr_t hwnd, int streamHandle)
{
    DisplayRegion region;
    region.hwnd = hwnd;
    region.streamHandle = streamHandle;
    return region;
}

} // namespace

CRealPlaySession::CRealPlaySession(int deviceId, int channel, int wndNo)
    : m_deviceId(deviceId)
    , m_channel(channel)
    , m_wndNo(wndNo)
{
    // The info starts zeroed and is read only when the host knows the device, so an unknown device
    // leaves the stream type at its default.
    Tesra_DeviceInfo device {};
    if (ISessionHost::Current()->GetDevice(deviceId, &device) && device.LoginType == 2)
        m_streamType = 1;
}

// A stream is closed by the same pair of methods that opened it: a non-zero m_ownLoginHandle marks
// one opened on a log-in passed by the caller. The decoder of its own goes back to the pool last,
// since closing the stream still uses that channel.
CRealPlaySession::~CRealPlaySession()
{
    if (m_streamHandle != 0) {
        if (m_ownLoginHandle != 0)
            DisconnectChannel(m_ownLoginHandle, m_wndNo);
        else
            DisconnectChannel(0, 0, 0);
    }
    if (m_ownDecoder >= 0) {
        if (const auto pool = CDecodeChannelManager::Peek())
            pool->giveBackOwnChannel(m_ownDecoder);
    }
}

// Looks the channel up anew at each call instead of keeping it, so a pool that has gone or an
// index of -1 gives null, which callers must check. The shared pointer keeps the channel alive for
// as long as the caller works with it.
std::shared_ptr<CDecodeChannel> CRealPlaySession::Channel() const
{
    if (m_decoderIndex < 0)
        return nullptr;
    const auto pool = CDecodeChannelManager::Peek();
    return pool ? pool->getChannel(m_decoderIndex) : nullptr;
}

// Must run before ResetConnection, because the cleared region carries m_streamHandle.
// `closeSplitter` is false after a failed opening with a picture, as that path opened no frame
// splitter.
void CRealPlaySession::CloseDecoder(CDecodeChannel &channel, uintptr_t hwnd, bool closeSplitter)
{
    channel.SetDisplayRegion(ClearedRegion(hwnd, m_streamHandle));
    channel.Stop(0, 0);
    channel.CloseStream(0);
    if (closeSplitter)
        channel.CloseFrameSplitter();
}

// From here Channel() gives null until the next connect sets an index. m_ownDecoder is kept, so a
// later opening with kOwnDecoder takes the same channel again. Only the window's recording is
// marked as ended; the other kinds keep their flags.
void CRealPlaySession::ResetConnection()
{
    m_streamHandle = 0;
    m_streamType = 0;
    m_records[RECORD_WINDOW].running = false;
    m_decoderIndex = -1;
    m_decodeMode = false;
    m_started = false;
}

// Asks in two steps: the ability reply tells whether the device has the value at all, and only
// then is it read. False leaves *value untouched.
bool CRealPlaySession::QueryCorridorValue(ISocketInterFace &adapter, int loginHandle, int32_t *value)
{
    char ability[kAbilitySize] = {};
    int length = 0;
    // The result is not looked at: the buffer starts zeroed, so a reply that was never filled in
    // reads as "not supported" at the test below.
    adapter.GetDevConfig(loginHandle, 0, kAbilityCommand, -1, ability, kAbilitySize, &length, 0);
    if (ability[kCorridorByte] == 0)
        return false;
    char corridor[kCorridorSize] = {};
    if (adapter.GetDevConfig(loginHandle, 0, kCorridorCommand, 0, corridor, kCorridorSize, &length, 0) < 1)
        return false;
    // Copied byte by byte, since a char array gives no promise of alignment for a 32-bit read.
    std::memcpy(value, corridor + kCorridorValueOffset, sizeof(*value));
    return true;
}

bool CRealPlaySession::ConnectChannel(uintptr_t hwnd, int decoderIndex)
{
    return Connect(hwnd, decoderIndex, false);
}

bool CRealPlaySession::ConnectChannelQuietly(uintptr_t hwnd, int decoderIndex)
{
    return Connect(hwnd, decoderIndex, true);
}

// Runs the three stages in a row on the calling thread, which therefore waits for the device. A
// caller that must not wait runs RequestStream elsewhere between the other two. When BeginConnect
// fails, FinishConnect is not reached and no failure event is sent.
bool CRealPlaySession::Connect(uintptr_t hwnd, int decoderIndex, bool quiet)
{
    Opening opening;
    opening.quiet = quiet;
    switch (BeginConnect(hwnd, decoderIndex, opening)) {
    case Begun::Failed:
        return false;
    case Begun::Done:
        return true;
    case Begun::Pending:
        break;
    }
    RequestStream(opening);
    return FinishConnect(opening);
}

// A last-data time of 0 means that nothing has come yet; OnStreamData recognises the first data by
// it, so every new opening has a first again. Relaxed order is enough because the values stand
// alone and no other data is published through them.
void CRealPlaySession::BeginWatch()
{
    m_streamEnded.store(false, std::memory_order_relaxed);
    m_lastDataMs.store(0, std::memory_order_relaxed);
    m_streamBeganMs.store(SessionRecordState::SteadyMs(), std::memory_order_relaxed);
}

// The stage before the wait. It copies what the request needs (adapter, channel, log-in, stream
// type, device channel) into the opening, so that RequestStream reads no field of the session.
// Failed means that no request may follow; Pending means that RequestStream and then FinishConnect
// must.
CRealPlaySession::Begun CRealPlaySession::BeginConnect(uintptr_t hwnd, int decoderIndex, Opening &opening)
{
    if (decoderIndex == kOwnDecoder) {
        const auto pool = CDecodeChannelManager::Peek();
        // Taken from the pool once and kept until the destructor, so reconnecting does not use up
        // further channels. When none can be had the index stays negative, Channel() gives null
        // and the opening fails below.
        if (m_ownDecoder < 0 && pool)
            m_ownDecoder = pool->takeOwnChannel();
        decoderIndex = m_ownDecoder;
    }
    m_decoderIndex = decoderIndex;
    BeginWatch();
    const auto host = ISessionHost::Current();
    Tesra_DeviceInfo device {};
    if (!host->GetDevice(m_deviceId, &device))
        return Begun::Failed;
    const auto adapter = getSocketInterface(device.DeviceType, device.Vendor);
    const auto channel = Channel();
    if (!adapter || !channel)
        return Begun::Failed;

    opening.adapter = adapter;
    opening.channel = channel;
    opening.vendor = device.Vendor;
    opening.hwnd = hwnd;
    opening.deviceChannel = m_channel;
    opening.queryCorridor = IsMakerFamily(device.Vendor);
    using Road = Opening::Road;
    // RecordOnly takes this path for every client type, Program only when the client type is 1;
    // any other opening goes on to the decoder and the picture.
    if (opening.road == Road::RecordOnly || (opening.road == Road::Program && host->GetClientType() == 1)) {
        // The schedule program only records, as does a session that is
        // there for a recording alone: the stream reaches the record writer
        // through the frame splitter, nothing is decoded or drawn. Its
        // request waits on the device off the owner's thread as any other.
        if (m_streamHandle != 0) {
            // The old stream and its splitter go before the new splitter is opened, so the new
            // stream does not continue in the remains of the old one.
            adapter->DisconnectChanel(m_streamHandle, device.LoginHandle, m_channel, 0);
            channel->CloseFrameSplitter();
            m_streamHandle = 0;
        }
        channel->OpenFrameSplitter();
        // This path never calls open, which is where the other one passes the vendor, so the
        // channel learns it here.
        channel->SetPlayerType(device.Vendor);
        m_loginHandle = device.LoginHandle;
        opening.recordOnly = true;
        opening.loginHandle = device.LoginHandle;
        opening.streamType = m_streamType;
        return Begun::Pending;
    }

    // Window, decode mode, open and StartPreview come before the request: the adapter may deliver
    // data before FinishConnect has run, and OnStreamData passes it straight to the channel.
    channel->SetWindow(hwnd);
    channel->SetDecodeMode(m_decodeMode ? 1 : 0);
    const bool opened = channel->open(0, device.Vendor, 1);
    qCDebug(lcMedia) << "pChannel->open() result = " << opened;
    if (!opened)
        return Begun::Failed;
    const bool previewing = channel->StartPreview(0);
    qCDebug(lcMedia) << "pChannel->StartPreview() result = " << previewing;
    if (!previewing)
        return Begun::Failed;

    // These windows get a log-in of their own so that they do not share the
    // device's first connection.
    int loginHandle = device.LoginHandle;
    int which = 0;
    // The ends are inclusive and the ranges adjoin: 320 to 383 and 394 to 447 use LoginHandle2,
    // 384 to 393 LoginHandle3. Index 390 gives 3, index 400 gives 2, and index 12 gives 0, which
    // stays on the device's LoginHandle.
    if ((decoderIndex >= 394 && decoderIndex <= 447) || (decoderIndex >= 320 && decoderIndex <= 383))
        which = 2;
    else if (decoderIndex >= 384 && decoderIndex <= 393)
        which = 3;
    if (which != 0) {
        loginHandle = which == 2 ? device.LoginHandle2 : device.LoginHandle3;
        // Zero or below means that this log-in has not been made yet.
        if (loginHandle <= 0) {
            // Made by the request, which waits on the device off this thread.
            opening.ownLogin = which;
            // A copy that the opening owns, because the request may run after this method and its
            // local device are gone.
            opening.device = std::make_shared<const Tesra_DeviceInfo>(device);
            loginHandle = 0;
        }
    }

    if (m_streamHandle != 0) {
        // The old stream is closed on the log-in it was opened with, so this has to come before
        // m_loginHandle takes the new one.
        adapter->DisconnectChanel(m_streamHandle, m_loginHandle, m_channel, 0);
        // Closed: a close while the new request is in flight must not
        // close the handle again, which the device may give the new stream.
        m_streamHandle = 0;
    }
    m_loginHandle = loginHandle;
    channel->SetFluency(0, host->GetFluencyLevel());
    opening.loginHandle = loginHandle;
    opening.streamType = m_streamType;
    return Begun::Pending;
}

// False for an opening without an adapter, as BeginConnect leaves it when it fails early.
bool CRealPlaySession::RequestsConcurrently(const Opening &opening)
{
    return opening.adapter && opening.adapter->ConnectsConcurrently();
}

// Meant for the time between BeginConnect and RequestStream: when the host meanwhile reports the
// log-in this opening was to make, that one is used. With ownLogin back at 0, RequestStream makes
// no second log-in and DropOpening does not close the shared one. Example: windows 320 and 321
// begin together and both find LoginHandle2 at 0; whichever asks again once it is set makes none.
void CRealPlaySession::TakeOwnLogin(Opening &opening) const
{
    if (opening.ownLogin == 0)
        return;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(m_deviceId, &device))
        return;
    const int made = opening.ownLogin == 3 ? device.LoginHandle3 : device.LoginHandle2;
    if (made > 0) {
        opening.loginHandle = made;
        opening.ownLogin = 0;
    }
}

// The stage that waits on the device. It writes its results only into the opening and uses the
// session merely as the callback's user value, so it can run away from the owner's thread. The
// session must outlive the call, and after it for as long as the adapter may call back.
void CRealPlaySession::RequestStream(Opening &opening)
{
    if (opening.ownLogin != 0 && opening.device) {
        // The log-in fills in a device record that is not needed here; only the handle it returns
        // counts.
        Tesra_DeviceInfo scratch {};
        opening.loginHandle = opening.adapter->ConnectDevice(*opening.device, &scratch);
    }
    opening.result = opening.adapter->ConnectChanel(opening.loginHandle, opening.deviceChannel, opening.streamType,
        opening.hwnd, &opening.sdkError, &CRealPlaySession::OnStreamData, this);
    // Asked only once the stream is open. If the query fails, corridorReported stays false and the
    // channel's parameter is left as it was.
    if (opening.result > 0 && opening.queryCorridor)
        opening.corridorReported = QueryCorridorValue(*opening.adapter, opening.loginHandle, &opening.corridorValue);
}

// Call it once, after RequestStream, with an opening for which BeginConnect gave Pending. It alone
// turns the result into session state: above 0 it becomes the stream handle, otherwise the decoder
// preparation is undone and the host is told unless the opening is quiet.
bool CRealPlaySession::FinishConnect(Opening &opening)
{
    const int result = opening.result;
    if (opening.recordOnly) {
        qCDebug(lcMedia) << "FUN_SKEDRA pSocket->ConnectChanel() result = " << result << "pChannel type "
                         << opening.channel->GetPlayerType();
        if (result > 0) {
            m_streamHandle = result;
            if (opening.corridorReported)
                opening.channel->SetPlayerParam0(opening.corridorValue);
            // Data that arrived before this point already ended the wait, so the begin time from
            // BeginWatch then stays.
            if (m_lastDataMs.load(std::memory_order_relaxed) == 0)
                m_streamBeganMs.store(SessionRecordState::SteadyMs(), std::memory_order_relaxed);
            return true;
        }
        NotifyOpenFailed(opening);
        // No decoder was opened on this path, so there is none to stop: the region is cleared and
        // the pool gets the index back.
        opening.channel->SetDisplayRegion(ClearedRegion(0, result));
        if (const auto pool = CDecodeChannelManager::Peek())
            pool->release(m_decoderIndex);
        return false;
    }
    qCDebug(lcMedia) << "RealPlaySession pSocket->ConnectChanel() result = " << result << "channel= " << m_channel
                     << "wndNo = " << m_wndNo << "time"
                     << QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
    // Set whether or not the request succeeded; only ResetConnection takes it back.
    m_started = true;
    if (opening.ownLogin != 0) {
        // Passed to the host under its number, 2 or 3, which are the LoginHandle2 and LoginHandle3
        // that BeginConnect looks at, so the log-in is not tied to this one stream.
        ISessionHost::Current()->SetStreamLogin(m_deviceId, opening.ownLogin, opening.loginHandle);
        m_loginHandle = opening.loginHandle;
    }
    if (result > 0) {
        m_streamHandle = result;
        if (opening.corridorReported)
            opening.channel->SetPlayerParam0(opening.corridorValue);
        // Its first picture is awaited from now, however long the request took.
        if (m_lastDataMs.load(std::memory_order_relaxed) == 0)
            m_streamBeganMs.store(SessionRecordState::SteadyMs(), std::memory_order_relaxed);
        // The third value is 1 only for a reported value other than 0. A device that reports 0 and
        // one that cannot report look the same to the listener.
        if (!opening.quiet)
            Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_PROPORTION, m_deviceId,
                opening.corridorReported && opening.corridorValue != 0 ? 1 : 0, m_wndNo);
        return true;
    }
    NotifyOpenFailed(opening);
    CloseDecoder(*opening.channel, 0, false);
    return false;
}

// Sends exactly one event for a failure that is not quiet. The no-stream code gets an event of its
// own, with the window in place of an error code; others are translated first, and a translated 1
// is sent as 0.
void CRealPlaySession::NotifyOpenFailed(const Opening &opening) const
{
    // A quiet opening that fails is tried again later: the host heard once.
    if (opening.quiet)
        return;
    if (opening.sdkError == kSdkNoStream) {
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CHANNEL_LIMIT, m_deviceId, m_channel, m_wndNo);
        return;
    }
    int code = translateSdkError(opening.sdkError, 0);
    if (code == 1)
        code = 0;
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_FAILED, m_deviceId, m_channel, code);
}

// Taking the feed lock means that no callback is feeding the decode channel when this returns, and
// later ones stop at the flag. It covers the feeding only: the first-data hook and the resolution
// event run after the lock is released.
void CRealPlaySession::Detach()
{
    std::lock_guard<std::mutex> lock(m_feedLock);
    m_detached = true;
}

// For an opening that no session will take over. It uses the opening's own handles, not the
// session's, and closes the stream before the log-in that carries it. A shared log-in (ownLogin 0)
// is left alone. The result and the handle are zeroed, so a second call does nothing.
void CRealPlaySession::DropOpening(Opening &opening)
{
    if (opening.result > 0 && opening.adapter)
        opening.adapter->DisconnectChanel(opening.result, opening.loginHandle, opening.deviceChannel, 0);
    opening.result = 0;
    // A log-in it made for itself goes too: its window has gone.
    if (opening.ownLogin != 0 && opening.loginHandle > 0 && opening.adapter)
        opening.adapter->DisconnectDevice(opening.loginHandle);
    opening.loginHandle = 0;
}

// Gives -100 when the adapter answers below 1, and 0 otherwise, also for an unknown device or a
// missing adapter, where nothing was asked. The decoder is closed whatever the adapter answered.
// `value` goes to the adapter unchanged; the second parameter is not read.
int CRealPlaySession::DisconnectChannel(uintptr_t hwnd, int, int value)
{
    const auto host = ISessionHost::Current();
    Tesra_DeviceInfo device {};
    const bool known = host->GetDevice(m_deviceId, &device);
    QElapsedTimer elapsed;
    elapsed.start();
    qCDebug(lcMedia) << "CRealPlaySession   DisconnectChannel lDeiID" << m_deviceId << " nChannel" << m_channel
                     << "  nWndNo" << m_wndNo << "  lLoginHandle" << m_loginHandle << "  before " << elapsed.elapsed();
    int result = 0;
    if (known) {
        if (const auto adapter = getSocketInterface(device.DeviceType, device.Vendor)) {
            if (adapter->DisconnectChanel(m_streamHandle, m_loginHandle, m_channel, value) < 1)
                result = -100;
        }
    }
    qCDebug(lcMedia) << "CRealPlaySession   DisconnectChannel lDeiID" << m_deviceId << " nChannel" << m_channel
                     << "  nWndNo" << m_wndNo << "  lLoginHandle" << m_loginHandle << "  after " << elapsed.elapsed();
    if (const auto channel = Channel()) {
        // The decoder first: resetting clears the stream handle that the cleared region needs.
        CloseDecoder(*channel, hwnd, true);
        ResetConnection();
    }
    return result;
}

// Opens on a log-in handle that the caller holds, with the adapter for type 0 and vendor 0 and the
// window number as decoder index. All of it, the wait for the device included, runs on the calling
// thread. Handles and channel number are stored only on success.
bool CRealPlaySession::ConnectChannel(int wndNo, int channelNo, int loginHandle, int streamType)
{
    m_decoderIndex = wndNo;
    const auto host = ISessionHost::Current();
    uintptr_t hwnd = 0;
    int playState = 0;
    bool found = host->GetWindow(wndNo, &hwnd, &playState);
    // One look before the loop and up to four more, 5 ms apart, so an unknown window costs about
    // 20 ms before this gives up.
    for (int tries = 0; !found && tries < 4; ++tries) {
        QThread::msleep(5);
        found = host->GetWindow(wndNo, &hwnd, &playState);
    }
    if (!found)
        return false;
    if (playState == 1) {
        // A window that is playing is closed through the host first, and its handle and state are
        // then read again, as the close may have changed them.
        host->CloseVideoByWnd(wndNo);
        host->GetWindow(wndNo, &hwnd, &playState);
    }
    const auto adapter = getSocketInterface(0, 0);
    const auto channel = Channel();
    if (!adapter || !channel)
        return false;

    int sdkError = 0;
    // Client type 1 records without a picture, as in BeginConnect: only the frame splitter is
    // opened, not the decoder.
    if (host->GetClientType() == 1) {
        if (m_streamHandle != 0) {
            adapter->DisconnectChanel(m_streamHandle, loginHandle, channelNo, 0);
            channel->CloseFrameSplitter();
        }
        channel->OpenFrameSplitter();
        const int result = adapter->ConnectChanel(
            loginHandle, channelNo, streamType, hwnd, &sdkError, &CRealPlaySession::OnStreamData, this);
        qCDebug(lcMedia) << "pSocket->ConnectChanel() result = " << result;
        if (result > 0) {
            m_streamHandle = result;
            // A non-zero own log-in is what makes the destructor choose the matching
            // DisconnectChannel.
            m_ownLoginHandle = m_loginHandle = loginHandle;
            m_channel = channelNo;
            return true;
        }
        channel->SetDisplayRegion(ClearedRegion(0, 0));
        if (const auto pool = CDecodeChannelManager::Peek())
            pool->release(m_decoderIndex);
        return false;
    }

    // The decoder is ready before the stream is asked for, since data can arrive while
    // ConnectChanel is still running.
    channel->SetWindow(hwnd);
    channel->SetDecodeMode(m_decodeMode ? 1 : 0);
    const bool opened = channel->open(0, 0, 1);
    qCDebug(lcMedia) << "pChannel->open() result = " << opened;
    if (!opened)
        return false;
    const bool previewing = channel->StartPreview(0);
    qCDebug(lcMedia) << "pChannel->StartPreview() result = " << previewing;
    if (!previewing)
        return false;
    if (m_streamHandle != 0)
        adapter->DisconnectChanel(m_streamHandle, loginHandle, channelNo, 0);
    channel->SetFluency(0, host->GetFluencyLevel());
    const int result = adapter->ConnectChanel(
        loginHandle, channelNo, streamType, hwnd, &sdkError, &CRealPlaySession::OnStreamData, this);
    qCDebug(lcMedia) << "pSocket->ConnectChanel() result = " << result;
    // A failure of the adapter is a result of 0 or below.
    if (result > 0) {
        m_streamHandle = result;
        m_ownLoginHandle = m_loginHandle = loginHandle;
        // From now on recordings are filed under this channel number, and closing the stream names
        // it to the adapter.
        m_channel = channelNo;
        m_streamType = streamType;
        return true;
    }
    CloseDecoder(*channel, 0, false);
    return false;
}

// Counterpart of the connect with a log-in handle. The index is set to the window again so that
// Channel() finds its decoder; an unknown window leaves the window handle at 0. A refusal by the
// adapter gives -100, but the decoder is closed all the same.
int CRealPlaySession::DisconnectChannel(int loginHandle, int wndNo)
{
    m_decoderIndex = wndNo;
    uintptr_t hwnd = 0;
    int playState = 0;
    ISessionHost::Current()->GetWindow(wndNo, &hwnd, &playState);
    int result = 0;
    if (const auto adapter = getSocketInterface(0, 0)) {
        if (adapter->DisconnectChanel(m_streamHandle, loginHandle, m_channel, 0) < 1)
            result = -100;
    }
    qCDebug(lcMedia) << "CRealPlaySession   DisconnectChannel lDeiID" << m_deviceId << " nChannel" << m_channel
                     << "  nWndNo" << wndNo;
    if (const auto channel = Channel()) {
        CloseDecoder(*channel, hwnd, true);
        ResetConnection();
    }
    // Cleared so that the session no longer counts as opened on a caller's log-in.
    m_ownLoginHandle = 0;
    return result;
}

// Runs on the adapter's thread. It gives 0 when there is no session, at the end of the stream and
// after Detach, and 1 otherwise, even if the decode channel is missing.
int CRealPlaySession::OnStreamData(int, int dataType, const unsigned char *buffer, int size, void *user)
{
    auto *self = static_cast<CRealPlaySession *>(user);
    if (!self)
        return 0;
    if (dataType == ISocketInterFace::kStreamEndedData) {
        // Noted without the feed lock and ahead of the detached test: it is a single atomic flag
        // and touches no channel.
        self->m_streamEnded.store(true, std::memory_order_relaxed);
        return 0;
    }
    int width = 0;
    int height = 0;
    int window = 0;
    bool first = false;
    bool resized = false;
    {
        std::lock_guard<std::mutex> lock(self->m_feedLock);
        if (self->m_detached)
            return 0;
        // exchange stores the new time and gives back the old one in one step, so only the
        // callback that finds 0 counts as the first.
        first = self->m_lastDataMs.exchange(SessionRecordState::SteadyMs(), std::memory_order_relaxed) == 0;
        if (const auto channel = self->Channel()) {
            channel->InputData(0, buffer, size, dataType, 0, 0, 0);
            // Only a change counts: 1920 x 1080 followed by more pictures of that size sends one
            // event, and a switch to 1280 x 720 sends another.
            resized = channel->GetPictureSize(0, &width, &height)
                && (width != self->m_lastWidth || height != self->m_lastHeight);
            if (resized) {
                self->m_lastWidth = width;
                self->m_lastHeight = height;
                // Copied out under the lock, because the event goes out after it is released.
                window = self->m_wndNo;
            }
        }
    }
    // Hook and event run without the lock: a receiver that called Detach from here would otherwise
    // wait for a mutex its own thread holds.
    if (first && self->m_firstDataHook)
        self->m_firstDataHook();
    if (resized)
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RESOLUTION, window, width, height);
    return 1;
}

// Needs an opened decoder, so it gives false for a session that only records, where open is never
// called.
bool CRealPlaySession::SetWindow(uintptr_t hwnd)
{
    const auto channel = Channel();
    return channel && channel->IsOpened() && channel->SetWindow(hwnd);
}

// Only kept here; the channel gets it at the next opening with a picture. ResetConnection sets it
// back to false, so it has to be set again after a disconnect and before the next connect.
void CRealPlaySession::setDecodeMode(bool flag)
{
    m_decodeMode = flag;
}

bool CRealPlaySession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    const auto channel = Channel();
    return channel && channel->IsOpened() && channel->SetColor(0, brightness, contrast, saturation, hue);
}

// The file name goes through storagePath first, and an empty result is refused.
bool CRealPlaySession::CapturePicture(const QString &path)
{
    const QString file = storagePath(path);
    const auto channel = Channel();
    if (!channel || file.isEmpty())
        return false;
    // Either separator may come last in the path, so the later of the two ends the folder part. A
    // separator at position 0 means the file lies directly in the root, which needs no folder
    // made.
    const int cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (cut > 0)
        MakeFolder(file.left(cut));
    const bool result = channel->CapturePicture(m_streamHandle, file.toLocal8Bit().constData());
    qCDebug(lcMedia) << "pChannel->CapturePicture fileName" << file << " Result" << result;
    return result;
}

// False for a session that only records, although its stream is running.
bool CRealPlaySession::Decodes() const
{
    const auto channel = Channel();
    return channel && channel->IsOpened();
}

bool CRealPlaySession::OpenSound()
{
    const auto channel = Channel();
    if (!channel)
        return false;
    // A failed call also marks the sound as off.
    m_soundOn = channel->OpenSound(0);
    return m_soundOn;
}

bool CRealPlaySession::CloseSound()
{
    const auto channel = Channel();
    if (!channel)
        return false;
    const bool result = channel->CloseSound(0);
    // A close that failed leaves the sound marked as on.
    m_soundOn = !result;
    return result;
}

// Common start of the manual, motion and alarm recordings; the window and channel kinds have
// starts of their own. If the kind is already running the answer is true and the first start's
// name, times and origin stay. Names and times are stored only after the channel has really
// started.
bool CRealPlaySession::StartKind(RecordKind kind, const QString &root, const QString &sub, const QString &fileOverride,
    SessionRecordState::Origin origin)
{
    // Without a root the recording would land at the file-system root.
    const QString base = storagePath(root);
    if (base.isEmpty())
        return false;
    const auto host = ISessionHost::Current();
    Tesra_DeviceInfo device {};
    const bool known = host->GetDevice(m_deviceId, &device);
    SessionRecordState &state = m_records[kind];
    // Stored with the sub-folder; RollRecord later uses it as the root for its folder and link
    // check.
    state.rootPath = base + sub;
    const QString folder = recordChannelFolder(base, sub, m_channel, known ? DeviceName(device) : QString());
    if (kind == RECORD_MANUAL)
        qCDebug(lcMedia) << "CRealPlaySession::StartRecord  Path" << folder;

    QString name = fileOverride;
    // An unknown device leaves the info zeroed, so it is named as vendor 0: "avi" at record format
    // 0.
    if (name.isEmpty())
        name = QStringLiteral("%1.%2").arg(NowName(), RecordEnding(kind, device.Vendor));
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray path8 = pathBytes(path);
    // The check starts from the base without the sub-folder, so that the Motion or Alarm level is
    // looked at too.
    const bool folderReady = RecordFolderReady(base, folder, path);
    if (!folderReady)
        qCWarning(lcMedia).noquote() << "Recording refused, a link or no folder below its record folder:" << path;

    bool result = false;
    const auto channel = Channel();
    if (channel && folderReady) {
        if (kind == RECORD_MANUAL && device.Vendor == 7) {
            // Vendor 7's manual recording goes through the data record, which is tied to the
            // stream handle.
            result = channel->StartDataRecord(m_streamHandle, path8.constData(), 0);
        } else {
            const bool running = kind == RECORD_MANUAL ? channel->IsRecording()
                : kind == RECORD_MOTION                ? channel->IsMotionRecording()
                                                       : channel->IsAlarmRecording();
            if (running) {
                // Nothing is overwritten here. If a device alarm is recording and StartAlarmRecord
                // is called, that call succeeds, but the origin stays with the device alarm and
                // StopAlarmRecord will not end it.
                result = true;
            } else {
                result = kind == RECORD_MANUAL ? channel->StartRecord(0, path8.constData())
                    : kind == RECORD_MOTION    ? channel->StartMotionRecord(0, path8.constData())
                                               : channel->StartAlarmRecord(0, path8.constData());
                if (result) {
                    state.fileName = name;
                    state.folder = folder;
                    state.nextFileName.clear();
                    state.Started(CRecordClock::Now());
                    state.origin = origin;
                }
            }
        }
        if (result && kind == RECORD_MANUAL && device.Vendor == 7) {
            state.fileName = name;
            state.folder = folder;
            state.nextFileName.clear();
            state.Started(CRecordClock::Now());
        }
    }
    // The event marks a change, not a call: starting again while running sends none, and neither
    // does a first start that fails (false against false). A start that fails while the state
    // still says running sends 0.
    if (result != state.running) {
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STARTED, m_deviceId, m_channel, m_wndNo, result ? 1 : 0);
        state.running = result;
    }
    if (kind == RECORD_MANUAL)
        qCDebug(lcMedia) << "CRealPlaySession::StartRecord " << path << result;
    return result;
}

// Common stop of the same three kinds. Without a channel the state is left as it is. Otherwise the
// state ends even if the channel then reports failure, but the event goes out only on success,
// with `stopResult` as its last value: the caller's code for why the recording ended.
bool CRealPlaySession::StopKind(RecordKind kind, SessionRecordState::Origin origin, int stopResult)
{
    if (kind == RECORD_MANUAL)
        qCDebug(lcMedia) << "CRealPlaySession::StopRecord";
    const auto channel = Channel();
    if (!channel)
        return false;
    SessionRecordState &state = m_records[kind];
    // The alarm kind runs for one of two starters; each stops only its own.
    if (kind == RECORD_ALARM && state.origin != SessionRecordState::ORIGIN_NONE && state.origin != origin)
        return false;
    Tesra_DeviceInfo device {};
    ISessionHost::Current()->GetDevice(m_deviceId, &device);
    state.running = false;
    state.stopTime = state.EndAt(CRecordClock::Now());
    // With no origin either starter may stop the kind, and the next start sets it anew.
    state.origin = SessionRecordState::ORIGIN_NONE;
    state.nextFileName.clear();
    bool result = false;
    if (kind == RECORD_MANUAL && device.Vendor == 7) {
        result = channel->StopDataRecord(m_streamHandle);
    } else {
        int isH265 = 0;
        result = kind == RECORD_MANUAL ? channel->StopRecord(0, &isH265)
            : kind == RECORD_MOTION    ? channel->StopMotionRecord(0, &isH265)
                                       : channel->StopAlarmRecord(0, &isH265);
        // The channel moved the recording into an ".h265" file; keep its name.
        const int dot = state.fileName.lastIndexOf(QLatin1Char('.'));
        if (result && isH265 == 1 && dot >= 0)
            state.fileName = state.fileName.left(dot) + QStringLiteral(".h265");
    }
    if (result)
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, m_deviceId, m_channel, m_wndNo, stopResult);
    return result;
}

bool CRealPlaySession::StartRecord(int, const QString &rootPath)
{
    return StartKind(RECORD_MANUAL, rootPath, QString(), QString(), SessionRecordState::ORIGIN_NONE);
}

bool CRealPlaySession::StopRecord()
{
    return StopKind(RECORD_MANUAL, SessionRecordState::ORIGIN_NONE);
}

// Not a mere query: it copies the channel's answer into the manual state, whose running flag
// StartKind compares before its event and RollRecord requires. Without a channel the flag is left
// unchanged.
bool CRealPlaySession::isRecording()
{
    const auto channel = Channel();
    if (!channel)
        return false;
    m_records[RECORD_MANUAL].running = channel->IsRecording();
    return m_records[RECORD_MANUAL].running;
}

bool CRealPlaySession::StartMotionRecord(int, const QString &rootPath)
{
    return StartKind(RECORD_MOTION, rootPath, QStringLiteral("/Motion"), QString(), SessionRecordState::ORIGIN_NONE);
}

bool CRealPlaySession::StopMotionRecord()
{
    return StopKind(RECORD_MOTION, SessionRecordState::ORIGIN_NONE);
}

bool CRealPlaySession::isMotionRecording()
{
    const auto channel = Channel();
    return channel && channel->IsMotionRecording();
}

// Shares the alarm kind with makeRecordDir; the origin given here keeps StopDevAlarmRecord from
// ending this recording.
bool CRealPlaySession::StartAlarmRecord(int, const QString &rootPath)
{
    return StartKind(RECORD_ALARM, rootPath, QStringLiteral("/Alarm"), QString(), SessionRecordState::ORIGIN_ALARM);
}

bool CRealPlaySession::StopAlarmRecord()
{
    return StopKind(RECORD_ALARM, SessionRecordState::ORIGIN_ALARM);
}

bool CRealPlaySession::isAlarmRecording()
{
    const auto channel = Channel();
    return channel && channel->IsAlarmRecording();
}

// Does more than make a folder: it starts an alarm recording under the given file name, marked as
// a device alarm so that only StopDevAlarmRecord ends it. `path`, when given, is filled before the
// start and so is set even if the start fails.
bool CRealPlaySession::makeRecordDir(
    int, const QString &folder, const QString &fileName, int64_t startTime, int64_t endTime, QString *path)
{
    // A name with a separator could point outside the channel folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return false;
    // An AVI name where the channel writes no AVI file of the family's stream
    // (the other vendors' bare streams, a record format that is no AVI) would
    // keep nothing: the file is named as the family's other recordings are.
    QString name = fileName;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    Tesra_DeviceInfo device {};
    const bool known = ISessionHost::Current()->GetDevice(m_deviceId, &device);
    // With vendor 3, "a.avi" becomes "a.h264"; with vendor 0 and record format 0 it stays "a.avi".
    // A name that is only ".avi" has its dot at 0 and is left alone, as is one with another
    // ending.
    if (dot > 0 && name.mid(dot + 1).compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0 && known)
        name = name.left(dot + 1) + RecordEnding(RECORD_ALARM, device.Vendor);
    // A second alarm of that start and type (asked for another window, or
    // again after its stop) would write over the first one's file: it gets a
    // name of its own.
    const QString channelFolder
        = recordChannelFolder(storagePath(folder), QString(), m_channel, known ? DeviceName(device) : QString());
    // The free name is looked for in the very folder that StartKind builds from the same root,
    // channel and device with an empty sub-folder; if the two ever differed, the check would cover
    // the wrong place.
    const QString place = uniqueFilePath(channelFolder + QLatin1Char('/') + name);
    // StartKind adds the folder itself, so only the last part is handed on.
    name = place.mid(place.lastIndexOf(QLatin1Char('/')) + 1);
    if (path)
        *path = place;
    const bool result = StartKind(RECORD_ALARM, folder, QString(), name, SessionRecordState::ORIGIN_DEVICE_ALARM);
    if (result) {
        // The alarm's own span replaces the start time set by the recording clock; StopKind later
        // replaces the stop time.
        m_records[RECORD_ALARM].startTime = startTime;
        m_records[RECORD_ALARM].stopTime = endTime;
    }
    return result;
}

bool CRealPlaySession::StopDevAlarmRecord()
{
    return StopKind(RECORD_ALARM, SessionRecordState::ORIGIN_DEVICE_ALARM);
}

// Writes the stream through the channel's data record, the same call the window's recording uses,
// under a name the caller chose. It sends no event. Apart from the root path, the state changes
// only once the channel has started.
bool CRealPlaySession::StartChannelDataRecord(
    int value, const QString &rootPath, const QString &fileName, int value2, int value3)
{
    const QString root = storagePath(rootPath);
    if (root.isEmpty())
        return false;
    SessionRecordState &state = m_records[RECORD_CHANNEL];
    state.rootPath = root;
    Tesra_DeviceInfo device {};
    const bool known = ISessionHost::Current()->GetDevice(m_deviceId, &device);
    const QString folder = recordChannelFolder(root, QString(), m_channel, known ? DeviceName(device) : QString());
    const QString file = folder + QLatin1Char('/') + safeFileName(fileName);
    if (!RecordFolderReady(root, folder, file))
        return false;
    const auto channel = Channel();
    if (!channel)
        return false;
    const QByteArray path = pathBytes(file);
    if (!channel->StartDataRecord(m_streamHandle, path.constData(), value))
        return false;
    state.running = true;
    state.fileName = fileName;
    state.Started(CRecordClock::Now());
    // Kept for whoever asks later; they play no part in the recording itself.
    m_channelRecordValues[0] = value2;
    m_channelRecordValues[1] = value3;
    return true;
}

bool CRealPlaySession::StopChannelDataRecord()
{
    const auto channel = Channel();
    if (!channel)
        return false;
    // The state ends before the channel is asked, so it counts as ended even when the channel
    // answers false. No event is sent.
    m_records[RECORD_CHANNEL].running = false;
    m_records[RECORD_CHANNEL].stopTime = m_records[RECORD_CHANNEL].EndAt(CRecordClock::Now());
    return channel->StopDataRecord(m_streamHandle);
}

// Starts the window's own recording in a folder named after the window, counted from 1: window 0
// writes to "<root>/1". On failure `why`, if given, gets a text for the user. Unlike StartKind it
// refuses an unknown device and sends no event.
bool CRealPlaySession::startAviRecord(int value, const QString &rootPath, QString *why)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QString root = storagePath(rootPath);
    if (root.isEmpty())
        return fail(QStringLiteral("no record folder is set"));
    SessionRecordState &state = m_records[RECORD_WINDOW];
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(m_deviceId, &device))
        return fail(QStringLiteral("its device is unknown"));
    const QString folder = root + QStringLiteral("/%1").arg(m_wndNo + 1);
    const QString name = QStringLiteral("%1.%2").arg(NowName(), RecordEnding(RECORD_WINDOW, device.Vendor));
    if (!RecordFolderReady(root, folder, folder + QLatin1Char('/') + name)) {
        qCWarning(lcMedia).noquote() << "Recording refused, a link or no folder in place of its window folder:"
                                     << folder;
        return fail(QStringLiteral("no file could be made in its folder"));
    }
    const auto channel = Channel();
    if (!channel)
        return fail(QStringLiteral("its window has no decoder"));
    const QByteArray path = pathBytes(folder + QLatin1Char('/') + name);
    if (!channel->StartDataRecord(m_streamHandle, path.constData(), value))
        return fail(QStringLiteral("the player of vendor %1 did not start recording its stream").arg(device.Vendor));
    state.running = true;
    state.fileName = name;
    state.rootPath = root;
    state.folder = folder;
    state.nextFileName.clear();
    state.Started(CRecordClock::Now());
    return true;
}

// The state ends even without a channel, unlike in StopKind. No event is sent from here; EndRecord
// adds one where it is needed.
bool CRealPlaySession::stopAviRecord()
{
    SessionRecordState &state = m_records[RECORD_WINDOW];
    state.running = false;
    state.nextFileName.clear();
    state.stopTime = state.EndAt(CRecordClock::Now());
    const auto channel = Channel();
    return channel && channel->StopDataRecord(m_streamHandle);
}

// Maps a kind to the decode channel's record slot, by which its files are asked about and
// switched. The channel kind has none and gets -1, which callers take as "no": its recording is
// neither watched nor rolled here.
int CRealPlaySession::SlotOf(RecordKind kind) const
{
    switch (kind) {
    case RECORD_WINDOW:
        return CDecodeChannel::kDataRecord;
    case RECORD_MANUAL: {
        // The pass-through family's plan recording is the player's own.
        Tesra_DeviceInfo device {};
        ISessionHost::Current()->GetDevice(m_deviceId, &device);
        return device.Vendor == 7 ? int(CDecodeChannel::kDataRecord) : int(CDecodeChannel::kManualRecord);
    }
    case RECORD_MOTION:
        return CDecodeChannel::kMotionRecord;
    case RECORD_ALARM:
        return CDecodeChannel::kAlarmRecord;
    default:
        return -1;
    }
}

// False also without a channel or a slot, so a false does not prove that a recording is running
// well.
bool CRealPlaySession::RecordWriteFailed(RecordKind kind) const
{
    const auto channel = Channel();
    const int slot = SlotOf(kind);
    return channel && slot >= 0 && channel->RecordWriteFailed(slot);
}

bool CRealPlaySession::RecordFileGone(RecordKind kind) const
{
    const auto channel = Channel();
    const int slot = SlotOf(kind);
    return channel && slot >= 0 && channel->RecordFileGone(slot);
}

// True once the channel names a file for the slot.
bool CRealPlaySession::RecordFileMade(RecordKind kind) const
{
    const auto channel = Channel();
    const int slot = SlotOf(kind);
    return channel && slot >= 0 && !channel->RecordFileOf(slot).empty();
}

// Only asks for the change of files; the state goes on naming the old file until TakeSwitchedFile
// sees the new one. It needs a running recording with a known folder. True means that a change is
// pending, whether asked for now or earlier.
bool CRealPlaySession::RollRecord(RecordKind kind)
{
    SessionRecordState &state = m_records[kind];
    const auto channel = Channel();
    const int slot = SlotOf(kind);
    if (!state.running || !channel || slot < 0 || state.folder.isEmpty())
        return false;
    // Asked already: the channel goes on into it at the next key picture.
    if (!state.nextFileName.isEmpty())
        return true;
    Tesra_DeviceInfo device {};
    if (!ISessionHost::Current()->GetDevice(m_deviceId, &device))
        return false;
    // Named as its start names it; a stream found to be H.265 keeps that name.
    const QString name = QStringLiteral("%1.%2").arg(NowName(),
        state.fileName.endsWith(QLatin1String(".h265")) ? QStringLiteral("h265") : RecordEnding(kind, device.Vendor));
    const QString path = state.folder + QLatin1Char('/') + name;
    // Repeated for each new file, because the folder may have been removed or replaced by a link
    // since the recording began.
    if (!RecordFolderReady(state.rootPath, state.folder, path))
        return false;
    if (!channel->RollRecord(slot, pathBytes(path).constData()))
        return false;
    // Noted only after the channel accepted, so a refused change can be asked for again.
    state.nextFileName = name;
    return true;
}

// Compares the file the channel is writing with the one in the state. With "A.avi" in the state
// and "B.avi" in the channel, `finished` receives the record of A with its stop time and the state
// goes on with B; equal names give false. `finished` must not be null.
bool CRealPlaySession::TakeSwitchedFile(RecordKind kind, SessionRecordState *finished)
{
    SessionRecordState &state = m_records[kind];
    const auto channel = Channel();
    const int slot = SlotOf(kind);
    if (!state.running || !channel || slot < 0)
        return false;
    const QString made = pathFromBytes(QByteArray::fromStdString(channel->RecordFileOf(slot)));
    const int slash = made.lastIndexOf(QLatin1Char('/'));
    const QString name = made.mid(slash + 1);
    // No file at the moment is not a change, so the state keeps its name.
    if (made.isEmpty() || name == state.fileName)
        return false;
    // One reading of the clock serves both the end of the old file and the start of the new one.
    const int64_t now = CRecordClock::Now();
    *finished = state;
    finished->running = false;
    // Worked out before Started below begins the state anew for the next file.
    finished->stopTime = state.EndAt(now);
    state.fileName = name;
    if (slash > 0)
        state.folder = made.left(slash);
    state.nextFileName.clear();
    state.Started(now);
    return true;
}

// Ends a recording with a given result code, for example after a failed write. stopAviRecord sends
// no event, so the window kind sends it here, whatever the stop answered. The other kinds pass
// their own origin, which lets the alarm kind end whoever started it. The channel kind is ignored.
void CRealPlaySession::EndRecord(RecordKind kind, int result)
{
    if (kind == RECORD_WINDOW) {
        stopAviRecord();
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_STOPPED, m_deviceId, m_channel, m_wndNo, result);
        return;
    }
    if (kind == RECORD_MANUAL || kind == RECORD_MOTION || kind == RECORD_ALARM)
        StopKind(kind, m_records[kind].origin, result);
}

const char *CRealPlaySession::GetRecordPath() const
{
    const auto channel = Channel();
    // The text lives in the pool's channel, which outlives the session.
    return channel ? channel->GetRecordPath() : nullptr;
}

bool CRealPlaySession::SetDisplayRegion(uintptr_t hwnd, int x1, int y1, int x2, int y2, int a, int b, bool enable)
{
    const auto channel = Channel();
    if (!channel || !channel->IsOpened())
        return false;
    // The region is tied to the stream that is open now, so it has to be set again after a
    // reconnect.
    return channel->SetDisplayRegion(DisplayRegion::Of(hwnd, x1, y1, x2, y2, a, b, enable, m_streamHandle));
}

bool CRealPlaySession::SetOverlay(int value1, int value2, int value3, int value4, int value5)
{
    const auto channel = Channel();
    return channel && channel->SetOverlay(value1, value2, value3, value4, value5);
}

// SetVolume and GetVolume convert with a matching pair of functions, so callers stay on one scale
// and never see the player's.
bool CRealPlaySession::SetVolume(int volume)
{
    const auto channel = Channel();
    return channel && channel->SetVolume(0, CDecodeChannel::VolumeToPlayer(volume));
}

bool CRealPlaySession::GetVolume(int *volume)
{
    const auto channel = Channel();
    if (!channel || !volume)
        return false;
    *volume = CDecodeChannel::VolumeFromPlayer(channel->GetVolume(0));
    return true;
}

bool CRealPlaySession::SetFishEye(bool enable)
{
    const auto channel = Channel();
    return channel && channel->SetFishEye(enable);
}

// Holds until the next opening with a picture, which sets the host's level again.
bool CRealPlaySession::SetFluency(int level)
{
    const auto channel = Channel();
    return channel && channel->SetFluency(0, level);
}

// Reads nothing and gives false for every call.
bool CRealPlaySession::Reserved3(int, int, int)
{
    return false;
}
