// The proofs and sealed fields of the cloud account service (WireProtocol.h).
// The account password never travels: the client proves it over the server's
// nonce, and both sides derive from it the key that seals the devices' user
// names and passwords on that connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWireCloud
{
public:
    // HMAC-SHA256(key = password, "cloud-login" | nonce | account).
    static std::vector<uint8_t> LoginProof(
        const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account);

    // HMAC-SHA256(key = password, "cloud-seal" | nonce | account): the key of
    // the sealed fields of one connection.
    static std::vector<uint8_t> SealKey(
        const std::string &password, const std::vector<uint8_t> &nonce, const std::string &account);

    // A device's user name and password under the connection's key, bound to
    // a context that names the field ("add:<serial>", "list:<n>:<serial>"):
    // the two texts XOR a key stream, followed by a 32-byte tag.
    static std::vector<uint8_t> SealCredentials(const std::vector<uint8_t> &key, const std::string &context,
        const std::string &user, const std::string &password);
    // False when the tag does not match (another key or context, or changed
    // bytes) or the texts do not parse.
    static bool OpenCredentials(const std::vector<uint8_t> &key, const std::string &context,
        const std::vector<uint8_t> &sealed, std::string &user, std::string &password);
};
