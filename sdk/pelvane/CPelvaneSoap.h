// One SOAP 1.2 exchange over HTTP: the envelope with its WS-Security header,
// the POST on a fresh connection, and the answer read into a document.
//
// The UsernameToken carries a password digest, never the password:
// Base64(SHA-1(nonce + created + password)) with a fresh random nonce for
// every request and the creation time in the device's clock. A device that
// answers 401 with a Digest challenge gets the request once more with HTTP
// Digest authorization, and every later request of the log-in carries it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CPelvaneHttpDigest;
class TiXmlDocument;
class TiXmlElement;

struct PelvaneCredentials
{
    std::string user;
    std::string password; // empty user: the request goes unsigned
    int64_t clockOffsetMs = 0; // device clock minus the PC's
    bool usernameToken = true; // false: HTTP Digest only, when the device asks for it
    CPelvaneHttpDigest *digest = nullptr; // the log-in's HTTP Digest state, or none
};

// Lets another thread end a call that waits for its answer.
class CPelvaneCancel
{
public:
    CPelvaneCancel();
    ~CPelvaneCancel();
    CPelvaneCancel(const CPelvaneCancel &) = delete;
    CPelvaneCancel &operator=(const CPelvaneCancel &) = delete;

    void Fire();
    bool Fired() const { return m_fired.load(); }
    int Descriptor() const { return m_fd; } // readable once fired

private:
    int m_fd = -1;
    std::atomic<bool> m_fired { false };
};

class CPelvaneSoap
{
public:
    struct Answer
    {
        std::shared_ptr<TiXmlDocument> document;
        const TiXmlElement *body = nullptr; // the Body element's first child
        int httpStatus = 0;
        std::string refusal; // why the answer's XML was refused, when it was
    };

    // Namespace declarations every request envelope carries.
    static const char *Namespaces();

    // Posts body (the Body's content) to http://address:port/path with the
    // action. PELVANE_OK with the answer, or a PELVANE_ERR_* (a SOAP fault is
    // turned into one by its subcode). An answer whose XML is refused is
    // not logged here: the refusal is in the answer, for the caller to tell.
    // A fired cancel ends the wait with PELVANE_ERR_OFFLINE.
    static int Call(uint32_t address, uint16_t port, const std::string &path, const std::string &action,
        const std::string &body, const PelvaneCredentials *credentials, int waitMs, Answer &answer,
        const CPelvaneCancel *cancel = nullptr);

    // The Security header for these credentials now (exposed for tests).
    static std::string SecurityHeader(const PelvaneCredentials &credentials);
    // Base64(SHA-1(nonce + created + password)).
    static std::string PasswordDigest(
        const std::string &nonce, const std::string &created, const std::string &password);
    // Result code of a Fault element (the Body's first child).
    static int FaultCode(const TiXmlElement *fault);

    // POSTs raw bytes and reads the whole answer: PELVANE_OK with status and
    // body. headers are further request lines ("Name: value\r\n" each);
    // authenticate receives the answer's WWW-Authenticate Digest challenge
    // (the first one, when there are several).
    static int Post(uint32_t address, uint16_t port, const std::string &path, const std::string &contentType,
        const std::string &payload, int waitMs, int &status, std::string &body, const std::string &headers = {},
        std::string *authenticate = nullptr, const CPelvaneCancel *cancel = nullptr);
};
