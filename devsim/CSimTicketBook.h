// One-use tickets for the connections a log-in opens beside itself
// (playback, downloads, pictures, talk, file transfer): an id and a random
// secret handed out on the log-in connection, proven on the new connection
// with CWireAuth::StreamProof over that connection's nonce. A ticket lives
// 10 s, serves one attempt and belongs to the log-in session that asked.
#pragma once

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CSimTicketBook
{
public:
    explicit CSimTicketBook(size_t most)
        : m_most(most)
    { }

    // A new ticket of `owner`; 0 when `most` tickets wait already.
    uint32_t Issue(uint32_t owner, std::vector<uint8_t> &secret);
    // Takes the ticket (it is used up whatever the outcome); true with its
    // owner when the proof matches.
    bool Take(uint32_t id, const std::vector<uint8_t> &nonce, const std::vector<uint8_t> &proof, uint32_t &owner);
    // The tickets of a log-in that ended.
    void EndLogin(uint32_t owner);
    // Whether a ticket is still waiting to be taken.
    bool Holds(uint32_t id);
    void Clear() { m_tickets.clear(); }

private:
    struct Ticket
    {
        std::vector<uint8_t> secret;
        uint32_t owner = 0;
        QElapsedTimer age;
    };

    void Expire();

    size_t m_most;
    uint32_t m_next = 1;
    std::map<uint32_t, Ticket> m_tickets;
};
