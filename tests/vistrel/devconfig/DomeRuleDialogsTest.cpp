// The dome tracking rule dialog and its preset and shelter dialog: the
// controls by tracking type, the over time of each type, the cruise lines'
// stay times, adding and deleting points, the PTZ order of "Regional Block",
// the shelter areas stored in 1/8192 of the picture, and the bytes neither
// dialog owns kept as handed in.
#include "devconfig/analysis/CDomeCameraPresetPoint.h"
#include "devconfig/analysis/CRegionalCoverageWidget.h"
#include "devconfig/analysis/CRegulationDomeCamera.h"
#include "ui/FancyMessageBox.h"

#include "CTestHost.h"

#include "RecordTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds hand-built records to the dome rule dialog and the shelter dialog it opens, works their
// controls, and compares the bytes they hand back. One builder supplies dome records whose unowned
// bytes carry a pattern, so a stray write shows up as a changed offset. The two fixtures create a
// fresh dialog per test and read results the same way: run the save slot, count its signal, copy
// the dialog's buffer. The dome fixture swaps the dialog runner for one that only notes the
// widget, so nothing modal blocks a test.
constexpr int kRule = CRegulationDomeCamera::kRuleSize;
constexpr int kEntry = CDomeCameraPresetPoint::kEntrySize;

// Copies the four bytes instead of casting the pointer, so an offset without int alignment can be
// read too.
int32_t word(const char *data, int at)
{
    int32_t v;
    std::memcpy(&v, data + at, 4);
    return v;
}

// A dome record with a pattern in the bytes the dialog never writes.
RecordBuilder domeRecord(int type)
{
    RecordBuilder b(kRule);
    for (int i = 0; i < kRule; ++i)
        b.byte(i, uint8_t(i * 3 + 1));
    // Offset 8 holds the type (0 preset, 1 cruise), 24 the keep-watch preset, 28 and 56 the over
    // times of the preset and cruise types, and 64 the current cruise line. The over times differ,
    // 12 against 25, so a test can tell which one is shown.
    b.i32(4, 1).i32(8, type).i32(12, 1).i32(16, 2).i32(20, 5).i32(24, 7).i32(28, 12).i32(56, 25).i32(64, 2);
    // The cruise lines fill 68 to 307 in blocks of 40 bytes, each with 20 pairs of preset and
    // minutes. They are zeroed because the pattern would otherwise read as points.
    for (int i = 68; i < 308; ++i)
        b.byte(i, 0);
    return b;
}

class DomeRuleDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        FancyMessageBox::destroyInstance();
        dome = std::make_unique<CRegulationDomeCamera>();
        // Stands in for running the dialog modally: it records the widget and returns at once, so
        // a click that opens a dialog comes straight back to the test.
        dome->setDialogRunner([this](QWidget *dialog) { ran = dialog; });
    }
    void TearDown() override
    {
        dome.reset();
        FancyMessageBox::destroyInstance();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A wrong name is
    // reported here, and the caller still gets null.
    template <typename W> W *w(QWidget *in, const char *name) const
    {
        W *found = in->findChild<W *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : dome->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Joins the three columns as row number, preset and minutes, so preset 3 with a 10 minute stay
    // in the first row reads "1:3:10".
    QStringList tableRows() const
    {
        auto *model = qobject_cast<QStandardItemModel *>(dome->cruiseTable()->model());
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(model->item(r, 0)->text(), model->item(r, 1)->text(), model->item(r, 2)->text());
        return rows;
    }
    // Saves as OK does and returns a deep copy of the record, which stays valid when the dialog is
    // loaded again. The spy must exist before the slot runs, or the signal would go uncounted.
    QByteArray accepted()
    {
        QSignalSpy done(dome.get(), &CRegulationDomeCamera::getStrRuleBCT);
        dome->onSaveDomeConfigInfo();
        EXPECT_EQ(done.count(), 1);
        return QByteArray(dome->domeRule(), kRule);
    }

    std::unique_ptr<CRegulationDomeCamera> dome;
    QWidget *ran = nullptr;
};

TEST_F(DomeRuleDialogsTest, TypeDecidesTheControlsAndTheOverTime)
{
    QByteArray shelter(kEntry, '\0');
    const QByteArray preset = domeRecord(0).bytes();
    dome->setDomeRule(preset.constData(), 1, shelter.constData());
    EXPECT_FALSE(w<QWidget>(dome.get(), "comboBoxKeepWatch")->isHidden());
    EXPECT_FALSE(button(QStringLiteral("Regional Block"))->isHidden());
    EXPECT_TRUE(dome->cruiseTable()->isHidden());
    auto *overTime = w<QComboBox>(dome.get(), "comboBoxOverTime");
    EXPECT_EQ(overTime->currentText(), QStringLiteral("12"));

    // Switching shows the other type's stored over time, not the one chosen.
    overTime->setCurrentIndex(0);
    w<QComboBox>(dome.get(), "comboBoxType")->setCurrentIndex(1);
    EXPECT_EQ(overTime->currentText(), QStringLiteral("25"));
    EXPECT_TRUE(w<QWidget>(dome.get(), "comboBoxKeepWatch")->isHidden());
    EXPECT_FALSE(dome->cruiseTable()->isHidden());
    w<QComboBox>(dome.get(), "comboBoxType")->setCurrentIndex(0);
    // Index 0 was chosen before the first switch, yet 12 comes back: an unsaved choice does not
    // replace the stored over time.
    EXPECT_EQ(overTime->currentText(), QStringLiteral("12"));

    const QByteArray cruise = domeRecord(1).bytes();
    dome->setDomeRule(cruise.constData(), 1, shelter.constData());
    EXPECT_TRUE(w<QWidget>(dome.get(), "comboBoxKeepWatch")->isHidden());
    EXPECT_FALSE(dome->cruiseTable()->isHidden());
    EXPECT_EQ(overTime->currentText(), QStringLiteral("25"));

    // OK writes the boxes back and keeps every byte it has no control for.
    const QByteArray sent = accepted();
    // Reports each differing offset by itself, so a failure names the bytes that were written.
    for (const int at : changedOffsets(cruise, sent))
        ADD_FAILURE() << "changed " << at;
}

TEST_F(DomeRuleDialogsTest, CruisePointsAddAndDelete)
{
    RecordBuilder r = domeRecord(1);
    r.i32(64, 9); // a cruise line no box offers reads as line 0
    const QByteArray record = r.bytes();
    // A null shelter entry is accepted for a cruise record.
    dome->setDomeRule(record.constData(), 1, nullptr);
    EXPECT_EQ(dome->currentLine(), 0);
    auto *stay = w<QLineEdit>(dome.get(), "lineEditTimeInterVal");
    auto *preset = w<QComboBox>(dome.get(), "comboBoxPresetPoint");
    auto *add = button(QStringLiteral("AddPresetPoint"));

    // Both limits are exclusive: 5 and 120 are refused, 6 and 119 are taken, and an empty text
    // counts as out of range.
    struct Case
    {
        const char *minutes;
        bool taken;
    };
    for (const Case &c :
        { Case { "5", false }, Case { "120", false }, Case { "", false }, Case { "6", true }, Case { "119", true } }) {
        // Drops the previous case's message, so the text checked below can only come from this
        // click.
        FancyMessageBox::destroyInstance();
        // Counted anew for each case, because the points that were taken stay in the table.
        const int before = int(tableRows().size());
        stay->setText(QString::fromLatin1(c.minutes));
        add->click();
        EXPECT_EQ(int(tableRows().size()), before + (c.taken ? 1 : 0)) << c.minutes;
        if (!c.taken)
            EXPECT_EQ(FancyMessageBox::instance()->text(),
                QStringLiteral("The time interval must be more than 5 and less than 120 minutes"));
    }
    // Line 2 holds A, B, C, D (presets 3, 4, 5, 6); delete B.
    RecordBuilder four = domeRecord(1);
    four.raw(68 + 40 * 2, QByteArray("\x03\x0a\x04\x0b\x05\x0c\x06\x0d", 8));
    dome->setDomeRule(four.bytes().constData(), 1, nullptr);
    // The preset box follows the first point of the line on show.
    EXPECT_EQ(preset->currentText(), QStringLiteral("3"));
    ASSERT_EQ(tableRows(), (QStringList { "1:3:10", "2:4:11", "3:5:12", "4:6:13" }));
    dome->cruiseTable()->selectRow(1);
    button(QStringLiteral("DeletePRPoint"))->click();
    // The rows behind the deleted one move up and are renumbered, while their presets and minutes
    // stay together.
    EXPECT_EQ(tableRows(), (QStringList { "1:3:10", "2:5:12", "3:6:13" }));
    // Choosing a preset changes the line's first point at once.
    preset->setCurrentIndex(8);
    const QByteArray sent = accepted();
    const int line = 68 + 40 * 2;
    // Index 8 is preset 9, which replaces 3 in the first pair and leaves its 10 minutes. The pair
    // freed by the deletion must be zero, or the old last point would be left behind as a
    // duplicate. The explicit length keeps the two zero bytes in the comparison.
    EXPECT_EQ(sent.mid(line, 8), QByteArray("\x09\x0a\x05\x0c\x06\x0d\x00\x00", 8));
    EXPECT_EQ(word(sent.constData(), 64), 2);
    // A full line takes no more points.
    RecordBuilder full = domeRecord(1);
    // Twenty pairs of two bytes take up the whole 40 byte block, so one more point would spill
    // into the next line.
    for (int s = 0; s < 20; ++s)
        full.byte(68 + 80 + 2 * s, 1).byte(68 + 80 + 2 * s + 1, 10);
    dome->setDomeRule(full.bytes().constData(), 1, nullptr);
    stay->setText(QStringLiteral("30"));
    add->click();
    EXPECT_EQ(tableRows().size(), 20);
    // 30 minutes is within the limits, so only the full line can be the reason that nothing
    // changed.
    EXPECT_EQ(QByteArray(dome->domeRule(), kRule), full.bytes());
    dome->setDomeRule(four.bytes().constData(), 1, nullptr);
    // Clearing a selection in Qt leaves the current index alone, so the delete has to go by the
    // selected rows and not by the current one.
    dome->cruiseTable()->selectRow(0);
    // Deleting with no row selected does nothing.
    dome->cruiseTable()->clearSelection();
    button(QStringLiteral("DeletePRPoint"))->click();
    EXPECT_EQ(tableRows().size(), 4);
}

TEST_F(DomeRuleDialogsTest, RegionalBlockTurnsTheDomeFirst)
{
    QByteArray shelter(kEntry, '\0');
    const QByteArray record = domeRecord(0).bytes();
    dome->setDomeRule(record.constData(), 3, shelter.constData());
    QSignalSpy orders(dome.get(), &CRegulationDomeCamera::ptzControllOrder);
    // Replaces the fixture's runner, since the order of events can only be checked from inside the
    // run. The spy is captured by reference and outlives the click.
    dome->setDialogRunner([&](QWidget *dialog) {
        ran = dialog;
        EXPECT_EQ(orders.count(), 1); // the order goes out before the dialog runs
    });
    button(QStringLiteral("Regional Block"))->click();
    ASSERT_EQ(orders.count(), 1);
    const QList<QVariant> order = orders.at(0);
    EXPECT_EQ(order.at(0).toInt(), 19);
    EXPECT_EQ(order.at(1).toInt(), 7); // keep-watch preset
    EXPECT_EQ(order.at(2).toInt(), 3); // the channel
    EXPECT_EQ(order.at(3).toInt(), 2); // speed index + 1
    EXPECT_EQ(order.at(4).toInt(), 4);
    // Stays null if the runner was never called, so this also proves that the dialog was run.
    EXPECT_EQ(ran, dome->presetDialog());
}

class ShelterDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        dialog = std::make_unique<CDomeCameraPresetPoint>();
        dialog->show();
    }
    // Works like the dome fixture's accepted(): one save, one signal, then a deep copy of the
    // entry.
    QByteArray saved()
    {
        QSignalSpy done(dialog.get(), &CDomeCameraPresetPoint::savePresetPointInfo);
        dialog->onSaveRegionMask();
        EXPECT_EQ(done.count(), 1);
        return QByteArray(dialog->entry(), kEntry);
    }
    std::unique_ptr<CDomeCameraPresetPoint> dialog;
};

