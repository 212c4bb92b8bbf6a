// A connection of its own for one live stream, playback, download, picture
// download, talk or file transfer: it says hello for a ticketed connection,
// proves the ticket its log-in was given (an attach request: the maker's
// PlayAttach, TalkAttach or FileAttach, or another vendor's), then a reader
// thread hands every StreamData frame of its id to the data handler and tells
// the lost handler when the device closed the connection first. Any thread
// may send StreamData frames on it.
//
// The handlers run on the reader thread only. Once Close returns they are
// neither running nor called again, unless Close was called from inside one
// (that one finishes first). An owner that the handlers refer to should let
// them hold it weakly.
#pragma once

#include "CReaderThread.h"
#include "CWireInbox.h"
#include "WireProtocol.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWireLink : public std::enable_shared_from_this<CWireLink>
{
public:
    using DataHandler = std::function<void(int32_t type, const uint8_t *data, size_t size)>;
    using LostHandler = std::function<void()>;

    CWireLink() = default;
    ~CWireLink();
    CWireLink(const CWireLink &) = delete;
    CWireLink &operator=(const CWireLink &) = delete;

    // Connects, says hello (of the given type) and proves the ticket. 0, or
    // an SDK error (wire::Err*) or the device's negative result.
    int Open(uint32_t address, uint16_t port, uint16_t attachType, uint32_t id, const std::vector<uint8_t> &ticket,
        int waitMs, uint16_t helloType = wire::MsgHello);
    // The hello for a ticketed connection and the attach request of that
    // type on a connected socket: as Open. Bytes that follow the answer stay
    // in the inbox.
    static int Handshake(int fd, CWireInbox &inbox, uint16_t attachType, uint32_t id,
        const std::vector<uint8_t> &ticket, int waitMs, uint16_t helloType = wire::MsgHello);
    // Starts the reader thread.
    void Start(DataHandler onData, LostHandler onLost);
    // One StreamData frame of this link's id; false when the connection is gone.
    bool Send(int32_t type, const void *data, size_t size, int waitMs);
    // Ends the connection. Safe on any thread, the reader's included, and on
    // several at once: on any other thread it returns once the reader ended.
    void Close();
    bool OnReaderThread() const { return m_reader.IsCurrent(); }

private:
    void ReaderLoop();

    int m_fd = -1;
    int m_wakeFd = -1;
    uint32_t m_id = 0;
    std::atomic<bool> m_closing { false };
    CReaderThread m_reader;
    std::mutex m_sendLock;
    CWireInbox m_inbox;
    DataHandler m_onData;
    LostHandler m_onLost;
};
