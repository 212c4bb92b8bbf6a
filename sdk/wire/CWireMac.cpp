/*
 * Builds keyed proofs and sealed byte strings from one primitive, Mac. Seal enciphers with a key
 * stream made of Mac blocks and then appends a Mac over the result; Open checks that tag first and
 * deciphers only when it matches. The leading words "stream" and "tag" keep the two uses of the
 * same key and context apart.
 */
#include "CWireMac.h"

#include <QMessageAuthenticationCode>

QByteArray CWireMac::Bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray CWireMac::Bytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
}

std::vector<uint8_t> CWireMac::Vector(const QByteArray &data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

QByteArray CWireMac::LittleEndian32(uint32_t value)
{
    const char bytes[4] = { static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
        static_cast<char>(value >> 24) };
    return QByteArray(bytes, 4);
}

QByteArray CWireMac::Mac(const QByteArray &key, const QByteArrayList &parts)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    for (const QByteArray &part : parts) {
        // The prefix makes "ab", "c" enter the hash as 02 00 00 00 61 62 01 00 00 00 63; an empty
        // part still adds four zero bytes.
        mac.addData(LittleEndian32(static_cast<uint32_t>(part.size())));
        mac.addData(part);
    }
    return mac.result();
}

// XOR undoes itself, so the same call enciphers and deciphers. 40 bytes take block 0 in full and
// the first 8 bytes of block 1.
QByteArray CWireMac::ApplyKeyStream(const QByteArray &key, const QByteArrayList &context, const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype at = 0; at < out.size(); at += 32) {
        const QByteArray stream = Mac(key,
            QByteArrayList { "stream" } + context + QByteArrayList { LittleEndian32(static_cast<uint32_t>(at / 32)) });
        for (qsizetype i = 0; i < 32 && at + i < out.size(); ++i) {
            out[at + i] = static_cast<char>(out[at + i] ^ stream[i]);
        }
    }
    return out;
}

QByteArray CWireMac::Seal(const QByteArray &key, const QByteArrayList &context, const QByteArray &plain)
{
    const QByteArray enciphered = ApplyKeyStream(key, context, plain);
    return enciphered + Mac(key, QByteArrayList { "tag" } + context + QByteArrayList { enciphered });
}

bool CWireMac::Open(const QByteArray &key, const QByteArrayList &context, const QByteArray &sealed, QByteArray *plain)
{
    // Cleared before sealed is read, so the two must not be the same object.
    plain->clear();
    // Exactly kTagSize bytes is allowed: a sealed empty text.
    if (sealed.size() < kTagSize) {
        return false;
    }
    const QByteArray enciphered = sealed.left(sealed.size() - kTagSize);
    const QByteArray expected = Mac(key, QByteArrayList { "tag" } + context + QByteArrayList { enciphered });
    if (!Same(expected, sealed.right(kTagSize))) {
        return false;
    }
    *plain = ApplyKeyStream(key, context, enciphered);
    return true;
}

bool CWireMac::Same(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    uint8_t diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Differences pile up in diff instead of ending the loop, so the time does not tell where
        // the first one is.
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return diff == 0;
}
