// The main window: start-up duties, opening functions within the rights,
// detaching, closing and edge drags.
#include "CSmallDisk.h"
#include "FrameTestSupport.h"

#include "app/CVistrelMainWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "platform/CIniFile.h"
#include "platform/CProcessEnd.h"
#include "ui/CMainTab.h"
#include "ui/CPlaceholderPage.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>

#include <malloc.h>
#include <memory>

namespace {

class MainWindowTest : public FrameTest
{
protected:
    CVistrelMainWidget *makeWindow(int kind = 0)
    {
        return new CVistrelMainWidget(nullptr, Qt::FramelessWindowHint, kind);
    }

    int exitCode() const
    {
        return CIniFile(appFile(QStringLiteral("config.ini"))).Int(QStringLiteral("Process/ExitCode"), 99);
    }
    void setExitCode(int code)
    {
        CIniFile(appFile(QStringLiteral("config.ini"))).SetInt(QStringLiteral("Process/ExitCode"), code);
    }

    // The log-out rows written (the library adds its own log-in row meanwhile).
    QList<Tesra_LogInfo> logoutRows() const
    {
        QList<Tesra_LogInfo> rows;
        for (const Tesra_LogInfo &row : store->rows()) {
            if (row.LogType == 0 && row.SubType == 2)
                rows.append(row);
        }
        return rows;
    }

    // Waits for the LAN search the window started.
    bool waitForSearch()
    {
        return PumpEvents([this] {
            QMutexLocker locker(&lock);
            return !searches.isEmpty();
        });
    }
};

TEST_F(MainWindowTest, ConstructionRestartsTheWatchdogAndSearchesTheLan)
{
    setExitCode(-1);
    CVistrelMainWidget *window = makeWindow();
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(watchdogStarts, QStringList { appFile(QStringLiteral("Keepsel")) });
    EXPECT_TRUE(waitForSearch());
    EXPECT_EQ(searches, (QList<QPair<int, int>> { qMakePair(4000, 0) }));
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->tabBar()->height(), 80);

    // A detached window restarts the watchdog too, and searches nothing. A
    // search would start the search thread at once and has run once the
    // thread ends; the first search ends before, so a second is not lost.
    QThread *search = CFuncWidgetManager::Instance()->searchDeviceThread();
    ASSERT_TRUE(search->wait(15000));
    setExitCode(-1);
    CVistrelMainWidget *detached = makeWindow(1);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(watchdogStarts.size(), 2);
    ASSERT_TRUE(search->wait(15000));
    EXPECT_EQ(searches.size(), 1);
    delete detached;
    delete window;
}

TEST_F(MainWindowTest, FunctionsOpenOnceAndOnlyWithTheirRight)
{
    CVistrelMainWidget *window = makeWindow();
    EXPECT_TRUE(window->hasFunction(15)); // the built-in administrator
    EXPECT_TRUE(window->hasFunction(46));

    window->onSelectedFuction(2);
    window->onSelectedFuction(2);
    EXPECT_EQ(window->tabBar()->tab(2)->tabInfo().text, QStringLiteral("Monitor(1)"));
    EXPECT_EQ(window->pageStack()->count(), 2); // home and the live page
    EXPECT_EQ(window->currentFunction(), 2);

    // The live page asks the window for another function.
    auto *live = qobject_cast<CRealPlayWidget *>(CFuncWidgetManager::Instance()->existingPage(2));
    ASSERT_NE(live, nullptr);
    Q_EMIT live->emitGotoFunctionWidget(6);
    EXPECT_EQ(window->currentFunction(), 6);

    // Ids without an entry are ignored.
    for (int id : { 1, 16, 45, 54, 77 }) {
        window->onSelectedFuction(id);
        EXPECT_FALSE(window->tabBar()->hasTab(id)) << id;
    }
    EXPECT_EQ(window->currentFunction(), 6);
    delete window;
}

TEST_F(MainWindowTest, WithoutTheRightNothingOpens)
{
    logInAs(QStringLiteral("viewer"), 1 << 0);
    CVistrelMainWidget *window = makeWindow();
    // Not the built-in administrator: no user management.
    EXPECT_FALSE(window->hasFunction(15));
    window->onSelectedFuction(15);
    EXPECT_FALSE(window->tabBar()->hasTab(15));

    window->onSelectedFuction(3);
    ASSERT_EQ(window->currentFunction(), 3);
    for (int id : { 6, 11, 49 }) {
        window->onSelectedFuction(id);
        EXPECT_EQ(toastText(), QStringLiteral("No Power!")) << id;
        EXPECT_FALSE(window->tabBar()->hasTab(id)) << id;
        EXPECT_EQ(window->currentFunction(), 3);
        EXPECT_EQ(window->tabBar()->checkedId(), 3);
    }
    delete window;
}

