#include "CPelvaneStream.h"

#include "CPrivateFrameHead.h"
#include "platform/CLogRedaction.h"

#include <QDateTime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

std::string PercentEncode(const std::string &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Start of the host part (after "scheme://"), or npos.
size_t HostStart(const std::string &uri)
{
    const size_t scheme = uri.find("://");
    return scheme == std::string::npos ? std::string::npos : scheme + 3;
}

// The whitelist that lets nothing open at all.
const char kNoProtocols[] = "none";

// An address split the way libavformat splits it: the authority ends at the
// first '/', '?' or '#', and user info at its last '@'.
struct StreamAddress
{
    std::string scheme; // lower case
    std::string host; // without brackets
    bool bracketed = false;
    std::string port; // empty: the scheme's own
    std::string rest; // path, query and fragment
};

bool IsHostChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool Split(const std::string &uri, StreamAddress &out)
{
    for (const char c : uri) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') {
            return false; // blanks, line breaks and the like have no place in an address
        }
    }
    const size_t host = HostStart(uri);
    if (host == std::string::npos) {
        return false;
    }
    out.scheme = uri.substr(0, host - 3);
    for (char &c : out.scheme) {
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    if (out.scheme != "rtsp" && out.scheme != "rtsps") {
        return false;
    }
    const size_t end = std::min(uri.find_first_of("/?#", host), uri.size());
    out.rest = uri.substr(end);
    std::string authority = uri.substr(host, end - host);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    size_t portStart = std::string::npos;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            return false;
        }
        out.bracketed = true;
        out.host = authority.substr(1, close - 1);
        in6_addr ignored;
        if (inet_pton(AF_INET6, out.host.c_str(), &ignored) != 1) {
            return false;
        }
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                return false;
            }
            portStart = close + 2;
        }
    } else {
        const size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        for (const char c : out.host) {
            if (!IsHostChar(c)) {
                return false;
            }
        }
        if (colon != std::string::npos) {
            portStart = colon + 1;
        }
    }
    if (out.host.empty()) {
        return false;
    }
    if (portStart != std::string::npos) {
        out.port = authority.substr(portStart);
        if (out.port.empty() || out.port.size() > 5) {
            return false;
        }
        for (const char c : out.port) {
            if (!isdigit(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        const int port = std::stoi(out.port);
        if (port < 1 || port > 65535) {
            return false;
        }
    }
    return true;
}

// Whether two hosts are the same: addresses by value, names in any case.
bool SameHost(const std::string &a, const std::string &b)
{
    in_addr a4;
    in_addr b4;
    const bool aIs4 = inet_pton(AF_INET, a.c_str(), &a4) == 1;
    const bool bIs4 = inet_pton(AF_INET, b.c_str(), &b4) == 1;
    if (aIs4 || bIs4) {
        return aIs4 && bIs4 && a4.s_addr == b4.s_addr;
    }
    in6_addr a6;
    in6_addr b6;
    const bool aIs6 = inet_pton(AF_INET6, a.c_str(), &a6) == 1;
    const bool bIs6 = inet_pton(AF_INET6, b.c_str(), &b6) == 1;
    if (aIs6 || bIs6) {
        return aIs6 && bIs6 && memcmp(&a6, &b6, sizeof(a6)) == 0;
    }
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool OnDeviceHost(const StreamAddress &address, const std::vector<std::string> &deviceHosts)
{
    for (const std::string &host : deviceHosts) {
        if (SameHost(address.host, host)) {
            return true;
        }
    }
    return false;
}

// The host libavformat connects to for an address: av_url_split's reading,
// whatever the scheme and however many slashes follow it.
std::string UrlHost(const std::string &address)
{
    char scheme[64];
    char userInfo[256];
    char host[1024];
    char path[8];
    int port = -1;
    av_url_split(scheme, sizeof(scheme), userInfo, sizeof(userInfo), host, sizeof(host), &port, path, sizeof(path),
        address.c_str());
    return host;
}

// A log line of libavformat as it is printed, at any length: lines of the
// answers it traces run up to its own limit of 4096 bytes.
std::string Formatted(const char *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int length = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0) {
        return std::string();
    }
    if (static_cast<size_t>(length) < sizeof(small)) {
        return std::string(small, static_cast<size_t>(length));
    }
    std::string line(static_cast<size_t>(length) + 1, '\0');
    va_copy(copy, args);
    vsnprintf(&line[0], line.size(), format, copy);
    va_end(copy);
    line.pop_back();
    return line;
}

// Probes whether our filter is libavformat's log callback (a host may have
// installed its own since): the probe line is seen by the filter alone.
AVClass ProbeClass()
{
    AVClass kind {};
    kind.class_name = "Pelvane";
    kind.item_name = av_default_item_name;
    kind.version = LIBAVUTIL_VERSION_INT;
    return kind;
}
const AVClass kProbeClass = ProbeClass();
struct Probe
{
    const AVClass *kind;
};
Probe g_probe { &kProbeClass };
thread_local bool t_probeSeen = false;

// Forwards a finished line to libavformat's own output.
void Forward(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    av_log_default_callback(nullptr, level, format, args);
    va_end(args);
}

// Whether libavformat's error says what the device answered (a status line
// of its own, or a refused connection) rather than that it said nothing.
bool AnsweredError(int rc)
{
    return rc == AVERROR_HTTP_BAD_REQUEST || rc == AVERROR_HTTP_UNAUTHORIZED || rc == AVERROR_HTTP_FORBIDDEN
        || rc == AVERROR_HTTP_NOT_FOUND || rc == AVERROR_HTTP_OTHER_4XX || rc == AVERROR_HTTP_SERVER_ERROR
        || rc == AVERROR(ECONNREFUSED);
}

// libavformat hands out what each RTP packet carries as it comes (its own
// parser would hold every picture until the next one begins), and it does
// not pass on the RTP marker of a picture's last packet: a picture is
// complete when the next one begins, or when the stream stays quiet this
// long after its data (a picture's packets come together).
constexpr auto kPictureQuiet = std::chrono::milliseconds(300);
// A stream that brings no video this long is silent and ends. A camera set
// to a low rate for a thin link sends a picture every 4 or 5 s.
constexpr auto kSilence = std::chrono::milliseconds(6000);
// The pts of a picture without one.
constexpr int64_t kNoPts = AV_NOPTS_VALUE;

// Where the NAL unit an Annex B chunk begins with starts (its header), or
// npos when the chunk goes on with a unit begun in the one before.
size_t LeadingNal(const uint8_t *data, size_t size)
{
    if (size > 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) {
        return 3;
    }
    if (size > 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) {
        return 4;
    }
    return std::string::npos;
}

// Whether a NAL unit can only begin a new picture: an access unit
// delimiter, parameter sets, SEI, or the first slice of a picture.
bool BeginsPicture(const uint8_t *nal, size_t size)
{
    const int type = nal[0] & 0x1F;
    if (type == 6 || type == 7 || type == 8 || type == 9) {
        return true;
    }
    // first_mb_in_slice, ue(v), is 0 when its first bit is set.
    return (type == 1 || type == 5) && size > 1 && (nal[1] & 0x80) != 0;
}

// Whether a chunk holds the start of a slice (a picture's coded data).
bool HoldsSlice(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const int type = data[i + 3] & 0x1F;
            if (type >= 1 && type <= 5) {
                return true;
            }
            i += 2;
        }
    }
    return false;
}

