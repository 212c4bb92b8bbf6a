// Frames and payload fields of the device protocol as a hostile peer may send
// them: wrong magic, oversized lengths, fields that run past the payload.
#include "CWireFrame.h"
#include "CWireInbox.h"
#include "CWireReader.h"
#include "CWireWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Frame(uint16_t type, uint32_t seq, const std::vector<uint8_t> &payload)
{
    wire::WireHeader header;
    header.type = type;
    header.seq = seq;
    return CWireFrame::Encode(header, payload);
}

void PutU32At(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

} // namespace

TEST(WireFrameTest, FramesComeOutWholeWhateverPiecesTheyArriveIn)
{
    const std::vector<uint8_t> first = Frame(wire::MsgLogin, 7, { 1, 2, 3 });
    const std::vector<uint8_t> second = Frame(wire::MsgKeepAlive, 8, {});
    std::vector<uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());

    CWireInbox inbox;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> frames;
    for (uint8_t byte : stream) {
        inbox.Append(&byte, 1);
        wire::WireHeader header;
        std::vector<uint8_t> payload;
        while (inbox.Next(header, payload) == CWireFrame::ParseFrame) {
            frames.emplace_back(header.seq, payload);
        }
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].first, 7u);
    EXPECT_EQ(frames[0].second, (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(frames[1].first, 8u);
    EXPECT_TRUE(frames[1].second.empty());
    EXPECT_EQ(inbox.Pending(), 0u);
}

// One read may bring a great many small frames; they all come out, in order.
// (Its cost per frame is measured by bench/wire.)
TEST(WireFrameTest, DrainsAHundredThousandFramesFromOneBuffer)
{
    constexpr uint32_t kFrames = 100000;
    std::vector<uint8_t> stream;
    for (uint32_t i = 0; i < kFrames; ++i) {
        const std::vector<uint8_t> frame = Frame(wire::MsgKeepAlive, i, { uint8_t(i), uint8_t(i >> 8) });
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    CWireInbox inbox;
    inbox.Append(stream.data(), stream.size() - 1); // the last frame lacks a byte
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    uint32_t taken = 0;
    bool inOrder = true;
    while (inbox.Next(header, payload) == CWireFrame::ParseFrame) {
        inOrder
            = inOrder && header.seq == taken && payload == std::vector<uint8_t> { uint8_t(taken), uint8_t(taken >> 8) };
        ++taken;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(taken, kFrames - 1);
    EXPECT_EQ(inbox.Pending(), wire::kHeaderSize + 1);
    inbox.Append(&stream.back(), 1);
    ASSERT_EQ(inbox.Next(header, payload), CWireFrame::ParseFrame);
    EXPECT_EQ(header.seq, kFrames - 1);
    EXPECT_EQ(inbox.Next(header, payload), CWireFrame::ParseNeedMore);
    EXPECT_EQ(inbox.Pending(), 0u);
}

TEST(WireFrameTest, BadMagicAndLengthsOverTheCapAreRefusedFromTheHeader)
{
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    auto parse = [&](const std::vector<uint8_t> &bytes, uint32_t maxPayload = wire::kMaxPayload) {
        CWireInbox inbox(maxPayload);
        inbox.Append(bytes.data(), bytes.size());
        return inbox.Next(header, payload);
    };

    std::vector<uint8_t> bad = Frame(wire::MsgHello, 1, { 9 });
    bad[0] ^= 0xFF;
    EXPECT_EQ(parse(bad), CWireFrame::ParseBad);

    // A header announcing more than the cap is refused before any payload arrives.
    std::vector<uint8_t> huge = Frame(wire::MsgHello, 1, {});
    PutU32At(huge, 20, wire::kMaxPayload + 1);
    EXPECT_EQ(parse(huge), CWireFrame::ParseBad);
    PutU32At(huge, 20, 0xFFFFFFFFu);
    EXPECT_EQ(parse(huge), CWireFrame::ParseBad);
    // The cap itself is allowed; the frame just is not complete yet.
    PutU32At(huge, 20, wire::kMaxPayload);
    EXPECT_EQ(parse(huge), CWireFrame::ParseNeedMore);
    // A lower cap of the inbox (a peer not logged in yet) holds the same way;
    // it can never be raised above the protocol's.
    PutU32At(huge, 20, 4097);
    EXPECT_EQ(parse(huge, 4096), CWireFrame::ParseBad);
    PutU32At(huge, 20, 4096);
    EXPECT_EQ(parse(huge, 4096), CWireFrame::ParseNeedMore);
    EXPECT_EQ(CWireInbox(0xFFFFFFFFu).MaxPayload(), wire::kMaxPayload);

    // A datagram holds exactly one frame: no more, no less.
    std::vector<uint8_t> datagram = Frame(wire::MsgProbe, 3, { 1, 2 });
    EXPECT_TRUE(CWireFrame::DecodeDatagram(datagram.data(), datagram.size(), header, payload));
    EXPECT_EQ(payload, (std::vector<uint8_t> { 1, 2 }));
    EXPECT_FALSE(CWireFrame::DecodeDatagram(datagram.data(), datagram.size() - 1, header, payload));
    datagram.push_back(0);
    EXPECT_FALSE(CWireFrame::DecodeDatagram(datagram.data(), datagram.size(), header, payload));
    EXPECT_FALSE(CWireFrame::DecodeDatagram(datagram.data(), 10, header, payload));
}

TEST(WireFrameTest, FieldsRunningPastTheEndFailAndLeaveZeroedOutputs)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> payload;
    } cases[] = {
        { "empty", {} },
        { "three bytes of an i32", { 1, 2, 3 } },
        { "length prefix beyond the payload", { 5, 0, 0, 0, 'a', 'b' } },
        { "length prefix of 4 GiB", { 0xFF, 0xFF, 0xFF, 0xFF, 'a' } },
    };
    for (const Case &c : cases) {
        CWireReader reader(c.payload);
        std::string text = "stale";
        EXPECT_FALSE(reader.GetText(text)) << c.name;
        EXPECT_TRUE(text.empty()) << c.name;
        // The reader stays failed: later reads fail too, even ones that would fit.
        int32_t value = 42;
        EXPECT_FALSE(reader.GetI32(value)) << c.name;
        EXPECT_EQ(value, 0) << c.name;
        EXPECT_FALSE(reader.Ok()) << c.name;
        EXPECT_EQ(reader.I32Or(-5), -5) << c.name;
    }

    // Fields written by the writer read back; one more field fails.
    CWireWriter writer;
    writer.PutI32(-3).PutU8(7).PutI64(-1234567890123LL).PutText("name").PutBytes("\x01\x02", 2);
    CWireReader reader(writer.Data());
    int32_t i32 = 0;
    uint8_t u8 = 0;
    int64_t i64 = 0;
    std::string text;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(
        reader.GetI32(i32) && reader.GetU8(u8) && reader.GetI64(i64) && reader.GetText(text) && reader.GetBytes(bytes));
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u8, 7);
    EXPECT_EQ(i64, -1234567890123LL);
    EXPECT_EQ(text, "name");
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 1, 2 }));
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.GetU8(u8));

    // A null payload reads as an empty one.
    CWireReader none(nullptr, 100);
    EXPECT_EQ(none.Remaining(), 0u);
    EXPECT_FALSE(none.GetU8(u8));
}
