// The tripwire and alert-area rule dialog and the object rule dialog: the
// mode and rule a record opens with, the default and swapped lines, the
// regular polygons, what OK writes back into the copy the page reads and
// what Cancel leaves.
#include "../kit/KitTestSupport.h"
#include "RuleLabelTestSupport.h"
#include "devconfig/analysis/CRegulationGoods.h"
#include "devconfig/analysis/CRegulationPaintMyLabel.h"
#include "devconfig/analysis/CRegulationPainting.h"
#include "devconfig/analysis/CRuleGoodsMyLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace analysis_layout;
using namespace rule_test;

namespace {

using PeaRule = std::array<char, kPeaSize>;
using GoodsRule = std::array<char, kGoodsSize>;
using Points = std::vector<std::pair<int16_t, int16_t>>;

// Byte offset of the line's first x. The coordinates are 16-bit and lie back to back, so y1, x2
// and y2 follow at +2, +4 and +6.
constexpr int kX1 = kPeaLine + kLinePoints;

// A record whose every byte is set, so a stray write shows.
template <size_t N> std::array<char, N> pattern()
{
    std::array<char, N> bytes {};
    // `i * 7 % 90` runs from 0 to 89, so the bytes range from 32 to 121. No byte is zero and
    // neighbours differ, which lets a whole-record memcmp catch a cleared, shifted or overwritten
    // byte.
    for (size_t i = 0; i < N; ++i)
        bytes[i] = char(0x20 + i * 7 % 90);
    return bytes;
}

// The pattern has to be laid first, because the four words are written over it. Line ends, corner
// count and corners still hold pattern bytes afterwards, so a test that reads them calls setLine
// or setArea first.
PeaRule peaRule(int32_t areaChosen, int32_t lineChosen)
{
    PeaRule rule = pattern<kPeaSize>();
    writeI32(rule.data(), kPeaAreaChosen, areaChosen);
    writeI32(rule.data(), kPeaLineChosen, lineChosen);
    writeI32(rule.data(), kPeaArea + kAreaDirection, 1);
    writeI32(rule.data(), kPeaLine + kLineDirection, 0);
    return rule;
}

// Writes the four coordinates and leaves the direction word alone. Tests that need a direction
// other than the 0 from peaRule write it separately.
void setLine(char *rule, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const int16_t xy[4] = { x1, y1, x2, y2 };
    for (int i = 0; i < 4; ++i)
        writeI16(rule, kX1 + 2 * i, xy[i]);
}

Points line(const char *rule)
{
    return { { i16(rule, kX1), i16(rule, kX1 + 2) }, { i16(rule, kX1 + 4), i16(rule, kX1 + 6) } };
}

// Takes at most eight corners. Slots past the given points are zeroed, so a record built here
// matches byte for byte one whose unused slots the dialog has cleared.
void setArea(char *rule, const Points &points)
{
    writeI32(rule, kPeaArea + kAreaCount, int32_t(points.size()));
    for (size_t i = 0; i < 8; ++i) {
        const auto p = i < points.size() ? points[i] : std::make_pair(int16_t(0), int16_t(0));
        writeI16(rule, kPeaArea + kAreaPoints + 4 * int(i), p.first);
        writeI16(rule, kPeaArea + kAreaPoints + 4 * int(i) + 2, p.second);
    }
}

// Shared by both record layouts: the caller passes where the count and the first corner lie
// relative to `block`. All eight slots are read and then cut down to the stored count.
Points areaOf(const char *block, int countAt, int pointsAt)
{
    Points points;
    for (int i = 0; i < 8; ++i)
        points.push_back({ i16(block, pointsAt + 4 * i), i16(block, pointsAt + 4 * i + 2) });
    // The clamp keeps resize sane when the count word is negative or holds pattern bytes, which
    // read as a huge number.
    points.resize(size_t(std::clamp(i32(block, countAt), 0, 8)));
    return points;
}

Points peaArea(const char *rule)
{
    return areaOf(rule, kPeaArea + kAreaCount, kPeaArea + kAreaPoints);
}

// Fixture for the tripwire and alert-area dialog. The tests hand it a raw record, operate its
// buttons or the picture label, and compare the dialog's own copy from rule() with the record they
// gave.
class PaintingDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = writePicture(dir.filePath("capture.png"));
    }
    // isHidden rather than isVisible, because most tests do not show the dialog: a child of an
    // unshown window is not visible even when its tool group is switched on. One button stands for
    // its whole group.
    bool lineToolsShown() const { return !dlg.tool(CRegulationPainting::BanLeft)->isHidden(); }
    bool areaToolsShown() const { return !dlg.tool(CRegulationPainting::Side3)->isHidden(); }

    // Declared ahead of the dialog on purpose: members are built in order and destroyed in
    // reverse, so this home exists before the dialog is constructed and outlives it.
    CSkinTestHome home { true };
    QTemporaryDir dir;
    QString path;
    CRegulationPainting dlg;
};

