// Live view, recording, configuration and maintenance operations of the
// facade: what each export receives, and the play-state bookkeeping.
#include "OperationsTestSupport.h"

#include <QSignalSpy>

#include <functional>

namespace {

using Args = std::vector<long long>;

// Stands in for a real callback; the test compares its address and needs no body.
void drawCallback() { }

} // namespace

// Runs a table of facade calls and compares what the recorder received with the expected integers
// and text. It guards the places where the facade's parameter order differs from that of the
// export, which the compiler cannot catch among plain integers.
TEST_F(OperationsTest, MethodsPassTheirArgumentsInTheExportsOrder)
{
    addDevice(4, 2);
    // Window 12 shows device 4, channel 1. setFishEyeMode(12, 5) takes a window but the export
    // wants device and channel, so the expected arguments are 4, 1, 5.
    CExportRecorder::SetPlaying(12, true, 4, 1);
    const auto callback = reinterpret_cast<void *>(&drawCallback);
    // The recorder keeps arguments as long long, so the pointer is turned into an integer for the
    // comparison.
    const long long callbackValue = static_cast<long long>(reinterpret_cast<intptr_t>(callback));
    struct Case
    {
        const char *exportName;
        std::function<void()> call;
        Args expected;
        std::string text;
    };
    // Watch the swaps: startPreview(4, 1, 9, 1) is device, channel, window, stream, yet the export
    // gets 4, 9, 1, 1, 0 with the window second. registerAllCallback moves its last argument, 3,
    // to second place. displayRegion passes on the low byte of its last argument, so 0x1FF arrives
    // as 0xFF.
    const std::vector<Case> cases = {
        { "Tesra_Client_RegisterAllCallback", [&] { facade->registerAllCallback(0, callback, 77, 3); },
            { 0, 3, callbackValue, 77 }, "" },
        { "Tesra_Client_StartPreview", [&] { facade->startPreview(4, 1, 9, 1); }, { 4, 9, 1, 1, 0 }, "" },
        { "Tesra_Client_CaptureByChannel", [&] { facade->captureByChannel(4, 1, 0, 2, "/pics/a.bmp"); }, { 4, 1, 0, 2 },
            "/pics/a.bmp" },
        { "Tesra_Client_SetFishEyeMode", [&] { facade->setFishEyeMode(12, 5); }, { 4, 1, 5 }, "" },
        { "Tesra_Client_DisplayRegion", [&] { facade->displayRegion(2, 1, 2, 3, 4, 5, 6, 0x1FF); },
            { 2, 1, 2, 3, 4, 5, 6, 0xFF }, "" },
        { "Tesra_Client_SetPlayRenderStatus", [&] { facade->setPlayRenderStatus(64, 128, 0); }, { 64, 128, 0 }, "" },
        { "Tesra_Client_CreatePlayWindow", [&] { facade->createPlayWindow(256, 0x1234, 1); }, { 256, 0x1234, 1 }, "" },
        { "Tesra_Client_SendPTZCtrl", [&] { facade->sendPTZCtrl(4, 1, 19, 3, 1); }, { 4, 1, 19, 3, 1 }, "" },
        { "Tesra_Client_CaptureByWnd", [&] { facade->captureByWnd(7, 0, QStringLiteral("/pics/b.bmp")); }, { 7, 0 },
            "/pics/b.bmp" },
    };
    for (const Case &c : cases) {
        // Calls of earlier cases are dropped so that only() finds a single call of the export.
        CExportRecorder::ClearCalls();
        c.call();
        const ExportCall call = only(c.exportName);
        EXPECT_EQ(call.args, c.expected) << c.exportName;
        EXPECT_EQ(call.text, c.text) << c.exportName;
    }
}

TEST_F(OperationsTest, FishEyeModeOfAnEmptyWindowGoesToDeviceZeroChannelZero)
{
    // Nothing was set to play in window 30, so there is no device to look up; the mode is still
    // sent, with zeros for device and channel.
    facade->setFishEyeMode(30, 2);
    EXPECT_EQ(only("Tesra_Client_SetFishEyeMode").args, (Args { 0, 0, 2 }));
}

