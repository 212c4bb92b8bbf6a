// The ballast settings panel and the lighting page over the recording
// stand-in, which serves 308 and 309 as the library does: the record lands
// in the request's buffer and the answer comes later from another thread.
#include "LightingTestSupport.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "lighting/CBallastChannelSetWidget.h"
#include "lighting/CBallastConfigWidget.h"
#include "lighting/CBallastSetWidget.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Holds either the settings panel alone or the whole page, which has a panel of its own; each test
// creates the one it needs after preparing the answers.
class BallastSetTest : public LightingTest
{
protected:
    // The widgets are destroyed before the base class tears down, while what they use from it
    // still exists.
    void TearDown() override
    {
        page.reset();
        panel.reset();
        LightingTest::TearDown();
    }

    // A device record with a clock at 08:04, which the tests expect to be 240 s ahead of the
    // fixture's clock, and a version that reads as V1.05.
    static Tesra_EBM_CfgAll deviceRecord()
    {
        Tesra_EBM_CfgAll cfg {};
        cfg.year = 26;
        cfg.month = 3;
        cfg.day = 1;
        cfg.hour = 8;
        cfg.minute = 4;
        cfg.version[0] = '1';
        cfg.version[1] = '0';
        cfg.version[2] = '5';
        // Marks in the reserved bytes show whether these survive a read and the write that follows
        // it.
        cfg.Reserved20[7] = 0x11;
        cfg.Reserved488[27] = 0x22;
        // The channels get 25, 50, 75 and 100 percent, so a mix-up between them shows in the
        // output.
        for (int i = 0; i < 4; ++i)
            cfg.channels[i] = channelRecord(1, 2500 * (i + 1));
        Lighting::encodeName(cfg.channels[1].name, QStringLiteral("Yard"));
        return cfg;
    }

    static Tesra_EBMSensorInfo sensorRecord()
    {
        Tesra_EBMSensorInfo s {};
        s.illum1 = 120;
        s.illum2 = 350;
        s.temp1 = 25;
        // This value makes the label read NC and hides its unit.
        s.temp2 = SENSOR_NOT_CONNECTED;
        s.humidity = 40;
        s.rs485Ok = 1;
        for (int i = 0; i < 4; ++i) {
            s.mode[i] = 1;
            s.power[i] = 5000;
        }
        // A single channel in a Fahrenheit mode is enough to switch the whole panel, so 25 degrees
        // show as 25 * 9 / 5 + 32 = 77.
        s.mode[3] = 20;
        s.year = 26;
        s.month = 3;
        s.day = 1;
        s.hour = 8;
        s.minute = 10;
        return s;
    }

    // Runs the event loop until cond holds or 10 s passed.
    template <typename Cond> static bool waitFor(Cond cond)
    {
        QDeadlineTimer deadline(10000);
        // qWait() runs the event loop, without which answers queued from another thread would
        // never reach the widgets.
        while (!cond() && !deadline.hasExpired())
            QTest::qWait(20);
        // Evaluated once more, so a condition met during the last wait still counts.
        return cond();
    }

    std::unique_ptr<CBallastSetWidget> panel;
    std::unique_ptr<CBallastConfigWidget> page;
};

} // namespace

