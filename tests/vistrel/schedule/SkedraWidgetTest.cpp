// The record-plan page: the run status it shows from config.ini (and only
// while a Skedra runs), its look, the start and stop of Skedra, the end of its
// poll, its registration and the drags it refuses.
#include "SkedraPageTestSupport.h"
#include "app/CFuncWidgetManager.h"
#include "platform/CSingleInstance.h"
#include "schedule/CScrollArea.h"
#include "schedule/CSkedraDeviceSetWidget.h"
#include "schedule/CSkedraDiskSetWidget.h"
#include "schedule/CSkedraTimeSetWidget.h"
#include "schedule/CSkedraWidget.h"

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

class SkedraWidgetTest : public SkedraPageTest
{
protected:
    void TearDown() override
    {
        page.reset();
        SkedraPageTest::TearDown();
    }

    void showPage()
    {
        page = std::make_unique<CSkedraWidget>();
        page->resize(1200, 700);
        page->show();
    }
    bool tabsEnabled() const
    {
        return page->tabWidget()->isEnabled() && page->devicePage()->isEnabled() && page->diskPage()->isEnabled()
            && page->timePage()->isEnabled();
    }
    bool showsRunText(const QString &text)
    {
        return QTest::qWaitFor([&] { return page->runStatusLabel()->text() == text; }, 5000);
    }
    // The text, the look and the tabs all show the state (they arrive as
    // queued events from the poll thread).
    bool shows(const QString &text, bool running)
    {
        return QTest::qWaitFor(
            [&] {
                return page->runStatusLabel()->text() == text && page->isRunningLook() == running
                    && tabsEnabled() == !running;
            },
            5000);
    }
    // This process takes Skedra's single-instance lock, as a running Skedra holds it.
    void runSkedra()
    {
        skedra = std::make_unique<CSingleInstance>(QStringLiteral("Skedra"));
        ASSERT_TRUE(skedra->tryLock());
    }

    std::unique_ptr<CSingleInstance> skedra;
    std::unique_ptr<CSkedraWidget> page;
};

} // namespace

