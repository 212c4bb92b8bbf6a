/*
 * Keeps a list of AES-256-GCM keys in a file and uses it to turn secrets into authenticated
 * hexadecimal text and back. Installation() gets the list through LoadOrCreateKey, which makes a
 * missing file first, and the constructor keeps it only when IsKeyList accepts it. Encipher uses
 * the first key, while Decipher tries them in order until a tag fits. Paths of key files made in
 * this process sit in one set behind a mutex, and a failed Decipher can take a path out as it
 * warns.
 */
#include "CSecretCipher.h"

#include "CAppFolder.h"
#include "CPasswordCipher.h"
#include "CPrivateFile.h"
#include "CWholeFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSecret, "platform.secret")

const unsigned char kVersion = 0x02;
const int kNonceBytes = 12;
const int kTagBytes = 16;
const int kOverhead = 1 + kNonceBytes + kTagBytes;

// OPENSSL_cleanse is used because a compiler may drop a plain memset on a buffer about to be
// freed. data() detaches a shared buffer first, so another holder of the same bytes keeps them.
void Wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Lets Ctx free the context on every way out, also when a step of the && chains fails.
struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char *Bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *Bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

// Keys lie back to back with no header, so the length is the only check: 64 bytes are two keys, 40
// bytes are refused, and 512 is the most.
bool IsKeyList(const QByteArray &keys)
{
    return !keys.isEmpty() && keys.size() % CSecretCipher::kKeyBytes == 0
        && keys.size() <= CSecretCipher::kKeyBytes * CSecretCipher::kMaxKeys;
}

// Whole 32-byte keys of the file, else empty.
QByteArray ReadKey(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QByteArray();
    // One byte more than the largest list, so that an oversized file shows: it fills all 513
    // bytes, which is no multiple of 32, and is refused instead of being cut to 16 keys.
    QByteArray key(CSecretCipher::kKeyBytes * CSecretCipher::kMaxKeys + 1, '\0');
    ssize_t total = 0;
    // A read may return less than was asked for, so it repeats until the end of the file, an error
    // or a full buffer.
    while (total < key.size()) {
        const ssize_t got = ::read(fd, key.data() + total, static_cast<size_t>(key.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    ::close(fd);
    key.truncate(static_cast<int>(total));
    if (!IsKeyList(key)) {
        Wipe(key);
        return QByteArray();
    }
    return key;
}

// Writes the keys into a private file beside the path and links it in (when
// another process made the file first, its key stands), or with `replace`
// renames it over the file.
bool WriteKeys(const QString &path, QByteArray key, bool replace)
{
    const int mode = S_IRUSR | S_IWUSR;
    const bool written = replace ? CWholeFile::Save(path, key, mode) : CWholeFile::Create(path, key, mode);
    Wipe(key);
    return written;
}

// Must be held around each use of MadeKeys(), which hands out a reference and takes no lock
// itself.
QMutex g_madeMutex;

// Key files this process made because they were missing; their paths are
// taken out once the loss of the former key has been told.
QSet<QString> &MadeKeys()
{
    static QSet<QString> paths;
    return paths;
}

bool MadeInThisRun(const QString &path)
{
    QMutexLocker lock(&g_madeMutex);
    return MadeKeys().contains(path);
}

// A value enciphered before the key file was made: the former key is lost.
void WarnLostKey(const QString &path)
{
    {
        QMutexLocker lock(&g_madeMutex);
        // remove() succeeds for one caller only, so several ciphers that carry the same path give
        // one warning between them.
        if (!MadeKeys().remove(path))
            return;
    }
    const QFileInfo info(path);
    qCWarning(lcSecret).noquote() << QStringLiteral(
        "%1 was missing beside the data of %2 and a new key was made: secrets enciphered with the "
        "former key cannot be read. The device passwords of every user's devices.db and the kept "
        "log-in and schedule program passwords of config.ini must be given again.")
                                         .arg(info.fileName(), info.absolutePath());
}

bool CreateKey(const QString &path)
{
    QByteArray key(CSecretCipher::kKeyBytes, '\0');
    if (RAND_bytes(Bytes(key), CSecretCipher::kKeyBytes) != 1)
        return false;
    return WriteKeys(path, std::move(key), false);
}

} // namespace

QString CSecretCipher::InstallationKeyPath()
{
    return CAppFolder::FilePath(QStringLiteral("secret.key"));
}

QByteArray CSecretCipher::LoadOrCreateKey(const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    // exists() follows links and is false for a dangling one, hence the second test: a link is
    // never taken for a missing file. ReadKey then refuses it through O_NOFOLLOW.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // Nothing is told yet: a first start has nothing enciphered, and a
        // lost key shows only when a value it enciphered is met (Decipher).
        if (!CPrivateFile::MakeFolder(QFileInfo(path).absolutePath()) || !CreateKey(path))
            return QByteArray();
        QMutexLocker lock(&g_madeMutex);
        MadeKeys().insert(path);
    }
    CPrivateFile::Tighten(path);
    return ReadKey(path);
}

QByteArray CSecretCipher::ReadKeyFile(const QString &path)
{
    return path.isEmpty() ? QByteArray() : ReadKey(path);
}

bool CSecretCipher::AddKey(const QString &path, const QByteArray &key)
{
    if (path.isEmpty() || key.size() != kKeyBytes)
        return false;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // Success here still goes on to the read and comparison below, so the answer rests on what
        // the file really holds.
        if (!CPrivateFile::MakeFolder(QFileInfo(path).absolutePath()) || !WriteKeys(path, QByteArray(key), false))
            return false;
    }
    QByteArray keys = ReadKey(path);
    if (keys.isEmpty())
        return false; // malformed: never replaced
    // This search comes before the test for a full list, so a file of 16 keys that already holds
    // this one still gives true.
    for (int at = 0; at < keys.size(); at += kKeyBytes) {
        if (keys.mid(at, kKeyBytes) == key) {
            Wipe(keys);
            CPrivateFile::Tighten(path);
            return true;
        }
    }
    if (keys.size() == kKeyBytes * kMaxKeys) {
        Wipe(keys);
        return false;
    }
    // Appended, never put in front: Encipher takes the first 32 bytes, so the installation's own
    // key goes on enciphering.
    keys += key;
    return WriteKeys(path, std::move(keys), true);
}

