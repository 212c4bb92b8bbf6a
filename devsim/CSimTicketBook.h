// One-use tickets for the connections a log-in opens beside itself
// (playback, downloads, pictures, talk, file transfer): an id and a random
// secret handed out on the log-in connection with what the ticket is for,
// proven on the new connection with CWireAuth::StreamProof over that
// connection's nonce. A ticket lives 10 s, serves one attempt and belongs to
// the log-in session that asked.
#pragma once

#include "CSimConnection.h"
#include "CWireAuth.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

template <typename Payload> class CSimTicketBook
{
public:
    // What an attach request took.
    struct Taken
    {
        bool ok = false; // the proof held
        uint32_t id = 0;
        uint32_t owner = 0;
        Payload payload {};
    };

    explicit CSimTicketBook(size_t most)
        : m_most(most)
    { }

    // A new ticket of `owner` for `payload`; 0 when `most` tickets wait already.
    uint32_t Issue(uint32_t owner, Payload payload, std::vector<uint8_t> &secret)
    {
        Expire();
        if (m_tickets.size() >= m_most) {
            return 0;
        }
        const uint32_t id = m_next++;
        if (m_next == 0) {
            m_next = 1;
        }
        Ticket &ticket = m_tickets[id];
        static_assert(wire::kNonceSize == wire::kTicketSize, "tickets are made as nonces");
        ticket.secret = CWireAuth::MakeNonce();
        ticket.owner = owner;
        ticket.payload = std::move(payload);
        ticket.age.start();
        secret = ticket.secret;
        return id;
    }

    // Reads an attach request (u32 id, bytes proof) of a ticketed link and
    // takes the ticket it names: used up whatever the outcome, as is the
    // link's nonce.
    Taken TakeAttach(CSimConnection *link, CWireReader &in)
    {
        Taken taken;
        std::vector<uint8_t> proof;
        in.GetU32(taken.id);
        in.GetBytes(proof);
        const std::vector<uint8_t> nonce = std::move(link->nonce);
        link->nonce.clear();
        Expire();
        auto it = m_tickets.find(taken.id);
        if (it == m_tickets.end()) {
            return taken;
        }
        Ticket ticket = std::move(it->second);
        m_tickets.erase(it);
        taken.owner = ticket.owner;
        taken.payload = std::move(ticket.payload);
        taken.ok = in.Ok() && link->purpose == wire::PurposeStream && !nonce.empty()
            && CWireAuth::SameProof(proof, CWireAuth::StreamProof(ticket.secret, nonce, taken.id));
        return taken;
    }

    // Answers an attach (CSimConnection::FinishAttach): false when the link
    // was refused and closed.
    static bool AnswerAttach(CSimConnection *link, const wire::WireHeader &header, int result, CWireWriter &out)
    {
        out.PutI32(result);
        return link->FinishAttach(header, out.Data(), result > 0);
    }

    size_t Waiting()
    {
        Expire();
        return m_tickets.size();
    }
    // The tickets of a log-in that ended.
    void EndLogin(uint32_t owner)
    {
        for (auto it = m_tickets.begin(); it != m_tickets.end();) {
            it = it->second.owner == owner ? m_tickets.erase(it) : std::next(it);
        }
    }
    void Clear() { m_tickets.clear(); }

private:
    static constexpr qint64 kTicketLifeMs = 10000;

    struct Ticket
    {
        std::vector<uint8_t> secret;
        uint32_t owner = 0;
        Payload payload {};
        QElapsedTimer age;
    };

    void Expire()
    {
        for (auto it = m_tickets.begin(); it != m_tickets.end();) {
            it = it->second.age.elapsed() > kTicketLifeMs ? m_tickets.erase(it) : std::next(it);
        }
    }

    size_t m_most;
    uint32_t m_next = 1;
    std::map<uint32_t, Ticket> m_tickets;
};
