#include "ui/FancyMessageBox.h"
#include "SkinTestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QThread>

#include <thread>

namespace {

bool WaitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int ExpectedWidth(const QString &text)
{
    QFont font;
    font.setBold(true);
    font.setPointSize(CMainIni::getFontSize());
    return static_cast<int>(20 * CMainIni::getScale() + static_cast<float>(QFontMetrics(font).horizontalAdvance(text)));
}

class FancyMessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { FancyMessageBox::destroyInstance(); }
    void TearDown() override { FancyMessageBox::destroyInstance(); }

    CSkinTestHome home { true };
};

} // namespace

TEST_F(FancyMessageBoxTest, WorkerThreadOnlyAsksTheGuiThread)
{
    FancyMessageBox *box = FancyMessageBox::instance(); // start-up, on the GUI thread
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->thread(), QApplication::instance()->thread());

    FancyMessageBox *seenByWorker = nullptr;
    std::thread worker([&seenByWorker]() {
        seenByWorker = FancyMessageBox::instance();
        showFancyMessage(QStringLiteral("Record started"));
    });
    worker.join();
    EXPECT_EQ(seenByWorker, box) << "a worker gets the existing toast, never a new one";
    EXPECT_FALSE(box->isVisible()) << "nothing happens before the GUI thread runs its events";

    ASSERT_TRUE(WaitUntil([box]() { return box->isVisible(); }));
    EXPECT_EQ(box->text(), "Record started");
    EXPECT_EQ(box->width(), ExpectedWidth("Record started")) << "caption 22: both measures agree";
    EXPECT_EQ(box->height(), 50);
    EXPECT_EQ(box->fadeAnimation()->state(), QAbstractAnimation::Running);
}

TEST_F(FancyMessageBoxTest, WorkerBeforeStartUpNeverCreatesIt)
{
    FancyMessageBox *seenByWorker = reinterpret_cast<FancyMessageBox *>(1);
    std::thread worker([&seenByWorker]() {
        seenByWorker = FancyMessageBox::instance();
        emitFancyMessage(QStringLiteral("Device offline"));
    });
    worker.join();
    EXPECT_EQ(seenByWorker, nullptr);

    FancyMessageBox *box = nullptr;
    ASSERT_TRUE(WaitUntil([&box]() {
        box = FancyMessageBox::instance();
        return box->isVisible();
    }));
    EXPECT_EQ(box->thread(), QApplication::instance()->thread());
    EXPECT_EQ(box->text(), "Device offline");
}

TEST_F(FancyMessageBoxTest, FadeKeepsOnlyTheLatestText)
{
    showFancyMessage(QStringLiteral("First"));
    FancyMessageBox *box = FancyMessageBox::instance();
    QPropertyAnimation *fade = box->fadeAnimation();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(fade->duration(), 3000);
    EXPECT_DOUBLE_EQ(box->opacity(), 0.0);

    fade->setCurrentTime(500);
    showFancyMessage(QStringLiteral("Second, longer text"));
    EXPECT_EQ(box->text(), "Second, longer text");
    EXPECT_EQ(box->width(), ExpectedWidth("Second, longer text"));
    EXPECT_EQ(fade->currentTime(), 0) << "a new text restarts the fade";

    const struct
    {
        int ms;
        double opacity;
    } steps[] = { { 0, 0.0 }, { 600, 0.5 }, { 1200, 1.0 }, { 2000, 1.0 }, { 2700, 1.0 }, { 2850, 0.5 } };
    for (const auto &s : steps) {
        fade->setCurrentTime(s.ms);
        EXPECT_NEAR(box->opacity(), s.opacity, 1e-6) << s.ms;
    }
    EXPECT_TRUE(box->isVisible());
    fade->setCurrentTime(3000);
    EXPECT_FALSE(box->isVisible()) << "hidden when the fade ends";

    showFancyMessage(QString());
    EXPECT_EQ(box->width(), 20) << "an empty text shows an empty toast";
}
