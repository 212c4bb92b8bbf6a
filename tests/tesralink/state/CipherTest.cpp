/*
 * Checks the Blowfish cipher against fixed vectors, then the device password text built on it:
 * round trips, refused input, the older text form and keys taken from the settings. The password
 * tests open a CTempHome first, since the key belongs to the installation, and a second CTempHome
 * plays another installation. Refusals are checked by filling the output with a marker byte
 * beforehand and finding it unchanged afterwards.
 */
#include "CTestHost.h"
#include "platform/CBlowfish.h"
#include "platform/CIniFile.h"
#include "util/DevicePassword.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

namespace {

// Encrypts the decoded block in place; the upper-case hex makes the result comparable with the
// vectors as they are written below.
QByteArray EncryptBlock(const QByteArray &keyHex, const QByteArray &plainHex)
{
    const QByteArray key = QByteArray::fromHex(keyHex);
    QByteArray block = QByteArray::fromHex(plainHex);
    CBlowfish cipher(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
    cipher.Encrypt(reinterpret_cast<uint8_t *>(block.data()), static_cast<size_t>(block.size()));
    return block.toHex().toUpper();
}

} // namespace

TEST(Blowfish, PublishedVectors)
{
    EXPECT_EQ(EncryptBlock("0000000000000000", "0000000000000000"), "4EF997456198DD78");
    EXPECT_EQ(EncryptBlock("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"), "51866FD5B85ECB8A");
    EXPECT_EQ(EncryptBlock("3000000000000000", "1000000000000001"), "7D856F9A613063F2");
    EXPECT_EQ(EncryptBlock("0123456789ABCDEF", "1111111111111111"), "61F9C3802281B096");

    const QByteArray key = QByteArray::fromHex("FEDCBA9876543210");
    CBlowfish cipher(reinterpret_cast<const uint8_t *>(key.constData()), 8);
    uint8_t data[16];
    // Sixteen different bytes, 0x00, 0x11 up to 0xFF: 15 * 17 = 255 still fits a byte.
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i * 17);
    uint8_t copy[16];
    std::memcpy(copy, data, 16);
    ASSERT_TRUE(cipher.Encrypt(data, 16));
    EXPECT_NE(std::memcmp(copy, data, 16), 0);
    ASSERT_TRUE(cipher.Decrypt(data, 16));
    EXPECT_EQ(std::memcmp(copy, data, 16), 0);
    // Blowfish works on 8-byte blocks, so a length of 7 has to be refused.
    EXPECT_FALSE(cipher.Encrypt(data, 7));
}

TEST(DevicePassword, RoundTripsUnderTheInstallationsKey)
{
    CTempHome home;
    char hex[256] = {};
    // The list runs from the empty password to 63 characters, the most that back[64] holds with
    // its terminator.
    for (const QByteArray &plain : { QByteArray(), QByteArray("1234567"), QByteArray("it's a 'quote'"),
             QByteArray("Kennwort-Überwachung"), QByteArray(63, 'x') }) {
        ASSERT_TRUE(encryptDevicePassword(plain.constData(), hex, sizeof(hex), true)) << plain.constData();
        EXPECT_EQ(QByteArray(hex), QByteArray(hex).toUpper());
        EXPECT_TRUE(isCurrentSecretForm(hex));
        char back[64] = {};
        ASSERT_TRUE(decryptDevicePassword(hex, back, sizeof(back), true));
        EXPECT_EQ(QByteArray(back), plain);
    }
    // Another installation (another key file) reads none of it.
    ASSERT_TRUE(encryptDevicePassword("secret", hex, sizeof(hex), true));
    {
        CTempHome other;
        char back[64];
        std::memset(back, 'k', sizeof(back));
        EXPECT_FALSE(decryptDevicePassword(hex, back, sizeof(back), true));
        EXPECT_EQ(back[0], 'k');
    }
    // The inner home is gone here, so the first installation's key applies again and the unchanged
    // text decrypts.
    char back[64] = {};
    ASSERT_TRUE(decryptDevicePassword(hex, back, sizeof(back), true));
    EXPECT_STREQ(back, "secret");
}

TEST(DevicePassword, InvalidOrAlteredTextIsRefusedAndTheBufferKept)
{
    CTempHome home;
    char hex[256] = {};
    ASSERT_TRUE(encryptDevicePassword("secret", hex, sizeof(hex), true));
    const QByteArray valid(hex);
    QByteArray altered = valid;
    // The swapped digit keeps the length and stays upper-case hex, so a check of the form alone
    // would let it pass.
    altered[30] = altered[30] == 'A' ? 'B' : 'A';
    // 15 digits end in half a byte; 14 digits are 7 whole bytes but no whole cipher block.
    for (const QByteArray &bad : { valid.toLower(), valid.left(15), valid.left(14), valid + "00",
             QByteArray("GG") + valid.mid(2), QByteArray(), altered }) {
        char out[64];
        std::memset(out, 'k', sizeof(out));
        EXPECT_FALSE(decryptDevicePassword(bad.constData(), out, sizeof(out), true)) << bad.constData();
        EXPECT_EQ(out[0], 'k');
    }
    // A result that does not fit the caller's buffer is not written either.
    char small[4];
    std::memset(small, 'k', sizeof(small));
    // "secret" needs 7 bytes with its terminator, and small has 4.
    EXPECT_FALSE(decryptDevicePassword(hex, small, sizeof(small), true));
    EXPECT_EQ(small[0], 'k');
    char smallHex[16];
    EXPECT_FALSE(encryptDevicePassword("secret", smallHex, sizeof(smallHex), true));
}

TEST(DevicePassword, TheOlderFormIsStillRead)
{
    CTempHome home;
    for (bool keyFlag : { true, false }) {
        QByteArray old;
        ASSERT_TRUE(blowfishEncryptHex("legacy", &old, keyFlag));
        // Six characters fill up to one 8-byte block, which is 16 hex digits.
        EXPECT_EQ(old.size(), 16);
        EXPECT_FALSE(isCurrentSecretForm(old));
        char back[64] = {};
        ASSERT_TRUE(decryptDevicePassword(old.constData(), back, sizeof(back), keyFlag));
        EXPECT_STREQ(back, "legacy");
        QByteArray text = "kept";
        EXPECT_FALSE(blowfishDecryptHex(old.toLower(), &text, keyFlag));
        EXPECT_EQ(text, "kept");
    }
}

TEST(DevicePassword, KeysAreSettings)
{
    CTempHome home;
    QByteArray before;
    // The new home has no key setting yet, so this text is made with the built-in key and serves
    // as the reference for the fallback below.
    ASSERT_TRUE(blowfishEncryptHex("secret", &before, true));
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DevicePasswordKey", "0011223344556677"));
    QByteArray after;
    // The changed setting must take effect at the next call, with no restart in between.
    ASSERT_TRUE(blowfishEncryptHex("secret", &after, true));
    EXPECT_NE(before, after);
    char back[64] = {};
    ASSERT_TRUE(decryptDevicePassword(after.constData(), back, sizeof(back), true));
    EXPECT_STREQ(back, "secret");

    // A malformed key setting falls back to the built-in key.
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DevicePasswordKey", "not hex"));
    QByteArray fallback;
    ASSERT_TRUE(blowfishEncryptHex("secret", &fallback, true));
    EXPECT_EQ(fallback, before);
}
