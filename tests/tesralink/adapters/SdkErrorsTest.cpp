// Every row of the four families' tables, and what lies outside them.
#include "adapters/SdkErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected translation: the SDK's code and the client code it must become. A row may also name
// a code outside a table, with client 0, but only where the family prints nothing for it, because
// ExpectRows requires silence.
struct Row
{
    int sdk;
    int client;
};

// Requires the client code and an empty standard output for each row, so a listed code that still
// prints the family's "untreased" line fails even when its number is right.
void ExpectRows(int family, std::initializer_list<Row> rows)
{
    for (const Row &row : rows) {
        // Captured row by row: gtest allows one stdout capture at a time, and this ties any
        // printed text to the code that caused it.
        testing::internal::CaptureStdout();
        EXPECT_EQ(translateSdkError(row.sdk, family), row.client) << "family " << family << " code " << row.sdk;
        // Also ends the capture, so it must run for each row. A failure of the check above is
        // printed to the captured stdout, so this one then fails too and shows that text.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "family " << family << " code " << row.sdk;
    }
}

// Translates a code no table knows: 0, and the line the family prints.
void ExpectUnknown(int family, int code, const std::string &printed)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(translateSdkError(code, family), 0) << "family " << family << " code " << code;
    // The whole output is compared, line end included, so a second line or a missing newline
    // fails.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), printed);
}

} // namespace

TEST(SdkErrors, MakerFamilyEveryRow)
{
    // The backing array lives as long as this variable. Handing the list to ExpectRows by value
    // copies no rows, so one list serves all three family numbers.
    const std::initializer_list<Row> rows = {
        { 0, 1 },
        { 1, 1 },
        { -124, -7 },
        { -128, -128 },
        { -1005, -41 },
        // The user and group refusals pass through for the user dialogs.
        { -1006, -1006 },
        { -1007, -1007 },
        { -1008, -1008 },
        { -1009, -1009 },
        { -1010, -1010 },
        { -1011, -1011 },
        { -1012, -41 },
        { -1013, -1013 },
        { -1014, -25 },
        { -10000, -25 },
        { -10001, -11 },
        { -10002, -1 },
        { -10005, -4 },
        { -10007, -2 },
        { -11000, -25 },
        { -11001, -25 },
        { -11200, -10 },
        { -11202, -10 },
        { -11201, -21 },
        { -11300, -15 },
        { -11301, -7 },
        { -11314, -7 },
        { -11315, -7 },
        { -11318, -7 },
        { -11302, -8 },
        { -11303, -27 },
        { -11304, -28 },
        { -11306, -3 },
        { -11307, -3 },
        { -11400, -100 },
        { -11401, -100 },
        { -11404, -40 },
        { -11405, -41 },
        { -11613, -4 },
        { -12001, -4 },
        { -11700, -42 },
        { -12003, -43 },
        // Any positive code is success first.
        { 5, 1 },
        { 2147483647, 1 },
    };
    // 8 and 9 are the maker's family as well.
    for (int family : { 0, 8, 9 })
        ExpectRows(family, rows);
    ExpectUnknown(0, -10999, "sdk untreased error = -10999\n");
    // Family 9 prints the same text as family 0; the line does not tell which number was passed.
    ExpectUnknown(9, -1, "sdk untreased error = -1\n");
}

// A code's meaning depends on the family: -10000 is -25 in the maker's table and -11 here.
TEST(SdkErrors, OnvifFamilyEveryRow)
{
    ExpectRows(SDK_FAMILY_ONVIF,
        {
            { -10000, -11 },
            { -10002, -1 },
            { -10005, -4 },
            { -10006, -17 },
            { -10012, -3 },
            { -10013, -10 },
            { -10015, -18 },
            { -10016, -18 },
            { -11300, -15 },
            { -11301, -7 },
            { -11314, -7 },
            { -11315, -7 },
            { -11302, -8 },
            { -11303, -27 },
            { -11304, -28 },
            { -11401, -100 },
            { -11402, -100 },
            // The other way round than in the maker's family.
            { -11404, -41 },
            { -11405, -40 },
        });
    // Codes are taken as they are: success is no row here.
    ExpectUnknown(SDK_FAMILY_ONVIF, 1, "onvif sdk untreased error = 1\n");
    // In the maker's family 0 is success and gives 1; here it is just another unlisted code.
    ExpectUnknown(SDK_FAMILY_ONVIF, 0, "onvif sdk untreased error = 0\n");
    // The maker's table has a row for -11400, so this shows that an unlisted ONVIF code does not
    // fall back to that table.
    ExpectUnknown(SDK_FAMILY_ONVIF, -11400, "onvif sdk untreased error = -11400\n");
}

// Positive codes are errors here: 1 becomes -7, while the maker's family reads it as success.
TEST(SdkErrors, HikvisionFamilyEveryRow)
{
    ExpectRows(SDK_FAMILY_HIKVISION,
        {
            { 1, -7 },
            { 2, -15 },
            { 3, -11 },
            { 7, -5 },
            { 14, -4 },
            { 17, -1 },
            { 47, -8 },
            // Anything else, success included, is 0 without a line.
            { 0, 0 },
            { 4, 0 },
            { -1, 0 },
        });
}

TEST(SdkErrors, DahuaFamilyEveryRow)
{
    // Sets the top bit on the number: word(3) is 0x80000003, as an int -2147483645. The sum is
    // done unsigned because it would not fit in an int.
    const auto word = [](unsigned n) { return static_cast<int>(0x80000000u + n); };
    // The top bit is part of the code: word(1) gives 1, but a plain 1 is outside the table and
    // gives 0.
    ExpectRows(SDK_FAMILY_DAHUA,
        {
            { 0, 1 },
            { word(1), 1 },
            { word(3), -25 },
            { word(79), -25 },
            { word(4), -1 },
            { word(7), -1 },
            { word(5), -10 },
            { word(8), -11 },
            { word(29), -11 },
            { word(25), -15 },
            { word(148), -15 },
            { word(379), -15 },
            { word(100), -7 },
            { word(150), -7 },
            { word(151), -7 },
            { word(101), -8 },
            { word(147), -8 },
            { word(104), -27 },
            { word(105), -28 },
            { word(107), -3 },
            { word(108), -3 },
            // Outside the table, without a line.
            { word(0), 0 },
            { word(2), 0 },
            { word(380), 0 },
            { 1, 0 },
            { -11314, 0 },
        });
}

TEST(SdkErrors, OtherFamiliesKnowNothing)
{
    for (int family : { 4, 5, 7, 10, -1 }) {
        // 0 and 1 are success in the maker's family, and the other two are rows of both the
        // maker's and the ONVIF table, so a fallback to either would show as a result other than
        // 0.
        for (int code : { 0, 1, -11314, -10000 }) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(translateSdkError(code, family), 0) << family << " " << code;
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        }
    }
}
