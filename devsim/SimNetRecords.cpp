#include "SimNetRecords.h"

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
        const uint value = parts.at(i).toUInt(&ok, 10);
        if (!ok || value > 255)
            return;
        out[i] = uint8_t(value);
    }
}

template <typename Record> QByteArray Bytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), int(sizeof record));
}

} // namespace

QByteArray CommonRecord(const CommonFacts &facts)
{
    NET_CONFIG_INFO r;
    std::memset(&r, 0, sizeof r);
    r.DhcpAvailable = 1;
    r.AdapAvailable = 0;
    r.OnvifPortAvailable = 1;
    r.OnvifProtectAvailable = 1;
    PutAddress(r.HostIp, facts.address);
    PutAddress(r.Submask, facts.mask);
    PutAddress(r.Gateway, facts.gateway);
    PutAddress(r.PrimaryDns, facts.gateway);
    PutAddress(r.SecondaryDns, QStringLiteral("127.0.0.1"));
    r.HttpPort = facts.httpPort;
    r.TcpPort = facts.tcpPort;
    r.TransferPolicy = 0;
    r.HighSpeedDownload = 0;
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
        r.MobilePort = kMobilePort;
        return Bytes(r);
    }
    return QByteArray();
}

QJsonObject NetServerAbilities(const QString &profile)
{
    const bool camera = profile == QLatin1String("camera");
    if (!camera && profile != QLatin1String("recorder"))
        return QJsonObject();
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
