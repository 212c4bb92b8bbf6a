// The packets a captured talk block becomes: the head the device reads and
// the payload of each audio format.
#include "media/CDevControlSession.h"
#include "platform/G711.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Copying into unsigned bytes lets values such as 0xFA compare equal where char is signed; the
// packet must hold at least kHeadSize bytes.
std::vector<uint8_t> Head(const std::vector<char> &packet)
{
    return std::vector<uint8_t>(packet.begin(), packet.begin() + CDevControlSession::kHeadSize);
}

} // namespace

TEST(TalkPacket, EachFormatHasItsHeadAndPayload)
{
    std::vector<int16_t> samples(320);
    // Runs from -15000 to 319 * 97 - 15000 = 15943, so both signs are encoded and nothing
    // overflows 16 bits.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 97 - 15000);
    const char *raw = reinterpret_cast<const char *>(samples.data());

    // The last two head bytes are the payload size, low byte first: 0x40 0x01 is 320, one G.711
    // byte per sample, and 328 adds the 8-byte head.
    struct Case
    {
        int format;
        int length;
        std::vector<uint8_t> head;
    } cases[] = {
        { 2, 328, { 0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x40, 0x01 } },
        { 4, 328, { 0x00, 0x00, 0x01, 0xF0, 0x0A, 0x02, 0x40, 0x01 } },
        { 0, 648, { 0x00, 0x00, 0x01, 0xF0, 0x07, 0x02, 0x80, 0x02 } },
        { 1, 648, { 0x00, 0x00, 0x01, 0xF0, 0x07, 0x02, 0x80, 0x02 } },
        { 3, 0, std::vector<uint8_t>(8, 0) },
        { 7, 0, std::vector<uint8_t>(8, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        std::vector<char> block(raw, raw + 640);
        // Filled with ones so that the zero heads expected for formats 3 and 7 show they were
        // written.
        std::vector<char> packet(CDevControlSession::kPacketSize, 1);
        ASSERT_EQ(CDevControlSession::BuildPacket(c.format, block.data(), 640, packet.data()), c.length);
        EXPECT_EQ(Head(packet), c.head);
        if (c.format == 2 || c.format == 4) {
            for (size_t i = 0; i < samples.size(); ++i) {
                const uint8_t expected = c.format == 2 ? g711ALawEncode(samples[i]) : g711MuLawEncode(samples[i]);
                ASSERT_EQ(static_cast<uint8_t>(packet[8 + i]), expected) << i;
            }
        } else if (c.format <= 1) {
            // The offset is added to each byte, not each 16-bit sample, and wraps: 0x68 becomes
            // 0xE8.
            for (int i = 0; i < 640; ++i)
                ASSERT_EQ(static_cast<uint8_t>(packet[8 + i]), static_cast<uint8_t>(raw[i] + 0x80)) << i;
        }
    }
}

TEST(TalkPacket, ALongBlockIsCutToThePacket)
{
    std::vector<char> block(20000, 0x11);
    std::vector<char> packet(CDevControlSession::kPacketSize);
    EXPECT_EQ(CDevControlSession::BuildPacket(0, block.data(), 20000, packet.data()), CDevControlSession::kPacketSize);
    // Format 2 halves 20000 bytes to 10000, so this holds only while kPacketSize is at most 10008.
    EXPECT_EQ(CDevControlSession::BuildPacket(2, block.data(), 20000, packet.data()), CDevControlSession::kPacketSize);
}