TEST_F(PaintingDialog, ModeFollowsByte12AndTheStoredDirection)
{
    using Line = Points;
    // `area` goes into the area-chosen word and `mode` into the line direction word. In the third
    // row x1 = 5000 is not below x2 = 1000, so R is taken, and as y1 = 2000 is not above y2 = 3000
    // the ends are swapped to (1000, 3000), (5000, 2000).
    const struct
    {
        const char *name;
        int32_t area, mode;
        Line stored, expected;
        int32_t directionWord;
    } cases[] = {
        { "both ways", 0, 1, { { 5000, 1000 }, { 1000, 3000 } }, { { 5000, 1000 }, { 1000, 3000 } }, 1 },
        { "x1 < x2 opens as L", 0, 0, { { 1000, 2000 }, { 5000, 3000 } }, { { 1000, 2000 }, { 5000, 3000 } }, 0 },
        { "else R, swapped when y1 <= y2", 0, 0, { { 5000, 2000 }, { 1000, 3000 } }, { { 1000, 3000 }, { 5000, 2000 } },
            0 },
        { "R keeps y1 > y2", 2, 0, { { 5000, 3000 }, { 1000, 2000 } }, { { 5000, 3000 }, { 1000, 2000 } }, 0 },
        { "no line: R's default", 0, 0, { { 0, 0 }, { 0, 0 } }, { { 4000, 8000 }, { 4000, 0 } }, 0 },
        { "no line, both ways", 0, 1, { { 0, 0 }, { 0, 0 } }, { { 4000, 0 }, { 4000, 8000 } }, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The line-chosen word is 0 in every row and the tripwire mode still comes up: the mode
        // depends on the area word being exactly 1, as the row with 2 shows.
        PeaRule rule = peaRule(c.area, 0);
        writeI32(rule.data(), kPeaLine + kLineDirection, c.mode);
        setLine(rule.data(), c.stored[0].first, c.stored[0].second, c.stored[1].first, c.stored[1].second);
        dlg.setRuleData(rule.data());
        EXPECT_TRUE(dlg.cordonButton()->isChecked());
        EXPECT_FALSE(dlg.alertAreaButton()->isChecked());
        EXPECT_TRUE(lineToolsShown());
        EXPECT_FALSE(areaToolsShown());
        EXPECT_EQ(line(dlg.rule()), c.expected);
        EXPECT_EQ(i32(dlg.rule(), kPeaLine + kLineDirection), c.directionWord);
        // The mode bytes stay as the record gave them.
        EXPECT_EQ(i32(dlg.rule(), kPeaAreaChosen), c.area);
        EXPECT_EQ(i32(dlg.rule(), kPeaLineChosen), 0);
    }

    // With both words set the two parts disagree: the dialog goes by the area word and opens as
    // alert area, while the picture label goes by the line word.
    PeaRule rule = peaRule(1, 1);
    setArea(rule.data(), { { 1000, 1000 }, { 6000, 1000 }, { 6000, 6000 }, { 1000, 6000 }, { 500, 3000 } });
    dlg.setRuleData(rule.data());
    EXPECT_TRUE(dlg.alertAreaButton()->isChecked());
    EXPECT_FALSE(dlg.cordonButton()->isChecked());
    EXPECT_FALSE(lineToolsShown());
    EXPECT_TRUE(areaToolsShown());
    EXPECT_TRUE(dlg.clearButton()->isHidden());
    EXPECT_EQ(peaArea(dlg.rule()), peaArea(rule.data()));
    // Byte 84 is set: the label follows it and shows the tripwire.
    dlg.onUpdateCapturePic(path);
    EXPECT_EQ(dlg.picture()->shapeKind(), 0);
}

TEST_F(PaintingDialog, LineButtonsSwapTheEnds)
{
    PeaRule rule = peaRule(0, 1);
    setLine(rule.data(), 1000, 2000, 5000, 2000);
    dlg.setRuleData(rule.data()); // x1 < x2: L
    const Points forward = { { 1000, 2000 }, { 5000, 2000 } };
    const Points backward = { { 5000, 2000 }, { 1000, 2000 } };
    EXPECT_EQ(line(dlg.rule()), forward);
    // R swaps a horizontal line at every press; L never does.
    dlg.onUpdateLineForbidDirectionR();
    // The line is horizontal, so y1 <= y2 holds before and after a swap. That is why each press of
    // R turns it round again instead of settling.
    EXPECT_EQ(line(dlg.rule()), backward);
    dlg.onUpdateLineForbidDirectionR();
    EXPECT_EQ(line(dlg.rule()), forward);
    dlg.onUpdateLineForbidDirectionR();
    dlg.onUpdateLineForbidDirectionL();
    // The third R left the line backward. L then keeps it although x1 = 5000 is greater than x2 =
    // 1000, because both ends have the same y.
    EXPECT_EQ(line(dlg.rule()), backward);
    // L swaps a slanted line drawn right to left; D leaves it.
    setLine(rule.data(), 5000, 1000, 1000, 3000);
    writeI32(rule.data(), kPeaLine + kLineDirection, 1);
    dlg.setRuleData(rule.data());
    // Direction 1 is the both-ways mode, which loads the line as stored. The swap checked below
    // therefore comes from the L button and not from loading.
    EXPECT_EQ(i32(dlg.rule(), kPeaLine + kLineDirection), 1);
    EXPECT_EQ(line(dlg.rule()), (Points { { 5000, 1000 }, { 1000, 3000 } }));
    dlg.onUpdateLineForbidDirectionL();
    EXPECT_EQ(i32(dlg.rule(), kPeaLine + kLineDirection), 0);
    EXPECT_EQ(line(dlg.rule()), (Points { { 1000, 3000 }, { 5000, 1000 } }));
}

TEST_F(PaintingDialog, RegularPolygonsAndTheLoadedArea)
{
    EXPECT_EQ(dlg.picture()->width(), 800);
    PeaRule rule = peaRule(1, 0);
    const Points loaded = { { 1000, 1000 }, { 6000, 1000 }, { 7000, 4000 }, { 6000, 6000 }, { 1000, 6000 } };
    setArea(rule.data(), loaded);
    dlg.setRuleData(rule.data());
    EXPECT_EQ(peaArea(dlg.rule()), loaded);

    // Five corners are loaded, so asking for four or three gives a computed polygon that replaces
    // the corners in the dialog's copy at once, without OK.
    dlg.tool(CRegulationPainting::Side4)->click();
    EXPECT_EQ(peaArea(dlg.rule()), (Points { { 2930, 1785 }, { 5050, 1770 }, { 5060, 4950 }, { 2940, 4965 } }));
    dlg.tool(CRegulationPainting::Side3)->click();
    EXPECT_EQ(peaArea(dlg.rule()), (Points { { 3240, 1425 }, { 5490, 3360 }, { 3250, 5325 } }));
    // Slot 3 starts 4 * 3 = 12 bytes into the points. Reading it as one 32-bit word covers both x
    // and y, which held (2940, 4965) from the square before.
    EXPECT_EQ(i32(dlg.rule(), kPeaArea + kAreaPoints + 4 * 3), 0); // slots past n cleared
    // Five is the count the record came with, so this button brings back the loaded corners rather
    // than a regular pentagon, even after other polygons overwrote the copy.
    dlg.tool(CRegulationPainting::Side5)->click();
    EXPECT_EQ(peaArea(dlg.rule()), loaded);
    // Switching to the alert area starts from the 4-point polygon.
    dlg.alertAreaButton()->click();
    // The click counts as a fresh start: the five loaded corners just restored give way to the
    // four-corner polygon, and the mode words are updated right away.
    EXPECT_EQ(peaArea(dlg.rule()).size(), 4u);
    EXPECT_EQ(i32(dlg.rule(), kPeaAreaChosen), 1);
    EXPECT_EQ(i32(dlg.rule(), kPeaLineChosen), 0);

    // Area direction buttons write the direction word.
    const struct
    {
        CRegulationPainting::Tool tool;
        int32_t value;
    } directions[] = { { CRegulationPainting::AreaRight, 1 }, { CRegulationPainting::AreaLeft, 2 },
        { CRegulationPainting::AreaDouble, 0 } };
    for (const auto &d : directions) {
        dlg.tool(d.tool)->click();
        EXPECT_EQ(i32(dlg.rule(), kPeaArea + kAreaDirection), d.value);
    }
}

TEST_F(PaintingDialog, OkWritesTheModeBytesAndTheChosenBlockOnly)
{
    PeaRule rule = peaRule(7, 9); // neither is exactly 1: tripwire mode, label shows the tripwire
    setLine(rule.data(), 1000, 2000, 5000, 3000);
    dlg.setRuleData(rule.data());
    dlg.onUpdateCapturePic(path);
    ASSERT_EQ(dlg.picture()->shapeKind(), 0);
    CRegulationPaintMyLabel *label = dlg.picture();
    // The drag moves the second end to pixel (600, 300). On the 800 x 450 picture that becomes 600
    // * 8192 / 800 = 6144 and 300 * 8192 / 450 = 5461.3, stored as 5461.
    press(label, label->point(1));
    move(label, QPointF(600, 300));
    release(label, QPointF(600, 300));

    QSignalSpy spy(&dlg, &CRegulationPainting::getStrRulePea);
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(spy.count(), 1);
    // Starting from the full input record means everything not listed below must come back
    // untouched, the area block with its pattern bytes included. The odd mode words 7 and 9 are
    // normalised to 0 and 1.
    PeaRule expected = rule;
    writeI32(expected.data(), kPeaAreaChosen, 0);
    writeI32(expected.data(), kPeaLineChosen, 1);
    setLine(expected.data(), 1000, 2000, 6144, 5461);
    EXPECT_EQ(std::memcmp(dlg.rule(), expected.data(), kPeaSize), 0);

    // An undragged line comes back exactly; an area likewise.
    PeaRule area = peaRule(1, 0);
    // 1234 does not fall on a whole pixel (1234 * 800 / 8192 is about 120.5), so an exact match
    // shows that passing through the label's pixel positions loses nothing.
    setArea(area.data(), { { 1234, 1234 }, { 5000, 1234 }, { 5000, 5000 } });
    dlg.setRuleData(area.data());
    dlg.onUpdateCapturePic(path);
    ASSERT_EQ(dlg.picture()->shapeKind(), 1);
    dlg.onButtonOK();
    EXPECT_EQ(std::memcmp(dlg.rule(), area.data(), kPeaSize), 0);
}

TEST_F(PaintingDialog, WithoutAShapeFromThisRuleOkKeepsTheBlock)
{
    // First opening: no picture yet.
    PeaRule rule = peaRule(1, 0);
    setArea(rule.data(), { { 1000, 1000 }, { 6000, 1000 }, { 6000, 6000 } });
    dlg.setRuleData(rule.data());
    // The label holds no shape without a picture. OK must not take that emptiness for an edit, or
    // it would wipe the stored corners.
    dlg.onButtonOK();
    EXPECT_EQ(peaArea(dlg.rule()), peaArea(rule.data()));

    // The record says alert area but holds a tripwire flag: the label shows
    // the tripwire, and OK in alert-area mode keeps the area block.
    dlg.onUpdateCapturePic(path);
    PeaRule mixed = peaRule(1, 1);
    setArea(mixed.data(), { { 1000, 1000 }, { 6000, 1000 }, { 6000, 6000 }, { 2000, 7000 } });
    dlg.setRuleData(mixed.data());
    ASSERT_EQ(dlg.picture()->shapeKind(), 0);
    dlg.onButtonOK();
    EXPECT_EQ(std::memcmp(dlg.rule() + kPeaArea, mixed.data() + kPeaArea, kAreaSize), 0);
    // OK settles the conflicting words in favour of the dialog's mode: alert area was open, so the
    // line word drops from 1 to 0.
    EXPECT_EQ(i32(dlg.rule(), kPeaLineChosen), 0);
}

TEST_F(PaintingDialog, CancelLeavesTheRecordAndDropsThePicture)
{
    PeaRule rule = peaRule(0, 1);
    setLine(rule.data(), 1000, 2000, 5000, 3000);
    dlg.setRuleData(rule.data());
    dlg.onUpdateCapturePic(path);
    QSignalSpy spy(&dlg, &CRegulationPainting::getStrRulePea);
    dlg.cancelButton()->click();
    // No signal on Cancel, so a listener is not told to take over the dialog's copy.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.picturePath().isEmpty());
    // The label forgets its shape together with the picture. A leftover line could otherwise be
    // written into the next record by OK.
    EXPECT_EQ(dlg.picture()->point(1), QPointF());
    EXPECT_TRUE(dlg.picture()->styleSheet().isEmpty());
    // Reopened without a new picture: OK returns the record's line.
    dlg.setRuleData(rule.data());
    dlg.onButtonOK();
    EXPECT_EQ(line(dlg.rule()), line(rule.data()));
}

TEST_F(PaintingDialog, LineButtonsKeepADraggedLineAreaButtonsDoNot)
{
    PeaRule rule = peaRule(0, 1);
    setLine(rule.data(), 1000, 2000, 5000, 3000);
    dlg.setRuleData(rule.data());
    dlg.onUpdateCapturePic(path);
    CRegulationPaintMyLabel *label = dlg.picture();
    press(label, label->point(0));
    move(label, QPointF(200, 100));
    // The release position is empty on purpose: the end stays where the last move put it, as the
    // check below shows.
    release(label, {});
    dlg.tool(CRegulationPainting::BanDouble)->click();
    // The button first takes the dragged end from the label: 200 * 8192 / 800 = 2048 and 100 *
    // 8192 / 450 = 1820.4, stored as 1820. The both-ways tool does not swap, so the dragged end is
    // still the first.
    EXPECT_EQ(line(dlg.rule())[0], std::make_pair(int16_t(2048), int16_t(1820)));

    PeaRule area = peaRule(1, 0);
    setArea(area.data(), { { 1000, 1000 }, { 6000, 1000 }, { 6000, 6000 } });
    dlg.setRuleData(area.data());
    ASSERT_EQ(label->shapeKind(), 1);
    const QPointF before = label->point(0);
    press(label, before);
    move(label, before + QPointF(30, 30));
    release(label, {});
    dlg.tool(CRegulationPainting::AreaLeft)->click();
    // An area direction button redraws the label from the corners in the copy, which the drag had
    // not reached, so the corner jumps back by the 30 pixels.
    EXPECT_EQ(label->point(0), before);
}

// The picture takes the presses: pressing on it draws and never moves the
// dialog, while a gap beside the controls does.
TEST_F(PaintingDialog, PressesOnThePictureDoNotMoveTheDialog)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Taken after the window is exposed, since the window system may still place the dialog while
    // it is being shown.
    const QPoint start = dlg.pos();
    CRegulationPaintMyLabel *label = dlg.picture();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(label, QPoint(160, 160));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(160, 160));
    EXPECT_EQ(dlg.pos(), start);
    EXPECT_TRUE(dlg.isDragSpot(QPoint(dlg.width() / 2, 20)));
    EXPECT_FALSE(dlg.isDragSpot(dlg.okButton()->geometry().center()));
    dlg.hide();
}

