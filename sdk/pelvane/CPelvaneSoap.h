// One SOAP 1.2 exchange over HTTP: the envelope with its WS-Security header,
// the POST on a fresh connection, and the answer read into a document.
//
// The UsernameToken carries a password digest, never the password:
// Base64(SHA-1(nonce + created + password)) with a fresh random nonce for
// every request and the creation time in the device's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

struct PelvaneCredentials
{
    std::string user;
    std::string password; // empty user: the request goes unsigned
    int64_t clockOffsetMs = 0; // device clock minus the PC's
};

class CPelvaneSoap
{
public:
    struct Answer
    {
        std::shared_ptr<TiXmlDocument> document;
        const TiXmlElement *body = nullptr; // the Body element's first child
        int httpStatus = 0;
    };

    // Namespace declarations every request envelope carries.
    static const char *Namespaces();

    // Posts body (the Body's content) to http://address:port/path with the
    // action. PELVANE_OK with the answer, or a PELVANE_ERR_* (a SOAP fault is
    // turned into one by its subcode).
    static int Call(uint32_t address, uint16_t port, const std::string &path, const std::string &action,
        const std::string &body, const PelvaneCredentials *credentials, int waitMs, Answer &answer);

    // The Security header for these credentials now (exposed for tests).
    static std::string SecurityHeader(const PelvaneCredentials &credentials);
    // Base64(SHA-1(nonce + created + password)).
    static std::string PasswordDigest(
        const std::string &nonce, const std::string &created, const std::string &password);
    // Result code of a Fault element (the Body's first child).
    static int FaultCode(const TiXmlElement *fault);

    // POSTs raw bytes and reads the whole answer: PELVANE_OK with status and body.
    static int Post(uint32_t address, uint16_t port, const std::string &path, const std::string &contentType,
        const std::string &payload, int waitMs, int &status, std::string &body);
};
