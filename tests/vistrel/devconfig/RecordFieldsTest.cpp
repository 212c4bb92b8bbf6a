// The shared record fields: little-endian at any byte offset, the sign kept,
// a field that ends its record (or is the whole buffer) read and written in
// place, and no byte outside the field touched.
#include "devconfig/kit/RecordFields.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace {

// Reads go through both the signed and the unsigned reader, and writes through both writers, so
// each bit pattern is checked in the two directions.
TEST(RecordFieldsTest, IntegersKeepTheirBytesSignAndNeighbours)
{
    // The explicit lengths matter: "\x00\x80" built without one would end at its first NUL and
    // leave an empty array. Odd offsets such as 3 and 5 put the fields where an aligned access
    // would not reach.
    const struct
    {
        int width;
        int offset;
        int tail; // bytes behind the field: 0 when it ends the record
        QByteArray bytes; // little-endian
        int64_t value; // as the signed reader gives it
        uint32_t unsignedValue;
    } cases[] = {
        { 2, 0, 2, QByteArray("\x34\x12", 2), 0x1234, 0x1234 },
        { 2, 3, 0, QByteArray("\x00\x80", 2), INT16_MIN, 0x8000 },
        { 2, 0, 0, QByteArray("\xFF\xFF", 2), -1, 0xFFFF }, // the whole buffer
        { 2, 1, 1, QByteArray("\xFF\x7F", 2), INT16_MAX, 0x7FFF },
        { 4, 0, 3, QByteArray("\x78\x56\x34\x12", 4), 0x12345678, 0x12345678 },
        { 4, 5, 0, QByteArray("\xFE\xFF\xFF\xFF", 4), -2, 0xFFFFFFFE },
        { 4, 0, 0, QByteArray("\x00\x00\x00\x80", 4), INT32_MIN, 0x80000000 },
        { 4, 3, 1, QByteArray("\xFF\xFF\xFF\x7F", 4), INT32_MAX, 0x7FFFFFFF },
    };
    for (const auto &c : cases) {
        // The buffer has no spare room. Offset 5, width 4 and tail 0 give 9 bytes, so the field is
        // the last thing in it.
        const size_t size = size_t(c.offset + c.width + c.tail);
        // Both write targets start with the same '#' filler, so comparing whole vectors below
        // checks the field and its neighbours in one step.
        std::vector<char> record(size, '#');
        std::copy(c.bytes.begin(), c.bytes.end(), record.begin() + c.offset);
        std::vector<char> bySigned(size, '#');
        std::vector<char> byUnsigned(size, '#');
        if (c.width == 2) {
            EXPECT_EQ(RecordFields::readI16(record.data(), c.offset), c.value) << c.bytes.toHex().constData();
            EXPECT_EQ(RecordFields::readU16(record.data(), c.offset), c.unsignedValue) << c.bytes.toHex().constData();
            RecordFields::writeI16(bySigned.data(), c.offset, int16_t(c.value));
            RecordFields::writeU16(byUnsigned.data(), c.offset, uint16_t(c.unsignedValue));
        } else {
            EXPECT_EQ(RecordFields::readI32(record.data(), c.offset), c.value) << c.bytes.toHex().constData();
            EXPECT_EQ(RecordFields::readU32(record.data(), c.offset), c.unsignedValue) << c.bytes.toHex().constData();
            RecordFields::writeI32(bySigned.data(), c.offset, int32_t(c.value));
            RecordFields::writeU32(byUnsigned.data(), c.offset, c.unsignedValue);
        }
        EXPECT_EQ(bySigned, record) << "written back to the same bytes, " << c.bytes.toHex().constData();
        EXPECT_EQ(byUnsigned, record) << "written back to the same bytes, " << c.bytes.toHex().constData();
    }
}

TEST(RecordFieldsTest, FlagsAreOnForAnyNonZeroByteAndWrittenAsOneOrZero)
{
    // Where char is signed, '\x80' and '\xFF' are negative, so a reader testing for greater than
    // zero would miss them.
    for (const char stored : { '\0', '\1', '\x02', '\x80', '\xFF' }) {
        const char record[3] = { '#', stored, '#' };
        EXPECT_EQ(RecordFields::readFlag(record, 1), stored != 0) << int(uint8_t(stored));
    }
    // The byte starts as 0x80, already non-zero, so writing true must replace it with 1 and not
    // merely leave it set.
    char record[3] = { '#', '\x80', '#' };
    RecordFields::writeFlag(record, 1, true);
    EXPECT_EQ(QByteArray(record, 3), QByteArray("#\x01#", 3));
    RecordFields::writeFlag(record, 1, false);
    // The length of 3 keeps the comparison going past the NUL in the middle.
    EXPECT_EQ(QByteArray(record, 3), QByteArray("#\0#", 3));
}

} // namespace