TEST_F(SkedraWidgetTest, ShowsTheRunStatusOfConfigIni)
{
    runSkedra();
    showPage();
    EXPECT_EQ(page->objectName(), "MainWidget_CSkedraWidget");
    EXPECT_TRUE(showsRunText("Run status is not started")) << "no key reads as 0";
    EXPECT_FALSE(page->isRunningLook());
    EXPECT_EQ(page->recordStatusLabel()->text(), "Record function is not started");
    EXPECT_TRUE(page->recordStatusLabel()->isHidden());

    const struct
    {
        const char *value;
        const char *text;
        bool running;
    } cases[] = {
        { "1", "Run status start", true },
        { "2", "Run status logining in", true },
        { "3", "Run status login failed", true },
        { "4", "Run status is running(no power)", true },
        { "5", "Run status is running", true },
        { "0", "Run status is not started", false },
        { "6", "Run status is stopping", true },
        { "7", "Run status has stopped", false },
        { "9", "Run status ", true },
        { "x", "Run status is not started", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(appIni().SetString(QStringLiteral("skedra/runstatus"), QLatin1String(c.value)));
        // The text and the look arrive as two queued events from the poll
        // thread: wait until both have been handled.
        (void)QTest::qWaitFor(
            [&] {
                return page->runStatusLabel()->text() == QLatin1String(c.text) && page->isRunningLook() == c.running
                    && tabsEnabled() == !c.running;
            },
            5000);
        EXPECT_EQ(page->runStatusLabel()->text(), QLatin1String(c.text));
        EXPECT_EQ(page->isRunningLook(), c.running);
        EXPECT_EQ(tabsEnabled(), !c.running);
        EXPECT_EQ(page->recordStatusLabel()->text(), "Record function is not started");
    }
}

// A running Skedra that records nothing says why next to its 5, and the run
// text says it after "is running", as plain text; with any other status the
// reason is not shown.
TEST_F(SkedraWidgetTest, ARunningSkedraThatRecordsNothingShowsWhy)
{
    runSkedra();
    showPage();
    const struct
    {
        int status;
        const char *reason;
        const char *text;
    } cases[] = {
        { 5, "1", "Run status is running, records nothing: no disk is chosen in \"Disk Set\"" },
        { 5, "2",
            "Run status is running, records nothing: \"Disk Set\" offers only the system disk, which cannot be "
            "chosen" },
        { 5, "3", "Run status is running, records nothing: the chosen disks have less free room than the reserve" },
        { 5, "0", "Run status is running" },
        { 5, "8", "Run status is running, records nothing" },
        { 4, "3", "Run status is running(no power)" },
        { 7, "3", "Run status has stopped" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(appIni().SetRaw({ { QStringLiteral("Skedra/RunStatus"), QString::number(c.status) },
            { QStringLiteral("Skedra/NoRecordReason"), QLatin1String(c.reason) } }));
        EXPECT_TRUE(showsRunText(QLatin1String(c.text))) << page->runStatusLabel()->text().toStdString();
        EXPECT_EQ(page->runStatusLabel()->textFormat(), Qt::PlainText);
    }
}

// A Skedra killed (kill -9, a crash) leaves its last value, 5, in the key:
// with no copy holding Skedra's lock the page shows it stopped, with the tabs
// free, also when it is opened afresh.
TEST_F(SkedraWidgetTest, AStatusNoRunningSkedraHoldsShowsAsNotStarted)
{
    setRunStatus(5);
    const QString lockPath = CSingleInstance::lockPathFor(QStringLiteral("Skedra"));
    auto writeLock = [&](qint64 pid) {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(pid) + "\nSkedra\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    };
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    const struct
    {
        const char *lock;
        qint64 pid;
    } cases[] = {
        { "no lock file", 0 },
        // The killed copy's file: its process is gone.
        { "a dead holder", gone.processId() },
        // Its id reused by a program that is not Skedra.
        { "a reused id", QCoreApplication::applicationPid() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lock);
        if (c.pid > 0)
            writeLock(c.pid);
        showPage();
        EXPECT_TRUE(shows("Run status is not started", false));
        EXPECT_EQ(runStatus(), 5) << "the page only shows it";
        page.reset();
    }

    // A Skedra that runs again takes the lock over and is shown as running.
    showPage();
    runSkedra();
    EXPECT_TRUE(shows("Run status is running", true));
    skedra.reset();
    EXPECT_TRUE(shows("Run status is not started", false));
}

TEST_F(SkedraWidgetTest, StartHandsTheLauncherOnlyTheUserAndStopWritesSeven)
{
    showPage();
    ASSERT_TRUE(showsRunText("Run status is not started"));
    page->runButton()->click();
    EXPECT_TRUE(page->isRunningLook()) << "the look flips at once";
    EXPECT_FALSE(tabsEnabled());
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, home.FilePath("Skedra"));
    EXPECT_EQ(starts[0].arguments, QStringList({ "admin", "--password-stdin" }));
    EXPECT_EQ(starts[0].input, QByteArray("quast\n"));
    // Nothing started really: the next poll reads 0 and shows the idle look.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isRunningLook(); }, 5000));
    EXPECT_TRUE(tabsEnabled());

    runSkedra();
    setRunStatus(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isRunningLook(); }, 5000));
    page->runButton()->click();
    EXPECT_EQ(runStatus(), 7) << "written before the slot returns";
    EXPECT_FALSE(page->isRunningLook());
    EXPECT_EQ(starts.size(), 1);
    EXPECT_TRUE(showsRunText("Run status has stopped"));
}

TEST_F(SkedraWidgetTest, TheDestructorEndsThePollWithinAPass)
{
    runSkedra();
    setRunStatus(5);
    showPage();
    ASSERT_TRUE(showsRunText("Run status is running")) << "a Skedra running before the page opened";
    // The look follows the text as a second queued event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isRunningLook(); }, 5000));
    QElapsedTimer timer;
    timer.start();
    page.reset();
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(SkedraWidgetTest, TheFactoryMakesThePageAndOnlyTheTileAreaTakesScheduleChannels)
{
    QWidget *made = CFuncWidgetManager::Instance()->getPage(49);
    page.reset(qobject_cast<CSkedraWidget *>(made));
    ASSERT_NE(page, nullptr);
    CFuncWidgetManager::UnInstance();
    QStringList tabs;
    for (int i = 0; i < page->tabWidget()->count(); ++i)
        tabs << page->tabWidget()->tabText(i);
    EXPECT_EQ(tabs, QStringList({ "Device Set", "Disk Set", "Time Set", "Version" }));

    std::unique_ptr<QMimeData> channel(CSkedraDeviceSetWidget::dragData(5, 2));
    EXPECT_EQ(channel->data("recordChannel_id"), QByteArray("5_2"));
    EXPECT_FALSE(page->acceptsDrag(channel.get(), nullptr));
    QMimeData other;
    other.setText("x");
    EXPECT_TRUE(page->acceptsDrag(&other, nullptr));

    page->resize(1000, 600);
    page->show();
    QWidget *viewport = page->devicePage()->scrollArea()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, channel.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    // Elsewhere on the page the drag is refused.
    QDragEnterEvent elsewhere(QPoint(5, 5), Qt::MoveAction, channel.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &elsewhere);
    EXPECT_FALSE(elsewhere.isAccepted());
}
