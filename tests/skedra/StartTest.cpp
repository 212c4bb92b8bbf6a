// Whom Skedra logs in: the command line (the password only from standard
// input) or the stored, enciphered credentials.
#include "CTestHost.h"
#include "SkedraStart.h"
#include "core/PasswordCipher.h"
#include "platform/CIniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A FILE that yields the bytes.
struct Input
{
    explicit Input(const std::string &bytes)
    {
        // tmpfile opens in binary update mode, so bytes such as \r or \xff reach the reader
        // unchanged.
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Writing leaves the position at the end; without the rewind the reader would meet the end
        // of the file at once.
        std::rewind(file);
    }
    ~Input() { std::fclose(file); }
    std::FILE *file;
};

} // namespace

// Each row gives arguments and the bytes of standard input, and the credentials expected from
// them. An empty or absent first argument means the command line names nobody, whatever else is
// there.
TEST(SkedraStart, CommandLineTable)
{
    struct Case
    {
        QStringList arguments;
        std::string input;
        bool fromCommandLine;
        QString user;
        QString password;
        bool valid;
    };
    const QString p = QStringLiteral("--password-stdin");
    // Only the first line counts, without its \n or \r\n. 255 letters are still a password, even
    // with no line end; 256, or bytes that are not UTF-8, give an empty password marked invalid,
    // while empty input gives an empty but valid one. The literals are split after \xa9 because
    // the c of "cret" is a hex digit and would be read into the escape.
    const Case cases[] = {
        { {}, "", false, QString(), QString(), true },
        { { QString() }, "x\n", false, QString(), QString(), true },
        { { QString(), QStringLiteral("pw") }, "", false, QString(), QString(), true },
        { { QStringLiteral("op") }, "x\n", true, QStringLiteral("op"), QString(), true },
        // A password on the command line is never taken.
        { { QStringLiteral("op"), QStringLiteral("secret") }, "x\n", true, QStringLiteral("op"), QString(), true },
        { { QStringLiteral("op"), p },
            "s\xc3\xa9"
            "cret\nnext\n",
            true, QStringLiteral("op"),
            QString::fromUtf8("s\xc3\xa9"
                              "cret"),
            true },
        { { QStringLiteral("op"), QStringLiteral("x"), p }, "pw\r\n", true, QStringLiteral("op"), QStringLiteral("pw"),
            true },
        { { QStringLiteral("op"), p }, "", true, QStringLiteral("op"), QString(), true },
        { { QStringLiteral("op"), p }, std::string(255, 'a'), true, QStringLiteral("op"),
            QString(255, QLatin1Char('a')), true },
        { { QStringLiteral("op"), p }, std::string(256, 'a') + "\n", true, QStringLiteral("op"), QString(), false },
        { { QStringLiteral("op"), p }, "\xff\xfe\n", true, QStringLiteral("op"), QString(), false },
    };
    for (const Case &c : cases) {
        // Names the row in a failure's message, since all rows share the same four checks.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + " / " + c.input);
        Input input(c.input);
        const SkedraCredentials got = SkedraStart::fromArguments(c.arguments, input.file);
        EXPECT_EQ(got.fromCommandLine, c.fromCommandLine);
        EXPECT_EQ(got.user, c.user);
        EXPECT_EQ(got.password, c.password);
        EXPECT_EQ(got.passwordValid, c.valid);
    }
}

// Takes one settings file through its states in order: nothing stored, the older form, the
// rewritten form, an altered value and plain garbage. Each step builds on the file the one before
// left.
TEST(SkedraStart, StoredCredentialsDefaultToAdminAndAreDeciphered)
{
    CTempHome home;
    const QString path = home.FilePath(QStringLiteral("config.ini"));
    SkedraCredentials got = SkedraStart::fromSettings(path);
    EXPECT_EQ(got.user, QStringLiteral("admin"));
    EXPECT_TRUE(got.password.isEmpty());
    EXPECT_TRUE(got.passwordValid);

    QString hex;
    // encryptPassword yields the older form, which the first read below must both accept and
    // replace.
    encryptPassword(QStringLiteral("geheim"), &hex);
    CIniFile ini(path);
    // The group is spelt skedra here and Skedra below, yet both values are expected back, so its
    // letter case must not matter.
    ASSERT_TRUE(ini.SetString(QStringLiteral("skedra/username"), QStringLiteral("op")));
    ASSERT_TRUE(ini.SetString(QStringLiteral("Skedra/Password"), hex));
    got = SkedraStart::fromSettings(path);
    EXPECT_EQ(got.user, QStringLiteral("op"));
    EXPECT_EQ(got.password, QStringLiteral("geheim"));
    // The value of the older form is written again in the current one at once.
    const QString rewritten = CIniFile(path).String(QStringLiteral("Skedra/Password"));
    QString plain;
    // Starts as true so that the check for false shows decipherSecret really set it.
    bool oldForm = true;
    ASSERT_TRUE(decipherSecret(rewritten, &plain, &oldForm));
    EXPECT_FALSE(oldForm);
    EXPECT_EQ(plain, QStringLiteral("geheim"));
    EXPECT_FALSE(decryptPassword(rewritten, &plain)) << "no longer the older form";
    EXPECT_EQ(SkedraStart::fromSettings(path).password, QStringLiteral("geheim"));

    // A value altered in the file is no password.
    QString altered = rewritten;
    // Always changes the character: A becomes B, anything else becomes A. The length stays the
    // same, so only the content can give the change away.
    altered[30] = altered[30] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    ASSERT_TRUE(ini.SetString(QStringLiteral("Skedra/Password"), altered));
    EXPECT_FALSE(SkedraStart::fromSettings(path).passwordValid);

    ASSERT_TRUE(ini.SetString(QStringLiteral("Skedra/Password"), QStringLiteral("not hex")));
    EXPECT_FALSE(SkedraStart::fromSettings(path).passwordValid);
}
