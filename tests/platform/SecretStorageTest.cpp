/*
 * Covers how secrets are kept on disk: the key file and its modes, the cipher that uses it, the
 * password hash and the mode of the settings file. Most tests follow one path: a key is loaded or
 * created in a temporary folder, handed to a cipher, and a value is enciphered and read back with
 * the same or another key. Output buffers are often preset to "kept", which shows that a refused
 * value leaves them alone. Damaged files and lost keys are tried as well, since an existing key
 * must not be overwritten.
 */
#include "CTestHost.h"
#include "platform/CIniFile.h"
#include "platform/CPasswordCipher.h"
#include "platform/CPasswordHash.h"
#include "platform/CSecretCipher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <utility>

namespace {

// Gives the permission bits alone, or -1 when stat fails, which equals no mode. stat follows
// links, so for a linked folder this is the mode of its target.
int ModeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Files made while the umask would leave them readable by everyone.
struct OpenUmask
{
    // umask sets the new mask and returns the old one, which the destructor puts back. The mask
    // belongs to the whole process, so an object of this type must live until the files of the
    // test are made.
    mode_t previous = ::umask(022);
    ~OpenUmask() { ::umask(previous); }
};

} // namespace

TEST(SecretCipher, TheKeyFileIsMadeOnceAndPrivate)
{
    OpenUmask umask;
    QTemporaryDir dir;
    // The folder "app" does not exist yet, so the call has to make it too, with mode 0700.
    const QString path = dir.filePath(QStringLiteral("app/secret.key"));
    const QByteArray key = CSecretCipher::LoadOrCreateKey(path);
    ASSERT_EQ(key.size(), CSecretCipher::kKeyBytes);
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("app"))), 0700);
    EXPECT_EQ(CSecretCipher::LoadOrCreateKey(path), key) << "the second start reads the same key";
    EXPECT_NE(CSecretCipher::LoadOrCreateKey(dir.filePath(QStringLiteral("other.key"))), key);

    // A key file made readable by others is tightened when it is read.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    EXPECT_EQ(CSecretCipher::LoadOrCreateKey(path), key);
    EXPECT_EQ(ModeOf(path), 0600);

    // A damaged key file is never replaced: its values stay for a repair.
    QFile damaged(path);
    // Truncating and writing 5 bytes leaves a file that is no whole key. The answer must be an
    // empty key, with the 5 bytes still there afterwards.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("short");
    damaged.close();
    EXPECT_TRUE(CSecretCipher::LoadOrCreateKey(path).isEmpty());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), "short");
}

