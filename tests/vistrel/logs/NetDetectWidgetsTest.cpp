// The network diagnostics without a device: rate texts and curve scales, the
// spline, the drop log's reading and export text, the upload tokens, the
// navigation buttons, the dialog's page switching, the ping statistics and
// the stream statistics' curve.
#include "CTestHost.h"
#include "core/CLiveRequestBook.h"
#include "core/FacadeTestSupport.h"
#include "logs/CNetDetectDialog.h"
#include "logs/CNetLostConetLogInfo.h"
#include "logs/CNetTrafficDataWidget.h"
#include "logs/CNetTrafficDetection.h"
#include "logs/CNetworkTools.h"
#include "logs/CStreamDataWidget.h"
#include "logs/CUploadTokenRegistry.h"
#include "logs/CVCenterButton.h"
#include "logs/CardinalSpline.h"
#include "logs/DropLogText.h"
#include "tesralink/TesraLink.h"
#include "tesralink/TesraLinkDiagnostics.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

void setText(char *field, size_t size, const char *text)
{
    // The whole field is zeroed first, so a shorter text ends in zeros. A text that fills the
    // field is copied up to its size and gets no terminator, just as a fixed-width device field
    // may arrive.
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}

// Channel 0: two drops on one day and one on the next (the export example);
// channel 1: no camera; channel 2: its last record belongs to another channel.
std::unique_ptr<Tesra_LostConetLogInfo> sampleLog()
{
    auto log = std::make_unique<Tesra_LostConetLogInfo>();
    // Channel 1 relies on this: it later gets only its number, so its zero drop count and empty
    // address come from here.
    std::memset(log.get(), 0, sizeof(*log));
    log->ChannelCount = 3;
    log->Enabled = 1;
    Tesra_LostConetChannelInfo &first = log->Channels[0];
    first.Channel = 0;
    first.LostCount = 3;
    // LostCount and FirstRecord mark out a span in the Records array that the channels share.
    // Channel 0 owns indices 0 to 2, and channel 2 claims index 3.
    first.FirstRecord = 0;
    setText(first.IPAddr, sizeof(first.IPAddr), "192.0.2.10");
    const char *times[] = { "2020-05-06 10:01:02", "2020-05-06 11:12:13", "2020-05-07 08:00:00" };
    for (int i = 0; i < 3; ++i) {
        log->Records[i].Channel = 0;
        setText(log->Records[i].Time, sizeof(log->Records[i].Time), times[i]);
    }
    log->Channels[1].Channel = 1;
    Tesra_LostConetChannelInfo &third = log->Channels[2];
    third.Channel = 2;
    third.LostCount = 1;
    third.FirstRecord = 3;
    setText(third.IPAddr, sizeof(third.IPAddr), "192.0.2.12");
    // The record at index 3 carries channel number 7 although channel 2's span points at it. A
    // reader that trusted the span alone would show this time for channel 2.
    log->Records[3].Channel = 7;
    setText(log->Records[3].Time, sizeof(log->Records[3].Time), "2020-05-08 09:00:00");
    return log;
}

class NetDetectWidgetsTest : public FacadeTest
{
protected:
    void TearDown() override { TearDownWithModels(); }
};

} // namespace

TEST_F(NetDetectWidgetsTest, RateTextsTakeTheUnitOfTheirOwnValue)
{
    // The unit changes only above a power of 1024, not at it: 1048576 is still 1024 Kbits/s, and
    // one bit more becomes 1.00 Mb/s. Kilobits are printed whole, so 1025 gives 1, while megabits
    // keep two decimals, so 1572865 / 1048576 gives 1.50.
    const struct
    {
        int bits;
        const char *text;
    } cases[] = { { 1048576, "1024 Kbits/s" }, { 1048577, "1.00 Mb/s" }, { 1024, "1024 bit/s" }, { 1025, "1 Kbits/s" },
        { 1572864 + 1, "1.50 Mb/s" }, { 0, "0 bit/s" } };
    for (const auto &c : cases)
        EXPECT_EQ(CNetTrafficDetection::formatRate(c.bits), QString::fromLatin1(c.text)) << c.bits;
}

