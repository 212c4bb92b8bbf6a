// Result texts, address helpers and password grading of the facade (static
// members: no facade object is needed).
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks the facade's text and parsing helpers, largely through tables of input and expected
// output, with the failing input added to the message because the checks share a loop. Each call
// stands alone and shares no state with another. The address cases go through hexOf(), which folds
// success and refusal into one string, and they also compare what the parser prints. The last test
// turns to the byte-wise cutting that keeps text whole in fixed-size record fields.
TEST(GlobalLogicText, ErrorTexts)
{
    // A code without a text gets its number appended directly, as in "Unknown Error-9" or "Unknown
    // Error2", but 0 shows no number. The last entry, -129, lies just past a known code and must
    // fall back as well.
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        { 1, "Success" },
        { 0, "Unknown Error" },
        { -1, "Invalid Param" },
        { -2, "Device Not Exist" },
        { -3, "Offline" },
        { -7, "Invalid Password" },
        { -14, "Group Is Exist" },
        { -25, "Function is not supported" },
        { -41, "Function is not supported" },
        { -43, "SDK Authentication Failed" },
        { -46, "Disk is full" },
        { -47, "No folder to write to" },
        { -48, "The user or device data file is damaged: it was kept aside (see the error log)" },
        { -49, "The user or device data file is in use by another program: try again once it lets go" },
        { -100, "Success,Take effect affter reboot device" },
        { -128, "4G device illegal traffic card" },
        { -9, "Unknown Error-9" },
        { 2, "Unknown Error2" },
        { -129, "Unknown Error-129" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CGlobalLogic::errorText(c.code).toStdString(), c.text) << c.code;
}

TEST(GlobalLogicText, AddingADeviceToAFullTableIsNoSuccess)
{
    // Only the add-device reading of -100 differs; -12 must come out the same from both functions.
    EXPECT_EQ(CGlobalLogic::addDeviceErrorText(-100).toStdString(), "Device limit (1000) reached");
    EXPECT_EQ(CGlobalLogic::addDeviceErrorText(-12), CGlobalLogic::errorText(-12));
    // A configuration save keeps its reading of -100.
    EXPECT_EQ(CGlobalLogic::errorText(-100).toStdString(), "Success,Take effect affter reboot device");
}

TEST(GlobalLogicText, UpgradeTexts)
{
    EXPECT_EQ(CGlobalLogic::upgradeErrorText(1).toStdString(), "Success");
    EXPECT_EQ(CGlobalLogic::upgradeErrorText(0).toStdString(), "Unkown error");
    EXPECT_EQ(CGlobalLogic::upgradeErrorText(-11810).toStdString(), "Invalid version");
    // An unlisted upgrade code gets the same text as 0, without the number that errorText() would
    // append.
    EXPECT_EQ(CGlobalLogic::upgradeErrorText(-10007).toStdString(), "Unkown error");
}

namespace {

std::string hexOf(const char *text)
{
    // Room for 32 hex digits and the terminator.
    char buffer[33];
    // The filler leaves no zero byte in the buffer, so a missing digit or terminator shows up
    // instead of passing by luck.
    std::memset(buffer, '#', sizeof buffer);
    if (!CGlobalLogic::ipv6ToHex(buffer, text))
        return "refused";
    return buffer;
}

} // namespace

