// The live page's exchange steps on their own: PTZ mapping with flip and
// mirror, the detection-region rectangle, the two-lens zoom, the sensor
// answer's checks and the JSON request record the library reads.
#include "liveview/LiveExchange.h"
#include "core/CLiveJsonRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace liveexchange;

namespace {

// Tests the decisions of the live page as plain functions, with no window or device. Most tests
// walk a table of inputs and expected results, and the PTZ table uses the record declared here.
// Region tests build a binary answer with regionRecord and pass it to detectRegion. The sensor
// test passes JSON text, and the last one inspects the request record and its buffers.
struct PtzCase
{
    int command;
    int value;
    bool flip;
    bool mirror;
    // When false, nothing goes to the library and the two library columns are not compared.
    bool send;
    int libCommand;
    int libValue;
};

TEST(LiveExchange, PtzCommandsMapWithFlipAndMirror)
{
    // For movement commands the value only says pressed or released, and the library wants the
    // opposite: a nonzero value becomes 0 for start, and 0 becomes 1 for stop. Flip swaps 0 with 1
    // and mirror swaps 2 with 3. Presets and the commands after them keep their value. Command 23
    // puts its state into the command number instead, 24 for on and 25 for off.
    const PtzCase cases[] = {
        { 0, 1, false, false, true, 0, 0 }, // press of up
        { 0, 0, false, false, true, 0, 1 }, // release
        { 0, 1, true, false, true, 1, 0 }, // up on a flipped camera goes down
        { 1, 1, true, false, true, 0, 0 },
        { 0, 1, false, true, true, 0, 0 }, // mirror leaves up alone
        { 2, 1, false, true, true, 3, 0 }, // left on a mirrored camera goes right
        { 3, 1, false, true, true, 2, 0 },
        { 2, 1, true, false, true, 2, 0 },
        { 7, 5, false, false, true, 7, 0 },
        { 14, 3, false, false, true, 19, 3 }, // go to preset keeps its value
        { 15, 3, false, false, true, 17, 3 },
        { 16, 3, false, false, true, 18, 3 },
        { 17, 2, false, false, true, 28, 2 },
        { 18, 2, false, false, true, 29, 2 },
        { 19, 0x030201, false, false, true, 26, 0x030201 },
        { 20, 1, false, false, true, 27, 1 },
        { 21, 1, false, false, true, 30, 1 },
        { 23, 1, false, false, true, 24, 1 },
        { 23, 0, false, false, true, 25, 0 },
        { 22, 1, false, false, false, 0, 0 },
        { 24, 4, false, false, false, 0, 0 },
        { 25, 1, false, false, false, 0, 0 },
        { -1, 1, false, false, false, 0, 0 },
    };
    for (const PtzCase &c : cases) {
        const PtzMapping m = mapPtzCommand(c.command, c.value, c.flip, c.mirror);
        EXPECT_EQ(m.send, c.send) << c.command;
        if (!c.send)
            continue;
        EXPECT_EQ(m.command, c.libCommand) << c.command;
        EXPECT_EQ(m.value, c.libValue) << c.command;
    }
}

// Builds an answer at the byte offsets detectRegion reads: the grid size at 24 and 28, then one
// 32-bit mask per row from 40, in which bit c stands for column c. Channel blocks begin at 5440
// and are 1056 bytes long, so channel 2 is flagged at byte 7552. A negative channel flags none.
std::vector<char> regionRecord(int rows, int columns, const std::vector<uint32_t> &masks, int channel)
{
    std::vector<char> record(kRegionRecordSize, 0);
    std::memcpy(record.data() + 24, &rows, 4);
    std::memcpy(record.data() + 28, &columns, 4);
    for (size_t r = 0; r < masks.size(); ++r)
        std::memcpy(record.data() + 40 + 4 * r, &masks[r], 4);
    if (channel >= 0)
        record[5440 + channel * 1056] = 1;
    return record;
}

TEST(LiveExchange, RegionRectangleFromTheGrid)
{
    QRect rect;
    // 3 x 4 with cells (1,1) and (1,2).
    std::vector<char> record = regionRecord(3, 4, { 0, 0b110, 0 }, 2);
    // The picture is 8192 units each way, so a cell is 8192 / 4 = 2048 wide and 8192 / 3 = 2730
    // high. Row 1 with columns 1 and 2 starts at (2048, 2730) and is two cells wide.
    ASSERT_EQ(detectRegion(record.data(), kRegionRecordSize, 2, &rect), RegionResult::Draw);
    EXPECT_EQ(rect, QRect(2048, 2730, 4096, 2730));

    // The last row and column take the remainder; the height sums the first
    // column's cells.
    record = regionRecord(3, 3, { 0, 0b100, 0b100 }, 0);
    ASSERT_EQ(detectRegion(record.data(), kRegionRecordSize, 0, &rect), RegionResult::Draw);
    // 8192 / 3 leaves a remainder of 2, which goes to the last cell: 2732 instead of 2730. Without
    // it the rectangle would stop short of the picture's edge.
    EXPECT_EQ(rect, QRect(5460, 2730, 8192 - 2 * 2730, 8192 - 2730));

    // A full 32 x 32 grid covers the picture.
    record = regionRecord(32, 32, std::vector<uint32_t>(32, 0xFFFFFFFFu), 5);
    // Uses all 32 bits of each mask, the top one included, so the mask has to be handled as
    // unsigned.
    ASSERT_EQ(detectRegion(record.data(), kRegionRecordSize, 5, &rect), RegionResult::Draw);
    EXPECT_EQ(rect, QRect(0, 0, 8192, 8192));
}

TEST(LiveExchange, RegionRecordsThatDrawNothing)
{
    QRect rect;
    std::vector<char> record = regionRecord(3, 4, { 1, 0, 0 }, 0);
    // The record flags channel 0 and the question is about channel 1.
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 1, &rect), RegionResult::Hide) << "channel not in it";
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize - 1, 0, &rect), RegionResult::Hide) << "short answer";
    EXPECT_EQ(detectRegion(nullptr, kRegionRecordSize, 0, &rect), RegionResult::Hide);
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, -1, &rect), RegionResult::Hide);
    // Channel blocks end inside the record: no block past it is read.
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 111, &rect), RegionResult::Hide);
    // This index would put the channel block at byte 105605440, so it has to be refused before the
    // flag is read.
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 100000, &rect), RegionResult::Hide);
    record[8] = 1;
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 0, &rect), RegionResult::Hide) << "no region flag";

    // Sizes outside 1 to 32 on either axis. The channel is flagged and a cell is set, so the size
    // alone leads to Nothing, a result kept apart from Hide.
    const std::pair<int, int> grids[] = { { 0, 4 }, { 3, 0 }, { 33, 4 }, { 3, 33 }, { -1, 4 } };
    for (const auto &grid : grids) {
        record = regionRecord(grid.first, grid.second, { 1 }, 0);
        EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 0, &rect), RegionResult::Nothing)
            << grid.first << "x" << grid.second;
    }
    record = regionRecord(3, 4, { 0, 0, 0 }, 0);
    EXPECT_EQ(detectRegion(record.data(), kRegionRecordSize, 0, &rect), RegionResult::Nothing) << "no cell";
}

