// The e-map scene with 1000 camera symbols: loading the map (picture and
// symbols from map.xml) and repainting the view through a cycle of zoom
// steps and pans, against the floor of the same picture and 1000 plain
// pixmap items that also ignore the view's transformation.
#include "CRateReporter.h"
#include "CTestHost.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapScene.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCameras = 1000;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

QString g_userFolder;
QString g_picture;
QString g_cameraPicture;

QPoint cameraPos(int i)
{
    return QPoint((i * 397) % kWidth, (i * 211) % kHeight);
}

void writeMap()
{
    QDir().mkpath(g_userFolder + "/maps");
    g_picture = g_userFolder + "/maps/Site.png";
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    {
        QPainter p(&image);
        p.setPen(QPen(QColor(70, 70, 80), 8));
        for (int x = 0; x < kWidth; x += 250)
            p.drawLine(x, 0, x, kHeight);
        for (int y = 0; y < kHeight; y += 250)
            p.drawLine(0, y, kWidth, y);
    }
    image.save(g_picture, "PNG");
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo>\n<Maps>\n<Map id=\"1\" pos=\"0:0\" "
                     "name=\"Site\" image=\""
        + g_picture.toLocal8Bit() + "\">\n";
    for (int i = 0; i < kCameras; ++i) {
        const QPoint at = cameraPos(i);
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
    scene->setSceneRect(-500, -500, picture.width() + 1000, picture.height() + 1000);
    scene->addPixmap(picture);
    const QPixmap camera(g_cameraPicture);
    for (int i = 0; i < kCameras; ++i) {
        QGraphicsPixmapItem *item = scene->addPixmap(camera);
        item->setFlags(QGraphicsItem::ItemIgnoresTransformations);
        item->setPos(cameraPos(i));
    }
    return scene;
}

struct MapHolder
{
    CMapFile file { g_userFolder };
    std::unique_ptr<CMapScene> scene;
};

std::unique_ptr<MapHolder> mapScene()
{
    auto holder = std::make_unique<MapHolder>();
    holder->file.load();
    TiXmlElement *map = holder->file.findMap("1");
    holder->scene = std::make_unique<CMapScene>(nullptr, false);
    holder->scene->loadPicture(CMapFile::textAttribute(map, "image"));
    holder->scene->loadItems(map);
    return holder;
}

// One sweep: 20 zoom steps in and out, each at another centre, each painted.
void sweep(QGraphicsView &view)
{
    for (int step = 0; step < 20; ++step) {
        const int zoom = step < 10 ? 40 + step * 2 : 80 - step * 2;
        const double scale = std::pow(1.125, zoom - 50);
        view.setTransform(QTransform::fromScale(scale, scale));
        view.centerOn((step * 613) % kWidth, (step * 389) % kHeight);
        view.viewport()->repaint();
    }
}

void MapLoad(benchmark::State &state)
{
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
    QGraphicsView view(scene);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    sweep(view); // fills the symbols' caches
    for (auto _ : state)
        sweep(view);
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

} // namespace

BENCHMARK(PlainLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainZoomPan)->Unit(benchmark::kMillisecond);
BENCHMARK(MapZoomPan)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QFile::link(QStringLiteral(TESRA_APP_DIR "/skin"), home.FilePath("skin"));
    CMainIni::loadData();
    loadSkin();
    g_cameraPicture = skinPath() + "/map/map_camera.png";
    if (QImage(g_cameraPicture).isNull()) {
        std::fprintf(stderr, "missing picture %s\n", qPrintable(g_cameraPicture));
        return 1;
    }
    g_userFolder = home.FilePath("data/users/admin");
    CGlobalLogic::Instance(); // the camera labels look their devices up
    writeMap();
    {
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "MapLoad", "PlainLoad" }, { "MapZoomPan", "PlainZoomPan" } });
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
