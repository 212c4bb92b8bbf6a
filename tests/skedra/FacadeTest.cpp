// Skedra's facade: alarms become alarm recordings by the shared alarm-start
// rule and only for a user with the record right, windows closed by a device
// drop reopen once when it returns, and the toasts it shows.
#include "SkedraTestSupport.h"

#include "core/CMainIni.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstring>
#include <vector>

namespace {

// Call it between raise() and the expectations that depend on the event. The second pass picks up
// what the handlers of the first may have posted.
void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(SkedraTest, InitialisesAndShutsTheLibraryDownAsTheScheduleClient)
{
    const std::vector<ExportCall> init = CExportRecorder::CallsOf("Tesra_Client_Init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args, std::vector<long long>({ 1 }));
    CGlobalLogic::UnInstance();
    facade = nullptr;
    // No pump() comes before this check, so the library must already be shut down when UnInstance
    // returns.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_UnInit"), 1u);
}

TEST_F(SkedraTest, AlarmsStartAndStopRecordingByTheSharedRule)
{
    struct Case
    {
        int type;
        int status;
        // False only for the status that ends the type. For type 2 that is 1, so 0, -1 and 2 all
        // start; for type 1 it is 0, so 1 starts.
        bool starts;
    };
    // External inputs (type 1) end with 0; every other type ends with 1.
    // Types Vistrel drops (7, 12) record alike.
    const Case cases[] = { { 2, 0, true }, { 7, 0, true }, { 12, 0, true }, { 2, 1, false }, { 7, 1, false },
        { 1, 0, false }, { 1, 1, true }, { 2, -1, true }, { 2, 2, true } };
    for (const Case &c : cases) {
        // Drops the calls of the case before, so that the sizes checked below count this case
        // alone.
        CExportRecorder::ClearCalls();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // The event's time lies 100 s before the bracket of before and after, so a begin copied
        // from the event would fail the check against before.
        raise(8, c.type, 4, 3, before - 100, c.status);
        pump();
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const auto starts = CExportRecorder::CallsOf("Tesra_Client_StartAlarmRecord");
        const auto stops = CExportRecorder::CallsOf("Tesra_Client_StopAlarmRecord");
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status);
        if (c.starts) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_TRUE(stops.empty());
            const std::vector<long long> &a = starts[0].args;
            EXPECT_EQ(a[0], 4);
            EXPECT_EQ(a[1], 3);
            EXPECT_EQ(a[2], c.type);
            // Begin and end come from the moment of handling, not the event's time.
            EXPECT_GE(a[3], before);
            EXPECT_LE(a[3], after);
            // With no pre-record time set, the recording spans 15 s from its begin.
            EXPECT_EQ(a[4], a[3] + 15);
        } else {
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_TRUE(starts.empty());
            // A stop names the same device, channel and type as the start, with 0 in place of
            // begin and end.
            EXPECT_EQ(stops[0].args, std::vector<long long>({ 4, 3, c.type, 0, 0 }));
        }
    }
}

// A stop of all recording is final: alarms that come while Skedra ends start
// no recording.
TEST_F(SkedraTest, AfterTheStopOfAllRecordingAlarmsStartNothing)
{
    facade->stopAllRecord();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopAllRecord"), 1u);
    // Type 2 with status 0 is a start by the shared rule, so only the stop before it can keep the
    // recording from being made.
    raise(8, 2, 4, 3, 0, 0);
    pump();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartAlarmRecord"), 0u);
}

// The library's word on the room of the recording disks reaches the dialog:
// state 1 no room, 0 room again.
TEST_F(SkedraTest, TheRoomOfTheRecordingDisksIsPassedOn)
{
    std::vector<bool> told;
    // Without a receiver object the lambda runs directly within the emit, so told holds the values
    // in the order they were signalled.
    QObject::connect(facade, &CGlobalLogic::recordDiskRoom, [&](bool room) { told.push_back(room); });
    // The state is turned round on its way: 1 arrives as false, 0 as true.
    raise(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 1);
    raise(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 0);
    pump();
    EXPECT_EQ(told, std::vector<bool>({ false, true }));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SkedraTest, PreRecordTimeMovesTheBeginBackAndRepeatsAreNotMerged)
{
    CMainIni::setPreRecordTime(10);
    raise(8, 2, 1, 0, 0, 0);
    // The same alarm again before any pump(): both must lead to their own start call.
    raise(8, 2, 1, 0, 0, 0);
    pump();
    // The setting is shared by the whole process, so it is put back before the first ASSERT can
    // leave the test; a leftover 10 would break the 15 s expected elsewhere.
    CMainIni::setPreRecordTime(0);
    const auto starts = CExportRecorder::CallsOf("Tesra_Client_StartAlarmRecord");
    ASSERT_EQ(starts.size(), 2u);
    // The begin moves back by 10 s while the end stays 15 s after the handling: 10 + 15 = 25.
    EXPECT_EQ(starts[0].args[4] - starts[0].args[3], 25);
}

