// A loopback relay between the SDK and one simulated device that keeps what
// the SDK sent, to check what crosses the wire.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CWireTap
{
public:
    CWireTap(const std::string &deviceAddress, uint16_t devicePort);
    ~CWireTap();
    CWireTap(const CWireTap &) = delete;
    CWireTap &operator=(const CWireTap &) = delete;

    // Listens on 127.0.0.1 at a free port.
    bool Start();
    uint16_t Port() const { return m_port; }
    // Every byte the clients sent so far, of every connection.
    std::string Sent();

private:
    void Run();

    std::string m_deviceAddress;
    uint16_t m_devicePort;
    int m_listen = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_sent;
};
