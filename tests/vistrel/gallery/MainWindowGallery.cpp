// Shows the main window (home page, the first-start wizard over it, a few
// tabs, the alarm tip with a count)
// in the default skin at one interface scale, logged in to the real library,
// and saves screenshots of it for checking by eye. Fails when a picture the
// window uses is missing, or a shot is empty or not of the window's size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_main_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "alarms/CSensorAlarmWidget.h"
#include "app/CFuncWidgetManager.h"
#include "app/CMainTabBar.h"
#include "app/CVistrelMainWidget.h"
#include "app/FirstStartWizard.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "devices/models/CSearchDeviceThread.h"
#include "devices/wizard/CWizardDlg.h"
#include "ui/CDesktopInfoTipWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>

#include <cstdio>

namespace {

// Every picture of the skin the main window, its tab bar and tip show.
const char *const kPictures[] = { "/buttons/Home.png", "/buttons/Monitor.png", "/buttons/DeviceManager.png",
    "/buttons/PlayBack.png", "/buttons/RecordSettings.png", "/buttons/Log.png", "/buttons/AlarmInfo.png",
    "/buttons/DeviceConfig.png", "/buttons/AlarmConfig.png", "/buttons/TourConfig.png", "/buttons/UserManager.png",
    "/buttons/SystemConfig.png", "/buttons/Map.png", "/buttons/decoder.png", "/buttons/Backup.png",
    "/buttons/BatchUpgrade.png", "/buttons/Skedra.png", "/buttons/arrowdown.png", "/buttons/update.png",
    "/buttons/skin.png", "/buttons/sys_help.png", "/buttons/tab_close.png", "/buttons/sys_min.png",
    "/buttons/sys_max.png", "/buttons/sys_normal.png", "/buttons/sys_cls.png", "/logos/logo_top_main.png",
    "/icons/vistrel.png", "/image/alarmtip.gif" };

// A time of the toast's fade at which it is fully shown.
const int kToastShownMs = 1500;

bool save(QWidget *widget, const QString &out, const QString &name, int *failures)
{
    const QImage image = widget->grab().toImage();
    bool blank = true;
    const QRgb first = image.isNull() ? 0 : image.pixel(0, image.height() / 2);
    for (int y = 0; y < image.height() && blank; y += 7) {
        for (int x = 0; x < image.width() && blank; x += 7)
            blank = image.pixel(x, y) == first;
    }
    const bool sized = image.size() == widget->size() * widget->devicePixelRatioF();
    const bool saved = !image.isNull() && !blank && sized && image.save(out + "/" + name + ".png");
    std::printf("%s %dx%d %s\n", qPrintable(name), image.width(), image.height(), saved ? "ok" : "FAILED");
    if (!saved)
        ++*failures;
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_main_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures;
    for (const char *picture : kPictures)
        pictures.append(skinPath() + QLatin1String(picture));
    if (!picturesLoad(pictures))
        ++failures;

    // No watchdog and no LAN search from a gallery.
    CKeepselLauncher::setStarter([](const QString &) { return true; });
    CSearchDeviceThread::setSearchFunction([](int, bool, int) {});
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }

    {
        CVistrelMainWidget window(nullptr, Qt::FramelessWindowHint, 0);
        window.setMinimumSize(CMainIni::getMinimumSize());
        window.resize(CMainIni::getWindowSize());
        window.tabBar()->alarmTip()->show();
        window.showNormal();
        settle(300);
        std::printf("window %dx%d\n", window.width(), window.height());
        save(&window, out, QStringLiteral("main_home"), &failures);

        // The first-start wizard as an empty client shows it: centred on the
        // screen, here over the window centred there too.
        if (const QScreen *screen = window.screen())
            window.move(screen->geometry().center() - window.rect().center());
        if (CWizardDlg *wizard = showFirstStartWizard(&window)) {
            settle(300);
            save(wizard, out, QStringLiteral("main_wizard"), &failures);
            QPixmap screen = window.grab();
            QPainter painter(&screen);
            painter.drawPixmap(wizard->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), wizard->grab());
            painter.end();
            const bool saved = screen.save(out + QStringLiteral("/main_wizard_over.png"));
            std::printf("main_wizard_over %s\n", saved ? "ok" : "FAILED");
            failures += saved ? 0 : 1;
            wizard->toolButtonCancel()->click();
        } else {
            std::fprintf(stderr, "no first-start wizard on an empty client\n");
            ++failures;
        }

        for (int id : { 2, 7, 8, 6 })
            window.onSelectedFuction(id);
        Q_EMIT CModelManager::Instance()->updateUnprocessedAlarmNum(12, 12);
        settle(300);
        save(&window, out, QStringLiteral("main_tabs"), &failures);
        save(window.tabBar(), out, QStringLiteral("main_tabbar"), &failures);
        if (window.tabBar()->alarmTip()->movie()->frameCount() <= 0) {
            std::fprintf(stderr, "the alarm picture has no frames\n");
            ++failures;
        }

