// Encipherment of the passwords Vistrel keeps in its own files: the
// remembered log-in password in config.ini and the password attribute of the
// device export file. Blowfish block by block under the program's key
// (CMainIni::getPasswordKey, a setting), the text padded with zero bytes to
// the next multiple of 8 above its length, written as upper-case hexadecimal.
// Skedra uses the same key for the password it keeps.
//
// Texts are taken as UTF-8 bytes, which is the local 8-bit code here.
#pragma once

#include <QString>

// Always true; *hex receives 16 digits per started 8 bytes of the text (the
// empty text gives 16 digits).
bool encryptPassword(const QString &plain, QString *hex);
// False (and *plain untouched) for a text that is not upper-case hexadecimal
// of whole 8-byte blocks; the empty text deciphers to the empty text.
bool decryptPassword(const QString &hex, QString *plain);
