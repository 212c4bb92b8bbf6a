// The encodings the lighting pages share.
#include "LightingTestSupport.h"

#include <gtest/gtest.h>

#include <QTextCodec>

using namespace Lighting;

// Checks the shared conversion functions with plain values: temperatures, mode bits, display
// texts, the device clock and lamp names. No fixture is needed, as the clock functions take the
// current time as an argument. The encodings with two directions are tested both ways, so that
// what one function writes the other can read.
TEST(LightingCodecTest, TemperaturesConvertAndCutTowardZero)
{
    const struct
    {
        int from;
        int to;
        // Selects the function under test, so both directions share one table. Cutting shows in
        // the row for 0 Fahrenheit, where -17.8 becomes -17.
        bool toFahrenheit;
    } cases[] = {
        { 55, 131, true },
        { -10, 14, true },
        { 25, 77, true },
        { 30, 86, true },
        { 131, 55, false },
        { 0, -17, false },
        { 32, 0, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.toFahrenheit ? celsiusToFahrenheit(c.from) : fahrenheitToCelsius(c.from), c.to) << c.from;
}

TEST(LightingCodecTest, ModeBitsDecode)
{
    const struct
    {
        int mode;
        // Modes 0 and 255 are abnormal. Their remaining columns are filled in but not compared.
        bool abnormal;
        bool remote;
        Control control;
    } cases[] = {
        { 0, true, false, Control::None }, { 255, true, true, Control::Illumination },
        { 1, false, true, Control::None }, { 2, false, false, Control::None },
        { 6, false, false, Control::Temperature }, { 9, false, true, Control::Illumination },
        { 21, false, true, Control::Temperature }, { 26, false, false, Control::Illumination },
        { 16, false, false, Control::Illumination }, // 16 itself is not "above 16"
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isAbnormalMode(c.mode), c.abnormal) << c.mode;
        if (!c.abnormal) {
            EXPECT_EQ(isRemoteMode(c.mode), c.remote) << c.mode;
            EXPECT_EQ(controlOf(c.mode), c.control) << c.mode;
        }
    }
}

TEST(LightingCodecTest, OutputTimesAndVersion)
{
    // Power is in hundredths of a percent and the fraction is dropped: 7550 / 100 gives 75.
    EXPECT_EQ(powerText(7550), "75 %");
    // 255 is a special value for off; as an ordinary power it would read as 2 %.
    EXPECT_EQ(powerText(255), "OFF");
    EXPECT_EQ(powerText(0), "OFF");
    EXPECT_EQ(powerText(100), "1 %");
    // Hours and minutes share one decimal number, hour * 100 + minute, so 905 is 9 and 5 and both
    // parts are padded.
    EXPECT_EQ(packedTimeText(905), "09:05");
    EXPECT_EQ(packedTimeText(1830), "18:30");
    EXPECT_EQ(timeText(6, 5), "06:05");
    // Three digits with no terminator, so versionText has to read by length and not as a C string.
    const char v105[3] = { '1', '0', '5' };
    const char v210[3] = { '2', '1', '0' };
    EXPECT_EQ(versionText(v105), "V1.05");
    EXPECT_EQ(versionText(v210), "V2.10");
}

TEST(LightingCodecTest, DeviceClockOffsetAndWriteBack)
{
    const QDateTime now(QDate(2020, 1, 2), QTime(3, 0, 0));
    // The device shows 03:04 against 03:00 on the computer. A positive offset means that the
    // device is ahead, here by 4 * 60 seconds.
    EXPECT_EQ(clockOffset(deviceClock(20, 1, 2, 3, 4), now), 240);
    EXPECT_EQ(clockOffset(deviceClock(26, 3, 1, 8, 0), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0))), 0);
    // A record that carries no clock (month 0) keeps the computer's time.
    EXPECT_EQ(clockOffset(deviceClock(0, 0, 0, 0, 0), now), 0);

    Tesra_EBM_CfgAll cfg {};
    // The offset is added to the given time before it is split: 09:15:40 plus 3600 seconds is
    // 10:15. The year is kept as its distance from 2000.
    fillClock(&cfg, 3600, QDateTime(QDate(2031, 5, 6), QTime(9, 15, 40)));
    EXPECT_EQ(cfg.year, 31);
    EXPECT_EQ(cfg.month, 5);
    EXPECT_EQ(cfg.day, 6);
    EXPECT_EQ(cfg.hour, 10);
    EXPECT_EQ(cfg.minute, 15);
}

TEST(LightingCodecTest, LampNamesAreGbkAndCutAtAWholeCharacter)
{
    char name[32];
    // Filled with a visible character so that leftovers would show; encodeName has to clear the
    // rest of the field, not just write one terminator.
    std::memset(name, 'x', sizeof name);
    const QString lamp = QString::fromUtf8("北门灯 Lamp");
    encodeName(name, lamp);
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(lamp);
    EXPECT_EQ(QByteArray(name), gbk);
    EXPECT_EQ(name[gbk.size()], 0);
    EXPECT_EQ(name[31], 0) << "cleared past the text";
    EXPECT_EQ(decodeName(name), lamp);

    // 20 two-byte characters: 15 fit in 31 bytes, never half of the 16th.
    encodeName(name, QString(20, QChar(0x706F)));
    EXPECT_EQ(std::strlen(name), 30u);
    EXPECT_EQ(decodeName(name), QString(15, QChar(0x706F)));
    encodeName(name, QString(40, QLatin1Char('a')));
    // One-byte characters can use all 31 places, and the last byte stays for the terminator.
    EXPECT_EQ(std::strlen(name), 31u);

    char empty[32] = {};
    EXPECT_TRUE(decodeName(empty).isEmpty());
}
