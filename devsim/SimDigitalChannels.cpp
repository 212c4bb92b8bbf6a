/*
 * Translates between the fixed-layout records 63 to 66 and 70 and the simulator's own descriptions
 * of a recorder and its neighbours. The builders fill a zeroed struct and return a copy of its
 * bytes; the readers check the size before they look inside. Channel states and renewed names both
 * start from record 63: Source picks the slot a channel uses, and the states then come from
 * looking that slot's address up among the neighbours and trying its user and password. No state
 * is kept between calls, so a result is only as fresh as the records and neighbours passed in.
 */
#include "SimDigitalChannels.h"

#include "devicefacts/DeviceRecords.h"
#include "setvane_records.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

// The structs are copied to and from the records as whole blocks, so a layout that drifts from the
// record size must stop the build.
static_assert(SETVANE_DIG_CHANNEL_SIZE == sizeof(DIGIT_CHANNEL_CONFIG_INFO), "record 63");
static_assert(SETVANE_DIG_REMOTE_CHANNEL_SIZE == sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO), "record 64");
static_assert(SETVANE_NET_DEV_LIST_SIZE == sizeof(SDK_NetDevList), "record 65, counted list");
static_assert(SETVANE_NET_COMMON_SEARCH_SIZE == 500 * sizeof(SDK_CONFIG_NET_COMMON), "record 65, short list");
static_assert(SETVANE_IP_SET_SIZE == sizeof(SDK_IPSetCfg), "record 66");
static_assert(SETVANE_DECODER_STATE_SIZE == sizeof(SDK_NetDecorderChnStatusAll), "record 70");

namespace simdigital {

namespace {

constexpr int kNameBytes = 64; // one channel name of the name record
constexpr int kShortEntries = 500;

// Clears the field first, so no old bytes stay behind the text, and copies at most N - 1 bytes so
// that a terminator remains: a 70-byte text in a 64-byte field keeps 63.
template <size_t N> void PutText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min(N - 1, size_t(text.size())));
}

// The length is bounded by the field, so a text that fills it without a terminator is read whole
// and no further.
template <size_t N> QByteArray GetText(const char (&field)[N])
{
    return QByteArray(field, int(strnlen(field, N)));
}

// Parts that are absent or not numbers become 0: "10.0.5" gives 10, 0, 5, 0 and an empty text
// gives four zeros.
void PutAddress(uint8_t out[4], const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(i < parts.size() ? parts.at(i).toUInt() : 0);
}

QString AddressText(const uint8_t in[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(in[0]).arg(in[1]).arg(in[2]).arg(in[3]);
}

int Flag(const QJsonObject &o, const char *key, int fallback)
{
    return o.value(QLatin1String(key)).toInt(fallback);
}

template <typename T> QByteArray Bytes(const T &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), qsizetype(sizeof(T)));
}

// A search by MAC finds the same neighbours as the maker's own search; CountedSearch marks the
// difference in the entry's kind.
bool Found(const Neighbour &n, int protocol)
{
    switch (protocol) {
    case SearchNetip:
    case SearchMac:
        return n.kind == 0;
    case SearchOnvif:
        return n.kind == 1;
    case SearchAll:
        return true;
    default:
        return false;
    }
}

// Returns the first online neighbour whose address text is identical; port 0 matches any port. The
// pointer leads into the caller's vector and is good only while that stays unchanged.
const Neighbour *At(const QVector<Neighbour> &neighbours, const QByteArray &address, int port)
{
    for (const Neighbour &n : neighbours) {
        if (n.online && n.address.toUtf8() == address && (port == 0 || n.port == port))
            return &n;
    }
    return nullptr;
}

// The slot a channel takes its video from; null for none.
const DIGIT_REMOTE_CONFIG *Source(const DIGIT_CHANNEL_ENTRY &e)
{
    // In mode 0 SingleLinkConfig counts slots from 1, so 0 means none chosen, and the chosen
    // slot's own Enable is not consulted. In other modes the first enabled slot with an address
    // wins, so slot order is priority.
    if (e.ConnectMode == 0) {
        const int chosen = e.SingleLinkConfig;
        if (chosen < 1 || chosen > TESRA_DIGIT_REMOTE_CONFIGS)
            return nullptr;
        const DIGIT_REMOTE_CONFIG &slot = e.RemoteConfigs[chosen - 1];
        return slot.IpAddress[0] ? &slot : nullptr;
    }
    for (const DIGIT_REMOTE_CONFIG &slot : e.RemoteConfigs) {
        if (slot.Enable && slot.IpAddress[0])
            return &slot;
    }
    return nullptr;
}

} // namespace

