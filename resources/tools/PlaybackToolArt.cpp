/*
 * Paints the playback buttons and the small record icons on a 24-unit grid and returns them as one
 * table. Round buttons start with plate(), which lays the background for a look, and then put
 * their glyph on top, often built from triangle() and bar(). The table is built once: fixed
 * entries first, then the progress and speed entries made in loops, whose path texts are kept in
 * static vectors because the table holds only pointers to them.
 */
#include "PlaybackToolArt.h"

#include <QByteArray>

#include <iterator>

using namespace art;

namespace {

// A button's state. It picks the plate's colours, while the glyph changes only for Disabled.
enum class Look { Normal, Press, Disabled };

// The round plate every tool button stands on (24-unit grid).
void plate(QPainter &p, Look look)
{
    // The Normal colours serve as defaults, which the other two looks replace.
    QColor fill(44, 54, 70);
    QColor rim(84, 98, 120);
    if (look == Look::Press) {
        fill = kAccentDark;
        rim = kAccent;
    } else if (look == Look::Disabled) {
        fill = QColor(52, 56, 64);
        rim = QColor(70, 74, 82);
    }
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    p.drawEllipse(QPointF(12, 12), 11, 11);
}

QColor glyphColour(Look look)
{
    return look == Look::Disabled ? QColor(100, 106, 116) : kLight;
}

void triangle(QPainter &p, const QColor &colour, qreal x, qreal half, bool right)
{
    // x is the left edge in either direction and half is half the height. The width is 1.4 times
    // half, so a half of 4 gives a triangle 5.6 wide and 8 high around y = 12.
    QPainterPath path;
    if (right) {
        path.moveTo(x, 12 - half);
        path.lineTo(x + half * 1.4, 12);
        path.lineTo(x, 12 + half);
    } else {
        path.moveTo(x + half * 1.4, 12 - half);
        path.lineTo(x, 12);
        path.lineTo(x + half * 1.4, 12 + half);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void bar(QPainter &p, const QColor &colour, qreal x, qreal half)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(x, 12 - half, 1.8, half * 2));
}

// The speed step under the glyph: one to three amber dots (x2 / x4 / x8, or
// 1/2 / 1/4 / 1/8). The drawing program has no fonts, so no digits.
void speedMarks(QPainter &p, int steps)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // Centres the row on x = 12 with the dots 3.5 apart: one dot sits at 12, three at 8.5, 12 and
    // 15.5.
    const qreal first = 12 - (steps - 1) * 1.75;
    for (int i = 0; i < steps; ++i)
        p.drawEllipse(QPointF(first + i * 3.5, 17.5), 1.1, 1.1);
}

