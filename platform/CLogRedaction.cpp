#include "CLogRedaction.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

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
    plain.reserve(name.size());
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

bool EndsWith(std::string_view word, std::string_view end)
{
    return word.size() >= end.size() && word.substr(word.size() - end.size()) == end;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether one word of a name (its letters, in lower case) names a secret:
// a secret word itself, one that ends with such a word ("loginpas",
// "userpwd", "apikey", "accesstoken", "phpsessid"), or a password's longer
// forms ("passwort", "passwrd"). Ordinary words that only begin with such
// letters ("passive", "keyframe", "author") are none, nor the few common
// words that end with them ("bypass", "hotkey").
bool IsSecretWord(std::string_view word)
{
    if (OneOf(word,
            { "pass", "pas", "pwd", "psw", "pswd", "psk", "passwd", "password", "passphrase", "passcode", "passkey",
                "token", "tokens", "secret", "secrets", "key", "keys", "auth", "authorization", "authkey", "authtoken",
                "signature", "credential", "credentials", "session", "sessionid", "sessid", "cookie", "cookies", "jwt",
                "bearer" })) {
        return true;
    }
    if (word.substr(0, 5) == "passw") {
        return true;
    }
    if (OneOf(word,
            { "bypass", "compass", "encompass", "surpass", "overpass", "underpass", "trespass", "hotkey", "monkey",
                "donkey", "turkey", "jockey", "hockey", "whiskey", "lackey", "turnkey" })) {
        return false;
    }
    for (std::string_view end : { "pass", "pas", "pwd", "psw", "pswd", "psk", "passwd", "password", "token", "secret",
             "key", "auth", "jwt", "cookie", "credential", "credentials", "signature", "sessid", "sessionid" }) {
        if (EndsWith(word, end)) {
            return true;
        }
    }
    return false;
}

// Whether a name, percent-decoded and in lower case, names a secret.
bool IsSecretPlain(std::string_view plain)
{
    // Short names only whole: "sid" is also in "inside".
    if (OneOf(plain, { "p", "pw", "sid" })) {
        return true;
    }
    // Word by word: "access_token", "x-api-key", "api[key]", "loginPas".
    size_t lastWord = plain.size();
    while (lastWord > 0 && !islower(static_cast<unsigned char>(plain[lastWord - 1]))) {
        --lastWord;
    }
    for (size_t at = 0; at < plain.size();) {
        while (at < plain.size() && !islower(static_cast<unsigned char>(plain[at]))) {
            ++at;
        }
        size_t end = at;
        while (end < plain.size() && islower(static_cast<unsigned char>(plain[end]))) {
            ++end;
        }
        const std::string_view word = plain.substr(at, end - at);
        // "key" names a secret only as the name's last word ("api_key", "x-api-key"): before another word it is
        // a key frame's or a lookup's ("i_frame_key_interval", "key_id").
        if (end > at && IsSecretWord(word) && (end == lastWord || !OneOf(word, { "key", "keys" }))) {
            return true;
        }
        at = end;
    }
    return false;
}

// Whether an authorization scheme's name begins the text at `at` and a blank
// follows it ("Basic ", "Bearer ", "Digest "): its credential comes after.
bool SchemeWordAt(const std::string &text, size_t at)
{
    size_t end = at;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
        ++end;
    }
    if (end == at || end >= text.size() || (text[end] != ' ' && text[end] != '\t')) {
        return false;
    }
    return OneOf(Plain(text.substr(at, end - at)),
        { "basic", "bearer", "digest", "negotiate", "ntlm", "token", "jwt", "hoba", "mutual", "oauth", "apikey",
            "aws4-hmac-sha256", "scram-sha-1", "scram-sha-256", "vapid" });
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsSpace(char c)
{
    return IsBlank(c) || c == '\r' || c == '\n';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// Where a name read back from its '=' or ':' begins: after one of these. In
// an address a name runs from the start of its parameter ("api[key]",
// "a(token)"); in a line also from an opening bracket or other markup.
bool EndsName(char c, bool line)
{
    if (c == '\0') {
        return false;
    }
    return std::strchr("?&;#/=", c) != nullptr || (line && (IsSpace(c) || std::strchr("\"':@<>,({[|", c) != nullptr));
}

// Whether the name at `start` is that of a tag or its prefix ("<wsse:",
// "</wsse:"), whose ':' begins no value.
bool IsTagName(const std::string &text, size_t start)
{
    return (start >= 1 && text[start - 1] == '<') || (start >= 2 && text[start - 1] == '/' && text[start - 2] == '<');
}

// The end of the line `at` is in.
size_t LineEnd(const std::string &text, size_t at)
{
    return std::min(text.find_first_of("\r\n", at), text.size());
}

// The closing quote of a quoted value that opens at `open`, past quotes a
// backslash escapes; the end of the line when there is none.
size_t ClosingQuote(const std::string &text, size_t open)
{
    for (size_t at = open + 1; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n' || c == text[open]) {
            return at;
        }
        if (c == '\\') {
            ++at;
        }
    }
    return text.size();
}

// The end of a pair's second value that begins at `from` (Qt's print of a
// map or pair, "("password", QVariant(QString, "S"))"): the pair's closing
// ')', past quoted text and brackets inside; the end of the line when there
// is none.
size_t PairEnd(const std::string &text, size_t from)
{
    int depth = 0;
    for (size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            return at;
        }
        if (IsQuote(c)) {
            at = ClosingQuote(text, at);
            if (at >= text.size() || text[at] != c) {
                return at;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            return at;
        }
    }
    return text.size();
}

// The values of secret names from `from` on hidden, each to its real end.
// A name stands before '=' (in a line also before ':'), read back to the
// first character that ends a name, or between quotes ("name": value), so
// it is found wherever it stands: a query, a fragment, ';' parameters, after
// a '?' inside another value, a line. In an address a value runs to the
// next '&' or ';'. In a line:
// - name=value, name = value, name => value: a quoted value to its closing
//   quote, else to a blank, a quote, '&', ';', '<' or '>';
// - "name": value (also "name"=value): a quoted value to its closing quote,
//   else to a blank, ',', '}' or ']';
// - name: value, name:value (a header): to the end of the line, or of the
//   quotes the header stands in; nothing when the line ends first. So does
//   an unquoted value after '=' or a quoted name that begins with an
//   authorization scheme ("Authorization=Basic ...");
// - ("name", value), as Qt prints a map's or a pair's entries: to the
//   pair's closing bracket.
// A name may have a key in brackets after it, quoted or not
// ("params["password"]", "user[pw]").
// One pass: nothing is read twice, whatever the line holds.
std::string HideValues(const std::string &text, size_t from, bool line)
{
    std::string out;
    out.reserve(text.size());
    size_t copied = 0; // text before this is in out
    for (size_t at = from; at < text.size(); ++at) {
        const char separator = text[at];
        const bool pair = line && separator == ',' && at > from && IsQuote(text[at - 1]);
        if (separator != '=' && !(line && separator == ':') && !pair) {
            continue;
        }
        // Names are read back no further than the last hidden value.
        const size_t lower = std::max(from, copied);
        size_t nameEnd = at;
        while (line && nameEnd > lower && IsBlank(text[nameEnd - 1])) {
            --nameEnd;
        }
        bool quotedName = false;
        size_t nameStart = nameEnd;
        if (line && nameEnd > lower + 1 && IsQuote(text[nameEnd - 1])) {
            size_t open = nameEnd - 1;
            while (open > lower && text[open - 1] != text[nameEnd - 1]) {
                --open;
            }
            if (open == lower) {
                continue;
            }
            quotedName = true;
            nameStart = open;
            --nameEnd;
        } else {
            // A name followed by brackets ("password[]", "password[0]", "token()", "password[a][b]") is read
            // with them. Each pair is read back once: it ends at the first character that ends a name.
            while (line && nameStart > lower && (text[nameStart - 1] == ']' || text[nameStart - 1] == ')')) {
                const char open = text[nameStart - 1] == ']' ? '[' : '(';
                size_t bracket = nameStart - 1;
                if (bracket > lower + 1 && IsQuote(text[bracket - 1])) {
                    // A quoted key ("params["password"]"): to its opening
                    // quote, never past another name's '=' or brackets.
                    const char quote = text[bracket - 1];
                    --bracket;
                    while (bracket > lower && text[bracket - 1] != quote
                        && std::strchr("=[]\r\n", text[bracket - 1]) == nullptr) {
                        --bracket;
                    }
                    bracket = bracket > lower && text[bracket - 1] == quote ? bracket - 1 : lower;
                } else {
                    while (bracket > lower && !EndsName(text[bracket - 1], line)) {
                        --bracket;
                    }
                }
                if (bracket <= lower || text[bracket - 1] != open) {
                    break;
                }
                nameStart = bracket - 1;
            }
            while (nameStart > lower && !EndsName(text[nameStart - 1], line)) {
                --nameStart;
            }
        }
        if (nameStart == nameEnd || (separator == ':' && !quotedName && IsTagName(text, nameStart))
            || (pair && !(quotedName && nameStart >= 2 && text[nameStart - 2] == '('))
            || !CLogRedaction::IsSecretName(text.substr(nameStart, nameEnd - nameStart))) {
            continue;
        }
        size_t value = at + 1;
        size_t end = 0;
        if (!line) {
            // Past ';' too: a query's value may hold one (QUrlQuery leaves it).
            end = std::min(text.find('&', value), text.size());
        } else if (pair) {
            while (value < text.size() && IsBlank(text[value])) {
                ++value;
            }
            end = PairEnd(text, value);
        } else {
            if (separator == '=' && value < text.size() && text[value] == '>') {
                ++value; // "name => value"
            }
            while (value < text.size() && IsBlank(text[value])) {
                ++value;
            }
            const bool quotedValue = value < text.size() && IsQuote(text[value]);
            const bool header = separator == ':' && !quotedName;
            if (quotedValue && !header) {
                end = ClosingQuote(text, value);
                ++value;
            } else if (!header && !SchemeWordAt(text, value)) {
                end = std::min(text.find_first_of(quotedName ? " \t\r\n,}]" : " \t\r\n\"'&;<>", value), text.size());
            } else {
                end = LineEnd(text, value);
                if (end == value) {
                    continue;
                }
                // The quotes the name and its value stand in.
                const size_t before = quotedName ? 2 : 1;
                const char quote = nameStart >= before ? text[nameStart - before] : '\0';
                if (IsQuote(quote)) {
                    const size_t close = text.rfind(quote, end - 1);
                    end = close != std::string::npos && close >= value ? close : end;
                }
            }
        }
        out.append(text, copied, value - copied);
        out += kHidden;
        copied = end;
        at = end - 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

bool IsTagChar(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Whether `text` holds `word` at `at`, in any case.
bool HasAt(const std::string &text, size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (tolower(static_cast<unsigned char>(text[at + i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// Where the text of an element that begins at `from` ends: at the next
// markup that is neither a CDATA section (in any case) nor a comment, whose
// text runs to its "]]>" or "-->" past any '<' in it; at the end of the text
// when a section is never closed.
size_t ContentEnd(const std::string &text, size_t from)
{
    size_t at = std::min(text.find('<', from), text.size());
    while (at < text.size()) {
        std::string_view close;
        if (HasAt(text, at, "<![cdata[")) {
            close = "]]>";
        } else if (HasAt(text, at, "<!--")) {
            close = "-->";
        } else {
            break;
        }
        const size_t end = text.find(close, at + 4);
        if (end == std::string::npos) {
            return text.size();
        }
        at = std::min(text.find('<', end + close.size()), text.size());
    }
    return at;
}

// The text of elements of a secret name hidden ("<wsse:Password ...>"), up
// to the next markup other than CDATA sections and comments, which go whole
// with it; an empty or blank one stays. One pass.
std::string HideElements(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (at + 1 >= text.size() || !(isalpha(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '_')) {
            continue;
        }
        size_t nameEnd = at + 1;
        while (nameEnd < text.size() && IsTagChar(text[nameEnd])) {
            ++nameEnd;
        }
        const std::string name = text.substr(at + 1, nameEnd - at - 1);
        const std::string local = name.substr(name.rfind(':') + 1);
        // "<p>" is a paragraph of a page, not a password.
        if (local == "p" || local == "P" || !CLogRedaction::IsSecretName(local)) {
            at = nameEnd - 1;
            continue;
        }
        // The end of the start tag, past quoted attribute values (which hold
        // no '<').
        size_t close = nameEnd;
        char quote = '\0';
        for (; close < text.size() && text[close] != '<'; ++close) {
            const char c = text[close];
            if (quote != '\0') {
                quote = c == quote ? '\0' : quote;
            } else if (IsQuote(c)) {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (close >= text.size() || text[close] != '>' || text[close - 1] == '/') {
            at = close - 1;
            continue;
        }
        const size_t contentEnd = ContentEnd(text, close + 1);
        bool blank = true;
        for (size_t i = close + 1; i < contentEnd && blank; ++i) {
            blank = IsSpace(text[i]);
        }
        if (!blank) {
            out.append(text, copied, close + 1 - copied);
            out += kHidden;
            copied = contentEnd;
        }
        at = contentEnd - 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

// Whether the text from `begin` to `end` begins as an address
// ("scheme:/...") or as a query ("name=value...", no blank before the '=').
bool IsAddressOrQuery(const std::string &text, size_t begin, size_t end)
{
    // Only the scheme's or the name's characters are looked at.
    size_t at = begin;
    while (at < end && IsSchemeChar(text[at])) {
        ++at;
    }
    if (at + 1 < end && text[at] == ':' && text[at + 1] == '/' && at > begin && SchemeBefore(text, at) == at - begin) {
        return true;
    }
    while (at < end && !IsSpace(text[at]) && !IsQuote(text[at]) && std::strchr("=&<>(),:", text[at]) == nullptr) {
        ++at;
    }
    return at > begin && at < end && text[at] == '=';
}

} // namespace

bool CLogRedaction::IsSecretName(const std::string &name)
{
    const std::string plain = Plain(name);
    // A name counts with the brackets after it ("api[key]", "a(token)") and
    // without them ("p[]", "pw[0]", "sid()", "api_key[a]", "password[a][b]");
    // a key in brackets names the value too, quoted or not ("user[pw]",
    // "params[\"password\"]").
    std::string_view base(plain);
    while (!base.empty() && (base.back() == ']' || base.back() == ')')) {
        const size_t open = base.rfind(base.back() == ']' ? '[' : '(');
        if (open == std::string_view::npos) {
            break;
        }
        std::string_view key = base.substr(open + 1, base.size() - open - 2);
        if (key.size() >= 2 && IsQuote(key.front()) && key.back() == key.front()) {
            key = key.substr(1, key.size() - 2);
        }
        if (!key.empty() && IsSecretPlain(key)) {
            return true;
        }
        base = base.substr(0, open);
    }
    return IsSecretPlain(plain) || (base.size() < plain.size() && IsSecretPlain(base));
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
    return HideValues(address.substr(0, start) + userInfo + authority + rest, start, false);
}

std::string CLogRedaction::Line(const std::string &line)
{
    // Addresses first, word by word (words end at blanks, quotes and angle
    // brackets, which are kept as they are). A quoted address or query (as
    // Qt prints a QUrl or a QUrlQuery's text, whose values show blanks
    // decoded) is one address to its closing quote.
    std::string out;
    out.reserve(line.size());
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find_first_of(" \t\r\n'\"<>", at), line.size());
        if (end == at) {
            const size_t close = IsQuote(line[at]) ? ClosingQuote(line, at) : at;
            if (close > at + 1 && IsAddressOrQuery(line, at + 1, close)) {
                out += line[at];
                out += Address(line.substr(at + 1, close - at - 1));
                at = close;
                continue;
            }
            out += line[at++];
            continue;
        }
        const std::string word = line.substr(at, end - at);
        const size_t marker = word.find(":/");
        const size_t scheme = marker == std::string::npos ? 0 : SchemeBefore(word, marker);
        if (scheme > 0) {
            const size_t begin = marker - scheme;
            out.append(word, 0, begin);
            out += Address(word.substr(begin));
        } else if (word.find('@') != std::string::npos) {
            out += Address(word);
        } else {
            out += word;
        }
        at = end;
    }
    // Then every secret name in the line, wherever it stands.
    return HideValues(HideElements(out), 0, true);
}
