/*
 * Turns SDK calls into requests to a device and brings its events back to user callbacks. Init
 * comes first, then Login, whose handle the other device calls name. Plain requests go through
 * Call, which finds the session and strips the result word. Streams, playbacks and downloads go
 * through OpenTicketed, which attaches a connection of their own, and Register, which lists them
 * for Take to find. Events return through OnPush, OnLost and OnStreamLost. One mutex, m_lock,
 * guards tables and settings, and is released before network waits, closes and user callbacks,
 * which may need it themselves.
 */
#include "CDhNetSdk.h"

#include "CDhLiveStream.h"
#include "CDhPlayback.h"
#include "CWireDiscovery.h"
#include "CWireLink.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "PeerProtocol.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

// Times, device info, record files, LAN devices and alarms are copied as raw bytes to or from
// messages, so a change of size or padding here would break the exchange with the device.
static_assert(sizeof(DHNET_TIME) == 24, "DHNET_TIME is 24 bytes");
static_assert(sizeof(DHNET_DEVICE_INFO) == 53, "DHNET_DEVICE_INFO is 53 bytes");
static_assert(sizeof(DHNET_NET_PARAM) == 48, "DHNET_NET_PARAM is 48 bytes");
static_assert(sizeof(DHNET_RECORD_FILE) == 196, "DHNET_RECORD_FILE is 196 bytes");
static_assert(sizeof(DHNET_LAN_DEVICE) == 156, "DHNET_LAN_DEVICE is 156 bytes");
static_assert(sizeof(DHNET_ALARM) == 100, "DHNET_ALARM is 100 bytes");

