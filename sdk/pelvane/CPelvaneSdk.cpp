/*
 * Keeps the tables that turn the host's integer handles into sessions and streams, and carries
 * events back to the host's callbacks. Login stores a session under a new handle; RealPlay asks
 * that session for a stream address and lists the running stream with the log-in it belongs to, so
 * that Logout can stop it. Reboot leaves a watch under the device's address and port, which Login
 * consults before it tries the device. One mutex, m_lock, guards the tables and settings, while
 * network calls, stops and thread joins run after it is released.
 */
#include "CPelvaneSdk.h"

#include "CPelvaneDiscovery.h"
#include "CPelvaneSession.h"
#include "CPelvaneStream.h"
#include "platform/CLogRedaction.h"

#include <QDebug>
#include <QHostAddress>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool ParseLoopback(const char *text, uint32_t &address)
{
    if (!text) {
        return false;
    }
    if (strcmp(text, "localhost") == 0) {
        address = 0x7F000001;
        return true;
    }
    // ParseList reads address and port pairs, so a port of 1 is added to complete the text; just
    // the address is taken from the result. Text that yields no target, or several, is refused.
    const std::vector<CPelvaneDiscovery::Target> targets = CPelvaneDiscovery::ParseList(std::string(text) + ":1");
    if (targets.size() != 1) {
        return false;
    }
    address = targets.front().first;
    return true;
}

} // namespace

CPelvaneSdk &CPelvaneSdk::Instance()
{
    // Never destroyed: a host's own static objects that clean up at the
    // process's end (Pelvane_Cleanup from a destructor) find it whole,
    // whatever the order of the static destructors.
    static CPelvaneSdk *const sdk = new CPelvaneSdk();
    return *sdk;
}

// Nothing to set up: the instance is built by the first call of Instance.
void CPelvaneSdk::Init() { }

// Empties the tables in one locked step and winds their contents down afterwards, so a handle from
// before is unknown at once. The settings, the callbacks and the handle counters stay, and old
// numbers are not given out again.
void CPelvaneSdk::Cleanup()
{
    std::map<int, Stream> streams;
    std::map<int, std::shared_ptr<CPelvaneSession>> sessions;
    std::map<std::string, std::shared_ptr<Restart>> restarts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        streams.swap(m_streams);
        sessions.swap(m_sessions);
        restarts.swap(m_restarts);
        m_inputsFromZero.clear();
    }
    for (auto &entry : restarts) {
        // Joins the watch's thread, which works on the Restart object; the local map keeps that
        // object alive until then.
        EndRestart(entry.second);
    }
    for (auto &entry : streams) {
        entry.second.stream->Stop();
    }
    for (auto &entry : sessions) {
        entry.second->Unsubscribe();
    }
}

void CPelvaneSdk::SetDisconnectCallback(Pelvane_DisconnectCallBack callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Callback and user value change under one lock, and Held reads them under the same one, so a
    // new function is never called with the old user value.
    m_disconnect = callback;
    m_disconnectUser = user;
}

void CPelvaneSdk::SetAlarmCallback(Pelvane_AlarmCallBack callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_alarm = callback;
    m_alarmUser = user;
}

void CPelvaneSdk::SetAlarmStateCallback(Pelvane_AlarmStateCallBack callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_alarmState = callback;
    m_alarmStateUser = user;
}

void CPelvaneSdk::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Zero or less brings back the defaults, 5000 ms and one try.
    m_waitMs = waitMs > 0 ? waitMs : 5000;
    m_tries = tries > 0 ? tries : 1;
}

void CPelvaneSdk::SetDiscoveryAddresses(const char *list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Null and an empty text mean the same: Search then falls back to the environment variable or
    // its built-in address.
    m_discovery = list ? list : "";
}