// Fixture for the object rule dialog. One record holds three rules, each with its own switch and
// area block, while the dialog edits a single work area that OK puts into the chosen rule.
class GoodsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = writePicture(dir.filePath("capture.png"));
    }
    // The switch values go in as given, so a test can pass 5 or 3 to see how a non-zero value
    // other than 1 is treated. All three rules get the same five corners.
    static GoodsRule goodsRule(int32_t on0, int32_t on1, int32_t on2)
    {
        GoodsRule rule = pattern<kGoodsSize>();
        const int32_t on[3] = { on0, on1, on2 };
        for (int r = 0; r < 3; ++r) {
            writeI32(rule.data(), goodsSwitch(r), on[r]);
            setCorners(
                rule.data(), r, { { 1000, 1000 }, { 6000, 1000 }, { 6000, 6000 }, { 1000, 6000 }, { 500, 3000 } });
        }
        return rule;
    }
    static void setCorners(char *rule, int r, const Points &points)
    {
        const int at = goodsArea(r) + kCornerBlock;
        writeI32(rule, at + kCornerCount, int32_t(points.size()));
        for (size_t i = 0; i < 8; ++i) {
            const auto p = i < points.size() ? points[i] : std::make_pair(int16_t(0), int16_t(0));
            writeI16(rule, at + kCornerPoints + 4 * int(i), p.first);
            writeI16(rule, at + kCornerPoints + 4 * int(i) + 2, p.second);
        }
    }
    // Takes a pointer to one area block, not to the record, so it reads both the dialog's work
    // area and a rule's block at data() + goodsArea(r).
    static Points cornersOf(const char *area)
    {
        return areaOf(area, kCornerBlock + kCornerCount, kCornerBlock + kCornerPoints);
    }
    // Goes through the dialog's signal as an outside sender would. The events are run so that
    // anything the signal queued is done before the test looks at the label.
    void givePicture()
    {
        Q_EMIT dlg.updateCapturePic(path);
        QCoreApplication::processEvents();
    }

    CSkinTestHome home { true };
    QTemporaryDir dir;
    QString path;
    CRegulationGoods dlg;
};

