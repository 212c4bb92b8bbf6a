#include "CWireAuth.h"

#include "CWireMac.h"
#include "WireProtocol.h"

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
