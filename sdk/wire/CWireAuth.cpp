#include "CWireAuth.h"

#include "WireProtocol.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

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

// Length-prefixed parts keep "ab"+"c" and "a"+"bc" apart.
void AddPart(QMessageAuthenticationCode &mac, const QByteArray &part)
{
    const quint32 size = static_cast<quint32>(part.size());
    const char prefix[4] = { static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
        static_cast<char>(size >> 24) };
    mac.addData(prefix, 4);
    mac.addData(part);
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
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, Bytes(password));
    AddPart(mac, "login");
    AddPart(mac, Bytes(nonce));
    AddPart(mac, Bytes(user));
    return Vector(mac.result());
}

std::vector<uint8_t> CWireAuth::NetConfigProof(const std::string &password, const std::vector<uint8_t> &nonce,
    const std::string &macText, const std::string &user, const std::vector<uint8_t> &record)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, Bytes(password));
    AddPart(mac, "netconfig");
    AddPart(mac, Bytes(nonce));
    AddPart(mac, Bytes(macText));
    AddPart(mac, Bytes(user));
    AddPart(mac, Bytes(record));
    return Vector(mac.result());
}

std::vector<uint8_t> CWireAuth::StreamProof(
    const std::vector<uint8_t> &ticket, const std::vector<uint8_t> &nonce, uint32_t streamId)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, Bytes(ticket));
    const char id[4] = { static_cast<char>(streamId), static_cast<char>(streamId >> 8),
        static_cast<char>(streamId >> 16), static_cast<char>(streamId >> 24) };
    AddPart(mac, "stream");
    AddPart(mac, Bytes(nonce));
    AddPart(mac, QByteArray(id, 4));
    return Vector(mac.result());
}

std::vector<uint8_t> CWireAuth::ResetProof(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, Bytes(secret));
    AddPart(mac, "reset-check");
    AddPart(mac, Bytes(nonce));
    AddPart(mac, Bytes(user));
    return Vector(mac.result());
}

namespace {

QByteArray ResetSealKey(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, Bytes(secret));
    AddPart(mac, "reset-seal");
    AddPart(mac, Bytes(nonce));
    AddPart(mac, Bytes(user));
    return mac.result();
}

// The bytes XOR the key stream HMAC(key, "stream" | block number), 32 bytes a block.
QByteArray ApplyKeyStream(const QByteArray &key, const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype at = 0; at < out.size(); at += 32) {
        const quint32 block = static_cast<quint32>(at / 32);
        const char number[4] = { static_cast<char>(block), static_cast<char>(block >> 8),
            static_cast<char>(block >> 16), static_cast<char>(block >> 24) };
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
        AddPart(mac, "stream");
        AddPart(mac, QByteArray(number, 4));
        const QByteArray stream = mac.result();
        for (qsizetype i = 0; i < 32 && at + i < out.size(); ++i) {
            out[at + i] = static_cast<char>(out[at + i] ^ stream[i]);
        }
    }
    return out;
}

QByteArray SealTag(const QByteArray &key, const QByteArray &enciphered)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    AddPart(mac, "tag");
    AddPart(mac, enciphered);
    return mac.result();
}

} // namespace

std::vector<uint8_t> CWireAuth::SealResetPassword(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user, const std::string &password)
{
    const QByteArray key = ResetSealKey(secret, nonce, user);
    const QByteArray enciphered = ApplyKeyStream(key, Bytes(password));
    return Vector(enciphered + SealTag(key, enciphered));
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
    if (!SameProof(Vector(SealTag(key, enciphered)), Vector(all.right(32)))) {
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
