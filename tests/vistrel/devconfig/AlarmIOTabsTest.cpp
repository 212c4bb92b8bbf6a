// The alarm input and output tabs: each show puts two new pages in, input
// first, and deletes the old ones; Apply saves the page of the current tab
// only; Cancel saves nothing; a page deleted while its read is out never
// receives that answer.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmIOConfig.h"
#include "devconfig/alarm/CAlarmInputConfig.h"
#include "devconfig/alarm/CAlarmOutputConfig.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

constexpr long kLogin = 7;

// Runs a free-standing CAlarmIOConfig beside the window of the base fixture. The window still
// sends the pages' reads and saves and owns their buffers, so the tests can answer recorded calls
// one by one, including calls whose page has since been deleted.
class AlarmIOTabsTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4, 0, 4, 4);
        pick(kLogin, 0);
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        tabs = std::make_unique<CAlarmIOConfig>();
        tabs->resize(1000, 800);
    }
    void TearDown() override
    {
        // The tabs and their pages go before the base fixture takes down the window and the facade
        // they work with.
        tabs.reset();
        ConfigFrameTest::TearDown();
    }

    void showTabs()
    {
        // show() on a visible widget does nothing, so it is hidden first to make every call a real
        // new show. Processing events then lets the new page's read go out.
        tabs->hide();
        tabs->show();
        QApplication::processEvents();
    }
    QToolButton *button(const QString &text) const
    {
        for (QToolButton *b : tabs->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            // The pages inside the tabs can have buttons with the same caption and object name, so
            // only a direct child of the tab widget's owner counts.
            if (b->text() == text && b->parentWidget() == tabs.get())
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    static int readsOf(int cmd)
    {
        int n = 0;
        for (const ExportCall &r : reads())
            n += r.args.at(2) == cmd ? 1 : 0;
        return n;
    }

    std::unique_ptr<CAlarmIOConfig> tabs;
};

TEST_F(AlarmIOTabsTest, EachShowPutsTwoNewPagesInputFirst)
{
    showTabs();
    QTabWidget *tw = tabs->tabs();
    ASSERT_EQ(tw->count(), 2);
    // A QPointer turns null when its object is deleted, which lets the test see that both old
    // pages are really gone and not merely taken out of the tabs.
    QPointer<QWidget> input = tw->widget(0);
    QPointer<QWidget> output = tw->widget(1);
    EXPECT_EQ(readsOf(CAlarmInputConfig::kConfigId), 1) << "the input page reads when it comes up";

    // The second tab is selected before the next show, so that finding index 0 afterwards proves a
    // reset.
    tw->setCurrentIndex(1);
    showTabs();
    ASSERT_EQ(tw->count(), 2);
    EXPECT_EQ(tw->tabText(0), QStringLiteral("Alarm Input"));
    EXPECT_EQ(tw->tabText(1), QStringLiteral("Alarm Output"));
    EXPECT_EQ(tw->currentIndex(), 0);
    EXPECT_NE(qobject_cast<CAlarmInputConfig *>(tw->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<CAlarmOutputConfig *>(tw->widget(1)), nullptr);
    EXPECT_TRUE(input.isNull());
    EXPECT_TRUE(output.isNull());
    // Counts below the whole widget, not just in the tabs, so an old page left behind as a hidden
    // child would be found.
    EXPECT_EQ(tabs->findChildren<CConfigPageBase *>().size(), 2);
}

TEST_F(AlarmIOTabsTest, ApplyOnTheOutputTabSavesOnlyTheOutputRecord)
{
    showTabs();
    tabs->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    RecordBuilder record(CAlarmOutputConfig::kLength);
    // Each call gives an offset and a value. The record must come back from Apply byte for byte,
    // since no control is touched.
    record.i32(12, 2).i32(16, 1).i32(24, 2);
    ASSERT_TRUE(answerLast(CAlarmOutputConfig::kConfigId, record.bytes()));
    ASSERT_TRUE(tabs->tabs()->currentWidget()->isEnabled());

    QSignalSpy back(tabs.get(), &CAlarmIOConfig::returnToMainPanel);
    QTest::mouseClick(button(QStringLiteral("Apply")), Qt::LeftButton);
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().front().args.at(2), CAlarmOutputConfig::kConfigId);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char *>(saves().front().bytes.data()), int(saves().front().bytes.size())),
        record.bytes());
    // Apply keeps the operator on the tabs; the return signal belongs to leaving them.
    EXPECT_EQ(back.count(), 0);
}

TEST_F(AlarmIOTabsTest, CancelSavesNothingAndReturns)
{
    showTabs();
    QSignalSpy back(tabs.get(), &CAlarmIOConfig::returnToMainPanel);
    QTest::mouseClick(button(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(saves().empty());
}

TEST_F(AlarmIOTabsTest, AnswersToDeletedPagesAreDropped)
{
    showTabs();
    // The second show deletes the first pages while their reads are still unanswered.
    showTabs();
    auto *input = qobject_cast<CAlarmInputConfig *>(tabs->tabs()->widget(0));
    ASSERT_TRUE(input->isWaiting());
    // Every read of the input record but the last is a deleted page's.
    std::vector<ExportCall> old;
    for (const ExportCall &r : reads()) {
        if (r.args.at(2) == CAlarmInputConfig::kConfigId)
            old.push_back(r);
    }
    ASSERT_GE(old.size(), 2u);
    // The newest read belongs to the page now on screen and stays unanswered, so that page must
    // still be waiting at the end.
    old.pop_back();

    // The old pages' reads fail late: their toasts and their end of waiting
    // would belong to pages that have gone.
    const int out = window->requestsOut();
    FancyMessageBox::instance()->clear();
    for (const ExportCall &r : old)
        answer(r, QByteArray(), -5);
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
    EXPECT_TRUE(input->isWaiting());
    // The buffers have to be released even though no page is left to take the answers: with one
    // old read out, the count falls by exactly one.
    EXPECT_EQ(window->requestsOut(), out - int(old.size())) << "the window's buffers of those reads are freed";
}

} // namespace
