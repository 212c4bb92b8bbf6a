/*
 * Turns a text into short printable codes by taking its MD5 digest and mapping the bytes to
 * letters, hexadecimal or digits. digest8Text and md5HexString both start from md5Digest, and
 * numericCodeFromDigest feeds digest8Text's output back into it until it has enough digits. The
 * output buffers belong to the callers.
 */
#include "TextDigest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <cstdio>
#include <cstring>

void md5Digest(unsigned char *out, const void *input, size_t length)
{
    if (!out)
        return;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (input && length > 0)
        hash.addData(QByteArrayView(static_cast<const char *>(input), qsizetype(length)));
    const QByteArray digest = hash.result();
    std::memcpy(out, digest.constData(), 16);
}

void digest8Text(char *out, const char *text)
{
    if (!out || !text)
        return;
    unsigned char d[16];
    md5Digest(d, text, std::strlen(text));
    for (int k = 0; k < 8; ++k) {
        // Two neighbouring digest bytes fold into 0..61: bytes 200 and 100 sum to 300, 300 % 62 is
        // 52, and 52 gives 'a' + 16, which is 'q'.
        const int v = (d[2 * k] + d[2 * k + 1]) % 62;
        if (v < 10)
            out[k] = char('0' + v);
        else if (v < 36)
            out[k] = char('A' + (v - 10));
        else
            out[k] = char('a' + (v - 36));
    }
}

void md5HexString(char *out, const char *text, int type)
{
    if (!out || !text || type < 0 || type > 3)
        return;
    unsigned char d[16];
    md5Digest(d, text, std::strlen(text));
    const bool middle = type < 2;
    const char *format = (type == 0 || type == 2) ? "%02x" : "%02X";
    const int first = middle ? 4 : 0;
    const int count = middle ? 8 : 16;
    for (int i = 0; i < count; ++i)
        std::snprintf(out + 2 * i, 3, format, d[first + i]);
}

char *numericCodeFromDigest(char *out, int n, const char *text)
{
    if (!out || !text)
        return nullptr;
    // The ninth byte stays zero, so strlen can measure the 8-character text in the next round.
    char chain[9] = {};
    digest8Text(chain, text);
    int written = 0;
    while (written < n) {
        for (int k = 0; k < 8 && written < n; ++k) {
            if (chain[k] >= '0' && chain[k] <= '9')
                out[written++] = chain[k];
        }
        if (written < n) {
            char next[9] = {};
            digest8Text(next, chain);
            std::memcpy(chain, next, sizeof chain);
        }
    }
    return out;
}
