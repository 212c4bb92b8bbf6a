// The facade's own reactions to its signals: log rows, alarm sounds, toasts,
// the removal of a converted file, and the talk state.
#include "CSignalRecorder.h"
#include "CTestStreams.h"
#include "FacadeTestSupport.h"
#include "core/AlarmStart.h"
#include "core/RecordText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <cstring>

namespace {

// Drives a facade with raised callback events and direct slot calls, then checks what it leaves
// behind in the fixture's store, sound list and toasts, and in a signal recorder. Events raised
// here run the facade's reaction before raise() returns, so a check can follow its trigger
// directly; only the test of the delayed file removal pumps the event loop itself. Reading through
// take() or takeToasts() also empties what was read, so each such check sees just what came since
// the last one, and the order of triggers and reads matters.
const int kReactionDev = 5;
// The expected signal text "realPlayStarted(5,1,1)" spells both constants out, so a new value here
// needs a change there too.
const int kReactionCh = 1;

// Adds alarm shortcuts to the shared fixture, which supplies facade, store, sounds, home and
// raise().
class GlobalLogicReactionTest : public FacadeTest
{
protected:
    // An alarm as the callback raises it, on this (the GUI) thread, so the
    // facade's reaction runs before this returns.
    void alarm(int type, int status) { raise(8, type, kReactionDev, kReactionCh, 1709280000, status); }

    // Empties the whole store and keeps the rows of LogType 1. Rows of other types are lost with
    // the call, so a test that needs both kinds must use store->take() instead.
    QList<Tesra_LogInfo> alarmRows()
    {
        QList<Tesra_LogInfo> rows;
        for (const Tesra_LogInfo &row : store->take()) {
            if (row.LogType == 1)
                rows.append(row);
        }
        return rows;
    }
};

} // namespace

TEST(AlarmStartRule, ExternalInputsEndAtZeroEveryOtherTypeAtOne)
{
    // The range runs past the alarm types raised in this file, so a type without special handling
    // is held to the common rule as well.
    for (int type = 0; type <= 10; ++type) {
        SCOPED_TRACE(type);
        // Type 1 has the reverse polarity: status 0 ends it, while for the other types 0 is the
        // start and 1 the end.
        if (type == 1) {
            EXPECT_FALSE(isAlarmStart(type, 0));
            EXPECT_TRUE(isAlarmStart(type, 1));
            // Status 2 counts as a start in both branches, so the rule is "anything but the ending
            // value", not a test for one starting value.
            EXPECT_TRUE(isAlarmStart(type, 2));
        } else {
            EXPECT_TRUE(isAlarmStart(type, 0));
            EXPECT_FALSE(isAlarmStart(type, 1));
            EXPECT_TRUE(isAlarmStart(type, 2));
        }
    }
}

TEST_F(GlobalLogicReactionTest, OneFacadeForTheProgram)
{
    EXPECT_EQ(CGlobalLogic::Instance(), facade);
    CGlobalLogic::UnInstance();
    CGlobalLogic::UnInstance(); // nothing left to release
    // The earlier pointer was given up with UnInstance(), so the fixture's member has to be set to
    // the new instance before anything uses it again.
    facade = CGlobalLogic::Instance();
    EXPECT_NE(facade, nullptr);
}

