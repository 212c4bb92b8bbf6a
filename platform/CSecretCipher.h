// Secrets the programs must read back (device passwords, the remembered
// log-in, the schedule program's password) are enciphered with AES-256-GCM
// under a key of this installation: 32 random bytes made at the first start
// in "secret.key" of the application folder (mode 0600, the folder 0700).
// Another installation, with another key, cannot read the values.
//
// Stored form, upper-case hexadecimal of:
//   the version byte 0x02, a random 12-byte nonce, the enciphered text, the
//   16-byte tag.
// The text is the secret followed by zero bytes up to a length of 7 modulo 8,
// so the whole value is 4 bytes over a multiple of 8; the older Blowfish form
// (CPasswordCipher) is always whole 8-byte blocks, which tells the two apart.
// Reading back stops at the first zero byte, as for the older form.
#pragma once

#include <QByteArray>
#include <QString>

class CSecretCipher
{
public:
    static constexpr int kKeyBytes = 32;

    // "secret.key" in the application folder.
    static QString InstallationKeyPath();
    // The key of the file; when there is no file it is made first (32 bytes
    // of RAND_bytes, mode 0600, written whole before anyone can see it). An
    // unreadable or malformed file is never replaced: the result is empty.
    static QByteArray LoadOrCreateKey(const QString &path);

    // A cipher over the key of this installation.
    static CSecretCipher Installation();
    // A cipher over the given key; any other length than 32 bytes refuses
    // every call.
    explicit CSecretCipher(const QByteArray &key);
    ~CSecretCipher();
    CSecretCipher(const CSecretCipher &other);
    CSecretCipher &operator=(const CSecretCipher &) = delete;

    bool HasKey() const { return m_key.size() == kKeyBytes; }

    // The stored form of the text up to its first zero byte; empty without a
    // key or when the cipher failed.
    QByteArray Encipher(const QByteArray &plain) const;

    enum Result {
        Deciphered, // *plain holds the secret
        OtherForm, // not this form (perhaps the older one); *plain untouched
        Refused // this form, but the key or the tag does not fit: altered, or another installation's
    };
    Result Decipher(const QByteArray &stored, QByteArray *plain) const;

    // Whether the text has the layout of this form (says nothing of its tag).
    static bool IsThisForm(const QByteArray &stored);

private:
    QByteArray m_key;
};
