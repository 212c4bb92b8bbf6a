// Alarm-linked recording timers on injected ticks.
#include "OperationsTestSupport.h"
#include "core/CAlarmRecord.h"
#include "core/CAlarmRecordHandle.h"

#include <QTimerEvent>

namespace {

using Args = std::vector<long long>;

// The library's calls are recorded instead of carried out, and the timers are driven by hand, so
// no test waits for real seconds.
class AlarmRecordTest : public OperationsTest
{
protected:
    void TearDown() override
    {
        // The handle is a singleton holding the timers. It is ended after each test, so no busy
        // timer or used key carries over to the next one.
        CAlarmRecordHandle::UnInstance();
        OperationsTest::TearDown();
    }

    static void enableRecording(int device, int channel, int alarmType, int seconds)
    {
        Tesra_AlarmSettingsInfo settings;
        std::memset(&settings, 0, sizeof settings);
        settings.DevID = device;
        settings.Channel = channel;
        // Only this alarm type is filled in. The other types stay zero and so have recording
        // disabled.
        settings.Setting[alarmType].Type = alarmType;
        settings.Setting[alarmType].RecordEnable = 1;
        settings.Setting[alarmType].RecordTime = seconds;
        CExportRecorder::SetAlarmSettings(settings);
    }

    static Tesra_LogInfo alarm(int device, int channel, int alarmType)
    {
        Tesra_LogInfo record;
        std::memset(&record, 0, sizeof record);
        record.LogType = 1;
        record.SubType = alarmType;
        record.DeviceID = device;
        record.Channel = channel;
        return record;
    }

    static void tick(CAlarmRecord *timer, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The event carries the id the timer holds at that moment and is delivered
            // synchronously, so each round counts as one elapsed interval.
            QTimerEvent event(timer->timerId());
            QCoreApplication::sendEvent(timer, &event);
        }
    }

    // The instance is fetched while the fixture is constructed, which is before SetUp() runs.
    CAlarmRecordHandle *handle = CAlarmRecordHandle::Instance();
};

} // namespace

TEST_F(AlarmRecordTest, OnlyRecordingTypesWithRecordingEnabledStartARecording)
{
    Tesra_AlarmSettingsInfo settings;
    std::memset(&settings, 0, sizeof settings);
    settings.DevID = 2;
    // Recording is enabled for every type, so when types 0, 4, 5, 6 and 10 start nothing, the type
    // itself is the reason and not the settings. Type 8 with the same settings does start.
    for (int type = 0; type < TESRA_ALARM_TYPE_COUNT; ++type) {
        settings.Setting[type].RecordEnable = 1;
        settings.Setting[type].RecordTime = 20;
    }
    CExportRecorder::SetAlarmSettings(settings);
    for (int type : { 0, 4, 5, 6, 10 })
        handle->onAlarmInfo(alarm(2, 0, type));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDevAlarmRecord"), 0u);
    // Default settings record nothing.
    handle->onAlarmInfo(alarm(3, 0, 2));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDevAlarmRecord"), 0u);
    EXPECT_TRUE(handle->keys().isEmpty());

    handle->onAlarmInfo(alarm(2, 0, 8));
    const Args args = only("Tesra_Client_StartDevAlarmRecord").args;
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], 2);
    EXPECT_EQ(args[2], 8);
    // The last argument is the number of the timer in use; the first timer made gets 394.
    EXPECT_EQ(args[5], 394);
}

TEST_F(AlarmRecordTest, TheStopFollowsRecordTimePlusOneTicksAndIsNotExtended)
{
    enableRecording(2, 1, 2, 20);
    handle->onAlarmInfo(alarm(2, 1, 2));
    CAlarmRecord *timer = handle->timer(QStringLiteral("2:1"));
    ASSERT_NE(timer, nullptr);
    tick(timer, 10);
    // A second alarm of the channel while it records changes nothing.
    handle->onAlarmInfo(alarm(2, 1, 2));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDevAlarmRecord"), 1u);
    // A record time of 20 needs 21 ticks. These bring the count to 20 without a stop and the next
    // one stops. Had the second alarm restarted the count, the stop would come only at tick 31.
    tick(timer, 10);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopDevAlarmRecord"), 0u);
    tick(timer);
    EXPECT_EQ(only("Tesra_Client_StopDevAlarmRecord").args, (Args { 2, 1, 2, 394 }));
    EXPECT_TRUE(timer->isIdle());
}

TEST_F(AlarmRecordTest, AReusedIdleTimerTakesItsNewChannelsKey)
{
    enableRecording(2, 0, 1, 1);
    enableRecording(2, 1, 1, 1);
    enableRecording(5, 3, 9, 4);
    handle->onAlarmInfo(alarm(2, 0, 1));
    handle->onAlarmInfo(alarm(2, 1, 1));
    EXPECT_EQ(handle->timer(QStringLiteral("2:1"))->extra(), 395);
    // A record time of 1 ends after two ticks. Timer 394 is idle now, while 395 still records for
    // 2:1.
    tick(handle->timer(QStringLiteral("2:0")), 2);
    ASSERT_TRUE(handle->timer(QStringLiteral("2:0"))->isIdle());

    handle->onAlarmInfo(alarm(5, 3, 9));
    // The idle timer is listed under its new key only; 2:0 is gone until that channel has another
    // alarm.
    EXPECT_EQ(handle->keys(), (QStringList { QStringLiteral("2:1"), QStringLiteral("5:3") }));
    CAlarmRecord *reused = handle->timer(QStringLiteral("5:3"));
    EXPECT_EQ(reused->extra(), 394);
    EXPECT_EQ(reused->seconds(), 4);
    EXPECT_FALSE(reused->isIdle());
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_StartDevAlarmRecord").back().args[5], 394);

    // Its old channel gets a timer of its own instead of finding this one busy.
    handle->onAlarmInfo(alarm(2, 0, 1));
    ASSERT_NE(handle->timer(QStringLiteral("2:0")), nullptr);
    // Timers 394 and 395 are both busy, so a third one is made with 396. The starts are then 2:0,
    // 2:1, 5:3 and 2:0 again, four in all.
    EXPECT_EQ(handle->timer(QStringLiteral("2:0"))->extra(), 396);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartDevAlarmRecord"), 4u);
}

TEST_F(AlarmRecordTest, TimersPastTheAlarmRecordWindowsAreRefused)
{
    // The loop runs one channel past the limit, and no timer has ticked, so none is idle for
    // reuse. The last accepted start carries 431, which is 394 + 37, the 38th number.
    for (int c = 0; c <= CAlarmRecordHandle::kTimerLimit; ++c) {
        enableRecording(1, c, 2, 20);
        handle->onAlarmInfo(alarm(1, c, 2));
    }
    EXPECT_EQ(handle->keys().size(), CAlarmRecordHandle::kTimerLimit);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_StartDevAlarmRecord").back().args[5], 431);
}
