/*
 * Checks the two reversible text forms for passwords: encryptPassword with decryptPassword, whose
 * key is a setting in config.ini, and encipherSecret with decipherSecret, whose values are tied to
 * one installation. Fixed answers pin the first form, round trips cover both, and refused input
 * must leave the caller's output as it was. The key is looked up in the current home at each call,
 * so each test first sets up a CTempHome, which keeps settings from outside the test from changing
 * the results.
 */
#include "core/PasswordCipher.h"
#include "CTestHost.h"
#include "core/CMainIni.h"
#include "platform/CIniFile.h"

#include <gtest/gtest.h>

// Known answers under the program's default key, from an independent
// Blowfish implementation (the 8-byte key given twice as a 16-byte key has
// the same key schedule).
TEST(PasswordCipher, KnownAnswersUnderTheDefaultKey)
{
    CTempHome home;
    const struct
    {
        const char *plain;
        // A text that fills its last 8-byte block gets a whole padding block more. That is why
        // "12345678" has 32 digits, and why its second half equals the answer for the empty text.
        const char *hex;
    } cases[] = {
        { "", "FB7A281F403AD13D" },
        { "admin", "E857D1DC4F9C62AF" },
        { "12345678", "7BFCDADA6973977AFB7A281F403AD13D" },
    };
    for (const auto &c : cases) {
        QString hex;
        ASSERT_TRUE(encryptPassword(QString::fromUtf8(c.plain), &hex));
        EXPECT_EQ(hex, QLatin1String(c.hex)) << c.plain;
        // Starts with a marker so that the row with the empty text proves the output is really
        // written.
        QString back = QStringLiteral("unchanged");
        ASSERT_TRUE(decryptPassword(hex, &back));
        EXPECT_EQ(back, QString::fromUtf8(c.plain));
    }
}

TEST(PasswordCipher, LengthsAndRoundTrips)
{
    CTempHome home;
    const struct
    {
        QString plain;
        // Two digits for each byte after padding to the next larger multiple of 8: 7 bytes become
        // 8 and give 16 digits, 200 become 208 and give 416. The last text has 15 bytes in UTF-8,
        // hence 32.
        int digits;
    } cases[] = {
        { QStringLiteral("1234567"), 16 },
        { QStringLiteral("123456789012345"), 32 },
        { QString(200, QLatin1Char('p')), 416 }, // no fixed-size buffer limits the text
        { QString::fromUtf8("p\xC3\xA4ss w\xC3\xB6rd \xE5\xAF\x86"), 32 },
    };
    for (const auto &c : cases) {
        QString hex;
        ASSERT_TRUE(encryptPassword(c.plain, &hex));
        EXPECT_EQ(hex.size(), c.digits) << qPrintable(c.plain);
        QString back;
        ASSERT_TRUE(decryptPassword(hex, &back));
        EXPECT_EQ(back, c.plain);
    }
}

TEST(PasswordCipher, RefusesWhatIsNoCipherText)
{
    CTempHome home;
    QString plain = QStringLiteral("kept");
    EXPECT_TRUE(decryptPassword(QString(), &plain));
    EXPECT_EQ(plain, QString()) << "the empty text deciphers to the empty text";

    // One reason for each entry: lower-case digits, an odd length, half a block, a letter beyond
    // F, and a blank inside a text of the right length.
    for (const char *bad :
        { "e857d1dc4f9c62af", "E857D1DC4F9C62A", "E857D1DC", "E857D1DC4F9C62AG", "E857 1DC4F9C62AF" }) {
        QString out = QStringLiteral("kept");
        EXPECT_FALSE(decryptPassword(QLatin1String(bad), &out)) << bad;
        EXPECT_EQ(out, "kept") << "a refused text leaves the output untouched";
    }
}

TEST(PasswordCipher, KeyIsASetting)
{
    CTempHome home;
    QString withDefault;
    encryptPassword(QStringLiteral("admin"), &withDefault);

    CIniFile ini(home.FilePath("config.ini"));
    // The next call already uses this key; nothing has to be reloaded.
    ASSERT_TRUE(ini.SetString("Security/LoginPasswordKey", "0123456789ABCDEF"));
    QString withOther;
    encryptPassword(QStringLiteral("admin"), &withOther);
    EXPECT_NE(withOther, withDefault);
    QString back;
    ASSERT_TRUE(decryptPassword(withOther, &back));
    EXPECT_EQ(back, "admin");

    // A key that is no hexadecimal text falls back to the default.
    ASSERT_TRUE(ini.SetString("Security/LoginPasswordKey", "not a key"));
    QString fallback;
    encryptPassword(QStringLiteral("admin"), &fallback);
    // The same text under the same key gives the same digits, so equality here proves that the
    // default key was used.
    EXPECT_EQ(fallback, withDefault);
}

TEST(KeptSecret, RoundTripsReadsTheOlderFormAndRefusesAlteredValues)
{
    CTempHome home;
    QString stored;
    ASSERT_TRUE(encipherSecret(QStringLiteral("Passwort-ü"), &stored));
    EXPECT_EQ(stored, stored.toUpper());
    QString plain;
    // Set to true beforehand, so the later check for false shows that the call wrote it.
    bool oldForm = true;
    ASSERT_TRUE(decipherSecret(stored, &plain, &oldForm));
    EXPECT_EQ(plain, QStringLiteral("Passwort-ü"));
    EXPECT_FALSE(oldForm);
    EXPECT_FALSE(decryptPassword(stored, &plain)) << "not the export's form";

    // The form earlier versions kept is read and reported as old.
    QString old;
    encryptPassword(QStringLiteral("remembered"), &old);
    ASSERT_TRUE(decipherSecret(old, &plain, &oldForm));
    EXPECT_EQ(plain, QStringLiteral("remembered"));
    EXPECT_TRUE(oldForm);

    QString altered = stored;
    // Swapping between A and B guarantees a real change that is still a valid digit, so the
    // refusal is not due to the digit check.
    altered[30] = altered[30] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    plain = QStringLiteral("kept");
    EXPECT_FALSE(decipherSecret(altered, &plain));
    EXPECT_EQ(plain, QStringLiteral("kept"));
    {
        CTempHome other;
        EXPECT_FALSE(decipherSecret(stored, &plain)) << "another installation's value";
    }
}