TEST_F(BallastSetTest, ADeviceIsReadWholeAndFillsVersionClockAndChannels)
{
    panel = std::make_unique<CBallastSetWidget>();
    EXPECT_EQ(panel->label_temp1->text(), " NC");
    EXPECT_EQ(panel->label_485Status->text(), "485Abnormal");

    // Not served: the request's own copy stays with the library.
    panel->deviceChanged(5, 2);
    // The binding named channel 2, yet the read asks for channel -1, the whole device.
    const ExportCall read = only("Tesra_Client_GetDeviceConfig");
    ASSERT_EQ(read.args.size(), 6u);
    EXPECT_EQ(read.args[0], 5);
    EXPECT_EQ(read.args[1], -1);
    EXPECT_EQ(read.args[2], TESRA_CFG_LIGHTING);
    EXPECT_EQ(read.args[4], 516);
    EXPECT_EQ(read.args[5], -1);
    // The recorder keeps the pointer argument as a number. It may be turned back and read here
    // because the request is still unanswered and its buffer therefore alive.
    const auto *request = reinterpret_cast<const Tesra_EBM_CfgAll *>(intptr_t(read.args[3]));
    EXPECT_NE(static_cast<const void *>(request), static_cast<const void *>(&panel->config()));
    EXPECT_EQ(request->channel, -1);
    EXPECT_EQ(request->powerOnly, 1);
    // The panel itself was never shown, so isVisible() would be false; isVisibleTo() tells whether
    // the overlay would show along with it.
    EXPECT_TRUE(panel->loadingOverlay()->isVisibleTo(panel.get()));

    CExportRecorder::ClearCalls();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()));
    panel->deviceChanged(5, -1);
    ASSERT_TRUE(waitFor([&] { return panel->label_Version->text() == "V1.05"; }));
    // The device's 08:04 against the fixture's 08:00 makes 240 s, which is handed on to the
    // channel panels as well.
    EXPECT_EQ(panel->timeOffset(), 240);
    EXPECT_EQ(panel->channelPanel(2)->m_timeOffset, 240);
    // The device's bytes, reserved ones included.
    const Tesra_EBM_CfgAll expected = deviceRecord();
    EXPECT_EQ(std::memcmp(&panel->config(), &expected, sizeof expected), 0);
    EXPECT_EQ(panel->channelPanel(1)->label_title->text(), "Yard");
    // Index 2 has 2500 * 3 = 7500, which is 75 percent.
    EXPECT_EQ(panel->channelPanel(2)->label_status->text(), "75 %");
    // The time shown is the local clock plus the offset, not the record's time as it was read.
    panel->timerUpdate();
    EXPECT_EQ(panel->label_time->text(), "2026-03-01 08:04");
    ASSERT_TRUE(waitFor([&] { return !panel->loadingOverlay()->isVisibleTo(panel.get()); }));
}

TEST_F(BallastSetTest, StatusAnswersFillTheSensorsAndTheBus)
{
    panel = std::make_unique<CBallastSetWidget>();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING_STATE, bytesOf(sensorRecord()));
    panel->deviceChanged(5, -1);
    panel->StartBallastStatusThread();
    ASSERT_TRUE(waitFor([&] { return panel->label_ill1->text() == "120 "; }));
    // Stopping, waiting for the last answer and then delivering the queued events leaves no answer
    // under way that could change the labels during the checks.
    panel->StopBallastStatusThread();
    CExportRecorder::WaitServed();
    QCoreApplication::processEvents();

    EXPECT_EQ(panel->label_ill2->text(), "350 ");
    EXPECT_FALSE(panel->label_ill_2->isHidden());
    EXPECT_EQ(panel->label_temp2->text(), " NC");
    EXPECT_TRUE(panel->label_temp_2->isHidden());
    // Channel 4 in mode 20: temperatures in Fahrenheit everywhere.
    EXPECT_TRUE(panel->isFahrenheit());
    EXPECT_EQ(panel->label_temp1->text(), "77 ");
    EXPECT_EQ(panel->label_temp_1->text(), "F");
    EXPECT_TRUE(panel->channelPanel(0)->m_fahrenheit);
    EXPECT_EQ(panel->label_485Status->text(), "485Normal");
    EXPECT_TRUE(panel->label_485Status->isHidden());
    // The status brings its own clock, 08:10, and so replaces the offset: 600 s.
    EXPECT_EQ(panel->timeOffset(), 600);
    EXPECT_EQ(panel->channelPanel(0)->label_status->text(), "50 %");

    // 255 is no Fahrenheit mode; a lost bus shows.
    Tesra_EBMSensorInfo next = sensorRecord();
    next.mode[3] = 255;
    next.rs485Ok = 0;
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING_STATE, bytesOf(next));
    panel->StartBallastStatusThread();
    // Going from 77 back to 25 proves that the new status has arrived, since the sensor value
    // itself is unchanged.
    ASSERT_TRUE(waitFor([&] { return panel->label_temp1->text() == "25 "; }));
    panel->StopBallastStatusThread();
    EXPECT_EQ(panel->label_temp_1->text(), "C");
    EXPECT_EQ(panel->label_485Status->text(), "485Abnormal");
    EXPECT_FALSE(panel->label_485Status->isHidden());
}

