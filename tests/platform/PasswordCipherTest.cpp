/*
 * Checks the block cipher against known results, then the password layer that turns text into
 * hexadecimal digits and back. The first test runs the chaining and feedback modes in place on one
 * buffer, so each decryption starts from the bytes its encryption left. The second goes through
 * padding, refused input, the hex helpers and the choice of key from a setting.
 */
#include "platform/CBlowfish.h"
#include "platform/CPasswordCipher.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// The published test vectors of the cipher's chaining modes.
TEST(Blowfish, ChainingAndFeedbackVectors)
{
    const QByteArray key = Hex("0123456789ABCDEFF0E1D2C3B4A59687");
    const QByteArray iv = Hex("FEDCBA9876543210");
    const CBlowfish cipher(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
    const auto ivBytes = reinterpret_cast<const uint8_t *>(iv.constData());

    // The text is 28 bytes and four zeros make it 32, four whole 8-byte blocks. CBC refuses the 30
    // bytes tried below.
    QByteArray cbc("7654321 Now is the time for ", 28);
    cbc.append(4, '\0');
    const QByteArray plainCbc = cbc;
    ASSERT_TRUE(cipher.EncryptCbc(reinterpret_cast<uint8_t *>(cbc.data()), 32, ivBytes));
    EXPECT_EQ(cbc.toHex().toUpper(), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    ASSERT_TRUE(cipher.DecryptCbc(reinterpret_cast<uint8_t *>(cbc.data()), 32, ivBytes));
    EXPECT_EQ(cbc, plainCbc);
    EXPECT_FALSE(cipher.EncryptCbc(reinterpret_cast<uint8_t *>(cbc.data()), 30, ivBytes));

    // The written zero counts as the 29th byte. Feedback mode needs no padding: three blocks and
    // five bytes give 58 digits.
    QByteArray cfb("7654321 Now is the time for \0", 29);
    const QByteArray plainCfb = cfb;
    cipher.EncryptCfb64(reinterpret_cast<uint8_t *>(cfb.data()), 29, ivBytes);
    EXPECT_EQ(cfb.toHex().toUpper(), "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
    cipher.DecryptCfb64(reinterpret_cast<uint8_t *>(cfb.data()), 29, ivBytes);
    EXPECT_EQ(cfb, plainCfb);
    EXPECT_EQ(iv, Hex("FEDCBA9876543210")) << "the initial value is not changed";
}

TEST(PasswordCipher, PaddingHexAndRefusals)
{
    // The empty text under the all-zero key is the zero block: the cipher's
    // first published vector.
    EXPECT_EQ(CPasswordCipher(QByteArray(8, '\0')).Encipher(QByteArray()), "4E59A3A41F4616C7");

    const CPasswordCipher cipher(Hex("A7AB1ECC247E646E"));
    // At least one zero byte is added before filling the block, so 7 characters fit in 16 digits
    // while 8 need a second block and 32.
    const struct
    {
        QByteArray plain;
        int digits;
    } cases[] = { { "", 16 }, { "1234567", 16 }, { "12345678", 32 }, { QByteArray("ab\0cd", 5), 16 } };
    for (const auto &c : cases) {
        const QByteArray hex = cipher.Encipher(c.plain);
        EXPECT_EQ(hex.size(), c.digits) << c.plain.constData();
        QByteArray back = "x";
        ASSERT_TRUE(cipher.Decipher(hex, &back));
        EXPECT_EQ(back, c.plain.left(c.plain.indexOf('\0') >= 0 ? c.plain.indexOf('\0') : c.plain.size()));
    }

    // In turn: lower case, 15 digits, half a block, and a letter that is no hex digit.
    QByteArray out = "kept";
    for (const char *bad : { "e857d1dc4f9c62af", "E857D1DC4F9C62A", "E857D1DC", "E857D1DC4F9C62AZ" })
        EXPECT_FALSE(cipher.Decipher(bad, &out)) << bad;
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(cipher.Decipher(QByteArray(), &out));
    EXPECT_EQ(out, QByteArray());

    QByteArray bytes;
    EXPECT_TRUE(CPasswordCipher::FromHexText("00FF", &bytes));
    EXPECT_EQ(CPasswordCipher::ToHexText(bytes), "00FF");
    EXPECT_FALSE(CPasswordCipher::FromHexText("00ff", &bytes));

    EXPECT_EQ(CPasswordCipher::KeyFromSetting(" a73e51c90bd266f4 ", "00"), Hex("A7AB1ECC247E646E"));
    EXPECT_EQ(CPasswordCipher::KeyFromSetting("xyz", "0102"), Hex("0102"));
    // 114 digits are 57 bytes, so the fallback is used.
    EXPECT_EQ(CPasswordCipher::KeyFromSetting(QString(114, QLatin1Char('A')), "0102"), Hex("0102")) << "over 56 bytes";
}
