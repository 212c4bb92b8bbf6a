// What of an address or a line of text may reach a log: every secret an
// address or a line can carry is replaced by "***", so the line still shows
// what it is about (scheme, host, port, path, parameter names) but no
// password, key or token.
//
// - User info of an address goes whole ("rtsp://***@host/..."): the user
//   name too, as user info may hold a token alone and its split is not
//   sure. It is found as libavformat finds it: after "scheme://",
//   "scheme:/" or, without a scheme followed by a slash, from the start
//   ("user:pw@host/...", "rtsp:user:pw@host"), up to the last '@' before the
//   first '/', '?' or '#'. An '@' further on may end user info whose
//   password holds one of those unencoded: the rest and the port are hidden
//   then ("rtsp://u:***/***").
// - Values of names (percent-decoded, any case) that hold "pass", "pwd",
//   "token", "secret", "auth", "key", "signature", "credential", "session",
//   "sessid" or "cookie", or are "p", "pw" or "sid" whole (so "inside" is
//   no secret), wherever they stand: query, fragment, ";name=value"
//   parameters, after a '?' inside another value. In an address the value
//   goes up to the next '&' or ';'. User names ("user=...") stay: they are
//   no secret.
// - In a line, every address in it, and the value of every such name to its
//   real end: "name=value" and "name = value" (a quoted value to its closing
//   quote), JSON's "name": "value", a header ("Authorization: ...",
//   "Cookie:...") to the end of the line or of the quotes it stands in, and
//   the text of an element ("<wsse:Password ...>***</wsse:Password>").
#pragma once

#include <string>

class CLogRedaction
{
public:
    // One address (URI, URL, request target), as a whole.
    static std::string Address(const std::string &address);
    // A line of free text with addresses, parameters and headers in it.
    static std::string Line(const std::string &line);
    // Whether a parameter or header of this name carries a secret.
    static bool IsSecretName(const std::string &name);
};
