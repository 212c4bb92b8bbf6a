/*
 * Keeps one control connection to a device: Open connects, says hello and logs in on the caller's
 * thread, then Start hands the socket to a reader thread. From there Request registers a number in
 * m_pending, sends, and sleeps until the reader files the answer with that number, the wait runs
 * out or the connection ends. Pushes go straight to the listener on the reader thread. Open has to
 * finish before Start, since both read the same socket and inbox. m_sendLock guards sends and the
 * final close of the socket, m_pendingLock the table of waiting requests.
 */
#include "CWireSession.h"

#include "CWireAuth.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"

#include <chrono>
#include <sys/socket.h>

namespace {

constexpr int kDefaultWaitMs = 5000;
constexpr auto kKeepAliveEvery = std::chrono::seconds(5);
// Four keep-alive intervals, so a few late answers do not end the session.
constexpr auto kLostAfterSilence = std::chrono::seconds(20);
// Bounds how long the reader goes without looking at the keep-alive and silence clocks when no
// data comes.
constexpr int kPollMs = 200;

} // namespace

const CWireSession::Dialect CWireSession::kMaker
    = { wire::MsgHello, wire::MsgLogin, wire::MsgLogout, wire::MsgKeepAlive };

CWireSession::CWireSession(int handle, uint32_t address, uint16_t port, Listener *listener, const Dialect &dialect)
    : m_handle(handle)
    , m_address(address)
    , m_port(port)
    , m_listener(listener)
    , m_dialect(dialect)
{ }

CWireSession::~CWireSession()
{
    // The reader's lambda owns a reference, so the destructor can run on the reader thread itself;
    // Close handles that by detaching.
    Close(false);
}

std::string CWireSession::AddressText() const
{
    return CWireSocket::FormatIpv4(m_address);
}

bool CWireSession::Send(uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = seq;
    header.wait = static_cast<uint32_t>(waitMs < 0 ? 0 : waitMs);
    std::lock_guard<std::mutex> lock(m_sendLock);
    // m_fd is tested under the lock in which Close sets it to -1. The header gets 0 for a negative
    // wait, while the send itself then uses the default.
    return m_fd >= 0 && CWireSocket::SendFrame(m_fd, header, payload, waitMs > 0 ? waitMs : kDefaultWaitMs);
}

int CWireSession::Open(int connectWaitMs, int tries, bool encrypt, int purpose, const std::string &user,
    const std::string &password, std::vector<uint8_t> *info, int answerWaitMs)
{
    if (connectWaitMs <= 0) {
        connectWaitMs = kDefaultWaitMs;
    }
    if (answerWaitMs <= 0) {
        answerWaitMs = connectWaitMs;
    }
    for (int attempt = 0; attempt < (tries < 1 ? 1 : tries) && m_fd < 0; ++attempt) {
        m_fd = CWireSocket::ConnectTcp(m_address, m_port, connectWaitMs);
    }
    if (m_fd < 0) {
        return wire::ErrOffline;
    }

    wire::WireHeader header;
    std::vector<uint8_t> answer;
    CWireWriter hello;
    hello.PutU32(wire::kProtocolVersion).PutU8(encrypt ? 1 : 0).PutI32(purpose);
    const uint32_t helloSeq = ++m_seq;
    if (!Send(m_dialect.hello, helloSeq, hello.Data(), answerWaitMs)) {
        return wire::ErrOffline;
    }
    // A frame of another type or number fails at once with ErrTimeout; it is not skipped.
    if (!CWireSocket::ReadFrame(m_fd, m_inbox, header, answer, answerWaitMs) || header.type != m_dialect.hello
        || header.seq != helloSeq) {
        return wire::ErrTimeout;
    }
    CWireReader helloAnswer(answer);
    int32_t result = 0;
    std::vector<uint8_t> &nonce = m_nonce;
    if (!helloAnswer.GetI32(result)) {
        return wire::ErrOffline;
    }
    if (result < 0) {
        return result;
    }
    if (!helloAnswer.GetBytes(nonce)) {
        return wire::ErrOffline;
    }

    // Other purposes end after the hello and leave info untouched.
    if (purpose == wire::PurposeLogin) {
        CWireWriter login;
        login.PutText(user).PutBytes(CWireAuth::LoginProof(password, nonce, user).data(), wire::kProofSize);
        const uint32_t loginSeq = ++m_seq;
        if (!Send(m_dialect.login, loginSeq, login.Data(), answerWaitMs)) {
            return wire::ErrOffline;
        }
        if (!CWireSocket::ReadFrame(m_fd, m_inbox, header, answer, answerWaitMs) || header.type != m_dialect.login
            || header.seq != loginSeq) {
            return wire::ErrTimeout;
        }
        CWireReader loginAnswer(answer);
        std::vector<uint8_t> record;
        if (!loginAnswer.GetI32(result)) {
            return wire::ErrOffline;
        }
        if (result < 0) {
            return result;
        }
        if (!loginAnswer.GetBytes(record)) {
            return wire::ErrOffline;
        }
        if (info) {
            *info = std::move(record);
        }
    }
    // Set only once every step has succeeded; Request refuses to send before that.
    m_alive = true;
    return 0;
}