TEST_F(OperationsTest, DecoderSplitSendsTheGridForTheWindowCount)
{
    // word0 and word1 are the first two integers of the 16-byte record that the device should
    // receive.
    struct Case
    {
        int count;
        int index;
        int word0;
        int word1;
    };
    // With index -1 the count is rounded up to the next available grid: 7 gives 8, 10 gives 16, 20
    // gives 25, 40 gives 64, and 0 gives 1. With an index from 0 up, that window is shown alone:
    // count 16 with index 5 sends 5 and 1.
    const Case cases[] = { { 10, -1, 0, 16 }, { 9, -1, 0, 9 }, { 7, -1, 0, 8 }, { 0, -1, 0, 1 }, { 3, -1, 0, 4 },
        { 20, -1, 0, 25 }, { 30, -1, 0, 36 }, { 40, -1, 0, 64 }, { 16, 5, 5, 1 }, { 9, 0, 0, 1 } };
    for (const Case &c : cases) {
        CExportRecorder::ClearCalls();
        // The nines show that all four words are overwritten; a word left alone would arrive as 9
        // and not as the expected 0.
        int record[4] = { 9, 9, 9, 9 };
        EXPECT_EQ(facade->setDecoderSplit(6, c.count, record, c.index), 1);
        const ExportCall call = only("Tesra_Client_SetDeviceConfigByFunction");
        EXPECT_EQ(call.args, (Args { 6, 0, 13, 0, 16 })) << c.count;
        EXPECT_EQ(call.text, "");
        ASSERT_EQ(call.bytes.size(), 16u);
        int sent[4];
        std::memcpy(sent, call.bytes.data(), sizeof sent);
        EXPECT_EQ(sent[0], c.word0) << c.count << " " << c.index;
        EXPECT_EQ(sent[1], c.word1) << c.count << " " << c.index;
        EXPECT_EQ(sent[2], 0);
        EXPECT_EQ(sent[3], 0);
    }
    CExportRecorder::ClearCalls();
    // A missing record is refused with -1 before any export is called.
    EXPECT_EQ(facade->setDecoderSplit(6, 4, nullptr, -1), -1);
    EXPECT_EQ(CExportRecorder::Calls().size(), 0u);
}

TEST_F(OperationsTest, ManualAlarmOutputSends528BytesWithTheStateInTheFourthWord)
{
    facade->setAlarmOutput(3, 0);
    facade->setAlarmOutput(3, 1);
    const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfig");
    ASSERT_EQ(calls.size(), 2u);
    // The second call, which switches the output on, is the one examined; in the first one the
    // state is 0 and could not be told from the empty rest.
    const ExportCall &call = calls.back();
    EXPECT_EQ(call.args, (Args { 3, -1, 343, 528 }));
    ASSERT_EQ(call.bytes.size(), 528u);
    for (size_t i = 0; i < call.bytes.size(); ++i) {
        // Byte 12 begins the fourth four-byte word, as 12 / 4 is 3 counted from zero. The 1 sits
        // in its first byte because the word is little-endian.
        const unsigned char expected = i == 12 ? 1 : 0;
        EXPECT_EQ(call.bytes[i], expected) << "byte " << i;
    }
}

// Both the failure -3 and the success 1 come back unchanged, and neither may raise
// deviceConnected: saving a configuration is no evidence of a connection change.
TEST_F(OperationsTest, ConfigurationSaveLeavesTheDeviceStateToTheLibrary)
{
    QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
    char buffer[8] = {};
    CExportRecorder::SetResult("Tesra_Client_SetDeviceConfig", -3);
    EXPECT_EQ(facade->setDeviceConfig(2, 0, 42, buffer, sizeof buffer), -3);
    CExportRecorder::SetResult("Tesra_Client_SetDeviceConfig", 1);
    EXPECT_EQ(facade->setDeviceConfig(2, 0, 42, buffer, sizeof buffer), 1);
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetDeviceConfig"), 2u);
}