TEST_F(GoodsDialog, IllegalParkingFromLevelFour)
{
    GoodsRule rule = goodsRule(0, 0, 1);
    // Four corners here against five in the other two rules: the count alone tells whose polygon
    // was loaded.
    setCorners(rule.data(), 2, { { 2000, 2000 }, { 5000, 2000 }, { 5000, 5000 }, { 2000, 5000 } });
    dlg.setGoodsRule(rule.data(), 3);
    EXPECT_TRUE(dlg.ruleButton(2)->isHidden());
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(dlg.ruleButton(r)->isChecked()) << r;
    // Its polygon is still loaded and shown.
    EXPECT_EQ(cornersOf(dlg.workArea()).size(), 4u);
    givePicture();
    EXPECT_EQ(dlg.picture()->pointCount(), 4);
    // OK turns every rule off and changes no area.
    dlg.onButtonOK();
    GoodsRule expected = rule;
    writeI32(expected.data(), goodsSwitch(2), 0);
    // Rule 2 was on in the record, but its button is hidden and unchecked at level 3, so OK writes
    // 0 to its switch.
    EXPECT_EQ(std::memcmp(dlg.rule(), expected.data(), kGoodsSize), 0);

    dlg.setGoodsRule(rule.data(), 4);
    EXPECT_FALSE(dlg.ruleButton(2)->isHidden());
    EXPECT_TRUE(dlg.ruleButton(2)->isChecked());
    dlg.setGoodsRule(rule.data(), 0);
    EXPECT_FALSE(dlg.ruleButton(2)->isHidden()); // never hidden again
}

