// The channel management tabs: the tab set follows the bound device's type
// and digital channel count on every show; Apply saves the current tab's
// page only, OK saves and returns, Cancel returns without saving and leaves
// the digital channel page not ready.
#include "ConfigFrameTestSupport.h"

#include "devconfig/channels/CChannelManagerConfig.h"
#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CDigitalChannelStatusConfig.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

// A test calls bind() first and showTabs() after it, because the tab set is worked out from the
// bound device when the widget is shown. tabs stays null until the first showTabs().
class ChannelTabsTest : public ConfigFrameTest
{
protected:
    void bind(int type, int digital)
    {
        device(int(kLogin), type, 0, 4, digital);
        pick(kLogin, -1);
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tabs->tabs()->count(); ++i)
            texts << tabs->tabs()->tabText(i);
        return texts;
    }
    // The widget is built once and then reused. Hiding it first matters because show() on a
    // visible widget does nothing, so a second call would not bring the tabs up to date.
    void showTabs()
    {
        if (!tabs)
            tabs = std::make_unique<CChannelManagerConfig>();
        tabs->hide();
        tabs->show();
    }
    void TearDown() override
    {
        // The widget goes before the base fixture tears down what it was built on.
        tabs.reset();
        ConfigFrameTest::TearDown();
    }

    static constexpr long kLogin = 7;
    std::unique_ptr<CChannelManagerConfig> tabs;
};

TEST_F(ChannelTabsTest, TabsFollowTheDeviceTypeAndDigitalChannels)
{
    const QString digital = CChannelManagerConfig::tr("Digital Channel");
    const QString status = CChannelManagerConfig::tr("Channel Status");
    const QString mode = CChannelManagerConfig::tr("Channel Mode");
    struct Case
    {
        int type, digital;
        QStringList texts;
    };
    // The cases run on one widget, so tabs have to disappear again: type 0 loses the digital tab,
    // and a digital count of 0 loses the status tab as well.
    const Case cases[] = {
        { 3, 4, { digital, status, mode } },
        { 0, 4, { status, mode } },
        { 3, 0, { mode } },
    };
    for (const Case &c : cases) {
        bind(c.type, c.digital);
        showTabs();
        EXPECT_EQ(tabTexts(), c.texts) << c.type << "," << c.digital;
        EXPECT_EQ(tabs->tabs()->currentIndex(), 0);
        // Three texts mean the digital tab is present; with two or one its page must be hidden
        // too.
        EXPECT_EQ(tabs->digitalChannelPage()->isHidden(), c.texts.size() < 3);
    }
    EXPECT_EQ(tabs->objectName(), QStringLiteral("DeviceConfigWidget_CChannelManagerConfig"));
}

TEST_F(ChannelTabsTest, ApplySavesTheCurrentTabAndOkReturns)
{
    bind(0, 0);
    showTabs();
    ASSERT_EQ(tabs->tabs()->currentWidget(), tabs->channelModePage());
    ASSERT_TRUE(answerLast(CChannelModeConfig::kConfigId, QByteArray(CChannelModeConfig::kLength, '\0')));
    QSignalSpy back(tabs.get(), &CChannelManagerConfig::returnToMainPanel);
    tabs->applyButton()->click();
    // Asserted, not expected, because back() on an empty list is undefined.
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().back().args.at(2), CChannelModeConfig::kConfigId);
    EXPECT_EQ(back.count(), 0);

    // The save's answer, then OK: one more save of the same page, and back.
    Q_EMIT facade->deviceConfigSaved(kLogin, -1, CChannelModeConfig::kConfigId, 1);
    // Raised by hand so that the false at the end shows OK cleared it.
    tabs->digitalChannelPage()->setReady(true);
    tabs->okButton()->click();
    // saves() keeps counting from the start of the test: one from Apply and one from OK.
    EXPECT_EQ(saves().size(), 2u);
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(tabs->digitalChannelPage()->isReady());
}

TEST_F(ChannelTabsTest, CancelReturnsWithoutSavingAndClearsTheReadyFlag)
{
    bind(3, 4);
    showTabs();
    tabs->digitalChannelPage()->setReady(true);
    QSignalSpy back(tabs.get(), &CChannelManagerConfig::returnToMainPanel);
    tabs->cancelButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(saves().empty());
    EXPECT_FALSE(tabs->digitalChannelPage()->isReady());
}

TEST_F(ChannelTabsTest, ComingBackToATabReadsItsRecordAgain)
{
    bind(0, 4);
    showTabs();
    // Counts reads by config id, the third argument of the call, so reads made by the status page
    // do not disturb the result.
    auto modeReads = [] {
        int n = 0;
        for (const ExportCall &c : reads())
            n += c.args.at(2) == CChannelModeConfig::kConfigId ? 1 : 0;
        return n;
    };
    // Taken after the first show, so whatever that read is left out.
    const int before = modeReads();
    // Type 0 with four digital channels gives status at index 0 and mode at index 1. Going 1, 0, 1
    // enters the mode tab twice, hence before + 2.
    tabs->tabs()->setCurrentIndex(1); // Channel Mode
    tabs->tabs()->setCurrentIndex(0);
    tabs->tabs()->setCurrentIndex(1);
    EXPECT_EQ(modeReads(), before + 2);
    EXPECT_TRUE(saves().empty());
}

} // namespace
