/*
 * Tests filtering from the search box to the tree. The tree view wraps the model it is given in a
 * proxy, so view.model() and the indexes in its signals belong to the proxy, while check states
 * are read from the source model. Patterns are matched per row and an unmatched parent takes its
 * children with it. Further tests cover clicks on the check strip and on rows, and when the search
 * box emits its text.
 */
#include "KitTestSupport.h"
#include "ui/CMyFilterProxyModel.h"
#include "ui/CMyFilterTreeView.h"
#include "ui/CMyModeProxyModel.h"
#include "ui/FilterWidget.h"
#include "ui/HintLineEdit.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Collects the display text of the top-level rows in model order; children are left out, so nested
// rows need their own checks.
QStringList TopRows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

TEST(FilterTree, PatternsMatchLiterallyDottedAndIgnoreCase)
{
    CSkinTestHome home(true);
    QStandardItemModel model;
    for (const char *name : { "a.b", "axb", "A.B Camera", "zza.b", "xyz" })
        model.appendRow(new QStandardItem(name));
    CMyFilterTreeView view;
    view.setModel(&model);
    // The view is handed the source model but answers with its proxy, so rows counted through
    // view.model() are the filtered ones.
    EXPECT_EQ(view.model(), view.proxy());

    // The dot is literal, so "a.b" skips "axb", while "^" and "*" still act as expression syntax.
    // Matching ignores case and may start anywhere, hence "zza.b". An invalid expression hides
    // every row instead of showing them all.
    const struct
    {
        const char *pattern;
        QStringList rows;
    } cases[] = {
        { "a.b", { "a.b", "A.B Camera", "zza.b" } },
        { "", { "a.b", "axb", "A.B Camera", "zza.b", "xyz" } },
        { "^a", { "a.b", "axb", "A.B Camera" } },
        { "^x*y", { "xyz" } }, // "*" keeps its meaning: "x" repeated, then "y"
        { "a(", {} }, // not a valid expression
        { "[", {} },
    };
    for (const auto &c : cases) {
        view.patternChanged(c.pattern);
        EXPECT_EQ(TopRows(view.model()), c.rows) << c.pattern;
    }

    view.patternChanged("a");
    view.setHideAll(true);
    EXPECT_EQ(view.model()->rowCount(), 0);
    view.setHideAll(false);
    // The pattern "a" alone would leave four rows, as "xyz" has no "a". Five rows mean that ending
    // hide-all also drops the pattern.
    EXPECT_EQ(view.model()->rowCount(), 5);

    CMyModeProxyModel none(3);
    none.setSourceModel(&model);
    // Mode 3 lets no row through, although the source model still holds five.
    EXPECT_EQ(none.rowCount(), 0);
}

TEST(FilterTree, UnmatchedAncestorHidesAMatchingChild)
{
    CSkinTestHome home(true);
    QStandardItemModel model;
    auto *group = new QStandardItem("Cameras");
    group->appendRow(new QStandardItem("Door"));
    group->appendRow(new QStandardItem("Cameras yard"));
    model.appendRow(group);
    model.appendRow(new QStandardItem("Door bell"));
    CMyFilterTreeView view;
    view.setModel(&model);

    view.searchActived("door");
    // "Door" under "Cameras" matches too, but its parent does not, so only the top-level "Door
    // bell" is left.
    EXPECT_EQ(TopRows(view.model()), QStringList { "Door bell" });

    view.searchActived("cameras");
    ASSERT_EQ(view.model()->rowCount(), 1);
    const QModelIndex top = view.model()->index(0, 0);
    EXPECT_TRUE(view.isExpanded(top)) << "the top level is expanded";
    // A matching parent does not bring all its children along: "Door" is filtered out and "Cameras
    // yard" stays because it matches by itself.
    ASSERT_EQ(view.model()->rowCount(top), 1);
    EXPECT_EQ(view.model()->index(0, 0, top).data().toString(), "Cameras yard");
}

class FilterTreeClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : { "Camera 1", "Camera 2" }) {
            auto *item = new QStandardItem(name);
            item->setCheckable(true);
            item->setCheckState(Qt::Unchecked);
            model.appendRow(item);
        }
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Gives the row's rectangle in viewport coordinates, which is why the clicks go to
    // view.viewport() and not to the view. No pattern is set in these tests, so proxy rows and
    // source rows have the same numbers.
    QRect Row(int row) const { return view.visualRect(view.model()->index(row, 0)); }

    CSkinTestHome home { true };
    QStandardItemModel model;
    CMyFilterTreeView view;
};

