/*
 * Finds out whether a host answers one ICMP echo request within a time limit. Ping checks the
 * target, then tries PingDatagram, which sends the request through a datagram ICMP socket. Its
 * result steers the rest: 1 is an answer, 0 is none or a failure, and -1 means that such a socket
 * is not permitted or supported, so PingProgram runs the system's ping instead. Calls block the
 * calling thread, and calls share the counter that numbers the requests.
 */
#include "CPing.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

// Decimal dotted quad; "010" is ten, as the rest of the system reads it.
bool ParseIPv4(const QString &text, quint32 *out)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const int n = part.toInt();
        if (n > 255)
            return false;
        value = (value << 8) | static_cast<quint32>(n);
    }
    *out = value;
    return true;
}

bool IsIPv6Literal(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return false;
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool IsHostName(const QString &text)
{
    // One character, or up to 63 (1 + 61 + 1) with a letter or digit at both ends.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (text.isEmpty() || text.size() > 253)
        return false;
    QString name = text;
    // One final dot, the mark of a fully qualified name, is allowed. A second one leaves an empty
    // label, which the pattern refuses.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString &l : labels) {
        if (!label.match(l).hasMatch())
            return false;
    }
    // All-digit names are malformed IPv4 literals, not names.
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    return !digitsAndDots.match(name).hasMatch();
}

// The address in the form handed to the ping program (IPv4 in canonical decimal).
QString CanonicalTarget(const QString &address)
{
    quint32 v4 = 0;
    if (ParseIPv4(address, &v4))
        return QHostAddress(v4).toString();
    return address;
}

// The Internet checksum: the one's complement of the one's complement sum of big-endian 16-bit
// words, an odd last byte counting as a high half. Carries are folded back until none is left:
// 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF, and the result is 0.
uint16_t Checksum(const uint8_t *data, size_t len)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (len & 1)
        sum += static_cast<uint32_t>(data[len - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

bool Resolve(const QString &address, sockaddr_storage *out, socklen_t *len)
{
    std::memset(out, 0, sizeof(*out));
    quint32 v4 = 0;
    // Handled before getaddrinfo so that parts with leading zeros stay decimal here too.
    if (ParseIPv4(address, &v4)) {
        auto *sin = reinterpret_cast<sockaddr_in *>(out);
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = htonl(v4);
        *len = sizeof(sockaddr_in);
        return true;
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_family = AF_UNSPEC;
    // An IPv6 literal needs no name lookup, and this flag rules one out.
    if (IsIPv6Literal(address))
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo *result = nullptr;
    if (getaddrinfo(address.toUtf8().constData(), nullptr, &hints, &result) != 0 || !result)
        return false;
    // Only the first address found is tried.
    std::memcpy(out, result->ai_addr, result->ai_addrlen);
    *len = result->ai_addrlen;
    freeaddrinfo(result);
    return true;
}

} // namespace

bool CPing::IsValidTarget(const QString &address)
{
    if (address.isEmpty() || address.startsWith(QLatin1Char('-')))
        return false;
    quint32 v4 = 0;
    return ParseIPv4(address, &v4) || IsIPv6Literal(address) || IsHostName(address);
}

bool CPing::Ping(const QString &address, int timeoutMs)
{
    if (!IsValidTarget(address))
        return false;
    // With a limit of zero the reply loop would end before its first poll.
    if (timeoutMs < 1)
        timeoutMs = 1;
    const int datagram = PingDatagram(address, timeoutMs);
    if (datagram >= 0)
        return datagram == 1;
    return PingProgram(address, timeoutMs);
}

int CPing::PingDatagram(const QString &address, int timeoutMs)
{
    sockaddr_storage target;
    socklen_t targetLen = 0;
    if (!Resolve(address, &target, &targetLen))
        return 0;
    const bool v6 = target.ss_family == AF_INET6;
    // Linux lets permitted groups open this socket without root. It delivers ICMP messages without
    // the IPv4 header, so the reply's type is at byte 0. Being non-blocking, a recv that finds
    // nothing returns to the timed loop instead of hanging.
    const int fd = socket(
        target.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    // Only missing permission or support hands over to the ping program; other errors, such as
    // running out of descriptors, count as no answer.
    if (fd < 0)
        return (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT || errno == EAFNOSUPPORT) ? -1 : 0;

    static std::atomic<uint16_t> s_sequence { 1 };
    // The atomic increment gives concurrent calls different numbers; after 65535 it wraps to 0.
    const uint16_t sequence = s_sequence++;
    uint8_t packet[64] = {};
    packet[0] = v6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    // The kernel puts the socket's own identifier at bytes 4-5.
    packet[6] = static_cast<uint8_t>(sequence >> 8);
    packet[7] = static_cast<uint8_t>(sequence);
    for (size_t i = 8; i < sizeof(packet); ++i)
        packet[i] = static_cast<uint8_t>(i);
    // The checksum bytes are still zero here, as the sum requires. The ICMPv6 checksum also covers
    // the IP addresses, so the kernel fills it in.
    if (!v6) {
        const uint16_t sum = Checksum(packet, sizeof(packet));
        packet[2] = static_cast<uint8_t>(sum >> 8);
        packet[3] = static_cast<uint8_t>(sum);
    }
    if (sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr *>(&target), targetLen) < 0) {
        close(fd);
        return 0;
    }

    // The limit runs from here, after name lookup and sending.
    QElapsedTimer timer;
    timer.start();
    int answered = 0;
    while (!answered) {
        // Worked out anew each round, so interruptions and unrelated packets cannot extend the
        // wait.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        pollfd pfd { fd, POLLIN, 0 };
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        uint8_t reply[512];
        const ssize_t n = recv(fd, reply, sizeof(reply), 0);
        // Covers a failed recv (-1) as well as a message too short to hold the sequence number at
        // bytes 6-7.
        if (n < 8)
            continue;
        const uint8_t replyType = v6 ? ICMP6_ECHO_REPLY : ICMP_ECHOREPLY;
        const uint16_t replySeq = static_cast<uint16_t>(reply[6] << 8 | reply[7]);
        if (reply[0] == replyType && replySeq == sequence)
            answered = 1;
    }
    close(fd);
    return answered;
}

bool CPing::PingProgram(const QString &address, int timeoutMs)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    // The fixed directories help when PATH is unset or lacks them.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ping"),
            { QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin") });
    if (program.isEmpty())
        return false;

    // One request; -W takes seconds and accepts a fraction.
    const QString wait = QString::number(timeoutMs / 1000.0, 'f', 3);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the point in the fraction is a decimal point
    // whatever the user's locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // No shell is involved, and "--" ends the options before the target. A limit of 1500 ms is
    // passed as "1.500".
    process.start(program,
        { QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
            wait, QStringLiteral("--"), CanonicalTarget(address) });
    if (!process.waitForStarted(5000))
        return false;
    // The program keeps its own limit; ours only guards against a hang.
    if (!process.waitForFinished(timeoutMs + 5000)) {
        process.kill();
        // Gives the killed process time to be reaped before QProcess is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    // ping exits with 0 when a reply came. The exit status is checked too, as the code means
    // nothing after a crash.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