TEST_F(GlobalLogicReactionTest, AlarmsAreLoggedAndSoundByTheStatusRule)
{
    // The folder is given with its trailing slash because the file name is joined directly to it,
    // as the path expected for outAlarm.wav shows.
    CGlobalData::Instance()->setSoundPath(home.FilePath(QStringLiteral("sound/English/")));
    // Each alarm kind has two switches, one for the alarm and one for its sound. Both are on here,
    // so silence below can come only from the status rule.
    CMainIni::setIOAlarm(true);
    CMainIni::setSoundIOAlarm(true);
    CMainIni::setVideoLoss(true);
    CMainIni::setSoundVL(true);

    alarm(1, 0); // an external input ends: logged, silent
    // This read takes the first row out of the store, which is why the final count is five
    // although six alarms are raised.
    EXPECT_EQ(alarmRows().size(), 1);
    EXPECT_EQ(sounds.totalPlays(), 0);
    alarm(1, 1); // starts: sounds
    // The ended input made no player at all, so the first entry belongs to this start.
    ASSERT_EQ(sounds.sounds().size(), 1);
    EXPECT_EQ(sounds.sounds().at(0)->path, home.FilePath(QStringLiteral("sound/English/outAlarm.wav")));
    EXPECT_EQ(sounds.sounds().at(0)->plays, 1);

    alarm(0, 1); // video loss ends: logged, silent
    EXPECT_EQ(sounds.byFile(QStringLiteral("lost.wav")), nullptr);
    alarm(0, 0); // starts: sounds
    auto lost = sounds.byFile(QStringLiteral("lost.wav"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->plays, 1);
    // A second one while the sound plays neither restarts it nor makes a player.
    alarm(0, 0);
    EXPECT_EQ(lost->plays, 1);
    // One player per sound file: outAlarm.wav and lost.wav, however often the alarm repeats.
    EXPECT_EQ(sounds.sounds().size(), 2);
    // Once it has ended, the next alarm plays it again.
    sounds.finishAll();
    alarm(0, 0);
    EXPECT_EQ(lost->plays, 2);

    // Five alarms followed the first read: the input start, the video loss end and three video
    // loss starts. Index 1 is therefore the alarm(0, 1) call.
    const QList<Tesra_LogInfo> rows = alarmRows();
    ASSERT_EQ(rows.size(), 5);
    const Tesra_LogInfo &row = rows.at(1); // the end of the video loss
    EXPECT_EQ(row.SubType, 0);
    EXPECT_EQ(row.DeviceID, kReactionDev);
    EXPECT_EQ(row.Channel, kReactionCh);
    EXPECT_EQ(row.State, -1);
    // The raised status, 1, is found in Extra, while State holds -1.
    EXPECT_EQ(row.Extra, 1);
    // DeviceName carries the logged-in user's name rather than a device's; the test on the
    // operator's name changes it through setLoginUserName().
    EXPECT_EQ(RecordText::text(row.DeviceName, sizeof row.DeviceName), QStringLiteral("admin"));
}

// Both motion switches are on and status 0 is a start for type 2, so the missing row comes from
// the type itself and not from a setting.
TEST_F(GlobalLogicReactionTest, MotionSoundsButIsNeverLogged)
{
    CMainIni::setMotionDetect(true);
    CMainIni::setSoundMD(true);
    alarm(2, 0);
    EXPECT_TRUE(alarmRows().isEmpty());
    ASSERT_NE(sounds.byFile(QStringLiteral("motion.wav")), nullptr);
    EXPECT_EQ(sounds.byFile(QStringLiteral("motion.wav"))->plays, 1);
}

TEST_F(GlobalLogicReactionTest, TypesWithoutSoundOrSwitchedOffStaySilent)
{
    // With the alarm switch on and the sound switch off, the row is still written: the sound
    // switch governs the player alone.
    CMainIni::setVideoLoss(true); // sound switch SoundVL stays off
    alarm(0, 0);
    EXPECT_EQ(alarmRows().size(), 1);
    // Blur has no switch and no sound; the facade's slot still logs what it is given.
    Tesra_LogInfo blur;
    // Clears the fields the test does not set, so the slot never reads indeterminate values.
    std::memset(&blur, 0, sizeof blur);
    blur.LogType = 1;
    blur.SubType = 7;
    facade->onAlarmInfo(blur);
    // Covers both alarms above: neither the switched-off sound nor the type without one may even
    // create a player.
    EXPECT_TRUE(sounds.sounds().isEmpty());
}

TEST_F(GlobalLogicReactionTest, ReleasingTheFacadeStopsAPlayingSound)
{
    CMainIni::setVideoLoss(true);
    CMainIni::setSoundVL(true);
    alarm(0, 0);
    // The handle is read again after the facade is released, so the fixture's sound record must
    // outlive the facade.
    auto lost = sounds.byFile(QStringLiteral("lost.wav"));
    ASSERT_NE(lost, nullptr);
    ASSERT_TRUE(lost->playing);
    CGlobalLogic::UnInstance();
    EXPECT_EQ(lost->stops, 1);
    EXPECT_FALSE(lost->playing);
}

TEST_F(GlobalLogicReactionTest, ResultToasts)
{
    // Each case calls one slot directly and names the single toast it should give. Failures append
    // the text of the code after a comma: -3 gives "Offline", while -9 has no text of its own and
    // shows its number. For PTZ results the first argument picks the wording: 17 adds a point, 18
    // deletes one, 30 deletes a tour, and 19 stays silent even on failure.
    const struct
    {
        const char *what;
        std::function<void()> call;
        QString toast; // empty: none
    } cases[] = {
        { "reboot failed", [this] { facade->onNotifyRebootResult(kReactionDev, 0); }, "Reboot error,Unknown Error" },
        { "reboot done", [this] { facade->onNotifyRebootResult(kReactionDev, 1); }, "Reboot device success" },
        { "log clear failed", [this] { facade->onNotifyClearLogResult(kReactionDev, -9); },
            "Clear device log error,Unknown Error-9" },
        { "log cleared", [this] { facade->onNotifyClearLogResult(kReactionDev, 1); }, "Clear device log success" },
        { "alarm output failed", [this] { facade->onDevAlarmOutResult(-3); }, "Manual alarm failed,Offline" },
        { "alarm output", [this] { facade->onDevAlarmOutResult(1); }, "Manual alarm success" },
        { "preset added", [this] { facade->onUpdatePtzCtrResult(17, 1); }, "Add Point Success" },
        { "preset refused", [this] { facade->onUpdatePtzCtrResult(17, -1); }, "Add Point Failed,Invalid Param" },
        { "preset removed", [this] { facade->onUpdatePtzCtrResult(18, 1); }, "Delete Point Success" },
        { "preset not removed", [this] { facade->onUpdatePtzCtrResult(18, 0); }, "Delete Point Failed,Unknown Error" },
        { "tour removed", [this] { facade->onUpdatePtzCtrResult(30, 1); }, "Delete Tour Success" },
        { "tour not removed", [this] { facade->onUpdatePtzCtrResult(30, -3); }, "Delete Tour Failed,Offline" },
        { "other PTZ command", [this] { facade->onUpdatePtzCtrResult(19, -1); }, QString() },
        { "too many channels", [this] { facade->onExceedMaxChanelNum(64); },
            "The number of serial number previews reaches the maximum limit" },
        { "open failed, device gone", [this] { facade->onRealplayFailed(kReactionDev, kReactionCh, -3); }, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Comparing whole lists also catches a second toast, and taking them leaves none over for
        // the next case.
        EXPECT_EQ(takeToasts(), c.toast.isEmpty() ? QStringList() : QStringList { c.toast });
    }
}

TEST_F(GlobalLogicReactionTest, AFailedTalkClearsTheDevicesTalkState)
{
    CGlobalData *data = CGlobalData::Instance();
    // No talk record: nothing happens.
    facade->onOpenTalkFail(kReactionDev, kReactionCh, -4);
    EXPECT_TRUE(takeToasts().isEmpty());

    // The device needs a talk record for the failure to count; the same call without one has just
    // been ignored.
    TalkInfo talk;
    talk.device = kReactionDev;
    talk.talking = true;
    data->insertTalk(talk);
    data->setTalkDevice(kReactionDev);
    data->setTalkChannel(kReactionCh);
    facade->onOpenTalkFail(kReactionDev, kReactionCh, -4);
    EXPECT_EQ(takeToasts(), QStringList { "Not Support Talk" });
    // The local copy still says talking, so the false checked next must have been read back from
    // the stored record. The record itself stays; only its state is cleared.
    ASSERT_TRUE(data->findTalk(kReactionDev, &talk));
    EXPECT_FALSE(talk.talking);
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(data->getTalkChannel(), -1);
    // The record still exists, so a second failure is reported although the talk has already
    // ended. Code -7 gets the general text, where -4 has its own.
    facade->onOpenTalkFail(kReactionDev, kReactionCh, -7);
    EXPECT_EQ(takeToasts(), QStringList { "Open Talk Failed" });
}

// Of the three statuses tried, -1 and 3 leave neither signal nor row, while 1 gives exactly one of
// each.
TEST_F(GlobalLogicReactionTest, LiveViewRowsAndSignals)
{
    // Must exist before the slots are called, since it can record only what is emitted after it
    // connects.
    CSignalRecorder recorder(facade);
    facade->onUpdateRealPlayStatus(kReactionDev, kReactionCh, -1);
    facade->onUpdateRealPlayStatus(kReactionDev, kReactionCh, 3);
    EXPECT_TRUE(recorder.recorded().isEmpty());
    EXPECT_TRUE(store->rows().isEmpty());

    facade->onUpdateRealPlayStatus(kReactionDev, kReactionCh, 1);
    ASSERT_EQ(recorder.recorded().size(), 1);
    EXPECT_EQ(recorder.recorded().at(0).text(), QStringLiteral("realPlayStarted(5,1,1)"));
    const QList<Tesra_LogInfo> rows = store->take();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).LogType, 0);
    EXPECT_EQ(rows.at(0).SubType, 5);
    EXPECT_EQ(RecordText::text(rows.at(0).Text, sizeof rows.at(0).Text), QStringLiteral("Stream Type:Sub Stream"));
}