TEST_F(FilterTreeClicks, CheckStripIsTwentySixPixels)
{
    QSignalSpy changed(&view, &CMyFilterTreeView::checkChanged);
    const QRect row = Row(0);
    // The strip covers offsets 0 to 25 from the row's left edge: 30 is outside it and 25 is its
    // last pixel.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x() + 30, row.center().y()));
    EXPECT_EQ(model.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(changed.count(), 0);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x() + 25, row.center().y()));
    EXPECT_EQ(model.item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(changed.count(), 1);
    // A receiver has to map the index to the source before using it on the source model.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().model(), view.model()) << "indexes of the proxy";

    model.item(0)->setCheckState(Qt::PartiallyChecked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.x() + 2, row.center().y()));
    EXPECT_EQ(model.item(0)->checkState(), Qt::Unchecked) << "a partly checked box becomes unchecked";
}

TEST_F(FilterTreeClicks, PressesOnTheCurrentRowOnly)
{
    QSignalSpy left(&view, &CMyFilterTreeView::leftClicked);
    QSignalSpy right(&view, &CMyFilterTreeView::rightClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, Row(1).center());
    ASSERT_EQ(left.count(), 1);
    // A press first makes its row current, so the first click on row 1 already counts as a press
    // on the current row.
    EXPECT_EQ(left.at(0).at(0).toModelIndex().row(), 1);

    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, Row(1).center());
    EXPECT_EQ(right.count(), 1);

    // Below the rows: the current row stays, the press is outside it.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 180));
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST(FilterBox, EmitsForEditsClearAndShowButNotSetText)
{
    CSkinTestHome home(true);
    // The running count in this test is one signal for the first show, three for the typed letters
    // and one for the clear button, which makes five.
    FilterWidget box(nullptr, true);
    box.setFixedHeight(25);
    box.resize(200, 25);
    QSignalSpy changed(&box, &FilterWidget::filterChanged);
    // The box has to be in the active window before its editor can take the focus and the typed
    // keys below.
    ASSERT_TRUE(ShowActive(&box));
    ASSERT_EQ(changed.count(), 1) << "showing re-emits the current text";
    EXPECT_EQ(changed.at(0).at(0).toString(), "");
    EXPECT_EQ(box.editor()->placeholderText(), "Filter");
    EXPECT_EQ(box.editor()->height(), 25);
    EXPECT_EQ(box.objectName(), "FileterWidget");

    box.editor()->setFocus();
    QTest::keyClicks(box.editor(), "cam");
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last().at(0).toString(), "cam");

    // The clear button sits inside the right edge and fades in with text.
    EXPECT_EQ(box.clearButton()->parentWidget(), box.editor());
    // QRect::right() is x + width - 1, so equality with width - 1 means the button is flush with
    // the editor's edge.
    EXPECT_EQ(box.clearButton()->geometry().right(), box.editor()->width() - 1);
    // The fader moves over time, so the test waits for its end value instead of reading it at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&box]() { return box.clearButton()->fader() == 1.0f; }, 2000));

    QTest::mouseClick(box.clearButton(), Qt::LeftButton);
    EXPECT_EQ(box.text(), "");
    ASSERT_EQ(changed.count(), 5);
    EXPECT_EQ(changed.last().at(0).toString(), "");
    box.reset();
    EXPECT_EQ(changed.count(), 5) << "clearing an empty box emits nothing";
    EXPECT_TRUE(QTest::qWaitFor([&box]() { return box.clearButton()->fader() == 0.0f; }, 2000));

    box.setText("door");
    EXPECT_EQ(box.text(), "door");
    EXPECT_EQ(changed.count(), 5) << "setText is silent";
    EXPECT_TRUE(QTest::qWaitFor([&box]() { return box.clearButton()->fader() == 1.0f; }, 2000));

    box.hide();
    box.show();
    // Since setText() emitted nothing, "door" can only have come from showing the box again.
    EXPECT_EQ(changed.last().at(0).toString(), "door");
}

TEST(FilterBox, ClickOnlyFocus)
{
    CSkinTestHome home(true);
    FilterWidget box;
    const Qt::FocusPolicy policy = box.editor()->focusPolicy();
    box.setClickOnlyFocus(true);
    EXPECT_TRUE(box.clickOnlyFocus());
    EXPECT_EQ(box.editor()->focusPolicy(), Qt::NoFocus);
    box.setClickOnlyFocus(false);
    // Switching the mode off must bring back the policy the editor had before, so the test
    // compares with the saved value and not with a fixed one.
    EXPECT_EQ(box.editor()->focusPolicy(), policy);
}

} // namespace