// Returns a handle, counted up from 1, or a PELVANE_ERR_ code. The session is listed after the
// device has accepted the log-in, so no other call can reach a half-made one.
int CPelvaneSdk::Login(const char *address, int port, const char *user, const char *password)
{
    uint32_t ip = 0;
    if (!address || !user || !password || port <= 0 || port > 65535) {
        return PELVANE_ERR_PARAM;
    }
    if (!ParseLoopback(address, ip)) {
        return PELVANE_ERR_OFFLINE; // only loopback devices are reached
    }
    int waitMs;
    int tries;
    {
        // Copied out, so that the lock is free while the device is being asked.
        std::lock_guard<std::mutex> lock(m_lock);
        waitMs = m_waitMs;
        tries = m_tries;
    }
    const std::string where = QHostAddress(ip).toString().toStdString() + ":" + std::to_string(port);
    if (Restarting(where)) {
        TellLogin(std::string(address) + ":" + std::to_string(port), user, PELVANE_ERR_OFFLINE, std::string(),
            "it is restarting after a reboot: logged in to once it is back");
        return PELVANE_ERR_OFFLINE;
    }
    auto session = std::make_shared<CPelvaneSession>(ip, static_cast<uint16_t>(port), user, password);
    const int rc = session->Login(waitMs, tries);
    TellLogin(std::string(address) + ":" + std::to_string(port), user, rc, session->LoginRefusal());
    if (rc != PELVANE_OK) {
        return rc;
    }
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The first log-in to a device creates the flag and later ones share the same object. It
        // outlasts Logout, because Cleanup alone clears this map.
        std::shared_ptr<std::atomic<bool>> &inputsFromZero = m_inputsFromZero[session->Where()];
        if (!inputsFromZero) {
            inputsFromZero = std::make_shared<std::atomic<bool>>(false);
        }
        session->ShareInputsFromZero(inputsFromZero);
        // Drawn after the log-in has succeeded, so a failed one uses up no handle.
        handle = m_nextHandle++;
        m_sessions[handle] = session;
    }
    qDebug("Pelvane: logged in to %s:%d as %s (handle %d)", address, port, user, handle);
    return handle;
}

namespace {

const char *FailureText(int rc)
{
    switch (rc) {
    case PELVANE_ERR_OFFLINE:
        return "not reachable (connection refused or closed)";
    case PELVANE_ERR_TIMEOUT:
        return "no answer in time";
    case PELVANE_ERR_ANSWER:
        return "an answer that cannot be read";
    case PELVANE_ERR_PASSWORD:
        return "user or password refused";
    case PELVANE_ERR_NO_RIGHT:
        return "the operation refused";
    case PELVANE_ERR_NOT_SUPPORTED:
        return "an operation the device does not offer";
    default:
        return "a fault";
    }
}

} // namespace

// Decides under the lock which line is due and prints it afterwards. For one cause: a failure at 0
// s is told, those at 10 s and 30 s are just counted, and one at 65 s is told as "still fails"
// with 3 attempts, itself included.
void CPelvaneSdk::TellLogin(
    const std::string &where, const char *user, int rc, const std::string &refusal, const char *failure)
{
    constexpr auto kRepeat = std::chrono::minutes(1);
    const auto now = std::chrono::steady_clock::now();
    // The refusal text is part of the cause, so a different refusal counts as a new failure and is
    // told at once. For a success this text is built but not used.
    const std::string cause
        = std::string(failure ? failure : FailureText(rc)) + (refusal.empty() ? "" : ", " + refusal);
    enum { Quiet, Failed, Still, Recovered } line = Quiet;
    int attempts = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_loginFailures.find(where);
        if (rc == PELVANE_OK) {
            // A success is told only when a failure was on record, so ordinary log-ins stay quiet
            // here.
            if (it != m_loginFailures.end()) {
                m_loginFailures.erase(it);
                line = Recovered;
            }
        } else if (it == m_loginFailures.end() || it->second.cause != cause) {
            // A first failure and a changed cause both start a new minute, with no repeats
            // counted.
            m_loginFailures[where] = LoginFailure { cause, now, 0 };
            line = Failed;
        } else if (now - it->second.told >= kRepeat) {
            attempts = it->second.attempts + 1;
            it->second = LoginFailure { cause, now, 0 };
            line = Still;
        } else {
            ++it->second.attempts;
        }
    }
    switch (line) {
    case Failed:
        qWarning("Pelvane: log-in to %s as %s failed: %s (%d)", where.c_str(), user, cause.c_str(), rc);
        break;
    case Still:
        qWarning("Pelvane: log-in to %s as %s still fails: %s (%d), %d attempts in the last minute", where.c_str(),
            user, cause.c_str(), rc, attempts);
        break;
    case Recovered:
        qInfo("Pelvane: log-in to %s works again", where.c_str());
        break;
    case Quiet:
        break;
    }
}