TEST_F(BallastSetTest, ToastsForFailuresSavesAndAMissingDevice)
{
    panel = std::make_unique<CBallastSetWidget>();
    // The last argument is the result the answer reports. 0 is a failure just like a negative
    // number; the good answers in these tests report 1.
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()), 0);
    panel->deviceChanged(5, -1);
    ASSERT_TRUE(waitFor([&] { return lastToast() == "Get Fail nRet=0"; }));

    CExportRecorder::Serve("Tesra_Client_SetDeviceConfig", TESRA_CFG_LIGHTING, {}, -25);
    // click() does nothing on a disabled button, and the only read so far has failed.
    panel->channelPanel(0)->btnA->setEnabled(true);
    panel->channelPanel(0)->btnA->click();
    ASSERT_TRUE(waitFor([&] { return lastToast() == "Save Fail nRet=-25"; }));

    // A good save re-reads the channel it changed (quietly, when that works).
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()));
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfig", TESRA_CFG_LIGHTING, {}, 1);
    panel->save();
    ASSERT_TRUE(waitFor([&] { return lastToast() == "Save Success !"; }));

    // Device 0 stands for no device: the readings are cleared and a toast appears, but the panel
    // stays bound to device 5.
    panel->deviceChanged(0, -1);
    EXPECT_EQ(lastToast(), "Device Disconnected");
    EXPECT_EQ(panel->label_ill1->text(), " NC");
    EXPECT_EQ(panel->boundDevice(), 5);
}

TEST_F(BallastSetTest, AChannelChangeWritesTheWholeRecordThenReReadsTheChannel)
{
    panel = std::make_unique<CBallastSetWidget>();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()));
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfig", TESRA_CFG_LIGHTING, {}, 1);
    panel->deviceChanged(5, -1);
    ASSERT_TRUE(waitFor([&] { return panel->label_Version->text() == "V1.05"; }));
    // The first read must be over before the calls are cleared, or it could be taken for the
    // re-read that follows the save.
    CExportRecorder::WaitServed();
    CExportRecorder::ClearCalls();

    // The local clock jumps while the offset of 240 s stays, so the record is sent with the new
    // date and 10:04, not with the time that was read.
    clock = QDateTime(QDate(2031, 5, 6), QTime(10, 0, 0));
    panel->channelPanel(1)->btnC->click();
    const ExportCall saved = only("Tesra_Client_SetDeviceConfig");
    const auto sent = recordOf<Tesra_EBM_CfgAll>(saved.bytes);
    EXPECT_EQ(sent.channel, 1);
    EXPECT_EQ(sent.powerOnly, 1);
    EXPECT_EQ(sent.channels[1].power, 5000);
    // The record goes out whole, so the other channels must carry the values read from the device.
    EXPECT_EQ(sent.channels[0].power, 2500);
    EXPECT_EQ(sent.year, 31);
    EXPECT_EQ(sent.minute, 4) << "the device clock runs 240 s ahead";
    EXPECT_EQ(sent.Reserved20[7], 0x11);
    EXPECT_EQ(sent.Reserved488[27], 0x22);
    // The save's answer re-reads channel 2 alone.
    ASSERT_TRUE(waitFor([] { return CExportRecorder::CountOf("Tesra_Client_GetDeviceConfig") >= 1; }));
}

TEST_F(BallastSetTest, PollingRunsEveryTwoSecondsAndTheGuiThreadNeverWaits)
{
    panel = std::make_unique<CBallastSetWidget>();
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()));
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING_STATE, bytesOf(sensorRecord()));
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer watchdog;
    // The watchdog ticks every 20 ms on the GUI thread. If that thread is blocked the next tick
    // comes late, and restart() returns the length of the gap.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    watchdog.start(20);

    panel->deviceChanged(5, -1);
    auto polls = [] {
        size_t n = 0;
        // Settings and status are read through the same function, so the polls are told apart by
        // the command in the third argument.
        for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig"))
            n += call.args[2] == TESRA_CFG_LIGHTING_STATE;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return polls() >= 3; }));
    EXPECT_TRUE(panel->isPolling());
    // Each poll hands the library a buffer of its own, never the record the
    // GUI thread reads.
    for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig")) {
        if (call.args[2] == TESRA_CFG_LIGHTING_STATE)
            EXPECT_NE(call.args[3], static_cast<long long>(reinterpret_cast<intptr_t>(&panel->sensors())));
    }
    // Two polls 2 s apart at least: three polls take 4 s.
    EXPECT_LT(longestGap, 1500) << "the GUI thread was blocked";

    QElapsedTimer stopping;
    stopping.start();
    panel->StopBallastStatusThread();
    EXPECT_LT(stopping.elapsed(), 1500) << "a stop does not wait out the poll interval";
    EXPECT_FALSE(panel->isPolling());
    // A poll may have been under way at the stop; the count is taken after its answer and must not
    // grow from there.
    CExportRecorder::WaitServed();
    const size_t after = polls();
    QTest::qWait(100);
    EXPECT_EQ(polls(), after);
}