TEST_F(GoodsDialog, PolygonButtonsStartAtTheirAngles)
{
    // The angles are 90 + 180 / n in whole degrees: n = 4 gives 135, n = 5 gives 126, n = 7 gives
    // 115.7 and so 116, n = 8 gives 112.5 and so 113.
    const int starts[] = { 135, 126, 120, 116, 113 };
    for (int n = 4; n <= 8; ++n)
        EXPECT_EQ(CRegulationGoods::polygonStart(n), starts[n - 4]) << n;

    GoodsRule rule = goodsRule(1, 0, 0); // 5 corners loaded
    dlg.setGoodsRule(rule.data(), 0);
    EXPECT_EQ(dlg.loadedCount(), 5);
    dlg.polygonButton(4)->click();
    // The same square as in the other dialog, but the list begins at (2940, 4965), which comes
    // last there. Corner order is part of what is stored, so it is compared too.
    EXPECT_EQ(cornersOf(dlg.workArea()), (Points { { 2940, 4965 }, { 2930, 1785 }, { 5050, 1770 }, { 5060, 4950 } }));
    dlg.polygonButton(5)->click();
    EXPECT_EQ(cornersOf(dlg.workArea()), cornersOf(rule.data() + goodsArea(0)));
}

TEST_F(GoodsDialog, OkChangesOnlyTheFirstEnabledRulesCornersAndSwitches)
{
    // Two rules are switched on. The lower index wins, so rule 1 is chosen and rule 2's 3 is
    // dropped to 0 by OK, while the 5 becomes a plain 1.
    GoodsRule rule = goodsRule(0, 5, 3);
    dlg.setGoodsRule(rule.data(), 0);
    EXPECT_TRUE(dlg.ruleButton(1)->isChecked());
    givePicture();
    CRuleGoodsMyLabel *label = dlg.picture();
    ASSERT_EQ(label->pointCount(), 5);
    press(label, label->point(4));
    move(label, QPointF(100.9, 225));
    release(label, {});

    QSignalSpy ok(&dlg, &CRegulationGoods::getStrPuleOSC);
    dlg.okButton()->click();
    EXPECT_EQ(ok.count(), 1);
    GoodsRule expected = rule;
    writeI32(expected.data(), goodsSwitch(1), 1);
    writeI32(expected.data(), goodsSwitch(2), 0);
    // Offset 16 is slot 4, the fifth corner. The drag to (100.9, 225) gives 100.9 * 8192 / 800 =
    // 1033.2, stored as 1033, and 225 * 8192 / 450 = 4096.
    writeI16(expected.data(), goodsArea(1) + kCornerBlock + kCornerPoints + 16, 1033);
    writeI16(expected.data(), goodsArea(1) + kCornerBlock + kCornerPoints + 18, 4096);
    EXPECT_EQ(std::memcmp(dlg.rule(), expected.data(), kGoodsSize), 0);
}

