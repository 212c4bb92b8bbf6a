// The alarm list and the view-project models.
#include "ModelTestSupport.h"

#include <QSignalSpy>

namespace {

// Every record carries the same time, so one expected time text fits all rows. The state travels
// in Extra while State stays at -1, so texts that differ between two records of one type can only
// come from Extra.
Tesra_LogInfo alarm(int type, int state, int deviceId = 1, int channel = 0)
{
    Tesra_LogInfo log {};
    log.LogType = 1;
    log.SubType = type;
    log.Year = 2026;
    log.Month = 3;
    log.Day = 4;
    log.Hour = 5;
    log.Minute = 6;
    log.Second = 7;
    log.DeviceID = deviceId;
    log.Channel = channel;
    log.State = -1;
    log.Extra = state;
    return log;
}

class AlarmListModelTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        device(1, "Gate", 0, 0, 4, 0);
        counts = std::make_unique<QSignalSpy>(manager, &CModelManager::updateUnprocessedAlarmNum);
    }

    // The first number is the count of rows, the second the count of unprocessed ones. At least
    // one signal must have arrived before this is called, because last() needs a non-empty list.
    QList<int> lastCounts() const
    {
        const QList<QVariant> last = counts->last();
        return { last.at(0).toInt(), last.at(1).toInt() };
    }

    std::unique_ptr<QSignalSpy> counts;
};

} // namespace

TEST_F(AlarmListModelTest, RowsShowTypeStateTimeDeviceAndChannel)
{
    // The order matters: case n must land in row n. Channels are stored from zero and shown from
    // one, so 3 reads "4", and -1 reads as nothing. The meaning of a state depends on the type: 1
    // is "Happen" for the external input but "Stop" for video loss. The odd blanks belong to the
    // expected texts.
    const struct
    {
        Tesra_LogInfo log;
        const char *type;
        const char *device;
        const char *channel;
    } cases[] = {
        { alarm(1, 1), "External Happen", "Gate", "1" }, { alarm(1, 0), "External Stop", "Gate", "1" },
        { alarm(2, 0), "Motion Detect Happen ", "Gate", "1" }, { alarm(0, 1, 1, 3), "Video Loss Stop", "Gate", "4" },
        { alarm(5, 3), "Disk  Full Happen", "Gate", "1" }, { alarm(10, 0, 0, -1), " Happen ", "", "" },
        { alarm(9, 2, 42), "Face Detect Stop", "", "1" }, // a device the library does not know
    };
    int r = 0;
    for (const auto &c : cases) {
        // No event loop runs between this signal and the checks, so the row and its counts must be
        // complete when the emit returns.
        Q_EMIT facade->alarmInfo(c.log);
        ASSERT_EQ(m(8)->rowCount(), r + 1) << c.type;
        EXPECT_EQ(cell(8, r, 0), QString::number(r + 1));
        EXPECT_EQ(cell(8, r, 1), "Unprocessed");
        EXPECT_EQ(cell(8, r, 2), c.type);
        EXPECT_EQ(cell(8, r, 3), "2026-03-04 05:06:07");
        EXPECT_EQ(cell(8, r, 4), c.device);
        EXPECT_EQ(cell(8, r, 5), c.channel);
        QStandardItem *status = m(8)->item(r, 1);
        EXPECT_FALSE(status->isEditable());
        // A new alarm is unprocessed, so role 33 is false. Role 37 keeps the alarm type as a
        // number beside the translated text.
        EXPECT_EQ(status->data(33).toBool(), false);
        EXPECT_EQ(status->data(37).toInt(), c.log.SubType);
        EXPECT_EQ(status->background().color(), QColor(255, 0, 0));
        EXPECT_EQ(lastCounts(), QList<int>({ r + 1, r + 1 }));
        ++r;
    }
    // Out of range, and an external input in a state it has no text for.
    for (const Tesra_LogInfo &dropped :
        { alarm(11, 0), alarm(-1, 0), alarm(2, 4), alarm(2, -1), alarm(1, 2), alarm(1, 3) })
        Q_EMIT facade->alarmInfo(dropped);
    // Seven cases were accepted, and the six dropped records leave the count at 7.
    EXPECT_EQ(m(8)->rowCount(), r);
}