TEST_F(GlobalLogicReactionTest, EventsOnTheGuiThreadArriveDuringTheCall)
{
    CSignalRecorder recorder(facade);
    // No processEvents() comes between this call and the checks; a queued delivery would leave the
    // recorder empty and fail the test.
    raise(3, 28, kReactionDev, kReactionCh, 4);
    ASSERT_EQ(recorder.recorded().size(), 1);
    EXPECT_EQ(recorder.recorded().at(0).text(), QStringLiteral("exceedMaxChanelNum(4)"));
    EXPECT_EQ(takeToasts().size(), 1);
}

TEST_F(GlobalLogicReactionTest, AConvertedFileIsRemovedTwoSecondsLaterWithoutBlockingTheGuiThread)
{
    // A stream that converts: the source of a failed conversion stays.
    TestStreamConfig config;
    // A short stream without audio keeps the conversion small; an empty result means no encoder is
    // available, and the test is skipped.
    config.videoFrames = 10;
    config.audio = false;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const QString path = home.FilePath(QStringLiteral("record.h264"));
    ASSERT_TRUE(WriteBytes(path.toStdString(), stream.Bytes()));
    // Only the source of a conversion the facade asked for is removed.
    ASSERT_EQ(facade->changedRecordFormatFromH264ToAVI(path, home.FilePath(QStringLiteral("record.avi")), 1), 1);
    QElapsedTimer clock;
    clock.start();
    // The UTF-8 buffer is a temporary that dies at the end of this statement, so the handler has
    // to finish with the pointer, or copy the path, before raise() returns.
    raise(3, 26, 0, 0, 0, reinterpret_cast<intptr_t>(path.toUtf8().constData()));
    // The removal is queued; the GUI thread delivers it and goes on at once.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A handler that slept for the two seconds would exceed this bound.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(QFile::exists(path));

    QDeadlineTimer deadline(5000);
    // Keeps events flowing so that the delayed removal can run; the five-second deadline stops the
    // loop if it never does.
    while (QFile::exists(path) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFile::exists(path));
    // Allows 100 ms less than two seconds, the 5% by which a coarse Qt timer may be early.
    EXPECT_GE(clock.elapsed(), 1900);
}

