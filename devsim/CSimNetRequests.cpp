/*
 * Answers the network commands that a simulated device works out itself instead of keeping them as
 * plain records. Set() and Get() claim their commands by number and return false for the rest,
 * which leaves those to the caller. All devices of the process share one registry of domains, so a
 * domain held by one object is refused to another until it is removed, replaced or its holder is
 * destroyed. An accepted registration and the PMS clear also write their record to the config
 * store, to keep it in step.
 */
#include "CSimNetRequests.h"

#include "CSimConfigStore.h"
#include "WireProtocol.h"
#include "devicefacts/RecordLengths.h"
#include "setvane_records.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>

namespace {

// The DDNS types and entries, the two tests, the PMS clear and the PMS record are numbers added to
// this base; the other constants here are byte offsets, lengths or a wait in milliseconds.
constexpr int kNetBase = SETVANE_CMD_NET_SERVICE_BASE;
constexpr int kDdnsTypes = 1001; // the type count and names: 4 + 5 x 64 bytes
constexpr int kDdnsEntries = 2; // five entries of 336 bytes
constexpr int kDdnsEntryLength = 336;
constexpr int kDdnsDomain = 66;
constexpr int kMailTest = 1006;
constexpr int kFtpTest = 1007;
constexpr int kPmsClear = 1005;
constexpr int kPms = 29;
constexpr int kPmsCount = 228;
constexpr int kServer = 4; // the server text of the mail and FTP records, 64 bytes
constexpr int kServerPort = 72;
constexpr int kConnectMs = 2000;

// The domain each simulated device of this process registered: a name is
// one device's at a time.
QHash<QString, const CSimNetRequests *> &Registry()
{
    // The pointers are compared, not followed. A stale one would still keep its domain taken,
    // which is why the destructor removes its entry.
    static QHash<QString, const CSimNetRequests *> owners;
    return owners;
}

// Copies in host byte order, and by memcpy because an offset need not be aligned. The caller makes
// sure that offset + 4 lies within the record.
void PutI32(QByteArray &record, int offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, 4);
}