namespace {

// One value per thread: a failing call on one thread does not overwrite the error another thread
// is about to read.
thread_local uint32_t t_lastError = 0;

constexpr int kSearchWaitMs = 3000;
// What the device answers to one record query at most; more takes further queries.
constexpr int kRecordPage = 1024;

const CWireSession::Dialect kDialect
    = { wire::dahua::MsgHello, wire::dahua::MsgLogin, wire::dahua::MsgLogout, wire::dahua::MsgKeepAlive };

// Takes off the table what a log-out closed, unless its handle is another's by now.
template <typename Item>
void EraseClosed(std::map<int, std::shared_ptr<Item>> &table, const std::vector<std::shared_ptr<Item>> &closed)
{
    // Entries are matched by object, not by number. If handle 7 was stopped and given to a new
    // stream while the log-out ran, the new stream is not in `closed` and stays listed.
    for (auto it = table.begin(); it != table.end();) {
        if (std::find(closed.begin(), closed.end(), it->second) != closed.end()) {
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

// A failure of the session layer or the device's negated error number.
uint32_t ErrorOf(int rc)
{
    // The default case undoes the device's sign: -7 becomes DHNET_ERROR(7). A positive value, or
    // one of -1000 or below that has no case here, becomes DHNET_ERR_NOT_SUPPORTED.
    switch (rc) {
    case 0:
        return 0;
    case wire::ErrOffline:
        return DHNET_ERR_OFFLINE;
    case wire::ErrTimeout:
        return DHNET_ERR_TIMEOUT;
    case wire::ErrParam:
        return DHNET_ERR_PARAM;
    default:
        // A device of another kind answers in numbers of its own.
        return rc < 0 && rc > -1000 ? DHNET_ERROR(uint32_t(-rc)) : DHNET_ERR_NOT_SUPPORTED;
    }
}

// Accepts only a block of exactly the record's size and leaves `record` untouched otherwise, so a
// caller must not read it after false. The bytes are copied rather than cast, which avoids any
// alignment trouble.
template <typename Record> bool TakeRecord(CWireReader &reader, Record &record)
{
    std::vector<uint8_t> bytes;
    if (!reader.GetBytes(bytes) || bytes.size() != sizeof(record)) {
        return false;
    }
    memcpy(&record, bytes.data(), sizeof(record));
    return true;
}

bool ValidTime(const DHNET_TIME &time)
{
    // Each field is checked alone against its range: 23:59:59 passes, hour 24 or second 60 does
    // not.
    return time.Year >= 1970 && time.Year <= 9999 && time.Month >= 1 && time.Month <= 12 && time.Day >= 1
        && time.Day <= 31 && time.Hour <= 23 && time.Minute <= 59 && time.Second <= 59;
}

bool Later(const DHNET_TIME &a, const DHNET_TIME &b)
{
    const uint32_t left[6] = { a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second };
    const uint32_t right[6] = { b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second };
    // The operands are swapped on purpose: "b sorts before a" means a is strictly later. 10:00:01
    // is later than 10:00:00 on the same day, while equal times give false, which is what ends the
    // paging in QueryRecords.
    return std::lexicographical_compare(right, right + 6, left, left + 6);
}

std::string Text(const char *field, size_t size)
{
    // A field filled to its last byte has no terminating zero, so the length is bounded by the
    // field's size.
    return std::string(field, strnlen(field, size));
}

} // namespace

CDhNetSdk &CDhNetSdk::Instance()
{
    static CDhNetSdk sdk;
    return sdk;
}

void CDhNetSdk::SetLastError(uint32_t code)
{
    t_lastError = code;
}

uint32_t CDhNetSdk::LastError()
{
    return t_lastError;
}

bool CDhNetSdk::Init(DHNET_DisconnectCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A second Init changes nothing: the callbacks of the first stay in force until Cleanup.
    if (m_initialised) {
        return false;
    }
    m_initialised = true;
    m_disconnect = callback;
    m_disconnectUser = user;
    return true;
}

uint32_t CDhNetSdk::SetStreamLostCallback(DHNET_StreamLostCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialised) {
        return DHNET_ERR_NOT_INIT;
    }
    m_streamLost = callback;
    m_streamLostUser = user;
    return 0;
}

void CDhNetSdk::Cleanup()
{
    // The tables are emptied under the lock but closed after it is released. Closing waits for
    // running callbacks, and OnStreamLost and OnLost take m_lock, so closing while holding it
    // could deadlock. With the tables empty, those handlers find no entry and stay silent.
    std::map<int, LoginEntry> logins;
    std::map<int, std::shared_ptr<CDhLiveStream>> lives;
    std::map<int, std::shared_ptr<CDhPlayback>> playbacks;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_initialised = false;
        m_disconnect = nullptr;
        m_disconnectUser = nullptr;
        m_streamLost = nullptr;
        m_streamLostUser = nullptr;
        logins.swap(m_logins);
        lives.swap(m_lives);
        playbacks.swap(m_playbacks);
    }
    for (auto &entry : lives) {
        entry.second->Close();
    }
    for (auto &entry : playbacks) {
        entry.second->Close();
    }
    for (auto &entry : logins) {
        entry.second.session->Close(true);
    }
}

void CDhNetSdk::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Zero or a negative value restores the default instead of being refused. SetNetworkParam
    // treats its waits the same way.
    m_connectWaitMs = waitMs > 0 ? waitMs : 5000;
    m_connectTries = tries > 0 ? tries : 1;
}

void CDhNetSdk::SetNetworkParam(const DHNET_NET_PARAM &param)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_loginWaitMs = param.LoginWaitMs > 0 ? param.LoginWaitMs : 5000;
    m_requestWaitMs = param.RequestWaitMs > 0 ? param.RequestWaitMs : 5000;
}

int CDhNetSdk::NextHandleLocked()
{
    // Log-ins, streams, playbacks and downloads share one numbering, so a
    // handle of one kind is never taken for another.
    for (;;) {
        // The caller must hold m_lock and enter the handle in a table or in m_reserved before
        // releasing it, since nothing here marks the number as taken. After INT_MAX the count goes
        // on at 2, skipping numbers still in use, so 0 stays free to mean failure.
        const int handle = m_nextHandle;
        m_nextHandle = m_nextHandle == INT_MAX ? 2 : m_nextHandle + 1;
        if (!m_logins.count(handle) && !m_lives.count(handle) && !m_playbacks.count(handle)
            && !m_reserved.count(handle)) {
            return handle;
        }
    }
}

uint32_t CDhNetSdk::Find(int handle, std::shared_ptr<CWireSession> &session)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialised) {
        return DHNET_ERR_NOT_INIT;
    }
    auto it = m_logins.find(handle);
    if (it == m_logins.end()) {
        return DHNET_ERR_NOT_LOGGED_IN;
    }
    // The copied pointer keeps the session alive for the caller even if Logout removes the entry
    // as soon as the lock is released.
    session = it->second.session;
    return 0;
}

