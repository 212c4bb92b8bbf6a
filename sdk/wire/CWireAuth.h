// Challenge and response of the device protocol. The device sends a random
// nonce; the client proves that it knows the password with an HMAC over the
// nonce, so the password itself never travels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWireAuth
{
public:
    // A fresh random nonce (wire::kNonceSize bytes) from the system's
    // cryptographic generator.
    static std::vector<uint8_t> MakeNonce();

    // HMAC-SHA256(key = password, "login" | nonce | user).
    static std::vector<uint8_t> LoginProof(
        const std::string &password, const std::vector<uint8_t> &nonce, const std::string &user);

    // HMAC-SHA256(key = password, "netconfig" | nonce | mac | user | record):
    // binds the proof to the request so that it cannot be replayed on another.
    static std::vector<uint8_t> NetConfigProof(const std::string &password, const std::vector<uint8_t> &nonce,
        const std::string &mac, const std::string &user, const std::vector<uint8_t> &record);

    // HMAC-SHA256(key = ticket, "stream" | nonce | stream id as 4 bytes LE):
    // attaches a stream connection to the stream its log-in opened.
    static std::vector<uint8_t> StreamProof(
        const std::vector<uint8_t> &ticket, const std::vector<uint8_t> &nonce, uint32_t streamId);

    // Compares two proofs in constant time.
    static bool SameProof(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
};