QByteArray RemoteChannelOffer(const SimDeviceConfig &device)
{
    DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO offer {};
    const QJsonObject &o = device.remoteChannel;
    // The description's id comes first, then the model, then a fixed text.
    const QString id
        = o.value(QStringLiteral("id")).toString(device.model.isEmpty() ? QStringLiteral("SIM-NVR") : device.model);
    PutText(offer.Identification, id.toUtf8());
    offer.ProtocolChoice = uint8_t(Flag(o, "protocolChoice", 1));
    offer.MacOffered = uint8_t(Flag(o, "mac", 1));
    offer.NatOffered = uint8_t(Flag(o, "nat", 0));
    offer.CountedSearch = uint8_t(Flag(o, "counted", 1));
    offer.NetSetOffered = uint8_t(Flag(o, "netSet", 1));
    offer.HideStreamOnEdit = uint8_t(Flag(o, "hideStream", 0));
    PutAddress(offer.HostIP, device.address);
    PutAddress(offer.Submask, device.mask);
    PutAddress(offer.Gateway, device.gateway);
    return Bytes(offer);
}

QByteArray DefaultDigitalChannels(const SimDeviceConfig &device)
{
    const int count = std::clamp(device.digitalChannels, 0, int(TESRA_DIGIT_CHANNELS));
    if (count == 0)
        return QByteArray();
    auto record = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    record->DecodePriorityUsed = 1;
    record->ChannelCount = count;
    // FirstChannelNo counts from 0: with 4 analog channels the first digital one has place 4, the
    // index DerivedStates and RenewedNames use in the name record.
    record->FirstChannelNo = device.analogChannels;
    const uint32_t levels[7] = { 1, 2, 3, 4, 5, 6, 7 };
    std::copy(std::begin(levels), std::end(levels), record->DecodePriorityLevels);
    // Channels are enabled but their slots stay zero, so DerivedStates reports "NoConfig" for them
    // until a source is stored.
    for (int k = 0; k < count; ++k) {
        record->DecodePriority[k] = 3;
        record->Channels[k].Enable = 1;
        record->Channels[k].TourTime = 10;
    }
    return QByteArray(reinterpret_cast<const char *>(record.get()), qsizetype(sizeof(DIGIT_CHANNEL_CONFIG_INFO)));
}

QByteArray CountedSearch(const QVector<Neighbour> &neighbours, int protocol)
{
    // An unknown flag gives an empty array, while a known one that finds nothing gives a full-size
    // list with Count 0.
    if (protocol != SearchNetip && protocol != SearchOnvif && protocol != SearchMac && protocol != SearchAll)
        return QByteArray();
    auto list = std::make_unique<SDK_NetDevList>();
    std::memset(list.get(), 0, sizeof(SDK_NetDevList));
    int count = 0;
    for (const Neighbour &n : neighbours) {
        // The list has a fixed number of places; neighbours beyond them are dropped.
        if (count == TESRA_NET_DEV_LIST)
            break;
        if (!n.online || !Found(n, protocol))
            continue;
        SDK_NetDevInfo &d = list->Devices[count++];
        PutText(d.Name, n.name.toUtf8());
        PutAddress(d.HostIP, n.address);
        PutAddress(d.Submask, n.mask);
        PutAddress(d.Gateway, n.gateway);
        d.Ports[0] = 80; // http
        d.Ports[1] = n.port; // tcp
        // Entries found by MAC carry 2 here instead of the neighbour's own kind.
        d.Ports[5] = protocol == SearchMac ? 2 : n.kind;
        PutText(d.Mac, n.mac.toUtf8());
        PutText(d.SerialNo, n.serial.toUtf8());
    }
    list->Count = count;
    return QByteArray(reinterpret_cast<const char *>(list.get()), qsizetype(sizeof(SDK_NetDevList)));
}

// This list has no count field: found devices are packed at the front and the remaining entries
// stay zero. Offline neighbours take no entry.
QByteArray ShortSearch(const QVector<Neighbour> &neighbours)
{
    QByteArray list(kShortEntries * int(sizeof(SDK_CONFIG_NET_COMMON)), '\0');
    auto *entries = reinterpret_cast<SDK_CONFIG_NET_COMMON *>(list.data());
    int count = 0;
    for (const Neighbour &n : neighbours) {
        if (count == kShortEntries)
            break;
        if (!n.online)
            continue;
        SDK_CONFIG_NET_COMMON &e = entries[count++];
        PutText(e.Name, n.name.toUtf8());
        PutAddress(e.HostIP, n.address);
        PutAddress(e.Submask, n.mask);
        PutAddress(e.Gateway, n.gateway);
        e.HttpPort = 80;
        e.TcpPort = n.port;
        e.ProtocolKind = n.kind;
        PutText(e.Mac, n.mac.toUtf8());
    }
    return list;
}

// On a wrong size it returns before touching change, so the caller's values survive.
bool ReadNetChange(const QByteArray &record, NetChange &change)
{
    if (record.size() != int(sizeof(SDK_IPSetCfg)))
        return false;
    SDK_IPSetCfg set;
    std::memcpy(&set, record.constData(), sizeof set);
    change.mac = QString::fromUtf8(GetText(set.Net.Mac));
    change.address = AddressText(set.Net.HostIP);
    change.mask = AddressText(set.Net.Submask);
    change.gateway = AddressText(set.Net.Gateway);
    change.user = QString::fromUtf8(GetText(set.UserName));
    const QByteArray password = GetText(set.Password);
    // Only form 2 is decoded from Base64; with any other form the text is the password itself.
    change.password = QString::fromUtf8(set.PasswordForm == 2 ? QByteArray::fromBase64(password) : password);
    change.deviceType = set.DeviceType;
    return true;
}

