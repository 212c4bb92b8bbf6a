/*
 * Resolves log-in addresses and moves text in and out of fixed-size character fields. Field reads
 * are bounded by the field's size, so a field without a terminator is fine. The two writers differ
 * at a full field: peerPutField cuts the text to keep a NUL, peerCopyName does not.
 */
#include "PeerHelpers.h"

#include "adapters/ZelkHelpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

bool peerResolveAddress(const QByteArray &host, QByteArray *address)
{
    if (host.isEmpty())
        return false;
    uint8_t ip[4];
    if (zelkParseIpv4(host.constData(), static_cast<size_t>(host.size()), ip)) {
        *address = host;
        return true;
    }
    addrinfo hints {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &list) != 0 || !list)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto *first = reinterpret_cast<const sockaddr_in *>(list->ai_addr);
    const bool ok = inet_ntop(AF_INET, &first->sin_addr, text, sizeof(text)) != nullptr;
    // first points into this list, so it is freed only after the address has become text.
    freeaddrinfo(list);
    if (ok)
        *address = QByteArray(text);
    return ok;
}

QByteArray peerField(const char *field, size_t size)
{
    return QByteArray(field, static_cast<int>(strnlen(field, size)));
}

void peerPutField(char *field, size_t size, const QByteArray &text)
{
    // Without this check size - 1 would wrap round to a huge length.
    if (size == 0)
        return;
    const size_t length = std::min(static_cast<size_t>(text.size()), size - 1);
    memcpy(field, text.constData(), length);
    memset(field + length, 0, size - length);
}

void peerCopyName(char *to, size_t toSize, const char *from, size_t fromSize)
{
    const size_t length = strnlen(from, std::min(fromSize, toSize));
    memcpy(to, from, length);
    memset(to + length, 0, toSize - length);
}
