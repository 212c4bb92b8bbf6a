// The decoder screen offscreen against the recording stand-in: the window
// count and status texts a decoder's record gives, the layouts a decoder is
// too small for, a camera binding written into record 63, the refusals, the
// split sent with "SyncWndMode", the window menu and the close notices.
#include "TvWallTestSupport.h"

#include "PaintCounter.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "ui/CDialogTitle.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The decoder is not stored in SetUp; loadDecoder stores it, because its channel counts differ
// from test to test.
constexpr int kDecoder = 40;
constexpr int kCamera = 41; // an IP camera, logged in
constexpr int kRecorder = 42; // four analog channels, logged in
constexpr int kOffline = 43; // an IP camera, not logged in

// SetUp stores three devices to drag from and builds one box with no decoder; loadDecoder then
// gives it a decoder and a record. The tests drive the box by events and calls and check the
// recorded library calls, the toast and the window texts. Window position p has library number 320
// + p. The analog channels take the first positions, so digital channel k sits at position analog
// + k: with 2 analog channels, position 3 is digital channel 1.
class DecoderDisplayBoxTest : public TvWallTest
{
protected:
    void SetUp() override
    {
        TvWallTest::SetUp();
        // The numbers after the id are the device type, the analog and digital channel counts and
        // the login state.
        device(kCamera, 2, 1, 0, 1, "192.168.1.20", "cam-secret");
        device(kRecorder, 0, 4, 0, 1, "192.168.1.30", "rec-secret");
        device(kOffline, 2, 1, 0, 0, "192.168.1.40", "off-secret");
        box = new CDecoderDisplayBox();
        box->resize(800, 600);
    }
    void TearDown() override
    {
        // The box deletes itself in the close test. The QPointer is null then and the delete does
        // nothing; otherwise the box goes before the base fixture is torn down.
        delete box.data();
        TvWallTest::TearDown();
    }

    // A decoder of analog + digital channels whose record is served.
    void loadDecoder(int analog, int digital, const DIGIT_CHANNEL_CONFIG_INFO &record)
    {
        // The device and its record must be in place before the load, which needs both.
        device(kDecoder, 3, analog, digital);
        serveRecord(record);
        // A failed ASSERT leaves only this helper, so the test itself would run on with a box that
        // is not loaded.
        ASSERT_TRUE(box->loadDecoder(kDecoder));
        // Drops the calls made by the load, so that the tests count only what follows.
        CExportRecorder::ClearCalls();
    }
    // The handle is the window's widget as a void pointer: dropOn casts it back to QWidget, and
    // its address is also the value registered with the library.
    void *handle(int position) const { return box->videoWnd()->getWndHandle(position); }

