/*
 * Makes salted password hashes and checks passwords against them. Make draws a salt, runs Derive
 * and joins the fields with '$'. Verify, IsHash and IsWeakerThanNew read the text through Parse,
 * which accepts the one spelling Make writes. Verify then repeats Derive with the salt and count
 * from the text, so hashes with different counts work side by side.
 */
#include "CPasswordHash.h"

#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const char kScheme[] = "pbkdf2-sha256";
const int kSaltBytes = 16;
const int kHashBytes = 32;
const int kMinIterations = 1000;
// Also bounds the time a stored count can make Verify spend.
const int kMaxIterations = 10000000;

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool IsLowerHex(const QByteArray &text)
{
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return !text.isEmpty() && text.size() % 2 == 0;
}

bool Parse(const QByteArray &stored, Parsed *out)
{
    const QList<QByteArray> parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Converting the number back refuses other spellings of it: "01000" reads as 1000 but does not
    // equal "1000".
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations || parts[1] != QByteArray::number(iterations))
        return false;
    // The salt must have 32 digits and the hash 64. *out is written only after every check has
    // passed.
    if (!IsLowerHex(parts[2]) || !IsLowerHex(parts[3]) || parts[2].size() != 2 * kSaltBytes
        || parts[3].size() != 2 * kHashBytes)
        return false;
    out->iterations = iterations;
    out->salt = QByteArray::fromHex(parts[2]);
    out->hash = QByteArray::fromHex(parts[3]);
    return true;
}

// An empty result means that the derivation failed; otherwise it has 32 bytes.
QByteArray Derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()), iterations,
            EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char *>(hash.data()))
        != 1)
        return QByteArray();
    return hash;
}

} // namespace

QByteArray CPasswordHash::Make(const QByteArray &password, int iterations)
{
    if (iterations < kMinIterations || iterations > kMaxIterations)
        return QByteArray();
    QByteArray salt(kSaltBytes, '\0');
    // Without random bytes no hash is made, as the salt would stay all zeros and be the same for
    // each password.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return QByteArray();
    const QByteArray hash = Derive(password, salt, iterations);
    if (hash.isEmpty())
        return QByteArray();
    return QByteArray(kScheme) + '$' + QByteArray::number(iterations) + '$' + salt.toHex() + '$' + hash.toHex();
}

bool CPasswordHash::IsHash(const QByteArray &stored)
{
    Parsed parsed;
    return Parse(stored, &parsed);
}

bool CPasswordHash::Verify(const QByteArray &stored, const QByteArray &password)
{
    Parsed parsed;
    if (!Parse(stored, &parsed))
        return false;
    const QByteArray hash = Derive(password, parsed.salt, parsed.iterations);
    return !hash.isEmpty() && Equal(hash, parsed.hash);
}

bool CPasswordHash::IsWeakerThanNew(const QByteArray &stored)
{
    Parsed parsed;
    // False also for text that is no hash, so it does not by itself mean that the hash is up to
    // date. A count of 100000 gives true, 600000 gives false.
    return Parse(stored, &parsed) && parsed.iterations < kIterations;
}

bool CPasswordHash::Equal(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies. Two empty strings
    // count as equal.
    return a.isEmpty() || CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}