TEST_F(NetDetectWidgetsTest, TrafficCurveScaleGridAndSampleCap)
{
    CNetTrafficDataWidget curve;
    curve.resize(600, 300);
    curve.clearData();
    // The upper label stands for two units and the lower for one. The figure in brackets is the
    // same rate in bytes: 1600 / 8 = 200 and 800 / 8 = 100.
    EXPECT_EQ(curve.unit(), 800);
    EXPECT_EQ(curve.upperLabel(), QStringLiteral("1600Kbits/s(200KB/s)"));
    EXPECT_EQ(curve.lowerLabel(), QStringLiteral("800Kbits/s(100KB/s)"));
    // The scale holds up to and including three units: 2400 Kbits is exactly 3 * 800 and keeps
    // 800. The next value, 2458624, is 2401 * 1024 and doubles the unit to 1600.
    curve.addData(2400 * 1024, 0);
    EXPECT_EQ(curve.unit(), 800);
    curve.addData(2458624, 0);
    EXPECT_EQ(curve.unit(), 1600);
    // The transmit value alone can raise the scale too. 4801 Kbits is just over 3 * 1600 = 4800,
    // so the unit doubles again to 3200.
    curve.addData(0, 4801 * 1024);
    EXPECT_EQ(curve.unit(), 3200);

    // Axes and labels from the start; both curves from the third sample.
    curve.clearData();
    curve.addData(1000, 2000);
    curve.addData(1000, 2000);
    // grab() renders the widget at once without it being shown, so the count read next belongs to
    // a painting with two samples.
    curve.grab();
    EXPECT_EQ(curve.paintedCurves(), 0);
    curve.addData(1000, 2000);
    curve.grab();
    EXPECT_EQ(curve.paintedCurves(), 2);

    // Three samples are already held, so these make 123 and the cap of 100 drops the oldest 23:
    // the three earlier ones and i = 0 to 19. The first one left is i = 20, hence 20 received and
    // 1020 sent.
    for (int i = 0; i < 120; ++i)
        curve.addData(i, 1000 + i);
    ASSERT_EQ(curve.receiveSamples().size(), 100);
    EXPECT_EQ(curve.receiveSamples().first(), 20);
    EXPECT_EQ(curve.transmitSamples().first(), 1020);
}

TEST_F(NetDetectWidgetsTest, StreamCurveScaleAndSampleCap)
{
    CStreamDataWidget curve;
    curve.resize(600, 300);
    EXPECT_EQ(curve.upperLabel(), QStringLiteral("400Kb/s"));
    EXPECT_EQ(curve.lowerLabel(), QStringLiteral("200Kb/s"));
    // The limit is three units here as well: 600 is 3 * 200 and stays at 200, while 601 moves to
    // 400. Clearing before each value makes every case start from a single sample, so an earlier,
    // larger value cannot hold the scale up.
    for (const auto &[value, unit] : { std::pair { 700, 400 }, { 601, 400 }, { 600, 200 } }) {
        curve.clearData();
        curve.addData(value);
        EXPECT_EQ(curve.unit(), unit) << value;
    }
    curve.clearData();
    curve.addData(10);
    curve.addData(20);
    curve.grab();
    EXPECT_FALSE(curve.paintedCurve());
    curve.addData(30);
    curve.grab();
    EXPECT_TRUE(curve.paintedCurve());
    // With 10, 20 and 30 already held there are 153 samples. The cap drops 53 of them, those three
    // and 0 to 49, which leaves 50 at the front.
    for (int i = 0; i < 150; ++i)
        curve.addData(i);
    ASSERT_EQ(curve.samples().size(), 100);
    EXPECT_EQ(curve.samples().first(), 50);
}

TEST_F(NetDetectWidgetsTest, SplinePassesThroughEveryPoint)
{
    const QVector<QPointF> points = { { 0, 0 }, { 10, 5 }, { 20, -5 }, { 30, 0 } };
    const QPainterPath path = CardinalSpline::smoothCurve(points, false, 0.5, 16);
    // Every point is a sample of the path, and the path ends just short of
    // the last one (the span's last sample is not drawn).
    ASSERT_GE(path.elementCount(), 16 * 3);
    // The last point is left out of the search because the path stops before it; the bounds on the
    // final element below cover that end instead.
    for (const QPointF &point : points.mid(0, 3)) {
        bool found = false;
        for (int i = 0; i < path.elementCount() && !found; ++i) {
            const QPointF e = path.elementAt(i);
            // The samples are computed in floating point, so a point counts as met within a tiny
            // tolerance rather than by exact equality.
            found = qAbs(e.x() - point.x()) < 1e-9 && qAbs(e.y() - point.y()) < 1e-9;
        }
        EXPECT_TRUE(found) << point.x();
    }
    const QPointF last = path.elementAt(path.elementCount() - 1);
    // The last span runs from x = 20 to 30 in 16 steps, so the final drawn sample has to lie less
    // than one unit before 30 without reaching it.
    EXPECT_LT(last.x(), 30);
    EXPECT_GT(last.x(), 29);
    // A single point has no span to interpolate. The result may hold a lone starting element at
    // most, and no neighbouring point may be needed.
    EXPECT_TRUE(CardinalSpline::smoothCurve({ { 1, 1 } }, false, 0.5, 16).elementCount() <= 1);
}

