/*
 * Keeps the process-wide tables of log-ins and live streams, and runs the host's calls and the
 * device's messages through them. Login and RealPlay resolve or reuse an address, open a
 * connection without m_lock, list it under a new handle and only then start its thread. Requests
 * go through Call or, without a log-in, CallNoLogin, and both split the result off the answer with
 * TakeResult. Messages come back through OnPush, OnLost and OnStreamLost on other threads. m_lock
 * guards settings, callbacks and both tables; it is not recursive, so it is released before a host
 * callback or a Close that waits for a thread.
 */
#include "CRavokSdk.h"

#include "CRavokMedia.h"
#include "CWireSocket.h"
#include "CWireWriter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// One value per thread: an error must be read on the thread that stored it, and a failing call on
// another thread does not overwrite it.
thread_local int t_lastError = 0;

// Fixed for directory lookups; SetConnectTime does not change it.
constexpr int kDirectoryWaitMs = 3000;

// Takes the result off the front of an answer: 0, or the device's negative
// result, or offline for an answer without one.
int TakeResult(std::vector<uint8_t> &answer, int32_t &result)
{
    // An answer holding the result 5 and 12 more bytes gives 0, with result 5 and those 12 bytes
    // left in answer. The result -3 is returned as -3 and also stored in result.
    CWireReader reader(answer);
    if (!reader.GetI32(result)) {
        return wire::ErrOffline;
    }
    answer.erase(answer.begin(), answer.begin() + 4);
    return result < 0 ? result : 0;
}

} // namespace

CRavokSdk *CRavokSdk::Instance()
{
    // Built on first use; the language makes this initialisation run once even when several
    // threads arrive together.
    static CRavokSdk sdk;
    return &sdk;
}

void CRavokSdk::UnInstance()
{
    Instance()->Cleanup();
}

void CRavokSdk::SetLastError(int code)
{
    t_lastError = code;
}

int CRavokSdk::LastError()
{
    return t_lastError;
}

void CRavokSdk::Init(Ravok_DisconnectCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_disconnectCallback = callback;
    m_disconnectUser = user;
}

void CRavokSdk::Cleanup()
{
    // The tables are emptied under the lock but closed after it. A reader thread that is just
    // reporting a loss needs m_lock to finish, so joining it with the lock held would deadlock.
    // Because the tables are already empty, such a late report finds no handle and is dropped.
    std::map<int, std::shared_ptr<CWireSession>> sessions;
    std::map<int, std::shared_ptr<CRavokStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        sessions.swap(m_sessions);
        streams.swap(m_streams);
        m_disconnectCallback = nullptr;
        m_disconnectUser = 0;
        m_messageCallback = nullptr;
        m_messageUser = 0;
        m_stateCallback = nullptr;
        m_stateUser = 0;
    }
    m_reset.Clear();
    CRavokMedia::Instance()->Clear();
    for (auto &entry : streams) {
        entry.second->Close();
    }
    for (auto &entry : sessions) {
        entry.second->Close(true);
    }
}

void CRavokSdk::SetAppInfo(const void *info, int size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto *bytes = static_cast<const uint8_t *>(info);
    m_appInfo.assign(bytes, bytes + size);
}

void CRavokSdk::SetP2PServer(const std::string &address)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_p2pServer = address;
}

void CRavokSdk::SetSkipP2P(bool skip)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_skipP2P = skip;
}

void CRavokSdk::SetEncrypt(bool on)
{
    // Read when a connection is opened, so a change applies from the next Login or CallNoLogin on.
    std::lock_guard<std::mutex> lock(m_lock);
    m_encrypt = on;
}

void CRavokSdk::SetUploadCallback(Ravok_UploadDataCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_uploadCallback = callback;
    m_uploadUser = user;
}

void CRavokSdk::SetMessageCallback(Ravok_MessageCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_messageCallback = callback;
    m_messageUser = user;
}

void CRavokSdk::SetConnectStateCallback(Ravok_ConnectStateCallback callback, intptr_t user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stateCallback = callback;
    m_stateUser = user;
}

void CRavokSdk::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Zero or negative values fall back to the defaults: (0, 3) gives 5000 ms and three tries.
    m_connectWaitMs = waitMs > 0 ? waitMs : 5000;
    m_connectTries = tries > 0 ? tries : 1;
}

void CRavokSdk::SetDiscoveryList(const std::string &list)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_discoveryList = list;
}