TEST_F(AlarmListModelTest, AFullListStartsAgain)
{
    CMainIni::setMaxAlarmInfoNum(3);
    for (int i = 0; i < 3; ++i)
        Q_EMIT facade->alarmInfo(alarm(2, 0));
    // The fourth alarm has another type than the three before it. The single remaining row reads
    // "Video Loss", which proves that the list was emptied first and then took the new alarm,
    // instead of dropping just its oldest row.
    Q_EMIT facade->alarmInfo(alarm(0, 0));
    ASSERT_EQ(m(8)->rowCount(), 1);
    EXPECT_EQ(cell(8, 0, 0), "1");
    EXPECT_EQ(cell(8, 0, 2), "Video Loss Happen ");
    EXPECT_EQ(lastCounts(), QList<int>({ 1, 1 }));
}

TEST_F(AlarmListModelTest, ProcessingStateAndTheUnprocessedCount)
{
    Q_EMIT facade->alarmInfo(alarm(1, 1, 1, 0)); // external input, channel 0
    Q_EMIT facade->alarmInfo(alarm(2, 0, 1, 0)); // motion on the same channel
    Q_EMIT facade->alarmInfo(alarm(1, 1, 1, 2)); // external input, another channel
    Q_EMIT facade->alarmInfo(alarm(1, 0, 1, 0));

    // Device 1 with channel 0 matches rows 0 and 3, although one is a "Happen" and the other a
    // "Stop". Two of the four rows stay unprocessed, hence the counts 4 and 2 below.
    manager->setAlarmProcessed(1, 0);
    EXPECT_EQ(cell(8, 0, 1), "Processed");
    EXPECT_EQ(cell(8, 1, 1), "Unprocessed"); // motion is left alone
    EXPECT_EQ(cell(8, 2, 1), "Unprocessed");
    EXPECT_EQ(cell(8, 3, 1), "Processed");
    EXPECT_EQ(m(8)->item(0, 1)->background().color(), QColor(219, 221, 225));
    EXPECT_EQ(m(8)->item(0, 1)->foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(lastCounts(), QList<int>({ 4, 2 }));

    // Processed again: the count stays.
    manager->onProcessSatusChanged(0, true);
    EXPECT_EQ(lastCounts(), QList<int>({ 4, 2 }));
    // Taking the mark back raises the unprocessed count from 2 to 3, so the count moves only when
    // a row really changes its state.
    manager->onProcessSatusChanged(0, false);
    EXPECT_EQ(cell(8, 0, 1), "Unprocessed");
    EXPECT_EQ(lastCounts(), QList<int>({ 4, 3 }));
    // A row that does not exist changes nothing but reports the counts.
    const int before = counts->count();
    manager->onProcessSatusChanged(9, true);
    EXPECT_EQ(counts->count(), before + 1);
    EXPECT_EQ(lastCounts(), QList<int>({ 4, 3 }));

    // Row -1 stands for the whole list: the three rows still open are settled at once and the
    // total stays 4.
    manager->onProcessSatusChanged(-1, true);
    EXPECT_EQ(lastCounts(), QList<int>({ 4, 0 }));
    EXPECT_EQ(manager->unprocessedAlarmCount(), 0);
    manager->onClearList();
    EXPECT_EQ(m(8)->rowCount(), 0);
    EXPECT_EQ(lastCounts(), QList<int>({ 0, 0 }));
}

TEST_F(AlarmListModelTest, ViewProjectsAreListed)
{
    Q_EMIT facade->viewProjectAdded(4, QStringLiteral("Night"));
    Q_EMIT facade->viewProjectAdded(4, QStringLiteral("Night"));
    ASSERT_EQ(m(7)->rowCount(), 2); // no check for duplicates
    QStandardItem *item = m(7)->item(0);
    EXPECT_EQ(item->text(), "Night");
    EXPECT_EQ(item->toolTip(), "Night");
    EXPECT_EQ(item->data(33).toInt(), 4);
    EXPECT_FALSE(item->isEditable());
    EXPECT_TRUE(shows(item, "/icons/View.png"));
}
