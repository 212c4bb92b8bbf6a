// The video diagnosis rule dialog: the sensitivity list against the stored
// level, the check boxes against their fields, what OK and Cancel leave in
// the copy, and its boxed frame (band colours at both scales, corners, drag
// spots, centring).
#include "../kit/KitTestSupport.h"
#include "devconfig/analysis/CRegulationdiagnosis.h"
#include "ui/CSkinManager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Rule = std::array<char, CRegulationdiagnosis::kRuleSize>;

// Reads by byte offset, not by field index, so offsets step by 4. memcpy keeps the read valid
// whatever the buffer's alignment; nothing checks that at + 4 stays within the rule.
int32_t field(const char *rule, int at)
{
    int32_t value = 0;
    std::memcpy(&value, rule + at, sizeof value);
    return value;
}

// Writes in the same host byte order that field() reads, so both must keep the same integer width.
void setField(Rule &rule, int at, int32_t value)
{
    std::memcpy(rule.data() + at, &value, sizeof value);
}

// All bytes other than the level at offset 0 are zero, so a test can compare the whole copy with
// such a rule and notice a stray write anywhere.
Rule ruleWith(int32_t level)
{
    Rule rule {};
    setField(rule, 0, level);
    return rule;
}

// Allows a difference of 2 in each colour channel for gradient rounding. Alpha is not compared.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

TEST(DiagnosisDialog, LevelsMapToSensitivityBothWays)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    // The list runs from the highest level down, so index = 5 - level: level 5 is entry 0 and
    // level 3 is entry 2.
    const struct
    {
        int level;
        int index;
        const char *text;
    } cases[] = { { 5, 0, "highter" }, { 4, 1, "mid" }, { 3, 2, "lower" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        const Rule rule = ruleWith(c.level);
        dlg.setRule(rule.data(), true);
        EXPECT_EQ(dlg.sensitivity()->currentIndex(), c.index);
        EXPECT_EQ(dlg.sensitivity()->currentText(), QLatin1String(c.text));
        // The item data repeats the index and not the level, so code that reads it still has to
        // map it back to 5, 4 or 3.
        EXPECT_EQ(dlg.sensitivity()->currentData().toInt(), c.index);
        // Choose another level and read it back through OK.
        dlg.setRule(ruleWith(4 == c.level ? 5 : 4).data(), true);
        // The rule loaded just before has a different level (5 for case 4, otherwise 4), so the
        // expected level can only come from this selection. That rule was a temporary and is
        // already gone, so OK has to work from the dialog's own copy.
        dlg.sensitivity()->setCurrentIndex(c.index);
        dlg.onbtnOK();
        EXPECT_EQ(field(dlg.rule(), 0), c.level);
    }
}

TEST(DiagnosisDialog, NoSensitivityKeepsTheStoredLevel)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    // None of these levels has an entry. With nothing selected, OK must leave the field alone: 5 -
    // index for index -1 would turn a stored 0 into 6.
    for (int32_t level : { 0, 2, 6, -1 }) {
        SCOPED_TRACE(level);
        const Rule rule = ruleWith(level);
        dlg.setRule(rule.data(), false);
        EXPECT_EQ(dlg.sensitivity()->currentIndex(), -1);
        dlg.onbtnOK();
        EXPECT_EQ(field(dlg.rule(), 0), level);
    }
}

