/*
 * Finds devices, resolves an id to an address and changes a device's network settings, all by
 * datagrams sent to a list of targets. Search leaves sending and waiting to the shared probe and
 * filters duplicate answers; the other two open their own socket, send one request per target and
 * read answers until a single deadline. A request's sequence number is its target's index plus
 * one, which lets the settings change send its second message to the target that answered the
 * first.
 */
#include "CRavokDiscovery.h"

#include "CWireAuth.h"
#include "CWireDiscovery.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <chrono>
#include <cstring>
#include <set>

namespace {

using Clock = CWireDiscovery::Clock;

// A fixed field may be filled to its last byte with no terminating zero, so the length is bounded
// by the field size.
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

} // namespace

bool CRavokDiscovery::Search(
    const std::vector<Target> &targets, int waitMs, const std::function<void(const Ravok_LanDevice &)> &found)
{
    CWireWriter probe;
    probe.PutI32(0); // the maker's family
    std::set<std::string> seen;
    return CWireDiscovery::Probe(
        targets, wire::MsgProbe, wire::MsgProbeDone, probe.Data(), waitMs, [&](const std::vector<uint8_t> &answer) {
            CWireReader reader(answer);
            std::vector<uint8_t> entryBytes;
            // The bytes are copied straight over the struct, so an answer of another size is
            // dropped, not partly read.
            if (!reader.GetBytes(entryBytes) || entryBytes.size() != sizeof(Ravok_LanDevice)) {
                return;
            }
            Ravok_LanDevice entry;
            memcpy(&entry, entryBytes.data(), sizeof(entry));
            // The same device may answer through several discovery addresses.
            const std::string key = FixedText(entry.MAC, sizeof(entry.MAC)) + "|"
                + FixedText(entry.SerialNo, sizeof(entry.SerialNo)) + "|" + std::to_string(entry.HostIP[0]) + "."
                + std::to_string(entry.HostIP[1]) + "." + std::to_string(entry.HostIP[2]) + "."
                + std::to_string(entry.HostIP[3]) + ":" + std::to_string(entry.TcpPort);
            // insert reports true only for a new key. The key includes address and port, so one
            // MAC and serial seen at two addresses is reported twice.
            if (seen.insert(key).second) {
                found(entry);
            }
        });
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
            CWireDiscovery::Datagram(wire::MsgDirectoryLookup, static_cast<uint32_t>(i + 1), request.Data(), waitMs));
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    // Counts lookup answers that gave no usable address. With three targets, the third such answer
    // ends the wait before the deadline.
    size_t refusals = 0;
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    while (refusals < targets.size() && CWireDiscovery::NextAnswer(socket.fd, deadline, header, payload)) {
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
        // The reader is checked once after all three reads. A usable answer needs a non-negative
        // result, a port from 1 to 65535 and a loopback IPv4 address; anything else counts as a
        // refusal, and its result code is not passed on.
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
    // The password must be blanked before recordBytes is copied from this struct, or it would go
    // out with the record. The caller's record stays unchanged, and the password read from it
    // above still feeds the proof.
    memset(outgoing.Password, 0, sizeof(outgoing.Password));
    const auto *raw = reinterpret_cast<const uint8_t *>(&outgoing);
    const std::vector<uint8_t> recordBytes(raw, raw + sizeof(outgoing));

    CWireWriter challenge;
    challenge.PutText(mac);
    for (size_t i = 0; i < targets.size(); ++i) {
        CWireSocket::SendDatagram(socket.fd, targets[i].first, targets[i].second,
            CWireDiscovery::Datagram(wire::MsgNetChallenge, static_cast<uint32_t>(i + 1), challenge.Data(), waitMs));
    }
    // One deadline covers both exchanges: a challenge answered late leaves only the remaining time
    // for the settings reply.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool sent = false;
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    while (CWireDiscovery::NextAnswer(socket.fd, deadline, header, payload)) {
        // The number indexes targets below as seq - 1, so 0 or a value past the list would read
        // outside it. Sequence 2 means targets[1].
        if (header.seq == 0 || header.seq > targets.size()) {
            continue;
        }
        CWireReader reader(payload);
        int32_t result = 0;
        reader.GetI32(result);
        // Only the first good challenge is answered. Once sent is set, later ones match neither
        // branch and are ignored, so the record goes to one target.
        if (header.type == wire::MsgNetChallenge && !sent) {
            std::vector<uint8_t> nonce;
            reader.GetBytes(nonce);
            if (!reader.Ok() || result < 0) {
                continue; // another responder that does not know this MAC
            }
            CWireWriter request;
            request.PutText(mac).PutBytes(recordBytes.data(), recordBytes.size()).PutText(user);
            // The proof covers the same blanked record bytes that are sent, together with the
            // nonce, MAC and user name.
            const std::vector<uint8_t> proof = CWireAuth::NetConfigProof(password, nonce, mac, user, recordBytes);
            request.PutBytes(proof.data(), proof.size());
            const Target &target = targets[header.seq - 1];
            CWireSocket::SendDatagram(socket.fd, target.first, target.second,
                CWireDiscovery::Datagram(wire::MsgNetConfig, header.seq, request.Data(), waitMs));
            sent = true;
        } else if (header.type == wire::MsgNetConfig && sent && reader.Ok()) {
            return result;
        }
    }
    return wire::ErrTimeout;
}