uint32_t CDhNetSdk::Call(
    int handle, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer, int waitMs)
{
    std::shared_ptr<CWireSession> session;
    uint32_t error = Find(handle, session);
    if (error != 0) {
        return error;
    }
    // Zero or less means the wait set by SetNetworkParam. The lock covers just this read, so a
    // slow device does not hold up calls on other log-ins.
    if (waitMs <= 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        waitMs = m_requestWaitMs;
    }
    error = ErrorOf(session->Request(type, payload, waitMs, answer));
    if (error != 0) {
        return error;
    }
    CWireReader reader(answer);
    int32_t result = 0;
    // An answer too short to hold its result word is reported like a broken connection.
    if (!reader.GetI32(result)) {
        return DHNET_ERR_OFFLINE;
    }
    // Drops the result word, so callers parse only what follows it: a 28-byte answer leaves 24
    // bytes. GetI32 has succeeded by now, so those four bytes are there. A result above zero
    // counts as success and its value is not passed on.
    answer.erase(answer.begin(), answer.begin() + 4);
    return result < 0 ? ErrorOf(result) : 0;
}

int CDhNetSdk::Login(const char *address, uint16_t port, const char *user, const char *password,
    DHNET_DEVICE_INFO *info, uint32_t &error)
{
    int connectWaitMs = 0;
    int tries = 0;
    int loginWaitMs = 0;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            error = DHNET_ERR_NOT_INIT;
            return 0;
        }
        // The settings are copied so that connecting can run without the lock. A change made
        // meanwhile applies to the next log-in.
        connectWaitMs = m_connectWaitMs;
        tries = m_connectTries;
        loginWaitMs = m_loginWaitMs;
    }
    if (!address || !user || !password || !info || port == 0) {
        error = DHNET_ERR_PARAM;
        return 0;
    }
    // Cleared before connecting, so a failed log-in leaves zeros in `info`, and so do the fields a
    // short device record does not reach.
    memset(info, 0, sizeof(*info));
    uint32_t ip = 0;
    if (!CWireSocket::ResolveLoopback(address, ip)) {
        error = DHNET_ERR_OFFLINE;
        return 0;
    }
    {
        // The session reports under its handle: it is kept for it while it logs in.
        std::lock_guard<std::mutex> lock(m_lock);
        handle = NextHandleLocked();
        m_reserved.insert(handle);
    }
    // Connecting and logging in run without the lock, so Cleanup may come in between. The check of
    // m_initialised further down catches that.
    auto session = std::make_shared<CWireSession>(handle, ip, port, this, kDialect);
    std::vector<uint8_t> record;
    error
        = ErrorOf(session->Open(connectWaitMs, tries, false, wire::PurposeLogin, user, password, &record, loginWaitMs));
    if (error == 0) {
        // Takes no more than the struct holds: of a 60-byte record 53 bytes are copied, while a
        // 40-byte one leaves the last 13 bytes zero.
        memcpy(info, record.data(), std::min(record.size(), sizeof(*info)));
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The reservation ends and the table entry is made under one lock, so the handle does not
        // look free in between. If Cleanup ran while the log-in was under way, the session is not
        // entered, since no later clean-up would be sure to close it.
        m_reserved.erase(handle);
        if (error == 0 && !m_initialised) {
            error = DHNET_ERR_NOT_INIT;
        }
        if (error == 0) {
            m_logins[handle].session = session;
        }
    }
    if (error != 0) {
        session->Close(true);
        return 0;
    }
    // Started only once it is listed: OnPush and OnLost ignore a handle that is not in m_logins,
    // so an earlier event would be dropped.
    session->Start();
    return handle;
}