TEST_F(NetDetectWidgetsTest, DropLogReadingAndExportText)
{
    const auto log = sampleLog();
    // The newest drop is the last record of the span: 0 + 3 - 1 = index 2.
    EXPECT_EQ(DropLogText::lastLostTime(*log, 0), QStringLiteral("2020-05-07 08:00:00"));
    EXPECT_EQ(DropLogText::lastLostTime(*log, 1), QStringLiteral("--------")); // no drops
    EXPECT_EQ(DropLogText::lastLostTime(*log, 2), QStringLiteral("--------")); // another channel's record

    // Records are grouped by the date part of their time text, and each group opens with its own
    // count, so the count has to be known before the times are written. Lines end in CR LF and a
    // blank line closes each day. The two drops of 2020-05-06 form one block and the single one of
    // 2020-05-07 the next.
    const QByteArray expected = "IP:192.0.2.10\r\n\r\n"
                                "Total drop times:3\r\n\r\n"
                                "Date:2020-05-06 drop times:2\r\n"
                                "Drop time :10:01:02\r\n"
                                "Drop time :11:12:13\r\n"
                                "\r\n"
                                "Date:2020-05-07 drop times:1\r\n"
                                "Drop time :08:00:00\r\n"
                                "\r\n";
    EXPECT_EQ(DropLogText::exportText(*log, 0), expected);
    // Without drops the header is still written in full, with an empty address and a zero total,
    // and no day block follows.
    EXPECT_EQ(DropLogText::exportText(*log, 1), QByteArray("IP:\r\n\r\nTotal drop times:0\r\n\r\n"));
}

TEST_F(NetDetectWidgetsTest, OversizedDropLogValuesStayInsideTheRecord)
{
    auto log = sampleLog();
    // The counts come from the device record and are clamped to 0 to 64 before anything loops over
    // channels.
    log->ChannelCount = 100000;
    EXPECT_EQ(DropLogText::channelCount(*log), 64);
    log->ChannelCount = -5;
    EXPECT_EQ(DropLogText::channelCount(*log), 0);

    Tesra_LostConetChannelInfo &entry = log->Channels[0];
    int first = 0;
    int count = 0;
    // Each case gives the claimed start and count, then the span expected after clipping to the
    // 2048 records. Start 2047 with 5 drops leaves room for one, and start 2048 or -1 gives an
    // empty span at 0. A negative count keeps its start but yields no records, as with 10 and -4.
    const struct
    {
        int first, lost, spanFirst, spanCount;
    } cases[]
        = { { 2047, 5, 2047, 1 }, { 2048, 1, 0, 0 }, { -1, 3, 0, 0 }, { 0, 0x7fffffff, 0, 2048 }, { 10, -4, 10, 0 } };
    for (const auto &c : cases) {
        entry.FirstRecord = c.first;
        entry.LostCount = c.lost;
        DropLogText::recordSpan(entry, &first, &count);
        EXPECT_EQ(first, c.spanFirst) << c.first << "/" << c.lost;
        EXPECT_EQ(count, c.spanCount) << c.first << "/" << c.lost;
        // The size of the text has to follow the clipped span, not the claimed count, or the case
        // with 0x7fffffff drops would grow without limit.
        EXPECT_LE(DropLogText::exportText(*log, 0).size(), 64 * 1024);
    }
    // A 32-byte address without its terminator reads as 32 characters.
    std::memset(entry.IPAddr, '7', sizeof(entry.IPAddr));
    EXPECT_EQ(DropLogText::ipAddress(entry), QString(32, QLatin1Char('7')));
    // Index 64 is one past the highest channel, so it has to give the dashes instead of reading
    // beyond the array.
    EXPECT_EQ(DropLogText::lastLostTime(*log, 64), QStringLiteral("--------"));
}

