#include "CWireCloud.h"

#include "CWireMac.h"
#include "CWireReader.h"
#include "CWireWriter.h"

namespace {

using M = CWireMac;

} // namespace

std::vector<uint8_t> CWireCloud::LoginProof(
    const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account)
{
    return M::Vector(M::Mac(M::Bytes(password), { "cloud-login", M::Bytes(nonce), M::Bytes(account) }));
}

std::vector<uint8_t> CWireCloud::SealKey(
    const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account)
{
    return M::Vector(M::Mac(M::Bytes(password), { "cloud-seal", M::Bytes(nonce), M::Bytes(account) }));
}

std::vector<uint8_t> CWireCloud::SealCredentials(
    const std::vector<uint8_t> &key, const std::string &context, const std::string &user, const std::string &password)
{
    CWireWriter plain;
    plain.PutText(user).PutText(password);
    return M::Vector(M::Seal(M::Bytes(key), { M::Bytes(context) }, M::Bytes(plain.Take())));
}

bool CWireCloud::OpenCredentials(const std::vector<uint8_t> &key, const std::string &context,
    const std::vector<uint8_t> &sealed, std::string &user, std::string &password)
{
    QByteArray plain;
    if (!M::Open(M::Bytes(key), { M::Bytes(context) }, M::Bytes(sealed), &plain)) {
        return false;
    }
    const std::vector<uint8_t> bytes = M::Vector(plain);
    CWireReader reader(bytes);
    std::string u, p;
    if (!reader.GetText(u) || !reader.GetText(p) || reader.Remaining() != 0) {
        return false;
    }
    user = u;
    password = p;
    return true;
}