        // The record index's toasts over the window at its least size, as the
        // library raises them after a short one placed the toast: each whole
        // within the window.
        window.resize(window.minimumSize());
        showFancyMessage(QStringLiteral("Save Success"));
        settle(300);
        const QByteArray error = "database or disk is full Unable to fetch row";
        CGlobalLogic::eventCallback(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_HELD, 0, 0, 0,
            reinterpret_cast<intptr_t>(error.constData()), 0, 0, reinterpret_cast<intptr_t>(facade));
        for (const char *name : { "main_index_held", "main_index_filed" }) {
            settle(300);
            FancyMessageBox *toast = FancyMessageBox::instance();
            toast->fadeAnimation()->setCurrentTime(kToastShownMs);
            QPixmap screen = window.grab();
            QPainter painter(&screen);
            painter.drawPixmap(toast->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), toast->grab());
            painter.end();
            const bool inside = window.frameGeometry().contains(toast->frameGeometry());
            const bool saved = screen.save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
            std::printf(
                "%s %s%s\n", name, saved ? "ok" : "FAILED", inside ? "" : " (the toast passes the window's edge)");
            failures += saved && inside ? 0 : 1;
            CGlobalLogic::eventCallback(
                TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILED, 0, 0, 3, 0, 0, 0, reinterpret_cast<intptr_t>(facade));
        }

        // A toast raised while a modal box is up keeps off the box.
        {
            CMessageBox box(0, QStringLiteral("Prompt"),
                QStringLiteral("Closing, these could not be saved and keep their last saved state: the program's "
                               "settings. The disk may be full."),
                QDialogButtonBox::Ok, &window, true);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            settle(300);
            CGlobalLogic::eventCallback(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_HELD, 0, 0, 0,
                reinterpret_cast<intptr_t>(error.constData()), 0, 0, reinterpret_cast<intptr_t>(facade));
            settle(300);
            FancyMessageBox *toast = FancyMessageBox::instance();
            toast->fadeAnimation()->setCurrentTime(kToastShownMs);
            toast->fadeAnimation()->pause();
            settle(100);
            // The screen as the operator sees it: the window, the box and the toast.
            const QRect frame = window.frameGeometry().united(toast->frameGeometry());
            const QPixmap screen = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            const bool clear = !toast->isVisible() || !toast->frameGeometry().intersects(box.frameGeometry());
            const bool saved = screen.save(out + QStringLiteral("/main_toast_beside_box.png"));
            std::printf(
                "main_toast_beside_box %s%s\n", saved ? "ok" : "FAILED", clear ? "" : " (the toast covers the box)");
            failures += saved && clear ? 0 : 1;
            box.hide();
        }

        // A recording disk full of recordings another owner tagged: the box
        // that says whose they are and offers to take or delete them, and
        // the one an account without the right to configure the client gets
        // (whose they are, and that an administrator can).
        window.resize(CMainIni::getWindowSize());
        settle(300);
        for (const char *name : { "main_others_recordings", "main_others_recordings_no_right" }) {
            if (QLatin1String(name) == QLatin1String("main_others_recordings_no_right")
                && (facade->addUser(QStringLiteral("viewer"), QStringLiteral("pw"), TESRA_RIGHT_MONITOR) <= 0
                    || facade->userLogin(QStringLiteral("viewer"), QStringLiteral("pw"), 0, nullptr) != 1)) {
                std::fprintf(stderr, "no log-in without the right\n");
                ++failures;
                continue;
            }
            const QByteArray disk = "/media/records";
            const QByteArray whose = "other files fill it, among them 3 recordings this account does not own: 3 of "
                                     "account users/admin, machine pc-hall (another machine id or application "
                                     "folder), installation 3f2a9c1d, made 2024-03-01 to 2024-03-03, 2.4 GiB";
            CGlobalLogic::eventCallback(TESRA_EVENT_TEXT, TESRA_TEXT_RECORD_DISK_UNFREED, 0, 0, 3,
                reinterpret_cast<intptr_t>(disk.constData()), reinterpret_cast<intptr_t>(whose.constData()), 3,
                reinterpret_cast<intptr_t>(facade));
            settle(300);
            CMessageBox *shown = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<CMessageBox *>(w); box && box->isVisible())
                    shown = box;
            }
            if (shown) {
                FancyMessageBox::instance()->hide();
                settle(100);
                const QRect frame = window.frameGeometry();
                const QPixmap screen
                    = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
                const bool saved = screen.save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
                std::printf("%s %s\n", name, saved ? "ok" : "FAILED");
                failures += saved ? 0 : 1;
                shown->buttons().last()->click();
                settle(100);
            } else {
                std::fprintf(stderr, "no box for other owners' recordings (%s)\n", name);
                ++failures;
            }
        }
        CFuncWidgetManager::UnInstance();
    }
    CModelManager::UnInstance();
    CSensorAlarmWidget::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