TEST_F(NetDetectWidgetsTest, ExportFolderIsTheDeviceNameMadeSafe)
{
    // Separators and control characters each become an underscore. The dots in "../up" may stay
    // because, without the slash, ".._up" is an ordinary name. A name that is empty or just ".."
    // has nothing usable left and falls back to "Device".
    const struct
    {
        const char *name, *folder;
    } cases[] = { { "Recorder", "Recorder" }, { "../up", ".._up" }, { "a/b\\c", "a_b_c" }, { "..", "Device" },
        { "", "Device" }, { "tab\there", "tab_here" } };
    for (const auto &c : cases)
        EXPECT_EQ(DropLogText::safeFolderName(QString::fromLatin1(c.name)), QString::fromLatin1(c.folder)) << c.name;
}

namespace {
class CountingSink : public CUploadTokenRegistry::Sink
{
public:
    void onUploadData(const char *) override { ++calls; }
    // Atomic because the feeder thread below raises it while the test thread polls it.
    std::atomic<int> calls { 0 };
};
} // namespace

TEST_F(NetDetectWidgetsTest, UploadTokensDropUnknownAndRemovedPages)
{
    CountingSink sink;
    // The library gets this number as its user value and not a pointer to the page, so a late
    // callback can be looked up and dropped once the page is gone.
    const intptr_t token = CUploadTokenRegistry::add(&sink);
    CUploadTokenRegistry::uploadCallback(1, 8, "{}", 2, token);
    // The count is read with no event processing in between: delivery happens on the calling
    // thread, inside the callback.
    EXPECT_EQ(sink.calls, 1);
    EXPECT_FALSE(CUploadTokenRegistry::deliver(token + 1000, "{}"));
    CUploadTokenRegistry::uploadCallback(1, 8, "{}", 2, 0);
    CUploadTokenRegistry::remove(token);
    CUploadTokenRegistry::uploadCallback(1, 8, "{}", 2, token);
    EXPECT_EQ(sink.calls, 1);

    // A page that leaves while results pour in on another thread.
    for (int round = 0; round < 20; ++round) {
        auto page = std::make_unique<CountingSink>();
        const intptr_t t = CUploadTokenRegistry::add(page.get());
        std::atomic<bool> stop { false };
        // The lambda holds references to stop and t, so the thread must be joined before this
        // round of the loop ends.
        QThread *feeder = QThread::create([&] {
            while (!stop)
                CUploadTokenRegistry::uploadCallback(1, 8, "{}", 2, t);
        });
        feeder->start();
        EXPECT_TRUE(PumpEvents([&] { return page->calls > 0; })) << "results reach the page before it leaves";
        // The feeder may be inside onUploadData at this moment. The next line frees the page, so
        // remove() must not return while a delivery still uses the sink.
        CUploadTokenRegistry::remove(t);
        page.reset();
        // The feeder is stopped only after the page is freed, so that callbacks with the removed
        // token can still arrive. Waiting comes before the delete because a running QThread must
        // not be destroyed.
        stop = true;
        feeder->wait();
        delete feeder;
    }
}

// An answer the library raises while a page is being destroyed, before the
// page has handed its request book over, still frees the copy.
TEST_F(NetDetectWidgetsTest, AnAnswerRaisedWhileThePageGoesStillFreesTheOrphanedCopy)
{
    // Nothing here deletes the book. After orphan() it has to delete itself once its pending write
    // is answered, and the QPointer turns null when that happens.
    auto *book = new CLiveRequestBook;
    QPointer<CLiveRequestBook> watch(book);
    const char record[8] = {};
    // Device 7, channel -1 and command 353 are repeated in the signal below; the answer has to
    // match this pending write.
    book->addWrite(7, -1, 353, record, int(sizeof(record)));
    // The library's thread answers; the owner is gone before the GUI thread
    // gets to it.
    QThread *library = QThread::create([this] { Q_EMIT facade->deviceConfigSaved(7, -1, 353, 1); });
    library->start();
    library->wait();
    delete library;
    book->orphan();
    EXPECT_TRUE(PumpEvents([&] { return watch.isNull(); }, std::chrono::seconds(5)));
}

