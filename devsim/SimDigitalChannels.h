// A recorder's digital channels as a simulated device plays them: what it
// offers for remote channels (record 64), the devices it finds on its network
// (65: the counted list by search protocol, or the short list), the change of
// a found device's network settings (66), the channel states it derives from
// its digital channel record (70 from 63) and the channel names it renews
// when that record is saved.
//
// The other simulated devices are the recorder's network: each is described
// by a Neighbour, built by the program from its devices. Pure functions; the
// device keeps the records.
//
// Description fields of a recorder ("remoteChannel" object, all optional):
//   "id"             identification text (default: the device's model)
//   "protocolChoice" 1, "mac" 1, "nat" 0, "counted" 1, "netSet" 1,
//   "hideStream" 0   the offer's flags (bytes 64 to 69 of record 64)
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace simdigital {

struct Neighbour
{
    QString name;
    QString address;
    QString mask;
    QString gateway;
    QString mac;
    QString serial;
    int port = 0;
    int kind = 0; // 0 the maker's protocol, 1 ONVIF
    QVector<SimUser> users;
    bool online = true;
};

// Search flags of a counted search.
enum : int { SearchNetip = 129, SearchOnvif = 0xFFFE, SearchMac = 0xFFFF, SearchAll = 0x10000 };

// Record 64 of a recorder at `address` (mask, gateway) with the description's flags.
QByteArray RemoteChannelOffer(const SimDeviceConfig &device);
// Record 63 of a recorder that was given none: its digital channels after
// the analog ones, seven decode levels, no sources. Empty without digital channels.
QByteArray DefaultDigitalChannels(const SimDeviceConfig &device);
// The counted list (SDK_NetDevList) of the neighbours a search protocol
// finds: 129 the maker's, 0xFFFE ONVIF, 0xFFFF the maker's by MAC, 0x10000
// all. Empty for another flag.
QByteArray CountedSearch(const QVector<Neighbour> &neighbours, int protocol);
// The short list: 500 entries of 144 bytes, the neighbours first.
QByteArray ShortSearch(const QVector<Neighbour> &neighbours);

// A record 66 read: which neighbour (by MAC) moves where, with the user and
// the password (a Base64 form decoded). False for a record of another size.
struct NetChange
{
    QString mac;
    QString address;
    QString mask;
    QString gateway;
    QString user;
    QString password;
    int deviceType = 0;
};
bool ReadNetChange(const QByteArray &record, NetChange &change);
// Whether the neighbour takes the user and password.
bool TakesCredentials(const Neighbour &n, const QString &user, const QString &password);
// An address a simulated device may move to: dotted, inside 127.0.0.0/8.
bool IsLoopbackAddress(const QString &address);

// Record 70 of a recorder from its record 63: per digital channel its name
// (from `names`, the channel name record, at the channel's place), the source
// it uses and that source's state among the neighbours.
QByteArray DerivedStates(
    const QByteArray &digitalChannels, const QByteArray &names, const QVector<Neighbour> &neighbours);
// The channel name record with each digital channel named after the
// configuration of the source it uses (names of channels without one stay).
QByteArray RenewedNames(const QByteArray &digitalChannels, const QByteArray &names);

} // namespace simdigital
