// The display widget against the facade over the recording stand-in of the
// library: window registration, titles, buttons, digital zoom, menus, full
// screen and the draw callback.
#include "CTestHost.h"
#include "DisplayTestSupport.h"
#include "SanitizerHeap.h"
#include "core/CGlobalData.h"
#include "core/CMainIni.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CMonitorWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Each test builds a real display widget and checks it two ways: through the calls CExportRecorder
// has noted and through the widget's own state, signals or painted pixels. Window numbers are
// global and panel positions start at 0, so window 70 of a display whose first window is 64 sits
// at position 6. ClearCalls separates setup from the step under test, and calls that wait for a
// modal dialog or menu need their answer queued beforehand.
class DisplayTest : public OperationsTest
{
protected:
    // Collects the first argument of each recorded call, in call order. Giving a handle back goes
    // through the same export with handle 0, so windows that a destroyed display releases are
    // listed here too.
    std::vector<long long> createdWindows() const
    {
        std::vector<long long> windows;
        for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow"))
            windows.push_back(call.args.at(0));
        return windows;
    }

    // Takes the position in the panel, not the global window number: window 259 of a display
    // starting at 256 is position 3.
    static void *handleOf(CDisplayWidget &display, int position) { return display.panel()->getWndHandle(position); }

    // Opens a window of the panel as the live page does.
    static void open(CDisplayWidget &display, int window, int device, int channel)
    {
        // The key holds the channel from bit 24 up and the device below it: channel 1 of device 5
        // gives 0x1000005, while channel 0 leaves the bare device number.
        display.onOpenVideo(window, static_cast<long>((channel << 24) | device));
    }

    // The texts of the next context menu, closed unchosen.
    static QStringList menuTexts(CDisplayWidget &display, void *handle)
    {
        QStringList texts;
        // Queued before the right click, because the open menu holds that call until it is closed;
        // the timer then fires inside the menu's own event loop and fills the list before the call
        // returns.
        QTimer::singleShot(0, [&texts] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                texts << a->text();
                // Goes one level down, so an entry of a submenu is found by the same contains()
                // check as a top-level one.
                if (a->menu())
                    for (QAction *sub : a->menu()->actions())
                        texts << sub->text();
            }
            menu->close();
        });
        display.onMouseRightClicked(handle);
        return texts;
    }
};

// The rectangle is in the frame's own coordinates. Tests take its size for the image they paint on
// and for the selection points they convert, so that no layout size is hard-coded.
QRect frameRect(CDisplayWidget &display, int position)
{
    return display.panel()->wndAt(position)->surface()->mainFrame()->rect();
}

} // namespace

TEST_F(DisplayTest, MoreWindowsRegisterOnceAndRenderRangesFollowTheCount)
{
    CDisplayWidget display(nullptr, 0, 64, 4);
    // First window 64 and a count of 4 give 64 to 67.
    EXPECT_EQ(createdWindows(), (std::vector<long long> { 64, 65, 66, 67 }));
    const ExportCall first = CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow").front();
    EXPECT_EQ(first.args.at(1), reinterpret_cast<long long>(handleOf(display, 0)));
    EXPECT_EQ(first.args.at(2), 0);
    const ExportCall callback = only("Tesra_Client_RegisterAllCallback");
    EXPECT_EQ(callback.args.at(1), 1); // group of windows 64-127

    CExportRecorder::ClearCalls();
    // Nine windows need 64 to 72. The first four already have their handles, so just the five new
    // ones may be registered.
    display.setWindowMode(9);
    EXPECT_EQ(createdWindows(), (std::vector<long long> { 68, 69, 70, 71, 72 }));
    const auto render = CExportRecorder::CallsOf("Tesra_Client_SetPlayRenderStatus");
    ASSERT_EQ(render.size(), 2u);
    // The ranges are half open: 64 + 9 = 73 ends the rendered part, and the rest of the group up
    // to 64 + 64 = 128 is switched off. Window 73 therefore belongs to the second range alone.
    EXPECT_EQ(render[0].args, (std::vector<long long> { 64, 73, 1 }));
    EXPECT_EQ(render[1].args, (std::vector<long long> { 73, 128, 0 }));

    CExportRecorder::ClearCalls();
    // Shrinking does not undo a registration, so growing back to a size reached before must make
    // no new call, and the registered count stays at its highest value.
    display.setWindowMode(4);
    display.setWindowMode(9);
    EXPECT_TRUE(createdWindows().empty());
    EXPECT_EQ(display.registeredCount(), 9);

    // Playback registers its windows as kind 1 and no draw callback.
    CExportRecorder::ClearCalls();
    CDisplayWidget playback(nullptr, 2, 256, 16);
    EXPECT_EQ(createdWindows().size(), 16u);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow").front().args.at(2), 1);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RegisterAllCallback"), 0u);
}