TEST_F(OperationsTest, ManualRecordingOfALiveWindowSwitchesItsSchedule)
{
    EXPECT_EQ(facade->switchManualRecord(5), 1);
    // Window 5 has no stored schedule, so the facade is expected to start from the default one and
    // fill in the window and the enable flag. The comparison covers the whole record, so a change
    // to any other field fails too.
    Tesra_WndRecordSchedule expected = CGlobalLogic::defaultRecordSchedule();
    expected.Wnd = 5;
    expected.Enable = 1;
    std::vector<ExportCall> sets = CExportRecorder::CallsOf("Tesra_Client_SetSkedra");
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(sets[0].bytes.data(), &expected, sizeof expected), 0);
    // Every day, the whole day: the default schedule.
    EXPECT_EQ(expected.DaysOfWeek, 1);
    EXPECT_EQ(expected.End, 86399);
    EXPECT_EQ(expected.bSun, 1);

    // The switch decides its direction from the recording state, so the recorder has to report
    // window 5 as recording before the second call can turn it off.
    CExportRecorder::SetRecording(5, true);
    facade->switchManualRecord(5);
    expected.Enable = 0;
    sets = CExportRecorder::CallsOf("Tesra_Client_SetSkedra");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(std::memcmp(sets[1].bytes.data(), &expected, sizeof expected), 0);
    // A live window records through its schedule alone; the manual record exports belong to
    // playback windows.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartManualRecord"), 0u);
}

TEST_F(OperationsTest, ManualRecordingKeepsAStoredScheduleButTheEnableByte)
{
    // The stored hours, 3600 to 7200 seconds, and the cleared Saturday differ from the default, so
    // a facade that sent the default schedule with Enable set would be caught.
    Tesra_WndRecordSchedule stored = CGlobalLogic::defaultRecordSchedule();
    stored.Wnd = 8;
    stored.Begin = 3600;
    stored.End = 7200;
    stored.bSat = 0;
    CExportRecorder::SetSchedule(stored);
    facade->startRecordByWnd(8);
    Tesra_WndRecordSchedule sent;
    const ExportCall call = only("Tesra_Client_SetSkedra");
    std::memcpy(&sent, call.bytes.data(), sizeof sent);
    EXPECT_EQ(sent.Enable, 1);
    EXPECT_EQ(sent.Begin, 3600);
    EXPECT_EQ(sent.End, 7200);
    EXPECT_EQ(sent.bSat, 0);
}

TEST_F(OperationsTest, ManualRecordingOfAPlaybackWindowUsesTheManualRecordExports)
{
    // Window 300 falls in the playback range, unlike windows 5 and 8 above. Starting sends the
    // window, a 0 and an empty path; stopping sends the window alone.
    facade->switchManualRecord(300);
    EXPECT_EQ(only("Tesra_Client_StartManualRecord").args, (Args { 300, 0 }));
    EXPECT_EQ(only("Tesra_Client_StartManualRecord").text, "");
    CExportRecorder::SetRecording(300, true);
    facade->switchManualRecord(300);
    EXPECT_EQ(only("Tesra_Client_StopManualRecord").args, (Args { 300 }));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetSkedra"), 0u);
}

TEST_F(OperationsTest, SwitchSoundAnswersByTheOpenOrCloseResult)
{
    CExportRecorder::SetResult("Tesra_Client_OpenSound", -1);
    // A failed opening is reported as 0, the same answer as sound off, and not as the export's -1.
    EXPECT_EQ(facade->switchSound(4), 0);
    CExportRecorder::SetResult("Tesra_Client_OpenSound", 1);
    EXPECT_EQ(facade->switchSound(4), 1);
    // OpenSound is still set to answer 1, so the 0 here shows that this call took the closing
    // path.
    EXPECT_EQ(facade->switchSound(4), 0);
    // The call before closed the sound, so it is marked as sounding again to reach CloseSound.
    // Unlike a failed opening, a failed closing passes its own code on.
    CExportRecorder::SetSounding(4, true);
    CExportRecorder::SetResult("Tesra_Client_CloseSound", -7);
    EXPECT_EQ(facade->switchSound(4), -7);
}

