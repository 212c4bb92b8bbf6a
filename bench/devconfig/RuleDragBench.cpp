// A drag on the rule drawing label over a 1920 x 1080 captured picture: one
// mouse move of a polygon corner and the repaint it causes (picture, outline
// and arrows), against drawing the label-sized scaled picture alone, the
// floor of every repaint. Items are moves. No target: the ratio is printed.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "devconfig/analysis/AnalysisRuleLayout.h"
#include "devconfig/analysis/CRegulationPaintMyLabel.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

using namespace analysis_layout;

// At 800 x 450 the label has the 16:9 shape of the 1920 x 1080 picture, so both directions shrink
// by the same 2.4.
constexpr int kWidth = 800;
constexpr int kHeight = 450;

// Set by main before the benchmarks run; both of them load the picture from this path.
QString g_picture;

QString writePicture(const QString &folder)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    // 27 strips fill the height. The remainders keep red and blue between 60 and 140, so the
    // colour values stay in range.
    for (int y = 0; y < 1080; y += 40)
        painter.fillRect(0, y, 1920, 40, QColor(60 + y % 120, 90, 140 - y % 100));
    painter.end();
    const QString path = folder + QStringLiteral("/capture.png");
    image.save(path);
    return path;
}

void send(QWidget *label, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The position is passed as both local and global, and sendEvent returns only after the label
    // has handled the event, so the render that follows a move sees its result.
    QMouseEvent event(type, pos, pos, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(label, &event);
}

void DragCorner(benchmark::State &state)
{
    CRegulationPaintMyLabel label;
    label.setFixedSize(kWidth, kHeight);
    std::array<char, kPeaSize> rule {};
    // Six points take the twelve values below, x and y in turn. The rest of the zeroed buffer
    // stays zero.
    writeI32(rule.data(), kPeaArea + kAreaCount, 6);
    const int16_t corners[12] = { 1500, 1500, 4000, 1000, 6500, 1500, 7000, 5000, 4000, 7000, 1000, 5000 };
    std::memcpy(rule.data() + kPeaArea + kAreaPoints, corners, sizeof corners);
    label.setPictureAndRule(g_picture, QRect(0, 0, kWidth, kHeight), rule.data());
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    label.render(&target); // the first paint scales the picture once

    const QPointF start = label.point(3);
    send(&label, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Steps through a grid of offsets around the start, -50 to 49 across and -20 to 19 down,
        // repeating after 4000 moves. Step 250 gives (0, -18). No two moves in a row share a
        // position.
        const QPointF pos = start + QPointF(step % 100 - 50, (step / 100) % 40 - 20);
        ++step;
        // A move reports no button of its own, but the held left button must be in the button set
        // for this to count as a drag.
        send(&label, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        label.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    send(&label, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    // A corner still at its start suggests that the moves did not take hold, and the loop would
    // then have timed repaints alone.
    if (label.point(3) == start && step > 1)
        state.SkipWithError("the corner did not follow the mouse");
    state.SetItemsProcessed(state.iterations());
}

void DrawScaledPicture(benchmark::State &state)
{
    // Scaled before the loop, so that only the drawing is timed.
    const QPixmap scaled = QPixmap(g_picture).scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(0, 0, scaled);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(DrawScaledPicture)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DragCorner)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    // The folder is deleted with this object, so it has to live until the benchmarks have read the
    // picture.
    QTemporaryDir folder;
    g_picture = writePicture(folder.path());
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "DragCorner", "DrawScaledPicture" } });
    const auto ours = reporter.Rate("DragCorner");
    const auto floor = reporter.Rate("DrawScaledPicture");
    // A rate is missing if its benchmark was filtered out. Cost is the inverse of rate, hence the
    // floor on top: 10000 draws against 4000 moves a second gives 2.50.
    if (ours && floor)
        std::printf("a corner moved and repainted over a 1920x1080 picture costs %.2f x drawing the scaled picture\n",
            *floor / *ours);
    return 0;
}