std::vector<CRavokDiscovery::Target> CRavokSdk::DiscoveryTargets() const
{
    std::string list;
    {
        // Copied out so that the list is parsed without the lock.
        std::lock_guard<std::mutex> lock(m_lock);
        list = m_discoveryList;
    }
    return list.empty() ? CWireDiscovery::DefaultTargets() : CWireDiscovery::ParseList(list);
}

int CRavokSdk::ResolveTarget(
    const std::string &address, int port, int connectType, uint32_t &ip, uint16_t &tcpPort, Ravok_DeviceInfo *info)
{
    // These two types name the device by an identifier, which a directory lookup turns into ip and
    // tcpPort; port is not used here. Other types take address as a host, with or without its own
    // port.
    if (connectType == RAVOK_CONNECT_CLOUD_SN || connectType == RAVOK_CONNECT_UUID) {
        std::vector<CRavokDiscovery::Target> targets;
        bool skip = false;
        std::string server;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            skip = m_skipP2P;
            server = m_p2pServer;
        }
        if (skip) {
            // The last byte is not written, so the text is terminated only because Login zeroed
            // the record before.
            strncpy(info->CloudErrorCode, "directory disabled", sizeof(info->CloudErrorCode) - 1);
            return wire::ErrOffline;
        }
        // A server that was set takes precedence over the discovery list. DiscoveryTargets takes
        // m_lock itself, so this must stay outside the block above.
        targets = server.empty() ? DiscoveryTargets() : CWireDiscovery::ParseList(server);
        const int rc = CRavokDiscovery::Lookup(
            targets, address, connectType == RAVOK_CONNECT_UUID ? 1 : 0, kDirectoryWaitMs, ip, tcpPort);
        if (rc != 0) {
            strncpy(info->CloudErrorCode, "device not registered", sizeof(info->CloudErrorCode) - 1);
        }
        return rc;
    }
    std::string host = address;
    uint16_t hostPort = 0;
    // A port inside the address wins over the argument: "host:9000" with port 80 connects to 9000,
    // and the range check below is skipped.
    if (address.find(':') != std::string::npos) {
        if (!CWireSocket::SplitHostPort(address, host, hostPort)) {
            return wire::ErrParam;
        }
    } else {
        // Checked before the cast, which would turn 65536 into 0.
        if (port <= 0 || port > 65535) {
            return wire::ErrParam;
        }
        hostPort = static_cast<uint16_t>(port);
    }
    if (!CWireSocket::ResolveLoopback(host, ip)) {
        return wire::ErrOffline;
    }
    tcpPort = hostPort;
    return 0;
}

int CRavokSdk::Login(const std::string &address, int port, const std::string &user, const std::string &password,
    Ravok_DeviceInfo *info, int connectType)
{
    if (!info || address.empty()) {
        return wire::ErrParam;
    }
    // Must come before ResolveTarget, which may write its error text into the record. On a failed
    // lookup the caller reads that text there.
    memset(info, 0, sizeof(*info));
    uint32_t ip = 0;
    uint16_t tcpPort = 0;
    int rc = ResolveTarget(address, port, connectType, ip, tcpPort, info);
    if (rc != 0) {
        return rc;
    }
    int waitMs = 0;
    int tries = 0;
    bool encrypt = true;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        waitMs = m_connectWaitMs;
        tries = m_connectTries;
        encrypt = m_encrypt;
        // The handle is taken before connecting, so a failed log-in uses up a number. After
        // INT_MAX the count returns to 1, which keeps handles positive and apart from 0, the
        // handle CallNoLogin gives its sessions.
        handle = m_nextHandle;
        m_nextHandle = m_nextHandle == INT_MAX ? 1 : m_nextHandle + 1;
    }
    auto session = std::make_shared<CWireSession>(handle, ip, tcpPort, this);
    std::vector<uint8_t> record;
    rc = session->Open(waitMs, tries, encrypt, wire::PurposeLogin, user, password, &record);
    if (rc != 0) {
        return rc;
    }
    // A device may send no information at all; the record then stays zeroed.
    if (!record.empty()) {
        // A shorter record leaves the rest zeroed and a longer one is cut, so a device with
        // another record size cannot write past info.
        memcpy(info, record.data(), std::min(record.size(), sizeof(*info)));
    }
    {
        // Listed before Start: OnLost ignores handles that are not in the table, so a connection
        // lost right after the start would otherwise go unreported.
        std::lock_guard<std::mutex> lock(m_lock);
        m_sessions[handle] = session;
    }
    session->Start();
    return handle;
}

