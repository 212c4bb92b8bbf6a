// Secrets the programs must read back (device passwords, the remembered
// log-in, the schedule program's password) are enciphered with AES-256-GCM
// under a key of this installation: 32 random bytes made at the first start
// in "secret.key" of the application folder (mode 0600, the folder 0700).
// Another installation, with another key, cannot read the values.
//
// A restored backup brings the key its values were enciphered with: when the
// installation has another one, that key is added to the file after the
// installation's own (AddKey). The file then holds several keys of 32 bytes;
// the first enciphers, every one deciphers.
//
// A key file made while data was there means the former key is lost. That is
// told (one warning) only when a value of this form is met that the key made
// in this run cannot decipher: a first start, with nothing enciphered yet,
// tells nothing.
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
    // Keys one file may hold.
    static constexpr int kMaxKeys = 16;

    // "secret.key" in the application folder.
    static QString InstallationKeyPath();
    // The key of the file; when there is no file it is made first (32 bytes
    // of RAND_bytes, mode 0600, written whole before anyone can see it) and
    // noted as made in this run. An unreadable or malformed file is never
    // replaced: the result is empty.
    static QByteArray LoadOrCreateKey(const QString &path);
    // The keys of the file, never made; empty when it is missing or malformed.
    static QByteArray ReadKeyFile(const QString &path);
    // Makes `key` (32 bytes) one that the file's cipher deciphers with: a
    // missing file is made with it (mode 0600), an existing one keeps its own
    // key first and gains this one after it. True when the file holds it.
    static bool AddKey(const QString &path, const QByteArray &key);

    // A cipher over the key of this installation; when that key was made in
    // this run, a value it cannot decipher tells the former key's loss.
    static CSecretCipher Installation();
    // A cipher over the given keys (as the key file holds them: the first
    // enciphers); any other length than a whole number of 32-byte keys
    // refuses every call.
    explicit CSecretCipher(const QByteArray &key);
    ~CSecretCipher();
    CSecretCipher(const CSecretCipher &other);
    CSecretCipher &operator=(const CSecretCipher &) = delete;

    bool HasKey() const { return !m_key.isEmpty(); }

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
    // The key file, when this run made it.
    QString m_madeKeyPath;
};