uint32_t CDhNetSdk::Logout(int handle)
{
    std::shared_ptr<CWireSession> session;
    std::vector<std::shared_ptr<CDhLiveStream>> lives;
    std::vector<std::shared_ptr<CDhPlayback>> playbacks;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return DHNET_ERR_NOT_INIT;
        }
        auto it = m_logins.find(handle);
        if (it == m_logins.end()) {
            return DHNET_ERR_NOT_LOGGED_IN;
        }
        session = it->second.session;
        // Removing the log-in first makes Register refuse new streams and playbacks for it. The
        // lists gathered below, under the same lock, are therefore complete.
        m_logins.erase(it);
        for (const auto &live : m_lives) {
            if (live.second->LoginHandle() == handle) {
                lives.push_back(live.second);
            }
        }
        for (const auto &play : m_playbacks) {
            if (play.second->LoginHandle() == handle) {
                playbacks.push_back(play.second);
            }
        }
    }
    // No callback of what the log-in opened runs once the log-out returns.
    // What it opened stays listed until it is closed: a stop of one of them
    // meanwhile (another thread's) finds it and waits for it too.
    for (const auto &live : lives) {
        // Closed without m_lock, because a reader thread may be inside OnStreamLost waiting for
        // that lock while Close waits for the thread.
        live->Close();
    }
    for (const auto &playback : playbacks) {
        playback->Close();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        EraseClosed(m_lives, lives);
        EraseClosed(m_playbacks, playbacks);
    }
    session->Close(true);
    return 0;
}

uint32_t CDhNetSdk::SetTime(int handle, const DHNET_TIME &time)
{
    if (!ValidTime(time)) {
        return DHNET_ERR_PARAM;
    }
    CWireWriter request;
    request.PutBytes(&time, sizeof(time));
    std::vector<uint8_t> answer;
    return Call(handle, wire::dahua::MsgSetTime, request.Data(), answer);
}

uint32_t CDhNetSdk::GetConfig(
    int handle, int command, int channel, void *buffer, uint32_t size, uint32_t *returned, int waitMs)
{
    if (!buffer || !returned) {
        return DHNET_ERR_PARAM;
    }
    CWireWriter request;
    request.PutI32(command).PutI32(channel);
    std::vector<uint8_t> answer;
    const uint32_t error = Call(handle, wire::dahua::MsgGetConfig, request.Data(), answer, waitMs);
    if (error != 0) {
        return error;
    }
    CWireReader reader(answer);
    std::vector<uint8_t> record;
    if (!reader.GetBytes(record)) {
        return DHNET_ERR_OFFLINE;
    }
    *returned = uint32_t(record.size());
    // The size is reported before this check, so a caller with too small a buffer learns what it
    // needs: a 300-byte record with room for 256 sets *returned to 300, fails and leaves the
    // buffer untouched.
    if (record.size() > size) {
        return DHNET_ERR_PARAM;
    }
    memcpy(buffer, record.data(), record.size());
    return 0;
}

uint32_t CDhNetSdk::Reboot(int handle)
{
    std::vector<uint8_t> answer;
    return Call(handle, wire::dahua::MsgReboot, {}, answer);
}

uint32_t CDhNetSdk::Ptz(int handle, int form, int channel, int code, int p1, int p2, int p3, int stop)
{
    CWireWriter request;
    request.PutI32(form).PutI32(channel).PutI32(code).PutI32(p1).PutI32(p2).PutI32(p3).PutI32(stop);
    std::vector<uint8_t> answer;
    return Call(handle, wire::dahua::MsgPtz, request.Data(), answer);
}

uint32_t CDhNetSdk::AlarmListen(int handle, bool open, DHNET_AlarmCallback callback, void *user)
{
    {
        // Set first: an alarm may come right behind the answer.
        std::lock_guard<std::mutex> lock(m_lock);
        // An unknown handle is passed over here, as Call below finds the same and returns the
        // error.
        auto it = m_logins.find(handle);
        if (it != m_logins.end() && open) {
            it->second.alarm = callback;
            it->second.alarmUser = user;
        }
    }
    CWireWriter request;
    request.PutI32(open ? 1 : 0);
    std::vector<uint8_t> answer;
    const uint32_t error = Call(handle, wire::dahua::MsgAlarmListen, request.Data(), answer);
    // The callback goes only after the device has agreed to stop. Until then, and if the request
    // fails, alarms still reach it.
    if (!open && error == 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_logins.find(handle);
        if (it != m_logins.end()) {
            it->second.alarm = nullptr;
            it->second.alarmUser = nullptr;
        }
    }
    return error;
}