int CRavokSdk::Logout(int handle)
{
    std::shared_ptr<CWireSession> session;
    std::vector<std::shared_ptr<CRavokStream>> streams;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_sessions.find(handle);
        if (it == m_sessions.end()) {
            return wire::ErrParam;
        }
        session = it->second;
        // Taken out first, so that from here on new calls fail, a second log-out gets ErrParam,
        // OnLost stays silent and a RealPlay still connecting will not list its stream.
        m_sessions.erase(it);
        for (const auto &stream : m_streams) {
            if (stream.second->LoginHandle() == handle) {
                streams.push_back(stream.second);
            }
        }
    }
    // No data callback runs once the log-out returns. The streams stay listed
    // until they are closed: a stop of one of them meanwhile (another
    // thread's) finds it and waits for it too.
    for (const auto &stream : streams) {
        stream->Close();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            if (std::find(streams.begin(), streams.end(), it->second) != streams.end()) {
                it = m_streams.erase(it);
            } else {
                ++it;
            }
        }
    }
    CRavokMedia::Instance()->EndLogin(handle);
    session->Close(true);
    return 0;
}

int CRavokSdk::RealPlay(int loginHandle, int channel, int stream)
{
    if (channel < 0 || stream < 0 || stream > 1) {
        return wire::ErrParam;
    }
    // Held to the end of the method: the address and port are still needed after the request, even
    // if another thread logs out meanwhile.
    std::shared_ptr<CWireSession> session = Find(loginHandle);
    if (!session) {
        return wire::ErrParam;
    }
    CWireWriter request;
    request.PutI32(channel).PutI32(stream);
    std::vector<uint8_t> answer;
    int32_t result = 0;
    int rc = Call(loginHandle, wire::MsgLiveOpen, request.Data(), 0, answer, result);
    if (rc != 0) {
        return rc;
    }
    // Call has already removed the result, so the answer starts with the stream id, followed by
    // the ticket. A ticket of another length is refused before any connection is made.
    CWireReader reader(answer);
    uint32_t streamId = 0;
    std::vector<uint8_t> ticket;
    reader.GetU32(streamId);
    reader.GetBytes(ticket);
    if (!reader.Ok() || ticket.size() != wire::kTicketSize) {
        return wire::ErrOffline;
    }
    int waitMs = 0;
    int handle = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        waitMs = m_connectWaitMs;
        handle = m_nextStream;
        m_nextStream = m_nextStream == INT_MAX ? 1 : m_nextStream + 1;
    }
    auto live = std::make_shared<CRavokStream>(handle, loginHandle, channel, stream, this);
    rc = live->Open(session->Address(), session->Port(), streamId, ticket, waitMs);
    if (rc != 0) {
        return rc;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // This check and the insertion share one lock with the scan in Logout. Either Logout finds
        // the stream in the table and closes it, or the log-in is already gone here and the stream
        // is closed below. Without it a stream could outlive its log-in.
        if (m_sessions.find(loginHandle) == m_sessions.end()) {
            rc = wire::ErrOffline; // logged out meanwhile
        } else {
            m_streams[handle] = live;
        }
    }
    if (rc != 0) {
        live->Close();
        return rc;
    }
    // Comes after the listing because OnStreamLost drops streams that are not in the table.
    live->Start();
    return handle;
}

int CRavokSdk::SetRealDataCallback(int streamHandle, Ravok_RealDataCallback callback, intptr_t user)
{
    std::shared_ptr<CRavokStream> live;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end()) {
            return wire::ErrParam;
        }
        live = it->second;
    }
    // Called without m_lock, since SetCallback waits for a running data callback, and that
    // callback may itself be waiting for m_lock in a call to the SDK.
    live->SetCallback(callback, user);
    return 0;
}

int CRavokSdk::StopRealPlay(int streamHandle)
{
    std::shared_ptr<CRavokStream> live;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_streams.find(streamHandle);
        if (it == m_streams.end()) {
            return wire::ErrParam;
        }
        live = it->second;
        // Removed before closing, so the end of the connection is not reported as a loss and a
        // second stop gets ErrParam. The local pointer keeps the stream alive until Close returns.
        m_streams.erase(it);
    }
    live->Close();
    return 0;
}

bool CRavokSdk::Endpoint(int loginHandle, uint32_t &address, uint16_t &port, int &waitMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_sessions.find(loginHandle);
    if (it == m_sessions.end()) {
        return false;
    }
    address = it->second->Address();
    port = it->second->Port();
    waitMs = m_connectWaitMs;
    return true;
}

std::shared_ptr<CWireSession> CRavokSdk::Find(int handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_sessions.find(handle);
    return it == m_sessions.end() ? nullptr : it->second;
}

