/*
 * Checks and cuts UTF-8 text for buffers of fixed size. SequenceLength judges one character at a
 * time: utf8ToLocal8Bit copies, skips or stops by its answer, while isWellFormedUtf8 fails on
 * anything but a positive length. copyTextField and fieldBytes are the writing and reading side of
 * record fields; the first leaves a terminator, the second manages without one.
 */
#include "TextHelpers.h"

#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence at p (1..4), 0 when the lead byte
// or its continuation is malformed, -1 when the text ends inside it.
int SequenceLength(const unsigned char *p, size_t left)
{
    const unsigned char lead = p[0];
    int len = 0;
    uint32_t cp = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF, so neither
    // range is a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if (static_cast<size_t>(i) >= left || p[i] == 0)
            return -1;
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

void utf8ToLocal8Bit(const char *in, char *out, size_t outSize)
{
    if (!in || !out || outSize == 0)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    size_t left = std::strlen(in);
    size_t written = 0;
    while (left > 0) {
        const int len = SequenceLength(p, left);
        if (len < 0)
            break;
        if (len == 0) {
            // Only one byte is dropped, so a good character right behind a broken lead byte
            // survives: C3 41 still gives "A".
            ++p;
            --left;
            continue;
        }
        // With outSize 4, "ab" and a two-byte character stop here (2 + 2 > 3), and "ab" is what
        // remains.
        if (written + static_cast<size_t>(len) > outSize - 1)
            break;
        std::memcpy(out + written, p, static_cast<size_t>(len));
        written += static_cast<size_t>(len);
        p += len;
        left -= static_cast<size_t>(len);
    }
    out[written] = '\0';
}

bool isWellFormedUtf8(const char *text, size_t length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < length;) {
        const int step = SequenceLength(bytes + i, length - i);
        if (step <= 0)
            return false;
        i += static_cast<size_t>(step);
    }
    return true;
}

void copyTextField(char *field, size_t size, const QByteArray &utf8)
{
    if (!field || size == 0)
        return;
    // Clearing the whole field first supplies the terminator and leaves no old bytes in the
    // record.
    std::memset(field, 0, size);
    size_t n = static_cast<size_t>(utf8.size());
    // Without a NUL, indexOf gives -1, which is huge as size_t; the next line tests the sign
    // before using it.
    const size_t nul = static_cast<size_t>(utf8.indexOf('\0'));
    if (utf8.indexOf('\0') >= 0 && nul < n)
        n = nul;
    // Size 4 and the bytes 61 62 C3 A9: n becomes 3, A9 is a continuation byte, so n steps back to
    // 2 and "ab" is stored.
    if (n > size - 1) {
        n = size - 1;
        // Step back over continuation bytes to the start of the cut character.
        while (n > 0 && (static_cast<unsigned char>(utf8.at(static_cast<int>(n))) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, utf8.constData(), n);
}

QByteArray fieldBytes(const char *field, size_t size)
{
    if (!field)
        return QByteArray();
    const void *nul = std::memchr(field, 0, size);
    const size_t n = nul ? static_cast<size_t>(static_cast<const char *>(nul) - field) : size;
    return QByteArray(field, static_cast<int>(n));
}
