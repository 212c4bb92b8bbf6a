// The time bar: the axis's zoom levels and drag, its time and pixel mapping,
// the panel's mouse input (drag, click, wheel), the rows' spans and markers,
// and clearing.
#include "core/CMainIni.h"
#include "operations/OperationsTestSupport.h"
#include "playback/CTimeAxle.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

class TimeBarTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        panel = std::make_unique<CTimePanel>();
        // The pixel checks need real geometry, so the panel gets a fixed size, is shown, and has
        // its pending events handled before a test reads a position.
        panel->resize(1000, 200);
        panel->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The panel is destroyed before the base fixture is taken down, the reverse of SetUp().
        panel.reset();
        OperationsTest::TearDown();
    }

    CTimeAxle *axis() const { return panel->axis(); }

    // Sends one mouse event at half the target's height. sendEvent() delivers it before returning,
    // so a test can check the result on the next line.
    static void mouse(QWidget *target, QEvent::Type type, int x, Qt::MouseButtons buttons)
    {
        const QPointF pos(x, target->height() / 2);
        // Qt reports no button as the cause of a move; the ones held down are passed in buttons
        // instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Press at x, move by dx, release there.
    static void click(QWidget *target, int x, int dx)
    {
        // A move without a button comes first, so the target has seen the pointer at x before the
        // press.
        mouse(target, QEvent::MouseMove, x, Qt::NoButton);
        mouse(target, QEvent::MouseButtonPress, x, Qt::LeftButton);
        if (dx != 0)
            mouse(target, QEvent::MouseMove, x + dx, Qt::LeftButton);
        // The released button no longer counts as held, hence NoButton in the last argument.
        mouse(target, QEvent::MouseButtonRelease, x + dx, Qt::NoButton);
    }

    // Sends a vertical wheel turn by angle alone, with an empty pixel delta. The position doesn't
    // depend on the case, so the delta's value decides the result.
    static void wheel(QWidget *target, int delta)
    {
        const QPointF pos(10, 5);
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    std::unique_ptr<CTimePanel> panel;
};

} // namespace

TEST_F(TimeBarTest, StartsWithFourNamedRowsOverOneDayCentredOnNoon)
{
    ASSERT_EQ(panel->rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->rowText(i), QStringLiteral("(%1)").arg(i + 1));
        EXPECT_EQ(panel->row(i)->rowIndex(), i);
    }
    EXPECT_EQ(panel->currentRow(), 0);
    EXPECT_EQ(panel->tree()->objectName(), "TimeLinePanel");
    EXPECT_EQ(axis()->objectName(), "TimeAxle");
    EXPECT_EQ(axis()->span(), 86400);
    // 86400 seconds at 7200 a step makes twelve two-hour steps across the day.
    EXPECT_EQ(axis()->tickStep(), 7200);
    EXPECT_EQ(axis()->anchorTime(), QDateTime(QDate::currentDate(), QTime(12, 0)));
    EXPECT_EQ(axis()->usableWidth(), axis()->width() - 2 * axis()->margin());

    // The centre is the anchor, a row's x of it the same less the rows' offset.
    EXPECT_EQ(axis()->xToTime(int(axis()->centre() + axis()->margin()) - 1), axis()->anchorTime());
    // The other mapping above uses - 1 where this one uses - 3; the difference of two pixels is
    // the rows' offset.
    EXPECT_EQ(axis()->timeToX(axis()->anchorTime()), int(axis()->centre() + axis()->margin()) - 3);
}

TEST_F(TimeBarTest, ZoomStopsAtItsTwoEnds)
{
    // The axis starts at its widest span, so zooming out has to leave it alone.
    axis()->zoomOut();
    EXPECT_EQ(axis()->span(), 86400);
    // Each level halves the span and keeps the tick step at a twelfth of it: 43200 / 12 is 3600
    // and 5400 / 12 is 450.
    const double levels[][2] = { { 43200, 3600 }, { 21600, 1800 }, { 10800, 900 }, { 5400, 450 } };
    for (const auto &level : levels) {
        axis()->zoomIn();
        EXPECT_EQ(axis()->span(), level[0]);
        EXPECT_EQ(axis()->tickStep(), level[1]);
    }
    axis()->zoomIn();
    EXPECT_EQ(axis()->span(), 5400);
    EXPECT_EQ(axis()->tickStep(), 450);
}

