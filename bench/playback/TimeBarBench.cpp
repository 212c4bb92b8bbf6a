// The time bar painting 16 rows of 1,000 spans each while the operator drags
// and zooms it (the axis, its labels, the tree and every row with its marker),
// against a bare QPainter filling the same span rectangles at the same
// opacity into an image of the same size.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "core/CGlobalLogic.h"
#include "playback/CTimeAxle.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace {

constexpr int kRows = 16;
constexpr int kSpans = 1000;
const QDate kDay(2024, 3, 5);

// One day of spans per row: 1,000 records of 60 s, 86.4 s apart, shifted by row.
std::vector<std::pair<qint64, qint64>> daySpans(int row)
{
    std::vector<std::pair<qint64, qint64>> spans;
    const qint64 start = QDateTime(kDay, QTime(0, 0)).toSecsSinceEpoch() + row * 7;
    for (int i = 0; i < kSpans; ++i) {
        const qint64 begin = start + qint64(i) * 86400 / kSpans;
        spans.emplace_back(begin, begin + 60);
    }
    return spans;
}

// The operator's input of one frame: a small drag, and every 8th frame a zoom
// step that runs in to the narrowest span and back out.
void operate(CTimeAxle *axis, int64_t frame)
{
    axis->drag((frame / 16) % 2 ? -3 : 3);
    if (frame % 8 == 0) {
        const int phase = int(frame / 8) % 8;
        if (phase < 4)
            axis->zoomIn();
        else
            axis->zoomOut();
    }
}

void TimeBar(benchmark::State &state)
{
    CTimePanel panel;
    panel.addRows(kRows - panel.rowCount());
    panel.setDate(kDay);
    for (int row = 0; row < kRows; ++row) {
        for (const auto &span : daySpans(row))
            panel.addTime(row, QDateTime::fromSecsSinceEpoch(span.first), QDateTime::fromSecsSinceEpoch(span.second),
                QColor(0, 160, 80));
        panel.setCurrentTime(row, QDateTime(kDay, QTime(9, 0)));
    }
    panel.resize(1600, 40 + kRows * 26 + 8);
    panel.show();
    QCoreApplication::processEvents();
    QImage target(panel.size(), QImage::Format_ARGB32_Premultiplied);
    int64_t frame = 0;
    for (auto _ : state) {
        operate(panel.axis(), frame++);
        QPainter painter(&target);
        panel.render(&painter);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kSpans);
}

// The floor: the rectangles a row shows at the same axis state, mapped with
// the axis's own arithmetic and filled with nothing else drawn.
void BarePainter(benchmark::State &state)
{
    CTimeAxle axis;
    axis.resize(1600 - 190, 40);
    axis.setDate(kDay);
    std::vector<std::vector<std::pair<qint64, qint64>>> rows;
    for (int row = 0; row < kRows; ++row)
        rows.push_back(daySpans(row));
    const QSize size(1600, 40 + kRows * 26 + 8);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const QColor color(0, 160, 80);
    int64_t frame = 0;
    for (auto _ : state) {
        operate(&axis, frame++);
        QPainter painter(&target);
        painter.setOpacity(0.5);
        for (int row = 0; row < kRows; ++row) {
            const int top = 40 + row * 26;
            for (const auto &span : rows[size_t(row)]) {
                const int left = axis.timeToX(span.first);
                const int right = axis.timeToX(span.second);
                if (right < 0 || left > size.width())
                    continue;
                painter.fillRect(QRect(QPoint(190 + left, top), QPoint(190 + right, top + 24)), color);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows * kSpans);
}

} // namespace

BENCHMARK(BarePainter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TimeBar)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "TimeBar", "BarePainter" } });
    CGlobalLogic::UnInstance();
    benchmark::Shutdown();
    return 0;
}