TEST_F(MainWindowTest, HomeMonitorButtonOpensTheNextFreeLivePage)
{
    CVistrelMainWidget *window = makeWindow();
    for (int expected : { 2, 3, 4, 5, 5 }) {
        window->homePage()->onFuctionSelected(1);
        EXPECT_EQ(window->currentFunction(), expected);
    }
    delete window;
}

TEST_F(MainWindowTest, CloseAsksAndLeavesTheExitCode)
{
    CVistrelMainWidget *window = makeWindow();
    window->show();
    CSensorAlarmWidget::Instance()->show();

    // "No" and Escape keep the window and show the sensor window again.
    ClickBoxButton(1);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(CSensorAlarmWidget::Instance()->isVisible());
    WhenBoxShown([](CMessageBox *box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(logoutRows().isEmpty());

    // "Yes": the log-out row and exit code -1.
    window->onSelectedFuction(4);
    ClickBoxButton(0);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(exitCode(), -1);
    const QList<Tesra_LogInfo> rows = logoutRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().LogType, 0);
    EXPECT_EQ(rows.first().SubType, 2);
    EXPECT_EQ(rows.first().DeviceID, -1);
    EXPECT_EQ(rows.first().Channel, -1);
    EXPECT_EQ(rows.first().State, -1);
    EXPECT_EQ(CFuncWidgetManager::Instance()->trayIcon(), nullptr);
    EXPECT_TRUE(CGlobalData::Instance()->isPageOpen(2));
    EXPECT_EQ(CGlobalData::Instance()->getPageWndCount(2), 4);
    EXPECT_FALSE(CFuncWidgetManager::Instance()->isPageOpen(2));
    delete window;
}

// Closing while the application folder's disk is full: the live-view layout
// and the settings keep their last saved state, the operator is told which
// could not be saved, and the watchdog hears of the close by signal (the
// exit code cannot reach config.ini), so it does not start Vistrel again.
TEST_F(MainWindowTest, ACloseOnAFullDiskKeepsTheLayoutTellsWhatWasNotSavedAndTheWatchdog)
{
    CVistrelMainWidget *window = makeWindow();
    window->show();
    const QString user = appFile(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(CIniFile(user + QStringLiteral("/config.ini")).SetBool(QStringLiteral("Monitor/ResumePreview"), true));
    QByteArray layout = "<?xml version=\"1.0\" ?>\n<preview>\n";
    while (layout.size() < 3000)
        layout += "<page PageNo=\"0\" WndCount=\"64\" Detach=\"0\" Actived=\"0\" />\n";
    layout += "</preview>\n";
    {
        QFile file(user + QStringLiteral("/preview.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(layout), layout.size());
    }
    // The watchdog: a program of the application folder named in its lock file.
    const QString keepsel = CKeepselLauncher::program();
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), keepsel));
    QFile::setPermissions(keepsel, QFile::permissions(keepsel) | QFile::ExeOwner);
    QProcess watchdog;
    watchdog.start(keepsel, { QStringLiteral("60") });
    ASSERT_TRUE(watchdog.waitForStarted());
    {
        QFile lock(CKeepselLauncher::lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(watchdog.processId()) + '\n');
    }

    // The stores the window's pages open are made (a store made later on the
    // small disk would set its file aside and give the room back).
    ASSERT_TRUE(PumpEvents([&user] {
        const QDir folder(user);
        for (const char *store : { "storage.db", "alarmSetting.db", "tour.db", "skedra.db", "view.db", "devices.db" }) {
            if (!folder.exists(QLatin1String(store)))
                return false;
        }
        return folder.entryList({ QStringLiteral("*-journal") }, QDir::Files).isEmpty();
    }));
    CSmallDisk disk(home->Path(), "1m");
    if (!disk.Mounted()) {
        watchdog.kill();
        watchdog.waitForFinished();
        delete window;
        GTEST_SKIP() << "no right to mount a small disk";
    }
    ASSERT_TRUE(disk.Fill());
    // A write of another thread in flight as the disk filled (a settings
    // file's lock, a journal) gives its room back as it fails: the close
    // found a page free once. That room is taken too once such writes ended.
    PumpEvents([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(disk.Fill());
    QString told;
    WhenBoxShown([&told](CMessageBox *question) {
        // "Yes" to the close, then what the second box says.
        WhenBoxShown([&told](CMessageBox *box) {
            told = box->text();
            box->buttons().at(0)->click();
        });
        question->buttons().at(0)->click();
    });
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(told.contains("the live-view layout")) << told.toStdString();
    EXPECT_TRUE(told.contains("the program's settings")) << told.toStdString();
    QFile kept(user + QStringLiteral("/preview.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), layout);
    EXPECT_EQ(exitCode(), 0) << "config.ini kept its last state";
    // It may have ended already, while the message box ran its events.
    ASSERT_TRUE(watchdog.state() == QProcess::NotRunning || watchdog.waitForFinished(20000)) << "the watchdog was told";
    EXPECT_EQ(watchdog.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(watchdog.exitCode(), CProcessEnd::kClosedSignal);
    delete window;
}

TEST_F(MainWindowTest, ADetachedWindowClosesWithoutAQuestion)
{
    CVistrelMainWidget *window = makeWindow();
    window->show();
    window->onSelectedFuction(7);
    const sTabInfo info = window->tabBar()->tab(7)->tabInfo();
    QWidget *page = CFuncWidgetManager::Instance()->existingPage(7);

    // Dragged out onto the desktop: a new window with the page.
    window->onDropWidget(info, 0);
    const QList<QWidget *> dialogs = CFuncWidgetManager::Instance()->dialogs();
    ASSERT_EQ(dialogs.size(), 1);
    auto *detached = qobject_cast<CVistrelMainWidget *>(dialogs.first());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->windowKind(), 1);
    EXPECT_EQ(detached->pageStack()->currentWidget(), page);
    EXPECT_FALSE(window->tabBar()->hasTab(7));

    CSensorAlarmWidget::Instance()->show();
    setExitCode(5);
    EXPECT_TRUE(detached->close());
    EXPECT_EQ(exitCode(), 5);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(CSensorAlarmWidget::Instance()->isVisible());
    EXPECT_TRUE(logoutRows().isEmpty());

    // The main window's confirmed close deletes the detached one.
    QPointer<QWidget> watch(detached);
    ClickBoxButton(0);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(watch.isNull());
    delete window;
}

// The window ends with the log page shown and one of its lists open: as the
// program ends it after the operator's confirmed close and on SIGTERM (the
// window still up), and as a case's windows end. Every window it owns (the
// combo boxes' lists, calendars, menus, dialogs) goes with it, never before;
// freed memory is filled meanwhile, so whatever reaches a freed list fails
// at once rather than by chance.
TEST_F(MainWindowTest, TheWindowEndsWithAnOpenListOnItsPage)
{
    enum End { CaseEnd, Terminated, ConfirmedClose };
    for (End end : { CaseEnd, Terminated, ConfirmedClose }) {
        SCOPED_TRACE(testing::Message() << "end " << end);
        CVistrelMainWidget *window = makeWindow();
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->onSelectedFuction(8);
        window->onSelectedFuction(9);
        QComboBox *box = nullptr;
        for (QComboBox *candidate : window->findChildren<QComboBox *>()) {
            if (!box && candidate->isVisible())
                box = candidate;
        }
        ASSERT_NE(box, nullptr);
        box->showPopup();
        ASSERT_TRUE(box->view()->isVisible());

        // The windows it owns; none may go while it is still whole (told at
        // once: a list reached after it was freed ends the run).
        auto ending = std::make_shared<bool>(false);
        QObject::connect(window, &QObject::destroyed, [ending] { *ending = true; });
        QList<QPointer<QWidget>> owned;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            QWidget *owner = top;
            while (owner->parentWidget())
                owner = owner->parentWidget();
            if (top == window || owner != window)
                continue;
            owned.append(top);
            const QString name = QString::fromLatin1(top->metaObject()->className());
            QObject::connect(top, &QObject::destroyed, [ending, name] {
                if (!*ending)
                    ADD_FAILURE() << qPrintable(name) << " freed before the window that owns it";
            });
        }
        ASSERT_FALSE(owned.isEmpty());

        mallopt(M_PERTURB, 0xa5);
        switch (end) {
        case CaseEnd:
            endWindows();
            break;
        case Terminated:
            delete window;
            break;
        case ConfirmedClose:
            ClickBoxButton(0);
            EXPECT_TRUE(window->close());
            delete window;
            break;
        }
        mallopt(M_PERTURB, 0);
        EXPECT_TRUE(*ending);
        for (const QPointer<QWidget> &top : owned)
            EXPECT_TRUE(top.isNull());
    }
}

TEST_F(MainWindowTest, EdgeDragsResizeByTheLeftRightAndBottomEdges)
{
    CVistrelMainWidget *window = makeWindow();
    window->setMinimumSize(0, 0);
    const int minimumWidth = CMainIni::getMinimumSize().width();
    const int w = minimumWidth + 100;
    const int h = 700;
    window->setGeometry(100, 100, w, h);

    // The hit test, borders included, corners first.
    const struct
    {
        QPoint point;
        int direction;
    } hits[] = { { { 0, 350 }, 2 }, { { 3, 350 }, 2 }, { { w - 1, 350 }, 3 }, { { 450, h - 1 }, 5 }, { { 450, 0 }, 4 },
        { { 0, 0 }, 6 }, { { 1, h - 2 }, 7 }, { { w - 2, 1 }, 8 }, { { w - 1, h - 1 }, 9 }, { { 450, 350 }, 0 } };
    for (const auto &hit : hits)
        EXPECT_EQ(window->hitTest(hit.point), hit.direction) << hit.point.x() << "," << hit.point.y();

    auto drag = [window](QPoint local, QPoint by) {
        const QPoint global = window->mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QMouseEvent drag(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drag);
        QMouseEvent release(
            QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    };

    drag(QPoint(w - 1, 350), QPoint(40, 0));
    EXPECT_EQ(window->geometry(), QRect(100, 100, w + 40, h));
    drag(QPoint(450, h - 1), QPoint(0, 25));
    EXPECT_EQ(window->geometry(), QRect(100, 100, w + 40, h + 25));
    drag(QPoint(0, 350), QPoint(-20, 0));
    EXPECT_EQ(window->geometry(), QRect(80, 100, w + 60, h + 25));
    // The left edge stops when the width would reach the minimum.
    drag(QPoint(0, 350), QPoint(w + 60 - minimumWidth, 0));
    EXPECT_EQ(window->geometry(), QRect(80, 100, w + 60, h + 25));
    drag(QPoint(0, 350), QPoint(w + 59 - minimumWidth, 0));
    EXPECT_EQ(window->geometry().width(), minimumWidth + 1);
    const QRect before = window->geometry();
    // The top edge does nothing.
    drag(QPoint(450, 0), QPoint(0, -30));
    EXPECT_EQ(window->geometry(), before);

    // Maximised: edges do nothing, and the size is not stored at the end.
    window->onMaxStatusChanged(true);
    drag(QPoint(before.width() - 1, 350), QPoint(40, 0));
    EXPECT_EQ(window->geometry(), before);
    const QSize stored = CMainIni::getWindowSize();
    delete window;
    EXPECT_EQ(CMainIni::getWindowSize(), stored);
}

} // namespace

// A recording disk full of recordings another owner tagged (this account's
// from an earlier system's machine id): the main window says whose they are
// and takes them as the account's own, or deletes them once the operator
// confirms; "Not now" leaves them.
TEST_F(MainWindowTest, RecordingsOfAnotherOwnerFillingADiskAreTakenOrDeleted)
{
    CVistrelMainWidget *window = makeWindow();
    window->show();
    const QString disk = appFile(QStringLiteral("disk"));
    const QString folder = disk + QStringLiteral("/Records/Local Records/Ch1_Gate/");
    const auto record = [&](const QString &name) {
        QDir().mkpath(folder);
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'r'));
        // Finished long ago: a file written within the last minute counts as
        // being recorded, whoever holds it, and is neither taken nor deleted.
        EXPECT_TRUE(file.flush()
            && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        QFile tag(folder + QLatin1Char('.') + name + QStringLiteral(".tag"));
        EXPECT_TRUE(tag.open(QIODevice::WriteOnly));
        tag.write("machine=the machine id before\naccount=users/admin\nhost=pc-before\ndevice=1\nchannel=0\n"
                  "window=0\ntype=4\nvendor=0\n");
        return folder + name;
    };
    const QString whose = QStringLiteral("other files fill it, among them 1 recordings this account does not own: 1 "
                                         "of account users/admin, machine pc-before (another machine id or "
                                         "application folder), made 2024-03-01, 4.9 KiB");
    const QByteArray diskText = disk.toUtf8();
    const QByteArray whoseText = whose.toUtf8();
    const auto raiseUnfreed = [&] {
        CGlobalLogic::eventCallback(TESRA_EVENT_TEXT, TESRA_TEXT_RECORD_DISK_UNFREED, 0, 0, 1,
            reinterpret_cast<intptr_t>(diskText.constData()), reinterpret_cast<intptr_t>(whoseText.constData()), 1,
            reinterpret_cast<intptr_t>(facade));
    };
    const auto shownBox = [] {
        CMessageBox *shown = nullptr;
        PumpEvents([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<CMessageBox *>(w); box && box->isVisible())
                    shown = box;
            }
            return shown != nullptr;
        });
        return shown;
    };

    const QString taken = record(QStringLiteral("20240301100000000.avi"));
    raiseUnfreed();
    CMessageBox *box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(QString(box->text()).replace('\n', ' ').contains(whose)) << box->text().toStdString();
    ASSERT_EQ(box->buttons().size(), 3);
    box->buttons().at(2)->click();
    EXPECT_TRUE(PumpEvents([&] { return !box || !box->isVisible(); }));
    QFile tag(folder + QStringLiteral(".20240301100000000.avi.tag"));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tag.readAll().contains("machine=the machine id before")) << "not now leaves them";
    tag.close();

    raiseUnfreed();
    box = shownBox();
    ASSERT_NE(box, nullptr);
    box->buttons().at(0)->click();
    EXPECT_TRUE(PumpEvents([&] { return toastText().contains(QStringLiteral("this account's own")); }))
        << toastText().toStdString();
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    const QByteArray retagged = tag.readAll();
    tag.close();
    EXPECT_FALSE(retagged.contains("machine=the machine id before")) << retagged.constData();
    EXPECT_TRUE(retagged.contains("account=users/admin\n")) << retagged.constData();
    EXPECT_TRUE(QFile::exists(taken));

    const QString deleted = record(QStringLiteral("20240302100000000.avi"));
    raiseUnfreed();
    box = shownBox();
    ASSERT_NE(box, nullptr);
    ClickBoxButton(0);
    box->buttons().at(1)->click();
    EXPECT_TRUE(PumpEvents([&] { return !QFile::exists(deleted); }));
    EXPECT_TRUE(QFile::exists(taken)) << "the account's own stay";
    delete window;
}