TEST_F(NetDetectWidgetsTest, NavigationButtonLooksAndClicks)
{
    CVCenterButton button(
        nullptr, 2, QStringLiteral("Text"), QSize(80, 80), QStringLiteral("/n.png"), QStringLiteral("/h.png"), false);
    // The children are found by object name, and the style sheets below use the same names as
    // selectors. Renaming one breaks both the look and this test.
    auto *frame = button.findChild<QFrame *>(QStringLiteral("EnterButton"));
    auto *icon = button.findChild<QLabel *>(QStringLiteral("BtnLabelIcon"));
    auto *text = button.findChild<QLabel *>(QStringLiteral("BtnLabelText"));
    ASSERT_TRUE(frame && icon && text);
    // No style is set until the first setChecked() call, even for the unchecked state.
    EXPECT_TRUE(frame->styleSheet().isEmpty());

    button.setChecked(true);
    EXPECT_EQ(frame->styleSheet(), QStringLiteral("#EnterButton{background-color:rgb(255,255,255);border:0px;}"));
    EXPECT_EQ(icon->styleSheet(), QStringLiteral("#BtnLabelIcon{border:0px;border-image:url(/h.png);}"));
    EXPECT_EQ(text->styleSheet(), QStringLiteral("#BtnLabelText{border:0px;color:rgb(77,90,255);}"));
    // Hovering over or leaving the selected button changes nothing.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(icon->styleSheet(), QStringLiteral("#BtnLabelIcon{border:0px;border-image:url(/h.png);}"));

    button.setChecked(false);
    EXPECT_EQ(frame->styleSheet(), QStringLiteral("#EnterButton{background-color:rgb(232,233,236);border:0px;}"));
    EXPECT_EQ(icon->styleSheet(), QStringLiteral("#BtnLabelIcon{border:0px;border-image:url(/n.png);}"));
    // On an unselected button, entering gives icon and text the selected look, and leaving puts
    // back the normal icon and black text.
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(icon->styleSheet(), QStringLiteral("#BtnLabelIcon{border:0px;border-image:url(/h.png);}"));
    EXPECT_EQ(text->styleSheet(), QStringLiteral("#BtnLabelText{border:0px;color:rgb(77,90,255);}"));
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(icon->styleSheet(), QStringLiteral("#BtnLabelIcon{border:0px;border-image:url(/n.png);}"));
    EXPECT_EQ(text->styleSheet(), QStringLiteral("#BtnLabelText{border:0px;color:rgb(0,0,0);}"));

    // A release outside the button and a right click both count.
    QList<int> clicks;
    QObject::connect(&button, &CVCenterButton::clicked, [&clicks](int index) { clicks.append(index); });
    QMouseEvent outside(
        QEvent::MouseButtonRelease, QPointF(-50, -50), QPointF(-50, -50), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &outside);
    QMouseEvent right(
        QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &right);
    // Each release reports the index given to the constructor, here 2. No press was sent before
    // either of them, so the release alone makes the click.
    EXPECT_EQ(clicks, QList<int>({ 2, 2 }));

    CVCenterButton plain(nullptr, 0, QStringLiteral("Only text"), QSize(80, 80), QString(), QString(), false);
    // A child of a window that was never shown reports isVisible() as false in any case. Without
    // this call the next check would pass even if the icon label had not been hidden for the empty
    // image paths.
    plain.show();
    EXPECT_FALSE(plain.findChild<QLabel *>(QStringLiteral("BtnLabelIcon"))->isVisible());
    EXPECT_EQ(plain.text(), QStringLiteral("Only text"));

    CVCenterButton hover(
        nullptr, 4, QStringLiteral("Hover"), QSize(80, 80), QStringLiteral("/n.png"), QStringLiteral("/h.png"), true);
    QList<int> hovers;
    QObject::connect(&hover, &CVCenterButton::clicked, [&hovers](int index) { hovers.append(index); });
    // With the last constructor argument true, entering the button already emits clicked, with no
    // mouse button involved.
    QApplication::sendEvent(&hover, &enter);
    EXPECT_EQ(hovers, QList<int>({ 4 }));
}

TEST_F(NetDetectWidgetsTest, DialogOpensOnTheDropLogAndUnselectsForAnIndexWithoutPage)
{
    CNetDetectDialog dialog;
    dialog.show();
    // The cast is unchecked and relies on page 1 being the ping page.
    auto *ping = static_cast<CNetworkTools *>(dialog.page(1));
    // This leftover text shows that initDlg() puts the default host back instead of keeping what
    // an earlier session typed.
    ping->addressEdit()->setText(QStringLiteral("stale"));
    dialog.initDlg(42);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dialog.page(i)->deviceID(), 42);
    EXPECT_EQ(ping->addressEdit()->text(), CNetworkTools::defaultPingHost());
    EXPECT_EQ(dialog.currentPage(), dialog.page(0));
    EXPECT_TRUE(dialog.button(0)->isChecked());
    EXPECT_FALSE(dialog.button(1)->isChecked());
    EXPECT_FALSE(dialog.button(2)->isChecked());

    dialog.setCurrentIndex(1);
    EXPECT_EQ(dialog.currentPage(), dialog.page(1));
    // No page has index 7: the page shown before stays, yet all three buttons lose their
    // selection, so button state and visible page may differ.
    dialog.setCurrentIndex(7);
    EXPECT_EQ(dialog.currentPage(), dialog.page(1));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog.button(i)->isChecked()) << i;
    // This only has to run through while no button is selected; nothing is checked after it.
    dialog.clearData();
}

