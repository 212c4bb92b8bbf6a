/*
 * Fills each slot under m_mutex on first use and never empties it while the table lives, so a
 * pointer from Get outlives the lock.
 */
#include "CPortTable.h"

#include "CPlayPort.h"

namespace playcore {

CPortTable::CPortTable(StreamFormat format)
    : m_format(format)
{ }

CPortTable::~CPortTable()
{
    StopAll();
}

CPlayPort *CPortTable::Get(int port)
{
    if (port < 0 || port >= kMaxPorts)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ports[port])
        m_ports[port] = std::make_unique<CPlayPort>(port, m_format);
    return m_ports[port].get();
}

int CPortTable::LastError(int port)
{
    if (port < 0 || port >= kMaxPorts)
        return ErrBadPort;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ports[port] ? m_ports[port]->LastError() : ErrNone;
}

void CPortTable::StopAll()
{
    for (int i = 0; i < kMaxPorts; ++i) {
        // Only the lookup holds m_mutex. Stop may wait for a play thread whose callback is itself
        // asking for a port, and holding the lock here would deadlock both.
        CPlayPort *port = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            port = m_ports[i].get();
        }
        if (port)
            port->Stop();
    }
}

} // namespace playcore
