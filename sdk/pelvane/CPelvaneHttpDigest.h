// HTTP Digest authentication (RFC 7616, RFC 2617) of one device's SOAP
// services: the last challenge the device sent and how often its nonce was
// used. Devices that ask for it get an Authorization header with every
// request from then on, the nonce counted up (qop "auth"), and a fresh
// challenge replaces the old one. Thread-safe: one log-in's requests run on
// any thread at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class CPelvaneHttpDigest
{
public:
    struct Challenge
    {
        std::string realm;
        std::string nonce;
        std::string opaque;
        std::string algorithm; // "MD5", "MD5-sess", "SHA-256" or "SHA-256-sess"
        bool qopAuth = false; // the device offers qop "auth"
        bool stale = false;
    };

    // Reads a WWW-Authenticate value; false when it is no Digest challenge
    // this client can answer (another scheme, no nonce, another algorithm,
    // or only qop "auth-int").
    static bool Parse(const std::string &header, Challenge &challenge);
    // The response field: H(H(A1):nonce:nc:cnonce:qop:H(A2)), or
    // H(H(A1):nonce:H(A2)) when the device asked for no qop.
    static std::string Response(const Challenge &challenge, const std::string &method, const std::string &uri,
        const std::string &user, const std::string &password, const std::string &nc, const std::string &cnonce);

    // Takes the challenge of a 401 answer; false when it cannot be answered.
    bool Accept(const std::string &header);
    bool Active() const;
    // The Authorization value for one request (the nonce's count goes up).
    std::string Authorization(
        const std::string &method, const std::string &uri, const std::string &user, const std::string &password);

private:
    mutable std::mutex m_lock;
    bool m_active = false;
    Challenge m_challenge;
    uint32_t m_count = 0;
};
