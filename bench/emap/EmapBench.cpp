// The e-map scene with 1000 camera symbols: loading the map (picture and
// symbols from map.xml) and repainting the view through a cycle of zoom
// steps and pans, against the floor of the same picture and 1000 plain
// pixmap items that also ignore the view's transformation.
//
// The e-map page with 50 maps of 200 cameras each: map.xml read into the map
// tree and one scene per map, and an alarm's camera looked up across all
// maps, against TinyXML alone parsing the file and walking every element
// (the load), and finding the camera's element in the parsed tree (the
// look-up).
#include "CRateReporter.h"
#include "CTestHost.h"
#include "TestPaths.h"
#include "alarms/CEMapView.h"
#include "alarms/CEMapWidget.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapScene.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCameras = 1000;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

constexpr int kAtlasMaps = 50;
constexpr int kAtlasCameras = 200;

QString g_userFolder;
QString g_atlasFolder;
// Created by main after the log-in and deleted there; the atlas benchmarks only borrow it.
CEMapWidget *g_page = nullptr;
QString g_picture;
QString g_cameraPicture;

// Scatters the cameras over the picture the same way on both sides. Camera 11 lands at 4367 % 4000
// = 367 and 2321. No two of the 1000 share an x, since 397 and 4000 have no common factor.
QPoint cameraPos(int i)
{
    return QPoint((i * 397) % kWidth, (i * 211) % kHeight);
}

void writeMap()
{
    // Also creates the user folder itself, which map.xml needs further down.
    QDir().mkpath(g_userFolder + "/maps");
    g_picture = g_userFolder + "/maps/Site.png";
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.setPen(QPen(QColor(70, 70, 80), 8));
        for (int x = 0; x < kWidth; x += 250)
            p.drawLine(x, 0, x, kHeight);
        for (int y = 0; y < kHeight; y += 250)
            p.drawLine(0, y, kWidth, y);
    }
    image.save(g_picture, "PNG");
    // Builds the file by hand: a root with one map of id 1, which mapScene later asks for, holding
    // the path of the picture just saved.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo>\n<Maps>\n<Map id=\"1\" pos=\"0:0\" "
                     "name=\"Site\" image=\""
        + g_picture.toLocal8Bit() + "\">\n";
    for (int i = 0; i < kCameras; ++i) {
        const QPoint at = cameraPos(i);
        // The id joins the camera number divided by 16 and its remainder, so camera 35 becomes 2_3
        // and the last one 62_7. Each id is used once.
        xml += QString("<Camera id=\"%1_%2\" type=\"1\" direction=\"0\" pos=\"%3:%4\" />\n")
                   .arg(i / 16)
                   .arg(i % 16)
                   .arg(at.x())
                   .arg(at.y())
                   .toLatin1();
    }
    xml += "</Map>\n</Maps>\n<NextMap id=\"2\" />\n</MapInfo>\n";
    QFile file(g_userFolder + "/map.xml");
    file.open(QIODevice::WriteOnly);
    file.write(xml);
}

std::unique_ptr<QGraphicsScene> plainScene()
{
    auto scene = std::make_unique<QGraphicsScene>();
    QPixmap picture(g_picture);
    // A margin of 500 on each side makes the scene 5000 x 4000, so that points near the picture's
    // edge can still be centred.
    scene->setSceneRect(-500, -500, picture.width() + 1000, picture.height() + 1000);
    scene->addPixmap(picture);
    // Loaded once and shared by the items, as copies of a pixmap share their data.
    const QPixmap camera(g_cameraPicture);
    for (int i = 0; i < kCameras; ++i) {
        QGraphicsPixmapItem *item = scene->addPixmap(camera);
        item->setFlags(QGraphicsItem::ItemIgnoresTransformations);
        item->setPos(cameraPos(i));
    }
    return scene;
}

// Keeps the parsed file together with the scene built from it. Members are destroyed in reverse
// order, so the scene goes first and the elements handed to it outlive it.
struct MapHolder
{
    CMapFile file { g_userFolder };
    std::unique_ptr<CMapScene> scene;
};

// Goes the whole way from map.xml to a finished scene: parse the file, find the map, load its
// picture, then add its symbols. MapLoad times all of it.
std::unique_ptr<MapHolder> mapScene()
{
    auto holder = std::make_unique<MapHolder>();
    holder->file.load();
    TiXmlElement *map = holder->file.findMap("1");
    // Without a parent, the scene belongs to the holder alone.
    holder->scene = std::make_unique<CMapScene>(nullptr, false);
    holder->scene->loadPicture(CMapFile::textAttribute(map, "image"));
    holder->scene->loadItems(map);
    return holder;
}