TEST_F(OperationsTest, DevAlarmRecordSpansThePreRecordTimeToTheSeconds)
{
    CMainIni::setPreRecordTime(10);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    facade->startDevAlarmRecord(3, 1, 2, 20, 394);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const Args args = only("Tesra_Client_StartDevAlarmRecord").args;
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], 3);
    EXPECT_EQ(args[2], 2);
    // The facade reads the real clock, so the start can only be bounded by the seconds taken
    // before and after the call, each less the 10 seconds of pre-record time.
    EXPECT_GE(args[3], before - 10);
    EXPECT_LE(args[3], after - 10);
    // The span is the 10 seconds of pre-record time plus the 20 passed in: the start moves back
    // while the end stays 20 seconds after the call.
    EXPECT_EQ(args[4] - args[3], 30);
    EXPECT_EQ(args[5], 394);
}

// ---- opening all channels

TEST_F(OperationsTest, OpenAllChannelsSkipsUnavailableChannelsAndStaysOnThePage)
{
    addDevice(5, 4);
    // Answering 0 makes channel 0 unavailable; channels 1 to 3 remain open to use.
    facade->setChannelAvailability([](long, int channel) { return channel == 0 ? 0 : 1; });
    // The skipped channel uses up no window, so channels 1 and 2 land in windows 0 and 1. Channel
    // 3 is available and the limit of 64 is far off, but the page of 2 windows is full, hence the
    // result 2.
    EXPECT_EQ(facade->startPreviewAllChannels(5, 0, 0, 64, 1, 2), 2);
    std::vector<ExportCall> starts = CExportRecorder::CallsOf("Tesra_Client_StartPreview");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].args, (Args { 5, 0, 1, 1, 1 }));
    EXPECT_EQ(starts[1].args, (Args { 5, 1, 2, 1, 1 }));
    PlayWindowInfo entry;
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(0, &entry));
    EXPECT_EQ(entry.channel, 1);
    EXPECT_FALSE(CGlobalData::Instance()->findWindowInfo(2, &entry));
}

TEST_F(OperationsTest, OpenAllChannelsWithALimitOfOneOpensTheFirstChannelOnly)
{
    addDevice(5, 4);
    // Window 64 starts out occupied by another device, so the freeing pass has something to stop.
    CGlobalData::Instance()->addPlayWindow(9, 0, 64, 0, false, false);
    EXPECT_EQ(facade->startPreviewAllChannels(5, 64, 64, 1, 0, 16), 1);
    EXPECT_EQ(only("Tesra_Client_StartPreview").args, (Args { 5, 64, 0, 0, 1 }));
    // The first pass freed every target window and stopped each channel.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPreview"), 4u);
    EXPECT_EQ(only("Tesra_Client_StopPreviewByWnd").args, (Args { 64, 0 }));
    // Device 9's entry is gone and device 5's has taken its place; two entries here would mean
    // that the old one was left behind.
    EXPECT_EQ(CGlobalData::Instance()->getPlayWindows().size(), 1);
}

TEST_F(OperationsTest, OpenAllChannelsOfAnUnknownDeviceChangesNothing)
{
    // The unknown device is refused with -2 before the freeing pass, so windows that are playing
    // are not stopped for nothing.
    EXPECT_EQ(facade->startPreviewAllChannels(99, 0, 0, 64, 0, 16), -2);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartPreview"), 0u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPreview"), 0u);
}

TEST_F(OperationsTest, StartPreviewReplacesTheWindowsEntryEvenWhenTheExportFails)
{
    addDevice(5, 2);
    CExportRecorder::SetResult("Tesra_Client_StartPreview", -3);
    EXPECT_EQ(facade->startPreview(5, 0, 3, 0), -3);
    // This second start goes to the same window 3 with another channel. The entry is written
    // although the export answers -3, and it replaces the earlier one: one entry is left, holding
    // channel 1.
    EXPECT_EQ(facade->startPreview(5, 1, 3, 1), -3);
    const QList<PlayWindowInfo> windows = CGlobalData::Instance()->getPlayWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].channel, 1);
}

// ---- reconnection