TEST_F(NetDetectWidgetsTest, PingStatisticsCountTimeOutsAsRepliesAndLosses)
{
    // A time-out counts as received and as lost, so one among four gives 1 / 4 = 25 %. It also
    // enters the average as 0: 60 / 4 = 15 ms. The minimum depends on the order: a leading 0 is
    // replaced by the next time, 10, whereas a trailing 0 replaces the 10 already found.
    const struct
    {
        QList<int> times; // 0: a time-out
        const char *received, *lost, *rate, *average, *maximum, *minimum;
    } cases[] = {
        { {}, "0", "0", "0", "0", "0 ms", "0 ms" },
        { { 0, 10, 20, 30 }, "4", "1", "25 %", "15 ms", "30 ms", "10 ms" },
        { { 10, 20, 30, 0 }, "4", "1", "25 %", "15 ms", "30 ms", "0 ms" },
    };
    for (const auto &c : cases) {
        CNetworkTools page;
        page.setDeviceID(1);
        for (int time : c.times) {
            const QByteArray json = QStringLiteral("{\"Ret\":%1,\"time\":%2,\"realIP\":\"192.0.2.1\"}")
                                        .arg(time ? 1 : 0)
                                        .arg(time)
                                        .toUtf8();
            page.onUploadData(json.constData());
        }
        // Text that does not parse must change none of the figures; the expected counts leave it
        // out.
        page.onUploadData("not json");
        // The labels are read only after the event loop has run, so that results the page queues
        // for itself have been taken in.
        QApplication::processEvents();
        EXPECT_EQ(page.statLabel("labelPacketRecv")->text(), QString::fromLatin1(c.received));
        EXPECT_EQ(page.statLabel("labelPacketLoss")->text(), QString::fromLatin1(c.lost));
        EXPECT_EQ(page.statLabel("labelPacketLossRate")->text(), QString::fromLatin1(c.rate));
        EXPECT_EQ(page.statLabel("labelAverageResponse")->text(), QString::fromLatin1(c.average));
        EXPECT_EQ(page.statLabel("labelMaxResponse")->text(), QString::fromLatin1(c.maximum));
        EXPECT_EQ(page.statLabel("labelMinResponse")->text(), QString::fromLatin1(c.minimum));
    }
}

TEST_F(NetDetectWidgetsTest, PingLinesPadTheSequenceAndStopAfterClose)
{
    CNetworkTools page;
    page.setDeviceID(1);
    // The address contains markup on purpose: the view has to show the tags as plain characters,
    // not interpret them.
    for (int i = 0; i < 100; ++i)
        page.onUploadData("{\"Ret\":1,\"time\":3,\"realIP\":\"<b>10.0.0.1</b>\"}");
    QApplication::processEvents();
    const QStringList lines = page.logView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 100);
    // Sequence numbers start at 1 and are padded to two places, so index 4 shows "seq= 5" and
    // index 9 "seq=10". The hundredth simply grows to three digits.
    EXPECT_EQ(lines[4], QStringLiteral("64 bytes from <b>10.0.0.1</b>:seq= 5 ttl=63 time=3.000 ms"));
    EXPECT_EQ(lines[9], QStringLiteral("64 bytes from <b>10.0.0.1</b>:seq=10 ttl=63 time=3.000 ms"));
    EXPECT_TRUE(lines[99].contains(QStringLiteral("seq=100 ")));

    QCloseEvent close;
    // The event is sent directly and the page object lives on, which lets the test read the label
    // afterwards. The answer that follows must leave the count at 100.
    QApplication::sendEvent(&page, &close);
    page.onUploadData("{\"Ret\":1,\"time\":3,\"realIP\":\"10.0.0.1\"}");
    QApplication::processEvents();
    EXPECT_EQ(page.statLabel("labelPacketRecv")->text(), QStringLiteral("100"));
}
