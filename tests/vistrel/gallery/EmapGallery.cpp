// Shows a map scene (a floor plan of our own, three cameras, one of them
// blinking, a sub-map and the expanded overview), the "Add Map" dialog, and
// the e-map page with a blinking camera and a preview window, in the default
// skin at one interface scale, and saves screenshots. Fails when
// a picture is missing, or a shot is empty or not of its widget's size. Run
// under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_emap_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "alarms/CEMapView.h"
#include "alarms/CEMapWidget.h"
#include "alarms/CEditMapSources.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapLabelItem.h"
#include "alarms/CMapPreviewFrame.h"
#include "alarms/CMapScene.h"
#include "alarms/CThumbnail.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "platform/CIniFile.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

namespace {

// A floor plan: outer walls, rooms, doors and a corridor.
QImage floorPlan()
{
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(QColor(240, 236, 226));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(40, 360, 1120, 80), QColor(222, 216, 204));
    p.setPen(QPen(QColor(60, 62, 70), 10));
    p.drawRect(40, 40, 1120, 720);
    p.setPen(QPen(QColor(60, 62, 70), 6));
    for (int x : { 320, 600, 880 }) {
        p.drawLine(x, 40, x, 330);
        p.drawLine(x, 470, x, 760);
    }
    p.drawLine(40, 360, 1160, 360);
    p.drawLine(40, 440, 1160, 440);
    p.setPen(QPen(QColor(240, 236, 226), 8));
    for (int x : { 150, 430, 720, 1000 }) {
        p.drawLine(x, 360, x + 60, 360);
        p.drawLine(x, 440, x + 60, 440);
    }
    p.setPen(QColor(110, 110, 120));
    QFont font = p.font();
    font.setPixelSize(28);
    p.setFont(font);
    const char *rooms[] = { "Lobby", "Office", "Server", "Store" };
    for (int i = 0; i < 4; ++i)
        p.drawText(QRect(40 + i * 280, 160, 280, 60), Qt::AlignCenter, QString::fromLatin1(rooms[i]));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    // The devices below only name the camera labels: none is logged in, and
    // their addresses are silent ones of the gallery's own all the same.
    const CSilentTcpPort gatePort("127.0.0.2");
    const CSilentTcpPort yardPort("127.0.0.3");
    CIniFile(QString::fromLocal8Bit(qgetenv("TESRA_HOME")) + QStringLiteral("/config.ini"))
        .SetBool(QStringLiteral("Local/autoConnectDevice"), false);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_emap_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    const QStringList pictures { skinPath() + "/map/map_camera.png", skinPath() + "/map/map_Alarm.png",
        skinPath() + "/map/map.png", skinPath() + "/buttons/tab_close.png", ":/images/topleft.png",
        ":/images/bottomright.png" };
    if (!picturesLoad(pictures))
        ++failures;
    // Two devices of the library name the camera labels.
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    auto addDevice = [facade](const CSilentTcpPort &port, const char *name) {
        return facade->addDevice(0, 0, QString::fromLatin1(port.Address()), port.Port(), QString(),
            QStringLiteral("admin"), QStringLiteral("secret"), QString::fromLatin1(name), 0, 0, 2, 1);
    };
    const QByteArray gate = QByteArray::number(addDevice(gatePort, "Gate"));
    const QByteArray yard = QByteArray::number(addDevice(yardPort, "Yard"));