// The stream being opened on this thread, for the log lines of libavformat's
// inner connections (the HTTP tunnel), which name no stream of ours.
thread_local CPelvaneStream *t_opening = nullptr;

bool IsUrlContext(void *context)
{
    const AVClass *kind = context ? *static_cast<const AVClass *const *>(context) : nullptr;
    return kind && kind->class_name && strcmp(kind->class_name, "URLContext") == 0;
}

// The value of a header line "Name: value" (name in any case), or npos.
size_t HeaderValue(const std::string &line, const char *name)
{
    const size_t length = strlen(name);
    if (line.size() <= length || strncasecmp(line.c_str(), name, length) != 0 || line[length] != ':') {
        return std::string::npos;
    }
    return line.find_first_not_of(" \t", length + 1);
}

} // namespace

const char *CPelvaneStream::TransportName(int transport)
{
    switch (transport) {
    case TransportUdp:
        return "udp";
    case TransportHttp:
        return "http";
    default:
        return "tcp";
    }
}

const char *CPelvaneStream::TransportProtocols(int transport)
{
    // The RTSP connection is TCP (TLS over it for rtsps); RTP over UDP comes
    // through the RTP protocol on UDP sockets; the tunnel is HTTP over TCP.
    switch (transport) {
    case TransportUdp:
        return "tcp,tls,udp,rtp";
    case TransportHttp:
        return "http,tcp";
    default:
        return "tcp,tls";
    }
}

