// MD5 digest of a NUL-terminated text as hexadecimal text.
//   form 0: digest bytes 4..11, 16 lower-case digits (the LAN search's form)
//   form 1: bytes 4..11, upper case
//   form 2: all 16 bytes, 32 lower-case digits
//   form 3: all 16 bytes, upper case
// The output needs 17 bytes (forms 0, 1) or 33 (forms 2, 3) and gets a
// terminator; any other form, or a null argument, writes nothing.
#pragma once

void md5Hex(char *out, const char *text, int form);
