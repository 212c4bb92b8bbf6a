// One save of the overlay page: the title and the four OSD lines rendered
// into the record's dot matrices and the 1.4 MB record handed over, against
// rendering the same texts alone on the bare 1-bit images.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "app/CFuncWidgetManager.h"
#include "devconfig/analysis/COutputModeConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/analysis/OverlayLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace overlay_layout;

namespace {

// The texts are UTF-8, which is why the bare benchmark reads them with fromUtf8.
const char *const kTitle = "Front gate 01";
const char *const kLines[4] = { "Gate 1", "North entrance", "\xe5\x8c\x97\xe9\x97\xa8", "Lane 3 / exit" };

// Sets only the fields named here; the rest of the record keeps what it held. The copies write a
// terminating zero too, so a text must be shorter than its slot.
void fillRecord(char *r)
{
    r[kOsdOffered] = 1;
    setRecordI32(r, kAnalogCount, 4);
    setRecordI32(r, kTransparency, 200);
    std::strcpy(r + nameSlot(0), kTitle);
    std::strcpy(r + channelBlock(0) + kTitleText, kTitle);
    r[channelBlock(0) + kTitleEntry + kEntryEnable] = 1;
    r[osdBlock(0) + kOsdEnable] = 1;
    for (int j = 0; j < 4; ++j)
        std::strcpy(r + osdBlock(0) + osdLine(j), kLines[j]);
}

void SaveOverlayPage(benchmark::State &state)
{
    // The answer passed to onUpdateConfig below carries this same login and channel.
    g_configLogin = 1;
    g_configChannel = 0;
    COutputModeConfig page;
    page.resize(1000, 640);
    // The page holds its record while shown; shown, it sends its requests
    // to the configuration window, which this bench leaves out.
    page.show();
    QObject::disconnect(&page, nullptr, CFuncWidgetManager::Instance()->existingPage(13), nullptr);
    fillRecord(page.configBuffer());
    // The record was filled in place, so the page is handed its own buffer as the answer and takes
    // the texts from it before the first save.
    page.onUpdateConfig(COutputModeConfig::kConfigId, 1, 0, page.configBuffer(), 1);
    // Starts zeroed, so the check after the loop fails if no record was handed over. The lambda
    // runs directly inside the signal, which makes its copy part of a save's cost; the length must
    // not exceed this size.
    std::vector<char> handed(static_cast<size_t>(COutputModeConfig::kLength));
    QObject::connect(&page, &CConfigPageBase::saveConfig,
        [&handed](int, char *record, int length) { std::memcpy(handed.data(), record, size_t(length)); });
    for (auto _ : state) {
        page.onSaveConfig();
        benchmark::DoNotOptimize(handed.data());
        // The save's result is delivered untimed, so each save starts with the one before it
        // answered.
        state.PauseTiming();
        page.onNotifySavedResult(COutputModeConfig::kConfigId, 1);
        state.ResumeTiming();
    }
    // 96 is four OSD lines of 24 pixels, the height of the bare OSD image below. On a mismatch the
    // run counts as failed and yields no rate.
    if (recordI32(handed.data(), kOsdMatrix + 4) != 96 || recordI32(handed.data(), kTitleMatrix) <= 0)
        state.SkipWithError("the matrices were not rendered");
    state.SetItemsProcessed(state.iterations());
}

// The same texts drawn on the two images alone: no pixel scan, no record.
void RasteriseTextsBare(benchmark::State &state)
{
    // The font is set up once, outside the loop, so only drawing is measured. Antialiasing is off
    // because a 1-bit image has no grey levels.
    QFont font(QString::fromUtf8("\xe5\xae\x8b\xe4\xbd\x93"));
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    for (auto _ : state) {
        // A new QImage has undefined pixels, so each image is filled with ones before the text is
        // drawn.
        QImage title(1540, 24, QImage::Format_MonoLSB);
        title.fill(1);
        QPainter painter(&title);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 1540, 24), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(kTitle));
        painter.end();
        QImage osd(1540, 96, QImage::Format_MonoLSB);
        osd.fill(1);
        // The painter must have ended on the title before it begins here, and beginning resets its
        // font, hence the second setFont.
        painter.begin(&osd);
        painter.setFont(font);
        for (int j = 0; j < 4; ++j)
            painter.drawText(QRect(0, 24 * j, 1540, 24), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(kLines[j]));
        painter.end();
        benchmark::DoNotOptimize(title.constBits());
        benchmark::DoNotOptimize(osd.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(RasteriseTextsBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SaveOverlayPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "SaveOverlayPage", "RasteriseTextsBare" } });
    // The reporter keys rates by plain function name, without the suffix UseRealTime adds to the
    // printed one. Either rate is empty if its benchmark was filtered out or failed, and then
    // nothing is printed.
    const auto ours = reporter.Rate("SaveOverlayPage");
    const auto floor = reporter.Rate("RasteriseTextsBare");
    if (ours && floor)
        std::printf("one overlay save costs %.2f x rendering its texts alone\n", *floor / *ours);
    return 0;
}
