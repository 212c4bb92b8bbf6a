// The ONVIF adapter's alarms in the maker's alarm record: the client alarm
// type of each kind, the start and end as hosts read them, the channel, and
// the message's UTC time in the PC's local time.
#include "Pelvane.h"
#include "Ravok.h"
#include "TesraLink.h"
#include "adapters/OnvifHelpers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

Pelvane_AlarmInfo OnvifAlarm(int event, int status, int channel, const char *topic)
{
    Pelvane_AlarmInfo alarm;
    memset(&alarm, 0, sizeof(alarm));
    alarm.Event = event;
    alarm.Status = status;
    alarm.Channel = channel;
    alarm.Year = 2024;
    alarm.Month = 3;
    alarm.Day = 1;
    alarm.Hour = 23;
    alarm.Minute = 30;
    alarm.Second = 15;
    strncpy(alarm.Topic, topic, sizeof(alarm.Topic) - 1);
    return alarm;
}

// Puts the process in a fixed zone for one test and back afterwards.
struct ZoneGuard
{
    QByteArray previous;
    bool had;
    explicit ZoneGuard(const char *zone)
        : previous(qgetenv("TZ"))
        , had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
};

} // namespace

TEST(OnvifAlarmRecord, EachKindReachesTheMakersRecordWithItsStartOrEnd)
{
    struct Case
    {
        int event, status, channel;
        int type, reported, recordChannel;
    } cases[] = {
        { 1, 1, 1, TESRA_ALARM_MOTION, 0, 1 },
        { 1, 0, 1, TESRA_ALARM_MOTION, 1, 1 },
        { 2, 1, -1, TESRA_ALARM_EXTERNAL_INPUT, 1, 0 }, // an input names no video source
        { 2, 0, -1, TESRA_ALARM_EXTERNAL_INPUT, 0, 0 },
        { 2, 1, 2, TESRA_ALARM_EXTERNAL_INPUT, 1, 2 }, // the third input
        { 3, 1, 2, TESRA_ALARM_BLIND, 0, 2 },
        { 3, 0, 2, TESRA_ALARM_BLIND, 1, 2 },
        { 0, 1, 0, 12, 0, 0 },
        { 0, 0, -1, 12, 1, 0 },
    };
    for (const Case &c : cases) {
        const Pelvane_AlarmInfo alarm = OnvifAlarm(c.event, c.status, c.channel, "VideoSource/MotionAlarm");
        Ravok_AlarmInfo record;
        memset(&record, 0x5a, sizeof(record));
        onvifAlarmRecord(alarm, &record);
        EXPECT_EQ(onvifAlarmType(c.event), c.type) << c.event;
        EXPECT_EQ(record.Event, c.event);
        EXPECT_EQ(record.Status, c.reported) << "event " << c.event << " status " << c.status;
        EXPECT_EQ(record.Channel, c.recordChannel) << c.event;
        EXPECT_EQ(record.Serial, 0);
        EXPECT_STREQ(record.Text, "VideoSource/MotionAlarm");
    }
}

TEST(OnvifAlarmRecord, TheMessagesUtcTimeIsThePcsLocalTime)
{
    const ZoneGuard zone("CST-8"); // UTC+8
    Ravok_AlarmInfo record;
    onvifAlarmRecord(OnvifAlarm(1, 1, 0, "VideoSource/MotionAlarm"), &record);
    // 23:30:15 UTC on Friday 1 March is 07:30:15 on Saturday 2 March at UTC+8.
    EXPECT_EQ(record.Year, 2024);
    EXPECT_EQ(record.Month, 3);
    EXPECT_EQ(record.Day, 2);
    EXPECT_EQ(record.WeekDay, 6);
    EXPECT_EQ(record.Hour, 7);
    EXPECT_EQ(record.Minute, 30);
    EXPECT_EQ(record.Second, 15);

    // A message without a time takes the PC's clock.
    Pelvane_AlarmInfo timeless = OnvifAlarm(1, 1, 0, "");
    timeless.Year = timeless.Month = timeless.Day = 0;
    onvifAlarmRecord(timeless, &record);
    const QDateTime local(
        QDate(record.Year, record.Month, record.Day), QTime(record.Hour, record.Minute, record.Second), Qt::LocalTime);
    ASSERT_TRUE(local.isValid());
    EXPECT_LE(std::abs(local.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch()), 60);
    EXPECT_STREQ(record.Text, "");

    // A topic that fills its field is cut to the record's text, terminated.
    Pelvane_AlarmInfo longTopic = OnvifAlarm(0, 1, 0, "");
    memset(longTopic.Topic, 'a', sizeof(longTopic.Topic));
    onvifAlarmRecord(longTopic, &record);
    EXPECT_EQ(strlen(record.Text), sizeof(record.Text) - 1);
}