CPelvaneStream::CPelvaneStream(int handle, const Settings &settings, Pelvane_DataCallBack callback, intptr_t user)
    : m_handle(handle)
    , m_settings(settings)
    , m_callback(callback)
    , m_user(user)
{ }

CPelvaneStream::~CPelvaneStream()
{
    if (m_thread.joinable()) {
        m_thread.detach(); // only when the last owner is the thread itself
    }
    avformat_close_input(&m_format);
    av_parser_close(m_parser);
    avcodec_free_context(&m_parserCodec);
}

std::string CPelvaneStream::SafeAddress(const std::string &uri, const std::vector<std::string> &deviceHosts,
    const std::string &user, const std::string &password)
{
    StreamAddress address;
    if (!Split(uri, address) || !OnDeviceHost(address, deviceHosts)) {
        return std::string();
    }
    std::string safe = address.scheme + "://";
    if (!user.empty()) {
        safe += PercentEncode(user) + ':' + PercentEncode(password) + '@';
    }
    safe += address.bracketed ? '[' + address.host + ']' : address.host;
    if (!address.port.empty()) {
        safe += ':' + address.port;
    }
    return safe + address.rest;
}

bool CPelvaneStream::IsKeyUnit(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if ((data[i + 3] & 0x1F) == 5) {
                return true;
            }
            i += 2;
        }
    }
    return false;
}

int CPelvaneStream::Interrupt(void *opaque)
{
    // A refused redirect or RTP source ends whatever libavformat is doing,
    // before it plays towards the other host.
    auto *self = static_cast<CPelvaneStream *>(opaque);
    if (self->m_stop.load() || self->m_redirectRefused.load()) {
        return 1;
    }
    // The RTSP demuxer makes a redirect's Location the context's url and
    // goes there with our user and password: libavformat asks here before it
    // sends a byte, whichever log callback the host has installed.
    const AVFormatContext *format = self->m_format;
    if (format && format->url && self->m_followed != format->url) {
        if (!self->ReachesDevice(format->url)) {
            self->m_redirectRefused.store(true);
            return 1;
        }
        self->m_followed = format->url;
    }
    // While a read waits for the device: the picture gathered so far is
    // complete once the stream stays quiet after it, and the stream ends
    // once it has brought no video for the whole silence.
    if (self->m_reading) {
        const auto quiet = std::chrono::steady_clock::now() - self->m_lastData;
        if (quiet >= kSilence) {
            self->m_silent = true;
            return 1;
        }
        if (self->m_pictureHasSlice && quiet >= kPictureQuiet) {
            self->HandOutPicture(true);
        }
        return self->m_stop.load() ? 1 : 0;
    }
    return 0;
}

bool CPelvaneStream::ReachesDevice(const std::string &address) const
{
    const std::string host = UrlHost(address);
    for (const std::string &own : m_settings.deviceHosts) {
        if (SameHost(host, own)) {
            return true;
        }
    }
    return false;
}

bool CPelvaneStream::LogFilterActive()
{
    t_probeSeen = false;
    av_log(&g_probe, AV_LOG_TRACE, "log filter check\n");
    return t_probeSeen;
}