TEST(DiagnosisDialog, ChecksFollowTheirFieldsAndOkWritesOnlyThem)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    using C = CRegulationdiagnosis;
    // Byte offsets of the stored checks. Offset 16 belongs to no check, and PartialColor is absent
    // because it has no field of its own.
    const struct
    {
        C::Check check;
        int at;
    } fields[] = { { C::IntensityAnomaly, 4 }, { C::Sharpness, 8 }, { C::Noise, 12 }, { C::ScreenFreeze, 20 },
        { C::LackSignal, 24 }, { C::SceneChange, 28 }, { C::HumanDisturbance, 32 }, { C::PtzControl, 36 } };

    for (const auto &f : fields) {
        SCOPED_TRACE(f.at);
        Rule rule = ruleWith(4);
        // A marker in the field no check owns; it has to come back unchanged after OK.
        setField(rule, 16, 0x11223344);
        // 7 rather than 1 shows that a nonzero value other than 1 loads as ticked and that OK
        // writes it back as 1.
        setField(rule, f.at, 7);
        dlg.setRule(rule.data(), true);
        for (int i = 0; i < C::CheckCount; ++i) {
            // PartialColor has no field and loads with the state of SceneChange, so a rule with
            // offset 28 set ticks two boxes.
            const bool shown = C::Check(i) == f.check || (i == C::PartialColor && f.check == C::SceneChange);
            EXPECT_EQ(dlg.check(C::Check(i))->isChecked(), shown) << i;
        }
        // OK stores 1 for the loaded check and clears one the operator unticked.
        dlg.check(C::Noise)->setChecked(!dlg.check(C::Noise)->isChecked());
        dlg.onbtnOK();
        Rule expected = ruleWith(4);
        setField(expected, 16, 0x11223344);
        setField(expected, f.at, 1);
        // Has to follow the line above, because in the Noise case both write offset 12. There the
        // box was loaded ticked and then toggled off, giving 0; in the other cases the toggle
        // ticks it, giving 1.
        setField(expected, 12, f.at == 12 ? 0 : 1);
        EXPECT_EQ(std::memcmp(dlg.rule(), expected.data(), expected.size()), 0);
    }
}

TEST(DiagnosisDialog, PartialColorIsShownButNeverStored)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    const Rule rule = ruleWith(5);
    dlg.setRule(rule.data(), true);
    // SceneChange stays unticked here, so a write of PartialColor into offset 28 would show up in
    // the comparison below.
    dlg.check(CRegulationdiagnosis::PartialColor)->setChecked(true);
    dlg.onbtnOK();
    EXPECT_EQ(std::memcmp(dlg.rule(), rule.data(), rule.size()), 0);
}

TEST(DiagnosisDialog, ShowAllDecidesWhichChecksAreVisible)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    Rule rule = ruleWith(3);
    setField(rule, 36, 1);
    // The second false shows that the boxes are hidden again after they have been shown, and it
    // leaves them hidden for the OK below.
    for (bool showAll : { false, true, false }) {
        SCOPED_TRACE(showAll);
        dlg.setRule(rule.data(), showAll);
        EXPECT_FALSE(dlg.sensitivity()->isHidden());
        EXPECT_FALSE(dlg.check(CRegulationdiagnosis::SceneChange)->isHidden());
        // Starts at 1 to leave out the one check that stays visible in both modes. isHidden()
        // works here without showing the dialog, whereas isVisible() would be false for its
        // children.
        for (int i = 1; i < CRegulationdiagnosis::CheckCount; ++i)
            EXPECT_EQ(dlg.check(CRegulationdiagnosis::Check(i))->isHidden(), !showAll) << i;
    }
    // Hidden boxes still write what they loaded.
    dlg.onbtnOK();
    EXPECT_EQ(field(dlg.rule(), 36), 1);
}

TEST(DiagnosisDialog, NullRuleClearsTheCopy)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    Rule rule = ruleWith(5);
    setField(rule, 28, 1);
    dlg.setRule(rule.data(), true);
    // The rule loaded before gives the null call a selection, a ticked box and stored bytes to
    // clear.
    dlg.setRule(nullptr, true);
    EXPECT_EQ(dlg.sensitivity()->currentIndex(), -1);
    for (int i = 0; i < CRegulationdiagnosis::CheckCount; ++i)
        EXPECT_FALSE(dlg.check(CRegulationdiagnosis::Check(i))->isChecked()) << i;
    EXPECT_EQ(std::memcmp(dlg.rule(), Rule {}.data(), CRegulationdiagnosis::kRuleSize), 0);
}

