// The ports of one player library, numbered 0 to kMaxPorts - 1 and created on
// first use. Ports are never removed while the library is loaded, so a
// pointer from Get stays valid; the table stops them all when it goes.
#pragma once

#include "PlayCore.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace playcore {

class CPlayPort;

class CPortTable
{
public:
    static constexpr int kMaxPorts = 1024;

    explicit CPortTable(StreamFormat format);
    ~CPortTable();

    // The port, created on first use; null for a number out of range.
    CPlayPort *Get(int port);
    // The port's last error, or ErrBadPort; 0 for a port never used.
    int LastError(int port);
    // Stops every port (library unload, application exit).
    void StopAll();

private:
    const StreamFormat m_format;
    std::mutex m_mutex;
    std::unique_ptr<CPlayPort> m_ports[kMaxPorts];
};

} // namespace playcore