    // Drops the rows on a window as a drag from a device list would; whether
    // the drop was taken.
    bool dropOn(int position, const std::vector<std::vector<std::pair<int, QVariant>>> &rows)
    {
        // The events only borrow the data, so it has to live until both are delivered.
        std::unique_ptr<QMimeData> data(itemDrag(rows));
        auto *target = static_cast<QWidget *>(handle(position));
        // A drop goes where the drag entered.
        QDragEnterEvent enter(
            QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that the returned flag comes from the window's handler.
        drop.ignore();
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // Value 36 tells the kinds of row apart: 0 for a group, 1 for a device, 2 for a channel. The
    // meaning of 35 follows from it: the device id in a device row, the channel number in a
    // channel row, where 38 holds the device id.
    static std::vector<std::pair<int, QVariant>> cameraRow(int id)
    {
        return { { 34, "Cam" }, { 35, qlonglong(id) }, { 36, 1 }, { 39, 2 }, { 40, 3 } };
    }
    // The channel counts from 0, so a recorder with four channels has rows 0 to 3.
    static std::vector<std::pair<int, QVariant>> channelRow(int device, int channel)
    {
        return { { 35, channel }, { 36, 2 }, { 38, qlonglong(device) }, { 40, 3 } };
    }

    // The 16-byte split records sent, as (index, count) pairs.
    static std::vector<std::pair<int, int>> splits()
    {
        std::vector<std::pair<int, int>> sent;
        for (const ExportCall &c : CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfigByFunction")) {
            // The same library function can carry other settings; the function code and the size
            // of four ints pick out the splits.
            if (c.args.at(2) != TESRA_FUNC_DECODER_SPLIT || c.bytes.size() != 16)
                continue;
            int words[4];
            // Copied rather than cast, since a byte buffer promises no alignment for int.
            std::memcpy(words, c.bytes.data(), 16);
            EXPECT_EQ(words[2], 0);
            EXPECT_EQ(words[3], 0);
            // The pair (5, 1) is window 5 alone, (0, 16) a grid of 16 windows from window 0 on.
            sent.emplace_back(words[0], words[1]);
        }
        return sent;
    }

    QPointer<CDecoderDisplayBox> box;
};

TEST_F(DecoderDisplayBoxTest, RegistersItsSixtyFourWindowsAsWindows320To383)
{
    // Without a decoder the box shows 36 windows, yet all 64 are created and registered when it is
    // built. A change of layout therefore needs no new registration.
    EXPECT_EQ(box->videoWnd()->windowsShown(), 36);
    const std::vector<ExportCall> created = CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow");
    // Must stop the test when it fails, because the loop indexes all 64 calls.
    ASSERT_EQ(created.size(), 64u);
    for (int p = 0; p < 64; ++p) {
        EXPECT_EQ(created[size_t(p)].args.at(0), 320 + p);
        EXPECT_EQ(created[size_t(p)].args.at(1), static_cast<long long>(reinterpret_cast<intptr_t>(handle(p))));
        EXPECT_NE(created[size_t(p)].args.at(1), 0);
        EXPECT_EQ(created[size_t(p)].args.at(2), 0);
    }
}

TEST_F(DecoderDisplayBoxTest, TwoAnalogAndFourteenDigitalChannelsShowSixteenWindowsWithTheirStates)
{
    auto record = emptyRecord();
    // The number counts the remote entries from 1, so number 32 writes entry 31. The numbers 0 and
    // 33 are stored as they are but touch no entry, which keeps the write inside the array.
    const auto bind = [&](int k, int link, int number, const char *address, int channel) {
        DIGIT_CHANNEL_ENTRY &e = record->Channels[k];
        e.Enable = 1;
        e.ConnectMode = link;
        e.SingleLinkConfig = number;
        if (number >= 1 && number <= 32) {
            std::strcpy(e.RemoteConfigs[number - 1].IpAddress, address);
            e.RemoteConfigs[number - 1].RemoteChannel = channel;
        }
    };
    bind(0, 0, 1, "10.0.0.5", 3); // bound
    bind(1, 0, 0, "", 0); // single link, no number
    bind(2, 0, 2, "", 0); // single link, empty address
    bind(3, 1, 2, "10.0.0.6", 0); // multiple links
    // 4: disabled
    bind(5, 1, 0, "", 0); // multiple links without a number
    bind(6, 0, 33, "", 0); // a number past the list
    bind(7, 0, 32, "10.0.0.7", 31); // the last entry of the list
    loadDecoder(2, 14, *record);

    EXPECT_EQ(box->wndCount(), 16);
    EXPECT_EQ(box->videoWnd()->windowsShown(), 16);
    const QStringList expected = { "Analog Channel", "Analog Channel", "10.0.0.5:4", "Not Configured", "Not Configured",
        "Multi-connection", "UnEnable", "UnEnable", "Not Configured", "10.0.0.7:32" };
    for (int p = 0; p < expected.size(); ++p)
        EXPECT_EQ(box->windowText(p), expected.at(p)) << "window " << p;
    // The remaining digital channels were never enabled in the record.
    for (int p = expected.size(); p < 16; ++p)
        EXPECT_EQ(box->windowText(p), QStringLiteral("UnEnable")) << "window " << p;
}

TEST_F(DecoderDisplayBoxTest, LayoutsNeedEnoughChannels)
{
    // One analog and four digital channels make 5, and the box takes the 6-window layout that has
    // room for them.
    loadDecoder(1, 4, *emptyRecord());
    EXPECT_EQ(box->wndCount(), 6);
    EXPECT_EQ(box->videoWnd()->windowsShown(), 6);
    struct Case
    {
        int asked;
        // The order matters, because a refused layout leaves the previous one in place: 8, 9 and
        // 64 leave 6. Going from 4 back to 6 works, so the limit comes from the decoder's channels
        // and not from the layout now shown. The last case leaves 1 window.
        int shown;
    } cases[] = { { 8, 6 }, { 9, 6 }, { 64, 6 }, { 4, 4 }, { 6, 6 }, { 1, 1 } };
    for (const Case &c : cases) {
        box->changePageNo(c.asked);
        EXPECT_EQ(box->wndCount(), c.shown) << c.asked;
        EXPECT_EQ(box->videoWnd()->windowsShown(), c.shown) << c.asked;
    }
    // The split buttons go the same way.
    box->splitButtons()->changeWindowMode(8);
    // 8 is refused here too, so the single window of the last case stays.
    EXPECT_EQ(box->wndCount(), 1);
}

TEST_F(DecoderDisplayBoxTest, LoadFailuresHideTheBoxWithTheirToasts)
{
    EXPECT_FALSE(box->loadDecoder(99));
    // The box keeps the asked id even though no such device is stored.
    EXPECT_EQ(box->deviceId(), 99);
    EXPECT_EQ(toast(),
        QStringLiteral("The device's id is not existing!Please delete this PreProgram and add the "
                       "device again!"));
    // Zero and negative answers both count as a failed read; only a positive one is a success.
    for (int result : { 0, -1 }) {
        device(kDecoder, 3, 2, 14);
        serveRecord(*emptyRecord(), result);
        // Without this the second pass could find the toast of the first.
        FancyMessageBox::instance()->clear();
        EXPECT_FALSE(box->loadDecoder(kDecoder)) << result;
        EXPECT_EQ(toast(), QStringLiteral("Get digital channel config failed.")) << result;
    }
}

TEST_F(DecoderDisplayBoxTest, ACameraDropFillsTheFirstEntryAndSavesTheRecordWhole)
{
    auto record = emptyRecord();
    record->ChannelCount = 14;
    // A mark outside the bound channel; it must come back unchanged in the saved record.
    record->TimeSyncMode[5] = 7;
    DIGIT_CHANNEL_ENTRY &e = record->Channels[1];
    e.ConnectMode = 1; // multiple links: kept
    e.TourTime = 30;
    e.SingleLinkConfig = 3;
    // Entries 2 and 5 hold old addresses that the binding has to wipe, not only the one the link
    // number points to.
    std::strcpy(e.RemoteConfigs[2].IpAddress, "10.9.9.9");
    std::strcpy(e.RemoteConfigs[5].IpAddress, "10.9.9.8");
    loadDecoder(2, 14, *record);

    // Position 3 less the 2 analog channels is digital channel 1, the number expected in both the
    // read and the save.
    EXPECT_TRUE(dropOn(3, { cameraRow(kCamera) }));
    // The drop reads the record from the device again before changing it, so the save builds on
    // the device's present state and not on what was loaded earlier.
    const ExportCall reread = only("Tesra_Client_GetDeviceConfig_V2");
    ASSERT_EQ(reread.args.size(), 5u);
    EXPECT_EQ(reread.args.at(1), 1); // digital channel 1
    EXPECT_EQ(reread.args.at(2), 63);
    const ExportCall save = only("Tesra_Client_SetDeviceConfig_V2");
    ASSERT_EQ(save.bytes.size(), sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    EXPECT_EQ(save.args.at(0), kDecoder);
    EXPECT_EQ(save.args.at(1), 1);

    // The expected record starts as a full copy, so whatever is not set below has to survive the
    // save, among it the connect mode and the tour time.
    DIGIT_CHANNEL_CONFIG_INFO expected = *record;
    DIGIT_CHANNEL_ENTRY &x = expected.Channels[1];
    x.Enable = 1;
    // The link number moves from 3 to 1, because the camera goes into the first entry and the
    // others are emptied.
    x.SingleLinkConfig = 1;
    x.TimeSync = 1;
    std::memset(x.RemoteConfigs, 0, sizeof x.RemoteConfigs);
    DIGIT_REMOTE_CONFIG &r = x.RemoteConfigs[0];
    r.Enable = 1;
    std::strcpy(r.UserName, "admin");
    std::strcpy(r.Password, "cam-secret");
    std::strcpy(r.IpAddress, "192.168.1.20");
    r.Port = 34568;
    r.RemoteChannel = 0;
    std::strcpy(r.ConfigName, "Auto");
    r.DeviceType = 0;
    // Every byte is compared, so the space behind the end of each string must be zero as well.
    EXPECT_EQ(std::memcmp(save.bytes.data(), &expected, sizeof expected), 0) << "only the bound channel changes";
    EXPECT_EQ(box->windowText(3), QStringLiteral("192.168.1.20:1"));

    // A recorder's analog channel binds with the recorder's type (DVR).
    CExportRecorder::ClearCalls();
    // Position 4 is digital channel 2, and the row names the recorder's channel 2, which is shown
    // as 3.
    EXPECT_TRUE(dropOn(4, { channelRow(kRecorder, 2) }));
    const ExportCall second = only("Tesra_Client_SetDeviceConfig_V2");
    ASSERT_EQ(second.bytes.size(), sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    // Points into the bytes held by second, whose size was checked just above.
    const auto *saved = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(second.bytes.data());
    EXPECT_EQ(saved->Channels[2].RemoteConfigs[0].DeviceType, 1);
    EXPECT_EQ(saved->Channels[2].RemoteConfigs[0].RemoteChannel, 2);
    EXPECT_EQ(box->windowText(4), QStringLiteral("192.168.1.30:3"));
}

TEST_F(DecoderDisplayBoxTest, RefusedDropsWriteNothing)
{
    loadDecoder(2, 14, *emptyRecord());
    struct Case
    {
        int window;
        std::vector<std::pair<int, QVariant>> row;
        const char *toast;
    } cases[] = {
        { 0, cameraRow(kCamera), "This channel is an analog channel." },
        { 20, cameraRow(kCamera), "Set channel failed, check channel is exist." },
        { 3, cameraRow(kOffline), "The device is not Online." },
        { 3, cameraRow(77), "The device is not Online." },
        { 3, channelRow(kRecorder, 4), "Digital channel can not set." },
    };
    // Window 0 is one of the 2 analog channels, and 20 lies past the 16 channels. Device 43 is
    // stored but not logged in and 77 is not stored at all; both give the same toast. Recorder
    // channel 4 is one past its last, 3.
    for (const Case &c : cases) {
        FancyMessageBox::instance()->clear();
        // A refused binding still accepts the drop: the window has dealt with it by showing the
        // toast.
        EXPECT_TRUE(dropOn(c.window, { c.row })) << c.toast;
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
    }
    // A recorder's device row and a group row bind nothing and are not taken.
    FancyMessageBox::instance()->clear();
    EXPECT_FALSE(dropOn(3, { { { 35, qlonglong(kRecorder) }, { 36, 1 }, { 39, 0 } }, { { 35, 1 }, { 36, 0 } } }));
    EXPECT_TRUE(toast().isEmpty());
    // Covers all the drops above, since the calls were last cleared in loadDecoder.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetDeviceConfig_V2"), 0u);
}

TEST_F(DecoderDisplayBoxTest, ABindingWhoseReadOrSaveAnswersZeroSavesNothing)
{
    struct Case
    {
        int read;
        int save;
        size_t saves;
    } cases[] = { { 0, 1, 0 }, { -3, 1, 0 }, { 1, 0, 1 }, { 1, -1, 1 } };
    // A read that answers 0 or less ends the binding before a save is sent. With a good read the
    // save goes out once, and its own answer of 0 or less is the failure.
    for (const Case &c : cases) {
        loadDecoder(2, 14, *emptyRecord());
        // Set only after the load, which needs a good read itself; the case's answers then apply
        // to the drop alone.
        serveRecord(*emptyRecord(), c.read, c.save);
        FancyMessageBox::instance()->clear();
        EXPECT_TRUE(dropOn(2, { cameraRow(kCamera) }));
        EXPECT_EQ(toast(), QStringLiteral("set channel failed")) << c.read << " " << c.save;
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetDeviceConfig_V2"), c.saves) << c.read << " " << c.save;
        // The window text may change only after a successful save.
        EXPECT_EQ(box->windowText(2), QStringLiteral("UnEnable")) << c.read << " " << c.save;
    }
}

TEST_F(DecoderDisplayBoxTest, SyncWndModeSendsTheSplitsToTheDecoder)
{
    loadDecoder(2, 14, *emptyRecord());
    box->show();
    box->changePageNo(10);
    EXPECT_TRUE(splits().empty()) << "nothing is sent while unchecked";
    // Checking the box sends the present split at once, without waiting for the next change of
    // layout.
    QTest::mouseClick(box->syncBox(), Qt::LeftButton);
    ASSERT_TRUE(box->syncBox()->isChecked());
    EXPECT_EQ(splits(), (std::vector<std::pair<int, int>> { { 0, 16 } }));

    // A double click on window 5 shows it alone on the decoder; the next one
    // brings the grid back.
    CExportRecorder::ClearCalls();
    CVideoWidget *w = box->videoWnd()->wndAt(5);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w->surface(), Qt::LeftButton, Qt::NoModifier, w->surface()->rect().center());
    QTest::mouseDClick(w->surface(), Qt::LeftButton, Qt::NoModifier, w->surface()->rect().center());
    // The first double click gives (5, 1) and the second (0, 16), in this order.
    EXPECT_EQ(splits(), (std::vector<std::pair<int, int>> { { 5, 1 }, { 0, 16 } }));

    // A split the decoder refuses: a toast, the grid keeps its layout.
    CExportRecorder::SetResult("Tesra_Client_SetDeviceConfigByFunction", -1);
    box->changePageNo(4);
    EXPECT_EQ(toast(), QStringLiteral("The configuration failed! May the device not support this split."));
    // The count takes the asked 4 while the grid still shows 10 windows, so the two differ after a
    // refused split.
    EXPECT_EQ(box->wndCount(), 4);
    EXPECT_EQ(box->videoWnd()->windowsShown(), 10);
}

TEST_F(DecoderDisplayBoxTest, TheWindowMenuFollowsThePlayState)
{
    loadDecoder(2, 14, *emptyRecord());
    box->show();
    // Opens the menu for a window and turns its entries into "text=number", with "-" for a
    // separator. The entries stay in the menu after it is hidden, and the steps below trigger them
    // from there.
    const auto menuFor = [this](int position) {
        box->onRightMenu(handle(position));
        QStringList texts;
        for (QAction *a : box->menu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-")
                                       : QStringLiteral("%1=%2").arg(a->text()).arg(a->data().toInt()));
        box->menu()->hide();
        return texts;
    };
    // Library window 325 is position 5, so only that window is playing and offers to close;
    // position 6 offers a preview instead.
    CExportRecorder::SetPlaying(325, true, kDecoder, 5);
    EXPECT_EQ(menuFor(5), (QStringList { "Close Window=3", "-", "Close All Windows=4" }));
    EXPECT_EQ(menuFor(6), (QStringList { "Preview=2", "-", "Close All Windows=4" }));

    // The actions work on the active window: the decoder's channel p plays
    // in window 320 + p with the main stream.
    CExportRecorder::ClearCalls();
    box->videoWnd()->SetActiveWnd(6);
    // The menu still holds the entries made for window 6: index 0 is the preview, 1 the separator
    // and 2 the closing of all windows.
    box->onRightAction(box->menu()->actions().at(0));
    const ExportCall preview = only("Tesra_Client_StartPreview");
    EXPECT_EQ(preview.args, (std::vector<long long> { kDecoder, 326, 6, 0, 0 }));
    box->onRightAction(box->menu()->actions().at(2));
    const std::vector<ExportCall> stops = CExportRecorder::CallsOf("Tesra_Client_StopPreviewByWnd");
    // Closing all windows stops all 64, not just the 16 on show.
    ASSERT_EQ(stops.size(), 64u);
    EXPECT_EQ(stops.front().args.at(0), 320);
    EXPECT_EQ(stops.back().args.at(0), 383);
}

TEST_F(DecoderDisplayBoxTest, CloseNoticesOfOtherPagesLeaveTheWindowsAlone)
{
    loadDecoder(2, 14, *emptyRecord());
    box->show();
    // Lets the paints caused by show() finish before counting starts; they would otherwise be
    // counted as answers to the notices.
    QApplication::processEvents();
    PaintCounter paints(box->videoWnd()->wndAt(5)->surface());
    // The box owns windows 320 to 383. 100 is far off and 384 is one past the end, so neither may
    // cause a repaint.
    Q_EMIT facade->closeVideoRsp(100);
    Q_EMIT facade->closeVideoRsp(384);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    // 325 less 320 is position 5, the window being counted.
    Q_EMIT facade->closeVideoRsp(325);
    QApplication::processEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(DecoderDisplayBoxTest, HidingClearsTheRecordAndNoPasswordIsLogged)
{
    QStringList lines;
    // A message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through a static pointer.
    static QStringList *sink = nullptr;
    sink = &lines;
    // Debug lines are switched on so that they are searched as well.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { sink->append(text); });

    auto record = emptyRecord();
    record->Channels[0].Enable = 1;
    record->Channels[0].SingleLinkConfig = 1;
    std::strcpy(record->Channels[0].RemoteConfigs[0].IpAddress, "10.0.0.5");
    // Two passwords pass through the box: this one comes with the loaded record, the other from
    // the camera that is dropped.
    std::strcpy(record->Channels[0].RemoteConfigs[0].Password, "stored-secret");
    loadDecoder(2, 14, *record);
    box->show();
    EXPECT_TRUE(dropOn(3, { cameraRow(kCamera) }));
    box->hide();

    // Must happen before the list goes out of scope, since the handler writes into it.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const auto *bytes = reinterpret_cast<const unsigned char *>(box->channelConfig());
    // Checks each byte of the record, so an address or a password left in any entry would show.
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(DIGIT_CHANNEL_CONFIG_INFO), [](unsigned char b) { return b == 0; }));
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("cam-secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("stored-secret"))) << line.toStdString();
    }
}

TEST_F(DecoderDisplayBoxTest, ACloseEventStopsThePreviewsAndDeletesTheBox)
{
    loadDecoder(2, 14, *emptyRecord());
    box->show();
    // The title's close button only hides.
    box->titleBar()->onClose();
    EXPECT_FALSE(box->isVisible());
    // Hiding by the title's button already stops the previews of all 64 windows.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPreviewByWnd"), 64u);
    // No event loop runs in the test, so a deletion asked for with deleteLater would stay pending.
    // Delivering it by hand shows that the title's button asked for none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(box.isNull());

    // The stops of the first closing must not count for the second.
    CExportRecorder::ClearCalls();
    box->show();
    box->close();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPreviewByWnd"), 64u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    // The library forgets the windows that went with it.
    const std::vector<ExportCall> created = CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow");
    ASSERT_EQ(created.size(), 64u);
    // The windows are registered once more with handle 0, so the library keeps no pointer to a
    // deleted widget.
    EXPECT_EQ(created.front().args.at(1), 0);
}

} // namespace
