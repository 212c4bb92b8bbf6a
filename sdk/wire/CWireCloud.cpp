#include "CWireCloud.h"

#include "CWireAuth.h"
#include "CWireReader.h"
#include "CWireWriter.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>

#include <initializer_list>

namespace {

constexpr size_t kTagSize = 32;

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

// The bytes XOR HMAC(key, "stream" | context | block number), 32 bytes a block.
std::vector<uint8_t> ApplyKeyStream(const QByteArray &key, const QByteArray &context, std::vector<uint8_t> bytes)
{
    for (size_t at = 0; at < bytes.size(); at += 32) {
        const QByteArray stream = Mac(key, { "stream", context, LittleEndian32(static_cast<uint32_t>(at / 32)) });
        for (size_t i = 0; i < 32 && at + i < bytes.size(); ++i) {
            bytes[at + i] = static_cast<uint8_t>(bytes[at + i] ^ static_cast<uint8_t>(stream[static_cast<int>(i)]));
        }
    }
    return bytes;
}

} // namespace

std::vector<uint8_t> CWireCloud::LoginProof(
    const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account)
{
    return Vector(Mac(Bytes(password), { "cloud-login", Bytes(nonce), Bytes(account) }));
}

std::vector<uint8_t> CWireCloud::SealKey(
    const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account)
{
    return Vector(Mac(Bytes(password), { "cloud-seal", Bytes(nonce), Bytes(account) }));
}

std::vector<uint8_t> CWireCloud::SealCredentials(
    const std::vector<uint8_t> &key, const std::string &context, const std::string &user, const std::string &password)
{
    CWireWriter plain;
    plain.PutText(user).PutText(password);
    std::vector<uint8_t> sealed = ApplyKeyStream(Bytes(key), Bytes(context), plain.Take());
    const QByteArray tag = Mac(Bytes(key), { "tag", Bytes(context), Bytes(sealed) });
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    return sealed;
}

bool CWireCloud::OpenCredentials(const std::vector<uint8_t> &key, const std::string &context,
    const std::vector<uint8_t> &sealed, std::string &user, std::string &password)
{
    if (sealed.size() < kTagSize) {
        return false;
    }
    const std::vector<uint8_t> body(sealed.begin(), sealed.end() - static_cast<std::ptrdiff_t>(kTagSize));
    const std::vector<uint8_t> tag(sealed.end() - static_cast<std::ptrdiff_t>(kTagSize), sealed.end());
    const QByteArray expected = Mac(Bytes(key), { "tag", Bytes(context), Bytes(body) });
    if (!CWireAuth::SameProof(tag, Vector(expected))) {
        return false;
    }
    const std::vector<uint8_t> plain = ApplyKeyStream(Bytes(key), Bytes(context), body);
    CWireReader reader(plain);
    std::string u, p;
    if (!reader.GetText(u) || !reader.GetText(p) || reader.Remaining() != 0) {
        return false;
    }
    user = u;
    password = p;
    return true;
}