int CRavokSdk::Call(int handle, uint16_t type, const std::vector<uint8_t> &payload, int waitMs,
    std::vector<uint8_t> &answer, int32_t &result)
{
    result = 0;
    // The shared pointer keeps the session alive through the request, even if Logout removes it
    // from the table meanwhile.
    std::shared_ptr<CWireSession> session = Find(handle);
    if (!session) {
        return wire::ErrOffline;
    }
    const int rc = session->Request(type, payload, waitMs, answer);
    return rc != 0 ? rc : TakeResult(answer, result);
}

int CRavokSdk::CallNoLogin(const std::string &address, int port, uint16_t type, const PayloadBuilder &build, int waitMs,
    std::vector<uint8_t> &answer, int32_t &result)
{
    result = 0;
    // Needed only for the signature: the TCP type never reaches the branch of ResolveTarget that
    // writes to it.
    Ravok_DeviceInfo unused;
    uint32_t ip = 0;
    uint16_t tcpPort = 0;
    int rc = ResolveTarget(address, port, RAVOK_CONNECT_TCP, ip, tcpPort, &unused);
    if (rc != 0) {
        return rc;
    }
    bool encrypt = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        encrypt = m_encrypt;
    }
    // Handle 0 and no listener: this session is never listed, so Find and Logout cannot reach it.
    auto session = std::make_shared<CWireSession>(0, ip, tcpPort, nullptr);
    rc = session->Open(
        waitMs > 0 ? waitMs : 5000, 1, encrypt, wire::PurposeNoLogin, std::string(), std::string(), nullptr);
    std::vector<uint8_t> payload;
    if (rc == 0) {
        // The nonce is there only after Open, so the payload is built between Open and Start. An
        // error from the builder skips the request but still reaches the Close below.
        rc = build(session->Nonce(), payload);
    }
    if (rc == 0) {
        session->Start();
        rc = session->Request(type, payload, waitMs, answer);
    }
    session->Close(false);
    return rc != 0 ? rc : TakeResult(answer, result);
}

void CRavokSdk::OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    // Fields are read in wire order and checked once at the end through Ok, so a truncated message
    // is dropped whole. Current copies the callback and its user value together under the lock;
    // the call itself runs without it, so the host may call the SDK from there. The buffers passed
    // on are locals, valid only during the call. Other message types are ignored.
    CWireReader reader(payload);
    if (header.type == wire::MsgAlarm) {
        int32_t msgType = 0;
        std::vector<uint8_t> record;
        reader.GetI32(msgType);
        reader.GetBytes(record);
        const auto [callback, user] = Current(m_messageCallback, m_messageUser);
        if (reader.Ok() && callback) {
            callback(
                handle, reinterpret_cast<char *>(record.data()), static_cast<int>(record.size()), user, msgType, 0);
        }
    } else if (header.type == wire::MsgNotice) {
        int32_t state = 0;
        int32_t value = 0;
        reader.GetI32(state);
        reader.GetI32(value);
        const auto [callback, user] = Current(m_stateCallback, m_stateUser);
        if (reader.Ok() && callback) {
            callback(handle, state, value, user);
        }
    } else if (header.type == wire::MsgUpload) {
        std::string name;
        std::string json;
        reader.GetText(name);
        reader.GetText(json);
        const auto [callback, user] = Current(m_uploadCallback, m_uploadUser);
        if (reader.Ok() && callback) {
            callback(handle, name.c_str(), json.c_str(), static_cast<int>(json.size()), user);
        }
    }
}

void CRavokSdk::OnStreamLost(int streamHandle, int loginHandle, int channel)
{
    Ravok_ConnectStateCallback callback = nullptr;
    intptr_t user = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A stream that StopRealPlay or Cleanup already took out ended on purpose and is not
        // reported. Loss goes to the connect state callback, with the channel as its value.
        if (m_streams.find(streamHandle) == m_streams.end()) {
            return; // stopped meanwhile
        }
        callback = m_stateCallback;
        user = m_stateUser;
    }
    if (callback) {
        callback(loginHandle, RAVOK_STATE_STREAM_LOST, channel, user);
    }
}

void CRavokSdk::OnLost(int handle, const std::string &address, int port)
{
    Ravok_DisconnectCallback callback = nullptr;
    intptr_t user = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Logout and Cleanup empty the entry before they close the session, so only a loss the
        // host did not ask for gets through.
        if (m_sessions.find(handle) == m_sessions.end()) {
            return; // logged out meanwhile
        }
        callback = m_disconnectCallback;
        user = m_disconnectUser;
    }
    if (callback) {
        callback(handle, address.c_str(), port, user);
    }
}
