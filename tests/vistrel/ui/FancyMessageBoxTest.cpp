#include "ui/FancyMessageBox.h"
#include "SkinTestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QScreen>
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

// The record index's toast over a main window: the text is broken into lines
// within the window (it was one line 1029 px wide, over the window's right
// edge and cut: the GUI thread measured with another font than it painted),
// the toast, placed by a shorter text before, moves in to keep within the
// window, and stays as long as the text takes to read (it stayed 1.5 s).
TEST_F(FancyMessageBoxTest, ALongTextIsWholeWithinTheWindowAndStaysToBeRead)
{
    // A caption bar smaller than the reference paints larger than the font size.
    CMainIni::ScreenMetrics screen = CMainIni::screenMetrics();
    screen.captionHeight = 16;
    CMainIni::setScreenOverride(screen);
    QWidget window;
    window.setObjectName(QStringLiteral("MainWindow"));
    window.setGeometry(100, 100, 800, 500);
    window.show();
    showFancyMessage(QStringLiteral("Save Success"));
    FancyMessageBox *box = FancyMessageBox::instance();
    ASSERT_TRUE(box->isVisible());

    const QString text = QStringLiteral("Recordings can not be indexed: database or disk is full. They are kept and "
                                        "indexed once the index takes writes again");
    showFancyMessage(text);
    const QRect toast = box->frameGeometry();
    EXPECT_TRUE(window.frameGeometry().contains(toast))
        << toast.x() << "," << toast.y() << " " << toast.width() << "x" << toast.height();
    EXPECT_GT(box->height(), 50) << "broken into lines";
    // The text as painted fits the toast: on one line, or broken into lines.
    QFont font;
    font.setBold(true);
    font.setPointSize(CMainIni::getFontSize() * 22 / 16);
    const QFontMetrics metrics(font);
    const QRect inner = box->rect().adjusted(10, 0, -10, 0);
    const QRect lines = metrics.boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
    EXPECT_TRUE(metrics.horizontalAdvance(text) <= inner.width() || (box->height() > 50 && inner.contains(lines)))
        << lines.width() << "x" << lines.height() << " in " << inner.width() << "x" << inner.height();
    // Fully shown at least 60 ms a character.
    QPropertyAnimation *fade = box->fadeAnimation();
    const int shownFrom = 1200;
    const int shownTo = fade->duration() - 300;
    EXPECT_GE(shownTo - shownFrom, 60 * text.size());
    fade->setCurrentTime(shownTo - 10);
    EXPECT_NEAR(box->opacity(), 1.0, 1e-6);

    // A short one takes its one line and 3 s again.
    showFancyMessage(QStringLiteral("Done"));
    EXPECT_EQ(box->height(), 50);
    EXPECT_EQ(fade->duration(), 3000);
    CMainIni::clearScreenOverride();
}

// A toast never covers a modal box (the close's box on a full disk had one
// across its middle for 8 s): shown while the box is up, or when the box
// comes up over it, it moves off the box; where there is no room beside the
// box it waits until the box is gone.
TEST_F(FancyMessageBoxTest, AToastNeverCoversAModalBox)
{
    QWidget window;
    window.setObjectName(QStringLiteral("MainWindow"));
    window.setGeometry(100, 100, 800, 500);
    window.show();
    showFancyMessage(QStringLiteral("Save Success"));
    FancyMessageBox *box = FancyMessageBox::instance();
    ASSERT_TRUE(box->isVisible());

    // A box over the middle of the window, where the toast is.
    QDialog over(&window);
    over.setModal(true);
    over.setGeometry(350, 250, 300, 200);
    ASSERT_TRUE(box->frameGeometry().intersects(over.frameGeometry()));
    over.show();
    EXPECT_TRUE(WaitUntil([&] { return !box->frameGeometry().intersects(over.frameGeometry()); }));
    EXPECT_TRUE(box->isVisible());
    showFancyMessage(QStringLiteral("Recordings can not be indexed"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->frameGeometry().intersects(over.frameGeometry()));
    over.hide();

    // A box as large as the screen: the text waits for it to go.
    QDialog whole(&window);
    whole.setModal(true);
    const QRect screen = window.screen()->availableGeometry();
    whole.setGeometry(screen);
    whole.show();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == &whole; }));
    showFancyMessage(QStringLiteral("Later"));
    EXPECT_FALSE(box->isVisible());
    whole.hide();
    EXPECT_TRUE(WaitUntil([&] { return box->isVisible() && box->text() == QStringLiteral("Later"); }));
}
