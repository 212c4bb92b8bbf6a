/*
 * Manages a cloud account's device list and asks for updates, over a service reached on loopback
 * addresses. Init stores the target, which the other calls copy under a mutex. Each operation then
 * opens a connection of its own: a hello fetches a nonce, account operations log in with a proof
 * made from it, the request follows, and the socket closes with its Link. Results above 0 are
 * success or a count, and lower ones are passed back to the caller as they are, except that an
 * empty device list also gives 0.
 */
#include "CNimbrelClient.h"

#include "CWireCloud.h"
#include "CWireFrame.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "WireProtocol.h"

#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t kCloudProtocolVersion = 1;

// A fixed field's text: up to its first NUL, at most `size` bytes.
std::string FieldText(const char *field, size_t size)
{
    // The size bounds the scan because a field filled to its last byte has no NUL.
    size_t length = 0;
    while (length < size && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

// Fills a fixed field with at most size - 1 bytes of the text, never half a
// UTF-8 character, and zeros to its end. False when the text had to be cut.
bool PutField(char *field, size_t size, const std::string &text)
{
    size_t length = text.size() < size ? text.size() : size - 1;
    const bool whole = length == text.size();
    // text[length] is the first byte left out; while it is a UTF-8 continuation byte the cut lies
    // inside a character, so it moves back. With size 4, the bytes 61 62 C3 A9 start at length 3,
    // step back to 2 and store "ab". A text that fits skips the loop.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), length);
    return whole;
}

int64_t NowMs()
{
    // The steady clock does not jump when the system time is set, so a deadline built on it keeps
    // its length.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CNimbrelClient::Link::~Link()
{
    // The Link owns its socket, so every early return of the operations below closes the
    // connection; a negative fd means none was opened.
    if (fd >= 0) {
        CWireSocket::Close(fd);
    }
}

CNimbrelClient &CNimbrelClient::Instance()
{
    static CNimbrelClient client;
    return client;
}

CNimbrelClient::Target CNimbrelClient::CurrentTarget() const
{
    // Returns a copy, so an operation under way keeps one consistent target even if Init replaces
    // it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_target;
}

int CNimbrelClient::Init(const char *server, int port, int timeoutMs)
{
    if (!server || !*server) {
        return NIMBREL_ERR_PARAM;
    }
    std::string host = server;
    uint16_t servicePort = 0;
    if (host.find(':') != std::string::npos) {
        if (!CWireSocket::SplitHostPort(server, host, servicePort)) {
            return NIMBREL_ERR_PARAM;
        }
    } else if (port > 0 && port <= 65535) {
        servicePort = static_cast<uint16_t>(port);
    } else {
        return NIMBREL_ERR_PARAM;
    }
    Target target;
    // Anything outside 127.0.0.0/8 is never reached: no such server here.
    if (!CWireSocket::ResolveLoopback(host, target.address)) {
        return NIMBREL_ERR_CONNECT;
    }
    target.set = true;
    target.port = servicePort;
    target.timeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the trial connection below, so a service that is down now makes Init fail
        // but later calls still try this target. The failures above leave the previous target in
        // place.
        m_target = target;
    }
    // This link just tests the service: it goes through the hello and closes on return.
    Link link;
    return Open(target, link);
}

int CNimbrelClient::Open(const Target &target, Link &link)
{
    if (!target.set) {
        return NIMBREL_ERR_NOT_INIT;
    }
    // Kept on the link because each Request takes its send and answer waits from it.
    link.timeoutMs = target.timeoutMs;
    link.fd = CWireSocket::ConnectTcp(target.address, target.port, target.timeoutMs);
    if (link.fd < 0) {
        return NIMBREL_ERR_CONNECT;
    }
    std::vector<uint8_t> answer;
    const int result = Request(link, wire::MsgCloudHello, CWireWriter().PutU32(kCloudProtocolVersion).Take(), answer);
    if (result <= 0) {
        return result;
    }
    CWireReader reader(answer);
    // The log-in proof and the seal key are both computed from this nonce, so a wrong size ends
    // the exchange here.
    if (!reader.GetBytes(link.nonce) || link.nonce.size() != wire::kNonceSize) {
        return NIMBREL_ERR_PROTOCOL;
    }
    return NIMBREL_OK;
}

int CNimbrelClient::LogIn(Link &link, const std::string &account, const std::string &password)
{
    // The password itself is not sent: the proof is derived from it with the link's nonce and the
    // account name.
    const std::vector<uint8_t> proof = CWireCloud::LoginProof(password, link.nonce, account);
    std::vector<uint8_t> answer;
    const int result = Request(
        link, wire::MsgCloudLogin, CWireWriter().PutText(account).PutBytes(proof.data(), proof.size()).Take(), answer);
    if (result > 0) {
        // Derived after the service accepted the proof; device credentials are sealed and opened
        // with it, so those steps need a successful log-in on the same link.
        link.sealKey = CWireCloud::SealKey(password, link.nonce, account);
    }
    return result;
}

int CNimbrelClient::OpenAccount(Link &link, const char *account, const char *password) const
{
    if (!account || !password) {
        return NIMBREL_ERR_PARAM;
    }
    const int opened = Open(CurrentTarget(), link);
    if (opened <= 0) {
        return opened;
    }
    return LogIn(link, account, password);
}

// Sends one frame and waits for its answer, returning the number at the front of it, or a
// NIMBREL_ERR_* number when the exchange fails. The bytes after that number go to `answer`, which
// stays unchanged on a failed exchange.
int CNimbrelClient::Request(
    Link &link, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = ++link.seq;
    header.wait = static_cast<uint32_t>(link.timeoutMs);
    if (!CWireSocket::SendFrame(link.fd, header, payload, link.timeoutMs)) {
        return NIMBREL_ERR_CONNECT;
    }
    // One deadline covers the whole wait, so unrelated frames or bytes that trickle in do not
    // extend it.
    const int64_t deadline = NowMs() + link.timeoutMs;
    for (;;) {
        wire::WireHeader in;
        std::vector<uint8_t> body;
        // The inbox is tried before the socket, as an earlier read may already have brought in a
        // complete frame.
        const CWireFrame::ParseResult parsed = link.inbox.Next(in, body);
        if (parsed == CWireFrame::ParseBad) {
            return NIMBREL_ERR_PROTOCOL;
        }
        if (parsed == CWireFrame::ParseFrame) {
            // Frames of another type, without the answer flag or with another sequence number are
            // dropped, so a stray answer is not taken for this one.
            if (in.type != type || !(in.flags & wire::FlagAnswer) || in.seq != header.seq) {
                continue;
            }
            CWireReader reader(body);
            int32_t result = 0;
            if (!reader.GetI32(result)) {
                return NIMBREL_ERR_PROTOCOL;
            }
            answer.assign(body.begin() + 4, body.end());
            return result;
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            return NIMBREL_ERR_TIMEOUT;
        }
        // A read of 0 is no failure here: the loop goes round and the deadline decides.
        const int read = CWireSocket::ReadSome(link.fd, link.inbox, static_cast<int>(left));
        if (read < 0) {
            return NIMBREL_ERR_CONNECT;
        }
    }
}

int CNimbrelClient::ListDevices(void *buffer, const char *account, const char *password)
{
    if (!buffer) {
        return NIMBREL_ERR_PARAM;
    }
    Link link;
    const int opened = OpenAccount(link, account, password);
    if (opened <= 0) {
        return opened;
    }
    std::vector<uint8_t> answer;
    const int count = Request(link, wire::MsgCloudDeviceList, std::vector<uint8_t>(), answer);
    if (count < 0) {
        return count;
    }
    CWireReader reader(answer);
    auto *entries = static_cast<ZelkCloudDeviceEntry *>(buffer);
    int written = 0;
    // The buffer must have room for NIMBREL_MAX_DEVICES entries, since no size is passed in;
    // devices beyond that number are left out.
    for (int i = 0; i < count && written < NIMBREL_MAX_DEVICES; ++i) {
        std::string serial, name, user, devicePassword;
        std::vector<uint8_t> sealed;
        // The records follow one another without an index, so one that cannot be read makes the
        // rest unreadable too and ends the call.
        if (!reader.GetText(serial) || !reader.GetText(name) || !reader.GetBytes(sealed)) {
            return NIMBREL_ERR_PROTOCOL;
        }
        // Ties the sealed credentials to their place and device: index 2 with serial "A1" gives
        // "list:2:A1". It has to match the text used for sealing.
        const std::string context = "list:" + std::to_string(i) + ":" + serial;
        if (!CWireCloud::OpenCredentials(link.sealKey, context, sealed, user, devicePassword)) {
            return NIMBREL_ERR_PROTOCOL;
        }
        ZelkCloudDeviceEntry entry;
        // A serial that does not fit would name another device.
        if (!PutField(entry.SerialNo, sizeof(entry.SerialNo), serial)) {
            return NIMBREL_ERR_PROTOCOL;
        }
        // A name or credential that is too long is stored cut, unlike the serial, and the result
        // is not checked.
        PutField(entry.DevName, sizeof(entry.DevName), name);
        PutField(entry.UserName, sizeof(entry.UserName), user);
        PutField(entry.Password, sizeof(entry.Password), devicePassword);
        entries[written++] = entry;
    }
    return written;
}

int CNimbrelClient::DeviceRequest(uint16_t type, const std::string &serial, const std::vector<std::string> &texts,
    const std::string &user, const std::string &devicePassword, const char *account, const char *password) const
{
    if (serial.empty()) {
        return NIMBREL_ERR_PARAM;
    }
    Link link;
    const int opened = OpenAccount(link, account, password);
    if (opened <= 0) {
        return opened;
    }
    // The prefix keeps credentials sealed for adding a device distinct from those for changing
    // one; any type other than add gets "change:".
    const std::string context = (type == wire::MsgCloudAddDevice ? "add:" : "change:") + serial;
    const std::vector<uint8_t> sealed = CWireCloud::SealCredentials(link.sealKey, context, user, devicePassword);
    CWireWriter request;
    request.PutText(serial);
    // The order is fixed: serial, the texts as the caller lists them, then the sealed credentials.
    for (const std::string &text : texts) {
        request.PutText(text);
    }
    request.PutBytes(sealed.data(), sealed.size());
    std::vector<uint8_t> answer;
    return Request(link, type, request.Take(), answer);
}

int CNimbrelClient::AddDevice(const ZelkCloudAddRecord &record, const char *account, const char *password)
{
    return DeviceRequest(wire::MsgCloudAddDevice, FieldText(record.SerialNo, sizeof(record.SerialNo)),
        { FieldText(record.DevName, sizeof(record.DevName)), FieldText(record.Address, sizeof(record.Address)),
            FieldText(record.Port, sizeof(record.Port)) },
        FieldText(record.UserName, sizeof(record.UserName)), FieldText(record.Password, sizeof(record.Password)),
        account, password);
}

int CNimbrelClient::ChangeDevice(const ZelkCloudDeviceEntry *entry, const char *account, const char *password)
{
    if (!entry) {
        return NIMBREL_ERR_PARAM;
    }
    // A change sends the name as its single extra text, so address and port are not part of it.
    return DeviceRequest(wire::MsgCloudChangeDevice, FieldText(entry->SerialNo, sizeof(entry->SerialNo)),
        { FieldText(entry->DevName, sizeof(entry->DevName)) }, FieldText(entry->UserName, sizeof(entry->UserName)),
        FieldText(entry->Password, sizeof(entry->Password)), account, password);
}

int CNimbrelClient::DeleteDevice(const char *serial, const char *account, const char *password)
{
    if (!serial || !*serial) {
        return NIMBREL_ERR_PARAM;
    }
    Link link;
    const int opened = OpenAccount(link, account, password);
    if (opened <= 0) {
        return opened;
    }
    std::vector<uint8_t> answer;
    return Request(link, wire::MsgCloudDeleteDevice, CWireWriter().PutText(serial).Take(), answer);
}

int CNimbrelClient::TestUpdate(ZelkCloudUpdateResult *result, const ZelkCloudUpdateQuery *query)
{
    if (!result || !query) {
        return NIMBREL_ERR_PARAM;
    }
    Link link;
    // No account is involved: the hello alone is enough for this request.
    const int opened = Open(CurrentTarget(), link);
    if (opened <= 0) {
        return opened;
    }
    CWireWriter request;
    // result is read as well as written: the caller puts a version text in result->Version
    // beforehand, and it is sent before the answer replaces it.
    request.PutText(FieldText(query->Product, sizeof(query->Product)))
        .PutText(FieldText(query->Build, sizeof(query->Build)))
        .PutText(FieldText(result->Version, sizeof(result->Version)));
    std::vector<uint8_t> answer;
    const int asked = Request(link, wire::MsgCloudTestUpdate, request.Take(), answer);
    if (asked <= 0) {
        return asked;
    }
    CWireReader reader(answer);
    int32_t status = 0;
    std::string version, info, detail;
    // All fields are read before the first is stored, so a malformed answer leaves the caller's
    // record as it was.
    if (!reader.GetI32(status) || !reader.GetText(version) || !reader.GetText(info) || !reader.GetText(detail)) {
        return NIMBREL_ERR_PROTOCOL;
    }
    result->Status = status;
    PutField(result->Version, sizeof(result->Version), version);
    PutField(result->Info, sizeof(result->Info), info);
    PutField(result->Detail, sizeof(result->Detail), detail);
    return NIMBREL_OK;
}
