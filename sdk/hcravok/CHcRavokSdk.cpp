/*
 * Serves log-ins, live streams, device requests and LAN searches on loopback devices. A request
 * finds its log-in by handle, goes out over that log-in's session, and the number leading the
 * answer becomes an error code. A stream is asked for on the session, then attached over a link of
 * its own, which feeds the caller's callback. The tables of log-ins and streams share one lock,
 * released before network work, closing and callbacks, since those may lead back into this object.
 * Init comes before a log-in, and a log-in before its streams.
 */
#include "CHcRavokSdk.h"

#include "CPrivateFrameHead.h"
#include "CWireDiscovery.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "PeerProtocol.h"

#include <algorithm>
#include <climits>
#include <cstring>

// These records cross the C interface as raw memory, and a log-in copies the device's bytes
// straight into HCRAVOK_DEVICE_INFO, so a changed field or padding would shift what callers read.
static_assert(sizeof(HCRAVOK_DEVICE_INFO) == 80, "HCRAVOK_DEVICE_INFO is 80 bytes");
static_assert(sizeof(HCRAVOK_PREVIEW) == 20, "HCRAVOK_PREVIEW is 20 bytes");
static_assert(sizeof(HCRAVOK_LAN_DEVICE) == 176, "HCRAVOK_LAN_DEVICE is 176 bytes");

namespace {

// One value per thread, so a failing call on one thread does not overwrite the error another
// thread is about to read.
thread_local uint32_t t_lastError = 0;

constexpr int kWaitMs = 5000;
constexpr int kSearchWaitMs = 3000;

// A text into a fixed field, cut so that its NUL fits.
void PutField(char *field, size_t size, const std::string &text)
{
    // Zeroing first supplies the terminator and clears the rest: a 20-byte text in a 16-byte field
    // keeps 15 bytes and a NUL.
    memset(field, 0, size);
    memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// The bytes as the device sent them, as many as the field holds: a text as
// long as the field or longer fills it without a terminator.
void PutBytes(char *field, size_t size, const std::string &text)
{
    memset(field, 0, size);
    // The whole size is usable here, unlike in PutField, so a reader of the field has to stop at
    // its size and not rely on a NUL.
    memcpy(field, text.data(), std::min(size, text.size()));
}

const CWireSession::Dialect kDialect
    = { wire::hik::MsgHello, wire::hik::MsgLogin, wire::hik::MsgLogout, wire::hik::MsgKeepAlive };

// The head the vendor's streams begin with; the player takes it and needs nothing of it.
const uint8_t kStreamHead[HCRAVOK_STREAM_HEAD_SIZE] = { 0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03,
    0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x60,
    0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00 };

// A failure of the session layer or the device's negated error number.
uint32_t ErrorOf(int rc)
{
    // The wire codes are matched first. Any other number from -1 to -999 just loses its sign, so
    // -47 gives 47, no such user; positive numbers and those from -1000 down become
    // HCRAVOK_ERR_NOT_SUPPORTED.
    switch (rc) {
    case 0:
        return HCRAVOK_ERR_NONE;
    case wire::ErrOffline:
        return HCRAVOK_ERR_CONNECT;
    case wire::ErrTimeout:
        return HCRAVOK_ERR_TIMEOUT;
    case wire::ErrParam:
        return HCRAVOK_ERR_PARAM;
    default:
        // A device of another kind answers in numbers of its own.
        return rc < 0 && rc > -1000 ? uint32_t(-rc) : HCRAVOK_ERR_NOT_SUPPORTED;
    }
}

} // namespace

CHcRavokSdk &CHcRavokSdk::Instance()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static CHcRavokSdk sdk;
    return sdk;
}

void CHcRavokSdk::SetLastError(uint32_t code)
{
    t_lastError = code;
}

uint32_t CHcRavokSdk::LastError()
{
    return t_lastError;
}

// Steps over numbers in use, then leaves the counter one past the handle it returns, so a freed
// handle is not handed out again at once. With 3 and 4 taken and next at 3 it returns 5 and leaves
// 6. After INT_MAX it goes on from 0, which keeps handles clear of -1, the failure value. The
// caller holds m_lock.
template <typename Table> int CHcRavokSdk::NextHandle(int &next, const Table &table, const std::set<int> &reserved)
{
    while (table.count(next) || reserved.count(next)) {
        next = next == INT_MAX ? 0 : next + 1;
    }
    const int handle = next;
    next = next == INT_MAX ? 0 : next + 1;
    return handle;
}

void CHcRavokSdk::Init()
{
    // The handle counters are not reset, so handles given out after a Cleanup and a new Init go on
    // from the earlier ones.
    std::lock_guard<std::mutex> lock(m_lock);
    m_initialised = true;
}