// A stream started in a window before the window had a handle (opened while
// the grid did not reach it) starts again once the window is registered, so
// its player draws into it; a recording is not broken off for that.
TEST_F(DisplayTest, WindowPlayingBeforeItsRegistrationStartsAgainIntoIt)
{
    Tesra_DeviceInfo yard = addDevice(5, 4, "Yard");
    yard.LoginHandle = 1; // logged in
    CExportRecorder::AddDevice(yard);
    CDisplayWidget display(nullptr, 0, 0, 4);
    // Windows 6 and 7 lie outside the four-window grid, so both play without a handle. They differ
    // in one point that matters: 7 is also recording.
    CGlobalData::Instance()->addPlayWindow(5, 2, 6, 1, false, false);
    CGlobalData::Instance()->addPlayWindow(5, 3, 7, 0, false, false);
    CExportRecorder::SetPlaying(6, true, 5, 2);
    CExportRecorder::SetPlaying(7, true, 5, 3);
    CExportRecorder::SetRecording(7, true);
    CExportRecorder::ClearCalls();

    // Growing to nine registers windows 4 to 8 and so reaches both playing windows; a single
    // restart is expected, for window 6.
    display.setWindowMode(9);
    const std::vector<ExportCall> starts = CExportRecorder::CallsOf("Tesra_Client_StartPreview");
    ASSERT_EQ(starts.size(), 1u);
    // Device 5, window 6, channel 2 and stream 1 are the values window 6 was added with, so the
    // restart has to repeat the earlier choice.
    EXPECT_EQ(starts[0].args, (std::vector<long long> { 5, 6, 2, 1, 0 }));
    size_t registered = 0;
    size_t started = 0;
    const std::vector<ExportCall> calls = CExportRecorder::Calls();
    // Positions are stored plus one, so that 0 still means the call was not found. The order
    // matters because a player started before its window has a handle would have nothing to draw
    // into.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "Tesra_Client_CreatePlayWindow" && calls[i].args.at(0) == 6)
            registered = i + 1;
        if (calls[i].name == "Tesra_Client_StartPreview")
            started = i + 1;
    }
    EXPECT_GT(registered, 0u);
    EXPECT_LT(registered, started) << "started again before the window had its handle";
}

TEST_F(DisplayTest, FewerWindowsHandTheirPlayersFreedMemoryBack)
{
#ifdef TESRA_OWN_HEAP
    // The measurement depends on how the normal allocator keeps freed memory, which does not hold
    // for a sanitizer's replacement heap.
    GTEST_SKIP() << "the sanitizer's own heap";
#endif
    // The second field of statm is the resident size in pages; with pages of 4096 bytes each one
    // counts as 4 KiB.
    const auto residentKiB = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    };
    CDisplayWidget display(nullptr, 0, 64, 16);
    display.setWindowMode(64);
    // What a player thread leaves when its window shrinks: 64 MiB freed in
    // the thread's own heap below a block that holds the heap's top.
    char *top = nullptr;
    // A separate thread is needed, since the allocator can give it a heap apart from the main
    // thread's. 1024 blocks of 64 KiB make the 64 MiB.
    std::thread player([&top] {
        constexpr size_t kBlock = 64 << 10;
        std::vector<char *> blocks;
        for (int i = 0; i < 1024; ++i) {
            blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
            // Writing to the block makes its pages resident; untouched memory would not show in
            // the measurement.
            std::memset(blocks.back(), 1, kBlock);
        }
        // Allocated last and kept past the thread's end, so the freed blocks below it cannot go
        // back by simply lowering the top of the heap.
        top = static_cast<char *>(std::malloc(kBlock));
        std::memset(top, 1, kBlock);
        for (char *block : blocks)
            std::free(block);
    });
    player.join();
    const long before = residentKiB();
    display.setWindowMode(16);
    // Half of the 64 MiB is enough to pass, which leaves room for other changes in the process.
    // Events are pumped for up to ten seconds, so the memory need not be back when setWindowMode
    // returns.
    const bool returned = PumpEvents([&] { return residentKiB() < before - 32 * 1024; }, std::chrono::seconds(10));
    const long after = residentKiB();
    // Freed after the last measurement, because releasing the top block earlier could shrink the
    // heap by itself and hide a missing hand-back.
    std::free(top);
    EXPECT_TRUE(returned) << before << " KiB before, " << after << " KiB after";
}

