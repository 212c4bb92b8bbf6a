// The tool manager tabs: the three maintenance pages in their order, tab 0
// in front on every show, Apply saving only the page in front, OK saving and
// returning, and the container's relays.
#include "ConfigFrameTestSupport.h"

#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "devconfig/maintenance/CToolManagerConfig.h"
#include "devconfig/maintenance/CUserManagerConfig.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

class ToolManagerTabsTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        device(int(kLogin), 0, 0, 4);
        pick(kLogin, -1);
        tabs = std::make_unique<CToolManagerConfig>();
    }
    void TearDown() override
    {
        // Reverses SetUp: the tabs were made once the base fixture was up, so they go before it is
        // taken down.
        tabs.reset();
        ConfigFrameTest::TearDown();
    }

    static constexpr long kLogin = 6;
    std::unique_ptr<CToolManagerConfig> tabs;
};

TEST_F(ToolManagerTabsTest, TabZeroIsShownOnEveryShow)
{
    ASSERT_EQ(tabs->tabs()->count(), 3);
    EXPECT_EQ(tabs->tabs()->tabText(0), CToolManagerConfig::tr("Resume Default"));
    EXPECT_EQ(tabs->tabs()->tabText(1), CToolManagerConfig::tr("User Manager"));
    EXPECT_EQ(tabs->tabs()->tabText(2), CToolManagerConfig::tr("Other Function"));
    EXPECT_EQ(tabs->objectName(), QStringLiteral("DeviceConfigWidget_CToolManagerConfig"));
    tabs->show();
    // Leaves the last tab in front, so that index 0 after the second show can only come from the
    // show itself.
    tabs->tabs()->setCurrentIndex(2);
    tabs->hide();
    tabs->show();
    EXPECT_EQ(tabs->tabs()->currentIndex(), 0);
    EXPECT_EQ(tabs->tabs()->currentWidget(), tabs->resumeDefaultPage());
}

TEST_F(ToolManagerTabsTest, ApplySavesThePageInFrontAndOkReturns)
{
    tabs->show();
    // Answers the read of the page in front with a zeroed record of the full length, so that the
    // page has something to save.
    ASSERT_TRUE(answerLast(CResumeDefaultConfig::kConfigId, QByteArray(CResumeDefaultConfig::kLength, '\0')));
    QSignalSpy back(tabs.get(), &CToolManagerConfig::returnToMainPanel);
    tabs->applyButton()->click();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().back().args.at(2), CResumeDefaultConfig::kConfigId);
    EXPECT_EQ(back.count(), 0);
    // The first save gets its good answer here by hand. The save that OK makes next gets none, so
    // the return counted after it does not wait for the device.
    Q_EMIT facade->deviceConfigSaved(kLogin, -1, CResumeDefaultConfig::kConfigId, 1);
    tabs->okButton()->click();
    EXPECT_EQ(saves().size(), 2u);
    EXPECT_EQ(back.count(), 1);
    // Cancel returns as well, the second time in all, but the number of saves stays at 2.
    tabs->cancelButton()->click();
    EXPECT_EQ(saves().size(), 2u);
    EXPECT_EQ(back.count(), 2);
}

TEST_F(ToolManagerTabsTest, TheMaintenancePageUpgradesAndReturnsThroughTheContainer)
{
    QSignalSpy upgrades(tabs.get(), &CToolManagerConfig::startUpgrade);
    QSignalSpy back(tabs.get(), &CToolManagerConfig::returnToMainPanel);
    // Calls the page's slot directly. Both signals are watched on the container, so they count
    // only if it passes them on, and one call must produce one of each.
    tabs->otherFunctionPage()->onBtnOnlineUpgradeUpgrade();
    EXPECT_EQ(upgrades.count(), 1);
    EXPECT_EQ(upgrades.at(0).at(2).toInt(), 1);
    EXPECT_EQ(back.count(), 1);
}

} // namespace