TEST(GlobalLogicText, Ipv6Addresses)
{
    // Groups are padded to four digits and lowercased, so DB8 becomes 0db8, and "::" fills up to
    // eight groups: fe80::1 gets six zero groups in between. Each refusal has its own message, so
    // the table also fixes which check catches a given text.
    const struct
    {
        const char *text;
        const char *hex; // "refused" for an invalid text
        const char *message;
    } cases[] = {
        { "::1", "00000000000000000000000000000001", "" },
        { "1::", "00010000000000000000000000000000", "" },
        { "fe80::1", "fe800000000000000000000000000001", "" },
        { "2001:DB8:0:0:8:800:200C:417A", "20010db80000000000080800200c417a", "" },
        { "1:2:3:4:5:6:7", "refused", "Invalid ipv6 addr [1:2:3:4:5:6:7] format!\n" },
        { "12345::1", "refused", "Invalid ipv6 addr[12345::1], every 2Bytes not more than 4 chars!\n" },
        { "g::1", "refused", "Invalid ipv6 addr[g::1]!\n" },
        { "1::2::3", "refused", "Invalid ipv6 addr[1::2::3],:: appears once!\n" },
        { ":::1", "refused", "Invalid ipv6 addr[:::1],:: appears once!\n" },
        { ":1::2", "refused", "Invalid ipv6 addr[:1::2]!\n" },
        { "1::2:", "refused", "Invalid ipv6 addr[1::2:]!\n" },
        { "::", "refused", "Invalid ipv6 addr[::]!\n" },
        { "1.2.3.4", "refused", "Invalid ipv6 addr[1.2.3.4]!\n" },
        { "1234", "refused", "Invalid ipv6 addr [1234] format!\n" },
        { "1:2:3:4:5:6:7:8:9", "refused", "Invalid ipv6 addr [1:2:3:4:5:6:7:8:9] format!\n" },
        // 40 characters: longer than any address text.
        { "0001:0002:0003:0004:0005:0006:0007:00008", "refused",
            "Invalid ipv6 addr [0001:0002:0003:0004:0005:0006:0007:00008] format!\n" },
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        const std::string hex = hexOf(c.text);
        // Ends the capture before the checks run, so that their own failure output is not
        // swallowed.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(hex, c.hex) << c.text;
        EXPECT_EQ(printed, c.message) << c.text;
    }

    unsigned char bytes[16];
    // An assertion, because the array is uninitialised and must not be read if parsing fails.
    ASSERT_EQ(CGlobalLogic::parseIpv6("1::", bytes), 1);
    EXPECT_EQ(bytes[0], 0x00);
    // The high byte of each group comes first: group 0001 is stored as 00 01.
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(CGlobalLogic::parseIpv6(nullptr, bytes), 0);
}

TEST(GlobalLogicText, CommonPrefixBits)
{
    // Seven equal digits give 28 bits, and 8 (1000) and 9 (1001) share three more, which makes 31.
    EXPECT_EQ(CGlobalLogic::commonPrefixBits("20010db8", "20010db9"), 31);
    EXPECT_EQ(CGlobalLogic::commonPrefixBits("20010db8", "20010db8"), 32);
    // The shorter text sets the limit: four digits, 16 bits.
    EXPECT_EQ(CGlobalLogic::commonPrefixBits("2001", "20010db8"), 16);
    EXPECT_EQ(CGlobalLogic::commonPrefixBits("8", "0"), 0);
    EXPECT_EQ(CGlobalLogic::commonPrefixBits("f", "e"), 3);
}

TEST(GlobalLogicText, PasswordStrength)
{
    // The meaning of 1 depends on the kind. For kind 0 it says that every character is acceptable,
    // so an empty text passes while a space or an accented letter fails. For kinds 1 to 3 it says
    // that something beyond the plain set was found, such as the letter in 12a4, the quote in ab"c
    // or the digit in ab9, so an empty text gives 0.
    const struct
    {
        const char *text;
        int kind;
        int result;
    } cases[] = {
        { "", 0, 1 },
        { "", 1, 0 },
        { "", 2, 0 },
        { "", 3, 0 },
        { "Abc123!@#", 0, 1 },
        { "has space", 0, 0 },
        { "caf\xc3\xa9", 0, 0 },
        { "back\\slash`-=", 0, 1 },
        { "1234", 1, 0 },
        { "12a4", 1, 1 },
        { "abc", 2, 0 },
        { "ab\"c", 2, 1 },
        { "abc", 3, 0 },
        { "ab9", 3, 1 },
        { "abc", 4, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CGlobalLogic::checkPasswordStrength(QString::fromUtf8(c.text), c.kind), c.result)
            << c.text << " kind " << c.kind;
}

TEST(RecordTextTest, CutsNeverSplitASequence)
{
    const QByteArray text = QByteArray("ab") + QString(QChar(0x00E9)).toUtf8() + "c"; // a b é c
    // The accented letter takes bytes 3 and 4. A limit of 3 would split it, so the cut falls back
    // to 2 bytes; a limit of 4 keeps it whole.
    EXPECT_EQ(RecordText::cutUtf8(text, 3), QByteArray("ab"));
    EXPECT_EQ(RecordText::cutUtf8(text, 4), QByteArray("ab\xc3\xa9"));
    EXPECT_EQ(RecordText::cutUtf8(text, 10), text);
    // Four bytes leave three for text once the terminator is counted, so the copy ends up like the
    // cut at 3.
    char field[4];
    RecordText::copy(field, sizeof field, text);
    EXPECT_STREQ(field, "ab");
    EXPECT_EQ(RecordText::bytes(field, sizeof field), QByteArray("ab"));
    // A full field may have no terminator, so reading must stop at the given size.
    const char unterminated[3] = { 'x', 'y', 'z' };
    EXPECT_EQ(RecordText::bytes(unterminated, sizeof unterminated), QByteArray("xyz"));
}
