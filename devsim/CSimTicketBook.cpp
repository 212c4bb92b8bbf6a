/*
 * Keeps tickets by id from Issue until Take, EndLogin or age removes them; Issue, Take and Holds
 * drop those older than 10 s before they look.
 */
#include "CSimTicketBook.h"

#include "CWireAuth.h"
#include "WireProtocol.h"

namespace {

constexpr qint64 kTicketLifeMs = 10000;

} // namespace

void CSimTicketBook::Expire()
{
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        it = it->second.age.elapsed() > kTicketLifeMs ? m_tickets.erase(it) : std::next(it);
    }
}

uint32_t CSimTicketBook::Issue(uint32_t owner, std::vector<uint8_t> &secret)
{
    Expire();
    if (m_tickets.size() >= m_most) {
        return 0;
    }
    // Ids count up and skip 0 on wrap-around, because 0 is the answer for a full book.
    const uint32_t id = m_next++;
    if (m_next == 0) {
        m_next = 1;
    }
    Ticket &ticket = m_tickets[id];
    static_assert(wire::kNonceSize == wire::kTicketSize, "tickets are made as nonces");
    ticket.secret = CWireAuth::MakeNonce();
    ticket.owner = owner;
    ticket.age.start();
    secret = ticket.secret;
    return id;
}

bool CSimTicketBook::Take(
    uint32_t id, const std::vector<uint8_t> &nonce, const std::vector<uint8_t> &proof, uint32_t &owner)
{
    Expire();
    auto it = m_tickets.find(id);
    if (it == m_tickets.end() || nonce.empty()) {
        return false;
    }
    // Removed before the proof is compared, so a wrong proof also uses the ticket up. An unknown
    // id or empty nonce returns earlier and leaves `owner` unset.
    const Ticket ticket = std::move(it->second);
    m_tickets.erase(it);
    owner = ticket.owner;
    return CWireAuth::SameProof(proof, CWireAuth::StreamProof(ticket.secret, nonce, id));
}

void CSimTicketBook::EndLogin(uint32_t owner)
{
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        it = it->second.owner == owner ? m_tickets.erase(it) : std::next(it);
    }
}

bool CSimTicketBook::Holds(uint32_t id)
{
    Expire();
    return m_tickets.count(id) != 0;
}