TEST(LiveExchange, ZoomStepsStopAtTheirLimits)
{
    float times = 6.8f;
    // Command 9 zooms in and 8 zooms out. A step that would pass the limit lands on it, 6.8 to
    // 7.0, and still counts as a step.
    ASSERT_TRUE(zoomStep(9, 5, 7, &times));
    EXPECT_FLOAT_EQ(times, 7.0f);
    // Already at the limit, so false tells the caller that there is no change to send.
    EXPECT_FALSE(zoomStep(9, 5, 7, &times));
    // Factors are written with one decimal, so a whole 7 still appears as 7.0.
    EXPECT_EQ(zoomRequestText(0, 6.8f, 7.0f), QByteArray("[{\"StreamType\": 0,\"TimesOri\": 6.8,\"Times\": 7.0}]"));

    times = 0.3f;
    // The lower limit is 0: a step down from 0.3 ends there and does not go negative.
    ASSERT_TRUE(zoomStep(8, 5, 7, &times));
    EXPECT_FLOAT_EQ(times, 0.0f);
    EXPECT_FALSE(zoomStep(8, 5, 7, &times));
    EXPECT_FALSE(zoomStep(4, 5, 7, &times));
}

TEST(LiveExchange, SensorAnswersAreTypeChecked)
{
    SensorAnswer answer;
    // With 2 as the second argument the values are looked up under OPSensorGet; with 0 they are
    // found under whatever the answer's own Name says. A negative factor is raised to 0.
    ASSERT_TRUE(parseSensorAnswer(
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[{"StreamType":1,"Times":-2,"TimesOri":3.5}]})", 2, &answer));
    EXPECT_EQ(answer.streamType, 1);
    EXPECT_FLOAT_EQ(answer.times, 0.0f);
    EXPECT_FLOAT_EQ(answer.timesOri, 3.5f);
    // Recorders answer under their own name.
    ASSERT_TRUE(parseSensorAnswer(
        R"({"Name":"Other","Ret":100,"Other":[{"StreamType":0,"Times":2,"TimesOri":1}]})", 0, &answer));
    EXPECT_FLOAT_EQ(answer.times, 2.0f);

    // Strings in place of numbers are refused, even when they hold the right digits, as are a
    // missing factor, an empty list, a plain object where a list belongs, and broken text.
    const char *refused[] = {
        R"({"Name":"OPSensorGet","Ret":101,"OPSensorGet":[{"StreamType":0,"Times":1,"TimesOri":1}]})",
        R"({"Name":"OPSensorGet","Ret":"100","OPSensorGet":[{"StreamType":0,"Times":1,"TimesOri":1}]})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[{"StreamType":"0","Times":1,"TimesOri":1}]})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[{"StreamType":0,"Times":"1","TimesOri":1}]})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[{"StreamType":0,"Times":1}]})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[]})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":{"StreamType":0}})",
        R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[7]})",
        R"([{"Ret":100}])",
        R"({"Name":"OPSensorGet","Ret":100,)",
        "",
    };
    for (const char *text : refused)
        EXPECT_FALSE(parseSensorAnswer(text, 2, &answer)) << text;
    // A recorder's answer needs its name.
    EXPECT_FALSE(
        parseSensorAnswer(R"({"Ret":100,"OPSensorGet":[{"StreamType":0,"Times":1,"TimesOri":1}]})", 0, &answer));
}