bool CPelvaneStream::SentElsewhere(const std::string &line) const
{
    // libavformat traces each line of the answers it reads: "header='...'"
    // of HTTP, "line='...'" of RTSP.
    const size_t open = line.find('\'');
    const size_t close = line.rfind('\'');
    if (open == std::string::npos || close <= open) {
        return false;
    }
    const std::string content = line.substr(open + 1, close - open - 1);
    size_t at = HeaderValue(content, "Location");
    if (at != std::string::npos) {
        // Read as libavformat resolves it: with a scheme (however many
        // slashes follow) or an authority ("//") the Location names its own
        // host; anything else stays on the host it came from.
        const std::string location = content.substr(at);
        const size_t delimiter = location.find_first_of(":/?#");
        if (delimiter != std::string::npos && location[delimiter] == ':') {
            return !ReachesDevice(location);
        }
        if (location.rfind("//", 0) == 0) {
            return !ReachesDevice("http:" + location);
        }
        return false;
    }
    at = HeaderValue(content, "Transport");
    if (at != std::string::npos) {
        const size_t source = content.find("source=", at);
        if (source == std::string::npos) {
            return false;
        }
        const size_t end = std::min(content.find_first_of(";,", source), content.size());
        std::string host = content.substr(source + 7, end - source - 7);
        if (host.find(':') != std::string::npos) {
            host = '[' + host + ']'; // an IPv6 address
        }
        return SafeAddress("rtsp://" + host + "/", m_settings.deviceHosts, std::string(), std::string()).empty();
    }
    return false;
}

void CPelvaneStream::Log(void *context, int level, const char *format, va_list args)
{
    if (context == &g_probe) {
        t_probeSeen = true;
        return;
    }
    // The HTTP tunnel's connection of a stream being opened on this thread:
    // a redirect elsewhere ends it before it connects there.
    if (t_opening && IsUrlContext(context)) {
        if (strncmp(format, "header=", 7) == 0 && t_opening->SentElsewhere(Formatted(format, args))
            && !t_opening->m_redirectRefused.exchange(true)) {
            av_opt_set(context, "protocol_whitelist", kNoProtocols, 0);
        }
        if (level > AV_LOG_INFO || level > av_log_get_level()) {
            return;
        }
        char line[1024];
        int prefix = 1;
        av_log_format_line2(context, level, format, args, line, sizeof(line), &prefix);
        t_opening->KeepOpeningLine(level, CLogRedaction::Line(line));
        return;
    }
    // Otherwise only lines about our streams are touched: a context of the
    // format class whose interrupt callback is ours.
    const AVClass *kind = context ? *static_cast<const AVClass *const *>(context) : nullptr;
    auto *ours = kind == avformat_get_class() ? static_cast<AVFormatContext *>(context) : nullptr;
    if (!ours || ours->interrupt_callback.callback != &CPelvaneStream::Interrupt) {
        av_log_default_callback(context, level, format, args);
        return;
    }
    auto *self = static_cast<CPelvaneStream *>(ours->interrupt_callback.opaque);
    // An RTP source on another host (UDP) is not taken.
    if (level == AV_LOG_TRACE && strncmp(format, "line=", 5) == 0 && self->SentElsewhere(Formatted(format, args))
        && !self->m_redirectRefused.exchange(true)) {
        av_opt_set(ours, "protocol_whitelist", kNoProtocols, 0);
    }
    // The RTSP demuxer announces a redirect between taking the new address
    // and connecting to it: refused here, it does not even connect (the
    // interrupt callback would stop it before it sent anything).
    if (ours->url && self->m_address != ours->url && !self->ReachesDevice(ours->url)
        && !self->m_redirectRefused.exchange(true)) {
        av_opt_set(ours, "protocol_whitelist", kNoProtocols, 0);
    }
    // Beyond notices the demuxer logs its requests and answers, with their
    // authorization lines.
    if (level > AV_LOG_INFO || level > av_log_get_level()) {
        return;
    }
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof(line), &prefix);
    if (t_opening == self) {
        self->KeepOpeningLine(level, CLogRedaction::Line(line));
        return;
    }
    Forward(level, "%s", CLogRedaction::Line(line).c_str());
}