TEST_F(DisplayTest, OpenWindowShowsDeviceTitleAndMultiLensButton)
{
    Tesra_DeviceInfo gate = addDevice(4, 2, "Gate");
    gate.SupportMultiLensJoin = 1;
    CExportRecorder::AddDevice(gate);
    addDevice(5, 2, "Yard");
    CDisplayWidget display(nullptr, 0, 0, 4);
    display.show();
    open(display, 0, 4, 0);
    open(display, 1, 5, 1);
    auto *gateWnd = static_cast<CMonitorWidget *>(display.panel()->wndAt(0));
    auto *yardWnd = static_cast<CMonitorWidget *>(display.panel()->wndAt(1));
    QCoreApplication::processEvents();
    // Channels count from 0 in the key but from 1 in the title: channel 0 reads CH01 and channel 1
    // reads CH02.
    EXPECT_EQ(gateWnd->titleLabel()->text(), QStringLiteral("Gate_CH01"));
    EXPECT_EQ(yardWnd->titleLabel()->text(), QStringLiteral("Yard_CH02"));
    EXPECT_FALSE(gateWnd->buttons().front()->isHidden());
    EXPECT_TRUE(yardWnd->buttons().front()->isHidden());
    // Channel 0 of device 4 packs to (0 << 24) | 4 = 4. After the close below, the key falls back
    // to 0.
    EXPECT_EQ(display.getWndChannelKey(0), 4);
    EXPECT_TRUE(display.isWndOpened(0));
    // Window 64 is outside this display's four windows and must read as not open.
    EXPECT_FALSE(display.isWndOpened(64));

    display.onCloseVideo(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(gateWnd->titleLabel()->text().isEmpty());
    EXPECT_EQ(display.getWndChannelKey(0), 0);
    EXPECT_FALSE(display.isWndOpened(0));
}

TEST_F(DisplayTest, RegionOfAWindowOnPageTwoIsDrawnThereAndClearedByItsClose)
{
    CDisplayWidget display(nullptr, 0, 64, 16);
    display.resize(800, 600);
    display.show();
    QCoreApplication::processEvents();
    QSignalSpy stopped(&display, &CDisplayWidget::stopVideo);

    display.setSelectRegion(70, 0, 0, 4096, 4096);
    EXPECT_TRUE(display.hasRegion(6));
    const QSize size = frameRect(display, 6).size();
    // The probe points below are worked out from the width, so an image of a few pixels would make
    // them meaningless.
    ASSERT_GT(size.width(), 10);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The callback gets the global window number 70 with the handle of position 6, as a player
        // of the second page would pass them; 1 means that it painted.
        EXPECT_EQ(CDisplayWidget::drawFrame(70, &painter, reinterpret_cast<uintptr_t>(handleOf(display, 6)), 704, 576,
                      25, 2048, display.drawUser()),
            1);
    }
    // The region starts at the top left corner, so its upper edge crosses row 0 a quarter of the
    // way along. The opposite corner lies outside it and keeps the black fill.
    EXPECT_EQ(image.pixelColor(size.width() / 4, 0), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(size.width() - 2, size.height() - 2), QColor(Qt::black));

    // Width 0 hides it; a size shows the new one.
    display.setSelectRegion(70, 0, 0, 0, 100);
    EXPECT_FALSE(display.hasRegion(6));
    display.setSelectRegion(70, 100, 100, 200, 200);
    EXPECT_TRUE(display.hasRegion(6));

    display.onVideoOpration(handleOf(display, 6), BTN_CLOSE);
    ASSERT_EQ(stopped.count(), 1);
    // The signal carries the global number 70 although the click came in by handle; a receiver
    // given position 6 would stop a window of the first page.
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 70);
    EXPECT_FALSE(display.hasRegion(6));
}