TEST_F(GoodsDialog, ARuleWithoutCornersClearsThemAndKeepsTheCount)
{
    GoodsRule rule = goodsRule(1, 0, 0);
    setCorners(rule.data(), 1, {});
    dlg.setGoodsRule(rule.data(), 0);
    givePicture();
    dlg.ruleButton(1)->click();
    EXPECT_EQ(i32(dlg.rule(), goodsSwitch(0)), 0);
    EXPECT_EQ(i32(dlg.rule(), goodsSwitch(1)), 1);
    dlg.onButtonOK();
    // Rule 1 came with a count of 0. The count of 5 is carried over from rule 0, which was loaded
    // before the click, and the five corners are all zero.
    EXPECT_EQ(cornersOf(dlg.rule() + goodsArea(1)), Points(5, { 0, 0 }));
    // Rule 0's area is as it came.
    EXPECT_EQ(std::memcmp(dlg.rule() + goodsArea(0), rule.data() + goodsArea(0), kGoodsAreaSize), 0);
}

TEST_F(GoodsDialog, PictureLessOkAndCancel)
{
    GoodsRule rule = goodsRule(1, 0, 0);
    dlg.setGoodsRule(rule.data(), 0);
    dlg.polygonButton(6)->click(); // no picture: the label holds nothing
    dlg.onButtonOK();
    // The hexagon reached neither the corners nor the count: without a picture OK leaves the whole
    // record as it was, switches included.
    EXPECT_EQ(std::memcmp(dlg.rule(), rule.data(), kGoodsSize), 0);

    // With no rule enabled the picture waits for a click.
    GoodsRule none = goodsRule(0, 0, 0);
    CRegulationGoods fresh;
    fresh.setGoodsRule(none.data(), 0);
    Q_EMIT fresh.updateCapturePic(path);
    QCoreApplication::processEvents();
    // No rule is checked, so there is no polygon to show and the label stays empty. The dialog
    // holds on to the picture, and the polygon click below brings it up.
    EXPECT_FALSE(fresh.picture()->hasPicture());
    fresh.polygonButton(4)->click();
    EXPECT_TRUE(fresh.picture()->hasPicture());

    QSignalSpy ok(&fresh, &CRegulationGoods::getStrPuleOSC);
    QSignalSpy back(&fresh, &CRegulationGoods::returnToMainPanel);
    fresh.cancelButton()->click();
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(fresh.result(), QDialog::Rejected);
}

TEST(AnalysisRuleDialogs, SizesAtBothScales)
{
    for (int level : { 0, 4 }) {
        SCOPED_TRACE(level);
        // Must exist before the dialogs are built, since they take their sizes from this
        // configuration. Each round makes a new home and new dialogs, so nothing carries over
        // between scales.
        CSkinTestHome scaled(true, ScaleConfig(level));
        // Level 4 doubles every size checked here, for example the dialog from 820 x 680 to 1640 x
        // 1360.
        const int s = level == 0 ? 1 : 2;
        CRegulationGoods goods;
        CRegulationPainting painting;
        for (QDialog *d : { static_cast<QDialog *>(&goods), static_cast<QDialog *>(&painting) })
            EXPECT_EQ(d->size(), QSize(820 * s, 680 * s));
        EXPECT_EQ(goods.picture()->size(), QSize(800 * s, 450 * s));
        EXPECT_EQ(painting.picture()->size(), QSize(800 * s, 450 * s));
        EXPECT_EQ(goods.polygonButton(4)->size(), QSize(48 * s, 48 * s));
        EXPECT_EQ(painting.okButton()->size(), QSize(75 * s, 25 * s));
    }
}

} // namespace
