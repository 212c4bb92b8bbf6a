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
// - Values of query and ";name=value" parameters whose name (percent-decoded,
//   any case) holds "pass", "pwd", "token", "secret", "auth", "key",
//   "signature" or "credential", or is "pw": the value up to the next '&' or
//   ';' goes. User names ("user=...") stay: they are no secret.
// - In a line, every address in it, "name=value" words of such names, and
//   the value of a header of such a name ("Authorization: ...").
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
