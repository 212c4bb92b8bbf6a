// Password encipherment of the stores: Blowfish in ECB mode over the text
// padded with zeros to the next multiple of 8 above its length (so at least
// one zero byte), stored as upper-case hexadecimal digits.
//
// Keys: the key flag picks the device-password key (true) or the second key
// (false); client user passwords have a key of their own. All three are
// settings (CLibSettings) and never logged.
#pragma once

#include <QByteArray>

#include <cstddef>

// Text level: true and the result in *out; false leaves *out as it was.
bool blowfishEncryptHex(const QByteArray &plain, QByteArray *out, bool keyFlag);
// False for text that is not upper-case hexadecimal of whole 8-byte blocks.
// The result is the deciphered bytes up to the first zero byte.
bool blowfishDecryptHex(const QByteArray &hex, QByteArray *out, bool keyFlag);

// C-string wrappers. The result and its terminator are copied into out only
// on success and when they fit in outSize bytes; otherwise out is untouched
// and the result is false (also for text that does not decipher).
bool encryptDevicePassword(const char *plain, char *out, size_t outSize, bool keyFlag);
bool decryptDevicePassword(const char *hex, char *out, size_t outSize, bool keyFlag);

// Client user passwords (users.db), with the user-password key.
bool encryptPassword(const char *plain, char *out, size_t outSize);
bool decryptPassword(const char *hex, char *out, size_t outSize);
