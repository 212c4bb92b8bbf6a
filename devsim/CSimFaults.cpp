/*
 * Keeps the armed faults in the order they were added and takes the device off the network and
 * back through the constructor's callbacks. A reboot has two halves, the second on a timer. Drop
 * and Restore clear m_rebooting, which tells that second half to do nothing.
 */
#include "CSimFaults.h"

#include <QTimer>

#include <cstdio>

CSimFaults::CSimFaults(GoDown down, ComeUp up, Rebooted rebooted, QObject *parent)
    : QObject(parent)
    , m_down(std::move(down))
    , m_up(std::move(up))
    , m_rebooted(std::move(rebooted))
{ }

void CSimFaults::Add(const Fault &fault)
{
    m_faults.push_back(fault);
}

std::optional<CSimFaults::Fault> CSimFaults::Take(
    const QString &kind, const QString &jsonName, bool json, std::optional<int> command)
{
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        const bool matches = fault.match.isEmpty() || fault.match == kind || (json && fault.match == jsonName);
        // A fault with a command also passes over requests that carry none, since an empty
        // optional differs from a set one.
        if (!matches || (fault.ret && !json) || (fault.command && fault.command != command)) {
            continue;
        }
        Fault taken = fault;
        // With a count of 3 the third match reaches 0 and removes the fault.
        if (--fault.count <= 0) {
            m_faults.removeAt(i);
        }
        return taken;
    }
    return std::nullopt;
}

void CSimFaults::Drop()
{
    m_rebooting = false;
    m_down(false);
}

bool CSimFaults::Restore(QString &error)
{
    m_rebooting = false;
    return m_up(error);
}

void CSimFaults::Reboot(int ms)
{
    m_down(true);
    m_rebooting = true;
    QTimer::singleShot(std::max(0, ms), this, [this] {
        if (!m_rebooting) {
            return; // restored or dropped by hand meanwhile
        }
        m_rebooted();
        QString error;
        if (!Restore(error)) {
            fprintf(stderr, "devsim: %s\n", qPrintable(error));
        }
    });
}