bool CHcRavokSdk::Cleanup()
{
    // The tables are emptied under the lock but closed outside it: closing a link waits for its
    // data callback, and a callback that stops its own stream needs m_lock, so closing under the
    // lock could deadlock.
    std::map<int, std::shared_ptr<CWireSession>> sessions;
    std::map<int, Stream> streams;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return false;
        }
        m_initialised = false;
        sessions.swap(m_sessions);
        streams.swap(m_streams);
    }
    for (auto &entry : streams) {
        entry.second.link->Close();
    }
    for (auto &entry : sessions) {
        entry.second->Close(true);
    }
    return true;
}

uint32_t CHcRavokSdk::Find(int loginHandle, std::shared_ptr<CWireSession> &session)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_initialised) {
        return HCRAVOK_ERR_NOT_INIT;
    }
    auto it = m_sessions.find(loginHandle);
    if (it == m_sessions.end()) {
        return HCRAVOK_ERR_PARAM;
    }
    // The shared pointer keeps the session alive for the caller even if another thread logs the
    // handle out in the meantime.
    session = it->second;
    return HCRAVOK_ERR_NONE;
}

uint32_t CHcRavokSdk::Call(
    int loginHandle, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer)
{
    std::shared_ptr<CWireSession> session;
    uint32_t error = Find(loginHandle, session);
    if (error != HCRAVOK_ERR_NONE) {
        return error;
    }
    // Two kinds of failure are told apart here: this one is the exchange itself failing, while the
    // device's own verdict is the number at the start of the answer, read below.
    error = ErrorOf(session->Request(type, payload, kWaitMs, answer));
    if (error != HCRAVOK_ERR_NONE) {
        return error;
    }
    CWireReader reader(answer);
    int32_t result = 0;
    if (!reader.GetI32(result)) {
        return HCRAVOK_ERR_CONNECT;
    }
    // GetI32 succeeded, so these 4 bytes exist; without them callers read their fields from the
    // start of the answer. A result of 0 or more counts as success and its value is dropped.
    answer.erase(answer.begin(), answer.begin() + 4);
    return result < 0 ? ErrorOf(result) : HCRAVOK_ERR_NONE;
}

int CHcRavokSdk::Login(const char *address, uint16_t port, const char *user, const char *password,
    HCRAVOK_DEVICE_INFO *info, uint32_t &error)
{
    int handle = -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        error = m_initialised ? HCRAVOK_ERR_NONE : HCRAVOK_ERR_NOT_INIT;
    }
    if (error != HCRAVOK_ERR_NONE) {
        return -1;
    }
    if (!address || !user || !password || !info || port == 0) {
        error = HCRAVOK_ERR_PARAM;
        return -1;
    }
    // From here on a failed log-in leaves the record zeroed; the argument checks above return
    // without touching it.
    memset(info, 0, sizeof(*info));
    uint32_t ip = 0;
    if (!CWireSocket::ResolveLoopback(address, ip)) {
        error = HCRAVOK_ERR_CONNECT;
        return -1;
    }
    {
        // The handle is kept for the log-in while it is under way.
        std::lock_guard<std::mutex> lock(m_lock);
        // m_lock is released while the connection opens, so without the reservation a second
        // log-in could be given the same number.
        handle = NextHandle(m_nextLogin, m_sessions, m_reserved);
        m_reserved.insert(handle);
    }
    auto session = std::make_shared<CWireSession>(handle, ip, port, this, kDialect);
    std::vector<uint8_t> record;
    error = ErrorOf(session->Open(kWaitMs, 1, false, wire::PurposeLogin, user, password, &record));
    if (error == HCRAVOK_ERR_NONE) {
        // A record shorter than 80 bytes leaves the rest zero, and a longer one is cut to the size
        // of the structure.
        memcpy(info, record.data(), std::min(record.size(), sizeof(*info)));
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reserved.erase(handle);
        // Cleanup may have run while the connection was opening. Entering the session now would
        // leave a log-in that Cleanup no longer closes, so it is turned into a failure and closed
        // below.
        if (error == HCRAVOK_ERR_NONE && !m_initialised) {
            error = HCRAVOK_ERR_NOT_INIT;
        }
        if (error == HCRAVOK_ERR_NONE) {
            m_sessions[handle] = session;
        }
    }
    if (error != HCRAVOK_ERR_NONE) {
        session->Close(true);
        return -1;
    }
    // Starts after the session is in the table, because OnLost ignores a handle it does not find
    // there and an early loss would go untold.
    session->Start();
    return handle;
}