    const QString user = QString::fromLocal8Bit(qgetenv("TESRA_HOME")) + "/data/users/admin";
    QDir().mkpath(user + "/maps");
    floorPlan().save(user + "/maps/Ground.png");
    floorPlan().scaled(600, 400).save(user + "/maps/Server.png");
    {
        QFile xml(user + "/map.xml");
        xml.open(QIODevice::WriteOnly);
        xml.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps>"
                  "<Map id=\"1\" pos=\"0:0\" name=\"Ground\" image=\""
            + user.toLocal8Bit()
            + "/maps/Ground.png\">"
              "<Camera id=\"1_0\" type=\"1\" direction=\"0\" pos=\"180:120\" />"
              "<Camera id=\"1_1\" type=\"1\" direction=\"0\" pos=\"460:560\" />"
              "<Camera id=\"2_0\" type=\"1\" direction=\"0\" pos=\"980:300\" />"
              "<Map id=\"2\" pos=\"740:220\" name=\"Server\" image=\""
            + user.toLocal8Bit()
            + "/maps/Server.png\" />"
              "</Map></Maps><NextMap id=\"3\" /></MapInfo>\n");
    }
    {
        CMapFile file(user);
        if (!file.load()) {
            std::fprintf(stderr, "map.xml did not load\n");
            return 1;
        }
        TiXmlElement *ground = file.findMap("1");
        QGraphicsView view;
        auto *scene = new CMapScene(&view, false);
        QPixmap *picture = scene->loadPicture(CMapFile::textAttribute(ground, "image"));
        scene->loadItems(ground);
        if (!picture || scene->items().size() != 4) {
            std::fprintf(stderr, "the map did not load its picture and four symbols\n");
            return 1;
        }
        view.setScene(scene);
        view.resize(px(900), px(600));
        // The overview as the view keeps it: lower-right corner, expanded.
        auto *overview = new CThumbnail(&view);
        overview->setHeightRatio(double(view.height()) / view.width());
        overview->setPixmap(*picture);
        QMap<QString, QGraphicsWidget *> items;
        for (auto it = scene->items().cbegin(); it != scene->items().cend(); ++it)
            items.insert(it.key(), it.value());
        overview->updateItems(items);
        // Zoom step 48 of the view: the picture nearly fits.
        const double factor = std::pow(1.125, -2);
        const double zoom = factor * picture->width() / view.width();
        view.scale(factor, factor);
        const QPoint centre(picture->width() / 2, picture->height() / 2);
        view.centerOn(centre);
        overview->scaled(zoom);
        overview->translate(centre);
        overview->showHide(true);
        overview->toggleButton()->setChecked(true);
        view.show();
        scene->item(QString::fromLatin1(gate + "_1"))->start();
        settle(550); // one blink step: the label is green
        saveShot(&view, out, QStringLiteral("emap_scene"), &failures);

        CEditMapSources dialog;
        dialog.setPicturePath(user + "/plans/Ground floor.png");
        dialog.show();
        settle(200);
        saveShot(&dialog, out, QStringLiteral("emap_add_map"), &failures);
        if (dialog.size() != QSize(px(450), px(180)))
            ++failures;
    }
    {
        // The page: the map tree, the Ground map with a blinking camera, the
        // overview, and a preview of another camera beside it.
        CEMapWidget page;
        page.resize(px(1200), px(760));
        page.show();
        settle(100);
        QStandardItemModel *tree = page.mapModel();
        if (tree->rowCount() != 1) {
            std::fprintf(stderr, "the page did not load the map\n");
            return 1;
        }
        // Opened, nothing clicked: the first map shows already.
        CEMapView *view = page.view();
        if (view->currentMapId().isEmpty()) {
            std::fprintf(stderr, "the opened page shows no map\n");
            ++failures;
        }
        saveShot(&page, out, QStringLiteral("emap_page_opened"), &failures);
        page.onViewItemLClicked(tree->index(0, 0));
        view->overview()->showHide(true);
        view->overview()->toggleButton()->setChecked(true);
        if (view->on_emapAlarm(QString::fromLatin1(yard + "_0"), 2, 1, 0, false) != 0)
            ++failures;
        view->setMenuPos(QPoint(px(120), px(80)));
        view->onStartPreview(QString::fromLatin1(gate + "_0"));
        CMapPreviewFrame *preview = view->previewOf(QString::fromLatin1(gate + "_0"));
        if (!preview) {
            std::fprintf(stderr, "no preview\n");
            return 1;
        }
        settle(550);
        saveShot(&page, out, QStringLiteral("emap_page"), &failures);
        saveShot(preview, out, QStringLiteral("emap_preview"), &failures);
        // 320 x 210, but never below the scaled minimum size.
        if (preview->size() != QSize(qMax(320, px(320)), qMax(210, px(210))))
            ++failures;
        page.closeAllPreview();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        // A map.xml whose declaration's quotes do not match: the page names
        // it under the trees and keeps it as it is.
        QFile xml(user + "/map.xml");
        xml.open(QIODevice::ReadOnly);
        QByteArray text = xml.readAll();
        xml.close();
        text.replace("encoding=\"UTF-8\" ?>", "encoding='UTF-8\"?>");
        xml.open(QIODevice::WriteOnly | QIODevice::Truncate);
        xml.write(text);
        xml.close();
        CEMapWidget page;
        page.resize(px(1200), px(760));
        page.show();
        settle(100);
        if (page.mapModel()->rowCount() != 0 || !page.refusalLabel()->isVisible()) {
            std::fprintf(stderr, "the page took a map.xml that does not parse whole\n");
            ++failures;
        }
        saveShot(&page, out, QStringLiteral("emap_page_refused_file"), &failures);
    }
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
