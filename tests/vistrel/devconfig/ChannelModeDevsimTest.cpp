// The channel mode page against the real library and the simulator: a
// hybrid recorder of three modes whose first allows a custom module of eight
// channels (four analog to start with, at most six digital). A module change
// on the running mode is kept at once; a new mode is answered with the
// restart code, the window asks to restart, and "Yes" reboots the recorder,
// which then runs the new mode.
#include "ConfigDevsimSupport.h"
#include "devconfig/channels/CChannelModeConfig.h"
#include "devconfig/channels/CChnDAModeWnd.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include "setvane_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

class ChannelModeDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(
            { { "abilities", QJsonObject { { "EncodeFunction", QJsonObject { { "CustomChnDAMode", true } } } } } }) }));
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, -1);
        window->panel()->onBindDeviceChannel(id, -1);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        window->onFunctionSelected(41);
        page = qobject_cast<CChannelModeConfig *>(window->pageOf(41));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 71) && page->isEnabled(); }, 30s))
            << "record 71 did not arrive";
    }

    QString labels() const
    {
        QStringList texts;
        for (int k = 1; k <= page->selectedCount(); ++k)
            texts << page->channelWidget(k)->channelText();
        return texts.join(QLatin1Char(' '));
    }
    CHANNEL_MODE_CONFIG kept()
    {
        CHANNEL_MODE_CONFIG record;
        std::memset(&record, 0, sizeof(record));
        const QByteArray held = stored(SETVANE_CMD_CHANNEL_MODE, -1);
        if (held.size() == int(sizeof(record)))
            std::memcpy(&record, held.constData(), sizeof(record));
        return record;
    }

    CChannelModeConfig *page = nullptr;
};

TEST_F(ChannelModeDevsimTest, AModuleChangeOnTheRunningModeIsKeptWithoutARestart)
{
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(page->model()->item(0, 0)->checkState(), Qt::Checked);
    ASSERT_EQ(page->selectedCount(), 8);
    EXPECT_EQ(labels(), QStringLiteral("A1 A2 A3 A4 D1 D2 D3 D4"));

    page->customCheckBox()->click();
    ASSERT_TRUE(page->channelWidget(4)->isSwitchVisible());
    page->channelWidget(4)->switchButton()->click();
    EXPECT_EQ(labels(), QStringLiteral("A1 A2 A3 D1 D2 D3 D4 D5"));

    bool asked = false;
    const QPointer<QTimer> watch = WhenShown<CMessageBox>([&](CMessageBox *box) {
        asked = true;
        box->reject();
    });
    QSignalSpy saved(window, &CDeviceConfigWidget::notifySaveConfigResult);
    page->onApply();
    ASSERT_TRUE(PumpEvents([&] { return !saved.isEmpty(); }, 30s));
    EXPECT_EQ(saved.first().at(1).toInt(), 1);
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    delete watch.data(); // no question came: the watch must not outlive the test

    const CHANNEL_MODE_CONFIG record = kept();
    EXPECT_EQ(record.CurrentMode, 0);
    EXPECT_EQ(record.CustomModule, 1);
    EXPECT_EQ(record.ModuleChannelCount, 8);
    const uint8_t states[8] = { 1, 1, 1, 0, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(record.ChannelStates, states, sizeof(states)), 0);
}

TEST_F(ChannelModeDevsimTest, ANewModeAsksToRestartAndYesRebootsIntoIt)
{
    page->onClickedDevicesTable(page->model()->index(1, 0));
    EXPECT_TRUE(page->moduleFrame()->isHidden()); // mode 1 allows no module

    bool asked = false;
    WhenShown<CMessageBox>([&](CMessageBox *box) {
        asked = true;
        box->buttons().at(0)->click(); // "Yes"
    });
    QSignalSpy saved(window, &CDeviceConfigWidget::notifySaveConfigResult);
    page->onApply();
    ASSERT_TRUE(PumpEvents([&] { return asked; }, 30s))
        << "no restart question " << (saved.isEmpty() ? 0 : saved.first().at(1).toInt());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.first().at(1).toInt(), -100);
    // Until the reboot the recorder runs its old mode.
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(0, "control").isEmpty(); }, 15s)) << "no reboot";
    EXPECT_EQ(sim.Received(0, "control").at(0).toObject().value("control").toInt(), 0); // a reboot
    EXPECT_TRUE(PumpEvents([&] { return kept().CurrentMode == 1; }, 30s))
        << "the new mode did not come with the reboot";
}

} // namespace