TEST(LiveExchange, LayoutsGrowToTheNextOffered)
{
    // A count between two layouts takes the larger one, so 17 gives 25. Zero still gets one
    // window, and anything above 64 stays at 64.
    const std::pair<int, int> cases[] = { { 0, 1 }, { 1, 1 }, { 2, 4 }, { 5, 6 }, { 7, 8 }, { 10, 16 }, { 17, 25 },
        { 26, 36 }, { 37, 64 }, { 64, 64 }, { 100, 64 } };
    for (const auto &c : cases)
        EXPECT_EQ(layoutFor(c.first), c.second) << c.first;
}

TEST(LiveExchange, JsonRequestRecordAsTheLibraryReadsIt)
{
    CLiveJsonRequest request("OPScaleTimesSwitch", 3032, QByteArray(300, 'x'));
    NamedJsonRequest *record = request.record();
    // Two pointers and 76 bytes make 92 with 8-byte pointers. That is not a multiple of eight, so
    // a struct with ordinary padding would not have this size.
    EXPECT_EQ(CLiveJsonRequest::recordSize(), int(2 * sizeof(void *) + 76));
    // The length is that of the whole buffer with its terminator, not that of the text.
    EXPECT_EQ(record->RequestLength, 256);
    EXPECT_EQ(record->AnswerSize, 65536);
    EXPECT_EQ(record->CommandId, 3032);
    EXPECT_STREQ(record->Name, "OPScaleTimesSwitch");
    // The text is cut to leave its terminator.
    EXPECT_EQ(request.requestText().size(), 255);
    EXPECT_EQ(record->Request[255], '\0');
    EXPECT_TRUE(request.answerText().isEmpty());
    std::memset(record->Answer, 'a', 65536); // no terminator: never read past the buffer
    EXPECT_EQ(request.answerText().size(), 65536);

    CLiveJsonRequest longName(std::string(100, 'n').c_str(), 1, QByteArray());
    // Names are cut as well: of 100 characters 63 are kept.
    EXPECT_EQ(longName.name().size(), 63);
}

} // namespace
