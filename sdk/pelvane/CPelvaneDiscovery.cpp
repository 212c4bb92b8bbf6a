/*
 * Finds devices by sending one WS-Discovery probe to a list of loopback addresses and gathering
 * the answers until a time limit. ParseList turns configured text into targets; Search sends them
 * the datagram built by Probe and hands whatever arrives to ReadMatches, which turns a matching
 * answer into entries. A fresh message id ties the two halves together, since only answers that
 * name it are read. Nothing is kept between calls: results go into the caller's vector.
 */
#include "CPelvaneDiscovery.h"

#include "CPelvaneXml.h"
#include "platform/CXmlLoader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

using pelvanexml::Child;
using pelvanexml::PathText;

namespace {

std::string Trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Dotted decimal only (never octal), as every address the client takes.
bool ParseIpv4(const std::string &text, uint32_t &address)
{
    unsigned parts[4];
    char tail = 0;
    if (sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) {
        return false;
    }
    address = 0;
    for (const unsigned part : parts) {
        if (part > 255) {
            return false;
        }
        address = (address << 8) | part;
    }
    return true;
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) {
            break;
        }
        const size_t end = text.find_first_of(" \t\r\n", start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? text.size() : end;
    }
    return words;
}

} // namespace

std::vector<CPelvaneDiscovery::Target> CPelvaneDiscovery::ParseList(const std::string &list)
{
    std::vector<Target> targets;
    size_t start = 0;
    // Start passes the size only after the last item. For "a,b" (size 3) the items end at 1 and 3,
    // and start goes 0, 2, 4. An empty list makes one pass and yields an empty item, which is
    // skipped.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string item = Trim(list.substr(start, end - start));
        start = end + 1;
        if (item.empty()) {
            continue;
        }
        const size_t colon = item.find(':');
        uint32_t address = 0;
        unsigned port = kDefaultPort;
        if (colon != std::string::npos) {
            char *stop = nullptr;
            port = static_cast<unsigned>(strtoul(item.c_str() + colon + 1, &stop, 10));
            if (!stop || *stop != '\0' || port == 0 || port > 65535) {
                continue;
            }
        }
        if (!ParseIpv4(item.substr(0, colon), address) || (address >> 24) != 127) {
            continue;
        }
        targets.emplace_back(address, static_cast<uint16_t>(port));
    }
    return targets;
}

// The id is inserted without XML escaping, so it must hold no markup characters. The empty Probe
// element names no types or scopes, which in WS-Discovery matches every device.
std::string CPelvaneDiscovery::Probe(const std::string &messageId)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
           "<s:Header><a:Action s:mustUnderstand=\"1\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"
           "<a:MessageID>"
        + messageId
        + "</a:MessageID><a:ReplyTo><a:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
          "</a:Address></a:ReplyTo><a:To s:mustUnderstand=\"1\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
          "</s:Header><s:Body><d:Probe/></s:Body></s:Envelope>";
}