void CWireSession::Start()
{
    m_reader = std::thread([self = shared_from_this()] { self->ReaderLoop(); });
}

// Must not be called from OnPush: the reader would be waiting for an answer that only it can
// deliver, until the wait runs out. A return of 0 means that an answer came; the result inside it
// is for the caller to check.
int CWireSession::Request(uint16_t type, const std::vector<uint8_t> &payload, int waitMs, std::vector<uint8_t> &answer)
{
    if (!m_alive) {
        return wire::ErrOffline;
    }
    if (waitMs <= 0) {
        waitMs = kDefaultWaitMs;
    }
    const uint32_t seq = ++m_seq;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // Registered before sending, because the answer may arrive before Send returns.
        m_pending[seq] = Pending();
    }
    if (!Send(type, seq, payload, waitMs)) {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        m_pending.erase(seq);
        return wire::ErrOffline;
    }
    std::unique_lock<std::mutex> lock(m_pendingLock);
    m_answered.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_pending[seq].done || !m_alive; });
    Pending entry = std::move(m_pending[seq]);
    // Once erased, a late answer finds no entry and the reader drops it.
    m_pending.erase(seq);
    // Tested before m_alive, so an answer that came just before the loss still counts.
    if (entry.done) {
        answer = std::move(entry.payload);
        return 0;
    }
    return m_alive ? wire::ErrTimeout : wire::ErrOffline;
}

void CWireSession::ReaderLoop()
{
    auto lastReceived = std::chrono::steady_clock::now();
    auto lastKeepAlive = lastReceived;
    bool lost = false;
    while (!m_closing) {
        const int n = CWireSocket::ReadSome(m_fd, m_inbox, kPollMs);
        const auto now = std::chrono::steady_clock::now();
        if (n < 0) {
            lost = true;
            break;
        }
        if (n > 0) {
            lastReceived = now;
        }
        wire::WireHeader header;
        std::vector<uint8_t> payload;
        CWireFrame::ParseResult parsed;
        while ((parsed = m_inbox.Next(header, payload)) == CWireFrame::ParseFrame) {
            if (header.flags & wire::FlagAnswer) {
                std::lock_guard<std::mutex> lock(m_pendingLock);
                auto it = m_pending.find(header.seq);
                if (it != m_pending.end()) {
                    it->second.done = true;
                    it->second.payload = std::move(payload);
                    m_answered.notify_all();
                }
            } else if ((header.flags & wire::FlagPush) && m_listener) {
                m_listener->OnPush(m_handle, header, payload);
            }
        }
        if (parsed == CWireFrame::ParseBad || now - lastReceived > kLostAfterSilence) {
            lost = true;
            break;
        }
        if (now - lastKeepAlive >= kKeepAliveEvery) {
            lastKeepAlive = now;
            // Its answer matches no request and is dropped; it only keeps traffic flowing.
            Send(m_dialect.keepAlive, 0, {}, kDefaultWaitMs);
        }
    }
    {
        // Changed under the lock so that a Request between its check and its sleep cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(m_pendingLock);
        m_alive = false;
        m_answered.notify_all();
    }
    if (lost && !m_closing && m_listener) {
        m_listener->OnLost(m_handle, AddressText(), m_port);
    }
}

void CWireSession::Close(bool sendLogout)
{
    if (m_closing.exchange(true)) {
        if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) {
            m_reader.join();
        }
        return;
    }
    if (sendLogout && m_alive) {
        // Sent while the socket is still up; its answer is not awaited.
        Send(m_dialect.logout, ++m_seq, {}, 1000);
    }
    if (m_fd >= 0) {
        // Ends a read in progress but keeps the descriptor number reserved until the close below.
        shutdown(m_fd, SHUT_RDWR);
    }
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself; the loop ends on m_closing once the handler returns.
            m_reader.detach();
        } else {
            m_reader.join();
        }
    }
    {
        // Also covers a session whose reader was never started.
        std::lock_guard<std::mutex> lock(m_pendingLock);
        m_alive = false;
        m_answered.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_sendLock);
    CWireSocket::Close(m_fd);
    m_fd = -1;
}
