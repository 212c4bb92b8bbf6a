#include "CRavokDiscovery.h"

#include "CWireAuth.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <chrono>
#include <cstring>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

int LeftMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::vector<uint8_t> Datagram(uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = seq;
    header.wait = static_cast<uint32_t>(waitMs < 0 ? 0 : waitMs);
    return CWireFrame::Encode(header, payload);
}

std::string FixedText(const char *data, size_t size)
{
    return std::string(data, strnlen(data, size));
}

// A socket that closes itself.
struct UdpSocket
{
    int fd = CWireSocket::OpenUdp();
    ~UdpSocket() { CWireSocket::Close(fd); }
};

// Waits for the next answer datagram with a whole frame; false when the wait
// ran out or the socket failed. Datagrams that are no answers are skipped.
bool NextAnswer(int fd, Clock::time_point deadline, wire::WireHeader &header, std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> datagram;
    for (;;) {
        const int left = LeftMs(deadline);
        if (left <= 0 || CWireSocket::ReadDatagram(fd, datagram, left) <= 0) {
            return false;
        }
        if (CWireFrame::DecodeDatagram(datagram.data(), datagram.size(), header, payload)
            && (header.flags & wire::FlagAnswer)) {
            return true;
        }
    }
}

} // namespace

std::vector<CRavokDiscovery::Target> CRavokDiscovery::ParseList(const std::string &list)
{
    std::vector<Target> targets;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string item = list.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') {
            item.erase(item.begin());
        }
        while (!item.empty() && item.back() == ' ') {
            item.pop_back();
        }
        std::string host = item;
        uint16_t port = wire::kDefaultDiscoveryPort;
        if (item.find(':') != std::string::npos && !CWireSocket::SplitHostPort(item, host, port)) {
            host.clear();
        }
        uint32_t address = 0;
        if (!host.empty() && CWireSocket::ResolveLoopback(host, address)) {
            targets.emplace_back(address, port);
        }
        start = end + 1;
    }
    return targets;
}

bool CRavokDiscovery::Search(
    const std::vector<Target> &targets, int waitMs, const std::function<void(const Ravok_LanDevice &)> &found)
{
    UdpSocket socket;
    if (socket.fd < 0 || targets.empty()) {
        return false;
    }
    CWireWriter probe;
    probe.PutI32(0); // the maker's family
    for (size_t i = 0; i < targets.size(); ++i) {
        CWireSocket::SendDatagram(socket.fd, targets[i].first, targets[i].second,
            Datagram(wire::MsgProbe, static_cast<uint32_t>(i + 1), probe.Data(), waitMs));
    }
    std::set<size_t> done;
    std::set<std::string> seen;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    while (done.size() < targets.size() && NextAnswer(socket.fd, deadline, header, payload)) {
        if (header.seq == 0 || header.seq > targets.size()) {
            continue;
        }
        CWireReader reader(payload);
        if (header.type == wire::MsgProbeDone) {
            done.insert(header.seq);
            continue;
        }
        std::vector<uint8_t> entryBytes;
        if (header.type != wire::MsgProbe || !reader.GetBytes(entryBytes)
            || entryBytes.size() != sizeof(Ravok_LanDevice)) {
            continue;
        }
        Ravok_LanDevice entry;
        memcpy(&entry, entryBytes.data(), sizeof(entry));
        // The same device may answer through several discovery addresses.
        const std::string key = FixedText(entry.MAC, sizeof(entry.MAC)) + "|"
            + FixedText(entry.SerialNo, sizeof(entry.SerialNo)) + "|" + std::to_string(entry.HostIP[0]) + "."
            + std::to_string(entry.HostIP[1]) + "." + std::to_string(entry.HostIP[2]) + "."
            + std::to_string(entry.HostIP[3]) + ":" + std::to_string(entry.TcpPort);
        if (seen.insert(key).second) {
            found(entry);
        }
    }
    return true;
}

int CRavokDiscovery::Lookup(
    const std::vector<Target> &targets, const std::string &id, int kind, int waitMs, uint32_t &address, uint16_t &port)
{
    UdpSocket socket;
    if (socket.fd < 0 || targets.empty() || id.empty()) {
        return wire::ErrOffline;
    }
    CWireWriter request;
    request.PutText(id).PutI32(kind);
    for (size_t i = 0; i < targets.size(); ++i) {
        CWireSocket::SendDatagram(socket.fd, targets[i].first, targets[i].second,
            Datagram(wire::MsgDirectoryLookup, static_cast<uint32_t>(i + 1), request.Data(), waitMs));
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    size_t refusals = 0;
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    while (refusals < targets.size() && NextAnswer(socket.fd, deadline, header, payload)) {
        if (header.type != wire::MsgDirectoryLookup) {
            continue;
        }
        CWireReader reader(payload);
        int32_t result = 0;
        std::string text;
        uint32_t answerPort = 0;
        reader.GetI32(result);
        reader.GetText(text);
        reader.GetU32(answerPort);
        uint32_t candidate = 0;
        if (reader.Ok() && result >= 0 && answerPort > 0 && answerPort <= 65535
            && CWireSocket::ParseIpv4(text, candidate) && CWireSocket::IsLoopback(candidate)) {
            address = candidate;
            port = static_cast<uint16_t>(answerPort);
            return 0;
        }
        ++refusals;
    }
    return wire::ErrOffline;
}

int CRavokDiscovery::NetConfig(const std::vector<Target> &targets, const Ravok_NetConfig &record, int waitMs)
{
    UdpSocket socket;
    if (socket.fd < 0 || targets.empty()) {
        return wire::ErrTimeout;
    }
    const std::string mac = FixedText(record.DeviceMAC, sizeof(record.DeviceMAC));
    const std::string user = FixedText(record.UserName, sizeof(record.UserName));
    const std::string password = FixedText(record.Password, sizeof(record.Password));
    Ravok_NetConfig outgoing = record;
    memset(outgoing.Password, 0, sizeof(outgoing.Password));
    const auto *raw = reinterpret_cast<const uint8_t *>(&outgoing);
    const std::vector<uint8_t> recordBytes(raw, raw + sizeof(outgoing));

    CWireWriter challenge;
    challenge.PutText(mac);
    for (size_t i = 0; i < targets.size(); ++i) {
        CWireSocket::SendDatagram(socket.fd, targets[i].first, targets[i].second,
            Datagram(wire::MsgNetChallenge, static_cast<uint32_t>(i + 1), challenge.Data(), waitMs));
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool sent = false;
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    while (NextAnswer(socket.fd, deadline, header, payload)) {
        if (header.seq == 0 || header.seq > targets.size()) {
            continue;
        }
        CWireReader reader(payload);
        int32_t result = 0;
        reader.GetI32(result);
        if (header.type == wire::MsgNetChallenge && !sent) {
            std::vector<uint8_t> nonce;
            reader.GetBytes(nonce);
            if (!reader.Ok() || result < 0) {
                continue; // another responder that does not know this MAC
            }
            CWireWriter request;
            request.PutText(mac).PutBytes(recordBytes.data(), recordBytes.size()).PutText(user);
            const std::vector<uint8_t> proof = CWireAuth::NetConfigProof(password, nonce, mac, user, recordBytes);
            request.PutBytes(proof.data(), proof.size());
            const Target &target = targets[header.seq - 1];
            CWireSocket::SendDatagram(socket.fd, target.first, target.second,
                Datagram(wire::MsgNetConfig, header.seq, request.Data(), waitMs));
            sent = true;
        } else if (header.type == wire::MsgNetConfig && sent && reader.Ok()) {
            return result;
        }
    }
    return wire::ErrTimeout;
}
