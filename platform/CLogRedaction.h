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
// - Values of secret names, wherever they stand: query, fragment,
//   ";name=value" parameters, after a '?' inside another value. A name
//   (percent-decoded, any case) is secret when one of its words (its runs
//   of letters: "access_token", "x-api-key", "loginPas") is a secret word
//   ("pass", "pas", "pwd", "psw", "psk", "password", "passphrase", "token",
//   "secret", "key", "auth", "authorization", "signature", "credential",
//   "session", "sessid", "cookie", "jwt", "bearer", ...), ends with one
//   ("loginpas", "userpwd", "apikey", "phpsessid") or begins with "passw"
//   ("passwort"); or when it is "p", "pw" or "sid" whole. Ordinary words
//   that merely hold such letters ("passive", "keyframe", "author",
//   "inside", "bypass", "monkey", "trespass") are none, and "key" counts
//   only as a name's last word ("i_frame_key_interval" stays). A name may
//   end in brackets, one pair or more ("password[]", "token()", "p[]",
//   "pw[0]", "password[a][b]"), and counts with them and without them. In
//   an address the value goes up to the next '&' or ';'. User names
//   ("user=...") stay: they are no secret.
// - In a line, every address in it, and the value of every such name to its
//   real end: "name=value", "name = value" and "name => value" (a quoted
//   value to its closing quote), JSON's "name": "value", a header
//   ("Authorization: ...", "Cookie:...") to the end of the line or of the
//   quotes it stands in, so also a value that begins with an authorization
//   scheme ("Authorization=Basic ..."), and the text of an element
//   ("<wsse:Password ...>***</wsse:Password>"), its CDATA sections (in any
//   case) and comments whole, however many.
// - The cost is in proportion to the text: every character is looked at a
//   bounded number of times, so a line of megabytes takes milliseconds.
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