// The library tells a disk already full of another owner's recordings at
// the start, before the main window listens: the box comes once the window
// is up, and once only. To an account without the client-configuration
// right (live view only) it says whose they are and that an administrator
// can take or delete them, with no button that does either.
TEST_F(MainWindowTest, OthersRecordingsToldBeforeTheWindowAreOfferedOnceItIsUpAndOnlyToWhoMay)
{
    const QByteArray disk = appFile(QStringLiteral("disk")).toUtf8();
    const QByteArray whose = "other files fill it, among them 2 recordings this account does not own: 2 of account "
                             "users/admin, machine pc-before (another machine id or application folder), made "
                             "2024-03-01, 9.8 KiB";
    const auto shownBoxes = [] {
        QList<CMessageBox *> shown;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CMessageBox *>(w); box && box->isVisible())
                shown.append(box);
        }
        return shown;
    };
    struct Case
    {
        QString user;
        int rights;
        QStringList buttons;
        QString says;
    };
    const Case cases[] = {
        { QStringLiteral("admin"), 0, { "Take as own", "Delete", "Not now" }, QStringLiteral("Take the 2 recordings") },
        { QStringLiteral("viewer"), TESRA_RIGHT_MONITOR, { "OK" },
            QStringLiteral("An administrator (an account with the right to configure the client) can take the 2 "
                           "recordings") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        if (c.user != QLatin1String("admin"))
            logInAs(c.user, c.rights);
        CGlobalLogic::eventCallback(TESRA_EVENT_TEXT, TESRA_TEXT_RECORD_DISK_UNFREED, 0, 0, 2,
            reinterpret_cast<intptr_t>(disk.constData()), reinterpret_cast<intptr_t>(whose.constData()), 2,
            reinterpret_cast<intptr_t>(facade));
        QApplication::processEvents();
        EXPECT_TRUE(shownBoxes().isEmpty()) << "no window to offer it yet";

        CVistrelMainWidget *window = makeWindow();
        window->show();
        ASSERT_TRUE(PumpEvents([&] { return !shownBoxes().isEmpty(); }));
        CMessageBox *box = shownBoxes().first();
        EXPECT_EQ(box->parentWidget(), window);
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        EXPECT_EQ(buttons, c.buttons);
        const QString text = QString(box->text()).replace('\n', ' ');
        EXPECT_TRUE(text.contains(QString::fromUtf8(whose))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        box->buttons().last()->click();
        ASSERT_TRUE(PumpEvents([&] { return shownBoxes().isEmpty(); }));
        // Once: neither the window's next showing nor the events queued
        // meanwhile bring it back.
        window->hide();
        window->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(shownBoxes().isEmpty());
        delete window;
    }
}
