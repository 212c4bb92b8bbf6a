// Shows the tour groups page as it opens and with a group's project tiles,
// the tour project dialog with bound windows (among them the channels of a
// simulated camera of two channels, stored and as the operator binds them)
// and the tour scheme dialog in the default skin at one interface scale
// against the real library, and saves screenshots.
// Fails when a picture is missing, a shot is empty or not of its widget's
// size, or the project dialog does not have its fixed size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_tour_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "liveview/tour/CTourConfigWidget.h"
#include "liveview/tour/CTourInfoList.h"
#include "liveview/tour/CTourProjectConfig.h"
#include "liveview/tour/CTourSchemeDlg.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItem>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const char kDevicePassword[] = "tour-pw";

int addProject(CGlobalLogic *facade, int group, const char *name, int windows, int device)
{
    Tesra_ProjectInfo project;
    std::memset(&project, 0, sizeof project);
    project.GroupID = group;
    project.StayTime = windows * 5;
    project.WindowMode = windows;
    for (int i = 0; i < windows && i < 3; ++i) {
        project.Wnd[i].Valid = 1;
        project.Wnd[i].DeviceID = device;
        project.Wnd[i].Channel = i;
    }
    RecordText::copy(project.Name, sizeof project.Name, QByteArray(name));
    return facade->appendTourProject(&project) > 0 ? project.TourIndex : -1;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_tour_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    const QString skin = skinPath();
    QStringList pictures = styleSheetPictures();
    pictures << skin + "/buttons/tourList.png" << skin + "/buttons/tourTask.png" << skin + "/icons/vistrel.png";
    if (!picturesLoad(pictures))
        ++failures;

    // Two cameras of the maker (type 2): one of two channels, one of one.
    CDevsimFixture sim;
    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } };
    std::string error;
    if (!sim.Start(QJsonObject { { "devices",
                       QJsonArray { QJsonObject { { "users", users }, { "analogChannels", 2 } },
                           QJsonObject { { "users", users }, { "analogChannels", 1 } } } } },
            &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }

    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    settle(500);
    // The device panes list the devices as the program's do: the list loaded
    // at the log-in, each device added after it.
    CModelManager::Instance();
    facade->loadLocalDeviceList();
    auto addCamera = [&](int index, const QString &name) {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
        const int id = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
            QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), name, 0, 0, 2, 0);
        if (id > 0)
            facade->deviceLogin(id);
        return id;
    };
    const int north = addCamera(0, QStringLiteral("North NVR"));
    const int door = addCamera(1, QStringLiteral("Door"));
    // Logged in, and shown so in the device pane the shots show.
    const bool online = PumpEvents(
        [&] {
            for (int id : { north, door }) {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                if (id <= 0 || facade->getDeviceInfo(id, &info) <= 0 || info.LoginHandle <= 0)
                    return false;
                const QStandardItem *item = CModelManager::Instance()->findDeviceItem(0, id);
                if (!item || item->data(CModelManager::RoleConnected).toInt() != 1)
                    return false;
            }
            return true;
        },
        std::chrono::milliseconds(20000));
    if (!online) {
        std::fprintf(stderr, "the simulated cameras did not come online\n");
        return 1;
    }
    int groups[2] = {};
    const char *names[2] = { "Tour Task 1", "Night rounds" };
    for (int i = 0; i < 2; ++i) {
        Tesra_TourGroupInfo group;
        std::memset(&group, 0, sizeof group);
        RecordText::copy(group.Name, sizeof group.Name, QByteArray(names[i]));
        // The user's stores open while the log-in settles.
        QElapsedTimer waited;
        waited.start();
        while (facade->appendTourGroup(&group) != 1 && waited.elapsed() < 10000)
            settle(50);
        groups[i] = group.ID;
    }
    // A device nobody answers for (nothing listens on port 1 of loopback).
    const int device = facade->addDevice(0, 0, QStringLiteral("127.0.0.2"), 1, QString(), QStringLiteral("admin"),
        QString(), QStringLiteral("Lobby"), 1, 4, 1, 1);
    const int windows[] = { 1, 4, 6, 8, 9, 16, 64 };
    int first = -1;
    for (int count : windows) {
        const int index
            = addProject(facade, groups[0], qPrintable(QStringLiteral("Layout %1").arg(count)), count, device);
        if (first < 0)
            first = index;
    }
    // A project of the cameras' channels.
    Tesra_ProjectInfo cameras;
    std::memset(&cameras, 0, sizeof cameras);
    cameras.GroupID = groups[1];
    cameras.StayTime = 20;
    cameras.WindowMode = 4;
    const int bound[][3] = { { north, 0, 0 }, { north, 1, 1 }, { door, 0, 0 }, { device, 3, 0 } };
    for (int i = 0; i < 4; ++i) {
        cameras.Wnd[i].Valid = 1;
        cameras.Wnd[i].DeviceID = bound[i][0];
        cameras.Wnd[i].Channel = bound[i][1];
        cameras.Wnd[i].Stream = bound[i][2];
    }
    RecordText::copy(cameras.Name, sizeof cameras.Name, QByteArray("Cameras"));
    if (facade->appendTourProject(&cameras) <= 0)
        first = -1;
    if (device <= 0 || groups[0] <= 0 || first <= 0) {
        std::fprintf(stderr, "the tour data was not stored\n");
        return 1;
    }

    {
        // As the page opens, after a restart too: the root selected and the
        // right side empty, whatever groups there are.
        CTourInfoList page;
        page.resize(px(1100), px(620));
        page.show();
        settle(300);
        saveShot(&page, out, QStringLiteral("tour_page_at_open"), &failures);
    }
    {
        CTourInfoList page;
        page.resize(px(1100), px(620));
        page.show();
        QStandardItem *item = page.groupItem(groups[0]);
        page.tree()->setCurrentIndex(item->index());
        page.onCurrentChanged(item->index());
        settle(300);
        saveShot(&page, out, QStringLiteral("tour_page"), &failures);

        page.projectPage()->onEditProject(first + 1);
        CTourProjectConfig *dialog = page.projectPage()->projectDialog();
        settle(300);
        saveShot(dialog, out, QStringLiteral("tour_project_dialog"), &failures);
        if (dialog->size() != QSize(px(800), px(480))) {
            std::fprintf(stderr, "project dialog %dx%d\n", dialog->width(), dialog->height());
            ++failures;
        }
        dialog->close();

        // Each channel of the two-channel camera is named; the one-channel
        // camera by its name alone. Stored, then as the operator binds them.
        page.projectPage()->initProjectData(groups[1], QStringLiteral("Night rounds"));
        page.projectPage()->onEditProject(cameras.TourIndex);
        settle(300);
        saveShot(dialog, out, QStringLiteral("tour_project_cameras"), &failures);
        dialog->initProject(-1, groups[1]);
        for (int i = 0; i < 4; ++i)
            dialog->bindChannel(i, bound[i][0], bound[i][1], bound[i][2]);
        settle(300);
        saveShot(dialog, out, QStringLiteral("tour_project_cameras_bound"), &failures);
        dialog->close();
    }
    {
        // Add on a page that shows the root: the new group is selected and its
        // pane shows at once.
        CTourInfoList page;
        page.resize(px(1100), px(620));
        page.show();
        settle(100);
        page.addButton()->click();
        settle(300);
        if (!page.projectPage()->isVisible()) {
            std::fprintf(stderr, "the added group's pane is not shown\n");
            ++failures;
        }
        saveShot(&page, out, QStringLiteral("tour_page_after_add"), &failures);
    }
    {
        CTourSchemeDlg dialog;
        dialog.planNameEdit()->setText(QStringLiteral("Weekend"));
        dialog.descriptionEdit()->setPlainText(QStringLiteral("Gates and yard, every ten minutes."));
        dialog.show();
        settle();
        saveShot(&dialog, out, QStringLiteral("tour_scheme_dialog"), &failures);
    }
    CModelManager::Instance()->waitStatusThread();
    CGlobalLogic::UnInstance();
    CModelManager::UnInstance();
    CGlobalData::UnInstance();
    sim.Stop();
    return failures == 0 ? 0 : 1;
}