TEST_F(TimeBarTest, ZoomScalesTheDragOffsetButKeepsTheCentreTime)
{
    axis()->drag(100);
    axis()->zoomOut();
    EXPECT_EQ(axis()->dragOffset(), 100) << "at the widest span nothing changes";

    // Halving the span doubles the pixels per second, so 100 pixels must become 200 to cover the
    // same stretch of time.
    axis()->zoomIn();
    EXPECT_EQ(axis()->dragOffset(), 200);
    // drag() adds to the offset instead of setting it: 200 - 100 leaves 100.
    axis()->drag(-100);
    EXPECT_EQ(axis()->span(), 43200);
    ASSERT_EQ(axis()->dragOffset(), 100);
    const QDateTime centre = axis()->centreTime();
    axis()->zoomOut();
    EXPECT_EQ(axis()->dragOffset(), 50);
    EXPECT_EQ(axis()->centreTime(), centre);
    // From 50 at the widest span, two zooms in give 100 and then 200. The anchor stays at noon
    // throughout, as dragging and zooming change the offset and not the anchor.
    axis()->zoomIn();
    axis()->zoomIn();
    EXPECT_EQ(axis()->dragOffset(), 200);
    EXPECT_EQ(axis()->anchorTime().time(), QTime(12, 0));
}

TEST_F(TimeBarTest, EveryLabelPositionMapsToItsLabelledTime)
{
    // Tick spacing is rounded to whole pixels; the correction makes label k
    // read exactly k tick steps from the anchor, dragged or not, at any zoom.
    for (int drag : { 0, 37, -250 }) {
        for (int zoom = 0; zoom < 3; ++zoom) {
            // Widths of 997, 1010 and 1023 vary how the tick spacing is rounded, so the correction
            // isn't tried at one lucky width.
            panel->resize(997 + zoom * 13, 200);
            QApplication::processEvents();
            // drag() is relative and each zoom scales the offset, so the difference to the current
            // offset is passed to land on the wanted value.
            axis()->drag(drag - axis()->dragOffset());
            // Twelve steps fill the span, so -6 to 6 runs from one end to the other.
            for (int k = -6; k <= 6; ++k) {
                const double labelX = int(axis()->dragOffset() + axis()->centre()) + k * axis()->tickSpacing();
                const int x = int(labelX + axis()->margin() - 1);
                // At the widest span label 3 must read 3 * 7200 = 21600 seconds after noon, which
                // is 18:00. The comparison allows no tolerance.
                EXPECT_EQ(axis()->anchorTime().secsTo(axis()->xToTime(x)), qint64(k * axis()->tickStep()))
                    << "drag " << drag << " zoom " << zoom << " label " << k;
            }
            axis()->zoomIn();
        }
        // Back to the widest span, so the next drag value meets the same three zoom levels.
        while (axis()->span() < 86400)
            axis()->zoomOut();
    }
}

TEST_F(TimeBarTest, DraggingMovesTheCentreTimeTheOtherWay)
{
    const double secsPerPixel = axis()->secondsPerPixel();
    const int before = axis()->timeToX(QDateTime(QDate::currentDate(), QTime(15, 0)));
    axis()->drag(40);
    EXPECT_LT(axis()->centreTime(), axis()->anchorTime());
    // Moving 40 pixels to the right brings earlier times to the centre, hence the minus sign. One
    // second is allowed for rounding.
    EXPECT_NEAR(axis()->anchorTime().secsTo(axis()->centreTime()), -40 * secsPerPixel, 1);
    // A row's span moves with the labels.
    EXPECT_NEAR(axis()->timeToX(QDateTime(QDate::currentDate(), QTime(15, 0))), before + 40, 1);
    // A time of day without a date takes the centre's date.
    EXPECT_EQ(axis()->timeToX(QDateTime(QDate(), QTime(15, 0))),
        axis()->timeToX(QDateTime(axis()->centreTime().date(), QTime(15, 0))));
}

