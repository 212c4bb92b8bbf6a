/*
 * Runs one attached stream connection: a blocking two-step handshake on the caller's thread, then
 * a reader thread that turns socket bytes into data callbacks. Open must succeed before Start,
 * because the reader uses the socket, the wake descriptor and the inbox that Open set up. The
 * inbox passes from handshake to reader, so frames that arrived early are not lost. m_closing is
 * the shared stop signal: Close raises it, wakes the reader and waits, while the descriptors
 * themselves stay open until the destructor.
 */
#include "CWireLink.h"

#include "CWireAuth.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Exchange(int fd, CWireInbox &inbox, uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs,
    std::vector<uint8_t> &answer)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = seq;
    header.wait = static_cast<uint32_t>(waitMs);
    if (!CWireSocket::SendFrame(fd, header, payload, waitMs)) {
        return false;
    }
    // One frame is read and it must be the answer; another type or number in its place fails the
    // exchange instead of being skipped.
    wire::WireHeader reply;
    return CWireSocket::ReadFrame(fd, inbox, reply, answer, waitMs) && reply.type == type && reply.seq == seq
        && (reply.flags & wire::FlagAnswer);
}

} // namespace

CWireLink::~CWireLink()
{
    Close();
    // Closed only after Close has ended the reader, so its poll never sees a descriptor number
    // that has been reused.
    CWireSocket::Close(m_fd);
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

int CWireLink::Handshake(int fd, CWireInbox &inbox, uint16_t attachType, uint32_t id,
    const std::vector<uint8_t> &ticket, int waitMs, uint16_t helloType)
{
    std::vector<uint8_t> answer;
    CWireWriter hello;
    // The 1 sits where CWireSession::Open puts its encrypt flag.
    hello.PutU32(wire::kProtocolVersion).PutU8(1).PutI32(wire::PurposeStream);
    if (!Exchange(fd, inbox, helloType, 1, hello.Data(), waitMs, answer)) {
        return wire::ErrTimeout;
    }
    CWireReader helloAnswer(answer);
    int32_t result = 0;
    std::vector<uint8_t> nonce;
    if (!helloAnswer.GetI32(result)) {
        return wire::ErrOffline;
    }
    // A refusal is returned before the nonce is read, so such an answer need not carry one.
    if (result < 0) {
        return result;
    }
    if (!helloAnswer.GetBytes(nonce)) {
        return wire::ErrOffline;
    }
    CWireWriter attach;
    const std::vector<uint8_t> proof = CWireAuth::StreamProof(ticket, nonce, id);
    attach.PutU32(id).PutBytes(proof.data(), proof.size());
    if (!Exchange(fd, inbox, attachType, 2, attach.Data(), waitMs, answer)) {
        return wire::ErrTimeout;
    }
    CWireReader attachAnswer(answer);
    if (!attachAnswer.GetI32(result)) {
        return wire::ErrOffline;
    }
    return result < 0 ? result : 0;
}

int CWireLink::Open(uint32_t address, uint16_t port, uint16_t attachType, uint32_t id,
    const std::vector<uint8_t> &ticket, int waitMs, uint16_t helloType)
{
    m_id = id;
    m_fd = CWireSocket::ConnectTcp(address, port, waitMs);
    if (m_fd < 0) {
        return wire::ErrOffline;
    }
    const int rc = Handshake(m_fd, m_inbox, attachType, id, ticket, waitMs, helloType);
    if (rc != 0) {
        return rc;
    }
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_wakeFd < 0 ? wire::ErrOffline : 0;
}

void CWireLink::Start(DataHandler onData, LostHandler onLost)
{
    m_onData = std::move(onData);
    m_onLost = std::move(onLost);
    // The thread's shared_ptr keeps the link alive while the loop runs, so the link must itself be
    // owned by one. The handlers are stored first because the reader uses them without a lock.
    m_reader.Start([self = shared_from_this()] { self->ReaderLoop(); });
}

bool CWireLink::Send(int32_t type, const void *data, size_t size, int waitMs)
{
    wire::WireHeader header;
    header.type = wire::MsgStreamData;
    header.flags = wire::FlagPush;
    header.stream = m_id;
    std::vector<uint8_t> payload(4 + size);
    for (int i = 0; i < 4; ++i) {
        // The type goes in front, low byte first, where ReaderLoop's GetI32 takes it off: 258
        // becomes 02 01 00 00.
        payload[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> (8 * i));
    }
    if (size > 0) {
        memcpy(payload.data() + 4, data, size);
    }
    // Keeps frames sent by several threads from mixing on the stream.
    std::lock_guard<std::mutex> lock(m_sendLock);
    return !m_closing && m_fd >= 0 && CWireSocket::SendFrame(m_fd, header, payload, waitMs);
}

void CWireLink::Close()
{
    if (!m_closing.exchange(true)) {
        if (m_wakeFd >= 0) {
            const uint64_t one = 1;
            // Nothing reads the counter back, so the descriptor stays readable and a poll entered
            // later returns at once too.
            const ssize_t written = write(m_wakeFd, &one, sizeof(one));
            (void)written;
        }
        if (m_fd >= 0) {
            shutdown(m_fd, SHUT_RDWR);
        }
    }
    // From a handler the reader ends when it returns; anywhere else, also
    // beside another closer, this waits for it.
    m_reader.Join();
}

void CWireLink::ReaderLoop()
{
    bool lost = false;
    // Frames that came with the attach answer are handed on without waiting.
    bool first = true;
    std::vector<uint8_t> chunk(256 * 1024);
    while (!m_closing && !lost) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
        const int rc = poll(fds, 2, first ? 0 : -1);
        first = false;
        if (rc < 0 && errno != EINTR) {
            lost = true;
            break;
        }
        if (m_closing) {
            break;
        }
        if (rc > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = 0;
            do {
                // Does not block if poll reported data that is no longer there; that case shows up
                // as EAGAIN and is no loss.
                n = recv(m_fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            } while (n < 0 && errno == EINTR);
            if (n > 0) {
                m_inbox.Append(chunk.data(), static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                lost = true; // what arrived before the end is still handed on below
            }
        }
        wire::WireHeader header;
        std::vector<uint8_t> payload;
        CWireFrame::ParseResult parsed = CWireFrame::ParseNeedMore;
        // Checked before each frame, so a handler that calls Close gets no further data from this
        // buffer.
        while (!m_closing && (parsed = m_inbox.Next(header, payload)) == CWireFrame::ParseFrame) {
            if (header.type != wire::MsgStreamData || header.stream != m_id || payload.size() < 4) {
                continue;
            }
            CWireReader reader(payload);
            int32_t type = 0;
            reader.GetI32(type);
            m_onData(type, payload.data() + 4, payload.size() - 4);
        }
        if (parsed == CWireFrame::ParseBad) {
            lost = true;
        }
    }
    // A connection ended by Close is not reported as lost.
    if (lost && !m_closing && m_onLost) {
        m_onLost();
    }
}