// The first user with this name decides: a locked one is refused even with the right password, and
// an unknown name is refused too.
bool TakesCredentials(const Neighbour &n, const QString &user, const QString &password)
{
    for (const SimUser &u : n.users) {
        if (u.name == user)
            return !u.locked && u.password == password;
    }
    return false;
}

bool IsLoopbackAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255)
            return false;
    }
    return parts.first() == QLatin1String("127");
}

// A record 63 of another size gives an all-zero state record rather than an empty array, so the
// answer keeps its size.
QByteArray DerivedStates(
    const QByteArray &digitalChannels, const QByteArray &names, const QVector<Neighbour> &neighbours)
{
    SDK_NetDecorderChnStatusAll states {};
    if (digitalChannels.size() != int(sizeof(DIGIT_CHANNEL_CONFIG_INFO)))
        return Bytes(states);
    const auto *record = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(digitalChannels.constData());
    const int count = std::clamp(int(record->ChannelCount), 0, int(TESRA_DECODER_STATES));
    for (int k = 0; k < count; ++k) {
        DigitalChannelStatus &state = states.Channels[k];
        const int place = record->FirstChannelNo + k;
        QByteArray name;
        // The whole 64-byte name must lie inside the record: with FirstChannelNo 4 and k 1 the
        // place is 5, bytes 320 to 383, so names needs at least 384 bytes. Otherwise the name
        // stays empty and the fallback below gives "D02".
        if (place >= 0 && (place + 1) * kNameBytes <= names.size())
            name = names.mid(place * kNameBytes, kNameBytes);
        name.truncate(int(qstrnlen(name.constData(), size_t(name.size()))));
        if (name.isEmpty())
            name = QStringLiteral("D%1").arg(k + 1, 2, 10, QLatin1Char('0')).toUtf8();
        PutText(state.ChannelName, name);
        const DIGIT_CHANNEL_ENTRY &e = record->Channels[k];
        // The checks run in order and the first failure names the state: disabled "None", no
        // usable slot "NoConfig", no online neighbour at the address and port "NoConnect", refused
        // user or password "LoginFailed".
        const DIGIT_REMOTE_CONFIG *source = e.Enable ? Source(e) : nullptr;
        const char *status = "None";
        if (e.Enable && !source) {
            status = "NoConfig";
        } else if (source) {
            const Neighbour *n = At(neighbours, GetText(source->IpAddress), source->Port);
            if (!n)
                status = "NoConnect";
            else if (!TakesCredentials(*n, QString::fromUtf8(GetText(source->UserName)),
                         QString::fromUtf8(GetText(source->Password))))
                status = "LoginFailed";
            else
                status = "Connected";
        }
        const bool connected = std::strcmp(status, "Connected") == 0;
        PutText(state.MaxResolution, connected ? "1920x1080" : "Unknown");
        // StreamType is read only when connected, which implies a source; source may be null
        // otherwise.
        PutText(state.CurResolution, connected ? (source->StreamType == 0 ? "1920x1080" : "640x360") : "Unknown");
        PutText(state.ConnectStatus, status);
    }
    return Bytes(states);
}

// Works on a copy of names and returns it unchanged when record 63 has another size. Disabled
// channels, those without a source and sources with an empty ConfigName keep their names.
QByteArray RenewedNames(const QByteArray &digitalChannels, const QByteArray &names)
{
    QByteArray renewed = names;
    if (digitalChannels.size() != int(sizeof(DIGIT_CHANNEL_CONFIG_INFO)))
        return renewed;
    const auto *record = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(digitalChannels.constData());
    const int count = std::clamp(int(record->ChannelCount), 0, int(TESRA_DIGIT_CHANNELS));
    for (int k = 0; k < count; ++k) {
        const int place = record->FirstChannelNo + k;
        if (place < 0 || (place + 1) * kNameBytes > renewed.size())
            continue;
        const DIGIT_CHANNEL_ENTRY &e = record->Channels[k];
        const DIGIT_REMOTE_CONFIG *source = e.Enable ? Source(e) : nullptr;
        if (!source)
            continue;
        // At most 63 bytes, so the 64-byte place keeps a terminator.
        const QByteArray name = GetText(source->ConfigName).left(kNameBytes - 1);
        if (name.isEmpty())
            continue;
        // The place is blanked first, or "Gate" written over "Entrance" would read "Gateance".
        // Both replacements swap equal lengths, so later names do not shift.
        renewed.replace(place * kNameBytes, kNameBytes, QByteArray(kNameBytes, '\0'));
        renewed.replace(place * kNameBytes, name.size(), name);
    }
    return renewed;
}

} // namespace simdigital
