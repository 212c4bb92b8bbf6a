#include "CRavokStream.h"

#include "CWireFrame.h"
#include "CWireLink.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "WireProtocol.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 1000;
// A live stream sends many frames a second; this much silence means it is gone.
constexpr auto kLostAfterSilence = std::chrono::seconds(20);
// What may wait for a callback before the oldest frames are given up.
constexpr size_t kMaxWaitingBytes = 8u * 1024u * 1024u;
constexpr size_t kMaxWaitingBlocks = 4096;

// A key frame, or the information frames that come right before one: a
// decoder can start here.
bool StartsPicture(const std::vector<uint8_t> &bytes)
{
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1
        && (bytes[3] == 0xFC || bytes[3] == 0xF9);
}

} // namespace

CRavokStream::CRavokStream(int handle, int loginHandle, int channel, int stream, Listener *listener)
    : m_handle(handle)
    , m_loginHandle(loginHandle)
    , m_channel(channel)
    , m_stream(stream)
    , m_listener(listener)
{ }

CRavokStream::~CRavokStream()
{
    Close();
    CWireSocket::Close(m_fd);
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

int CRavokStream::Open(
    uint32_t address, uint16_t port, uint32_t streamId, const std::vector<uint8_t> &ticket, int waitMs)
{
    m_streamId = streamId;
    m_fd = CWireSocket::ConnectTcp(address, port, waitMs);
    if (m_fd < 0) {
        return wire::ErrOffline;
    }
    const int rc = CWireLink::Handshake(m_fd, m_inbox, wire::MsgLiveAttach, streamId, ticket, waitMs);
    if (rc != 0) {
        return rc;
    }
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_wakeFd < 0 ? wire::ErrOffline : 0;
}

void CRavokStream::Start()
{
    m_reader.Start([self = shared_from_this()] { self->ReaderLoop(); });
}

void CRavokStream::Wake()
{
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = write(m_wakeFd, &one, sizeof(one));
        (void)written;
    }
}

void CRavokStream::SetCallback(Ravok_RealDataCallback callback, intptr_t user)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
        m_callback = callback;
        m_user = user;
    }
    // Frames that waited for a callback go out on the reader thread.
    Wake();
}

void CRavokStream::Close()
{
    if (!m_closing.exchange(true)) {
        Wake();
        if (m_fd >= 0) {
            shutdown(m_fd, SHUT_RDWR);
        }
    }
    // Called from the callback the reader ends when it returns; anywhere
    // else, also beside another closer, this waits for it.
    m_reader.Join();
}

void CRavokStream::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
    while (!m_waiting.empty() && m_callback && !m_closing) {
        Block block = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= block.bytes.size();
        m_callback(m_handle, block.type, block.bytes.data(), static_cast<int>(block.bytes.size()), m_user);
    }
}

void CRavokStream::Deliver(Block &&block)
{
    if (m_skipToKey) {
        if (!StartsPicture(block.bytes)) {
            return;
        }
        m_skipToKey = false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
    Flush();
    if (m_closing) {
        return;
    }
    if (m_callback && m_waiting.empty()) {
        m_callback(m_handle, block.type, block.bytes.data(), static_cast<int>(block.bytes.size()), m_user);
        return;
    }
    if (m_waitingBytes + block.bytes.size() > kMaxWaitingBytes || m_waiting.size() >= kMaxWaitingBlocks) {
        // Nobody takes the frames: give up what waits and start again at a
        // picture a decoder can begin with.
        m_waiting.clear();
        m_waitingBytes = 0;
        if (!StartsPicture(block.bytes)) {
            m_skipToKey = true;
            return;
        }
    }
    m_waitingBytes += block.bytes.size();
    m_waiting.push_back(std::move(block));
}

void CRavokStream::ReaderLoop()
{
    auto lastReceived = std::chrono::steady_clock::now();
    bool lost = false;
    // Frames that came with the attach answer are handed on without waiting.
    bool first = true;
    while (!m_closing && !lost) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
        const int rc = poll(fds, 2, first ? 0 : kPollMs);
        first = false;
        if (rc < 0 && errno != EINTR) {
            lost = true;
            break;
        }
        if (rc > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count = 0;
            const ssize_t drained = read(m_wakeFd, &count, sizeof(count));
            (void)drained;
        }
        if (m_closing) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t chunk[65536];
            ssize_t n = 0;
            do {
                n = recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            if (n > 0) {
                m_inbox.Append(chunk, static_cast<size_t>(n));
                lastReceived = now;
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                lost = true; // what arrived before the end is still delivered below
            }
        }
        Flush();
        wire::WireHeader header;
        std::vector<uint8_t> payload;
        CWireFrame::ParseResult parsed = CWireFrame::ParseNeedMore;
        while (!m_closing && (parsed = m_inbox.Next(header, payload)) == CWireFrame::ParseFrame) {
            if (header.type != wire::MsgStreamData || header.stream != m_streamId) {
                continue;
            }
            CWireReader reader(payload);
            Block block;
            if (!reader.GetI32(block.type)) {
                continue;
            }
            block.bytes.assign(payload.begin() + 4, payload.end());
            Deliver(std::move(block));
        }
        if (parsed == CWireFrame::ParseBad || now - lastReceived > kLostAfterSilence) {
            lost = true;
        }
    }
    if (lost && !m_closing && m_listener) {
        m_listener->OnStreamLost(m_handle, m_loginHandle, m_channel);
    }
}