// One sweep: 20 zoom steps in and out, each at another centre, each painted.
void sweep(QGraphicsView &view)
{
    for (int step = 0; step < 20; ++step) {
        // Zoom runs from 40 to 58 in steps of two, then from 60 back down to 42. With 50 as the
        // neutral value, the scale goes from about 0.31 up to about 3.25 at step 10.
        const int zoom = step < 10 ? 40 + step * 2 : 80 - step * 2;
        const double scale = std::pow(1.125, zoom - 50);
        view.setTransform(QTransform::fromScale(scale, scale));
        // The remainders keep the centre inside the picture: step 7 gives 4291 % 4000 = 291 and
        // 2723.
        view.centerOn((step * 613) % kWidth, (step * 389) % kHeight);
        // Repaints at once. An update would only be queued, and several steps could then merge
        // into one paint.
        view.viewport()->repaint();
    }
}

void MapLoad(benchmark::State &state)
{
    // Destroying the scene falls inside the timed loop, here and in PlainLoad alike.
    for (auto _ : state) {
        auto holder = mapScene();
        benchmark::DoNotOptimize(holder->scene->items().size());
    }
    state.SetItemsProcessed(state.iterations() * kCameras);
}

void PlainLoad(benchmark::State &state)
{
    for (auto _ : state) {
        auto scene = plainScene();
        benchmark::DoNotOptimize(scene->items().size());
    }
    state.SetItemsProcessed(state.iterations() * kCameras);
}

void zoomAndPan(benchmark::State &state, QGraphicsScene *scene)
{
    // The view does not own the scene. It is destroyed on return, while the caller still holds the
    // scene.
    QGraphicsView view(scene);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    sweep(view); // fills the symbols' caches
    for (auto _ : state)
        sweep(view);
    // An item here is one painted step, twenty to a sweep.
    state.SetItemsProcessed(state.iterations() * 20);
}

void MapZoomPan(benchmark::State &state)
{
    auto holder = mapScene();
    zoomAndPan(state, holder->scene.get());
}

void PlainZoomPan(benchmark::State &state)
{
    auto scene = plainScene();
    zoomAndPan(state, scene.get());
}

// 50 maps of 200 cameras; camera c of map m is device m + 1, channel c.
void writeAtlas()
{
    QDir().mkpath(g_atlasFolder + "/maps");
    const QString picture = g_atlasFolder + "/maps/Plan.png";
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    image.save(picture, "PNG");
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo>\n<Maps>\n";
    for (int m = 0; m < kAtlasMaps; ++m) {
        // The first placeholder appears twice, so one number fills both the id and the name: map 3
        // is called Map3.
        xml += QString("<Map id=\"%1\" pos=\"0:0\" name=\"Map%1\" image=\"%2\">\n")
                   .arg(m + 1)
                   .arg(picture)
                   .toLocal8Bit();
        // Positions wrap inside the 800 x 600 picture: camera 199 lands at 163 and 347.
        for (int c = 0; c < kAtlasCameras; ++c)
            xml += QString("<Camera id=\"%1_%2\" type=\"1\" direction=\"0\" pos=\"%3:%4\" />\n")
                       .arg(m + 1)
                       .arg(c)
                       .arg((c * 37) % 800)
                       .arg((c * 53) % 600)
                       .toLatin1();
        xml += "</Map>\n";
    }
    // The next free id is one above the last map, 51.
    xml += QString("</Maps>\n<NextMap id=\"%1\" />\n</MapInfo>\n").arg(kAtlasMaps + 1).toLatin1();
    QFile file(g_atlasFolder + "/map.xml");
    file.open(QIODevice::WriteOnly);
    file.write(xml);
}

void AtlasPageLoad(benchmark::State &state)
{
    for (auto _ : state) {
        // Loads into the same page again and again, so each load has to replace the maps of the
        // one before.
        g_page->loadMapFile();
        benchmark::DoNotOptimize(g_page->mapModel()->rowCount());
    }
    // Checked after the loop: missing maps fail the run, and so do maps piled up by repeated
    // loads.
    if (g_page->view()->scenes().size() != kAtlasMaps || g_page->mapModel()->rowCount() != kAtlasMaps)
        state.SkipWithError("the maps did not load");
    // One load counts as 50 * 200 = 10000 cameras, as in the TinyXML floor.
    state.SetItemsProcessed(state.iterations() * kAtlasMaps * kAtlasCameras);
}