TEST_F(SkedraTest, AUserWithoutTheRecordRightRecordsNoAlarm)
{
    CExportRecorder::SetResult("Tesra_Client_GetUserPower", 0);
    raise(8, 2, 1, 0, 0, 0);
    // Status 1 ends type 2, so the missing right must hold back the stop as well as the start.
    raise(8, 2, 1, 0, 0, 1);
    pump();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartAlarmRecord"), 0u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopAlarmRecord"), 0u);
    const auto power = CExportRecorder::CallsOf("Tesra_Client_GetUserPower");
    ASSERT_FALSE(power.empty());
    EXPECT_EQ(power[0].args, std::vector<long long>({ 9 }));
}

TEST_F(SkedraTest, AWindowClosedByADropReopensOnceWhenTheDeviceReturns)
{
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = 6;
    device.AnalogChan = 4;
    CExportRecorder::AddDevice(device);

    raise(2, 3, 6, 2, 11, 0, 0, 1);
    pump();
    const auto stops = CExportRecorder::CallsOf("Tesra_Client_StopPreviewByWnd");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].args, std::vector<long long>({ 11, 0 }));

    raise(1, 3, 6, 0, 1);
    pump();
    // The first return has used up the entry, so this second one must find nothing to reopen.
    raise(1, 3, 6, 0, 1);
    pump();
    const auto previews = CExportRecorder::CallsOf("Tesra_Client_StartPreview");
    ASSERT_EQ(previews.size(), 1u);
    // The return event names only device 6; window 11 and channel 2 have to come from what was
    // kept at the drop.
    EXPECT_EQ(previews[0].args, std::vector<long long>({ 6, 11, 2, 1, 0 }));

    // A window that already plays again is left alone, and the entry is gone.
    raise(2, 3, 6, 2, 11, 0, 0, 1);
    pump();
    // Set after the drop and before the return, so the entry exists while window 11 already plays.
    CExportRecorder::SetPlaying(11, true, 6, 2);
    raise(1, 3, 6, 0, 1);
    pump();
    // The calls were not cleared, so the 1 is the preview from the first half.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartPreview"), 1u);
    EXPECT_TRUE(CGlobalData::Instance()->reconnectWindows().isEmpty());
}

TEST_F(SkedraTest, ToastsOfRebootResultsTextsAndFailedPictures)
{
    // The text travels as an address inside an integer and is read when the event is handled, so
    // it must outlive the raise().
    static const char text[] = "Disk is full";
    raise(1, 7, 1, 0, 1);
    raise(1, 7, 1, 0, -10);
    raise(1, 7, 1, 0, -7);
    raise(7, 1, 0, 0, 0, reinterpret_cast<intptr_t>(text));
    static const char disk[] = "/mnt/records";
    static const char what[] = "the recordings being made need more than the disk holds beyond its reserve";
    raise(TESRA_EVENT_TEXT, TESRA_TEXT_RECORD_DISK_UNFREED, 0, 0, 0, reinterpret_cast<intptr_t>(disk),
        reinterpret_cast<intptr_t>(what));
    raise(3, 2, 1, 0, 0, 0);
    // Events Skedra ignores: the filing of recordings found on disk among them.
    raise(2, 4, 1, 0);
    raise(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILING, 0, 0, 1, 0);
    raise(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILING, 0, 0, 0, 4);
    raise(3, 26, 1, 0, 0, reinterpret_cast<intptr_t>(text));
    pump();
    // Comparing the whole list checks the order too, and a toast from an ignored event would make
    // it fail.
    EXPECT_EQ(toasts,
        QStringList({ QStringLiteral("Reboot device success"), QStringLiteral("Reboot error,Unknown Error"),
            QStringLiteral("Reboot error,Invalid Password"), QStringLiteral("Disk is full"),
            QStringLiteral("Recording disk /mnt/records has no room the overwrite can free: the recordings being "
                           "made need more than the disk holds beyond its reserve. Nothing is recorded there until "
                           "room is made"),
            QStringLiteral("Capture Failed!") }));
    EXPECT_EQ(CGlobalLogic::errorText(-100), QStringLiteral("Success,Take effect affter reboot device"));
    // A code without its own text falls back to this one, as -10 does in the reboot toast above.
    EXPECT_EQ(CGlobalLogic::errorText(-41), QStringLiteral("Unknown Error"));
}
