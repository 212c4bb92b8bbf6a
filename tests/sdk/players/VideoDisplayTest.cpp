#include "CTestHost.h"
#include "CVideoDisplay.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace playcore;

namespace {

// Counts the calls queued to the application object.
class QueuedCallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};

} // namespace

// Pictures presented by play threads while the GUI thread is busy reach it
// as one queued call, which has every window paint its picture.
TEST(VideoDisplay, PicturesOfManyWindowsReachTheGuiThreadInOneCall)
{
    EnsureTestApplication();
    constexpr int kWindows = 8;
    QWidget page;
    page.resize(4 * 80, 2 * 60);
    std::vector<QWidget *> windows;
    std::vector<std::unique_ptr<CVideoDisplay>> displays;
    for (int i = 0; i < kWindows; ++i) {
        auto *w = new QWidget(&page);
        w->setGeometry((i % 4) * 80, (i / 4) * 60, 80, 60);
        windows.push_back(w);
    }
    page.show();
    for (QWidget *w : windows) {
        displays.push_back(std::make_unique<CVideoDisplay>());
        displays.back()->Bind(WindowHandle(w));
    }
    ASSERT_TRUE(PumpEvents([&] {
        for (const auto &d : displays) {
            if (d->TargetSize().isEmpty())
                return false;
        }
        return true;
    }));

    QueuedCallCounter counter;
    qApp->installEventFilter(&counter);
    std::thread player([&] {
        for (const auto &d : displays) {
            QImage *image = d->Acquire(d->TargetSize());
            ASSERT_NE(image, nullptr);
            image->fill(Qt::red);
            d->Present(image);
        }
    });
    player.join();
    const bool painted = PumpEvents([&] {
        for (const auto &d : displays) {
            if (d->Painted() != 1)
                return false;
        }
        return true;
    });
    qApp->removeEventFilter(&counter);
    EXPECT_TRUE(painted);
    EXPECT_EQ(counter.calls, 1);
    for (QWidget *w : windows)
        EXPECT_EQ(w->grab().toImage().pixelColor(40, 30), QColor(Qt::red));
    displays.clear();
}

// A queued call that never runs (its application's posted events went) does
// not stop painting for good: after a second the next picture posts anew and
// the window left waiting is painted with it.
TEST(VideoDisplay, ACallThatNeverRanIsPostedAgainAfterASecond)
{
    EnsureTestApplication();
    QWidget page;
    page.resize(160, 60);
    QWidget *left = new QWidget(&page);
    QWidget *right = new QWidget(&page);
    left->setGeometry(0, 0, 80, 60);
    right->setGeometry(80, 0, 80, 60);
    page.show();
    CVideoDisplay first;
    CVideoDisplay second;
    first.Bind(WindowHandle(left));
    second.Bind(WindowHandle(right));
    ASSERT_TRUE(PumpEvents([&] { return !first.TargetSize().isEmpty() && !second.TargetSize().isEmpty(); }));

    const auto present = [](CVideoDisplay &display, Qt::GlobalColor colour) {
        std::thread player([&] {
            QImage *image = display.Acquire(display.TargetSize());
            ASSERT_NE(image, nullptr);
            image->fill(colour);
            display.Present(image);
        });
        player.join();
    };
    QueuedCallCounter counter;
    qApp->installEventFilter(&counter);
    present(first, Qt::red);
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall); // the call is lost
    present(second, Qt::blue); // within the second: left for the lost call
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 0);

    // The second runs on the display's own steady clock, which the test
    // cannot move: it has to pass.
    QThread::msleep(1100);
    present(second, Qt::green);
    EXPECT_TRUE(PumpEvents([&] { return counter.calls == 1 && first.Painted() == 1 && second.Painted() >= 1; }));
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(left->grab().toImage().pixelColor(40, 30), QColor(Qt::red));
    EXPECT_EQ(right->grab().toImage().pixelColor(40, 30), QColor(Qt::green));
}
