/*
 * Supplies the network side of a simulated device: the common network record from the device's own
 * facts, default records for the other services, and the list of network abilities for a profile.
 * Records are zeroed structs copied out as bytes, so what is not set reads as 0 or as empty text.
 * ServiceDefault is a chain of sources in which the first non-empty answer wins, and an empty
 * array means that none of them knows the command at that size.
 */
#include "SimNetRecords.h"

#include "CSimNetRequests.h"
#include "SimNetAddressRecords.h"
#include "setvane_records.h"

#include <QHostAddress>
#include <QStringList>

#include <cstring>

namespace simnet {

namespace {

// A dotted text into four bytes, first octet first; nothing on a bad text.
void PutAddress(uint8_t out[4], const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toUInt also fails on an empty part or on letters, so ok has to be tested along with the
        // range.
        const uint value = parts.at(i).toUInt(&ok, 10);
        if (!ok || value > 255)
            return;
        out[i] = uint8_t(value);
    }
}

// A text into a field, always with its NUL.
template <size_t N> void PutText(char (&field)[N], const char *text)
{
    std::strncpy(field, text, N - 1);
    field[N - 1] = 0;
}

// The array holds its own copy, so the callers' local structs may go out of scope.
template <typename Record> QByteArray Bytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

} // namespace

QByteArray CommonRecord(const CommonFacts &facts)
{
    NET_CONFIG_INFO r;
    // Clears the whole struct, padding included, because Bytes later copies every byte of it.
    std::memset(&r, 0, sizeof r);
    r.DhcpAvailable = 1;
    r.AdapAvailable = 0;
    r.OnvifPortAvailable = 1;
    r.OnvifProtectAvailable = 1;
    PutAddress(r.HostIp, facts.address);
    PutAddress(r.Submask, facts.mask);
    PutAddress(r.Gateway, facts.gateway);
    // The facts carry no DNS server, so the gateway stands in as the primary one.
    PutAddress(r.PrimaryDns, facts.gateway);
    PutAddress(r.SecondaryDns, QStringLiteral("127.0.0.1"));
    r.HttpPort = facts.httpPort;
    r.TcpPort = facts.tcpPort;
    r.TransferPolicy = 0;
    r.HighSpeedDownload = 0;
    // Cut to one byte less than the field, so the zeroed struct keeps a closing NUL after the
    // text.
    const QByteArray mac = facts.mac.toLatin1().left(int(sizeof r.Mac) - 1);
    std::memcpy(r.Mac, mac.constData(), size_t(mac.size()));
    r.OnvifPort = 8899;
    r.Rtsp.Enable = 1;
    r.Rtsp.Port = kRtspPort;
    r.OnvifProtectOn = 1;
    return Bytes(r);
}