TEST_F(ShelterDialogTest, SwitchOffWritesOnlyTheSwitch)
{
    RecordBuilder entry(kEntry);
    // The switch at 0 and the area states from 4 on use 1 for on and 2 for off. Here the switch is
    // off while area 0 is still marked on with a rectangle.
    entry.i32(0, 2).i32(4, 1).i32(28, 100).i32(32, 200).i32(36, 300).i32(40, 400).i32(8, 2);
    dialog->setPresetInfo(entry.bytes().constData());
    EXPECT_FALSE(dialog->enableBox()->isChecked());
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    const QByteArray out = saved();
    // The rectangle and states survive although the switch is off, so turning it off does not lose
    // the stored areas.
    EXPECT_EQ(out, entry.bytes());
}

TEST_F(ShelterDialogTest, AreasStoredInUnitsOfThePicture)
{
    // The pixel values below hold for this picture size only.
    ASSERT_EQ(dialog->pictureRect().size(), QSize(500, 350));
    RecordBuilder entry(kEntry);
    // Area k has its state at 4 + 4k and its x, y, width and height from 28 + 16k.
    entry.i32(0, 1).i32(4, 1).i32(28, 4096).i32(32, 4096).i32(36, 1024).i32(40, 2048);
    for (int k = 1; k < 6; ++k)
        entry.i32(4 + 4 * k, 2);
    dialog->setPresetInfo(entry.bytes().constData());
    const QRect picture = dialog->pictureRect();
    ASSERT_NE(dialog->area(0), nullptr);
    EXPECT_FALSE(dialog->area(0)->isHidden());
    // 4096 of 8192 is half of 500 and of 350, giving 250 and 175. The size comes to 62.5 by 87.5
    // and is cut to 62 by 87.
    EXPECT_EQ(dialog->area(0)->geometry(), QRect(picture.x() + 250, picture.y() + 175, 62, 87));
    for (int k = 1; k < 6; ++k)
        EXPECT_TRUE(dialog->area(k)->isHidden()) << k;

    // An added area starts at the top-left, 60 x 80; the first one is closed.
    dialog->onAddReginMask();
    EXPECT_FALSE(dialog->area(1)->isHidden());
    dialog->area(0)->hide();
    const QByteArray out = saved();
    EXPECT_EQ(word(out.constData(), 0), 1);
    // A closed area is stored as state 2 with its rectangle zeroed, not with its old position.
    EXPECT_EQ(word(out.constData(), 4), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(word(out.constData(), 28 + 4 * i), 0);
    EXPECT_EQ(word(out.constData(), 8), 1);
    EXPECT_EQ(word(out.constData(), 44), 0);
    EXPECT_EQ(word(out.constData(), 48), 0);
    // Going back, 60 * 8192 / 500 = 983.04 and 80 * 8192 / 350 = 1872.46, both cut to whole units.
    EXPECT_EQ(word(out.constData(), 52), 983);
    EXPECT_EQ(word(out.constData(), 56), 1872);

    // With all six shown the add button does nothing.
    for (int k = 0; k < 6; ++k)
        dialog->area(k)->show();
    dialog->onAddReginMask();
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(dialog->area(k)->isHidden());
}

} // namespace