void openFile(QPainter &p)
{
    plate(p, Look::Normal);
    p.setPen(strokePen(kLight, 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(6.5, 16.5);
    folder.lineTo(6.5, 8);
    folder.lineTo(10, 8);
    folder.lineTo(11.5, 9.5);
    folder.lineTo(17.5, 9.5);
    folder.lineTo(17.5, 16.5);
    folder.closeSubpath();
    p.drawPath(folder);
}

// Slow (two triangles pointing left) or Fast (right), raised a little over
// the speed marks when there are any.
void speed(QPainter &p, Look look, bool faster, int steps = 0)
{
    plate(p, look);
    // Raising by 2 moves the triangles' lower edge from 16 to 14, well clear of the dots, which
    // begin at 16.4.
    const qreal shift = steps == 0 ? 0 : -2;
    // The two triangles are 5.6 wide and set 5.5 apart, so they just meet.
    const qreal x = faster ? 7 : 6;
    p.translate(0, shift);
    triangle(p, glyphColour(look), x, 4, faster);
    triangle(p, glyphColour(look), x + 5.5, 4, faster);
    // The shift is undone before the dots are drawn, since their height is measured on the
    // unshifted grid; it also leaves the caller's painter where it was.
    p.translate(0, -shift);
    if (steps != 0)
        speedMarks(p, steps);
}

void preFrame(QPainter &p, Look look)
{
    plate(p, look);
    // The bar stands on the side the triangle points to, as in nextFrame() with left and right
    // swapped.
    bar(p, glyphColour(look), 7.5, 4.5);
    triangle(p, glyphColour(look), 10, 4.5, false);
}

void nextFrame(QPainter &p, Look look)
{
    plate(p, look);
    triangle(p, glyphColour(look), 8, 4.5, true);
    bar(p, glyphColour(look), 14.7, 4.5);
}

void play(QPainter &p)
{
    plate(p, Look::Normal);
    triangle(p, kLight, 9.5, 5.5, true);
}

void pause(QPainter &p)
{
    // Pause gets the pressed plate, which sets it apart from play() on its normal one.
    plate(p, Look::Press);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawRect(QRectF(8.5, 7, 2.5, 10));
    p.drawRect(QRectF(13, 7, 2.5, 10));
}

void stop(QPainter &p, Look look)
{
    plate(p, look);
    p.setPen(Qt::NoPen);
    // Red is kept for the usable button; a disabled one takes the grey glyph colour.
    p.setBrush(look == Look::Disabled ? glyphColour(look) : kRed);
    p.drawRoundedRect(QRectF(8, 8, 8, 8), 1, 1);
}

void download(QPainter &p)
{
    line(p, kLight, 2, { { 12, 3.5 }, { 12, 15 } });
    line(p, kLight, 2, { { 7, 10.5 }, { 12, 15.5 }, { 17, 10.5 } });
    line(p, kAccent, 2, { { 5, 20 }, { 19, 20 } });
}

void timeDownload(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    line(p, kLight, 1.6, { { 10, 6 }, { 10, 10 }, { 13, 12 } });
    line(p, kAccent, 2, { { 18, 13 }, { 18, 21 } });
    line(p, kAccent, 2, { { 15, 18.5 }, { 18, 21.5 }, { 21, 18.5 } });
}

void flag(QPainter &p)
{
    line(p, kLight, 1.8, { { 6, 21 }, { 6, 3.5 } });
    QPainterPath cloth;
    cloth.moveTo(6.5, 4);
    cloth.lineTo(19, 7.5);
    cloth.lineTo(6.5, 12);
    cloth.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawPath(cloth);
}

// The record list's download marks: a cancel cross, and the clock of a
// running span with its progress filled in steps of a sixteenth.
void cancelDownload(QPainter &p)
{
    line(p, kRed, 2.4, { { 6, 6 }, { 18, 18 } });
    line(p, kRed, 2.4, { { 18, 6 }, { 6, 18 } });
}

void timeDownloadStep(QPainter &p, int step)
{
    const QRectF dial(3, 3, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(44, 54, 70));
    p.drawEllipse(dial);
    p.setBrush(kAccent);
    // Qt takes sixteenths of a degree and runs negative spans clockwise. From twelve o'clock, each
    // step adds 360 / 16 = 22.5 degrees: step 4 fills a quarter, and step 16, with 5760
    // sixteenths, the whole dial.
    p.drawPie(dial, 90 * 16, -step * 360);
    // The rim and hands come after the pie so that the progress does not cover them.
    p.setPen(strokePen(kLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(dial);
    line(p, kLight, 1.6, { { 12, 7 }, { 12, 12 }, { 15.5, 14 } });
}

} // namespace

const std::vector<Art> &playbackToolArts()
{
    static const std::vector<Art> arts = [] {
        std::vector<Art> list = {
            { "buttons/OpenFile.png", 48, 48, 24, openFile },
            { "buttons/SlowNormal.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Normal, false); } },
            { "buttons/SlowPress.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Press, false); } },
            { "buttons/SlowDisabled.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Disabled, false); } },
            { "buttons/FastNormal.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Normal, true); } },
            { "buttons/FastPress.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Press, true); } },
            { "buttons/FastDisabled.png", 48, 48, 24, [](QPainter &p) { speed(p, Look::Disabled, true); } },
            { "buttons/PreFrameNormal.png", 48, 48, 24, [](QPainter &p) { preFrame(p, Look::Normal); } },
            { "buttons/PreFrameDisabled.png", 48, 48, 24, [](QPainter &p) { preFrame(p, Look::Disabled); } },
            { "buttons/NextFrameNormal.png", 48, 48, 24, [](QPainter &p) { nextFrame(p, Look::Normal); } },
            { "buttons/NextFrameDisabled.png", 48, 48, 24, [](QPainter &p) { nextFrame(p, Look::Disabled); } },
            { "buttons/PlayNormal.png", 48, 48, 24, play },
            { "buttons/PauseNormal.png", 48, 48, 24, pause },
            { "buttons/StopNormal.png", 48, 48, 24, [](QPainter &p) { stop(p, Look::Normal); } },
            { "buttons/StopDisabled.png", 48, 48, 24, [](QPainter &p) { stop(p, Look::Disabled); } },
            { "icons/download.png", 18, 18, 24, download },
            { "icons/TimeDownload.png", 18, 18, 24, timeDownload },
            { "icons/flag.png", 18, 18, 24, flag },
        };
        list.push_back({ "icons/delete.png", 18, 18, 24, cancelDownload });
        // Static because the entries point into these texts for as long as the table exists. The
        // vector is constructed before arts is complete, so at program end it is also destroyed
        // after it.
        static std::vector<QByteArray> stepPaths;
        stepPaths.reserve(16);
        for (int step = 1; step <= 16; ++step) {
            // Gives icons/TimeDownload1.png to icons/TimeDownload16.png, beside the plain
            // TimeDownload.png above.
            stepPaths.push_back(QByteArray("icons/TimeDownload") + QByteArray::number(step) + ".png");
            list.push_back(
                { stepPaths.back().constData(), 18, 18, 24, [step](QPainter &p) { timeDownloadStep(p, step); } });
        }
        // The speed faces: buttons/<Slow_1_2X_|Fast_2X_|...><Normal|Press>.png.
        const struct
        {
            const char *name;
            // The number of dots, which is also the power of two in the name: 3 goes with 8X.
            int steps;
            bool faster;
        } speeds[] = { { "Slow_1_2X_", 1, false }, { "Slow_1_4X_", 2, false }, { "Slow_1_8X_", 3, false },
            { "Fast_2X_", 1, true }, { "Fast_4X_", 2, true }, { "Fast_8X_", 3, true } };
        // The records keep a pointer to their path: the texts stay put once
        // the vector has its final size.
        static std::vector<QByteArray> paths;
        // Six speeds in two looks make 12 texts, exactly what is reserved.
        paths.reserve(std::size(speeds) * 2);
        for (const auto &face : speeds) {
            for (const Look look : { Look::Normal, Look::Press }) {
                // For example, Slow_1_4X_ with Press becomes buttons/Slow_1_4X_Press.png, with two
                // dots and triangles pointing left. The speed faces have no Disabled picture.
                paths.push_back(
                    QByteArray("buttons/") + face.name + (look == Look::Normal ? "Normal" : "Press") + ".png");
                // Copied into plain values for the capture: face refers to a local array that is
                // gone by the time the painter runs.
                const int steps = face.steps;
                const bool faster = face.faster;
                list.push_back({ paths.back().constData(), 48, 48, 24,
                    [look, steps, faster](QPainter &p) { speed(p, look, faster, steps); } });
            }
        }
        return list;
    }();
    return arts;
}