TEST(DiagnosisDialog, OkSignalsAndCancelLeavesTheCopy)
{
    CSkinTestHome home(true);
    CRegulationdiagnosis dlg;
    // The spy must exist before the first button click, since it counts only signals emitted after
    // its construction.
    QSignalSpy spy(&dlg, &CRegulationdiagnosis::getStrRuleAVD);
    Rule rule = ruleWith(4);
    setField(rule, 8, 1);
    dlg.setRule(rule.data(), true);
    dlg.sensitivity()->setCurrentIndex(0);
    dlg.check(CRegulationdiagnosis::Sharpness)->setChecked(false);
    dlg.cancelButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(spy.count(), 0);
    // Both controls were changed before Cancel, so an edit written straight into the copy would be
    // seen here.
    EXPECT_EQ(std::memcmp(dlg.rule(), rule.data(), rule.size()), 0);

    // No rule is loaded again: the edits made before Cancel are still in the controls, and OK now
    // stores them as level 5 (entry 0) and Sharpness 0.
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(field(dlg.rule(), 0), 5);
    EXPECT_EQ(field(dlg.rule(), 8), 0);
}

// The frame as this dialog uses it: the gradient ends at 65 pixels at every
// scale, so the band of 70 at scale 2 ends in the end colour.
TEST(DiagnosisDialog, FrameBandSizeCornersAndDragSpots)
{
    for (int level : { 0, 4 }) {
        SCOPED_TRACE(level);
        CSkinTestHome home(true, ScaleConfig(level));
        const int scale = level == 0 ? 1 : 2;
        const int band = 35 * scale;
        CRegulationdiagnosis dlg;
        EXPECT_EQ(dlg.size(), QSize(600 * scale, 400 * scale));
        EXPECT_EQ(dlg.okButton()->size(), QSize(75 * scale, 25 * scale));
        const QImage shot = dlg.grab().toImage();
        // Equal sizes mean that one image pixel is one widget pixel, which the coordinates below
        // rely on.
        ASSERT_EQ(shot.size(), dlg.size());
        EXPECT_TRUE(near(shot.pixelColor(5, 1), skinColor(SkinBoxDialogTitleBackBegin)));
        // Only scale 2 gets here: its band is 70 pixels high, so rows 66 to 69 are checked. At
        // scale 1 the band stops at 35, before the gradient ends.
        if (band > 65) {
            for (int y = 66; y < band; ++y)
                EXPECT_TRUE(near(shot.pixelColor(5, y), skinColor(SkinBoxDialogTitleBackEnd))) << y;
        }
        // The rounded corner cuts off (1, 1), while (12, 12) lies inside the arc at both scales.
        EXPECT_FALSE(dlg.mask().contains(QPoint(1, 1)));
        EXPECT_TRUE(dlg.mask().contains(QPoint(12, 12)));

        // A point 5 pixels below the band, midway across, where no control lies. Empty space drags
        // the dialog; the button and the list must not.
        const QPoint gap(dlg.width() / 2, band + 5);
        EXPECT_TRUE(dlg.isDragSpot(gap));
        EXPECT_FALSE(dlg.isDragSpot(dlg.okButton()->geometry().center()));
        EXPECT_FALSE(dlg.isDragSpot(dlg.sensitivity()->geometry().center()));

        const QRect screen = dlg.screen()->geometry();
        EXPECT_EQ(dlg.pos(),
            QPoint(screen.x() + (screen.width() - dlg.width()) / 2, screen.y() + (screen.height() - dlg.height()) / 2));
    }
}

TEST(DiagnosisDialog, ZeroRadiusKeepsTheCorners)
{
    CSkinTestHome home(true, "[GUI]\nBoxDialogTitleArcR=0\n");
    CRegulationdiagnosis dlg;
    dlg.grab();
    // An empty region means that no mask is set, and contains() would then be false for each
    // point, so this is checked first.
    ASSERT_FALSE(dlg.mask().isEmpty());
    EXPECT_TRUE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(dlg.width() - 1, dlg.height() - 1)));
}

} // namespace
