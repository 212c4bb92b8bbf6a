// A recorder's digital channels: the records it answers from the other
// simulated devices (its network) and from its record 63, the network change
// of a found device, the channel names that follow a saved record 63.
#include "CSimDevice.h"

#include "onvif/COnvifSimDevice.h"
#include "setvane_records.h"

#include <QHostAddress>

namespace {

// Bytes of one name slot in the channel-name record; the static_assert in RenewDigitalNames uses
// it to hold the record to whole slots.
constexpr int kChannelNameBytes = 64;

} // namespace

// Writes the default record 63 only where none is stored, so a seeded or saved one survives a
// repeated call.
void CSimDevice::SeedDigitalChannels()
{
    if (m_config.digitalChannels <= 0 || !m_store.StoredRecord(SETVANE_CMD_DIG_CHANNEL, -1).isEmpty())
        return;
    m_store.SetRecord(SETVANE_CMD_DIG_CHANNEL, -1, simdigital::DefaultDigitalChannels(m_config));
}

// Built afresh on each call, so a device that has just moved, gone offline or changed a password
// shows its present state. Without a peer list the result is empty, ONVIF devices included.
QVector<simdigital::Neighbour> CSimDevice::Neighbours() const
{
    QVector<simdigital::Neighbour> neighbours;
    if (!m_peers)
        return neighbours;
    for (const CSimDevice *peer : *m_peers) {
        if (peer == this || !peer->IsMakerFamily())
            continue;
        simdigital::Neighbour n;
        n.name = peer->m_config.name;
        n.address = peer->m_config.address;
        n.mask = peer->m_config.mask;
        n.gateway = peer->m_config.gateway;
        n.mac = peer->m_config.mac;
        n.serial = peer->m_config.serial;
        n.port = peer->m_port;
        n.kind = 0;
        n.online = peer->Online();
        // The configured users give the names, the live accounts the data: a changed password
        // shows here, and a name the accounts no longer hold is left out.
        for (const SimUser &seed : peer->m_config.users) {
            if (const SimUser *account = peer->m_accounts.Find(seed.name))
                n.users.push_back(*account);
        }
        neighbours.push_back(n);
    }
    // With no ONVIF list the loop runs over an empty temporary, which the range-for keeps alive.
    for (const COnvifSimDevice *peer : m_onvifPeers ? *m_onvifPeers : QVector<COnvifSimDevice *>()) {
        const SimDeviceConfig &config = peer->Config();
        simdigital::Neighbour n;
        n.name = config.name;
        n.address = config.address;
        n.mask = config.mask;
        n.gateway = config.gateway;
        n.mac = config.mac;
        n.serial = config.serial;
        n.port = peer->Port();
        n.kind = 1;
        n.online = peer->Online();
        n.users = config.users;
        neighbours.push_back(n);
    }
    return neighbours;
}

// nullopt means that this method has no answer of its own for the command, not that the answer is
// an empty record.
std::optional<QByteArray> CSimDevice::DigitalChannelRecord(int command, int channel) const
{
    switch (command) {
    case SETVANE_CMD_DIG_REMOTE_CHANNEL: {
        const QByteArray stored = m_store.StoredRecord(command, -1);
        return stored.isEmpty() ? simdigital::RemoteChannelOffer(m_config) : stored;
    }
    case SETVANE_CMD_DEVICE_SEARCH: {
        // The search protocol travels as the channel.
        const QByteArray list = simdigital::CountedSearch(Neighbours(), channel);
        if (list.isEmpty())
            return std::nullopt;
        return list;
    }
    case SETVANE_CMD_LOCAL_SEARCH:
        return simdigital::ShortSearch(Neighbours());
    case SETVANE_CMD_DECODER_STATE:
        // A stored (or seeded) state list wins; otherwise it follows record 63.
        if (!m_store.StoredRecord(command, -1).isEmpty())
            return std::nullopt;
        return simdigital::DerivedStates(m_store.StoredRecord(SETVANE_CMD_DIG_CHANNEL, -1),
            m_store.StoredRecord(SETVANE_CMD_CHANNEL_NAME, -1), Neighbours());
    default:
        return std::nullopt;
    }
}

// The caller checks beforehand that the address is a loopback one. With an unchanged address the
// links stay open and only mask and gateway are replaced.
int CSimDevice::MoveTo(const QString &address, const QString &mask, const QString &gateway)
{
    if (address != m_config.address) {
        QString error;
        const quint16 port = m_port;
        CloseLinks();
        // The configuration is written only after Listen succeeds, so a refused move still reports
        // the old address, mask and gateway.
        if (!Listen(address, port, error))
            return wire::ErrNetRefused;
        m_config.address = address;
    }
    m_config.mask = mask;
    m_config.gateway = gateway;
    return 1;
}

// A result above 0 means success so far, and each check runs only while that holds. A record
// naming the MAC of an offline device, for example, reads well and keeps result 1, but finds no
// target and ends as ErrParam. Every outcome reaches the journal, refusals too.
int CSimDevice::ChangePeerNetwork(const QByteArray &record)
{
    const wire::WireHeader none;
    simdigital::NetChange change;
    int result = 1;
    CSimDevice *target = nullptr;
    if (!simdigital::ReadNetChange(record, change) || change.mac.isEmpty()) {
        result = wire::ErrParam;
    } else if (m_peers) {
        // The recorder itself and offline devices are never candidates; if two devices match the
        // MAC, the later one in the list is taken.
        for (CSimDevice *peer : *m_peers) {
            if (peer != this && peer->IsMakerFamily() && peer->Online() && peer->MatchesMac(change.mac))
                target = peer;
        }
    }
    if (result > 0 && !target) {
        result = wire::ErrParam;
    } else if (result > 0) {
        // The credentials are those of the found device, not of this recorder. The lock is tested
        // before the password, so a locked account answers ErrUserLocked even when the password is
        // right.
        const SimUser *account = target->m_accounts.Find(change.user);
        if (!account)
            result = wire::ErrNoUser;
        else if (account->locked)
            result = wire::ErrUserLocked;
        else if (account->password != change.password)
            result = wire::ErrPassword;
        else if (!simdigital::IsLoopbackAddress(change.address))
            result = wire::ErrParam; // simulated devices live on loopback only
        else
            result = target->MoveTo(change.address, change.mask, change.gateway);
    }
    // The password is never journalled.
    Journal(QStringLiteral("peerNetConfig"), none,
        QJsonObject {
            { "mac", change.mac }, { "address", change.address }, { "user", change.user }, { "result", result } });
    return result;
}

void CSimDevice::RenewDigitalNames(const QByteArray &digitalChannels)
{
    QByteArray names = m_store.StoredRecord(SETVANE_CMD_CHANNEL_NAME, -1);
    // With no names saved yet, RenewedNames still gets a full-size record, all zero.
    if (names.isEmpty())
        names = QByteArray(SETVANE_CHANNEL_NAME_SIZE, '\0');
    static_assert(SETVANE_CHANNEL_NAME_SIZE % kChannelNameBytes == 0, "whole names");
    m_store.SetRecord(SETVANE_CMD_CHANNEL_NAME, -1, simdigital::RenewedNames(digitalChannels, names));
}
