/*
 * Turns a written list of addresses into probe targets, sends each target one request datagram and
 * gathers the replies until a deadline. ParseList and DefaultTargets supply the targets; Probe
 * sends through Datagram and then loops on NextAnswer, which filters out whatever is not an
 * answer. The request number carried in the header is what ties an answer back to its target. No
 * state survives a call: the socket lives as long as one Probe.
 */
#include "CWireDiscovery.h"

#include "CWireFrame.h"
#include "CWireSocket.h"

#include <cstdlib>
#include <set>

namespace {

int LeftMs(CWireDiscovery::Clock::time_point deadline)
{
    // Truncates to whole milliseconds, so with 0.9 ms left the result is 0 and NextAnswer stops.
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CWireDiscovery::Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// A socket that closes itself.
struct UdpSocket
{
    int fd = CWireSocket::OpenUdp();
    ~UdpSocket() { CWireSocket::Close(fd); }
};

std::string Trimmed(std::string text)
{
    while (!text.empty() && text.front() == ' ') {
        text.erase(text.begin());
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::vector<CWireDiscovery::Target> CWireDiscovery::ParseList(const std::string &list)
{
    std::vector<Target> targets;
    size_t start = 0;
    // Runs with start equal to the size too, where substr is still valid: "a," gives "a" and then
    // an empty item, which is dropped below.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string item = Trimmed(list.substr(start, end - start));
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

std::vector<CWireDiscovery::Target> CWireDiscovery::DefaultTargets()
{
    const char *env = std::getenv("TESRA_DISCOVERY");
    return ParseList(env && *env ? env : "127.0.0.1:" + std::to_string(wire::kDefaultDiscoveryPort));
}

std::vector<uint8_t> CWireDiscovery::Datagram(
    uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload, int waitMs)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = seq;
    header.wait = static_cast<uint32_t>(waitMs < 0 ? 0 : waitMs);
    return CWireFrame::Encode(header, payload);
}

bool CWireDiscovery::NextAnswer(
    int fd, Clock::time_point deadline, wire::WireHeader &header, std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> datagram;
    for (;;) {
        const int left = LeftMs(deadline);
        // The time left is worked out anew for each datagram, so skipped ones cannot stretch the
        // wait.
        if (left <= 0 || CWireSocket::ReadDatagram(fd, datagram, left) <= 0) {
            return false;
        }
        if (CWireFrame::DecodeDatagram(datagram.data(), datagram.size(), header, payload)
            && (header.flags & wire::FlagAnswer)) {
            return true;
        }
    }
}

bool CWireDiscovery::Probe(const std::vector<Target> &targets, uint16_t type, uint16_t doneType,
    const std::vector<uint8_t> &payload, int waitMs, const std::function<void(const std::vector<uint8_t> &)> &entry)
{
    UdpSocket socket;
    if (socket.fd < 0 || targets.empty()) {
        return false;
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        CWireSocket::SendDatagram(socket.fd, targets[i].first, targets[i].second,
            Datagram(type, static_cast<uint32_t>(i + 1), payload, waitMs));
    }
    // A set, so a target that repeats its doneType answer counts once.
    std::set<uint32_t> done;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    wire::WireHeader header;
    std::vector<uint8_t> answer;
    while (done.size() < targets.size() && NextAnswer(socket.fd, deadline, header, answer)) {
        // Requests were numbered from 1, so with three targets only 1 to 3 can belong to this
        // probe.
        if (header.seq == 0 || header.seq > targets.size()) {
            continue;
        }
        if (header.type == doneType) {
            done.insert(header.seq);
        } else if (header.type == type) {
            entry(answer);
        }
    }
    // Reached on a timeout as well, so true does not mean that anyone answered.
    return true;
}