TEST_F(DisplayTest, DrawCallbackPaintsTheRateLineOnlyWhereAsked)
{
    // The rate comes in Kb/s and is divided by 1024: 2048 gives 2, printed without a decimal, and
    // 3584 gives 3.5.
    EXPECT_EQ(CDisplayWidget::rateText(25, 2048), QStringLiteral("Frame Rate:25FPS,Bit Rate:2Mb/s"));
    EXPECT_EQ(CDisplayWidget::rateText(25, 3584), QStringLiteral("Frame Rate:25FPS,Bit Rate:3.5Mb/s"));

    CMainIni::setShowBitRate(true);
    CDisplayWidget live(nullptr, 0, 0, 4);
    CDisplayWidget playback(nullptr, 2, 256, 4);
    live.resize(640, 480);
    playback.resize(640, 480);
    live.show();
    playback.show();
    QCoreApplication::processEvents();

    // Paints one callback on a black image and returns its result with the number of pure green
    // pixels in the top 20 rows, where the rate line goes. A null display stands for a player with
    // user value 0.
    auto draw = [](CDisplayWidget *display, int window, int width, void *handle) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        const int result = CDisplayWidget::drawFrame(window, &painter, reinterpret_cast<uintptr_t>(handle), width, 576,
            25, 2048, display ? display->drawUser() : 0);
        // Painting has to be finished before the image is read back.
        painter.end();
        int green = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 320; ++x)
                green += image.pixelColor(x, y) == QColor(0, 255, 0);
        return std::make_pair(result, green);
    };
    const auto shown = draw(&live, 1, 704, handleOf(live, 1));
    EXPECT_EQ(shown.first, 1);
    EXPECT_GT(shown.second, 0);
    EXPECT_EQ(draw(&playback, 257, 704, handleOf(playback, 1)).second, 0);

    // Bad window, empty picture, null user.
    EXPECT_EQ(draw(&live, -1, 704, handleOf(live, 1)).first, 0);
    EXPECT_EQ(draw(&live, 1, 0, handleOf(live, 1)).first, 0);
    EXPECT_EQ(draw(nullptr, 1, 704, handleOf(live, 1)).first, 0);
    // Window 70 is a valid number, but not one of this display's windows 0 to 3.
    EXPECT_EQ(draw(&live, 70, 704, nullptr).first, 0);

    CMainIni::setShowBitRate(false);
    // Hiding and showing the page is enough for it to take up the changed setting; no new display
    // is needed.
    live.hide();
    live.show();
    EXPECT_EQ(draw(&live, 1, 704, handleOf(live, 1)).second, 0);
}

// Nothing is asserted about the picture: the test passes by running to its end, with the callback
// on one thread while the GUI thread changes the region and the geometry it reads.
TEST_F(DisplayTest, DrawCallbackRunsBesideRegionChangesOnOtherThreads)
{
    CDisplayWidget display(nullptr, 0, 0, 4);
    display.resize(640, 480);
    display.show();
    QCoreApplication::processEvents();
    // Fetched on the GUI thread before the player starts, so the worker does not look it up in the
    // panel while that is being resized.
    void *handle = handleOf(display, 2);
    std::atomic<bool> done { false };
    QThread *player = QThread::create([&] {
        QImage image(160, 120, QImage::Format_RGB32);
        while (!done) {
            QPainter painter(&image);
            CDisplayWidget::drawFrame(
                2, &painter, reinterpret_cast<uintptr_t>(handle), 704, 576, 25, 2048, display.drawUser());
        }
    });
    player->start();
    for (int i = 0; i < 300; ++i) {
        // The height runs through 0, 1000 and 2000, so empty and filled regions alternate under
        // the painting thread, while the width of the display moves between 640 and 646.
        display.setSelectRegion(2, i, i, 1000, (i % 3) * 1000);
        display.resize(640 + i % 7, 480);
        QCoreApplication::processEvents();
    }
    // The player uses the handle and the display by reference, so it must have ended before either
    // leaves scope.
    done = true;
    player->wait();
    delete player;
}

