// The page factory: pages by function id, live page flags, rights, the tray
// menu and the capture dialog, with the real library behind the facade.
#include "FrameTestSupport.h"

#include "core/CAutoCapture.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/dialogs/CCaptureDialog.h"
#include "playback/CPlaybackWidget.h"
#include "ui/CDesktopInfoTipWidget.h"
#include "ui/CPlaceholderPage.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs the page factory against the real logged-in library and checks which page, right, tray
// entry or capture answer comes back. A case starts from the base fixture's fresh folder and
// administrator, takes the factory singleton and calls it directly, with signal spies standing
// where the main window would listen. A capture blocks in a modal dialog, so its answer has to be
// armed before the picture is handed over. The base's TearDown ends the singleton before it
// deletes the remaining windows.
class FuncWidgetManagerTest : public FrameTest
{
protected:
    // The base must run first: it makes the application folder, the settings and the log-in that
    // the factory then finds in place.
    void SetUp() override
    {
        FrameTest::SetUp();
        factory = CFuncWidgetManager::Instance();
    }

    // Writes a small picture and returns its path.
    QString picture(const QString &name)
    {
        // A real 16x16 bitmap, so that loading succeeds. The check is an EXPECT because ASSERT can
        // only be used in a function returning void.
        const QString path = appFile(name);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // Ends the capture dialog's modal run with the given result once it shows.
    void answerCapture(int result)
    {
        // Owned by the factory, so a timer whose dialog never comes ends with the factory and does
        // not reach into the next case.
        auto *timer = new QTimer(factory);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, result]() {
            if (factory->captureDialog()->isVisible()) {
                // Stopped before the dialog is ended, which makes one call answer one showing. The
                // timer is still emitting here, hence deleteLater instead of delete.
                timer->stop();
                timer->deleteLater();
                ++captureShows;
                factory->captureDialog()->done(result);
            }
        });
        timer->start();
    }

    CFuncWidgetManager *factory = nullptr;
    int captureShows = 0;
};

// Page id 3 is the live page with flag 1 (id less 2), so making it also marks flag 1 as open. A
// second request returns the same object.
TEST_F(FuncWidgetManagerTest, PagesAreMadeOnceByTheirId)
{
    QWidget *live = factory->getPage(3);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(factory->getPage(3), live);
    auto *realPlay = qobject_cast<CRealPlayWidget *>(live);
    ASSERT_NE(realPlay, nullptr);
    EXPECT_EQ(realPlay->pageBase(), 64);
    EXPECT_TRUE(factory->isPageOpen(1));
    EXPECT_EQ(live->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    auto *playback = qobject_cast<CPlaybackWidget *>(factory->getPage(7));
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->wndBase(), 256);
    EXPECT_EQ(playback->parent(), nullptr);

    // Ids that have no page give null, negative and far too large ones included.
    for (int id : { 0, 1, 17, 44, 51, 99, -3 })
        EXPECT_EQ(factory->getPage(id), nullptr) << id;

    // The desktop tip brings the alarm information page along, hidden.
    EXPECT_EQ(factory->existingPage(12), nullptr);
    auto *tip = qobject_cast<CDesktopInfoTipWidget *>(factory->getPage(45));
    ASSERT_NE(tip, nullptr);
    QWidget *alarmInfo = factory->existingPage(12);
    ASSERT_NE(alarmInfo, nullptr);
    EXPECT_TRUE(alarmInfo->isHidden());
    EXPECT_EQ(factory->getPage(12), alarmInfo);
}

TEST_F(FuncWidgetManagerTest, RegisteredMakersReplaceThePlaceholders)
{
    int made = 0;
    EXPECT_TRUE(factory->registerPage(9, [&made](int id) {
        ++made;
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page%1").arg(id));
        return page;
    }));
    // Id 17 is one of those getPage answers with null; a maker cannot add a page there, so the
    // registration is refused.
    EXPECT_FALSE(factory->registerPage(17, [](int) { return new QWidget; }));
    QWidget *page = factory->getPage(9);
    factory->getPage(9);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page->objectName(), QStringLiteral("page9"));
}

// Only kind 1 is served here. Four calls give 0 to 3, then -1 once all flags are set. Releasing
// page id 4 clears flag 2 (4 less 2), so the next call gives 2. An id that is no live page, such
// as 9, is simply returned.
TEST_F(FuncWidgetManagerTest, LivePagesAreHandedOutUntilAllFourAreOpen)
{
    EXPECT_EQ(factory->allocRealPlayPage(2), -1);
    for (int expected : { 0, 1, 2, 3, -1, -1 })
        EXPECT_EQ(factory->allocRealPlayPage(1), expected);
    EXPECT_EQ(factory->releasePage(4), 4);
    EXPECT_FALSE(factory->isPageOpen(2));
    EXPECT_EQ(factory->allocRealPlayPage(1), 2);
    EXPECT_EQ(factory->releasePage(9), 9);
    factory->setPageOpen(0, false);
    EXPECT_EQ(factory->allocRealPlayPage(1), 0);
    EXPECT_FALSE(factory->isPageOpen(4));
    EXPECT_FALSE(factory->isPageOpen(-1));
}

