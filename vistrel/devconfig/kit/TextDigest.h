// Short digest texts of a text, built on MD5: the 8-character text that the
// security-question page stores in place of an answer, the hexadecimal MD5
// forms and a digits-only code drawn from a chain of digest texts.
//
// Traps: digest8Text and numericCodeFromDigest write no terminating NUL (a
// caller that needs a C text terminates it); every input is taken as its raw
// bytes up to its NUL, without any character conversion.
#pragma once

#include <cstddef>

// The 16-byte MD5 digest of `length` bytes at `input` into `out`.
void md5Digest(unsigned char *out, const void *input, size_t length);

// Eight characters of 0-9, A-Z, a-z at out[0..7]; out[8] is left as it was.
void digest8Text(char *out, const char *text);

// Type 0: the middle eight digest bytes as 16 lower-case hexadecimal digits
// and a NUL (17 bytes); 1: the same in upper case; 2: all 16 bytes as 32
// lower-case digits and a NUL (33 bytes); 3: the same in upper case; any
// other type writes nothing.
void md5HexString(char *out, const char *text, int type);

// n decimal digits at out[0..n-1], taken in order from the digest text of
// `text`, then from the digest text of that digest text, and so on. Returns
// `out`, or null (writing nothing) when `out` or `text` is null.
char *numericCodeFromDigest(char *out, int n, const char *text);
