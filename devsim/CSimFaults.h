// What the control interface makes a simulated device do wrong: misbehaviour
// armed for the next matching requests, and going off the network (drop,
// restore, reboot). The device says how it goes down and comes back up.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CSimFaults : public QObject
{
public:
    // A one-shot (or count-shot) misbehaviour for the next matching request.
    struct Fault
    {
        QString match; // empty: any request; else a request kind or a JSON name
        std::optional<int> ret; // JSON "Ret" to answer
        std::optional<int> error; // SDK error to answer
        bool silent = false; // no answer at all
        bool empty = false; // success with an empty record (log-in information, record reads, log pages)
        std::optional<int> command; // only numbered configuration reads and writes of this command
        int delayMs = 0; // the answer (armed or real) leaves this much later
        int count = 1;
    };

    // Closes the device's links and stops listening; flushFirst lets the
    // answers already written leave (a reboot).
    using GoDown = std::function<void(bool flushFirst)>;
    // Listens again; false with a reason.
    using ComeUp = std::function<bool(QString &error)>;
    // Called when a reboot is over, before the device listens again.
    using Rebooted = std::function<void()>;

    CSimFaults(GoDown down, ComeUp up, Rebooted rebooted, QObject *parent);

    void Add(const Fault &fault);
    // The first armed fault for a request kind (or a JSON request's name); a
    // "Ret" fault matches JSON requests only, one with a command only
    // configuration requests of that command.
    std::optional<Fault> Take(
        const QString &kind, const QString &jsonName, bool json, std::optional<int> command = std::nullopt);

    void Drop();
    bool Restore(QString &error);
    void Reboot(int ms);

private:
    GoDown m_down;
    ComeUp m_up;
    Rebooted m_rebooted;
    QList<Fault> m_faults;
    bool m_rebooting = false;
};
