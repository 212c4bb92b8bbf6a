// Encipherment of the passwords Vistrel and Skedra keep in their own files.
//
// The remembered log-in password in config.ini and Skedra's password are
// enciphered under the installation's key with an authenticated cipher
// (platform/CSecretCipher.h), as upper-case hexadecimal: encipherSecret and
// decipherSecret. The older form of these values (Blowfish under the program's
// key, CMainIni::getPasswordKey) is still read; the caller writes the value
// again in the new form when it was old.
//
// The device export file keeps its own format, which other installations
// read: Blowfish block by block under the program's key, the text padded with
// zero bytes to the next multiple of 8 above its length, written as
// upper-case hexadecimal: encryptPassword and decryptPassword.
//
// Texts are taken as UTF-8 bytes, which is the local 8-bit code here.
#pragma once

#include <QString>

// The export form. Always true; *hex receives 16 digits per started 8 bytes
// of the text (the empty text gives 16 digits).
bool encryptPassword(const QString &plain, QString *hex);
// False (and *plain untouched) for a text that is not upper-case hexadecimal
// of whole 8-byte blocks; the empty text deciphers to the empty text.
bool decryptPassword(const QString &hex, QString *plain);

// The stored form of a kept password; false (and *hex untouched) when the
// installation's key cannot be had.
bool encipherSecret(const QString &plain, QString *hex);
// Reads either form; *oldForm (when given) tells that the value was of the
// older form and is to be written again. False (and *plain untouched) for a
// text of neither form and for a value that fails its authentication
// (altered, or another installation's), which is logged without the value.
// The empty text reads as the empty password.
bool decipherSecret(const QString &hex, QString *plain, bool *oldForm = nullptr);
