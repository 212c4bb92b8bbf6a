// The device manager page with the simulator playing a maker's DVR with a
// random account, a maker's IPC with an empty (weak) password and a Dahua
// NVR: searched, all added through the page (the DVR's account settled in its
// dialog), connected, their status refreshed. The page is shown where the
// operator sees it, in the skinned main window. Saves screenshots of the
// window before and after adding and with a device whose alarms cannot be
// had, and fails when a device is not found, added or
// connected, a "Connect" cell is not in the skin's status colour, a version does not show or the
// IPC's password button does not warn. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_device_manager_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "GalleryHome.h"
#include "alarms/CSensorAlarmWidget.h"
#include "app/CFuncWidgetManager.h"
#include "app/CVistrelMainWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/RecordText.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CInitUserInfoDlgV2.h"
#include "devices/manager/CDeviceManagerWidget.h"
#include "devices/manager/DeviceManagerForm.h"
#include "devices/models/CSearchDeviceThread.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CLoadingTableView.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

namespace {

QJsonObject simDevices()
{
    auto users = [](const char *password) {
        return QJsonArray { QJsonObject { { "name", "admin" }, { "password", password } } };
    };
    const QJsonObject dvr { { "name", "Depot DVR" }, { "serial", "A1B2C3D4E5F60001" }, { "mac", "02:00:00:00:10:01" },
        { "deviceKind", 1 }, { "analogChannels", 4 }, { "users", users("x") },
        { "randomAccount", QJsonObject { { "user", "r4nd0m" }, { "password", "Xy7kP2q" } } } };
    const QJsonObject ipc { { "name", "Porch IPC" }, { "serial", "A1B2C3D4E5F60002" }, { "mac", "02:00:00:00:10:02" },
        { "deviceKind", 0 }, { "analogChannels", 1 }, { "users", users("") } };
    const QJsonObject nvr { { "name", "Yard NVR" }, { "serial", "DH0000000003" }, { "mac", "02:00:00:00:10:03" },
        { "vendor", "dahua" }, { "deviceType", 1 }, { "analogChannels", 8 }, { "users", users("") } };
    return QJsonObject { { "devices", QJsonArray { dvr, ipc, nvr } } };
}

void save(QWidget *widget, const QString &path, int *failures)
{
    const QImage shot = widget->grab().toImage();
    if (shot.isNull() || shot.size() != widget->size() * widget->devicePixelRatioF() || !shot.save(path)) {
        std::fprintf(stderr, "shot failed: %s\n", qPrintable(path));
        ++*failures;
        return;
    }
    std::printf("saved %s\n", qPrintable(path));
}

// Answers the account dialog of the random-account DVR from inside its loop.
void settleRandomAccounts(QTimer &timer)
{
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *login = qobject_cast<CInitUserInfoDlgV2 *>(w)) {
                login->lineEditUserName()->setText(QStringLiteral("r4nd0m"));
                login->loginButton()->click();
            } else if (auto *setUp = qobject_cast<CInitUserInfoDlg *>(w); setUp && !setUp->isWaiting()) {
                setUp->lineEditUserName()->setText(QStringLiteral("ops"));
                setUp->lineEditPassword()->setText(QStringLiteral("Depot-2024"));
                setUp->lineEditConfirm()->setText(QStringLiteral("Depot-2024"));
                setUp->okButton()->click();
            }
        }
    });
    timer.start(50);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CDevsimFixture sim;
    std::string error;
    if (!sim.Start(simDevices(), &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
    CGalleryHome home(level);
    {
        CIniFile config(QDir(qEnvironmentVariable("TESRA_HOME")).filePath(QStringLiteral("config.ini")));
        config.SetString(QStringLiteral("Local/language"), QStringLiteral("English"));
        config.SetInt(QStringLiteral("Local/SearchDeviceTime"), 3);
    }
    home.setDiscovery(sim.DiscoveryList());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_device_manager_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // No watchdog from a gallery.
    CKeepselLauncher::setStarter([](const QString &) { return true; });
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    CModelManager *models = CModelManager::Instance();
    QStandardItemModel *searched = models->model(5);
    QStandardItemModel *added = models->model(6);
    // The "Connect" column follows the status thread's passes.
    models->setStatusPassInterval(1000);
    models->startStatusThread();
    {
        CVistrelMainWidget window(nullptr, Qt::FramelessWindowHint, 0);
        const float s = CMainIni::getScale();
        window.setMinimumSize(CMainIni::getMinimumSize());
        window.resize(QSize(int(1280 * s), int(800 * s)).expandedTo(window.minimumSize()));
        window.showNormal();
        window.onSelectedFuction(6);
        auto *page = qobject_cast<CDeviceManagerWidget *>(CFuncWidgetManager::Instance()->getPage(6));
        if (!page || !page->isVisible()) {
            std::fprintf(stderr, "no device manager page in the main window\n");
            return 1;
        }
        const DeviceManagerForm &form = page->form();
        settle();

        // The click starts a search unless the main window's own first search
        // still runs; either ends with the thread, whose last reports are
        // queued by then. Its button turns off only once the queued start
        // arrives, so the button alone says nothing.
        form.ReSearchBtn->click();
        CSearchDeviceThread *search = CFuncWidgetManager::Instance()->searchDeviceThread();
        if (!PumpEvents(
                [&] { return !search->isRunning() && searched->rowCount() >= 3 && form.ReSearchBtn->isEnabled(); },
                30s)) {
            std::fprintf(stderr, "the search found %d devices\n", searched->rowCount());
            ++failures;
        }
        settle();
        save(&window, out + QStringLiteral("/device_manager_searched.png"), &failures);

        QTimer answers;
        settleRandomAccounts(answers);
        page->selectAllSearched()->setChecked(true);
        form.AddBtn->click();
        answers.stop();
        if (added->rowCount() != 3 || searched->rowCount() != 0) {
            std::fprintf(stderr, "added %d, %d left searched (%s)\n", added->rowCount(), searched->rowCount(),
                qPrintable(FancyMessageBox::instance()->text()));
            ++failures;
        }

        auto connected = [&] {
            for (int row = 0; row < added->rowCount(); ++row) {
                QStandardItem *state = added->item(row, 6);
                if (!state || state->text() != QLatin1String("Connected"))
                    return false;
            }
            return added->rowCount() == 3;
        };
        if (!PumpEvents(connected, 40s)) {
            std::fprintf(stderr, "not every device connected\n");
            ++failures;
        }
        for (int row = 0; row < added->rowCount(); ++row) {
            const int id = added->item(row, 0)->data(CModelManager::RoleId).toInt();
            if (QAbstractButton *refresh = page->refreshGroup()->button(id))
                refresh->click();
        }
        // The maker's devices report their version in the status a refresh asks for.
        auto versions = [&] {
            for (int row = 0; row < added->rowCount(); ++row) {
                const int id = added->item(row, 0)->data(CModelManager::RoleId).toInt();
                if (page->refreshGroup()->button(id) && added->item(row, 4)->text().isEmpty())
                    return false;
            }
            return true;
        };
        if (!PumpEvents(versions, 20s)) {
            std::fprintf(stderr, "a version is missing\n");
            ++failures;
        }
        for (int row = 0; row < added->rowCount(); ++row) {
            const QString name = added->item(row, 1)->text();
            const QColor colour = added->item(row, 6)->foreground().color();
            std::printf("%s: %s, %s, version \"%s\"\n", qPrintable(name), qPrintable(added->item(row, 6)->text()),
                qPrintable(colour.name()), qPrintable(added->item(row, 4)->text()));
            const QColor connected = skinNamedColor(QStringLiteral("#StatusConnected"), QColor(0, 0, 255));
            if (added->item(row, 6)->text() == QLatin1String("Connected") && colour != connected) {
                std::fprintf(stderr, "%s: \"Connected\" is not in the skin's colour\n", qPrintable(name));
                ++failures;
            }
            const int id = added->item(row, 0)->data(CModelManager::RoleId).toInt();
            Tesra_DeviceInfo info;
            std::memset(&info, 0, sizeof info);
            facade->getDeviceInfo(id, &info);
            QAbstractButton *pswd = page->pswdGroup()->button(id);
            const bool warns = pswd && pswd->toolTip().startsWith(QLatin1String("The device password is too simple"));
            if (info.Password[0] == '\0' && !warns) {
                std::fprintf(stderr, "%s: the empty password does not warn\n", qPrintable(name));
                ++failures;
            }
        }
        settle(300);
        save(&window, out + QStringLiteral("/device_manager_added.png"), &failures);

        // A device whose alarms cannot be had: its Connect cell says so, in
        // the failed colour, with the cause as its tooltip.
        if (added->rowCount() > 0) {
            const long id = added->item(0, 0)->data(CModelManager::RoleId).toLongLong();
            const QString cause
                = QStringLiteral("the subscription failed with HTTP 401: the event service refuses the account");
            Q_EMIT facade->updateDeviceAlarmState(id, true, cause);
            const QColor failed = skinNamedColor(QStringLiteral("#StatusFailed"), QColor(255, 0, 0));
            QStandardItem *state = added->item(0, 6);
            if (state->text() != QLatin1String("No alarms") || state->foreground().color() != failed
                || state->toolTip() != cause) {
                std::fprintf(stderr, "the device without alarms shows \"%s\" in %s\n", qPrintable(state->text()),
                    qPrintable(state->foreground().color().name()));
                ++failures;
            }
            settle(300);
            save(&window, out + QStringLiteral("/device_manager_no_alarms.png"), &failures);
            Q_EMIT facade->updateDeviceAlarmState(id, false, QString());
        }
        models->waitStatusThread();
        CFuncWidgetManager::UnInstance();
    }
    CModelManager::UnInstance();
    CSensorAlarmWidget::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    sim.Stop();
    std::printf("%s\n", failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