int32_t I32(const QByteArray &record, int offset)
{
    int32_t value = 0;
    // A field beyond the end reads as 0, so a test record that is too short gives port 0, which
    // TryServer() refuses.
    if (offset + 4 <= record.size())
        std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

// Copies no terminating zero: the record must be zero-filled beforehand and have room for the
// text.
void PutText(QByteArray &record, int offset, const char *text)
{
    std::memcpy(record.data() + offset, text, std::strlen(text));
}

QString Text(const QByteArray &record, int offset, int width)
{
    if (offset >= record.size())
        return QString();
    // A text that fills its field has no zero byte and is then read at full width.
    const QByteArray field = record.mid(offset, width);
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

// Capitals and hyphens do not pass: "cam01" is valid, "Cam01", "cam-1" and the too short "ab" are
// not.
bool ValidDomain(const QString &domain)
{
    if (domain.size() < 3 || domain.size() > 16)
        return false;
    return std::all_of(domain.begin(), domain.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
}

// The access points the device sees: SSID, level, a mode text, encryption, authentication.
QByteArray AccessPoints()
{
    struct Point
    {
        const char *ssid;
        int level;
        const char *mode;
        const char *encryption;
        const char *auth;
    };
    const Point points[] = {
        { "Office", 5, "Infra", "WEP", "SHARED" },
        { "Guest", 2, "Infra", "NONE", "OPEN" },
        { "Lab-5G", 4, "Infra", "AES", "WPA2PSK" },
    };
    QByteArray record(SETVANE_WIFI_DEVICES_SIZE, '\0');
    PutI32(record, 0, int32_t(std::size(points)));
    // The count takes the first 4 bytes, then each point has 140: the three start at 4, 144 and
    // 284 and end at 424, which the record size must cover.
    int at = 4;
    for (const Point &p : points) {
        PutText(record, at, p.ssid);
        PutI32(record, at + 36, p.level);
        PutText(record, at + 44, p.mode);
        PutText(record, at + 76, p.encryption);
        PutText(record, at + 108, p.auth);
        at += 140;
    }
    return record;
}

// 1 when the server of a test record (an IPv4 literal on the loopback
// network) takes a TCP connection on its port within 2 s.
int TryServer(const QByteArray &record)
{
    const QString server = Text(record, kServer, 64);
    const int32_t port = I32(record, kServerPort);
    QHostAddress address;
    if (!address.setAddress(server) || address.protocol() != QAbstractSocket::IPv4Protocol
        || (address.toIPv4Address() >> 24) != 127 || port < 1 || port > 65535)
        return wire::ErrOffline;
    QTcpSocket socket;
    socket.connectToHost(address, quint16(port));
    // Blocks the calling thread until the connection stands, fails or the wait is over.
    const bool connected = socket.waitForConnected(kConnectMs);
    socket.abort();
    return connected ? 1 : wire::ErrOffline;
}

} // namespace

CSimNetRequests::CSimNetRequests(CSimConfigStore &store)
    : m_store(store)
{
    // What the device sees, as it holds it: a client may read it back.
    m_store.SetRecord(SETVANE_CMD_WIFI_DEVICES, -1, AccessPoints());
}

CSimNetRequests::~CSimNetRequests()
{
    // Removed only while the entry still names this object, so another device's registration is
    // never taken away.
    if (!m_domain.isEmpty() && Registry().value(m_domain) == this)
        Registry().remove(m_domain);
}

QByteArray CSimNetRequests::Default(int command, int size)
{
    // The size must match as well as the command, because the fixed offsets below are written
    // without a check. Here 324 is 4 bytes of count and five names of 64; one name is filled in.
    if (command == kNetBase + kDdnsTypes && size == 324) {
        QByteArray record(size, '\0');
        PutI32(record, 0, 1);
        PutText(record, 4, "Ostrel DDNS");
        return record;
    }
    if (command == kNetBase + kPms && size == devicerecords::kNetPmsLength) {
        QByteArray record(size, '\0');
        record[4] = 1;
        PutText(record, 5, "127.0.0.1");
        PutI32(record, 72, 9000);
        PutI32(record, kPmsCount, 3);
        return record;
    }
    return QByteArray();
}

// `result` is written only when the command is one of these; on false it keeps the caller's value.
bool CSimNetRequests::Set(int command, const QByteArray &data, int &result)
{
    if (command == kDdnsRegister) {
        result = Register(data);
    } else if (command == kNetBase + kMailTest || command == kNetBase + kFtpTest) {
        result = TryServer(data);
    } else if (command == kNetBase + kPmsClear) {
        result = Clear();
    } else {
        return false;
    }
    return true;
}

bool CSimNetRequests::Get(int command, QByteArray &record) const
{
    if (command != kDdnsState)
        return false;
    record = QByteArray(kDdnsStateSize, '\0');
    // At most 31 bytes are copied, so byte 31 stays zero and ends the text before the flag at
    // offset 32.
    const QByteArray state = m_domain.toUtf8().left(31);
    std::memcpy(record.data(), state.constData(), size_t(state.size()));
    PutI32(record, 32, m_domain.isEmpty() ? 0 : 1);
    return true;
}

int CSimNetRequests::Register(const QByteArray &entries)
{
    // A forced result is used up by one call and returned before the entries are looked at, so
    // neither the registry nor the store changes.
    if (m_forced) {
        const int forced = *m_forced;
        m_forced.reset();
        return forced;
    }
    // One whole entry is enough, since only the first is read here; the store later gets all the
    // bytes as they came.
    if (entries.size() < kDdnsEntryLength)
        return wire::ErrParam;
    // The first entry is the maker's service.
    const bool on = entries.at(0) != 0;
    const QString domain = Text(entries, kDdnsDomain, 64);
    int result = 0;
    if (!on) {
        if (m_domain.isEmpty())
            return 701;
        result = 601;
        Registry().remove(m_domain);
        m_domain.clear();
    } else {
        if (!ValidDomain(domain))
            return 901;
        const CSimNetRequests *owner = Registry().value(domain);
        if (owner && owner != this)
            return 907;
        // Must be chosen before m_domain changes. With nothing registered "cam01" gives 910,
        // "cam01" again 908, and then "cam02" gives 909.
        result = m_domain.isEmpty() ? 910 : m_domain == domain ? 908 : 909;
        // The old name is given back first, so a device holds one domain at most; for the same
        // domain the entry is simply put back.
        if (!m_domain.isEmpty())
            Registry().remove(m_domain);
        Registry().insert(domain, this);
        m_domain = domain;
    }
    // Every refusal has returned by now, so the store sees only entries that were accepted, a
    // removal included.
    m_store.SetRecord(kNetBase + kDdnsEntries, -1, entries);
    return result;
}

int CSimNetRequests::Clear()
{
    QByteArray pms = m_store.Record(kNetBase + kPms, -1).value_or(QByteArray());
    // A missing record counts as empty and fails here too. At least 232 bytes are needed, as
    // PutI32() writes the 4 bytes at 228 unchecked.
    if (pms.size() < kPmsCount + 4)
        return wire::ErrNotSupported;
    PutI32(pms, kPmsCount, 0);
    return m_store.SetRecord(kNetBase + kPms, -1, pms) == CSimConfigStore::Stored ? 1 : wire::ErrNoRight;
}
