// Passwords the stores keep.
//
// Secrets that are read back (device passwords, the schedule's device
// passwords) are enciphered under the installation's key with an
// authenticated cipher (CSecretCipher), as upper-case hexadecimal. Values of
// the older form, Blowfish in ECB mode over the text padded with zeros to the
// next multiple of 8 above its length, are still read (the key flag picks the
// device-password key or the second key, settings of CLibSettings); the
// stores write them again in the new form. A value whose tag does not fit
// (altered, or made by another installation) reads as no password.
//
// The client's own user passwords are never read back: users.db keeps a
// salted PBKDF2 hash (CPasswordHash). Rows of the older, enciphered form are
// checked by deciphering them and hashed at the next successful log-in.
#pragma once

#include <QByteArray>

#include <cstddef>

// The older form alone, as earlier versions wrote it: true and the result in
// *out; false leaves *out as it was.
bool blowfishEncryptHex(const QByteArray &plain, QByteArray *out, bool keyFlag);
// False for text that is not upper-case hexadecimal of whole 8-byte blocks.
// The result is the deciphered bytes up to the first zero byte.
bool blowfishDecryptHex(const QByteArray &hex, QByteArray *out, bool keyFlag);

// Whether a stored value is in the current (authenticated) form.
bool isCurrentSecretForm(const QByteArray &stored);

// C-string wrappers of the stored form. Enciphering always writes the current
// form; deciphering reads it and the older form under the flag's key. The
// result and its terminator are copied into out only on success and when they
// fit in outSize bytes; otherwise out is untouched and the result is false
// (also for text that does not decipher, and for a value that fails its
// authentication, which is logged without the value).
bool encryptDevicePassword(const char *plain, char *out, size_t outSize, bool keyFlag);
bool decryptDevicePassword(const char *hex, char *out, size_t outSize, bool keyFlag);

// Client user passwords (users.db and the user file): the stored hash text of
// a password, empty on failure.
QByteArray hashUserPassword(const QByteArray &password);

enum class UserPasswordCheck {
    Mismatch,
    Match, // the stored text is a current hash
    MatchButOld // it matches, but the stored text is to be hashed anew
};
// Compares in constant time; the older enciphered form is deciphered with
// the user-password key for the comparison only.
UserPasswordCheck verifyUserPassword(const QByteArray &stored, const QByteArray &password);
