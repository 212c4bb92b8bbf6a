// Passwords kept in files and databases: Blowfish block by block (ECB) over
// the text padded with zero bytes to the next multiple of 8 above its length
// (so at least one zero byte, a whole zero block for a multiple of 8), written
// as upper-case hexadecimal digits. Reading back stops at the first zero byte.
//
// Each call runs the full key schedule; passwords are short and the calls
// rare, so nothing is cached. Intermediate buffers are wiped.
#pragma once

#include <QByteArray>
#include <QString>

class CPasswordCipher
{
public:
    // key: 1 to 56 bytes; a longer key is cut to 56, an empty one refuses
    // every call.
    explicit CPasswordCipher(const QByteArray &key);
    ~CPasswordCipher();

    // The text up to its first zero byte, enciphered; empty only for an empty key.
    QByteArray Encipher(const QByteArray &plain) const;
    // False (and *plain untouched) unless hex is upper-case hexadecimal of
    // whole 8-byte blocks; the empty text deciphers to the empty text.
    bool Decipher(const QByteArray &hex, QByteArray *plain) const;

    // Two digits per byte, high nibble first, 0-9 and A-F.
    static QByteArray ToHexText(const QByteArray &bytes);
    // False for an odd length or any character other than 0-9 and A-F.
    static bool FromHexText(const QByteArray &text, QByteArray *bytes);

    // A key kept as a setting: the hexadecimal text (either case, 2 to 112
    // digits, even length) as bytes, else the fallback's bytes.
    static QByteArray KeyFromSetting(const QString &hex, const QByteArray &fallbackHex);

private:
    QByteArray m_key;
};