TEST_F(OperationsTest, ReconnectionTakesTheResumeEntryBeforeTheReconnectEntry)
{
    addDevice(7, 1);
    CMainIni::setAutoRealPlay(true);
    CGlobalData *data = CGlobalData::Instance();
    data->setResumePreview(true);
    data->addResumeWindow(7, 0, 5, 1, false, false);
    // Channel is left at its default, which the lookup of channel 0 below relies on. Both entries
    // therefore concern the same channel, one asking for window 5 and the other for window 9.
    PlayWindowInfo reconnect;
    reconnect.device = 7;
    reconnect.window = 9;
    data->addReconnectWindow(reconnect);
    QSignalSpy autoPlay(facade, &CGlobalLogic::autoRealPlay);

    facade->reconnectRealPlay(7);
    EXPECT_EQ(only("Tesra_Client_StartPreview").args, (Args { 7, 5, 0, 1, 0 }));
    // The reconnect entry waits for the next return; a resumed window is no reopening.
    int window = -1;
    int stream = -1;
    EXPECT_TRUE(data->findReconnectWindow(7, 0, &window, &stream));
    EXPECT_EQ(autoPlay.count(), 1);
}

TEST_F(OperationsTest, ReconnectionKeepsAWindowThatAlreadyPlays)
{
    addDevice(7, 2);
    // Automatic play is off, so the absence of the signal at the end is expected whatever becomes
    // of the entries.
    CMainIni::setAutoRealPlay(false);
    CGlobalData *data = CGlobalData::Instance();
    PlayWindowInfo first;
    first.device = 7;
    first.channel = 0;
    first.window = 3;
    data->addReconnectWindow(first);
    PlayWindowInfo second = first;
    second.channel = 1;
    second.window = 4;
    second.stream = 1;
    data->addReconnectWindow(second);
    // Window 3 is already playing device 2, so reopening channel 0 of device 7 there would push
    // out a running picture.
    CExportRecorder::SetPlaying(3, true, 2, 0);
    QSignalSpy autoPlay(facade, &CGlobalLogic::autoRealPlay);

    facade->reconnectRealPlay(7);
    EXPECT_EQ(only("Tesra_Client_StartPreview").args, (Args { 7, 4, 1, 1, 0 }));
    int window = -1;
    int stream = -1;
    // Both entries are used up, including the one that was skipped for its busy window; otherwise
    // it would come up again at the next return.
    EXPECT_FALSE(data->findReconnectWindow(7, 0, &window, &stream));
    EXPECT_FALSE(data->findReconnectWindow(7, 1, &window, &stream));
    EXPECT_EQ(autoPlay.count(), 0);
}

TEST_F(OperationsTest, ReconnectionWithoutEntriesAsksThePageToPlayWhenSet)
{
    addDevice(7, 2);
    QSignalSpy autoPlay(facade, &CGlobalLogic::autoRealPlay);
    CMainIni::setAutoRealPlay(true);
    facade->reconnectRealPlay(7);
    // With nothing to reopen, the facade starts no preview itself; it signals the device id and
    // leaves the choice of windows to the page.
    ASSERT_EQ(autoPlay.count(), 1);
    EXPECT_EQ(autoPlay[0][0].value<long>(), 7);
    // The setting is read at each reconnection, so switching it off takes effect at once and the
    // count stays at 1.
    CMainIni::setAutoRealPlay(false);
    facade->reconnectRealPlay(7);
    EXPECT_EQ(autoPlay.count(), 1);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StartPreview"), 0u);
}

