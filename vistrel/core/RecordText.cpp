#include "RecordText.h"

#include <cstring>

namespace RecordText {

QByteArray cutUtf8(const QByteArray &utf8, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (utf8.size() <= maxBytes)
        return utf8;
    // When the first byte left out continues a sequence, leave out that
    // sequence's lead byte and the rest of it too.
    int end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

void copy(char *field, size_t size, const QByteArray &utf8)
{
    if (!field || size == 0)
        return;
    std::memset(field, 0, size);
    const QByteArray cut = cutUtf8(utf8, static_cast<int>(size) - 1);
    std::memcpy(field, cut.constData(), static_cast<size_t>(cut.size()));
}

QByteArray bytes(const char *field, size_t size)
{
    if (!field)
        return QByteArray();
    return QByteArray(field, static_cast<int>(qstrnlen(field, static_cast<uint>(size))));
}

QByteArray copyBytes(const char *text, size_t maxBytes)
{
    return bytes(text, maxBytes);
}

} // namespace RecordText
