// The network records a simulated device answers before anything is stored:
// the common record with the device's own loopback address, ports and MAC,
// and factory settings of the network services (cloud, mobile, UPnP, DAS,
// platforms and servers, phone messages, the P2P UID) and the serial
// transfer. The network abilities ("SystemFunction"/"NetServerFunction") of
// a description's "netProfile": "camera" or "recorder".
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace simnet {

struct CommonFacts
{
    QString address; // dotted IPv4
    QString mask;
    QString gateway;
    QString mac;
    int tcpPort = 34567;
    int httpPort = 80;
};

constexpr int kRtspPort = 554;
constexpr int kMobilePort = 34599;

// NET_CONFIG_INFO (3024 bytes) of a device that was never given one.
QByteArray CommonRecord(const CommonFacts &facts);

// The factory record of a network service command (base + service) or of the
// serial transfer command; empty for a command without one of its own.
QByteArray ServiceDefault(int command, int size);

// The network server keys of a profile ("camera" or "recorder"); empty for
// another name.
QJsonObject NetServerAbilities(const QString &profile);

} // namespace simnet
