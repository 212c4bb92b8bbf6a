/*
 * Encodes bytes as padded, NUL-terminated Base64 text, three bytes to four characters.
 */
#include "Base64Text.h"

// out needs (count + 2) / 3 * 4 + 1 chars: 9 for 4 bytes. A count of zero writes just the
// terminator.
void base64Encode(const unsigned char *bytes, int count, char *out)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int o = 0;
    for (int i = 0; i < count; i += 3) {
        const int left = count - i;
        const unsigned v = unsigned(bytes[i]) << 16 | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u)
            | (left > 2 ? unsigned(bytes[i + 2]) : 0u);
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = left > 2 ? kAlphabet[v & 63] : '=';
    }
    out[o] = '\0';
}
