// The HMAC-SHA256 pieces that the protocol's proofs and sealed fields are
// made of (CWireAuth for devices, CWireCloud for the cloud account service).
// The byte layout of every proof and seal depends on them: change nothing
// here without changing both ends of the protocol.
#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <string>
#include <vector>

class CWireMac
{
public:
    static const int kTagSize = 32;

    static QByteArray Bytes(const std::string &text);
    static QByteArray Bytes(const std::vector<uint8_t> &data);
    static std::vector<uint8_t> Vector(const QByteArray &data);
    static QByteArray LittleEndian32(uint32_t value);

    // HMAC-SHA256 over length-prefixed parts, which keep "ab"+"c" and "a"+"bc" apart.
    static QByteArray Mac(const QByteArray &key, const QByteArrayList &parts);

    // The plain bytes XOR the key stream HMAC(key, "stream" | context... |
    // block number as 4 bytes LE), 32 bytes a block, followed by the tag
    // HMAC(key, "tag" | context... | enciphered bytes).
    static QByteArray Seal(const QByteArray &key, const QByteArrayList &context, const QByteArray &plain);
    // False, leaving plain empty, when the tag does not match (another key or
    // context, or changed bytes).
    static bool Open(const QByteArray &key, const QByteArrayList &context, const QByteArray &sealed, QByteArray *plain);

    // Compares two proofs in constant time.
    static bool Same(const QByteArray &a, const QByteArray &b);

private:
    static QByteArray ApplyKeyStream(const QByteArray &key, const QByteArrayList &context, const QByteArray &bytes);
};