void CPelvaneStream::KeepOpeningLine(int level, const std::string &line)
{
    // Bounded: a device could talk for long before it fails.
    if (m_openingLines.size() < 64) {
        m_openingLines.emplace_back(level, line);
    }
}

void CPelvaneStream::EndOpeningLog(int rc, const std::string &transports)
{
    std::vector<std::pair<int, std::string>> lines;
    lines.swap(m_openingLines);
    if (rc == PELVANE_OK) {
        // Opened: libavformat's lines go out as they would have.
        for (const auto &line : lines) {
            Forward(line.first, "%s", line.second.c_str());
        }
        return;
    }
    // Failed: one line for the whole try, with the last thing the device or
    // the connection said.
    std::string cause;
    for (auto it = lines.rbegin(); it != lines.rend() && cause.empty(); ++it) {
        if (it->first <= AV_LOG_WARNING) {
            cause = it->second;
        }
    }
    while (!cause.empty() && (cause.back() == '\n' || cause.back() == '\r')) {
        cause.pop_back();
    }
    const char *what = rc == PELVANE_ERR_TIMEOUT ? "no answer"
        : rc == PELVANE_ERR_OFFLINE              ? "connection refused"
        : rc == PELVANE_ERR_PASSWORD             ? "user and password refused"
        : rc == PELVANE_ERR_STREAM               ? "it could not be read"
                                                 : "the device refused it";
    qWarning("Pelvane: stream %d (%s) not opened, %s%s%s%s", m_handle, m_settings.label.c_str(), what,
        transports.empty() ? "" : (" (RTP over " + transports + ")").c_str(), cause.empty() ? "" : ": ", cause.c_str());
}

int CPelvaneStream::Open(int transport)
{
    const AVInputFormat *rtsp = av_find_input_format("rtsp");
    m_format = rtsp ? avformat_alloc_context() : nullptr;
    if (!m_format) {
        return PELVANE_ERR_STREAM;
    }
    m_format->interrupt_callback.callback = &CPelvaneStream::Interrupt;
    m_format->interrupt_callback.opaque = this;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", TransportProtocols(transport), 0);
    av_dict_set(&options, "format_whitelist", "rtsp", 0);
    av_dict_set(&options, "rtsp_transport", TransportName(transport), 0);
    av_dict_set_int(&options, "timeout", static_cast<int64_t>(m_settings.waitMs) * 1000, 0);
    // Each RTP packet's video as it comes: the pictures are gathered here.
    av_dict_set(&options, "fflags", "nobuffer+noparse+nofillin", 0);
    t_opening = this;
    const auto begun = std::chrono::steady_clock::now();
    const int rc = avformat_open_input(&m_format, m_address.c_str(), rtsp, &options);
    const auto waited = std::chrono::steady_clock::now() - begun;
    t_opening = nullptr;
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        if (m_redirectRefused.load()) {
            qWarning("Pelvane: stream %d refused: its device sent it to another host", m_handle);
            return PELVANE_ERR_STREAM_REFUSED;
        }
        // A server that takes the connection and leaves a request unanswered
        // ends the read by the socket's time-out, which libavformat tells
        // as whatever the request's caller makes of an empty answer (an I/O
        // error, invalid data for OPTIONS, -1 for DESCRIBE): an opening that
        // failed after the whole wait without an answer of the device was
        // silence, and another transport would meet the same.
        if (rc == AVERROR(ETIMEDOUT)
            || (!AnsweredError(rc) && waited >= std::chrono::milliseconds(m_settings.waitMs) * 9 / 10)) {
            return PELVANE_ERR_TIMEOUT;
        }
        // What the device answered holds for every transport: 403, 404 and
        // the server errors (a 461 for the transport alone goes on).
        return rc == AVERROR_HTTP_UNAUTHORIZED ? PELVANE_ERR_PASSWORD
            : rc == AVERROR(ECONNREFUSED)      ? PELVANE_ERR_OFFLINE
            : rc == AVERROR_HTTP_FORBIDDEN     ? PELVANE_ERR_NO_RIGHT
            : rc == AVERROR_HTTP_NOT_FOUND     ? PELVANE_ERR_NO_CHANNEL
            : rc == AVERROR_HTTP_SERVER_ERROR  ? PELVANE_ERR_FAILED
                                               : PELVANE_ERR_STREAM;
    }
    if (m_redirectRefused.load()) {
        avformat_close_input(&m_format);
        qWarning("Pelvane: stream %d refused: its device sent it to another host", m_handle);
        return PELVANE_ERR_STREAM_REFUSED;
    }
    if (transport != TransportTcp && !LogFilterActive()) {
        // The host took libavformat's log while we opened: what it showed
        // went unwatched.
        avformat_close_input(&m_format);
        qWarning("Pelvane: stream %d refused: RTP over %s was opened unwatched", m_handle, TransportName(transport));
        return PELVANE_ERR_STREAM_REFUSED;
    }
    return PELVANE_OK;
}

