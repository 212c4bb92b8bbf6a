// The media encode page with a 64-channel encode record: one answer shown
// (channel list, every box of the channel) plus the capacity re-balance that
// walks every local channel, against one bare copy of the record. Items are
// answers. No target: the ratio is printed.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "app/CFuncWidgetManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "devconfig/encode/EncodeRecord.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace EncodeRecord;

CEncodeMediaConfig *g_page = nullptr;

void putHalf(char *record, int at, int compression, int resolution, int fps, int bitRate)
{
    writeInt(record, at + kCompression, compression);
    writeInt(record, at + kResolution, resolution);
    writeInt(record, at + kQuality, 4);
    writeInt(record, at + kFrameRate, fps);
    writeInt(record, at + kBitRate, bitRate);
    writeInt(record, at + kIFrameInterval, 2);
    writeByte(record, at + kVideoOn, 1);
}

// 64 local channels at 1080P + D1, 25 fps, a device with capacity for them
// all, every extra resolution allowed.
void buildRecord(char *record)
{
    std::memset(record, 0, kLength);
    writeInt(record, kLocalChannelCount, kChannels);
    writeInt(record, kMainFrameRateCount, 25);
    writeInt(record, kExtraFrameRateCount, 25);
    writeInt(record, kTotalCapacity, int32_t(int64_t(kChannels) * (2073600 + 405504) * 25 / 4));
    writeByte(record, kSmartPerStream, 1);
    writeByte(record, kSmartPlusOffered, 1);
    writeByte(record, kAudioEncodeShown, 1);
    writeInt(record, kAudioTypesOffered, 0x3ffff);
    for (int n = 0; n < kChannels; ++n) {
        putHalf(record, localBlock(n) + kMainHalf, 8, 14, 25, 4096);
        putHalf(record, localBlock(n) + kExtraHalf, 8, 0, 25, 1024);
        for (int r = 0; r < kResolutionCount; ++r)
            writeInt(record, extraAllowedMask(n, r), 0x1b);
    }
    for (int r = 0; r < kResolutionCount; ++r) {
        writeInt(record, mainResolutionOffer(r), 1);
        writeInt(record, extraResolutionOffer(r), r < 10 ? 1 : 0);
    }
    for (int v = 0; v < kCompressionCount; ++v) {
        writeInt(record, mainCompressionOffer(v), 1);
        writeInt(record, extraCompressionOffer(v), 1);
    }
}

void PageFillAndRebalance(benchmark::State &state)
{
    std::unique_ptr<char[]> source(new char[kLength]);
    buildRecord(source.get());
    for (auto _ : state) {
        state.PauseTiming();
        // The library's write of the answer into the page's record.
        std::memcpy(g_page->record(), source.get(), kLength);
        state.ResumeTiming();
        g_page->onUpdateConfig(kConfigId, g_configLogin, g_configChannel, g_page->record(), 1);
        g_page->rebalanceCapacity();
    }
    if (g_page->blockOffset() != localBlock(0))
        state.SkipWithError("the page did not take the answer");
    state.SetItemsProcessed(state.iterations());
}

void CopyRecord(benchmark::State &state)
{
    std::unique_ptr<char[]> source(new char[kLength]);
    std::unique_ptr<char[]> record(new char[kLength]);
    buildRecord(source.get());
    for (auto _ : state) {
        std::memcpy(record.get(), source.get(), kLength);
        benchmark::DoNotOptimize(record.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(CopyRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PageFillAndRebalance)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CGlobalLogic::Instance();
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = kChannels;
    g_configDigitalChannels = 0;
    {
        CEncodeMediaConfig page;
        // The page holds its record while shown; shown, it sends its requests
        // to the configuration window, which this bench leaves out.
        page.show();
        QObject::disconnect(&page, nullptr, CFuncWidgetManager::Instance()->existingPage(13), nullptr);
        g_page = &page;
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "PageFillAndRebalance", "CopyRecord" } });
        const auto ours = reporter.Rate("PageFillAndRebalance");
        const auto floor = reporter.Rate("CopyRecord");
        if (ours && floor)
            std::printf(
                "a 64-channel encode answer shown and re-balanced takes %.2f x one bare copy\n", *floor / *ours);
        g_page = nullptr;
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
