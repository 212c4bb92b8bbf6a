#include "CWireAuth.h"

#include "WireProtocol.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <initializer_list>

namespace {

QByteArray Bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Bytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(data.size()));
}

std::vector<uint8_t> Vector(const QByteArray &data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

QByteArray LittleEndian32(uint32_t value)
{
    const char bytes[4] = { static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
        static_cast<char>(value >> 24) };
    return QByteArray(bytes, 4);
}

// HMAC-SHA256 over length-prefixed parts, which keep "ab"+"c" and "a"+"bc" apart.
QByteArray Mac(const QByteArray &key, std::initializer_list<QByteArray> parts)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    for (const QByteArray &part : parts) {
        mac.addData(LittleEndian32(static_cast<uint32_t>(part.size())));
        mac.addData(part);
    }
    return mac.result();
}

QByteArray ResetSealKey(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    return Mac(Bytes(secret), { "reset-seal", Bytes(nonce), Bytes(user) });
}

// The bytes XOR the key stream HMAC(key, "stream" | block number), 32 bytes a block.
QByteArray ApplyKeyStream(const QByteArray &key, const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype at = 0; at < out.size(); at += 32) {
        const QByteArray stream = Mac(key, { "stream", LittleEndian32(static_cast<uint32_t>(at / 32)) });
        for (qsizetype i = 0; i < 32 && at + i < out.size(); ++i) {
            out[at + i] = static_cast<char>(out[at + i] ^ stream[i]);
        }
    }
    return out;
}

} // namespace

std::vector<uint8_t> CWireAuth::MakeNonce()
{
    std::vector<uint8_t> nonce(wire::kNonceSize);
    for (auto &byte : nonce) {
        byte = static_cast<uint8_t>(QRandomGenerator::system()->bounded(256));
    }
    return nonce;
}

std::vector<uint8_t> CWireAuth::LoginProof(
    const std::string &password, const std::vector<uint8_t> &nonce, const std::string &user)
{
    return Vector(Mac(Bytes(password), { "login", Bytes(nonce), Bytes(user) }));
}

std::vector<uint8_t> CWireAuth::NetConfigProof(const std::string &password, const std::vector<uint8_t> &nonce,
    const std::string &macText, const std::string &user, const std::vector<uint8_t> &record)
{
    return Vector(Mac(Bytes(password), { "netconfig", Bytes(nonce), Bytes(macText), Bytes(user), Bytes(record) }));
}

std::vector<uint8_t> CWireAuth::StreamProof(
    const std::vector<uint8_t> &ticket, const std::vector<uint8_t> &nonce, uint32_t streamId)
{
    return Vector(Mac(Bytes(ticket), { "stream", Bytes(nonce), LittleEndian32(streamId) }));
}

std::vector<uint8_t> CWireAuth::ResetProof(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    return Vector(Mac(Bytes(secret), { "reset-check", Bytes(nonce), Bytes(user) }));
}

std::vector<uint8_t> CWireAuth::SealResetPassword(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user, const std::string &password)
{
    const QByteArray key = ResetSealKey(secret, nonce, user);
    const QByteArray enciphered = ApplyKeyStream(key, Bytes(password));
    return Vector(enciphered + Mac(key, { "tag", enciphered }));
}

bool CWireAuth::OpenResetPassword(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user,
    const std::vector<uint8_t> &sealed, std::string &password)
{
    password.clear();
    if (sealed.size() < 32) {
        return false;
    }
    const QByteArray key = ResetSealKey(secret, nonce, user);
    const QByteArray all = Bytes(sealed);
    const QByteArray enciphered = all.left(all.size() - 32);
    if (!SameProof(Vector(Mac(key, { "tag", enciphered })), Vector(all.right(32)))) {
        return false;
    }
    const QByteArray plain = ApplyKeyStream(key, enciphered);
    password.assign(plain.constData(), static_cast<size_t>(plain.size()));
    return true;
}

bool CWireAuth::SameProof(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return diff == 0;
}