uint32_t CDhNetSdk::OpenTicketed(int handle, uint16_t openType, const std::vector<uint8_t> &request,
    uint16_t attachType, std::shared_ptr<CWireLink> &link, uint32_t &id, std::vector<uint8_t> &rest)
{
    // The session is kept beyond the request because the new connection goes to the same address
    // and port.
    std::shared_ptr<CWireSession> session;
    uint32_t error = Find(handle, session);
    std::vector<uint8_t> answer;
    if (error == 0) {
        error = Call(handle, openType, request, answer);
    }
    if (error != 0) {
        return error;
    }
    CWireReader reader(answer);
    std::vector<uint8_t> ticket;
    // The two reads are not checked one by one: Ok() afterwards tells whether both succeeded.
    reader.GetU32(id);
    reader.GetBytes(ticket);
    if (!reader.Ok()) {
        return DHNET_ERR_OFFLINE;
    }
    // Keeps the unread tail of the answer: with 16 of 40 bytes left, the last 16. StartPlayback
    // reads its sizes from it, while RealPlay has no use for it.
    rest.assign(answer.end() - long(reader.Remaining()), answer.end());
    int waitMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        waitMs = m_connectWaitMs;
    }
    // Set before the attach is tried, so `link` may be non-null although an error is returned. The
    // callers close it in that case.
    link = std::make_shared<CWireLink>();
    return ErrorOf(
        link->Open(session->Address(), session->Port(), attachType, id, ticket, waitMs, wire::dahua::MsgHello));
}

template <typename Item>
int CDhNetSdk::Register(std::map<int, std::shared_ptr<Item>> &table, int loginHandle,
    const std::function<std::shared_ptr<Item>(int handle)> &make, uint32_t &error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The log-in is checked and the item entered under the same lock that Logout takes to collect
    // its items, so nothing can be opened behind a log-out's back. `make` runs under this lock too
    // and must not call anything that takes m_lock, which is not recursive.
    if (!m_initialised || !m_logins.count(loginHandle)) {
        error = DHNET_ERR_NOT_LOGGED_IN; // logged out meanwhile
        return 0;
    }
    const int handle = NextHandleLocked();
    table[handle] = make(handle);
    return handle;
}

template <typename Item>
std::shared_ptr<Item> CDhNetSdk::Take(std::map<int, std::shared_ptr<Item>> &table, int handle, bool erase,
    uint32_t &error, const std::function<bool(const Item &)> &fits)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = table.find(handle);
    // Not being initialised is reported ahead of a bad handle. An item refused by `fits` gives the
    // same error as a missing one and stays in the table.
    error = !m_initialised                                  ? DHNET_ERR_NOT_INIT
        : it == table.end() || (fits && !fits(*it->second)) ? DHNET_ERR_BAD_HANDLE
                                                            : 0;
    if (error != 0) {
        return nullptr;
    }
    // Copied before the erase, which drops the table's own reference. When two threads stop the
    // same handle, one gets the item and the other DHNET_ERR_BAD_HANDLE.
    std::shared_ptr<Item> item = it->second;
    if (erase) {
        table.erase(it);
    }
    return item;
}

int CDhNetSdk::RealPlay(int handle, int channel, int kind, uint32_t &error)
{
    if (channel < 0 || (kind != DHNET_REALPLAY_DEFAULT && kind != DHNET_REALPLAY_MAIN && kind != DHNET_REALPLAY_SUB)) {
        error = DHNET_ERR_PARAM;
        return 0;
    }
    CWireWriter request;
    // The device is asked for 1 for the sub stream and 0 otherwise, so the default kind and the
    // main kind send the same request.
    request.PutI32(channel).PutI32(kind == DHNET_REALPLAY_SUB ? 1 : 0);
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    error
        = OpenTicketed(handle, wire::dahua::MsgRealPlay, request.Data(), wire::dahua::MsgStreamAttach, link, id, rest);
    const int streamHandle = error != 0
        ? 0
        : Register<CDhLiveStream>(
            m_lives, handle, [&](int stream) { return std::make_shared<CDhLiveStream>(stream, handle, link); }, error);
    // Covers both a failed attach and a log-in that ended meanwhile: no stream object owns the
    // link then, so it is closed here.
    if (streamHandle == 0 && link) {
        link->Close();
    }
    return streamHandle;
}

uint32_t CDhNetSdk::SetRealDataCallback(int streamHandle, DHNET_DataCallback callback, void *user)
{
    uint32_t error = 0;
    const std::shared_ptr<CDhLiveStream> live = Take(m_lives, streamHandle, false, error);
    if (live) {
        const int loginHandle = live->LoginHandle();
        // The handler captures the two numbers and not the stream. A shared pointer held by the
        // stream's own link would keep the stream alive through itself. SetCallback may wait for a
        // running callback, so it is called after Take has released m_lock.
        live->SetCallback(
            callback, user, [this, streamHandle, loginHandle] { OnStreamLost(streamHandle, loginHandle); });
    }
    return error;
}

