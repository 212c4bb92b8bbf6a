/*
 * Answers HTTP Digest challenges: a WWW-Authenticate text is parsed into a Challenge, kept, and
 * turned into an Authorization value for each request. Accept must have taken a challenge before
 * Authorization gives anything but an empty string. Authorization copies the challenge and draws
 * the next count under m_lock, then hashes outside it. Parse and Response are static and touch no
 * shared state.
 */
#include "CPelvaneHttpDigest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cctype>
#include <cstdio>
#include <strings.h>

namespace {

std::string Lower(std::string text)
{
    for (char &c : text) {
        // tolower is undefined for negative values, so a char above 0x7F has to pass through
        // unsigned char first.
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

void SkipBlanks(const std::string &text, size_t &at)
{
    // Commas count as blanks here, so one call steps over the whole gap between two parameters.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) {
        ++at;
    }
}

std::string Hash(const std::string &algorithm, const std::string &text)
{
    // A prefix test, so "SHA-256-sess" picks SHA-256 too; whatever else comes in is hashed as MD5.
    // The result is lower-case hex, 64 or 32 digits long.
    const bool sha256 = Lower(algorithm).rfind("sha-256", 0) == 0;
    return QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
        sha256 ? QCryptographicHash::Sha256 : QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// A quoted-string value for the header: quotes and backslashes escaped.
std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            continue; // no line breaks into the header
        }
        // For example, a"b goes out as "a\"b", so the value cannot end at its own quote.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

} // namespace

bool CPelvaneHttpDigest::Parse(const std::string &header, Challenge &challenge)
{
    // Cleared first, so nothing of an earlier challenge survives; after a false return the fields
    // may be partly filled.
    challenge = Challenge();
    size_t at = 0;
    SkipBlanks(header, at);
    // The scheme must end after six letters: "Digest" alone or followed by a blank passes,
    // "Digestive" does not.
    if (header.size() < at + 6 || strncasecmp(header.c_str() + at, "Digest", 6) != 0
        || (header.size() > at + 6 && header[at + 6] != ' ' && header[at + 6] != '\t')) {
        return false;
    }
    at += 6;
    std::string qop;
    challenge.algorithm = "MD5";
    while (at < header.size()) {
        SkipBlanks(header, at);
        // At the end of the text, as after a trailing comma, find gives npos and the loop ends.
        const size_t equals = header.find('=', at);
        if (equals == std::string::npos) {
            break;
        }
        const std::string name = Lower(header.substr(at, equals - at));
        at = equals + 1;
        std::string value;
        if (at < header.size() && header[at] == '"') {
            // Commas inside quotes belong to the value, so qop="auth,auth-int" stays whole. A
            // backslash is dropped and the character after it taken as it is, even a quote.
            for (++at; at < header.size() && header[at] != '"'; ++at) {
                if (header[at] == '\\' && at + 1 < header.size()) {
                    ++at;
                }
                value += header[at];
            }
            // Steps over the closing quote; when that is missing, the position lands past the end
            // and the outer loop stops.
            ++at;
        } else {
            const size_t end = std::min(header.find(',', at), header.size());
            value = header.substr(at, end - at);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.pop_back();
            }
            at = end;
        }
        if (name == "realm") {
            challenge.realm = value;
        } else if (name == "nonce") {
            challenge.nonce = value;
        } else if (name == "opaque") {
            challenge.opaque = value;
        } else if (name == "algorithm") {
            challenge.algorithm = value;
        } else if (name == "qop") {
            qop = Lower(value);
        } else if (name == "stale") {
            challenge.stale = Lower(value) == "true";
        }
    }
    const std::string algorithm = Lower(challenge.algorithm);
    if (challenge.nonce.empty()
        || (algorithm != "md5" && algorithm != "md5-sess" && algorithm != "sha-256" && algorithm != "sha-256-sess")) {
        return false;
    }
    // No qop at all is accepted and leaves qopAuth false, which selects the shorter response form.
    if (!qop.empty()) {
        size_t from = 0;
        // With "auth, auth-int" the items are "auth" and "auth-int", and the first one sets
        // qopAuth. An item of blanks alone becomes empty and matches nothing.
        while (from <= qop.size()) {
            const size_t end = std::min(qop.find(',', from), qop.size());
            std::string item = qop.substr(from, end - from);
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            challenge.qopAuth = challenge.qopAuth || item == "auth";
            from = end + 1;
        }
        if (!challenge.qopAuth) {
            return false; // auth-int alone: the body's hash is not offered
        }
    }
    return true;
}

std::string CPelvaneHttpDigest::Response(const Challenge &challenge, const std::string &method, const std::string &uri,
    const std::string &user, const std::string &password, const std::string &nc, const std::string &cnonce)
{
    const std::string &algorithm = challenge.algorithm;
    std::string ha1 = Hash(algorithm, user + ':' + challenge.realm + ':' + password);
    // The -sess variants hash the first result again together with the nonce and cnonce.
    if (Lower(algorithm).find("-sess") != std::string::npos) {
        ha1 = Hash(algorithm, ha1 + ':' + challenge.nonce + ':' + cnonce);
    }
    const std::string ha2 = Hash(algorithm, method + ':' + uri);
    if (!challenge.qopAuth) {
        return Hash(algorithm, ha1 + ':' + challenge.nonce + ':' + ha2);
    }
    return Hash(algorithm, ha1 + ':' + challenge.nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2);
}

bool CPelvaneHttpDigest::Accept(const std::string &header)
{
    // Parsed into a local, so a header that cannot be answered leaves the challenge in use as it
    // was.
    Challenge challenge;
    if (!Parse(header, challenge)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_challenge = challenge;
    // The count belongs to the nonce: the first request after a new challenge goes out with nc
    // 00000001.
    m_count = 0;
    m_active = true;
    return true;
}

bool CPelvaneHttpDigest::Active() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_active;
}

std::string CPelvaneHttpDigest::Authorization(
    const std::string &method, const std::string &uri, const std::string &user, const std::string &password)
{
    Challenge challenge;
    uint32_t count;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_active) {
            return std::string();
        }
        challenge = m_challenge;
        // Copied and counted in one locked step, so requests running at once never share a count
        // for the same nonce.
        count = ++m_count;
    }
    // Eight hex digits hold any 32-bit count; the ninth byte is the terminating zero.
    char nc[9];
    snprintf(nc, sizeof(nc), "%08x", count);
    // Four 32-bit words give 16 random bytes, a cnonce of 32 hex digits, drawn anew for each
    // request.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const std::string cnonce = QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toHex().toStdString();
    // The algorithm goes out unquoted and as the device spelled it; Parse has let through just the
    // four known names.
    std::string value = "Digest username=" + Quoted(user) + ", realm=" + Quoted(challenge.realm)
        + ", nonce=" + Quoted(challenge.nonce) + ", uri=" + Quoted(uri) + ", algorithm=" + challenge.algorithm
        + ", response=" + Quoted(Response(challenge, method, uri, user, password, nc, cnonce));
    // These are the same nc and cnonce strings that were hashed into the response, so the device
    // can compute it again.
    if (challenge.qopAuth) {
        value += ", qop=auth, nc=" + std::string(nc) + ", cnonce=" + Quoted(cnonce);
    }
    if (!challenge.opaque.empty()) {
        value += ", opaque=" + Quoted(challenge.opaque);
    }
    return value;
}