TEST_F(OperationsTest, RebootStopsTheDevicesWindowsAndRemembersThemOfflineAtOnce)
{
    addDevice(8, 2);
    facade->startPreview(8, 0, 3, 0);
    facade->startPreview(8, 1, 7, 1);
    // The starts are cleared away so that the calls checked next come from the reboot.
    CExportRecorder::ClearCalls();
    QSignalSpy status(facade, &CGlobalLogic::updateDeviceStatus);

    EXPECT_EQ(facade->rebootDevice(8), 1);
    const std::vector<ExportCall> stops = CExportRecorder::CallsOf("Tesra_Client_StopPreviewByWnd");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].args, (Args { 3, 0 }));
    EXPECT_EQ(stops[1].args, (Args { 7, 0 }));
    EXPECT_EQ(only("Tesra_Client_RebootDevice").args, (Args { 8 }));
    // The status goes to 0, offline, as part of the call itself; no library event is sent in this
    // test.
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status[0][1].toInt(), 0);
    CGlobalData *data = CGlobalData::Instance();
    // The windows have moved from the play list to the reconnect entries, which keep window and
    // stream per channel. Reconnection depends on this to restore window 3 with stream 0 and
    // window 7 with stream 1.
    EXPECT_TRUE(data->getPlayWindows().isEmpty());
    int window = -1;
    int stream = -1;
    ASSERT_TRUE(data->findReconnectWindow(8, 0, &window, &stream));
    EXPECT_EQ(window, 3);
    ASSERT_TRUE(data->findReconnectWindow(8, 1, &window, &stream));
    EXPECT_EQ(window, 7);
    EXPECT_EQ(stream, 1);

    // Back online: both windows reopen where they were.
    CExportRecorder::ClearCalls();
    facade->reconnectRealPlay(8);
    const std::vector<ExportCall> starts = CExportRecorder::CallsOf("Tesra_Client_StartPreview");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].args, (Args { 8, 3, 0, 0, 0 }));
    EXPECT_EQ(starts[1].args, (Args { 8, 7, 1, 1, 0 }));
}

TEST_F(OperationsTest, AReopenedWindowWhoseStartFailsWaitsForTheNextReturn)
{
    addDevice(8, 3);
    CGlobalData *data = CGlobalData::Instance();
    // The values are device, channel, window and stream, so channels 0, 1 and 2 wait for windows
    // 3, 7 and 9.
    for (const PlayWindowInfo &entry :
        { PlayWindowInfo { 8, 0, 3, 0 }, PlayWindowInfo { 8, 1, 7, 1 }, PlayWindowInfo { 8, 2, 9, 1 } })
        data->addReconnectWindow(entry);
    facade->reconnectRealPlay(8);
    // The library answers the starts: channel 0 fails (the device went
    // again), channel 1 plays; window 9 is stopped before its start fails.
    // A failed start leaves its window empty.
    const auto answer = [&](int channel, int result) {
        // The window is emptied before the event is delivered, so the facade already finds it free
        // when it handles the failure.
        if (result < 0)
            CExportRecorder::SetPlaying(channel == 0 ? 3 : 9, false);
        // The facade travels as an integer in the last argument, since a static callback has no
        // object of its own.
        CGlobalLogic::eventCallback(2, 0, 8, channel, 1, 0, 0, result, reinterpret_cast<intptr_t>(facade));
    };
    answer(0, -11307);
    answer(1, 0);
    // Stopping window 9 while its start is still pending withdraws the wish to reopen it, so the
    // -3 that follows must not bring the entry back.
    facade->stopPreviewByWnd(9, 0);
    answer(2, -3);

    int window = -1;
    int stream = -1;
    // The failure put channel 0 back with its old window and stream. Channel 1 was answered with
    // 0, a success, and channel 2 was stopped beforehand, so neither waits any longer.
    ASSERT_TRUE(data->findReconnectWindow(8, 0, &window, &stream));
    EXPECT_EQ(window, 3);
    EXPECT_EQ(stream, 0);
    EXPECT_FALSE(data->findReconnectWindow(8, 1, &window, &stream));
    EXPECT_FALSE(data->findReconnectWindow(8, 2, &window, &stream));

    // Only the failed window opens at the next return.
    CExportRecorder::ClearCalls();
    facade->reconnectRealPlay(8);
    EXPECT_EQ(only("Tesra_Client_StartPreview").args, (Args { 8, 3, 0, 0, 0 }));
}

TEST_F(OperationsTest, RebootOfAnUnknownDeviceIsStillSent)
{
    QSignalSpy status(facade, &CGlobalLogic::updateDeviceStatus);
    // Device 44 was not added and has no windows to stop, yet the command goes out and the status
    // signal is raised once, as for a known device.
    facade->rebootDevice(44);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RebootDevice"), 1u);
    EXPECT_EQ(status.count(), 1);
}
