// Automatic capture on injected timer ticks.
#include "OperationsTestSupport.h"
#include "core/CAutoCapture.h"

#include <QTimerEvent>

namespace {

// Drives the capture object by hand: SetUp injects the clock, tick() delivers the timer event, and
// the tests read the resulting paths from CExportRecorder, so none has to wait for a real
// interval.
class AutoCaptureTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        capture = CAutoCapture::Instance();
        // The lambda reads `now` at the moment of each call. It stays at 09:05:03.042 on 7 May
        // 2024, hence the stamp 20240507090503042 in the expected names.
        capture->setClock([this] { return now; });
        CExportRecorder::SetCapturePath("/pics");
    }
    void TearDown() override
    {
        // The clock lambda points into this fixture, so the capture object is dropped before the
        // fixture goes away.
        CAutoCapture::UnInstance();
        OperationsTest::TearDown();
    }
    void tick(int timerId)
    {
        // sendEvent delivers synchronously and takes no ownership, so the event can live on the
        // stack and the captures are recorded by the time tick() returns.
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(capture, &event);
    }

    CAutoCapture *capture = nullptr;
    QDateTime now = QDateTime(QDate(2024, 5, 7), QTime(9, 5, 3, 42));
};

} // namespace

TEST_F(AutoCaptureTest, EachTickCapturesEveryOpenWindow)
{
    addDevice(3, 2, "Gate");
    addDevice(4, 1, "Back/yard:1");
    CGlobalData *data = CGlobalData::Instance();
    data->addPlayWindow(3, 0, 0, 0, false, false);
    data->addPlayWindow(4, 0, 5, 1, false, false);
    data->addPlayWindow(9, 1, 6, 0, false, false); // a device the library does not know
    capture->onAutoCapture(true, 30);
    ASSERT_NE(capture->timerId(), -1);
    tick(capture->timerId());

    const std::vector<ExportCall> shots = CExportRecorder::CallsOf("Tesra_Client_CaptureByWnd");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].args, (std::vector<long long> { 0, 0 }));
    // The folder is the device name plus the channel counted from one: channel 0 of "Gate" gives
    // Gate_1.
    EXPECT_EQ(shots[0].text, "/pics/Gate_1/20240507090503042_auto.bmp");
    // The slash and the colon in the name both become underscores, so a name cannot add a folder
    // level.
    EXPECT_EQ(shots[1].text, "/pics/Back_yard_1_1/20240507090503042_auto.bmp");
    // Device 9 has no name to offer, so its part is empty and channel 1 leaves "_2"; the window is
    // still captured.
    EXPECT_EQ(shots[2].text, "/pics/_2/20240507090503042_auto.bmp");
    for (const ExportCall &shot : shots)
        EXPECT_TRUE(CAutoCapture::isAutoCapturePath(QString::fromStdString(shot.text))) << shot.text;
    // The same path without the _auto suffix must not count as automatic.
    EXPECT_FALSE(CAutoCapture::isAutoCapturePath(QStringLiteral("/pics/Gate_1/20240507090503042.bmp")));
}

TEST_F(AutoCaptureTest, TwoWindowsOfOneChannelGiveTwoPictures)
{
    addDevice(3, 1, "Gate");
    CGlobalData::Instance()->addPlayWindow(3, 0, 0, 0, false, false);
    CGlobalData::Instance()->addPlayWindow(3, 0, 1, 0, false, false);
    int step = 0;
    // The clock moves one millisecond per reading. With a fixed time both windows would get the
    // same path, as they share the folder Gate_1. The names ending in 042 and 043 also need
    // exactly one reading per picture.
    capture->setClock([&] { return now.addMSecs(step++); });
    capture->onAutoCapture(true, 5);
    tick(capture->timerId());
    const std::vector<ExportCall> shots = CExportRecorder::CallsOf("Tesra_Client_CaptureByWnd");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].text, "/pics/Gate_1/20240507090503042_auto.bmp");
    EXPECT_EQ(shots[1].text, "/pics/Gate_1/20240507090503043_auto.bmp");
}

TEST_F(AutoCaptureTest, WithoutWindowsATickDoesNothing)
{
    capture->onAutoCapture(true, 10);
    tick(capture->timerId());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CaptureByWnd"), 0u);
}

TEST_F(AutoCaptureTest, ANewIntervalReplacesTheRunningTimer)
{
    addDevice(3, 1);
    CGlobalData::Instance()->addPlayWindow(3, 0, 0, 0, false, false);
    capture->onAutoCapture(true, 30);
    capture->onAutoCapture(true, 60);
    EXPECT_EQ(capture->intervalSeconds(), 60);
    // A replaced timer must not stay behind as a child object.
    EXPECT_EQ(capture->findChildren<QObject *>().size(), 0);
    tick(capture->timerId());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CaptureByWnd"), 1u);

    // The id is kept because timerId() is -1 after the stop; a late tick with the old id must
    // capture nothing.
    const int last = capture->timerId();
    capture->onAutoCapture(false, 60);
    EXPECT_EQ(capture->timerId(), -1);
    tick(last);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CaptureByWnd"), 1u);
}

TEST_F(AutoCaptureTest, AnIntervalBelowOneSecondBecomesTheDefault)
{
    // Zero and a negative value both fall back to 60 seconds, while 1 is the smallest value kept
    // as given.
    for (int seconds : { 0, -5 }) {
        capture->onAutoCapture(true, seconds);
        EXPECT_NE(capture->timerId(), -1);
        EXPECT_EQ(capture->intervalSeconds(), 60) << seconds;
    }
    capture->onAutoCapture(true, 1);
    EXPECT_EQ(capture->intervalSeconds(), 1);
}