TEST_F(FuncWidgetManagerTest, EveryPageAsksTheRightOfItsKind)
{
    // kind -> right; -1: no right asked.
    const QList<QPair<int, int>> table = { { 0, -1 }, { 1, 0 }, { 2, 0 }, { 5, 0 }, { 6, 4 }, { 7, 1 }, { 8, 9 },
        { 9, 5 }, { 10, 0 }, { 11, 8 }, { 12, 6 }, { 13, 3 }, { 14, 6 }, { 15, 8 }, { 16, 8 }, { 45, 6 }, { 46, 8 },
        { 47, 3 }, { 48, 3 }, { 49, 9 }, { 50, 7 }, { 54, 6 }, { 99, -1 } };
    for (const auto &row : table)
        EXPECT_EQ(CFuncWidgetManager::functionRight(row.first), row.second) << row.first;

    // A user with the monitor and playback rights only.
    logInAs(QStringLiteral("clerk"), (1 << 0) | (1 << 1));
    for (const auto &row : table) {
        // A right is a bit number: the clerk's mask of bits 0 and 1 is 3. Kind 7 (right 1) is
        // allowed, kind 6 (right 4) is not, and kinds without a right (-1) are open to everyone.
        const bool expected = row.second < 0 || row.second == 0 || row.second == 1;
        EXPECT_EQ(factory->hasFunctionPower(row.first), expected) << row.first;
    }
}

TEST_F(FuncWidgetManagerTest, TrayMenuHasTheAlarmTipEntryOnlyWhenTipsAreShown)
{
    ASSERT_NE(factory->trayMenu(), nullptr);
    QStringList texts;
    for (QAction *action : factory->trayMenu()->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, QStringList { QStringLiteral("Quit") });

    // The entry closes nothing by itself; it only emits the signal, which is why the case can go
    // on after triggering it.
    QSignalSpy quit(factory, &CFuncWidgetManager::closeAllWidget);
    factory->trayMenu()->actions().first()->trigger();
    EXPECT_EQ(quit.count(), 1);
    factory->deleteTrayIcon();
    EXPECT_EQ(factory->trayIcon(), nullptr);
}

class TrayWithTipsTest : public FuncWidgetManagerTest
{
protected:
    // The base calls config() from SetUp, not from its constructor, so this override is the one
    // used. It replaces the whole text, so the autoConnectDevice line has to be repeated.
    QByteArray config() const override
    {
        return QByteArray("[Local]\nautoConnectDevice=false\n[AlarmGlobal]\nshowAlarmTips=true\n");
    }
};

TEST_F(TrayWithTipsTest, TrayMenuOffersToHideTheTip)
{
    QStringList texts;
    for (QAction *action : factory->trayMenu()->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, (QStringList { QStringLiteral("Hide alarm tip"), QStringLiteral("Quit") }));
    QSignalSpy hide(factory, &CFuncWidgetManager::setAlarmTipWidget);
    factory->trayMenu()->actions().first()->trigger();
    EXPECT_EQ(hide.count(), 1);
    // The text goes to the first entry, the one that hides the tip; Quit stays behind it.
    factory->onSetActionText(QStringLiteral("Tip"));
    EXPECT_EQ(factory->trayMenu()->actions().first()->text(), QStringLiteral("Tip"));
}

TEST_F(FuncWidgetManagerTest, CapturedPicturesAreKeptOnlyWhenAccepted)
{
    const QString kept = picture(QStringLiteral("kept.bmp"));
    // Armed before the capture, since onPictureCaptured returns only after the dialog has been
    // answered.
    answerCapture(QDialog::Accepted);
    factory->onPictureCaptured(0, 2, 0, kept);
    EXPECT_EQ(captureShows, 1);
    EXPECT_TRUE(QFile::exists(kept));
    // The channel is passed counting from 0 and shown counting from 1, so 2 reads "3".
    EXPECT_EQ(factory->captureDialog()->channelText(), QStringLiteral("3"));

    const QString dropped = picture(QStringLiteral("dropped.bmp"));
    answerCapture(QDialog::Rejected);
    factory->onPictureCaptured(0, 0, 0, dropped);
    EXPECT_EQ(captureShows, 2);
    EXPECT_FALSE(QFile::exists(dropped));

    // A file that is no picture: a toast, and the file goes.
    const QString broken = appFile(QStringLiteral("broken.bmp"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    factory->onPictureCaptured(0, 0, 0, broken);
    EXPECT_EQ(toastText(), QStringLiteral("load picture failed"));
    EXPECT_FALSE(QFile::exists(broken));
    EXPECT_EQ(captureShows, 2);
}

TEST_F(FuncWidgetManagerTest, AutomaticCapturesAreNeitherShownNorRemoved)
{
    const QString folder = appFile(QStringLiteral("pictures"));
    // The path is all that marks this picture as automatic: the call below has the same form as
    // for a captured one. It must therefore come from picturePath and not be made up here.
    const QString path = CAutoCapture::picturePath(folder, QStringLiteral("cam"), 0, QDateTime::currentDateTime());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "BMP"));
    // If the dialog did come, this would count it and end its modal loop, so the case would fail
    // instead of hanging.
    answerCapture(QDialog::Rejected);
    factory->onPictureCaptured(0, 0, 0, path);
    // A grace for a dialog shown later on.
    QTest::qWait(30);
    EXPECT_EQ(captureShows, 0);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