TEST_F(DisplayTest, DestroyedDisplayUnregistersAndLateDrawsFindNothing)
{
    // Marks window 66 as playing, which sets it apart from its idle neighbours when the display is
    // destroyed.
    CExportRecorder::SetPlaying(66, true, 4, 0);
    auto display = std::make_unique<CDisplayWidget>(nullptr, 0, 64, 4);
    display->resize(640, 480);
    display->show();
    QCoreApplication::processEvents();
    display->setSelectRegion(65, 0, 0, 4096, 4096);
    // Both values are copied out now, because the player goes on using them after the display is
    // gone and must not reach through the pointer for them.
    const intptr_t user = display->drawUser();
    const auto handle = reinterpret_cast<uintptr_t>(handleOf(*display, 1));

    // A player keeps drawing through the key it was given while the GUI
    // thread destroys the display.
    std::atomic<bool> gone { false };
    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    std::atomic<int> drawn { 0 };
    std::atomic<int> drawnAfter { 0 };
    QThread *player = QThread::create([&] {
        QImage image(160, 120, QImage::Format_RGB32);
        while (!done) {
            // Read before the draw: a draw that began while the display still existed may rightly
            // succeed, and must not count as one made after its end.
            const bool wasGone = gone;
            QPainter painter(&image);
            if (CDisplayWidget::drawFrame(65, &painter, handle, 704, 576, 25, 2048, user) == 1) {
                ++drawn;
                drawnAfter += wasGone;
            }
            ++rounds;
        }
    });
    player->start();
    QDeadlineTimer deadline(10000);
    // Waits for 20 successful draws, so that the display is destroyed under a player that is
    // really painting. The deadline is shared with the second wait and keeps a failure from
    // hanging the test.
    while (drawn < 20 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_GE(drawn, 20);
    // Drops the registrations made during setup, so the checks below see just what the destructor
    // sends.
    CExportRecorder::ClearCalls();
    display.reset();
    gone = true;
    const int seen = rounds;
    // Counts rounds, not successful draws, since draws are expected to fail by now. Twenty more
    // rounds give a late draw the chance to show up.
    while (rounds < seen + 20 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    done = true;
    player->wait();
    delete player;
    EXPECT_EQ(drawnAfter, 0);

    // The group's callback goes; idle windows lose their handle, the playing
    // window 66 keeps it (the library stops its channel by it).
    EXPECT_EQ(only("Tesra_Client_RegisterAllCallback").args, (std::vector<long long> { 0, 1, 0, 0 }));
    EXPECT_EQ(createdWindows(), (std::vector<long long> { 64, 65, 67 }));
    for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow"))
        EXPECT_EQ(call.args.at(1), 0);

    // A display that registered the same page later keeps its registrations
    // when the older one goes.
    auto older = std::make_unique<CDisplayWidget>(nullptr, 0, 64, 2);
    // Registers the same windows 64 and 65 again, so the library now holds the newer display's
    // handles; a release by the older one would wipe them.
    CDisplayWidget newer(nullptr, 0, 64, 2);
    CExportRecorder::ClearCalls();
    older.reset();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RegisterAllCallback"), 0u);
    EXPECT_TRUE(createdWindows().empty());
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    newer.resize(640, 480);
    newer.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(CDisplayWidget::drawFrame(65, &painter, 0, 704, 576, 25, 2048, newer.drawUser()), 1);
}

TEST_F(DisplayTest, SelectionZoomsInNormalisedCoordinates)
{
    CDisplayWidget display(nullptr, 0, 0, 1);
    display.resize(800, 600);
    display.show();
    QCoreApplication::processEvents();
    void *handle = handleOf(display, 0);
    QSubWidget *surface = display.panel()->wndAt(0)->surface();
    const QSize size = frameRect(display, 0).size();
    const int w = size.width();
    const int h = size.height();

    // Arguments are the window, left, top, right and bottom on a scale of 0 to 8192, then the two
    // values handed through from the selection.
    auto lastRegion = [] { return CExportRecorder::CallsOf("Tesra_Client_DisplayRegion").back().args; };
    display.slot_SelectRegion(handle, QPoint(0, 0), QPoint(w / 2, h / 2), 3, 4);
    const auto forward = lastRegion();
    // The expectation multiplies before it divides, in whole numbers, as rounding shows for odd
    // sizes: a width of 801 gives 400 * 8192 / 801 = 4090, not 4096.
    EXPECT_EQ(forward, (std::vector<long long> { 0, 0, 0, w / 2 * 8192 / w, h / 2 * 8192 / h, 3, 4, 1 }));
    // Without this reset the next selection would be mapped inside the zoom just made. Dragged
    // from the opposite corner, it must give the same region.
    surface->setZoomRect(QRect());
    display.slot_SelectRegion(handle, QPoint(w / 2, h / 2), QPoint(0, 0), 3, 4);
    EXPECT_EQ(lastRegion(), forward);

    // A second zoom maps inside the first.
    const QRect first = surface->zoomRect();
    display.slot_SelectRegion(handle, QPoint(w / 2, 0), QPoint(w, h / 2), 0, 0);
    const auto inner = lastRegion();
    // The selection is scaled to the current zoom and shifted by its left edge: with a zoom from 0
    // that is 4096 wide, the middle of the window maps to 2048.
    EXPECT_EQ(inner[1], first.left() + (w / 2) * first.width() / w);
    // QRect::right() and bottom() name the last point inside, one less than left plus width, hence
    // the added 1.
    EXPECT_LE(inner[3], first.right() + 1);
    EXPECT_LE(inner[4], first.bottom() + 1);

    // A failed zoom keeps the rectangle; zero width zooms out.
    const QRect kept = surface->zoomRect();
    CExportRecorder::SetResult("Tesra_Client_DisplayRegion", -1);
    display.slot_SelectRegion(handle, QPoint(1, 1), QPoint(5, 5), 0, 0);
    EXPECT_EQ(surface->zoomRect(), kept);
    // The set result applies to later calls as well, so success has to be restored before the last
    // case.
    CExportRecorder::SetResult("Tesra_Client_DisplayRegion", 1);
    surface->setZoomRect(QRect());
    display.slot_SelectRegion(handle, QPoint(10, 10), QPoint(10, 50), 0, 0);
    EXPECT_EQ(lastRegion(), (std::vector<long long> { 0, 0, 0, 8192, 8192, 0, 0, 1 }));
}

TEST_F(DisplayTest, VideoColorOnlyForTheMakersDevicesOnLivePages)
{
    struct Case
    {
        int vendor;
        bool offered;
    };
    for (const Case &c : { Case { 0, true }, Case { 8, true }, Case { 10, true }, Case { 2, false } }) {
        Tesra_DeviceInfo device = addDevice(4, 1);
        device.Vendor = c.vendor;
        CExportRecorder::AddDevice(device);
        // Window 3 is entered as playing channel 0 of the device, the same window whose menu is
        // opened below.
        CGlobalData::Instance()->addPlayWindow(4, 0, 3, 1, false, false);
        CDisplayWidget display(nullptr, 0, 0, 4);
        open(display, 3, 4, 0);
        const QStringList texts = menuTexts(display, handleOf(display, 3));
        EXPECT_EQ(texts.contains(QStringLiteral("Video Color")), c.offered) << c.vendor;
        EXPECT_TRUE(texts.contains(QStringLiteral("Extra Stream"))) << c.vendor;
        // Drops the shared data, so the window entry of one vendor does not carry over into the
        // next case.
        CGlobalData::UnInstance();
    }
    CDisplayWidget playback(nullptr, 2, 256, 4);
    // Window 259 is position 3 of a page that starts at 256.
    open(playback, 259, 4, 0);
    const QStringList texts = menuTexts(playback, handleOf(playback, 3));
    EXPECT_TRUE(texts.contains(QStringLiteral("Close Video")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Video Color")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Close All Video")));
}

TEST_F(DisplayTest, RecordWithoutDiskAsksAndYesGoesToTheSettings)
{
    CDisplayWidget display(nullptr, 0, 0, 4);
    QSignalSpy gotoPage(&display, &CDisplayWidget::gotoFunctionWidget);
    bool asked = false;
    // Has to be queued first: the question box blocks onVideoOpration until a button is clicked.
    answerNextQuestion(QStringLiteral("Yes"), &asked);
    display.onVideoOpration(handleOf(display, 1), BTN_RECORD);
    EXPECT_TRUE(asked);
    ASSERT_EQ(gotoPage.count(), 1);
    EXPECT_EQ(gotoPage.at(0).at(0).toInt(), 8);
    // The toggle goes on whatever the answer: a live window records by plan.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SetSkedra"), 1u);

    asked = false;
    answerNextQuestion(QStringLiteral("No"), &asked);
    display.onVideoOpration(handleOf(display, 1), BTN_RECORD);
    EXPECT_TRUE(asked);
    // Still the one signal from the first question: "No" must not lead to the settings page.
    EXPECT_EQ(gotoPage.count(), 1);
}

// The library told that no chosen disk takes a new recording: the record
// button of a live window does not stay on for a recording that does not
// start, and the operator is told why. Once a disk takes recordings again the
// button shows the plan's recording on.
TEST_F(DisplayTest, RecordButtonStaysOffWhileNoDiskTakesARecording)
{
    CExportRecorder::SetRecordDisks({ "/records" });
    CDisplayWidget display(nullptr, 0, 0, 4);
    auto *window = qobject_cast<CMonitorWidget *>(display.panel()->wndAt(1));
    ASSERT_NE(window, nullptr);
    // Index 1 is the record button in the overlay's fixed button order.
    QToolButton *record = window->buttons().at(1);
    // The message box is shared, so a text left by an earlier test could satisfy the check below.
    // It may not exist yet.
    if (FancyMessageBox *toast = FancyMessageBox::instance())
        toast->setText(QString());

    // The last value is 1 while no disk takes a recording and 0 once one does again. Events are
    // processed before the click, so that the window has taken in the new state.
    raise(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 1);
    QCoreApplication::processEvents();
    record->click();
    EXPECT_FALSE(record->isChecked());
    // The plan is on: it records once a disk takes it.
    Tesra_WndRecordSchedule plan {};
    ASSERT_TRUE(CExportRecorder::FindSchedule(1, &plan));
    EXPECT_EQ(plan.Enable, 1);
    ASSERT_NE(FancyMessageBox::instance(), nullptr);
    EXPECT_EQ(FancyMessageBox::instance()->text(), CGlobalLogic::noRecordDiskRoomText());

    raise(TESRA_EVENT_WINDOW, TESRA_WINDOW_RECORD_DISK_ROOM, 0, 0, 0);
    QCoreApplication::processEvents();
    // The button was left off while the plan was on, so this click has to bring the button into
    // line and not switch the plan off.
    record->click();
    EXPECT_TRUE(record->isChecked());
    ASSERT_TRUE(CExportRecorder::FindSchedule(1, &plan));
    EXPECT_EQ(plan.Enable, 1);
}

TEST_F(DisplayTest, EscapeLeavesFullScreen)
{
    QWidget page;
    // The page owns the display and deletes it, so it is created with new and not freed here.
    auto *display = new CDisplayWidget(&page, 0, 0, 4);
    page.show();
    QSignalSpy changed(display, &CDisplayWidget::fullScreenChanged);
    QSignalSpy modeNum(display, &CDisplayWidget::setWndModeNum);
    display->onShowFullScreen(true);
    // In full screen the panel is a top-level window of its own, which is why the key goes to the
    // panel and not to the page.
    EXPECT_TRUE(display->panel()->isWindow());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(display->panel(), &escape);
    EXPECT_FALSE(display->panel()->isWindow());
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_EQ(modeNum.count(), 1);
    ASSERT_EQ(changed.count(), 2);
    // The second change is the one for leaving; its second value is the window count of 4 to go
    // back to.
    EXPECT_EQ(changed.at(1).at(1).toInt(), 4);

    // Escape outside full screen does nothing here.
    QApplication::sendEvent(display->panel(), &escape);
    EXPECT_EQ(modeNum.count(), 1);
}
