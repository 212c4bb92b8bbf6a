// One live stream (real play) of a log-in: its own connection to the device,
// attached with the ticket the log-in was given, and a reader thread that
// hands every received frame to the data callback. Frames that arrive before
// a callback is registered wait (up to a limit) and go out first, so a caller
// that registers right after the start loses nothing.
//
// The data callback runs on the reader thread only. Once SetCallback or Close
// returns, the callback it replaced is neither running nor called again,
// unless the call was made from inside that callback (it then returns first).
#pragma once

#include "CReaderThread.h"
#include "CWireInbox.h"
#include "Ravok.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CRavokStream : public std::enable_shared_from_this<CRavokStream>
{
public:
    // Called on the reader thread when the connection ends without Close.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void OnStreamLost(int streamHandle, int loginHandle, int channel) = 0;
    };

    CRavokStream(int handle, int loginHandle, int channel, int stream, Listener *listener);
    ~CRavokStream();
    CRavokStream(const CRavokStream &) = delete;
    CRavokStream &operator=(const CRavokStream &) = delete;

    // Connects to the device, says hello for a stream and proves the ticket.
    // 0 or an SDK error.
    int Open(uint32_t address, uint16_t port, uint32_t streamId, const std::vector<uint8_t> &ticket, int waitMs);
    // Starts the reader thread.
    void Start();

    // Replaces the data callback; a null callback stops delivery (frames then
    // wait again).
    void SetCallback(Ravok_RealDataCallback callback, intptr_t user);
    // Ends the stream. Safe on any thread, the callback's included.
    void Close();

    int Handle() const { return m_handle; }
    int LoginHandle() const { return m_loginHandle; }
    int Channel() const { return m_channel; }
    int Stream() const { return m_stream; }

private:
    struct Block
    {
        int32_t type = 0;
        std::vector<uint8_t> bytes;
    };

    void ReaderLoop();
    // Hands a block to the callback, or keeps it when there is none.
    void Deliver(Block &&block);
    // Delivers the waiting blocks when a callback is there.
    void Flush();
    void Wake();

    const int m_handle;
    const int m_loginHandle;
    const int m_channel;
    const int m_stream;
    Listener *m_listener;

    int m_fd = -1;
    int m_wakeFd = -1;
    uint32_t m_streamId = 0;
    std::atomic<bool> m_closing { false };
    CReaderThread m_reader;
    CWireInbox m_inbox;

    // Held while the callback runs; recursive so that the callback may
    // replace itself or stop its stream.
    std::recursive_mutex m_callbackLock;
    Ravok_RealDataCallback m_callback = nullptr;
    intptr_t m_user = 0;

    // Reader thread only.
    std::deque<Block> m_waiting;
    size_t m_waitingBytes = 0;
    bool m_skipToKey = false;
};