QByteArray ServiceDefault(int command, int size)
{
    // Asked first, so a record from CSimNetRequests takes precedence over the branches below for
    // the same command.
    if (QByteArray record = CSimNetRequests::Default(command, size); !record.isEmpty())
        return record;
    // The branches compare the service number and the exact struct size together. A known service
    // asked for with another size falls through the whole chain and usually ends as an empty
    // array.
    const int service = command - SETVANE_CMD_NET_SERVICE_BASE;
    if (service == SETVANE_NET_CLOUD_SERVICE && size == int(sizeof(NET_CLOUD_CONFIG))) {
        NET_CLOUD_CONFIG r {};
        r.Enable = 1;
        r.Mtu = 1280;
        return Bytes(r);
    }
    if (service == SETVANE_NET_MOBILE_SERVICE && size == int(sizeof(NET_MOBILE_CONFIG))) {
        NET_MOBILE_CONFIG r {};
        r.Enable = 1;
        r.Port = kMobilePort;
        return Bytes(r);
    }
    if (service == SETVANE_NET_UPNP_SERVICE && size == int(sizeof(NET_UPNP_CONFIG))) {
        NET_UPNP_CONFIG r {};
        r.Enable = 1;
        r.State = 1;
        r.HttpPort = 80;
        r.TcpPort = 34567;
        // The same constant as in the mobile service's record, so the two agree on the port.
        r.MobilePort = kMobilePort;
        return Bytes(r);
    }
    if (service == SETVANE_NET_DAS_SERVICE && size == int(sizeof(NET_DAS_CONFIG))) {
        NET_DAS_CONFIG r {};
        PutText(r.ServerAddr, "das.platform.test");
        r.Port = 7660;
        PutText(r.UserName, "das-user");
        PutText(r.SerialNo, "DAS0001");
        return Bytes(r);
    }
    if (service == SETVANE_NET_LOCAL_SDK_SERVICE && size == int(sizeof(NET_LOCAL_SDK_PLATFORM_CONFIG))) {
        NET_LOCAL_SDK_PLATFORM_CONFIG r {};
        r.Isp = 0;
        PutText(r.NetService, "platform");
        PutText(r.Id, "34020000001320000001");
        PutText(r.UserName, "sdk-user");
        // Uses the text form of PutAddress, so the address is parsed into four bytes and not
        // stored as characters.
        PutAddress(r.ServerIp, QStringLiteral("127.0.0.1"));
        r.Port = 5060;
        return Bytes(r);
    }
    if (service == SETVANE_NET_GOD_EYE_SERVICE && size == int(sizeof(NET_GOD_EYE_CONFIG))) {
        NET_GOD_EYE_CONFIG r {};
        PutText(r.MainAddress, "godeye.platform.test");
        r.MainPort = 8600;
        PutText(r.ExtraAddress, "godeye-backup.platform.test");
        r.ExtraPort = 8601;
        return Bytes(r);
    }
    if (service == SETVANE_NET_DOMAIN_SERVER_SERVICE && size == int(sizeof(NET_DOMAIN_SERVER_CONFIG))) {
        NET_DOMAIN_SERVER_CONFIG r {};
        PutText(r.ServerName, "domain.platform.test");
        r.Port = 9500;
        PutText(r.UserName, "domain-user");
        return Bytes(r);
    }
    if (service == SETVANE_NET_PHONE_MSG_SERVICE && size == int(sizeof(NET_PHONE_MSG_CONFIG))) {
        NET_PHONE_MSG_CONFIG r {};
        // Phone is a list of texts; entries not set here stay empty.
        PutText(r.Phone[0], "5550100");
        PutText(r.Phone[1], "5550101");
        r.SendTimes = 1;
        return Bytes(r);
    }
    if (service == SETVANE_NET_PHONE_MMS_SERVICE && size == int(sizeof(NET_PHONE_MMS_CONFIG))) {
        NET_PHONE_MMS_CONFIG r {};
        PutText(r.Phone[0], "5550100");
        // A domain field holding a dotted address as text, unlike the four-byte address fields
        // elsewhere.
        PutText(r.GatewayDomain, "10.0.0.172");
        r.GatewayPort = 80;
        PutText(r.MmscDomain, "mmsc.platform.test");
        r.MmscPort = 80;
        return Bytes(r);
    }
    if (service == SETVANE_NET_TUTK_SERVICE && size == int(sizeof(NET_TUTK_CONFIG))) {
        NET_TUTK_CONFIG r {};
        r.Enable = 1;
        PutText(r.Uid, "SIMP2P0000000000000A");
        return Bytes(r);
    }
    // Compares the full command, not the service number, because this record has a command
    // constant of its own.
    if (command == SETVANE_CMD_SERIAL_TRANS && size == int(sizeof(SERIAL_TRANS_CONFIG))) {
        SERIAL_TRANS_CONFIG r {};
        r.SerialPort = 0;
        r.Protocol = 0;
        PutText(r.ServerName, "serial.platform.test");
        r.Port = 4001;
        return Bytes(r);
    }
    // The last source: IPv6, PPPoE, IP filter, NTP and VPN get their records here.
    if (QByteArray address = AddressServiceDefault(command, size); !address.isEmpty())
        return address;
    return QByteArray();
}

// Only the exact texts "camera" and "recorder" are known; another profile, or other letter case,
// gets an empty object.
QJsonObject NetServerAbilities(const QString &profile)
{
    const bool camera = profile == QLatin1String("camera");
    if (!camera && profile != QLatin1String("recorder"))
        return QJsonObject();
    // Both profiles share these ten keys and add two of their own, so each ends with twelve. An
    // ability the profile lacks has no key at all; none is written as false.
    QJsonObject keys { { "NetDHCP", true }, { "NetDNS", true }, { "NetNTP", true }, { "NetRTSP", true },
        { "NetUPNP", true }, { "NetNat", true }, { "NetEmail", true }, { "NetFTP", true }, { "NetDDNS", true },
        { "NetPPPoE", true } };
    if (camera) {
        keys.insert("NetIPv6", true);
        keys.insert("NetWifi", true);
    } else {
        keys.insert("NetMobile", true);
        keys.insert("NetAlarmCenter", true);
    }
    return keys;
}

} // namespace simnet
