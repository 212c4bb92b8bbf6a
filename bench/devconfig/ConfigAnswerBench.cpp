// The configuration window's answer path for the largest record, the encode
// settings (config id 41, 3,917,164 bytes): from the library's answer event
// to the page's own record and its updateConfig, against the floor of the
// two bare copies the path cannot do without (into the page's record, and
// the copy updateConfig carries). Items are answers. Target: within 1.3 x the
// floor's time.
#include "CExportRecorder.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "app/CFuncWidgetManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "ui/CModelManager.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kEncode = 41;
constexpr int kLength = 3917164;

// A page of the encode record that notes its answers.
class EncodePage : public CConfigPageBase
{
public:
    EncodePage()
    {
        char *record = nullptr;
        setConfigBuffer(kEncode, &record, kLength);
    }
    void onUpdateConfig(int cmd, long login, int channel, char *data, int ok) override
    {
        if (cmd == kEncode && login == g_configLogin && channel == g_configChannel)
            ++answers;
        CConfigPageBase::onUpdateConfig(cmd, login, channel, data, ok);
    }
    long answers = 0;
};

CDeviceConfigWidget *g_window = nullptr;
EncodePage *g_page = nullptr;

void WindowAnswer(benchmark::State &state)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        g_window->onGetDeviceConfig(kEncode, g_page->configBuffer(), kLength);
        const ExportCall read = CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig").back();
        char *buffer = reinterpret_cast<char *>(intptr_t(read.args.at(3)));
        // The library's own write of the answer.
        std::memset(buffer, int(state.iterations() & 0x7F), kLength);
        CExportRecorder::ClearCalls();
        state.ResumeTiming();
        Q_EMIT facade->deviceConfigUpdated(1, 0, kEncode, buffer, kLength, 1);
    }
    if (g_page->answers < long(state.iterations()))
        state.SkipWithError("answers were lost");
    state.SetItemsProcessed(state.iterations());
}

void TwoCopies(benchmark::State &state)
{
    std::unique_ptr<char[]> source(new char[kLength]);
    std::unique_ptr<char[]> record(new char[kLength]);
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(source.get(), int(state.iterations() & 0x7F), kLength);
        state.ResumeTiming();
        std::memcpy(record.get(), source.get(), kLength);
        std::unique_ptr<char[]> copy(new char[kLength]);
        std::memcpy(copy.get(), record.get(), kLength);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(TwoCopies)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WindowAnswer)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CExportRecorder::Reset();
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = 1;
    device.DeviceType = 0;
    device.AnalogChan = 2;
    CExportRecorder::AddDevice(device);
    CGlobalLogic::Instance();
    CModelManager::Instance();
    int result = 0;
    {
        g_window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        g_window->show();
        g_window->onBindDeviceChannel(1, 0);
        g_window->panel()->onBindDeviceChannel(1, 0);
        EncodePage page;
        g_page = &page;
        page.show(); // connects the page to the window
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "WindowAnswer", "TwoCopies" } });
        const auto ours = reporter.Rate("WindowAnswer");
        const auto floor = reporter.Rate("TwoCopies");
        if (ours && floor) {
            const double ratio = *floor / *ours;
            std::printf("an encode answer takes %.2f x two bare copies (target 1.3)\n", ratio);
            if (ratio > 1.3)
                result = 1;
        }
        g_page = nullptr;
    }
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
