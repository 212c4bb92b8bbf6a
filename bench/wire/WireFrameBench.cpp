// Cost per frame of taking small frames off one receive buffer, from 1,000 to
// 100,000 frames in the buffer, against its floor: a bare walk over the same
// buffer that copies each payload out without any check. A linear extraction
// keeps the cost per frame flat as the buffer grows.
#include "CRateReporter.h"
#include "CWireFrame.h"
#include "CWireInbox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int kCounts[] = { 1000, 10000, 100000 };

// Keep-alive answers: the smallest frames a device sends, 28 bytes each.
std::vector<uint8_t> Stream(int frames)
{
    std::vector<uint8_t> stream;
    const uint8_t result[4] = { 1, 0, 0, 0 };
    for (int i = 0; i < frames; ++i) {
        wire::WireHeader header;
        header.type = wire::MsgKeepAlive;
        header.flags = wire::FlagAnswer;
        header.seq = uint32_t(i);
        const std::vector<uint8_t> frame = CWireFrame::Encode(header, result, sizeof(result));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void Inbox(benchmark::State &state)
{
    const std::vector<uint8_t> stream = Stream(int(state.range(0)));
    wire::WireHeader header;
    std::vector<uint8_t> payload;
    for (auto _ : state) {
        CWireInbox inbox;
        inbox.Append(stream.data(), stream.size());
        int64_t frames = 0;
        while (inbox.Next(header, payload) == CWireFrame::ParseFrame) {
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the same buffer, the same copies, no header checks and no
// receive buffer.
void Floor(benchmark::State &state)
{
    const std::vector<uint8_t> stream = Stream(int(state.range(0)));
    std::vector<uint8_t> payload;
    for (auto _ : state) {
        int64_t frames = 0;
        for (size_t at = 0; at + wire::kHeaderSize <= stream.size();) {
            uint32_t length = 0;
            std::memcpy(&length, stream.data() + at + 20, 4);
            const uint8_t *begin = stream.data() + at + wire::kHeaderSize;
            payload.assign(begin, begin + length);
            at += wire::kHeaderSize + length;
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

int main(int argc, char **argv)
{
    for (int count : kCounts) {
        benchmark::RegisterBenchmark("Inbox", Inbox)->Arg(count);
        benchmark::RegisterBenchmark("Floor", Floor)->Arg(count);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::optional<double> first;
    for (int count : kCounts) {
        const auto inbox = reporter.Rate("Inbox/" + std::to_string(count));
        const auto floor = reporter.Rate("Floor/" + std::to_string(count));
        if (!inbox || !floor) {
            std::printf("%6d frames: no result\n", count);
            continue;
        }
        if (!first)
            first = inbox;
        std::printf("%6d frames in one buffer: %.1f ns a frame (floor %.1f, ratio %.2f); per-frame cost %.2fx that "
                    "at %d frames\n",
            count, 1e9 / *inbox, 1e9 / *floor, *floor / *inbox, *first / *inbox, kCounts[0]);
    }
    benchmark::Shutdown();
    return 0;
}
