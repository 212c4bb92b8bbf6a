// Base64 (standard alphabet, "=" padding) of a byte string, as some remote
// devices take a password.
#pragma once

// Writes the Base64 text of the first `count` bytes of `bytes` into `out`,
// followed by a NUL; a count of 0 or less gives the empty text. `out` holds
// at least base64Length(count) + 1 bytes.
void base64Encode(const unsigned char *bytes, int count, char *out);

// Characters of the Base64 text of `count` bytes, without the NUL.
constexpr int base64Length(int count)
{
    return count > 0 ? (count + 2) / 3 * 4 : 0;
}