uint32_t CHcRavokSdk::Logout(int handle)
{
    std::shared_ptr<CWireSession> session;
    std::vector<std::pair<int, std::shared_ptr<CWireLink>>> links;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return HCRAVOK_ERR_NOT_INIT;
        }
        auto it = m_sessions.find(handle);
        if (it == m_sessions.end()) {
            return HCRAVOK_ERR_PARAM;
        }
        session = it->second;
        // Once the entry is gone, OnLost gives no notice for this handle, and a RealPlay still
        // under way finds its log-in missing and closes its new link.
        m_sessions.erase(it);
        for (const auto &stream : m_streams) {
            if (stream.second.loginHandle == handle) {
                links.emplace_back(stream.first, stream.second.link);
            }
        }
    }
    // No data callback runs once the log-out returns. The streams stay listed
    // until they are closed: a stop of one of them meanwhile (another
    // thread's) finds it and waits for it too.
    for (const auto &link : links) {
        link.second->Close();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &link : links) {
            const auto it = m_streams.find(link.first);
            // The lock was released while the links closed, so the entry may have been removed by
            // a stop; comparing the link makes sure that just the stream closed here is erased.
            if (it != m_streams.end() && it->second.link == link.second) {
                m_streams.erase(it);
            }
        }
    }
    session->Close(true);
    return HCRAVOK_ERR_NONE;
}

// Works in two steps: the request on the log-in's session yields a stream id and a ticket, and a
// second connection to the same address and port presents both to attach. The stream is entered in
// the table before its link starts.
int CHcRavokSdk::RealPlay(
    int loginHandle, const HCRAVOK_PREVIEW *preview, HCRAVOK_RealDataCallback callback, void *user, uint32_t &error)
{
    std::shared_ptr<CWireSession> session;
    error = Find(loginHandle, session);
    if (error != HCRAVOK_ERR_NONE) {
        return -1;
    }
    if (!preview || preview->Channel < 1 || preview->Stream < HCRAVOK_STREAM_MAIN
        || preview->Stream > HCRAVOK_STREAM_SUB) {
        error = HCRAVOK_ERR_PARAM;
        return -1;
    }
    CWireWriter request;
    request.PutI32(preview->Channel).PutI32(preview->Stream);
    std::vector<uint8_t> answer;
    error = Call(loginHandle, wire::hik::MsgRealPlay, request.Data(), answer);
    if (error != HCRAVOK_ERR_NONE) {
        return -1;
    }
    CWireReader reader(answer);
    uint32_t streamId = 0;
    std::vector<uint8_t> ticket;
    reader.GetU32(streamId);
    reader.GetBytes(ticket);
    // The reads above go unchecked one by one because this test covers them together; a ticket of
    // the wrong size is refused before a connection is made.
    if (!reader.Ok() || ticket.size() != wire::kTicketSize) {
        error = HCRAVOK_ERR_CONNECT;
        return -1;
    }
    auto link = std::make_shared<CWireLink>();
    error = ErrorOf(link->Open(session->Address(), session->Port(), wire::hik::MsgStreamAttach, streamId, ticket,
        kWaitMs, wire::hik::MsgHello));
    if (error != HCRAVOK_ERR_NONE) {
        return -1;
    }
    int handle = -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // No lock was held during the network steps, so the log-in is looked up again before the
        // stream is listed under it.
        if (!m_initialised || !m_sessions.count(loginHandle)) {
            error = HCRAVOK_ERR_CONNECT; // logged out meanwhile
        } else {
            // Nothing needs reserving for streams: the handle is chosen and entered under the same
            // lock.
            handle = NextHandle(m_nextStream, m_streams, std::set<int>());
            m_streams[handle] = Stream { loginHandle, link };
        }
    }
    if (error != HCRAVOK_ERR_NONE) {
        link->Close();
        return -1;
    }
    // The head goes first; sound and information frames are not part of this
    // vendor's stream.
    auto headSent = std::make_shared<bool>(false);
    // Started last, so that a callback can stop its own stream: by then its handle is in the
    // table. The headSent flag is shared because the lambda holds its captures as constants and
    // could not change a plain bool.
    link->Start(
        [handle, callback, user, headSent](int32_t type, const uint8_t *data, size_t size) {
            const uint8_t *payload = nullptr;
            size_t length = 0;
            // Frames without a video payload are dropped before the head is considered, so the
            // head goes out with the first video frame and not at the attach.
            if (!callback || type != wire::StreamDataFrame
                || !CPrivateFrameHead::VideoPayload(data, size, payload, length)) {
                return;
            }
            if (!*headSent) {
                *headSent = true;
                uint8_t head[HCRAVOK_STREAM_HEAD_SIZE];
                // The callback takes a writable pointer, so it gets a copy and the constant stays
                // out of its reach.
                memcpy(head, kStreamHead, sizeof(head));
                callback(handle, HCRAVOK_DATA_HEAD, head, sizeof(head), user);
            }
            callback(handle, HCRAVOK_DATA_STREAM, const_cast<uint8_t *>(payload), uint32_t(length), user);
        },
        [handle, callback, user] {
            // This does not look at headSent, so a stream that ends before its first video frame
            // delivers the end without a head.
            if (callback) {
                callback(handle, HCRAVOK_DATA_END, nullptr, 0, user);
            }
        });
    return handle;
}

