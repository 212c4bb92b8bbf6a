// The network pages' field helpers: texts read within their field and
// written padded or terminated without passing it or splitting a UTF-8
// sequence, IPv4 texts parsed as decimal, and a list value the list cannot
// show kept until the operator picks an item.
#include "devconfig/network/NetConfigFields.h"

#include "CTestHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include <cstring>

using namespace NetConfigFields;

namespace {

// A field of `width` bytes at 4 inside guard bytes.
struct Field
{
    // The fill covers the guard bytes too, while guardsIntact() compares against '#', so that
    // check holds only for the default fill. An untouched field has no NUL in it, so a read that
    // runs past its width picks up '#' characters.
    explicit Field(int width, char fill = '#')
        : width(width)
    {
        std::memset(bytes, fill, sizeof bytes);
    }
    QByteArray inside() const { return QByteArray(bytes + 4, width); }
    // Checks the 4 bytes before the field and the 32 - 4 - width bytes behind it. The width can be
    // at most 28, or the field itself would run past the array.
    bool guardsIntact() const
    {
        for (int i = 0; i < int(sizeof bytes); ++i) {
            if ((i < 4 || i >= 4 + width) && bytes[i] != '#')
                return false;
        }
        return true;
    }
    int width;
    char bytes[32];
};

TEST(NetConfigFieldsTest, TextIsReadUpToItsNulAndNeverPastItsWidth)
{
    Field f(6);
    // The sixth byte stays '#'. Reading must stop at the NUL, so neither "cd" nor that byte shows
    // up.
    std::memcpy(f.bytes + 4, "ab\0cd", 5);
    EXPECT_EQ(readText(f.bytes, 4, 6), "ab");
    Field full(6);
    std::memcpy(full.bytes + 4, "abcdef", 6);
    EXPECT_EQ(readText(full.bytes, 4, 6), "abcdef") << "the guard bytes behind are not text";
    // Overwrites five of the six bytes and leaves the old 'f' in the sixth, which a read of width
    // 5 must not return. The same five bytes are three characters as UTF-8 and five as Latin-1.
    std::memcpy(full.bytes + 4, "\xC3\xA9t\xC3\xA9", 5);
    EXPECT_EQ(readText(full.bytes, 4, 5), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(readText(full.bytes, 4, 5, TextCodec::Latin1).size(), 5);
}

TEST(NetConfigFieldsTest, WritesStayInsideTheFieldAndKeepUtf8Whole)
{
    const QString e3 = QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9"); // 6 bytes
    // A padded write may use the full width and zeroes the rest, while a terminated one gives up a
    // byte for the NUL and leaves what follows it alone. With the three 2-byte characters, five
    // usable bytes hold two of them (4 bytes), since a third would be cut in half. A terminated
    // field of width 1 has room for the NUL alone.
    const struct
    {
        bool terminated;
        int width;
        QString text;
        QByteArray expected;
    } cases[] = {
        { false, 6, "abc", QByteArray("abc\0\0\0", 6) },
        { false, 6, "abcdefgh", QByteArray("abcdef", 6) }, // full: no NUL
        { false, 5, e3, QByteArray("\xC3\xA9\xC3\xA9\0", 5) },
        { true, 6, "abc", QByteArray("abc\0##", 6) }, // the rest as it was
        { true, 6, "abcdefgh", QByteArray("abcde\0", 6) },
        { true, 6, e3, QByteArray("\xC3\xA9\xC3\xA9\0#", 6) },
        { true, 1, "abc", QByteArray("\0", 1) },
    };
    for (const auto &c : cases) {
        Field f(c.width);
        if (c.terminated)
            writeTextTerminated(f.bytes, 4, c.width, c.text);
        else
            writeTextPadded(f.bytes, 4, c.width, c.text);
        EXPECT_EQ(f.inside(), c.expected) << c.text.toStdString() << " " << c.width;
        EXPECT_TRUE(f.guardsIntact());
    }
    Field latin(4);
    // In Latin-1 the accented letter is the single byte E9, so the four characters fill the field
    // exactly. As UTF-8 the text would need five bytes and lose its last letter.
    writeTextPadded(latin.bytes, 4, 4, QString::fromUtf8("\xC3\xA9xyz"), TextCodec::Latin1);
    EXPECT_EQ(latin.inside(), QByteArray("\xE9xyz", 4));
}

TEST(NetConfigFieldsTest, Ipv4TextsAreStrictDecimal)
{
    // Leading zeros do not mean octal: "010" is 10, not 8. A part has at most three digits, so
    // "0004" is refused although its value would fit.
    const struct
    {
        const char *text;
        bool ok;
        uint8_t octets[4];
    } cases[] = {
        { "192.168.1.10", true, { 192, 168, 1, 10 } },
        { "010.001.000.255", true, { 10, 1, 0, 255 } },
        { "0.0.0.0", true, { 0, 0, 0, 0 } },
        { "1.2.3", false, {} },
        { "1.2.3.4.5", false, {} },
        { "1..3.4", false, {} },
        { "...", false, {} },
        { "1.2.3.256", false, {} },
        { "1.2.3.0004", false, {} },
        { " 1.2.3.4", false, {} },
        { "+1.2.3.4", false, {} },
        { "0x1.2.3.4", false, {} },
    };
    for (const auto &c : cases) {
        uint8_t octets[4] = { 7, 7, 7, 7 };
        EXPECT_EQ(parseIpv4(QString::fromLatin1(c.text), octets), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(std::memcmp(octets, c.octets, 4), 0) << c.text;
        else
            EXPECT_EQ(octets[0], 7) << "nothing written for " << c.text;
    }
    // The address starts at offset 2. Where char is signed, 192 is stored as -64, so the text
    // comes out right only if the bytes are read as unsigned.
    const char record[] = { 0, 0, char(192), char(168), 1, 10 };
    EXPECT_EQ(ipv4Text(record, 2), "192.168.1.10");
}

TEST(NetConfigFieldsTest, AValueTheListCannotShowGoesBackUntilAnItemIsPicked)
{
    EnsureTestApplication();
    QComboBox byIndex;
    byIndex.addItems({ "a", "b", "c" });
    setComboValue(&byIndex, 1);
    EXPECT_EQ(byIndex.currentIndex(), 1);
    // Without item data the value is the index. 5 lies outside 0 to 2, so nothing is selected and
    // the combo has to carry the number itself.
    setComboValue(&byIndex, 5);
    EXPECT_EQ(byIndex.currentIndex(), -1);
    EXPECT_EQ(comboValue(&byIndex), 5);
    setComboValue(&byIndex, -1);
    EXPECT_EQ(comboValue(&byIndex), -1);
    byIndex.setCurrentIndex(2);
    EXPECT_EQ(comboValue(&byIndex), 2);

    QComboBox byData;
    byData.addItem("x", 10);
    byData.addItem("y", 20);
    setComboValue(&byData, 20);
    EXPECT_EQ(byData.currentIndex(), 1);
    // 1 is a valid index here but no item's data. It must neither select "y" nor come back as an
    // index.
    setComboValue(&byData, 1);
    EXPECT_EQ(byData.currentIndex(), -1);
    EXPECT_EQ(comboValue(&byData), 1) << "never the index in its place";
    byData.setCurrentIndex(0);
    EXPECT_EQ(comboValue(&byData), 10);
}

TEST(NetConfigFieldsTest, NumbersFromTextAreDecimalAndZeroWhenNone)
{
    EXPECT_EQ(textToInt("8080"), 8080);
    EXPECT_EQ(textToInt("-5"), -5);
    EXPECT_EQ(textToInt(""), 0);
    // Trailing letters void the whole number; the leading 12 is not kept.
    EXPECT_EQ(textToInt("12ab"), 0);
    EXPECT_EQ(textToInt("010"), 10);
    // The largest 32-bit unsigned value does not fit an int, hence the separate function. A
    // negative text gives 0 there and does not wrap around to a huge number.
    EXPECT_EQ(textToUInt("4294967295"), 4294967295u);
    EXPECT_EQ(textToUInt("-1"), 0u);
}

} // namespace
