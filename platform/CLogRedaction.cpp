#include "CLogRedaction.h"

#include <algorithm>
#include <cctype>

namespace {

const char kHidden[] = "***";

bool IsSchemeChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Percent-decoded and in lower case.
std::string Plain(const std::string &name)
{
    std::string plain;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 && HexValue(name[i + 2]) >= 0) {
            c = static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
            i += 2;
        }
        plain += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return plain;
}

// The length of the scheme ending at a ':' at `colon` (letters first, then
// letters, digits, '+', '-', '.'), 0 when none does.
size_t SchemeBefore(const std::string &text, size_t colon)
{
    size_t start = colon;
    while (start > 0 && IsSchemeChar(text[start - 1])) {
        --start;
    }
    while (start < colon && !isalpha(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    return colon - start;
}

// Where the authority of an address begins, as libavformat reads it: after
// a scheme's ':' and up to two slashes; at 0 when no scheme followed by a
// slash begins the address.
size_t AuthorityStart(const std::string &address)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || SchemeBefore(address, colon) != colon || colon + 1 >= address.size()
        || address[colon + 1] != '/') {
        return 0;
    }
    size_t at = colon + 2;
    if (at < address.size() && address[at] == '/') {
        ++at;
    }
    return at;
}

// Hides the values of secret parameters from `from` on: a parameter begins
// after '?', '&' or ';' (and at `from` itself when atStart), its value after
// its '=' and up to the next '&' or ';'.
void HideParameters(std::string &text, size_t from, bool atStart)
{
    size_t at = from;
    bool begins = atStart;
    while (at <= text.size()) {
        if (!begins) {
            at = text.find_first_of("?&;", at);
            if (at == std::string::npos) {
                return;
            }
            ++at;
        }
        begins = false;
        const size_t equals = text.find_first_of("=?&;#/", at);
        if (equals == std::string::npos || text[equals] != '=') {
            continue;
        }
        const size_t end = std::min(text.find_first_of("&;", equals + 1), text.size());
        if (CLogRedaction::IsSecretName(text.substr(at, equals - at))) {
            text.replace(equals + 1, end - equals - 1, kHidden);
            at = equals + 1 + sizeof(kHidden) - 1;
        } else {
            at = end;
        }
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool CLogRedaction::IsSecretName(const std::string &name)
{
    const std::string plain = Plain(name);
    if (plain == "pw") {
        return true;
    }
    for (const char *part : { "pass", "pwd", "token", "secret", "auth", "key", "signature", "credential" }) {
        if (plain.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string CLogRedaction::Address(const std::string &address)
{
    const size_t start = AuthorityStart(address);
    const size_t end = std::min(address.find_first_of("/?#", start), address.size());
    std::string authority = address.substr(start, end - start);
    std::string rest = address.substr(end);
    std::string userInfo;
    const size_t at = authority.rfind('@');
    if (at != std::string::npos && at > 0) {
        userInfo = std::string(kHidden) + '@';
        authority.erase(0, at + 1);
    }
    if (rest.find('@') != std::string::npos) {
        // An '@' further on may end user info whose password holds an
        // unencoded '/', '?' or '#': neither the rest nor the "port" such a
        // password would make is shown.
        const size_t close = !authority.empty() && authority.front() == '[' ? authority.find(']') : 0;
        const size_t colon = close == std::string::npos ? close : authority.find(':', close);
        if (colon != std::string::npos) {
            authority.replace(colon + 1, std::string::npos, kHidden);
        }
        rest = std::string("/") + kHidden;
    }
    std::string redacted = address.substr(0, start) + userInfo + authority + rest;
    HideParameters(redacted, start, false);
    return redacted;
}

std::string CLogRedaction::Line(const std::string &line)
{
    std::string out;
    size_t at = 0;
    while (at < line.size()) {
        // Words end at blanks and quotes; those are kept as they are.
        const size_t end = std::min(line.find_first_of(" \t\r\n'\"<>", at), line.size());
        if (end == at) {
            out += line[at++];
            continue;
        }
        const size_t wordStart = at;
        std::string word = line.substr(at, end - at);
        at = end;
        const size_t marker = word.find(":/");
        const size_t scheme = marker == std::string::npos ? 0 : SchemeBefore(word, marker);
        if (scheme > 0) {
            const size_t begin = marker - scheme;
            word = word.substr(0, begin) + Address(word.substr(begin));
        } else if (word.find('@') != std::string::npos) {
            word = Address(word);
        }
        HideParameters(word, 0, true);
        out += word;
        // A header of a secret name keeps its name alone: its value runs to
        // the end of the line, or of the quotes the header stands in.
        if (word.size() > 1 && word.back() == ':' && IsSecretName(word.substr(0, word.size() - 1))) {
            const size_t value = line.find_first_not_of(" \t", at);
            if (value != std::string::npos && !IsSpace(line[value])) {
                size_t valueEnd = std::min(line.find_first_of("\r\n", value), line.size());
                const char quote = wordStart > 0 ? line[wordStart - 1] : '\0';
                if (quote == '\'' || quote == '"') {
                    const size_t close = line.rfind(quote, valueEnd - 1);
                    valueEnd = close != std::string::npos && close >= value ? close : valueEnd;
                }
                out += line.substr(at, value - at) + kHidden;
                at = valueEnd;
            }
        }
    }
    return out;
}
