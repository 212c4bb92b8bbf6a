// Switching the decoder screen through its nine splits (1, 4, 6, 8, 9, 16,
// 25, 36, 64 windows; the decoder's record read, the channel check, the
// grid), against its floor in the same run: a bare window panel of the same
// mode switched through the same counts. Both settle their posted events
// after every switch. The program's objects run on the recording stand-in of
// the client library.
#include "BenchMain.h"
#include "CExportRecorder.h"
#include "CTestHost.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "tesralink/TesraDeviceRecords.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "ui/video/CVideoWnd.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int kSplits[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };
constexpr int kDecoder = 7;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

void settle()
{
    QCoreApplication::sendPostedEvents();
}

void BoxSplits(benchmark::State &state)
{
    CDecoderDisplayBox box;
    box.resize(kWidth, kHeight);
    if (!box.loadDecoder(kDecoder)) {
        state.SkipWithError("the decoder did not load");
        return;
    }
    box.show();
    settle();
    for (auto _ : state) {
        for (int n : kSplits) {
            box.changePageNo(n);
            settle();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kSplits)));
}

// The floor: the window panel alone, in the screen's mode, through the same counts.
void BareSplits(benchmark::State &state)
{
    CVideoWnd panel;
    panel.init(3, 64, 6);
    panel.SetShowWndNum(64);
    panel.resize(kWidth, kHeight);
    panel.show();
    settle();
    for (auto _ : state) {
        for (int n : kSplits) {
            panel.SetShowWndNum(n);
            settle();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kSplits)));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);
    CMainIni::loadData();
    CGlobalLogic::Instance();

    // A decoder of 2 analog and 62 digital channels: every split fits.
    Tesra_DeviceInfo decoder;
    Tesra_InitDeviceInfo(&decoder);
    decoder.DeviceID = kDecoder;
    decoder.DeviceType = 3;
    decoder.AnalogChan = 2;
    decoder.DigitalChan = 62;
    decoder.LoginHandle = 1;
    CExportRecorder::AddDevice(decoder);
    std::vector<unsigned char> record(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig_V2", TESRA_CFG_DIGIT_CHANNEL, record);

    benchmark::RegisterBenchmark("BoxSplits", BoxSplits)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareSplits", BareSplits)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        const auto ours = reporter.Rate("BoxSplits");
        const auto floor = reporter.Rate("BareSplits");
        if (ours && floor && *ours > 0)
            std::printf("a split of the decoder screen takes %.3f ms, of a bare window panel %.3f ms: ratio %.2f\n",
                1000.0 / *ours, 1000.0 / *floor, *floor / *ours);
        else
            std::printf("no result\n");
    });
    CGlobalLogic::UnInstance();
    return result;
}
