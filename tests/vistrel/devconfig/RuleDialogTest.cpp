// The humanoid rule dialog and its drawing label: units to pixels and back,
// arrows, clamped drags, the default line, the direction a device's odd
// value loads as, the regular polygons and the device's own polygon, what OK
// writes, and Cancel putting the entry back.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CPeaInHumanPed.h"
#include "devconfig/alarm/CPeaInHumanPedLabel.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstring>

namespace {

// Sends the event straight to the widget and returns once it is handled, so the label can be read
// right after. As in real input, a move names no button of its own but reports the left one as
// held, and a release reports none held.
void mouse(QWidget *w, QEvent::Type type, QPointF pos)
{
    QMouseEvent event(type, pos, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The label's view of an entry: from byte 20 on.
char *ruleView(Tesra_HumanRuleEntry &entry)
{
    // The pointer leads into the entry itself, not to a copy: what the label corrects while
    // loading shows up in the entry.
    return reinterpret_cast<char *>(&entry) + 20;
}

// Holds a zeroed rule entry, a capability record with areas and lines switched on, and a picture
// file on disk. Tests fill in the entry, then hand it either to a bare label or, through load(),
// to the whole dialog. A zeroed entry is a line rule (kind 0) without points.
class RuleDialogTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("shot.bmp"));
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 60));
        ASSERT_TRUE(image.save(picture));
        std::memset(&entry, 0, sizeof entry);
        std::memset(&caps, 0, sizeof caps);
        caps.ShowRule = caps.ShowTraces = caps.AreaSupported = caps.LineSupported = 1;
        caps.PolygonShapes = 0xFC;
        caps.LineDirections = caps.AreaDirections = 7;
    }
    void load(CPeaInHumanPed &dialog)
    {
        dialog.setRule(reinterpret_cast<const char *>(&entry), reinterpret_cast<const char *>(&caps));
    }
    // Reads the dialog's present rule bytes as an entry, so a test sees what the dialog holds
    // after each click and not what was handed in.
    const Tesra_HumanRuleEntry &held(const CPeaInHumanPed &dialog)
    {
        return *reinterpret_cast<const Tesra_HumanRuleEntry *>(dialog.rule());
    }
    // Turns the entry into an area rule. Slots past the given points keep their old contents, and
    // there is no bound check, so at most eight points may be passed.
    void areaOf(std::initializer_list<QPoint> points)
    {
        entry.RuleKind = 1;
        entry.AreaPointCount = int32_t(points.size());
        int i = 0;
        for (const QPoint &p : points) {
            entry.AreaPoints[i][0] = int16_t(p.x());
            entry.AreaPoints[i][1] = int16_t(p.y());
            ++i;
        }
    }

    QTemporaryDir dir;
    QString picture;
    Tesra_HumanRuleEntry entry {};
    Tesra_HumanRuleCapability caps {};
};

TEST_F(RuleDialogTest, LabelTurnsUnitsIntoPixelsAndDrawsArrows)
{
    CPeaInHumanPedLabel label;
    label.resize(800, 450);
    // The offset of 10, 40 must not enter the points: they are relative to the label, as the x of
    // 390.625 below shows.
    const QRect geometry(10, 40, 800, 450);
    entry.RuleKind = 0;
    const int16_t line[4] = { 4000, 0, 4000, 8000 };
    std::memcpy(entry.LinePoints, line, sizeof line);
    entry.LineDirection = 0;
    label.loadRule(picture, geometry, ruleView(entry));
    // Units run over 8192 steps for each side: 4000 x 800 / 8192 = 390.625 across, and 8000 x 450
    // / 8192 = 439.453 down.
    EXPECT_DOUBLE_EQ(label.point(0).x(), 390.625);
    EXPECT_DOUBLE_EQ(label.point(0).y(), 0);
    EXPECT_NEAR(label.point(1).y(), 439.453, 0.001);
    EXPECT_LT(label.arrow(0).tip.x(), label.arrow(0).base.x()) << "L points left";
    // A default point as the tip means that no arrow was computed. Direction 0 uses the first
    // arrow only.
    EXPECT_EQ(label.arrow(1).tip, QPointF()) << "one arrow only";

    // Line ends keep fractions; area points are whole pixels.
    const int16_t edge[4] = { 8191, 0, 0, 0 };
    std::memcpy(entry.LinePoints, edge, sizeof edge);
    label.loadRule(picture, geometry, ruleView(entry));
    EXPECT_NEAR(label.point(0).x(), 799.902, 0.001);
    areaOf({ { 8191, 100 }, { 100, 100 }, { 100, 8000 } });
    label.loadRule(picture, geometry, ruleView(entry));
    // 8191 x 800 / 8192 is 799.902, cut to 799 and not rounded, which would give 800 and lie just
    // outside the label.
    EXPECT_EQ(label.point(0).x(), 799);

    // Coincident ends point left; a direction of 3 computes no arrow.
    const auto still = CPeaInHumanPedLabel::makeArrow(QPointF(50, 50), QPointF(50, 50));
    EXPECT_LT(still.tip.x(), still.base.x());
    EXPECT_EQ(still.tip.y(), still.base.y());
    entry.RuleKind = 0;
    // The first load gave this label an arrow, so the empty tip also shows that arrows of an
    // earlier rule do not stay.
    entry.LineDirection = 3;
    std::memcpy(entry.LinePoints, line, sizeof line);
    label.loadRule(picture, geometry, ruleView(entry));
    EXPECT_EQ(label.arrow(0).tip, QPointF());
    entry.LineDirection = -1;
    label.loadRule(picture, geometry, ruleView(entry));
    EXPECT_EQ(entry.LineDirection, 2) << "a negative direction becomes both sides";
    EXPECT_NE(label.arrow(1).tip, QPointF());

    // An area count above the eight slots loads as 8.
    areaOf({ { 100, 100 }, { 200, 100 }, { 200, 200 } });
    // Only three points were set, but the count claims 12. It has to be limited before the points
    // are read, or the label would run past the slots.
    entry.AreaPointCount = 12;
    label.loadRule(picture, geometry, ruleView(entry));
    EXPECT_EQ(label.pointCount(), 8);
}