// Takes the session out of the table first. From then on Session no longer finds the handle, and a
// RealPlay still starting a stream for it notices this before listing the stream.
int CPelvaneSdk::Logout(int handle)
{
    std::shared_ptr<CPelvaneSession> session;
    std::vector<std::pair<int, std::shared_ptr<CPelvaneStream>>> streams;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_sessions.find(handle);
        if (it == m_sessions.end()) {
            return PELVANE_ERR_PARAM;
        }
        session = it->second;
        m_sessions.erase(it);
        for (const auto &stream : m_streams) {
            if (stream.second.login == handle) {
                streams.emplace_back(stream.first, stream.second.stream);
            }
        }
    }
    // The streams stay listed until they are stopped: a stop of one of them
    // meanwhile (another thread's) finds it and waits for it too, so no stop
    // returns while its callback may still run.
    for (auto &stream : streams) {
        // Called without the lock: Stop waits for a running callback, and a callback that calls
        // into this class needs the lock itself.
        stream.second->Stop();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &stream : streams) {
            const auto it = m_streams.find(stream.first);
            // Another thread may have removed the entry during the stops, so it is looked up again
            // instead of keeping an iterator from before.
            if (it != m_streams.end() && it->second.stream == stream.second) {
                m_streams.erase(it);
            }
        }
    }
    session->Unsubscribe();
    return PELVANE_OK;
}

// Gives null for an unknown handle. The shared pointer keeps the session alive for the caller even
// when another thread logs it out meanwhile.
std::shared_ptr<CPelvaneSession> CPelvaneSdk::Session(int handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_sessions.find(handle);
    return it == m_sessions.end() ? nullptr : it->second;
}

void CPelvaneSdk::Lost(int handle, int reason)
{
    std::shared_ptr<CPelvaneSession> session = Session(handle);
    // MarkDropped is the gate that lets one report through when several places notice the loss.
    // After a Logout the handle is not found, and the host hears nothing.
    if (!session || !session->MarkDropped()) {
        return;
    }
    const auto [callback, user] = Held(m_disconnect, m_disconnectUser);
    if (callback) {
        const std::string address = QHostAddress(session->Address()).toString().toStdString();
        // The address text is a local string, so the host must copy it if it needs it after the
        // callback. The handle stays listed until the host logs out.
        callback(handle, address.c_str(), session->Port(), reason, user);
    }
}

// Finds the profile, asks the device for its stream address, starts the stream and lists it last.
// Returns the stream's number, which StopRealPlay takes, or an error code.
int CPelvaneSdk::RealPlay(int handle, const Pelvane_ClientInfo &request, Pelvane_DataCallBack callback, intptr_t user)
{
    std::shared_ptr<CPelvaneSession> session = Session(handle);
    if (!session || !callback) {
        return PELVANE_ERR_PARAM;
    }
    if (session->Dropped()) {
        return PELVANE_ERR_OFFLINE;
    }
    // Channels count from 0 here and from 1 in the log, so channel 3 of the request is "channel 4"
    // in a line. A negative channel gets the error code without a line.
    const CPelvaneSession::Profile *profile = session->ProfileOf(request.Channel, request.Stream);
    if (!profile) {
        // A channel stored from before may be beyond what the device offers
        // now (its video sources went from four to two): said each time, or
        // its window would stay dark without a word.
        const int sources = session->VideoSources();
        if (request.Channel >= sources) {
            qWarning("Pelvane: channel %d of %s not opened: the device has fewer video sources now (%d)",
                request.Channel + 1, session->Where().c_str(), sources);
        } else if (request.Channel >= 0) {
            qWarning("Pelvane: channel %d of %s not opened: the device offers no %s stream of it", request.Channel + 1,
                session->Where().c_str(), request.Stream == 0 ? "main" : "sub");
        }
        return PELVANE_ERR_NO_CHANNEL;
    }
    CPelvaneStream::Settings settings;
    const int rc = session->StreamUri(*profile, settings.uri);
    if (rc != PELVANE_OK) {
        return rc;
    }
    settings.deviceHosts = session->Hosts();
    settings.user = session->User();
    settings.password = session->Password();
    settings.width = profile->width;
    settings.height = profile->height;
    // A profile without a usable frame rate is taken as 25 frames a second.
    settings.frameRate = profile->frameRate > 0 ? profile->frameRate : 25;
    settings.clockOffsetMs = session->Credentials().clockOffsetMs;
    settings.waitMs = session->WaitMs();
    settings.transport = session->StreamTransport();
    // Needed for the label alone, which ends up in log lines. When SafeAddress gives nothing the
    // plain address stands in, and either one passes through CLogRedaction first.
    const std::string address
        = CPelvaneStream::SafeAddress(settings.uri, settings.deviceHosts, settings.user, settings.password);
    settings.label = "channel " + std::to_string(request.Channel + 1)
        + (request.Stream == 0 ? ", main stream, " : ", sub stream, ")
        + CLogRedaction::Address(address.empty() ? settings.uri : address);
    int number;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The number is drawn before the start because the stream is constructed with it; a failed
        // start leaves a gap in the numbering.
        number = m_nextStream++;
    }
    auto stream = std::make_shared<CPelvaneStream>(number, settings, callback, user);
    // A failed start has said why in its one line.
    const int started = stream->Start();
    if (started != PELVANE_OK) {
        return started;
    }
    qDebug("Pelvane: stream %d (%s) opened over %s", number, settings.label.c_str(),
        CPelvaneStream::TransportName(stream->OpenedTransport()));
    // Handed to the session, so that a later RealPlay of this log-in can begin with the transport
    // that worked.
    session->SetStreamTransport(stream->OpenedTransport());
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Logout removes the session and collects its streams under one lock. So either it finds
        // this stream in the table, or the session is already gone here and the stream is stopped
        // below; it cannot be left running unlisted.
        if (m_sessions.count(handle)) {
            m_streams[number] = Stream { handle, stream };
            kept = true;
        }
    }
    if (!kept) {
        stream->Stop(); // logged out meanwhile
        return PELVANE_ERR_PARAM;
    }
    return number;
}