uint32_t CDhNetSdk::StopRealPlay(int streamHandle)
{
    uint32_t error = 0;
    // Taken out of the table before closing, so a loss reported during the close finds no entry
    // and OnStreamLost tells the user nothing.
    if (const std::shared_ptr<CDhLiveStream> live = Take(m_lives, streamHandle, true, error)) {
        live->Close();
    }
    return error;
}

uint32_t CDhNetSdk::MakeKeyFrame(int handle, int channel, int stream)
{
    CWireWriter request;
    request.PutI32(channel).PutI32(stream);
    std::vector<uint8_t> answer;
    return Call(handle, wire::dahua::MsgKeyFrame, request.Data(), answer);
}

uint32_t CDhNetSdk::QueryRecords(int handle, int channel, int type, const DHNET_TIME &begin, const DHNET_TIME &end,
    DHNET_RECORD_FILE *records, int capacity, int &count, int waitMs)
{
    count = 0;
    if (!records || capacity <= 0 || !ValidTime(begin) || !ValidTime(end)) {
        return DHNET_ERR_PARAM;
    }
    DHNET_TIME from = begin;
    for (;;) {
        // Asks for no more than still fits: a capacity of 2500 is filled by pages of 1024, 1024
        // and 452. It is at least 1, as the loop ends once count reaches capacity.
        const int most = std::min(capacity - count, kRecordPage);
        CWireWriter request;
        request.PutI32(channel)
            .PutI32(type)
            .PutBytes(&from, sizeof(from))
            .PutBytes(&end, sizeof(end))
            .PutU32(uint32_t(most));
        std::vector<uint8_t> answer;
        const uint32_t error = Call(handle, wire::dahua::MsgRecordQuery, request.Data(), answer, waitMs);
        if (error != 0) {
            return error;
        }
        CWireReader reader(answer);
        std::vector<uint8_t> bytes;
        // Only whole records, and no more than were asked for, are accepted. This keeps the copy
        // below inside the caller's array whatever the device sends.
        if (!reader.GetBytes(bytes) || bytes.size() % sizeof(DHNET_RECORD_FILE) != 0
            || bytes.size() / sizeof(DHNET_RECORD_FILE) > size_t(most)) {
            return DHNET_ERR_OFFLINE;
        }
        const int got = int(bytes.size() / sizeof(DHNET_RECORD_FILE));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (got > 0) {
            memcpy(records + count, bytes.data(), bytes.size());
        }
        count += got;
        // A page that is not full is the last one. If a later page fails instead, the error is
        // returned while `count` still covers the records of the earlier pages.
        if (got < most || count >= capacity) {
            return 0;
        }
        // The next page starts where the last file found ends; a device
        // whose pages do not move on is not asked again.
        const DHNET_TIME next = records[count - 1].End;
        if (!Later(next, from)) {
            return 0;
        }
        from = next;
    }
}

int CDhNetSdk::StartPlayback(int handle, uint16_t openType, const std::vector<uint8_t> &request,
    CDhPlayback::Callbacks callbacks, const char *path, uint32_t &error)
{
    std::shared_ptr<CWireLink> link;
    uint32_t id = 0;
    std::vector<uint8_t> rest;
    error = OpenTicketed(handle, openType, request, wire::dahua::MsgPlayAttach, link, id, rest);
    // A playback: its ms and the bytes its files hold; a download: the file's size.
    CWireReader reader(rest);
    // After a failed open `rest` is empty and these reads fail too. The check below then leaves
    // the first error in place.
    int64_t total = 0;
    int64_t bytes = 0;
    reader.GetI64(total);
    if (path) {
        bytes = total;
    } else {
        reader.GetI64(bytes);
    }
    if (error == 0 && !reader.Ok()) {
        error = DHNET_ERR_OFFLINE;
    }
    // A download's file is made only once the device sends the recording.
    std::FILE *file = error == 0 && path ? std::fopen(path, "wbe") : nullptr;
    if (error == 0 && path && !file) {
        error = DHNET_ERR_FILE;
    }
    // Register returns only the handle, so the lambda also leaves the object here for the Start
    // call at the end.
    std::shared_ptr<CDhPlayback> playback;
    const int playHandle = error != 0
        ? 0
        : Register<CDhPlayback>(
            m_playbacks, handle,
            [&](int play) {
                playback = std::make_shared<CDhPlayback>(play, handle, id, link, callbacks, file, total, bytes);
                return playback;
            },
            error);
    // A zero handle means that no playback object was built, as Register refuses before calling
    // `make`. The file and the link therefore still belong to this function, which closes both and
    // removes the file.
    if (playHandle == 0) {
        if (file) {
            std::fclose(file);
            std::remove(path);
        }
        if (link) {
            link->Close();
        }
        return 0;
    }
    // Started after it is listed, since OnStreamLost ignores handles missing from the tables, and
    // outside m_lock, which that handler takes.
    playback->Start([this, playHandle, handle] { OnStreamLost(playHandle, handle); });
    return playHandle;
}