// Entries are appended, and a false return leaves the vector as it was. An answer with an empty
// ProbeMatches still counts as true.
bool CPelvaneDiscovery::ReadMatches(
    const std::string &datagram, const std::string &messageId, std::vector<Pelvane_LanDevice> &entries)
{
    TiXmlDocument document;
    if (!CXmlLoader::Parse(&document, QByteArray::fromStdString(datagram), CXmlLoader::Strict)) {
        return false;
    }
    const TiXmlElement *root = document.RootElement();
    if (!root || Trim(PathText(root, "Header/RelatesTo")) != messageId) {
        return false;
    }
    const TiXmlElement *matches = Child(Child(root, "Body"), "ProbeMatches");
    if (!matches) {
        return false;
    }
    for (const TiXmlElement *match = Child(matches, "ProbeMatch"); match; match = match->NextSiblingElement()) {
        Pelvane_LanDevice entry {};
        pelvanexml::CopyField(
            entry.Endpoint, sizeof(entry.Endpoint), Trim(PathText(match, "EndpointReference/Address")));
        // A device may list several service addresses separated by spaces; the first one alone
        // supplies XAddr, IP, Secure and Port.
        const std::vector<std::string> xaddrs = Words(PathText(match, "XAddrs"));
        if (!xaddrs.empty()) {
            pelvanexml::CopyField(entry.XAddr, sizeof(entry.XAddr), xaddrs.front());
            const QUrl url(QString::fromStdString(xaddrs.front()));
            pelvanexml::CopyField(entry.IP, sizeof(entry.IP), url.host().toStdString());
            entry.Secure = url.scheme() == QLatin1String("https") ? 1 : 0;
            entry.Port = url.port(entry.Secure ? 443 : 80);
        }
        entry.MetadataVersion = atoi(PathText(match, "MetadataVersion", "0").c_str());
        for (const std::string &scope : Words(PathText(match, "Scopes"))) {
            static const std::string kPrefix = "onvif://www.onvif.org/";
            if (scope.compare(0, kPrefix.size(), kPrefix) != 0) {
                continue;
            }
            const std::string rest = scope.substr(kPrefix.size());
            const size_t slash = rest.find('/');
            const std::string key = rest.substr(0, slash);
            const std::string value = slash == std::string::npos
                ? std::string()
                : QUrl::fromPercentEncoding(QByteArray::fromStdString(rest.substr(slash + 1))).toStdString();
            if (key == "name") {
                // The name's bytes as the device sent them (UTF-8 or not), as
                // many as the field holds: a long one fills it.
                const QByteArray name = slash == std::string::npos
                    ? QByteArray()
                    : QByteArray::fromPercentEncoding(QByteArray::fromStdString(rest.substr(slash + 1)));
                // Clearing first removes what an earlier name scope left. A name that fills the
                // field has no terminating zero, so readers must bound it by the field's size.
                memset(entry.HostName, 0, sizeof(entry.HostName));
                memcpy(entry.HostName, name.constData(), std::min(sizeof(entry.HostName), size_t(name.size())));
            } else if (key == "hardware") {
                pelvanexml::CopyField(entry.Model, sizeof(entry.Model), value);
            } else if (key == "MAC" || key == "mac") {
                pelvanexml::CopyField(entry.MAC, sizeof(entry.MAC), value);
            } else if (key == "serial") {
                pelvanexml::CopyField(entry.SerialNo, sizeof(entry.SerialNo), value);
            } else if (key == "manufacturer") {
                pelvanexml::CopyField(entry.Manufacturer, sizeof(entry.Manufacturer), value);
            } else if (key == "type" && (value == "NVR" || value == "Network_Video_Recorder")) {
                // The recorder type wins in either order: it overwrites an encoder, while the
                // encoder branch applies only as long as the kind is still camera.
                entry.DeviceKind = PELVANE_KIND_NVR;
            } else if (key == "type" && value == "Encoder" && entry.DeviceKind == PELVANE_KIND_CAMERA) {
                entry.DeviceKind = PELVANE_KIND_ENCODER;
            }
        }
        entries.push_back(entry);
    }
    return true;
}

// Entries already in found count towards capacity and as known devices. True means that a probe
// went out, even if nobody answered.
bool CPelvaneDiscovery::Search(
    const std::vector<Target> &targets, int waitMs, int capacity, std::vector<Pelvane_LanDevice> &found)
{
    if (targets.empty()) {
        return false;
    }
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0)) {
        return false;
    }
    const std::string messageId = "uuid:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const QByteArray probe = QByteArray::fromStdString(Probe(messageId));
    bool sent = false;
    for (const Target &target : targets) {
        // The send stands left of the || so that it runs for every target; with sent first, the
        // loop would stop sending after its first success.
        sent = socket.writeDatagram(probe, QHostAddress(target.first), target.second) == probe.size() || sent;
    }
    if (!sent) {
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(static_cast<qsizetype>(std::max<qint64>(socket.pendingDatagramSize(), 0)), '\0');
            socket.readDatagram(datagram.data(), datagram.size());
            std::vector<Pelvane_LanDevice> entries;
            if (!ReadMatches(datagram.toStdString(), messageId, entries)) {
                continue;
            }
            for (const Pelvane_LanDevice &entry : entries) {
                bool known = false;
                for (const Pelvane_LanDevice &have : found) {
                    known = known || strcmp(have.Endpoint, entry.Endpoint) == 0;
                }
                // Reaching capacity does not end the search: later answers are still read and
                // dropped until the time is up.
                if (!known && static_cast<int>(found.size()) < capacity) {
                    found.push_back(entry);
                }
            }
        }
        // The limit covers the whole search and is not restarted by an answer: with waitMs 3000
        // and 1200 ms gone, the next wait is at most 1800 ms.
        const qint64 left = waitMs - timer.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) {
            break;
        }
    }
    return true;
}