TEST_F(TimeBarTest, AClickOnARowReportsItsTimeADragOnlyDrags)
{
    QSignalSpy clicked(panel.get(), &CTimePanel::currentTimeChanged);
    CTimePanelItem *row = panel->row(2);
    const int x = row->width() / 2;

    // A move of 4 pixels still counts as a click, while 5 in either direction is a drag.
    click(row, x, 4);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    // The time is the one at the release point, read on the axis after the 4 pixels have moved it.
    EXPECT_EQ(clicked.at(0).at(1).toDateTime(), panel->xToTime(x + 4));
    EXPECT_EQ(axis()->dragOffset(), 4) << "the left button drags while it moves";

    // Both drags do move the axis, but +5 and -5 cancel out and the offset is 4 again.
    click(row, x, 5);
    click(row, x, -5);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(axis()->dragOffset(), 4);

    // The axis is never a click.
    click(axis(), 100, 0);
    EXPECT_EQ(clicked.size(), 1);
    // The hover text follows the pointer.
    mouse(row, QEvent::MouseMove, 300, Qt::NoButton);
    EXPECT_EQ(panel->pointerTimeText(), panel->xToTime(300).toString("hh:mm:ss"));
}

TEST_F(TimeBarTest, TheWheelZoomsOutUpAndInDown)
{
    // Two steps in put the span midway between its ends, leaving room to zoom in both directions.
    axis()->zoomIn();
    axis()->zoomIn();
    ASSERT_EQ(axis()->span(), 21600);
    // Each case starts from the span the one before it left. The direction changes between 7 and
    // 8: small positive deltas such as 7 and 1 zoom in like negative ones, while 8 and above zoom
    // out.
    struct Case
    {
        int delta;
        double span;
    } cases[] = { { 120, 43200 }, { -120, 21600 }, { 7, 10800 }, { 1, 5400 }, { 8, 10800 } };
    for (const Case &c : cases) {
        wheel(panel->row(0), c.delta);
        EXPECT_EQ(axis()->span(), c.span) << "delta " << c.delta;
    }
    // The axis takes the wheel as the rows do: 10800 doubles to 21600.
    wheel(axis(), 120);
    EXPECT_EQ(axis()->span(), 21600);
}

TEST_F(TimeBarTest, SpansEndingAtMidnightAreDrawnToTheLastSecondOfTheirDate)
{
    const QDate day = QDate::currentDate();
    // This end is midnight of the same date and so lies before the start. Drawn as given, the span
    // would run backwards.
    panel->addTime(1, QDateTime(day, QTime(22, 0)), QDateTime(day, QTime(0, 0)), Qt::green);
    panel->addTime(1, QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(9, 0)), Qt::blue);
    const QVector<CTimePanelItem::Segment> &segments = panel->row(1)->segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].end, QDateTime(day, QTime(0, 0))) << "the span keeps its end";
    // drawEnd is in seconds since the epoch and holds the corrected end, apart from the end that
    // was passed in.
    EXPECT_EQ(segments[0].drawEnd, QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch());
    EXPECT_EQ(segments[1].drawEnd, QDateTime(day, QTime(9, 0)).toSecsSinceEpoch());

    // Drawn where the axis puts it: the 08:00-09:00 span is blue at half
    // opacity, the row around it is not.
    CTimePanelItem *row = panel->row(1);
    const QImage shot = row->grab().toImage();
    // The middle of the span keeps the sample clear of rounding at its edges, and 06:00 lies
    // outside both spans.
    const int inside
        = (axis()->timeToX(QDateTime(day, QTime(8, 0))) + axis()->timeToX(QDateTime(day, QTime(9, 0)))) / 2;
    const int outside = axis()->timeToX(QDateTime(day, QTime(6, 0)));
    const QColor in = shot.pixelColor(inside, 2);
    const QColor out = shot.pixelColor(outside, 2);
    // Half-opaque blue keeps the blue channel high and pulls red down; over white that is about
    // 255 against 127. The margin of 60 leaves room for other backgrounds.
    EXPECT_GT(in.blue(), in.red() + 60);
    EXPECT_LT(std::abs(out.blue() - out.red()), 60);
}