int CDhNetSdk::PlayBackByTime(int handle, int channel, const DHNET_TIME &begin, const DHNET_TIME &end,
    DHNET_PosCallback position, void *positionUser, DHNET_DataCallback data, void *dataUser, uint32_t &error)
{
    if (!ValidTime(begin) || !ValidTime(end)) {
        error = DHNET_ERR_PARAM;
        return 0;
    }
    CWireWriter request;
    request.PutI32(channel).PutBytes(&begin, sizeof(begin)).PutBytes(&end, sizeof(end));
    // The null path is what makes StartPlayback treat this as a playback: it reads two sizes and
    // opens no file.
    return StartPlayback(handle, wire::dahua::MsgPlayOpen, request.Data(),
        CDhPlayback::Callbacks { position, positionUser, data, dataUser }, nullptr, error);
}

int CDhNetSdk::Download(int handle, const DHNET_RECORD_FILE &record, const char *path, DHNET_PosCallback position,
    void *user, uint32_t &error)
{
    if (!path || !*path) {
        error = DHNET_ERR_PARAM;
        return 0;
    }
    CWireWriter request;
    request.PutBytes(&record, sizeof(record));
    return StartPlayback(handle, wire::dahua::MsgDownloadOpen, request.Data(),
        CDhPlayback::Callbacks { position, user, nullptr, nullptr }, path, error);
}

uint32_t CDhNetSdk::PlayControl(int playHandle, int action, int value)
{
    uint32_t error = 0;
    const std::shared_ptr<CDhPlayback> playback = Take(m_playbacks, playHandle, false, error);
    if (!playback) {
        return error;
    }
    CWireWriter request;
    // The command travels on the log-in's session, not on the playback's own connection, so it
    // carries the id the device gave when the playback was opened. Once the log-in is gone, Call
    // returns its error.
    request.PutU32(playback->Id()).PutI32(action).PutI32(value);
    std::vector<uint8_t> answer;
    return Call(playback->LoginHandle(), wire::dahua::MsgPlayControl, request.Data(), answer);
}

uint32_t CDhNetSdk::Seek(int playHandle, uint32_t seconds, uint32_t bytes)
{
    uint32_t error = 0;
    const std::shared_ptr<CDhPlayback> playback = Take(m_playbacks, playHandle, false, error);
    // A missing handle keeps the error from Take, whereas an existing download is refused as not
    // supported.
    if (!playback || playback->IsDownload()) {
        return playback ? DHNET_ERR_NOT_SUPPORTED : error;
    }
    // `seconds` counts unless all its bits are set, which selects `bytes` instead.
    int64_t target = seconds;
    if (seconds == 0xFFFFFFFFu) {
        // A share of the bytes the span's files hold is that share of its time.
        if (playback->NominalBytes() <= 0) {
            return DHNET_ERR_PARAM;
        }
        // Multiplied in 64 bits before dividing, so the fraction is not lost: 250,000 of 1,000,000
        // bytes in a span of 3,600,000 ms gives 250,000 * 3600 / 1,000,000 = 900 seconds.
        target = int64_t(bytes) * (playback->SpanMs() / 1000) / playback->NominalBytes();
    }
    // The value is sent as a signed 32-bit number, so 3,000,000,000 seconds is refused rather than
    // wrapped to a negative position.
    if (target > INT_MAX) {
        return DHNET_ERR_PARAM;
    }
    return PlayControl(playHandle, wire::PlaySeek, int(target));
}