// Unlisted first and stopped after the lock is released. A second call with the same number gets
// PELVANE_ERR_PARAM, and the local pointer keeps the stream alive through its Stop.
int CPelvaneSdk::StopRealPlay(int number)
{
    std::shared_ptr<CPelvaneStream> stream;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_streams.find(number);
        if (it == m_streams.end()) {
            return PELVANE_ERR_PARAM;
        }
        stream = it->second.stream;
        m_streams.erase(it);
    }
    stream->Stop();
    return PELVANE_OK;
}

// Returns 1 or 0, unlike the calls that give error codes. On entry a positive *found lowers the
// limit: capacity 64 with *found 10 asks for 10 devices, with *found 0 for 64. After a failure
// *found is unchanged.
int CPelvaneSdk::Search(Pelvane_LanDevice *entries, int capacity, int *found, int waitMs)
{
    if (!entries || !found || capacity <= 0) {
        return 0;
    }
    std::string list;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        list = m_discovery;
    }
    // The host's own list comes first, then the environment variable, then one loopback address. A
    // variable that is set but empty counts as not set.
    if (list.empty()) {
        const char *env = std::getenv("TESRA_DISCOVERY");
        list = env && *env ? env : "127.0.0.1:34569";
    }
    std::vector<Pelvane_LanDevice> devices;
    if (!CPelvaneDiscovery::Search(CPelvaneDiscovery::ParseList(list), waitMs > 0 ? waitMs : 2000,
            std::min(capacity, *found > 0 ? *found : capacity), devices)) {
        return 0;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        entries[i] = devices[i];
    }
    *found = static_cast<int>(devices.size());
    return 1;
}

int CPelvaneSdk::Reboot(int handle)
{
    std::shared_ptr<CPelvaneSession> session = Session(handle);
    if (!session) {
        return PELVANE_ERR_PARAM;
    }
    const int rc = session->Reboot();
    if (rc == PELVANE_OK) {
        // The device forgets whoever was connected: the log-in is gone, and
        // the next one waits until the device has restarted.
        WatchRestart(session);
        session->Unsubscribe();
        // Comes last, with the watch already in place: a host that logs in again straight from its
        // disconnect callback is then held off by Restarting.
        Lost(handle, PELVANE_ERR_OFFLINE);
    }
    return rc;
}

void CPelvaneSdk::WatchRestart(const std::shared_ptr<CPelvaneSession> &session)
{
    // Address, port, path and start time are filled in before the thread starts and not changed
    // afterwards, so the thread reads them without a lock.
    auto restart = std::make_shared<Restart>();
    const CPelvaneSession::Endpoint &device = session->Device();
    restart->address = device.address;
    restart->port = device.port;
    restart->path = device.path;
    restart->where = session->Where();
    restart->since = std::chrono::steady_clock::now();
    std::shared_ptr<Restart> before;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::shared_ptr<Restart> &slot = m_restarts[restart->where];
        // A second reboot of the same device replaces its watch. The old one is moved out here and
        // ended after the lock is released, because ending it means waiting for its thread.
        before = std::move(slot);
        slot = restart;
        // Started under the lock: a Cleanup that takes it ends it.
        restart->thread = std::thread([watched = restart.get()] { RunRestart(*watched); });
    }
    if (before) {
        EndRestart(before);
    }
}