TEST(SecretCipher, AnApplicationFolderThatIsALinkGetsItsKey)
{
    // An operator who keeps the application folder on another disk links it.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    // Mode 0750 differs from the 0700 a newly made folder gets, so a change made through the link
    // would show below.
    ASSERT_TRUE(QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    const QString app = dir.filePath(QStringLiteral("app"));
    ASSERT_TRUE(QFile::link(target, app));

    const QByteArray key = CSecretCipher::LoadOrCreateKey(app + QStringLiteral("/secret.key"));
    ASSERT_EQ(key.size(), CSecretCipher::kKeyBytes);
    EXPECT_EQ(ModeOf(target + QStringLiteral("/secret.key")), 0600);
    EXPECT_EQ(ModeOf(target), 0750) << "the link is not followed to change a mode";
    EXPECT_TRUE(QFileInfo(app).isSymLink());
    EXPECT_EQ(CSecretCipher::LoadOrCreateKey(app + QStringLiteral("/secret.key")), key);
    EXPECT_TRUE(CSecretCipher::AddKey(app + QStringLiteral("/added.key"), key));

    // A link to nothing is no folder.
    const QString dangling = dir.filePath(QStringLiteral("gone"));
    // Creating the link succeeds although its target is missing. The key call must then return
    // empty instead of making the target.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_TRUE(CSecretCipher::LoadOrCreateKey(dangling + QStringLiteral("/secret.key")).isEmpty());
}

TEST(SecretCipher, RoundTripsAndTwoInstallationsCannotReadEachOther)
{
    QTemporaryDir dir;
    // Two key files in one folder stand for two installations, each with its own random key.
    const CSecretCipher mine(CSecretCipher::LoadOrCreateKey(dir.filePath(QStringLiteral("a.key"))));
    const CSecretCipher theirs(CSecretCipher::LoadOrCreateKey(dir.filePath(QStringLiteral("b.key"))));
    ASSERT_TRUE(mine.HasKey());
    // The lengths lie on both sides of an 8-byte block: 0, 1, 7 and 8, then a text with a
    // non-ASCII letter and one of 63 bytes.
    for (const QByteArray &plain : { QByteArray(), QByteArray("a"), QByteArray("1234567"), QByteArray("12345678"),
             QByteArray("Kennwort-Überwachung"), QByteArray(63, 'x') }) {
        const QByteArray stored = mine.Encipher(plain);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^02[0-9A-F]+$")).match(QString::fromLatin1(stored)).hasMatch())
            << stored.constData();
        // Short texts are left out: random cipher text holds two or four
        // given hexadecimal digits often enough.
        if (plain.size() >= 7)
            EXPECT_FALSE(stored.contains(plain.toHex().toUpper()));
        EXPECT_TRUE(CSecretCipher::IsThisForm(stored));
        EXPECT_NE(mine.Encipher(plain), stored) << "every value gets its own nonce";
        // The preset matters for the empty text: back must be emptied, not left as it was.
        QByteArray back = "kept";
        ASSERT_EQ(mine.Decipher(stored, &back), CSecretCipher::Deciphered);
        EXPECT_EQ(back, plain);
        back = "kept";
        EXPECT_EQ(theirs.Decipher(stored, &back), CSecretCipher::Refused) << "another installation's key";
        EXPECT_EQ(back, "kept");
    }
    // Text after a zero byte is not part of the secret, as in the older form.
    QByteArray back;
    ASSERT_EQ(mine.Decipher(mine.Encipher(QByteArray("ab\0cd", 5)), &back), CSecretCipher::Deciphered);
    EXPECT_EQ(back, "ab");
}

TEST(SecretCipher, AlteredValuesAreRefusedAndOlderFormsAreOtherForms)
{
    QTemporaryDir dir;
    const CSecretCipher cipher(CSecretCipher::LoadOrCreateKey(dir.filePath(QStringLiteral("a.key"))));
    const QByteArray stored = cipher.Encipher("secret");
    // One digit changed in the nonce, the text and the tag.
    for (int at : { 3, 30, static_cast<int>(stored.size()) - 1 }) {
        QByteArray altered = stored;
        // The new digit is still upper-case hexadecimal and differs from the old one. The value
        // thus keeps its form and is Refused; a lower-case digit would make it OtherForm.
        altered[at] = altered[at] == 'A' ? 'B' : 'A';
        QByteArray back = "kept";
        EXPECT_EQ(cipher.Decipher(altered, &back), CSecretCipher::Refused) << at;
        EXPECT_EQ(back, "kept");
    }
    // Values of the older form (whole 8-byte blocks) and malformed text are
    // not of this form; a cipher without a key refuses.
    const QByteArray old = CPasswordCipher(QByteArray::fromHex("5465737261446576")).Encipher("secret");
    QByteArray back;
    // In turn: the older form, lower case, one byte cut off, the bare prefix, another prefix and
    // nothing. OtherForm lets a caller tell these from a value of this form that the key cannot
    // open.
    for (const QByteArray &other : { old, stored.toLower(), stored.left(stored.size() - 2), QByteArray("02"),
             QByteArray("03") + stored.mid(2), QByteArray() })
        EXPECT_EQ(cipher.Decipher(other, &back), CSecretCipher::OtherForm) << other.constData();
    // 16 bytes are not a key of the right size, so this cipher has none. It refuses a well-formed
    // value and enciphers to an empty text, which a caller must not take for a stored secret.
    EXPECT_EQ(CSecretCipher(QByteArray(16, 'k')).Decipher(stored, &back), CSecretCipher::Refused);
    EXPECT_TRUE(CSecretCipher(QByteArray(16, 'k')).Encipher("x").isEmpty());
}

TEST(PasswordHash, IsSaltedSlowAndOnlyVerifies)
{
    const QByteArray hash = CPasswordHash::Make("quast");
    // The fields are the rounds, a salt of 16 bytes as 32 digits and a SHA-256 result of 32 bytes
    // as 64 digits.
    const QRegularExpression form(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
    const auto match = form.match(QString::fromLatin1(hash));
    ASSERT_TRUE(match.hasMatch()) << hash.constData();
    // The guidance's rounds for PBKDF2 with HMAC-SHA-256.
    EXPECT_GE(match.captured(1).toInt(), 600000);
    EXPECT_NE(CPasswordHash::Make("quast"), hash) << "a fresh salt each time";
    EXPECT_TRUE(CPasswordHash::Verify(hash, "quast"));
    EXPECT_FALSE(CPasswordHash::Verify(hash, "quast "));
    EXPECT_FALSE(CPasswordHash::Verify(hash, ""));
    EXPECT_FALSE(CPasswordHash::IsWeakerThanNew(hash));

    // The rounds are stored in the text, so Verify can repeat the 1000 used here without being
    // told. Such a hash still verifies but is reported as weaker than a new one, so a caller can
    // replace it.
    const QByteArray weak = CPasswordHash::Make("pw", 1000);
    EXPECT_TRUE(CPasswordHash::Verify(weak, "pw"));
    EXPECT_TRUE(CPasswordHash::IsWeakerThanNew(weak));
    QByteArray altered = weak;
    // Picks a digit that surely differs: 0 becomes 1, anything else becomes 0. The form stays
    // valid, so it is the comparison that fails.
    altered[altered.size() - 1] = altered.endsWith('0') ? '1' : '0';
    EXPECT_FALSE(CPasswordHash::Verify(altered, "pw"));
    // "pbkdf2-sha256" has 13 characters, so mid(13) keeps everything from the first dollar sign
    // and just the name of the method changes.
    for (const QByteArray &bad : { QByteArray(), QByteArray("quast"), QByteArray("pbkdf2-sha256$10$00$00"),
             hash.toUpper(), QByteArray("sha1") + hash.mid(13) })
        EXPECT_FALSE(CPasswordHash::Verify(bad, "quast")) << bad.constData();
}

TEST(IniFileModes, ANewFileIsPrivateAndAnExistingOneKeepsItsMode)
{
    OpenUmask umask;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(CIniFile(path).SetString(QStringLiteral("Login/password"), QStringLiteral("02AB")));
    EXPECT_EQ(ModeOf(path), 0600);
    // This is 0640, neither the 0600 of a new file nor the 0644 the umask would allow, so the last
    // check shows the mode was really kept.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(CIniFile(path).SetInt(QStringLiteral("Local/x"), 1));
    EXPECT_EQ(ModeOf(path), 0640);
}

TEST(SecretCipher, OnlyAKeyLostWithEncipheredDataIsLogged)
{
    // Static because a lambda used as a Qt message handler must be a plain function pointer and
    // cannot capture a local. It is cleared in case the test runs more than once in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg)
                  warnings << text;
          });
    CTempHome home;
    // A first start: the data folder (users.db) is there before any secret.
    ASSERT_TRUE(QDir().mkpath(home.FilePath(QStringLiteral("data/users"))));
    // The first use makes the key file; the removal further down would fail if it had not.
    const QByteArray stored = CSecretCipher::Installation().Encipher("cam-pw");
    QByteArray back;
    EXPECT_EQ(CSecretCipher::Installation().Decipher(stored, &back), CSecretCipher::Deciphered);
    EXPECT_TRUE(warnings.isEmpty()) << "a first start has nothing to lose: " << warnings.join('\n').toStdString();

    // The key is lost and the data stays: a new key is made, and the first
    // value of the former key that is met tells it, once.
    ASSERT_TRUE(QFile::remove(CSecretCipher::InstallationKeyPath()));
    // The same process has to notice that the file is gone and go on with a new key.
    EXPECT_FALSE(CSecretCipher::Installation().Encipher("new-pw").isEmpty());
    EXPECT_TRUE(warnings.isEmpty()) << "nothing enciphered with the former key was met yet";
    // The value is met twice, yet one warning is expected in the end.
    EXPECT_EQ(CSecretCipher::Installation().Decipher(stored, &back), CSecretCipher::Refused);
    EXPECT_EQ(CSecretCipher::Installation().Decipher(stored, &back), CSecretCipher::Refused);
    // Put back before the checks below, because a failing ASSERT leaves the test at once and the
    // handler would stay installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("secret.key was missing"))) << warnings.at(0).toStdString();
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("device passwords"))) << warnings.at(0).toStdString();
}