void AtlasTinyXmlLoad(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_atlasFolder + "/map.xml");
    for (auto _ : state) {
        // A new document on each turn, so that parsing and freeing the tree are both timed.
        TiXmlDocument doc;
        doc.LoadFile(path.constData(), TIXML_ENCODING_UTF8);
        int seen = 0;
        // The root and its Maps element are used without a check, which relies on writeAtlas
        // having written the file.
        const TiXmlElement *maps = doc.RootElement()->FirstChildElement("Maps");
        for (const TiXmlElement *map = maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map")) {
            // Counting makes the walk read the attributes. A full file gives 50 maps plus 10000
            // cameras, 10050.
            seen += map->Attribute("image") != nullptr;
            for (const TiXmlElement *c = map->FirstChildElement(); c; c = c->NextSiblingElement())
                seen += c->Attribute("id") != nullptr && c->Attribute("pos") != nullptr;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * kAtlasMaps * kAtlasCameras);
}

// The camera on the last map while the first is shown: an alarm end, which
// looks the symbol up on every map and stops it where it is.
const QString kAtlasKey = QString("%1_%2").arg(kAtlasMaps).arg(kAtlasCameras - 1);

void AtlasAlarmLookup(benchmark::State &state)
{
    // Shows the first map before the clock starts. The key belongs to map 50, so the camera looked
    // up is never on the shown map.
    g_page->view()->switchMapScene(QStringLiteral("1"), QPointF());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_page->view()->on_emapAlarm(kAtlasKey, 2, 0));
    state.SetItemsProcessed(state.iterations());
}

void AtlasTinyXmlLookup(benchmark::State &state)
{
    TiXmlDocument doc;
    // Parsed once outside the loop, so that only the search is timed.
    doc.LoadFile(QFile::encodeName(g_atlasFolder + "/map.xml").constData(), TIXML_ENCODING_UTF8);
    const QByteArray key = kAtlasKey.toLatin1();
    for (auto _ : state) {
        const TiXmlElement *found = nullptr;
        const TiXmlElement *maps = doc.RootElement()->FirstChildElement("Maps");
        // Both loops stop as soon as the camera is found. The key is the last camera of the last
        // map, so the search compares all 10000 ids.
        for (const TiXmlElement *map = maps->FirstChildElement("Map"); map && !found;
             map = map->NextSiblingElement("Map")) {
            for (const TiXmlElement *c = map->FirstChildElement(); c && !found; c = c->NextSiblingElement()) {
                const char *id = c->Attribute("id");
                // Compares the text of the id with the key, not the pointers.
                if (id && key == id)
                    found = c;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Registered without real time, so the rates are based on processor time.
BENCHMARK(PlainLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainZoomPan)->Unit(benchmark::kMillisecond);
BENCHMARK(MapZoomPan)->Unit(benchmark::kMillisecond);
BENCHMARK(AtlasTinyXmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(AtlasPageLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(AtlasTinyXmlLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(AtlasAlarmLookup)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Qt reads this when the application object is created, so it must be set first. It lets the
    // views paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so it is destroyed after it.
    CTempHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Links the skin folder into the temporary home, where the program's own paths can reach it.
    QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), home.FilePath("skin"));
    CMainIni::loadData();
    loadSkin();
    g_cameraPicture = skinPath() + "/map/map_camera.png";
    // A missing symbol picture would leave the plain scene with empty pixmaps and make the floor
    // look too fast, so the program stops here.
    if (QImage(g_cameraPicture).isNull()) {
        std::fprintf(stderr, "missing picture %s\n", qPrintable(g_cameraPicture));
        return 1;
    }
    // Two folders, because each data set needs a map.xml of its own: the single large map is read
    // directly by mapScene, the atlas through the page.
    g_userFolder = home.FilePath("data/users/site");
    g_atlasFolder = home.FilePath("data/users/admin");
    CGlobalLogic *logic = CGlobalLogic::Instance(); // the camera labels look their devices up
    writeMap();
    writeAtlas();
    // The page reads the logged-in user's map.xml.
    setLoginUserName(QStringLiteral("admin"));
    if (logic->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    // Created only after the atlas is written and the log-in has succeeded, since the page takes
    // its maps from that user's folder.
    g_page = new CEMapWidget(nullptr);
    {
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "MapLoad", "PlainLoad" }, { "MapZoomPan", "PlainZoomPan" },
            { "AtlasPageLoad", "AtlasTinyXmlLoad" }, { "AtlasAlarmLookup", "AtlasTinyXmlLookup" } });
    }
    // The page goes before the shared objects, which it may still use while it is being destroyed.
    delete g_page;
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
