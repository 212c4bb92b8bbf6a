#include "CWireAuth.h"

#include "CWireMac.h"
#include "WireProtocol.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

using M = CWireMac;

QByteArray ResetSealKey(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    return M::Mac(M::Bytes(secret), { "reset-seal", M::Bytes(nonce), M::Bytes(user) });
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
    return M::Vector(M::Mac(M::Bytes(password), { "login", M::Bytes(nonce), M::Bytes(user) }));
}

std::vector<uint8_t> CWireAuth::NetConfigProof(const std::string &password, const std::vector<uint8_t> &nonce,
    const std::string &macText, const std::string &user, const std::vector<uint8_t> &record)
{
    return M::Vector(M::Mac(
        M::Bytes(password), { "netconfig", M::Bytes(nonce), M::Bytes(macText), M::Bytes(user), M::Bytes(record) }));
}

std::vector<uint8_t> CWireAuth::StreamProof(
    const std::vector<uint8_t> &ticket, const std::vector<uint8_t> &nonce, uint32_t streamId)
{
    return M::Vector(M::Mac(M::Bytes(ticket), { "stream", M::Bytes(nonce), M::LittleEndian32(streamId) }));
}

std::vector<uint8_t> CWireAuth::ResetProof(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user)
{
    return M::Vector(M::Mac(M::Bytes(secret), { "reset-check", M::Bytes(nonce), M::Bytes(user) }));
}

std::vector<uint8_t> CWireAuth::SealResetPassword(
    const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user, const std::string &password)
{
    return M::Vector(M::Seal(ResetSealKey(secret, nonce, user), {}, M::Bytes(password)));
}

bool CWireAuth::OpenResetPassword(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user,
    const std::vector<uint8_t> &sealed, std::string &password)
{
    password.clear();
    QByteArray plain;
    if (!M::Open(ResetSealKey(secret, nonce, user), {}, M::Bytes(sealed), &plain)) {
        return false;
    }
    password.assign(plain.constData(), static_cast<size_t>(plain.size()));
    return true;
}

bool CWireAuth::SameProof(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    return M::Same(M::Bytes(a), M::Bytes(b));
}

std::string CWireAuth::AnswerDigest(const std::string &answer)
{
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const QByteArray md5 = QCryptographicHash::hash(
        QByteArray(answer.data(), static_cast<qsizetype>(answer.size())), QCryptographicHash::Md5);
    std::string text(8, '0');
    for (int i = 0; i < 8; ++i) {
        const unsigned sum = static_cast<uint8_t>(md5.at(2 * i)) + static_cast<uint8_t>(md5.at(2 * i + 1));
        text[static_cast<size_t>(i)] = kDigits[sum % 62];
    }
    return text;
}