uint32_t CHcRavokSdk::StopRealPlay(int streamHandle)
{
    std::shared_ptr<CWireLink> link;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return HCRAVOK_ERR_NOT_INIT;
        }
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end()) {
            return HCRAVOK_ERR_PARAM;
        }
        link = it->second.link;
        // Erasing under the lock lets one caller win: a second stop of the same handle gets
        // HCRAVOK_ERR_PARAM. The close follows outside the lock because it waits for a callback
        // that may need it.
        m_streams.erase(it);
    }
    link->Close();
    return HCRAVOK_ERR_NONE;
}

uint32_t CHcRavokSdk::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    if (channel < 1) {
        return HCRAVOK_ERR_PARAM;
    }
    CWireWriter request;
    request.PutI32(channel).PutI32(stream);
    std::vector<uint8_t> answer;
    return Call(loginHandle, wire::hik::MsgKeyFrame, request.Data(), answer);
}

uint32_t CHcRavokSdk::Reboot(int loginHandle)
{
    std::vector<uint8_t> answer;
    return Call(loginHandle, wire::hik::MsgReboot, {}, answer);
}

void CHcRavokSdk::OnPush(int, const wire::WireHeader &, const std::vector<uint8_t> &)
{
    // This vendor's devices push nothing to the calls of this SDK.
}

void CHcRavokSdk::SetExceptionCallback(HCRAVOK_ExceptionCallback callback, void *user)
{
    // The callback and its user value change together under this lock, so OnLost cannot pair a new
    // function with an old value. The lock is recursive, which lets a notice replace itself from
    // inside.
    std::lock_guard<std::recursive_mutex> notice(m_noticeLock);
    m_exception = callback;
    m_exceptionUser = user;
}

void CHcRavokSdk::OnLost(int handle, const std::string &, int)
{
    // Later calls on the log-in fail with HCRAVOK_ERR_CONNECT; the notice
    // says so once. A log-in logged out meanwhile is not told of.
    std::lock_guard<std::recursive_mutex> notice(m_noticeLock);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised || !m_sessions.count(handle)) {
            return;
        }
    }
    if (m_exception) {
        m_exception(HCRAVOK_EXCEPTION_LOGIN_LOST, handle, -1, m_exceptionUser);
    }
}

void CHcRavokSdk::SetDiscoveryList(const std::string &list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_discoveryList = list;
}

uint32_t CHcRavokSdk::Search(HCRAVOK_LAN_DEVICE *entries, int capacity, int &count, int waitMs)
{
    count = 0;
    std::string list;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_initialised) {
            return HCRAVOK_ERR_NOT_INIT;
        }
        // Copied so that the probe, which may take seconds, runs without the lock.
        list = m_discoveryList;
    }
    if (!entries || capacity <= 0) {
        return HCRAVOK_ERR_PARAM;
    }
    std::set<std::string> seen;
    const std::vector<CWireDiscovery::Target> targets
        = list.empty() ? CWireDiscovery::DefaultTargets() : CWireDiscovery::ParseList(list);
    const bool ran = CWireDiscovery::Probe(targets, wire::hik::MsgProbe, wire::hik::MsgProbeDone, {},
        waitMs > 0 ? waitMs : kSearchWaitMs, [&](const std::vector<uint8_t> &answer) {
            CWireReader reader(answer);
            std::string serial, mac, address, name;
            uint32_t port = 0;
            int32_t channels = 0;
            reader.GetText(serial);
            reader.GetText(mac);
            reader.GetText(address);
            reader.GetU32(port);
            reader.GetI32(channels);
            reader.GetText(name);
            // Answers that cannot be read, that arrive once the array is full, or that name an
            // impossible port are skipped without ending the search.
            if (!reader.Ok() || count >= capacity || port > 65535) {
                return;
            }
            // The same device may answer through several discovery addresses.
            if (!seen.insert(mac + "|" + address + ":" + std::to_string(port)).second) {
                return;
            }
            HCRAVOK_LAN_DEVICE &entry = entries[count++];
            memset(&entry, 0, sizeof(entry));
            PutField(entry.IPv4, sizeof(entry.IPv4), address);
            PutField(entry.MAC, sizeof(entry.MAC), mac);
            PutField(entry.SerialNumber, sizeof(entry.SerialNumber), serial);
            PutBytes(entry.DeviceName, sizeof(entry.DeviceName), name);
            entry.Port = int32_t(port);
            entry.Channels = channels;
        });
    // A search that ran without answers is a success with a count of 0.
    return ran ? HCRAVOK_ERR_NONE : HCRAVOK_ERR_CONNECT;
}