TEST_F(RuleDialogTest, DragsStopAtTheDrawingArea)
{
    CPeaInHumanPedLabel label;
    label.resize(800, 450);
    const QRect geometry(10, 40, 800, 450);
    entry.RuleKind = 0;
    const int16_t line[4] = { 4000, 4000, 6000, 4000 };
    std::memcpy(entry.LinePoints, line, sizeof line);
    entry.LineDirection = 2;
    label.loadRule(picture, geometry, ruleView(entry));
    const QPointF end = label.point(1);

    // A point pulled below the picture stops at the last place inside.
    mouse(&label, QEvent::MouseButtonPress, end);
    // The first two moves are inside the height of 450 and are followed. 460 and 700 are outside,
    // so the end stays near 440 instead of jumping to the edge or leaving the label.
    for (double y : { 400.0, 440.0, 460.0, 700.0 })
        mouse(&label, QEvent::MouseMove, QPointF(end.x(), y));
    mouse(&label, QEvent::MouseButtonRelease, QPointF(end.x(), 700));
    EXPECT_LE(label.point(1).y(), 442);
    EXPECT_GE(label.point(1).y(), 440);

    // A polygon dragged against the right edge stops whole.
    areaOf({ { 4000, 2000 }, { 6000, 2000 }, { 5000, 5000 } });
    label.loadRule(picture, geometry, ruleView(entry));
    // A spot inside the triangle, below its level top side and away from the corners, so that the
    // press takes hold of the whole shape and not of one point.
    const QPointF inside(label.point(2).x(), label.point(0).y() + 20);
    ASSERT_TRUE(label.hitShape(inside));
    const QPointF a0 = label.point(0), a1 = label.point(1), a2 = label.point(2);
    mouse(&label, QEvent::MouseButtonPress, inside);
    mouse(&label, QEvent::MouseMove, inside + QPointF(50, 0));
    // The right corner is at about 585, so 50 more fits but 400 more would pass 800. That move is
    // refused and ends the grab, which is why the later move by 60, though it would fit, changes
    // nothing.
    mouse(&label, QEvent::MouseMove, inside + QPointF(400, 0));
    mouse(&label, QEvent::MouseMove, inside + QPointF(60, 0));
    mouse(&label, QEvent::MouseButtonRelease, inside + QPointF(60, 0));
    EXPECT_EQ(label.point(0), a0 + QPointF(50, 0)) << "moved once, then the grab ended";
    EXPECT_EQ(label.point(1) - label.point(0), a1 - a0);
    EXPECT_EQ(label.point(2) - label.point(0), a2 - a0);
}

TEST_F(RuleDialogTest, FreshLinesGetTheDefaultAndOddDirectionsLoadAsR)
{
    CPeaInHumanPed dialog;
    entry.LineDirection = 0;
    load(dialog);
    EXPECT_EQ(held(dialog).LinePoints[0], 4000);
    EXPECT_EQ(held(dialog).LinePoints[1], 0);
    EXPECT_EQ(held(dialog).LinePoints[3], 8000) << "L runs from the top down";
    // The default is only given to a line whose points are all zero, so they are cleared again
    // before the other direction is tried.
    std::memset(entry.LinePoints, 0, sizeof entry.LinePoints);
    entry.LineDirection = 1;
    load(dialog);
    EXPECT_EQ(held(dialog).LinePoints[1], 8000);
    EXPECT_EQ(held(dialog).LinePoints[3], 0) << "R runs from the bottom up";

    // The dialog settles odd directions itself: -1 becomes 1 here, while the label on its own
    // turns the same value into 2.
    for (int stored : { -1, 3, 7 }) {
        entry.LineDirection = stored;
        load(dialog);
        EXPECT_EQ(held(dialog).LineDirection, 1) << stored;
    }

    // Clear empties the line; the next direction puts the default back.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClear"))->click();
    EXPECT_EQ(held(dialog).LinePoints[0], 0);
    EXPECT_EQ(held(dialog).LinePoints[2], 0);
    dialog.toolButton(3)->click();
    EXPECT_EQ(held(dialog).LinePoints[0], 4000);
    EXPECT_EQ(held(dialog).LineDirection, 2);
}