uint32_t CDhNetSdk::StopPlayback(int playHandle, bool download)
{
    uint32_t error = 0;
    // The kind is checked before the entry is taken out: a download's handle passed as a playback
    // gives DHNET_ERR_BAD_HANDLE and the download runs on.
    const std::shared_ptr<CDhPlayback> playback = Take<CDhPlayback>(
        m_playbacks, playHandle, true, error, [download](const CDhPlayback &p) { return p.IsDownload() == download; });
    if (playback) {
        playback->Close();
    }
    return error;
}

void CDhNetSdk::SetDiscoveryList(const std::string &list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_discoveryList = list;
}

uint32_t CDhNetSdk::Search(DHNET_LAN_DEVICE *entries, int capacity, int &count, int waitMs)
{
    count = 0;
    std::string list;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return DHNET_ERR_NOT_INIT;
        }
        list = m_discoveryList;
    }
    if (!entries || capacity <= 0) {
        return DHNET_ERR_PARAM;
    }
    std::set<std::string> seen;
    const std::vector<CWireDiscovery::Target> targets
        = list.empty() ? CWireDiscovery::DefaultTargets() : CWireDiscovery::ParseList(list);
    // The handler writes to `entries`, `count` and `seen` by reference, so Probe must not call it
    // after returning.
    const bool ran = CWireDiscovery::Probe(targets, wire::dahua::MsgProbe, wire::dahua::MsgProbeDone, {},
        waitMs > 0 ? waitMs : kSearchWaitMs, [&](const std::vector<uint8_t> &answer) {
            CWireReader reader(answer);
            DHNET_LAN_DEVICE entry;
            // Once the array is full, further answers are ignored, and an answer of the wrong size
            // is skipped without ending the search.
            if (count >= capacity || !TakeRecord(reader, entry)) {
                return;
            }
            // The same device may answer through several discovery addresses.
            const std::string key = Text(entry.MAC, sizeof(entry.MAC)) + "|" + Text(entry.IP, sizeof(entry.IP)) + ":"
                + std::to_string(entry.Port);
            // MAC, IP and port together make a device: a repeated answer is dropped, but the same
            // MAC and IP with ports 8000 and 8001 gives two entries.
            if (seen.insert(key).second) {
                entries[count++] = entry;
            }
        });
    // Hearing from no device is still success, with count 0. Only a probe that could not run is an
    // error.
    return ran ? 0 : DHNET_ERR_OFFLINE;
}

void CDhNetSdk::OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    if (header.type != wire::dahua::MsgAlarm) {
        return;
    }
    CWireReader reader(payload);
    DHNET_ALARM alarm;
    if (!TakeRecord(reader, alarm)) {
        return;
    }
    DHNET_AlarmCallback callback = nullptr;
    void *user = nullptr;
    {
        // The callback is copied under the lock and called after it, so it may itself call SDK
        // functions that take m_lock. The alarm it gets is a local of this method, so it must copy
        // what it wants to keep.
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_logins.find(handle);
        if (it == m_logins.end()) {
            return;
        }
        callback = it->second.alarm;
        user = it->second.alarmUser;
    }
    if (callback) {
        callback(handle, &alarm, user);
    }
}

void CDhNetSdk::OnLost(int handle, const std::string &address, int port)
{
    DHNET_DisconnectCallback callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The entry is only looked up, not removed: a lost log-in keeps its handle until Logout or
        // Cleanup.
        if (!m_logins.count(handle)) {
            return; // logged out meanwhile
        }
        callback = m_disconnect;
        user = m_disconnectUser;
    }
    if (callback) {
        callback(handle, address.c_str(), port, user);
    }
}

void CDhNetSdk::OnStreamLost(int handle, int loginHandle)
{
    DHNET_StreamLostCallback callback = nullptr;
    void *user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Playbacks and live streams share this path, and one numbering lets the handle be looked
        // up in both tables. The entry stays, so the user still has to stop the lost stream or log
        // out.
        if (!m_lives.count(handle) && !m_playbacks.count(handle)) {
            return; // stopped meanwhile
        }
        callback = m_streamLost;
        user = m_streamLostUser;
    }
    if (callback) {
        callback(handle, loginHandle, user);
    }
}