// Runs on the watch's own thread until the device goes down, time runs out or EndRestart stops it.
// It never takes m_lock, so waiting for it cannot block on the tables.
void CPelvaneSdk::RunRestart(Restart &restart)
{
    for (;;) {
        // Checked before each question, so the watch can run over the 60 s by about one question
        // of up to 1 s and one pause of 200 ms.
        if (std::chrono::steady_clock::now() - restart.since >= std::chrono::milliseconds(kRestartLongestMs)) {
            qWarning("Pelvane: %s still answers %d s after it took a reboot: it is logged in to as it is",
                restart.where.c_str(), kRestartLongestMs / 1000);
            break;
        }
        // Unsigned, as at log-in: any answer, a refusal too, shows it up.
        CPelvaneSoap::Answer answer;
        const int rc = CPelvaneSoap::Call(restart.address, restart.port, restart.path,
            "http://www.onvif.org/ver10/device/wsdl/GetSystemDateAndTime", "<tds:GetSystemDateAndTime/>", nullptr,
            kRestartAskMs, answer, &restart.cancel);
        // Looked at before the result: a question that was cut short could otherwise be logged as
        // the device going down.
        if (restart.cancel.Fired()) {
            break;
        }
        // A status of 500 or more counts as down like silence does, whereas a 401 shows a device
        // still up and keeps the watch going.
        if (rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT || answer.httpStatus >= 500) {
            qInfo("Pelvane: %s went down to restart", restart.where.c_str());
            break;
        }
        std::unique_lock<std::mutex> lock(restart.lock);
        // The condition is tested before sleeping too, so a stop set during the question ends the
        // watch without another pause.
        if (restart.wake.wait_for(
                lock, std::chrono::milliseconds(kRestartPaceMs), [&restart] { return restart.stop; })) {
            break;
        }
    }
    // Set on each way out, and the last thing the thread does with the Restart, so a join after
    // seeing it is short.
    restart.over.store(true);
}

// Must be called without m_lock, as it waits for the thread. Once it returns, nothing uses the
// Restart any more and its owner may drop it.
void CPelvaneSdk::EndRestart(const std::shared_ptr<Restart> &restart)
{
    {
        std::lock_guard<std::mutex> lock(restart->lock);
        // Set under the lock the thread waits with; otherwise the wake-up could fall between its
        // test and its sleep and be missed.
        restart->stop = true;
    }
    restart->cancel.Fire();
    restart->wake.notify_all();
    if (restart->thread.joinable()) {
        restart->thread.join();
    }
}

// False does not mean that the device is back: the watch ends when the device goes down, so a
// log-in after that goes out to the network and may still find it away.
bool CPelvaneSdk::Restarting(const std::string &where)
{
    std::shared_ptr<Restart> over;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_restarts.find(where);
        if (it == m_restarts.end()) {
            return false;
        }
        if (!it->second->over.load()) {
            return true;
        }
        // Taken out of the table under the lock, so of several log-ins at once a single one ends
        // the watch.
        over = std::move(it->second);
        m_restarts.erase(it);
    }
    EndRestart(over); // its thread has ended, or is about to
    return false;
}

int CPelvaneSdk::Subscribe(int handle)
{
    std::shared_ptr<CPelvaneSession> session = Session(handle);
    if (!session) {
        return PELVANE_ERR_PARAM;
    }
    // The functions capture the handle, not the session, so the session does not hold a pointer to
    // itself. Capturing this is sound because the instance is never destroyed.
    return session->Subscribe(
        [this, handle](const Pelvane_AlarmInfo &alarm) {
            // Read anew for each alarm, so a callback set or cleared after Subscribe takes effect
            // with the next one.
            const auto [callback, user] = Held(m_alarm, m_alarmUser);
            if (callback) {
                callback(handle, &alarm, user);
            }
        },
        [this, handle](int reason) { Lost(handle, reason); },
        [this, handle](bool lost, int httpStatus, const std::string &cause) {
            // The host gets 1 when the alarm connection is lost and 0 otherwise; the cause text
            // should be copied if it is needed after the call.
            const auto [callback, user] = Held(m_alarmState, m_alarmStateUser);
            if (callback) {
                callback(handle, lost ? 1 : 0, httpStatus, cause.c_str(), user);
            }
        });
}

int CPelvaneSdk::Unsubscribe(int handle)
{
    std::shared_ptr<CPelvaneSession> session = Session(handle);
    // Ends the alarms alone: the log-in and its streams stay in their tables.
    return session ? session->Unsubscribe() : PELVANE_ERR_PARAM;
}