TEST_F(RuleDialogTest, RegularPolygonsAndTheDevicesOwn)
{
    const struct
    {
        // The values fit a start of 180 + 180 / n and a step of 360 / n, in whole degrees. For 7
        // points that is 205.7, so 206, and 51.4, so 51; for 8 points 202.5 becomes 203.
        int n, start, step;
    } table[] = { { 3, 240, 120 }, { 4, 225, 90 }, { 5, 216, 72 }, { 6, 210, 60 }, { 7, 206, 51 }, { 8, 203, 45 } };
    for (const auto &row : table) {
        EXPECT_EQ(CPeaInHumanPed::polygonStart(row.n), row.start) << row.n;
        EXPECT_EQ(CPeaInHumanPed::polygonStep(row.n), row.step) << row.n;
    }

    // Five uneven points that no regular polygon would produce, so the device's own shape can be
    // told from a computed one.
    areaOf({ { 100, 200 }, { 900, 300 }, { 1700, 4000 }, { 800, 7000 }, { 50, 3000 } });
    entry.AreaDirection = 2;
    CPeaInHumanPed dialog;
    load(dialog);
    EXPECT_EQ(dialog.kindShown(), 1);
    EXPECT_FALSE(dialog.toolButton(12)->isHidden());
    // The shape buttons follow the point count: index n + 1 picks n points, from 4 for a triangle
    // on.
    dialog.toolButton(5)->click(); // 4 points
    EXPECT_EQ(held(dialog).AreaPointCount, 4);
    // 400 + cos(225 x 3.14 / 180) x 150 = 293, stored x 10.
    EXPECT_EQ(held(dialog).AreaPoints[0][0], 2930);
    // The fifth slot held x = 50 from the device. Its return below shows that the dialog keeps the
    // loaded polygon apart from the one being edited.
    EXPECT_EQ(held(dialog).AreaPoints[4][0], 0) << "slots past n are cleared";
    dialog.toolButton(6)->click(); // 5 points: the loaded count
    EXPECT_EQ(held(dialog).AreaPointCount, 5);
    EXPECT_EQ(std::memcmp(held(dialog).AreaPoints, entry.AreaPoints, sizeof entry.AreaPoints), 0)
        << "the device's polygon comes back";

    // Eight point slots: a device's count above 8 loads as 8.
    entry.AreaPointCount = 40;
    load(dialog);
    EXPECT_EQ(dialog.loadedCount(), 8);
    EXPECT_EQ(held(dialog).AreaPointCount, 8);
}

TEST_F(RuleDialogTest, OkWritesTheKindAndCancelRestoresTheEntry)
{
    CPeaInHumanPed dialog;
    entry.LineDirection = 2;
    const int16_t line[4] = { 1000, 1000, 5000, 1000 };
    std::memcpy(entry.LinePoints, line, sizeof line);
    entry.ShowTraces = 1;
    load(dialog);
    dialog.onUpdateCapturePic(picture);
    dialog.show();
    // Taken after show(), since Cancel goes back to the state the dialog was shown with. The
    // length is given because the record contains zero bytes.
    const QByteArray atShow(dialog.rule(), CPeaInHumanPed::kRuleBytes);

    auto *area = dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonalertArea"));
    area->click();
    dialog.toolButton(7)->click(); // 6 points
    EXPECT_EQ(held(dialog).RuleKind, 1);
    // Both buttons carry the same object name, so they are told apart by order: OK first, Cancel
    // second.
    QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>(QStringLiteral("CommonToolButton"));
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click(); // Cancel
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QByteArray(dialog.rule(), CPeaInHumanPed::kRuleBytes), atShow) << "nothing of the cancelled run stays";
    // The widgets have to go back along with the record, or the click on the area button in the
    // next run would start from a stale choice.
    EXPECT_FALSE(area->isChecked());

    // No rule is loaded again: the second run starts from what Cancel restored.
    dialog.onUpdateCapturePic(picture);
    dialog.show();
    area->click();
    dialog.toolButton(4)->click(); // 3 points
    buttons[0]->click(); // OK
    // The entry was loaded with 0 here, so OK itself marks the rule as set. ShowTraces was not
    // touched in the dialog and has to come through as loaded.
    EXPECT_EQ(held(dialog).RuleSet, 1);
    EXPECT_EQ(held(dialog).RuleKind, 1);
    EXPECT_EQ(held(dialog).AreaPointCount, 3);
    EXPECT_EQ(held(dialog).ShowTraces, 1);
}

} // namespace