TEST_F(BallastSetTest, ThePageBindsDevicesAndDrivesThePoll)
{
    addDevice(5, 4, "Lamp controller");
    Tesra_DeviceInfo foreign = addDevice(6, 4, "Foreign");
    // The vendor is changed on the returned record, so that record has to be added again for the
    // change to reach the recorder.
    foreign.Vendor = 10;
    CExportRecorder::AddDevice(foreign);

    CExportRecorder::Serve("Tesra_Client_GetDeviceConfig", TESRA_CFG_LIGHTING, bytesOf(deviceRecord()));
    page = std::make_unique<CBallastConfigWidget>();
    // Both spies are attached before show(), which already sends the first poll signal.
    QSignalSpy changed(page.get(), &CBallastConfigWidget::deviceChanged);
    QSignalSpy poll(page.get(), &CBallastConfigWidget::updateBallastThreadStatus);
    page->show();
    ASSERT_EQ(poll.count(), 1) << "no device yet: showEvent alone";
    EXPECT_TRUE(poll.at(0).at(0).toBool());

    // Binding the same device twice is not skipped: each call signals the change and reads the
    // settings again.
    page->onBindDeviceChannel(5, 1);
    page->onBindDeviceChannel(5, 1);
    EXPECT_EQ(changed.count(), 2);
    size_t reads = 0;
    for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig"))
        reads += call.args[2] == TESRA_CFG_LIGHTING;
    EXPECT_EQ(reads, 2u) << "read both times";
    EXPECT_EQ(poll.count(), 1) << "vendor 0 keeps polling";
    ASSERT_TRUE(waitFor([&] { return page->settingsPanel()->isPolling(); }));
    page->onBindDeviceChannel(5, 1);
    EXPECT_TRUE(page->settingsPanel()->isPolling()) << "the same device re-reads without a stop";

    page->onBindDeviceChannel(6, -1);
    EXPECT_EQ(poll.count(), 1) << "a device node never stops the poll";
    // With a channel of the vendor 10 device, unlike with its device node, the poll is stopped.
    page->onBindDeviceChannel(6, 2);
    ASSERT_EQ(poll.count(), 2);
    EXPECT_FALSE(poll.last().at(0).toBool());
    EXPECT_FALSE(page->settingsPanel()->isPolling());

    poll.clear();
    page->hide();
    page->show();
    // Hiding sends false, then showing sends true twice, whereas the first show, with no device
    // bound, sent it once.
    ASSERT_EQ(poll.count(), 3);
    EXPECT_FALSE(poll.at(0).at(0).toBool());
    EXPECT_TRUE(poll.at(1).at(0).toBool());
    EXPECT_TRUE(poll.at(2).at(0).toBool());
    EXPECT_TRUE(page->settingsPanel()->isPolling());
    page->hide();
    EXPECT_FALSE(page->settingsPanel()->isPolling());
}

TEST_F(BallastSetTest, AReadUnansweredWhenThePanelGoesIsFreedOnItsAnswer)
{
    panel = std::make_unique<CBallastSetWidget>();
    panel->deviceChanged(5, -1);
    const ExportCall read = only("Tesra_Client_GetDeviceConfig");
    // The address is kept because the panel that made the request is about to be destroyed.
    char *request = reinterpret_cast<char *>(intptr_t(read.args[3]));
    panel.reset();

    // The library may still write into the request: it stays alive, held by
    // the facade, until its answer.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The pending request lives in a book that is a child of the facade, so it does not go with
    // the panel.
    ASSERT_EQ(facade->findChildren<CLiveRequestBook *>().size(), 1);
    const Tesra_EBM_CfgAll answer = deviceRecord();
    // Plays the library's late write: the buffer must still be valid although the panel is gone.
    std::memcpy(request, &answer, sizeof answer);
    // The answer carries the request's own address, which ties it to the pending entry.
    Q_EMIT facade->deviceConfigUpdated(5, -1, TESRA_CFG_LIGHTING, request, int(sizeof answer), 1);
    // The book is deleted through deleteLater(), and outside a running event loop such deletions
    // have to be delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(facade->findChildren<CLiveRequestBook *>().isEmpty());
}