TEST_F(GlobalLogicReactionTest, RowsCarryTheOperatorsNameCutWhole)
{
    // The name is changed between the two writes and the rows are read afterwards, so each row
    // must have taken the name at the time of writing.
    setLoginUserName(QStringLiteral("operator"));
    facade->writeRecordLog(kReactionDev, kReactionCh, 7, 0);
    // 62 ASCII bytes and a two-byte letter: the letter does not fit the 63 bytes.
    setLoginUserName(QString(62, QLatin1Char('n')) + QChar(0x00E9));
    facade->writeRecordLog(kReactionDev, kReactionCh, 8, 0);
    const QList<Tesra_LogInfo> rows = store->take();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(RecordText::text(rows.at(0).DeviceName, sizeof rows.at(0).DeviceName), QStringLiteral("operator"));
    // Compares raw bytes, so a stray first byte of the cut letter would show.
    EXPECT_EQ(RecordText::bytes(rows.at(1).DeviceName, sizeof rows.at(1).DeviceName), QByteArray(62, 'n'));
}

TEST_F(GlobalLogicReactionTest, OperationRowTexts)
{
    facade->writePlaybackLog(0, kReactionCh, 0, 1); // no device: no row, nothing kept
    EXPECT_TRUE(store->rows().isEmpty());
    EXPECT_EQ(facade->playbackDevice(), 0);
    // Source 1 still gives the text "Device Playback", though the action 2 has no sub-type of its
    // own.
    facade->writePlaybackLog(kReactionDev, kReactionCh, 2, 1); // neither start nor stop: sub-type 0
    facade->writePlaybackLog(kReactionDev, kReactionCh, 1, 5); // no source text
    facade->writeOperationLog(kReactionDev, kReactionCh, 7, 0);

    // With the 12 characters of "View Name : " in front, the text is 72 long, enough to show the
    // different limits of the two view rows below.
    const QString name = QString(60, QLatin1Char('v'));
    facade->writeViewSavedLog(name);
    facade->writeViewCalledLog(name);
    // Built in local time and passed as epoch seconds, so the expected text holds in any time zone
    // as long as the row is formatted in local time too.
    const QDateTime begin(QDate(2024, 3, 1), QTime(8, 0, 0));
    const QDateTime end(QDate(2024, 3, 1), QTime(8, 30, 0));
    facade->writeDownloadLog(kReactionDev, kReactionCh, begin.toSecsSinceEpoch(), end.toSecsSinceEpoch());
    facade->writeDeviceLog(0); // no device: no row

    const QList<Tesra_LogInfo> rows = store->take();
    // Eight row-writing calls less the two without a device; the indexes below follow the order of
    // the calls.
    ASSERT_EQ(rows.size(), 6);
    auto text = [](const Tesra_LogInfo &row) { return RecordText::text(row.Text, sizeof row.Text); };
    EXPECT_EQ(rows.at(0).SubType, 0);
    EXPECT_EQ(text(rows.at(0)), QStringLiteral("Device Playback"));
    EXPECT_EQ(rows.at(1).SubType, 10);
    EXPECT_EQ(text(rows.at(1)), QString());
    EXPECT_EQ(rows.at(2).SubType, 0);
    EXPECT_EQ(rows.at(3).SubType, 18);
    // The saved-view row keeps all 72 characters, whereas the called-view row after it is cut to
    // 64.
    EXPECT_EQ(text(rows.at(3)), QStringLiteral("View Name : ") + name);
    EXPECT_EQ(rows.at(4).SubType, 20);
    EXPECT_EQ(text(rows.at(4)), (QStringLiteral("View Name : ") + name).left(64));
    EXPECT_EQ(rows.at(5).SubType, 11);
    EXPECT_EQ(rows.at(5).DeviceID, kReactionDev);
    // The date appears once, before the start time; the end, on the same day, is given by its time
    // alone.
    EXPECT_EQ(text(rows.at(5)), QStringLiteral("2024-03-01 08:00:00-08:30:00"));
    // A view belongs to no single device, so its rows carry -1 for both device and channel.
    EXPECT_EQ(rows.at(3).DeviceID, -1);
    EXPECT_EQ(rows.at(3).Channel, -1);
}

TEST_F(GlobalLogicReactionTest, RowsWithoutARunningStoreAreDropped)
{
    store->setRunning(false);
    facade->writeRecordLog(kReactionDev, kReactionCh, 7, 0);
    raise(1, 13, kReactionDev, kReactionCh, 3);
    // Running again before the check, which shows that the rows were dropped and not held back for
    // later.
    store->setRunning(true);
    EXPECT_TRUE(store->rows().isEmpty());
    facade->setLogStore(nullptr);
    // Nothing is left to inspect without a store; the test passes if the call simply returns.
    facade->writeRecordLog(kReactionDev, kReactionCh, 7, 0);
}
