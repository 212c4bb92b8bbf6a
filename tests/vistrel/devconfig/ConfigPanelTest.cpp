// The function panel: which buttons a binding shows from the device record
// and the abilities held so far, which the abilities' answer shows, and when
// the groups can be used.
#include "ConfigFrameTestSupport.h"

#include "ui/CButtonPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <initializer_list>
#include <set>

namespace {

const int kGroups[] = { 3, 4, 5, 6 };

class ConfigPanelTest : public ConfigFrameTest
{
protected:
    static QByteArray abilities(std::initializer_list<int> set)
    {
        QByteArray a(Tesra_DeviceAbility::kSize, '\0');
        for (int k : set)
            a[k] = 1;
        return a;
    }

    // Binds the panel and answers its ability read.
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    void bindAndAnswer(long login, int channel, const QByteArray &flags, int result = 1)
    {
        pick(login, channel);
        ASSERT_TRUE(answerLast(0, flags, result));
    }

    std::set<int> shown() const
    {
        std::set<int> ids;
        for (int g : kGroups) {
            for (QAbstractButton *b : panel->groupPanel(g)->buttonGroup()->buttons()) {
                if (!b->isHidden())
                    ids.insert(panel->groupPanel(g)->buttonGroup()->id(b));
            }
        }
        return ids;
    }
    bool groupsEnabled() const
    {
        for (int g : kGroups) {
            if (!panel->groupPanel(g)->isEnabled())
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(ConfigPanelTest, AnswerRulesDecideTheButtons)
{
    struct Case
    {
        const char *what;
        int type, vendor, analog, digital, alarmIn, alarmOut, channel;
        std::initializer_list<int> flags;
        std::set<int> expected;
    } cases[] = {
        { "a device with no abilities", 0, 0, 4, 0, 0, 0, -1, {},
            { 17, 33, 34, 22, 44, 18, 23, 30, 31, 41, 36, 37, 38 } },
        { "no disk", 0, 0, 4, 0, 0, 0, -1, { 133, 2, 176 }, { 17, 33, 34, 22, 44, 18, 23, 41, 36, 37, 38 } },
        { "PTZ on analog channel 0", 0, 0, 4, 0, 0, 0, 0, { 102 }, { 19, 44, 18, 31 } },
        { "channel 5 is past the analog ones", 0, 0, 4, 4, 0, 0, 5, { 102 }, { 31, 40, 42 } },
        { "a camera", 2, 0, 1, 0, 1, 1, 0, { 16, 13, 2, 103 },
            { 17, 33, 34, 22, 21, 23, 27, 28, 44, 18, 32, 30, 31, 36, 37, 38, 20 } },
        { "smart alerts and snapshots by schedule", 0, 0, 4, 0, 4, 1, -1, { 34, 13, 176, 16, 227 },
            { 17, 33, 34, 22, 52, 28, 44, 18, 53, 30, 31, 41, 36, 37, 38, 43 } },
    };
    for (const Case &c : cases) {
        CExportRecorder::Reset();
        device(1, c.type, c.vendor, c.analog, c.digital, c.alarmIn, c.alarmOut);
        // Bound twice: the second binding's counts are this device's.
        pick(1, c.channel);
        bindAndAnswer(1, c.channel, abilities(c.flags));
        EXPECT_EQ(shown(), c.expected) << c.what;
        EXPECT_TRUE(groupsEnabled()) << c.what;
    }
}

TEST_F(ConfigPanelTest, BindingRulesUseTheAbilitiesHeldSoFar)
{
    device(1, 0, 0, 4, 0, 0, 0);
    device(2, 2, 0, 1, 0, 0, 0);
    bindAndAnswer(1, -1, abilities({ 133, 102 }));
    // Channel 0 of the same device, before its answer: PTZ by the binding
    // rules, no storage buttons (byte 133 still held).
    pick(1, 0);
    const std::set<int> bound = shown();
    EXPECT_TRUE(bound.count(19));
    for (int id : { 30, 31, 32, 53, 17, 33, 34, 22 })
        EXPECT_FALSE(bound.count(id)) << id;
    EXPECT_TRUE(bound.count(40) && bound.count(41) && bound.count(42));
    // A camera hides the channel buttons in both rule sets.
    pick(2, -1);
    for (int id : { 40, 41, 42 })
        EXPECT_FALSE(shown().count(id)) << id;
    ASSERT_TRUE(answerLast(0, abilities({})));
    for (int id : { 40, 41, 42 })
        EXPECT_FALSE(shown().count(id)) << id;
}

TEST_F(ConfigPanelTest, GroupsAreUsableOnlyForABoundDeviceOfTheMaker)
{
    EXPECT_FALSE(groupsEnabled());
    device(1, 0, 0, 4);
    device(3, 0, 1, 1);
    bindAndAnswer(1, -1, abilities({}));
    EXPECT_TRUE(groupsEnabled());
    EXPECT_EQ(g_configLogin, 1);
    EXPECT_EQ(g_configAnalogChannels, 4);
    EXPECT_STREQ(g_configDeviceSerial, "SIM000001");
    pick(3, -1);
    EXPECT_FALSE(groupsEnabled());
    pick(1, -1);
    EXPECT_TRUE(groupsEnabled());
    panel->onUpdateDeviceUpgradeProgress(2, 0, 0, 10, 5, 0);
    EXPECT_TRUE(groupsEnabled());
    panel->onUpdateDeviceUpgradeProgress(1, 0, 0, 10, 5, 0);
    EXPECT_FALSE(groupsEnabled());
    pick(0, 0);
    EXPECT_FALSE(groupsEnabled());
}

TEST_F(ConfigPanelTest, AFailedReadOfAnotherDeviceDoesNotInheritItsAbilities)
{
    device(1, 0, 0, 4);
    device(2, 0, 0, 4);
    bindAndAnswer(1, 0, abilities({ 102 }));
    EXPECT_TRUE(shown().count(19));
    // Device 2's read fails: device 1's PTZ ability must not show for it.
    pick(2, 0);
    ASSERT_TRUE(answerLast(0, QByteArray(), -11));
    EXPECT_FALSE(shown().count(19));
    EXPECT_FALSE(g_deviceAbility->has(102));
    // A failed read of the device whose abilities are held keeps them.
    bindAndAnswer(2, 0, abilities({ 102 }));
    pick(2, 0);
    ASSERT_TRUE(answerLast(0, QByteArray(), -11));
    EXPECT_TRUE(shown().count(19));
}
