// Shows the device pane in the default skin at one interface scale, on the
// recording stand-in of the client library, and saves screenshots: a live
// view pane (two groups, an online recorder with a playing channel and one
// without a source, an offline camera) with the recorder's menu open, and a
// playback pane with checked channels. Fails when a tree picture is missing,
// a shot is empty or not of the pane's size, or a row is not 20 px x scale.
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_devtree_gallery <output folder> [zoom level]
#include "CExportRecorder.h"
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "ui/CModelManager.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

enum { kRecorder = 1, kCamera = 2, kOffice = 3 };

void addGroup(int id, const char *name)
{
    Tesra_DeviceGroupInfo group {};
    group.ID = id;
    std::strncpy(group.Name, name, sizeof group.Name - 1);
    CExportRecorder::AddGroup(group);
    Q_EMIT CGlobalLogic::Instance()->groupAdded(group);
}

void addDevice(int id, const char *name, int group, int type, int analog, int digital, bool online)
{
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = id;
    device.GroupID = group;
    device.DeviceType = type;
    device.AnalogChan = analog;
    device.DigitalChan = digital;
    device.LoginHandle = online ? id : 0;
    std::strncpy(device.Name, name, sizeof device.Name - 1);
    std::snprintf(device.Address, sizeof device.Address, "192.168.1.%d", 10 + id);
    CExportRecorder::AddDevice(device);
    Q_EMIT CGlobalLogic::Instance()->deviceAdded(device);
}

// The buffers the models hand out for a device's channel names and sources,
// from the device's first request: a device online when it is added asks at
// once.
struct Requests
{
    std::map<int, char *> names;
    std::map<int, char *> states;

    explicit Requests(CModelManager *manager)
    {
        QObject::connect(manager, &CModelManager::getChannelName, manager,
            [this](long device, char *buffer) { names[int(device)] = buffer; });
        QObject::connect(manager, &CModelManager::getDecoderStatus, manager,
            [this](long device, char *buffer) { states[int(device)] = buffer; });
    }
};

// The recorder online with named channels, channel 0 playing and its second
// digital channel without a source.
void bringOnline(CModelManager *manager, Requests &requests)
{
    std::map<int, char *> &names = requests.names;
    std::map<int, char *> &states = requests.states;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Q_EMIT facade->deviceConnected(kRecorder);
    Q_EMIT facade->deviceConnected(kOffice);
    const char *channelNames[] = { "Entrance", "Car Park", "Loading Dock", "Corridor", "Roof", "Back Door" };
    for (int j = 0; j < 6; ++j)
        std::strcpy(names[kRecorder] + 64 * j, channelNames[j]);
    std::strcpy(states[kRecorder] + 164, "Connected");
    Q_EMIT facade->updateChannelNames(kRecorder, names[kRecorder], 1);
    Q_EMIT facade->updateDecoderStatus(kRecorder, states[kRecorder], 1);
    Q_EMIT facade->realPlayStarted(kRecorder, 0, 0);
    QObject::disconnect(manager, &CModelManager::getChannelName, manager, nullptr);
    QObject::disconnect(manager, &CModelManager::getDecoderStatus, manager, nullptr);
}

bool checkRows(CDeviceTreeView *view, const char *name)
{
    const QModelIndex first = view->model()->index(0, 0);
    const int expected = px(20);
    const int got = view->visualRect(first).height();
    if (got != expected)
        std::fprintf(stderr, "%s: rows %d px high, expected %d\n", name, got, expected);
    return got == expected;
}

// The pane with the menu drawn where it opened.
QImage withMenu(QWidget *pane, QMenu *menu)
{
    const QRect paneRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    const QRect menuRect(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    const QRect all = paneRect.united(menuRect);
    const qreal ratio = pane->devicePixelRatioF();
    QImage image(all.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(paneRect.topLeft() - all.topLeft(), pane->grab());
    painter.drawPixmap(menuRect.topLeft() - all.topLeft(), menu->grab());
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_devtree_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures;
    for (const char *icon : { "/icons/Group.png", "/icons/DVR_Connected.png", "/icons/DVR_Disconnected.png",
             "/icons/IPC_Disconnected.png", "/icons/IPC_Connected.png", "/icons/IPC_RealPlayed.png",
             "/icons/Channel_Connected.png", "/icons/Channel_Disconnected.png", "/icons/Channel_NoSource.png" })
        pictures << skinPath() + QLatin1String(icon);
    if (!picturesLoad(pictures))
        ++failures;

    CModelManager *manager = CModelManager::Instance();
    Requests requests(manager);
    addGroup(0, "Default Group");
    addGroup(1, "Warehouse");
    addDevice(kRecorder, "Front Gate DVR", 1, 0, 4, 2, true);
    addDevice(kCamera, "Loading Bay IPC", 1, 2, 0, 0, false);
    addDevice(kOffice, "Office NVR", 0, 1, 2, 0, true);
    bringOnline(manager, requests);

    {
        CDeviceTreeWidget pane(nullptr, 0);
        pane.resize(px(260), px(420));
        pane.move(0, 0);
        pane.show();
        settle();
        CDeviceTreeView *view = pane.deviceTree()->view();
        if (!checkRows(view, "live pane"))
            ++failures;
        saveShot(&pane, out, "devtree_live", &failures);
        QStandardItem *recorder = manager->findDeviceItem(0, kRecorder);
        const QPoint at = view->visualRect(recorder->index()).center();
        QCursor::setPos(view->viewport()->mapToGlobal(at));
        QTimer::singleShot(300, [&] {
            auto *menu = pane.deviceTree()->findChild<QMenu *>();
            if (!menu || !menu->isVisible()) {
                std::fprintf(stderr, "the menu did not open\n");
                ++failures;
                return;
            }
            const QImage image = withMenu(&pane, menu);
            const bool saved = distinctColours(image) > 2 && image.save(out + "/devtree_live_menu.png");
            std::printf("devtree_live_menu %dx%d %s\n", image.width(), image.height(), saved ? "ok" : "FAILED");
            if (!saved)
                ++failures;
            menu->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    }

    {
        CDeviceTreeWidget pane(nullptr, 1);
        pane.resize(px(260), px(420));
        pane.show();
        manager->findChannelItem(1, kRecorder, 1, 2)->setCheckState(Qt::Checked);
        manager->findChannelItem(1, kRecorder, 2, 2)->setCheckState(Qt::Checked);
        manager->findDeviceItem(1, kOffice)->setCheckState(Qt::Checked);
        settle();
        if (!checkRows(pane.deviceTree()->view(), "playback pane"))
            ++failures;
        saveShot(&pane, out, "devtree_playback", &failures);
    }

    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    std::printf("%s\n", failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