TEST(SecretCipher, AnAddedKeyDeciphersAndTheFirstStillEnciphers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.key"));
    const CSecretCipher other(CSecretCipher::LoadOrCreateKey(dir.filePath(QStringLiteral("other.key"))));
    const QByteArray theirs = other.Encipher("theirs");
    // No file yet: the added key becomes the installation's.
    ASSERT_TRUE(CSecretCipher::AddKey(path, CSecretCipher::ReadKeyFile(dir.filePath(QStringLiteral("other.key")))));
    EXPECT_EQ(CSecretCipher::ReadKeyFile(path), CSecretCipher::ReadKeyFile(dir.filePath(QStringLiteral("other.key"))));

    // Without the file, the next call makes a fresh key, so path now holds an own key that differs
    // from the one in other.key.
    QFile::remove(path);
    const CSecretCipher mine(CSecretCipher::LoadOrCreateKey(path));
    const QByteArray own = mine.Encipher("own");
    const QByteArray otherKey = CSecretCipher::ReadKeyFile(dir.filePath(QStringLiteral("other.key")));
    ASSERT_TRUE(CSecretCipher::AddKey(path, otherKey));
    ASSERT_TRUE(CSecretCipher::AddKey(path, otherKey)) << "a key it holds is not added twice";
    // The keys lie one after the other in the file. Adding the same key twice still leaves two in
    // all.
    EXPECT_EQ(CSecretCipher::ReadKeyFile(path).size(), 2 * CSecretCipher::kKeyBytes);
    EXPECT_EQ(ModeOf(path), 0600);
    // LoadOrCreateKey returns both keys in one array, and the cipher takes them in file order: the
    // first enciphers, and each is tried when deciphering.
    const CSecretCipher both(CSecretCipher::LoadOrCreateKey(path));
    QByteArray plain;
    for (const auto &[stored, expected] : { std::pair { own, "own" }, std::pair { theirs, "theirs" } }) {
        ASSERT_EQ(both.Decipher(stored, &plain), CSecretCipher::Deciphered);
        EXPECT_EQ(plain, expected);
    }
    // mine was built before the key was added and knows the own key alone, so its success shows
    // which key both used. The refusal by other confirms it.
    ASSERT_EQ(mine.Decipher(both.Encipher("new"), &plain), CSecretCipher::Deciphered) << "the own key enciphers";
    EXPECT_EQ(other.Decipher(both.Encipher("new"), &plain), CSecretCipher::Refused);

    // A damaged file and a key of the wrong size are refused and change nothing.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("short");
    damaged.close();
    // Two refusals: 5 bytes in the file are no whole number of keys, and a 16-byte key has the
    // wrong size. The second must not leave a new x.key behind.
    EXPECT_FALSE(CSecretCipher::AddKey(path, otherKey));
    EXPECT_FALSE(CSecretCipher::AddKey(dir.filePath(QStringLiteral("x.key")), QByteArray(16, 'k')));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), "short");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.key"))));
}