int CPelvaneStream::Start()
{
    m_address = SafeAddress(m_settings.uri, m_settings.deviceHosts, m_settings.user, m_settings.password);
    m_followed = m_address;
    if (m_address.empty()) {
        qWarning("Pelvane: stream address %s refused: only RTSP on the device's own host is opened",
            CLogRedaction::Address(m_settings.uri).c_str());
        return PELVANE_ERR_STREAM_REFUSED;
    }
    static std::once_flag logFilter;
    std::call_once(logFilter, [] { av_log_set_callback(&CPelvaneStream::Log); });
    // The transport that worked last time first, then the others in order;
    // over TLS (rtsps) RTP comes interleaved only.
    std::vector<int> order { m_settings.transport >= 0 && m_settings.transport < TransportCount ? m_settings.transport
                                                                                                : TransportTcp };
    for (int transport = TransportTcp; transport < TransportCount; ++transport) {
        if (transport != order.front()) {
            order.push_back(transport);
        }
    }
    if (m_address.rfind("rtsps:", 0) == 0) {
        order = { TransportTcp };
    } else if (!LogFilterActive()) {
        // The HTTP tunnel's redirects and RTP sources over UDP show only in
        // libavformat's log, and the host has installed its own callback.
        qWarning("Pelvane: stream %d: RTP interleaved only, libavformat's log is not ours to watch the other "
                 "transports",
            m_handle);
        order = { TransportTcp };
    }
    int rc = PELVANE_ERR_STREAM;
    // A try leaves one line, whatever transports it went through.
    std::string tried;
    int attempts = 0;
    for (const int transport : order) {
        ++attempts;
        tried += std::string(tried.empty() ? "" : ", ") + TransportName(transport);
        rc = Open(transport);
        if (rc == PELVANE_OK) {
            m_transport = transport;
            break;
        }
        // Refusals, a wrong password, a device that does not answer,
        // refuses the connection or answers with an error fail the same
        // with every transport.
        if (m_stop.load() || rc == PELVANE_ERR_STREAM_REFUSED || rc == PELVANE_ERR_PASSWORD || rc == PELVANE_ERR_TIMEOUT
            || rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_NO_RIGHT || rc == PELVANE_ERR_NO_CHANNEL
            || rc == PELVANE_ERR_FAILED) {
            break;
        }
    }
    if (rc != PELVANE_ERR_STREAM_REFUSED) {
        EndOpeningLog(rc, attempts > 1 ? tried : std::string());
    }
    if (rc != PELVANE_OK) {
        return rc == PELVANE_ERR_OFFLINE ? PELVANE_ERR_STREAM : rc;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters *codec = m_format->streams[i]->codecpar;
        // The first H.264 track is the picture; further tracks are left.
        if (m_videoIndex < 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO && codec->codec_id == AV_CODEC_ID_H264) {
            m_videoIndex = static_cast<int>(i);
            if (codec->extradata && codec->extradata_size > 0) {
                m_parameterSets.assign(codec->extradata, codec->extradata + codec->extradata_size);
            }
            if (m_settings.width <= 0 && codec->width > 0) {
                m_settings.width = codec->width;
                m_settings.height = codec->height;
            }
        } else {
            m_format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    if (m_videoIndex < 0) {
        qWarning("Pelvane: stream %d (%s) not opened, it brings no H.264 video", m_handle, m_settings.label.c_str());
        return PELVANE_ERR_STREAM; // nothing to repack
    }
    m_width = m_settings.width;
    m_height = m_settings.height;
    // The thread may end (and look at itself) before the assignment is done.
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_thread = std::thread([this, self = shared_from_this()] { Run(self); });
    return PELVANE_OK;
}

void CPelvaneStream::ReadPictureSize(const uint8_t *data, size_t size)
{
    if (!m_parser) {
        m_parser = av_parser_init(AV_CODEC_ID_H264);
        m_parserCodec = avcodec_alloc_context3(nullptr);
        if (!m_parser || !m_parserCodec) {
            return;
        }
        m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    if (!m_parserCodec) {
        return;
    }
    // The parser takes the size from the SPS when it meets a slice: the
    // SDP's parameter sets go in front of the key frame.
    m_unit.assign(m_parameterSets.begin(), m_parameterSets.end());
    m_unit.insert(m_unit.end(), data, data + size);
    m_unit.resize(m_unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    uint8_t *out = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser, m_parserCodec, &out, &outSize, m_unit.data(),
        static_cast<int>(m_unit.size() - AV_INPUT_BUFFER_PADDING_SIZE), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (m_parser->width > 0 && m_parser->height > 0) {
        m_width = m_parser->width;
        m_height = m_parser->height;
    }
}

void CPelvaneStream::Stop()
{
    m_stop.store(true);
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
            return; // inside the callback: the loop ends after it
        }
        thread = std::move(m_thread);
    }
    {
        std::lock_guard<std::mutex> lock(m_deliverLock); // waits for a running callback
    }
    if (thread.joinable()) {
        thread.join();
    }
}

void CPelvaneStream::Deliver(const uint8_t *data, size_t size, bool key, int64_t stampMs)
{
    privateframe::FrameHead head;
    head.kind = key ? privateframe::KindKey : privateframe::KindVideo;
    head.length = static_cast<uint32_t>(size);
    head.encodeType = privateframe::EncodeH264;
    head.frameRate = m_settings.frameRate;
    head.width = m_width;
    head.height = m_height;
    const QDateTime now = QDateTime::currentDateTime().addMSecs(m_settings.clockOffsetMs);
    head.time.year = now.date().year();
    head.time.month = now.date().month();
    head.time.day = now.date().day();
    head.time.hour = now.time().hour();
    head.time.minute = now.time().minute();
    head.time.second = now.time().second();
    const bool addSets = key && !m_parameterSets.empty() && !(size > 4 && (data[4] & 0x1F) == 7)
        && !(size > 3 && data[2] == 1 && (data[3] & 0x1F) == 7);
    if (addSets) {
        head.length += static_cast<uint32_t>(m_parameterSets.size());
    }
    m_frame.resize(privateframe::kMaxHeadSize + head.length);
    const size_t headSize = CPrivateFrameHead::Write(head, m_frame.data());
    if (headSize == 0) {
        return;
    }
    size_t at = headSize;
    if (addSets) {
        memcpy(m_frame.data() + at, m_parameterSets.data(), m_parameterSets.size());
        at += m_parameterSets.size();
    }
    memcpy(m_frame.data() + at, data, size);
    at += size;

    Pelvane_FrameInfo info {};
    info.nType = PELVANE_FRAME_LIVE;
    info.nFrameType = key ? 0 : 1;
    info.nEncodeType = privateframe::EncodeH264;
    info.nWidth = m_width;
    info.nHeight = m_height;
    info.nFrameRate = m_settings.frameRate;
    info.nYear = head.time.year;
    info.nMonth = head.time.month;
    info.nDay = head.time.day;
    info.nHour = head.time.hour;
    info.nMinute = head.time.minute;
    info.nSecond = head.time.second;
    info.nStampMs = static_cast<uint32_t>(stampMs);

    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (!m_stop.load() && m_callback) {
        m_callback(m_handle, &info, m_frame.data(), static_cast<int>(at), m_user);
    }
}

void CPelvaneStream::DeliverEnd()
{
    Pelvane_FrameInfo info {};
    info.nType = PELVANE_FRAME_END;
    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (!m_stop.load() && m_callback) {
        qWarning("Pelvane: stream %d ended", m_handle);
        m_callback(m_handle, &info, nullptr, 0, m_user);
    }
}

void CPelvaneStream::Gather(const uint8_t *data, size_t size, int64_t pts)
{
    const size_t nal = LeadingNal(data, size);
    if (m_picture.empty()) {
        // What goes on with a picture handed out already (it stayed quiet
        // too long), or with a unit begun before the stream's start, cannot
        // be decoded: the stream goes on from its next key frame.
        const bool late = m_quietHanded
            && (nal == std::string::npos
                || (pts != kNoPts && pts == m_handedPts && !BeginsPicture(data + nal, size - nal)));
        if (late) {
            qDebug("Pelvane: stream %d: the rest of a picture handed out already is dropped", m_handle);
            m_keySeen = false;
        }
        if (late || nal == std::string::npos) {
            return;
        }
    } else if (m_pictureHasSlice && nal != std::string::npos
        && ((pts != kNoPts && m_picturePts != kNoPts && pts != m_picturePts)
            || BeginsPicture(data + nal, size - nal))) {
        HandOutPicture(false);
    }
    if (m_picture.empty()) {
        m_quietHanded = false;
        m_picturePts = pts;
        const AVRational base = m_format->streams[m_videoIndex]->time_base;
        m_pictureStampMs = pts == kNoPts ? 0 : av_rescale_q(pts, base, AVRational { 1, 1000 });
    }
    m_picture.insert(m_picture.end(), data, data + size);
    m_pictureHasSlice = m_pictureHasSlice || HoldsSlice(data, size);
}

void CPelvaneStream::HandOutPicture(bool quiet)
{
    if (m_pictureHasSlice) {
        const bool key = IsKeyUnit(m_picture.data(), m_picture.size());
        m_keySeen = m_keySeen || key;
        if (key) {
            ReadPictureSize(m_picture.data(), m_picture.size());
        }
        if (m_keySeen) {
            Deliver(m_picture.data(), m_picture.size(), key, m_pictureStampMs);
        }
    }
    m_handedPts = m_picturePts;
    m_quietHanded = quiet;
    m_picture.clear();
    m_pictureHasSlice = false;
}

void CPelvaneStream::Run(std::shared_ptr<CPelvaneStream> self)
{
    AVPacket *packet = av_packet_alloc();
    // A read ends when the connection ends, or by the socket's wait: a
    // stream sending a picture every few seconds is read on until it has
    // been silent for the whole silence.
    const auto socketWait = std::chrono::milliseconds(m_settings.waitMs) * 9 / 10;
    m_lastData = std::chrono::steady_clock::now();
    while (packet && !m_stop.load()) {
        const auto asked = std::chrono::steady_clock::now();
        m_reading = true;
        const int rc = av_read_frame(m_format, packet);
        m_reading = false;
        const auto now = std::chrono::steady_clock::now();
        if (rc < 0) {
            if (!m_silent && !m_stop.load() && now - asked >= socketWait && now - m_lastData < kSilence) {
                continue;
            }
            break;
        }
        if (packet->stream_index == m_videoIndex && packet->size > 0) {
            m_lastData = now;
            Gather(packet->data, static_cast<size_t>(packet->size), packet->pts);
        }
        av_packet_unref(packet);
    }
    if (m_silent) {
        qDebug("Pelvane: stream %d brought nothing for %d s", m_handle,
            static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kSilence).count()));
    }
    av_packet_free(&packet);
    DeliverEnd();
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_thread.joinable() && m_stop.load() && self.use_count() == 1) {
        m_thread.detach(); // stopped from the callback and released: we end alone
    }
}
