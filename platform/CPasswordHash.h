// One-way storage of the client's own user passwords: PBKDF2 with
// HMAC-SHA-256 over the password and a random 16-byte salt, kept as the text
//   pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
// (lower-case hexadecimal, a 32-byte hash). Nothing turns the text back into
// the password; a password is only compared, in constant time.
#pragma once

#include <QByteArray>

class CPasswordHash
{
public:
    // The iterations a new hash gets: the current guidance for PBKDF2 with
    // HMAC-SHA-256. A stored hash of fewer is made again at its next check
    // (IsWeakerThanNew).
    static constexpr int kIterations = 600000;

    // The stored text of the password, with a fresh salt; empty only when the
    // random source or the hash failed.
    static QByteArray Make(const QByteArray &password, int iterations = kIterations);
    // Whether the text has the form above (any iteration count from 1000 on).
    static bool IsHash(const QByteArray &stored);
    // True when the stored text is a hash of the password.
    static bool Verify(const QByteArray &stored, const QByteArray &password);
    // True for a hash made with fewer iterations than new hashes get.
    static bool IsWeakerThanNew(const QByteArray &stored);
    // Constant-time equality of two byte strings (their lengths are not secret).
    static bool Equal(const QByteArray &a, const QByteArray &b);
};
