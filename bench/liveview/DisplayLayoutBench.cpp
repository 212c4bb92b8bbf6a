// Switching a live page's 64-window display through 1 to 64 windows and back
// (window registration, render ranges, the panel's grid and the overlays),
// against its floor in the same run: a grid layout of 64 plain frames rebuilt
// for the same counts. Both settle their posted events after every switch;
// the figures are the GUI thread's CPU time, which a busy machine disturbs
// less than wall time.
#include "BenchMain.h"
#include "CTestHost.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/video/CDisplayWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const std::vector<int> &counts()
{
    // Up through the square grids and back down again.
    static const std::vector<int> sequence { 1, 4, 9, 16, 25, 36, 49, 64, 49, 36, 25, 16, 9, 4 };
    return sequence;
}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void settle()
{
    QCoreApplication::sendPostedEvents();
}

void DisplaySwitch(benchmark::State &state)
{
    CDisplayWidget display(nullptr, 0, 0, 64);
    display.resize(kWidth, kHeight);
    display.show();
    settle();
    for (auto _ : state) {
        for (int n : counts()) {
            display.setWindowMode(n);
            settle();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(counts().size()));
}

// The floor: 64 plain frames in a square grid rebuilt for each count, the
// frames past the count hidden.
void PlainRelayout(benchmark::State &state)
{
    QWidget page;
    page.resize(kWidth, kHeight);
    std::vector<QFrame *> frames;
    for (int i = 0; i < 64; ++i) {
        auto *frame = new QFrame(&page);
        frame->setFrameShape(QFrame::Box);
        frames.push_back(frame);
    }
    page.show();
    settle();
    for (auto _ : state) {
        for (int n : counts()) {
            delete page.layout();
            auto *grid = new QGridLayout(&page);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(1);
            const int columns = static_cast<int>(std::sqrt(static_cast<double>(n)));
            for (int i = 0; i < 64; ++i) {
                if (i < n) {
                    grid->addWidget(frames[static_cast<size_t>(i)], i / columns, i % columns);
                    frames[static_cast<size_t>(i)]->show();
                } else {
                    frames[static_cast<size_t>(i)]->hide();
                }
            }
            grid->activate();
            settle();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(counts().size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);
    CMainIni::loadData();
    CGlobalLogic::Instance();
    benchmark::RegisterBenchmark("DisplaySwitch", DisplaySwitch)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainRelayout", PlainRelayout)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        const auto ours = reporter.Rate("DisplaySwitch");
        const auto floor = reporter.Rate("PlainRelayout");
        if (ours && floor && *ours > 0)
            std::printf("a switch of the 64-window display takes %.3f ms, a relayout of 64 plain frames %.3f ms: "
                        "ratio %.2f\n",
                1000.0 / *ours, 1000.0 / *floor, *floor / *ours);
        else
            std::printf("no result\n");
    });
    CGlobalLogic::UnInstance();
    return result;
}