TEST_F(TimeBarTest, MarkersStandAtTheCurrentTimeOrJustAfterMidnight)
{
    // With no current time set, the marker falls back to one second past midnight of the panel's
    // date, and setDate() moves that date.
    EXPECT_EQ(panel->row(0)->markerTime(), QDateTime(QDate::currentDate(), QTime(0, 0, 1)));
    panel->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(panel->row(0)->markerTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)));
    const QDateTime at(QDate(2024, 3, 5), QTime(10, 30));
    panel->setCurrentTime(0, at);
    EXPECT_EQ(panel->row(0)->markerTime(), at);

    // The marker line is red at its x.
    const QImage shot = panel->row(0)->grab().toImage();
    const QColor line = shot.pixelColor(axis()->timeToX(at), panel->row(0)->height() - 1);
    // Compared exactly, unlike the blended spans, so the line has to be opaque and reach the row's
    // last pixel line.
    EXPECT_EQ(line, QColor(Qt::red));
}

TEST_F(TimeBarTest, ClearingOneRowKeepsItsLabelClearingAllRestoresTheNames)
{
    const QDate day = QDate::currentDate();
    for (int i = 0; i < 2; ++i) {
        panel->addTime(i, QDateTime(day, QTime(1, 0)), QDateTime(day, QTime(2, 0)), Qt::green);
        // The row puts its number in front of the text, so "Gate-1" on row 0 reads "(1) Gate-1".
        panel->setRowText(i, QStringLiteral("Gate-%1").arg(i + 1));
        panel->setCurrentTime(i, QDateTime(day, QTime(1, 30)));
    }
    EXPECT_EQ(panel->rowText(0), "(1) Gate-1");

    // Clearing by index empties the row's spans and current time but keeps its text, and leaves
    // the other row's span in place.
    panel->clear(0);
    EXPECT_TRUE(panel->row(0)->segments().isEmpty());
    EXPECT_TRUE(panel->row(0)->currentTime().isNull());
    EXPECT_EQ(panel->rowText(0), "(1) Gate-1");
    EXPECT_EQ(panel->row(1)->segments().size(), 1);

    // Without an index the texts go too, and the rows read just their numbers again.
    panel->clear();
    EXPECT_TRUE(panel->row(1)->segments().isEmpty());
    EXPECT_EQ(panel->rowText(0), "(1)");
    EXPECT_EQ(panel->rowText(1), "(2)");

    // Out of range: nothing, no new row.
    panel->addTime(panel->rowCount(), QDateTime(day, QTime(1, 0)), QDateTime(day, QTime(2, 0)), Qt::green);
    panel->setRowText(9, QStringLiteral("x"));
    EXPECT_EQ(panel->rowCount(), 4);
    // A row added without a text is labelled by its position: the fifth row is "(5)" with index 4.
    panel->addRow(QString());
    EXPECT_EQ(panel->rowText(4), "(5)");
    EXPECT_EQ(panel->row(4)->rowIndex(), 4);
}

TEST_F(TimeBarTest, TheCurrentRowIsReported)
{
    QSignalSpy rows(panel.get(), &CTimePanel::currentRowChanged);
    panel->setCurrentRow(3);
    // Row 7 doesn't exist, so the call sends no signal and the current row stays at 3.
    panel->setCurrentRow(7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 3);
    EXPECT_EQ(panel->currentRow(), 3);
}

TEST_F(TimeBarTest, ABarNarrowerThanItsLabelsStillPaints)
{
    // An axis a few pixels wide keeps one pixel per label step, so painting
    // ends.
    panel->resize(panel->tree()->columnWidth(0) + 8, 120);
    QApplication::processEvents();
    EXPECT_GE(axis()->tickSpacing(), 1);
    EXPECT_GT(axis()->secondsPerPixel(), 0);
    // grab() paints the widget before it returns, so a paint loop that made no progress would hang
    // here.
    EXPECT_FALSE(panel->grab().isNull());
}
