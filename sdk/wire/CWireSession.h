// One connection of an SDK stand-in to a device: the hello and the
// challenge-response log-in, then a reader thread that matches answers to
// waiting requests, hands device pushes (alarms) to the SDK, keeps the link
// alive and reports a lost connection once.
//
// Every vendor's session opens the same way, each with message types of its
// own (its Dialect): hello (u32 version, u8 encrypt, i32 purpose) answers
// i32 result, bytes nonce; log-in (text user, bytes proof) answers i32
// result, bytes information record.
#pragma once

#include "CWireInbox.h"
#include "WireProtocol.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CWireSession : public std::enable_shared_from_this<CWireSession>
{
public:
    // Called on the reader thread.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload) = 0;
        virtual void OnLost(int handle, const std::string &address, int port) = 0;
    };

    // The message types of one vendor's session.
    struct Dialect
    {
        uint16_t hello;
        uint16_t login;
        uint16_t logout;
        uint16_t keepAlive;
    };
    static const Dialect kMaker;

    CWireSession(int handle, uint32_t address, uint16_t port, Listener *listener, const Dialect &dialect = kMaker);
    ~CWireSession();

    // Connects (tries times, connectWaitMs each) and says hello; for a log-in
    // purpose also proves the password. Each answer may take answerWaitMs
    // (0: connectWaitMs). 0, a wire::Err* code or the device's negative
    // result. The device's information record lands in info.
    int Open(int connectWaitMs, int tries, bool encrypt, int purpose, const std::string &user,
        const std::string &password, std::vector<uint8_t> *info, int answerWaitMs = 0);

    // Starts the reader thread; requests work only after this.
    void Start();

    // Sends a request and waits for its answer payload. 0, wire::ErrTimeout
    // or wire::ErrOffline.
    int Request(uint16_t type, const std::vector<uint8_t> &payload, int waitMs, std::vector<uint8_t> &answer);

    // Ends the connection; sends a log-out first when asked. Safe on any
    // thread, the reader thread included.
    void Close(bool sendLogout);

    bool Alive() const { return m_alive; }
    int Handle() const { return m_handle; }
    std::string AddressText() const;
    uint32_t Address() const { return m_address; }
    uint16_t Port() const { return m_port; }
    // The device's nonce of this connection's hello (after Open).
    const std::vector<uint8_t> &Nonce() const { return m_nonce; }

private:
    struct Pending
    {
        bool done = false;
        std::vector<uint8_t> payload;
    };

    void ReaderLoop();
    bool Send(uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs);

    const int m_handle;
    const uint32_t m_address;
    const uint16_t m_port;
    Listener *m_listener;
    const Dialect m_dialect;

    int m_fd = -1;
    std::atomic<bool> m_alive { false };
    std::atomic<bool> m_closing { false };
    std::atomic<uint32_t> m_seq { 0 };
    std::thread m_reader;
    std::mutex m_sendLock;
    std::mutex m_pendingLock;
    std::condition_variable m_answered;
    std::map<uint32_t, Pending> m_pending;
    CWireInbox m_inbox;
    std::vector<uint8_t> m_nonce;
};
