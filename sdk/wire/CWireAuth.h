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

    // Password reset without log-in. Its secret is what the operator proves
    // (the verification code, or the safety answers), which never travels: a
    // check sends ResetProof over the connection's nonce, and the new password
    // travels sealed with a key derived from the secret and the nonce of the
    // connection that sets it.
    // HMAC-SHA256(key = secret, "reset-check" | nonce | user).
    static std::vector<uint8_t> ResetProof(
        const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user);
    // The password XOR an HMAC-SHA256 key stream, followed by a 32-byte tag
    // over the enciphered bytes.
    static std::vector<uint8_t> SealResetPassword(const std::string &secret, const std::vector<uint8_t> &nonce,
        const std::string &user, const std::string &password);
    // False when the tag does not match (another secret, nonce or user, or
    // changed bytes).
    static bool OpenResetPassword(const std::string &secret, const std::vector<uint8_t> &nonce, const std::string &user,
        const std::vector<uint8_t> &sealed, std::string &password);

    // The 8-character digest a device keeps of a safety answer: MD5 of the
    // answer's bytes, each pair of digest bytes summed modulo 62 and written
    // as 0-9, A-Z, a-z. A check of safety answers proves the digests.
    static std::string AnswerDigest(const std::string &answer);

    // Compares two proofs in constant time.
    static bool SameProof(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
};