CSecretCipher CSecretCipher::Installation()
{
    const QString path = InstallationKeyPath();
    CSecretCipher cipher(LoadOrCreateKey(path));
    // Asked after the load, which is what records the path. Only ciphers made here, and their
    // copies, carry it; one built straight from keys never warns.
    if (MadeInThisRun(path))
        cipher.m_madeKeyPath = path;
    return cipher;
}

CSecretCipher::CSecretCipher(const QByteArray &key)
    : m_key(IsKeyList(key) ? key : QByteArray())
{ }

CSecretCipher::CSecretCipher(const CSecretCipher &other)
    : m_key(other.m_key)
    , m_madeKeyPath(other.m_madeKeyPath)
{ }

CSecretCipher::~CSecretCipher()
{
    // Only a buffer of this object alone is wiped, never one a copy shares.
    if (m_key.isDetached())
        Wipe(m_key);
}

QByteArray CSecretCipher::Encipher(const QByteArray &plainIn) const
{
    if (!HasKey())
        return QByteArray();
    const int nul = plainIn.indexOf('\0');
    const int length = nul >= 0 ? nul : static_cast<int>(plainIn.size());
    // Zero bytes up to 7 modulo 8, at least one.
    int padded = length + 1;
    // A 10-byte secret starts at 11 and grows to 15; an empty one gives 7, and one of 7 bytes
    // gives 15.
    while (padded % 8 != 7)
        ++padded;
    QByteArray plain(padded, '\0');
    std::memcpy(plain.data(), plainIn.constData(), static_cast<size_t>(length));

    // With 15 padded bytes the value has 44: version at 0, nonce at 1 to 12, body at 13 to 27, tag
    // at 28 to 43. In hexadecimal that is 88 characters.
    QByteArray out(kOverhead + padded, '\0');
    out[0] = static_cast<char>(kVersion);
    unsigned char *nonce = Bytes(out) + 1;
    unsigned char *body = nonce + kNonceBytes;
    unsigned char *tag = body + padded;
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order matters: the nonce length is set before the nonce is given, and the tag exists
    // only after the final step. The update without an output buffer feeds in the version byte as
    // authenticated data, so changing it later breaks the tag.
    bool ok = ctx && RAND_bytes(nonce, kNonceBytes) == 1
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(m_key), nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, &kVersion, 1) == 1
        && EVP_EncryptUpdate(ctx.get(), body, &len, Bytes(plain), padded) == 1 && len == padded
        && EVP_EncryptFinal_ex(ctx.get(), body + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    Wipe(plain);
    if (!ok)
        return QByteArray();
    return CPasswordCipher::ToHexText(out);
}

bool CSecretCipher::IsThisForm(const QByteArray &stored)
{
    // The shortest value has 36 bytes, or 72 characters. Four bytes over a multiple of 8 become 8
    // characters over a multiple of 16, as with 72 and 88.
    if (stored.size() < 2 * (kOverhead + 7) || stored.size() % 16 != 8 || !stored.startsWith("02"))
        return false;
    QByteArray bytes;
    return CPasswordCipher::FromHexText(stored, &bytes);
}

CSecretCipher::Result CSecretCipher::Decipher(const QByteArray &stored, QByteArray *plain) const
{
    // Tested before the key, so a caller without one can still tell an older value from a refused
    // one.
    if (!IsThisForm(stored))
        return OtherForm;
    if (!plain || !HasKey())
        return Refused;
    QByteArray bytes;
    CPasswordCipher::FromHexText(stored, &bytes);
    const int bodyBytes = static_cast<int>(bytes.size()) - kOverhead;
    const unsigned char *nonce = Bytes(bytes) + 1;
    const unsigned char *body = nonce + kNonceBytes;
    QByteArray tag = bytes.right(kTagBytes);
    QByteArray text(bodyBytes, '\0');
    bool ok = false;
    // The tag tells which of the keys enciphered the value.
    for (int at = 0; !ok && at < m_key.size(); at += kKeyBytes) {
        Ctx ctx(EVP_CIPHER_CTX_new());
        int len = 0;
        // The update writes out text before anything is verified; only the final step compares the
        // tag, which must be set by then. Until ok is true the text must not leave this function.
        ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
            && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
            && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(m_key) + at, nonce) == 1
            && EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(bytes), 1) == 1
            && EVP_DecryptUpdate(ctx.get(), Bytes(text), &len, body, bodyBytes) == 1
            && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, Bytes(tag)) == 1
            && EVP_DecryptFinal_ex(ctx.get(), Bytes(text) + len, &len) == 1;
    }
    if (!ok) {
        Wipe(text);
        if (!m_madeKeyPath.isEmpty())
            WarnLostKey(m_madeKeyPath);
        return Refused;
    }
    const int nul = text.indexOf('\0');
    *plain = nul >= 0 ? text.left(nul) : text;
    // Without a zero byte *plain shares this buffer; Wipe detaches first, so the result stays
    // whole.
    Wipe(text);
    return Deciphered;
}
