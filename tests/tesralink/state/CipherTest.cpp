#include "CTestHost.h"
#include "platform/CBlowfish.h"
#include "platform/CIniFile.h"
#include "util/DevicePassword.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

namespace {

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
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i * 17);
    uint8_t copy[16];
    std::memcpy(copy, data, 16);
    ASSERT_TRUE(cipher.Encrypt(data, 16));
    EXPECT_NE(std::memcmp(copy, data, 16), 0);
    ASSERT_TRUE(cipher.Decrypt(data, 16));
    EXPECT_EQ(std::memcmp(copy, data, 16), 0);
    EXPECT_FALSE(cipher.Encrypt(data, 7));
}

TEST(DevicePassword, RoundTripsAndHexForm)
{
    CTempHome home;
    struct Case
    {
        QByteArray plain;
        int digits;
    } cases[] = {
        { "", 16 },
        { "1234567", 16 },
        { "12345678", 32 },
        { "it's a 'quote'", 32 },
        { "Kennwort-Überwachung", 48 },
        { QByteArray(63, 'x'), 128 },
    };
    for (const Case &c : cases) {
        char hex[256] = {};
        ASSERT_TRUE(encryptDevicePassword(c.plain.constData(), hex, sizeof(hex), true)) << c.plain.constData();
        EXPECT_EQ(static_cast<int>(std::strlen(hex)), c.digits) << c.plain.constData();
        EXPECT_EQ(QByteArray(hex), QByteArray(hex).toUpper());
        char back[64] = {};
        ASSERT_TRUE(decryptDevicePassword(hex, back, sizeof(back), true));
        EXPECT_EQ(QByteArray(back), c.plain);

        // The other key gives another text and does not read this one back.
        char other[256] = {};
        ASSERT_TRUE(encryptDevicePassword(c.plain.constData(), other, sizeof(other), false));
        EXPECT_STRNE(hex, other);
        char user[256] = {};
        ASSERT_TRUE(encryptPassword(c.plain.constData(), user, sizeof(user)));
        EXPECT_STRNE(hex, user);
        char userBack[64] = {};
        ASSERT_TRUE(decryptPassword(user, userBack, sizeof(userBack)));
        EXPECT_EQ(QByteArray(userBack), c.plain);
    }
}

TEST(DevicePassword, InvalidTextIsRefusedAndTheBufferKept)
{
    CTempHome home;
    char hex[256] = {};
    ASSERT_TRUE(encryptDevicePassword("secret", hex, sizeof(hex), true));
    const QByteArray valid(hex);
    for (const QByteArray &bad : { valid.toLower(), valid.left(15), valid.left(14), valid + "00",
             QByteArray("GG") + valid.mid(2), QByteArray() }) {
        char out[64];
        std::memset(out, 'k', sizeof(out));
        EXPECT_FALSE(decryptDevicePassword(bad.constData(), out, sizeof(out), true)) << bad.constData();
        EXPECT_EQ(out[0], 'k');
        QByteArray text = "kept";
        EXPECT_FALSE(blowfishDecryptHex(bad, &text, true));
        EXPECT_EQ(text, "kept");
    }
    // A result that does not fit the caller's buffer is not written either.
    char small[4];
    std::memset(small, 'k', sizeof(small));
    EXPECT_FALSE(decryptDevicePassword(hex, small, sizeof(small), true));
    EXPECT_EQ(small[0], 'k');
    char smallHex[16];
    EXPECT_FALSE(encryptDevicePassword("secret", smallHex, sizeof(smallHex), true));
}

TEST(DevicePassword, KeysAreSettings)
{
    CTempHome home;
    char before[256] = {};
    ASSERT_TRUE(encryptDevicePassword("secret", before, sizeof(before), true));
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DevicePasswordKey", "0011223344556677"));
    char after[256] = {};
    ASSERT_TRUE(encryptDevicePassword("secret", after, sizeof(after), true));
    EXPECT_STRNE(before, after);
    char back[64] = {};
    ASSERT_TRUE(decryptDevicePassword(after, back, sizeof(back), true));
    EXPECT_STREQ(back, "secret");

    // A malformed key setting falls back to the built-in key.
    ASSERT_TRUE(CIniFile(home.FilePath("config.ini")).SetString("Security/DevicePasswordKey", "not hex"));
    char fallback[256] = {};
    ASSERT_TRUE(encryptDevicePassword("secret", fallback, sizeof(fallback), true));
    EXPECT_STREQ(fallback, before);
}
