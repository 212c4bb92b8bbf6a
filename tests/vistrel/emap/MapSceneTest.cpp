/*
 * Drives a map scene from an XML map file and pictures that the fixture writes to disk before each
 * test. Data runs from the written XML through CMapFile to a Map element, and from there into
 * CMapScene, whose symbols go on working with that same XML tree; the tests therefore check
 * symbols, element attributes and files together. Some tests call the scene directly, while others
 * send mouse events through a QGraphicsView, which has to be shown and centred first. A recording
 * host takes the scene's requests for sub-map scenes, so that they can be compared as a list of
 * ids.
 */
#include "EmapTestSupport.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapImageItem.h"
#include "alarms/CMapLabelItem.h"
#include "alarms/CMapScene.h"
#include "alarms/IMapSceneHost.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QStyleOptionGraphicsItem>

#include <tinyxml.h>

#include <memory>

namespace {

// A view stand-in that records the sub-map scenes it is asked to build.
class CRecordingHost : public QObject, public IMapSceneHost
{
public:
    // Builds nothing and returns 0. The checks on both flags run inside the scene's own loading,
    // so a wrong flag is reported by whichever test caused the load.
    int setMapScene(TiXmlElement *nodeInfo, bool bNew, bool bset) override
    {
        // An element without "id" would be recorded as an empty string, which shows up in the list
        // comparison.
        built.append(QString::fromLatin1(nodeInfo->Attribute("id")));
        EXPECT_FALSE(bNew);
        EXPECT_FALSE(bset);
        return 0;
    }
    // Kept in call order and not cleared, so comparing it also catches repeated or reordered
    // requests.
    QStringList built;
};

class MapSceneTest : public EmapTest
{
protected:
    void SetUp() override
    {
        const QString maps = userFolder + QStringLiteral("/maps/");
        // The same outside picture is reached in three ways: directly by map 4, through ".." by
        // map 5 and through a link by map 6.
        outside = Picture("elsewhere/outside.png");
        Picture(maps + "Floor.png", 640, 480);
        Picture(maps + "Hall.png");
        Picture(maps + "Room.png");
        QFile::link(outside, maps + "Linked.png");
        const QByteArray m = maps.toLocal8Bit();
        // The cameras cover a good position, a missing one, one that is no number, a negative one,
        // and an element without "id". Map 3 and camera 8_0 sit one level further down, inside map
        // 2, and must not turn up among the floor's own symbols.
        WriteFile(userFolder + "/map.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps>"
            "<Map id=\"1\" pos=\"0:0\" name=\"Floor\" image=\""
                + m
                + "Floor.png\">"
                  "<Camera id=\"7_3\" type=\"1\" direction=\"0\" pos=\"12:34\" />"
                  "<Camera id=\"7_4\" type=\"1\" direction=\"0\" />"
                  "<Camera id=\"7_5\" type=\"1\" direction=\"0\" pos=\"abc\" />"
                  "<Camera id=\"7_6\" type=\"1\" direction=\"0\" pos=\"-5:7\" />"
                  "<Camera type=\"1\" pos=\"1:1\" />"
                  "<Map id=\"2\" pos=\"200:100\" name=\"Hall\" image=\""
                + m
                + "Hall.png\">"
                  "<Camera id=\"8_0\" pos=\"1:1\" /><Map id=\"3\" pos=\"2:2\" name=\"Room\" image=\""
                + m
                + "Room.png\" />"
                  "</Map>"
                  "<Map id=\"4\" pos=\"300:100\" name=\"Out\" image=\""
                + outside.toLocal8Bit()
                + "\" />"
                  "<Map id=\"5\" pos=\"300:200\" name=\"Up\" image=\""
                + m
                + "../elsewhere/outside.png\" />"
                  "<Map id=\"6\" pos=\"300:300\" name=\"Link\" image=\""
                + m
                + "Linked.png\" />"
                  "</Map></Maps><NextMap id=\"7\" /></MapInfo>\n");
        // A fatal failure here or below makes gtest skip the test body, so the tests can use floor
        // and scene without checking them.
        ASSERT_TRUE(file.load());
        floor = file.findMap("1");
        ASSERT_NE(floor, nullptr);
        scene = new CMapScene(&host, false);
        ASSERT_NE(scene->loadPicture(CMapFile::textAttribute(floor, "image")), nullptr);
        scene->loadItems(floor);
    }

    // Shows the scene in the view, centred on a scene point.
    void ShowScene(QGraphicsView &view, const QPointF &centre)
    {
        scene->setEditable(true);
        view.setScene(scene);
        view.resize(800, 600);
        // The scene (1640 x 1480) is larger than the view, so the points used by the mouse have to
        // be scrolled into sight.
        view.centerOn(centre);
        ASSERT_TRUE(ShowActive(&view));
    }

    // Sends one mouse event to the view's viewport at a scene point.
    static void Mouse(QGraphicsView &view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButtons held)
    {
        // Rounds to whole pixels, which is why the drag tests use whole scene coordinates.
        const QPoint at = view.mapFromScene(scenePoint);
        // A move names no changed button and carries the pressed one in "held" only; a release is
        // sent with nothing held any more.
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // Goes to the viewport, where a graphics view receives its mouse input. Delivery is
        // synchronous, so results can be checked right after the call.
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Declared before host: members are destroyed in reverse order, so host and the scene it owns
    // go first, while the map file object still exists.
    CMapFile file { userFolder };
    TiXmlElement *floor = nullptr;
    CRecordingHost host;
    CMapScene *scene = nullptr; // owned by host
    QString outside;
};

TEST_F(MapSceneTest, LoadsPictureSymbolsAndSubMapScenes)
{
    // The 640 x 480 picture gets a margin of 500 on each side: 640 + 2 * 500 = 1640 and 480 + 2 *
    // 500 = 1480.
    EXPECT_EQ(scene->sceneRect(), QRectF(-500, -500, 1640, 1480));
    // A missing or unreadable position becomes 0:0. Negative coordinates are raised to 0 one by
    // one, so "-5:7" gives 0:7 and keeps its valid half.
    const struct
    {
        const char *key;
        QPointF pos;
    } cases[] = { { "7_3", { 12, 34 } }, { "7_4", { 0, 0 } }, { "7_5", { 0, 0 } }, { "7_6", { 0, 7 } },
        { "2", { 200, 100 } } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        CMapLabelItem *item = scene->item(QString::fromLatin1(c.key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pos(), c.pos);
        EXPECT_EQ(item->id(), QString::fromLatin1(c.key));
    }
    // Four cameras with an id plus the sub-maps 2, 4, 5 and 6.
    EXPECT_EQ(scene->items().size(), 8); // the element without "id" has no symbol
    // Direct sub-maps only, in document order; map 3 is left to the scene of map 2.
    EXPECT_EQ(host.built, QStringList({ "2", "4", "5", "6" }));
    EXPECT_EQ(scene->subMapIds(), QStringList({ "2", "4", "5", "6" }));

    // A device the library does not hold: the name part is empty.
    EXPECT_EQ(scene->item("7_3")->text(), QStringLiteral(":Channel 4"));
    EXPECT_EQ(scene->item("7_3")->showCamera(), 1);
    EXPECT_EQ(scene->item("2")->text(), QStringLiteral("Map:Hall"));
    EXPECT_NE(dynamic_cast<CMapImageItem *>(scene->item("2")), nullptr);
}

TEST_F(MapSceneTest, LoadingAgainLeavesNoStaleSymbols)
{
    // The qualified call counts the graphics items of the base class, whereas CMapScene::items()
    // holds the keyed symbols. A symbol dropped from the keyed ones but left on the scene would
    // show only here.
    const qsizetype graphics = scene->QGraphicsScene::items().size();
    scene->loadItems(floor);
    QApplication::processEvents();
    EXPECT_EQ(scene->QGraphicsScene::items().size(), graphics);
    EXPECT_EQ(scene->items().size(), 8);
}

TEST_F(MapSceneTest, PlacingACameraLinksItsElement)
{
    // Allocated without a matching delete because a successful call links it into the document,
    // which then owns it.
    auto *camera = new TiXmlElement("Camera");
    camera->SetAttribute("id", "9_0");
    EXPECT_TRUE(scene->addItemFromElement(camera, 50, 60));
    EXPECT_STREQ(camera->Attribute("pos"), "50:60");
    EXPECT_EQ(camera->Parent(), floor);
    EXPECT_EQ(scene->item("9_0")->pos(), QPointF(50, 60));

    // The id is already taken, so the call must refuse and leave the element untouched and
    // unlinked; that is why this one may live on the stack.
    TiXmlElement again("Camera");
    again.SetAttribute("id", "9_0");
    EXPECT_FALSE(scene->addItemFromElement(&again, 1, 1));
    EXPECT_EQ(again.Attribute("pos"), nullptr);
}

// A camera below a map as deep as a load takes would save a file that no
// load takes: it is not placed there, and stays the caller's.
TEST_F(MapSceneTest, CamerasAreNotPlacedDeeperThanALoadTakes)
{
    TiXmlElement *deepest = floor; // MapInfo, Maps, the floor: level 3
    // Adds levels 4 to 128, each linked below the one before, so deepest ends at level 128.
    for (int level = 4; level <= 128; ++level)
        deepest = deepest->LinkEndChild(new TiXmlElement("Map"))->ToElement();
    for (const bool atTheBound : { false, true }) {
        SCOPED_TRACE(atTheBound);
        // Below the parent (level 127) a camera lands on level 128 and is accepted; below deepest
        // it would be on level 129 and is refused.
        TiXmlElement *map = atTheBound ? deepest : deepest->Parent()->ToElement();
        CMapScene *deepScene = new CMapScene(&host, false);
        deepScene->loadItems(map);
        // Frees the camera when it is refused. After an accepted call the pointer has to let go,
        // or the element would be deleted twice.
        auto camera = std::make_unique<TiXmlElement>("Camera");
        camera->SetAttribute("id", "9_9");
        EXPECT_EQ(deepScene->addItemFromElement(camera.get(), 1, 1), !atTheBound);
        EXPECT_EQ(camera->Parent(), atTheBound ? nullptr : map);
        if (!atTheBound)
            camera.release(); // the document's now
    }
}

TEST_F(MapSceneTest, EditDragRewritesPos)
{
    QGraphicsView view;
    ShowScene(view, QPointF(100, 100));
    CMapLabelItem *item = scene->item("7_3");
    int changed = 0;
    QObject::connect(scene, &CMapScene::itemChanged, [&changed] { ++changed; });

    const QPointF grip(12, 30); // inside the symbol, left of its label
    Mouse(view, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // Two moves, yet the symbol ends at 12 + 30, 34 + 20 = 42:54 and itemChanged comes once: the
    // change is reported per drag, not per move.
    Mouse(view, QEvent::MouseMove, grip + QPointF(15, 10), Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, grip + QPointF(30, 20), Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, grip + QPointF(30, 20), Qt::NoButton);
    EXPECT_EQ(item->pos(), QPointF(42, 54));
    TiXmlElement *element = item->element();
    EXPECT_STREQ(element->Attribute("pos"), "42:54");
    EXPECT_EQ(changed, 1);

    // Outside edit mode the symbol stays and reports itself.
    scene->setEditable(false);
    QString reported;
    QObject::connect(scene, &CMapScene::itemDeviceInfo, [&reported](QString id, QPoint) { reported = id; });
    // Again 4 above the symbol's origin, now at its new place, so the press hits the symbol as
    // before.
    Mouse(view, QEvent::MouseButtonPress, QPointF(42, 50), Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, QPointF(80, 80), Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, QPointF(80, 80), Qt::NoButton);
    EXPECT_EQ(item->pos(), QPointF(42, 54));
    EXPECT_EQ(reported, QStringLiteral("7_3"));
    EXPECT_EQ(changed, 1);
}

// Bright pixels inside the remove button's square, painted with a state.
int BrightInCloseRect(CMapLabelItem *item, bool mouseOver)
{
    // Paints the item off screen, without a view; the hover state comes only from the style
    // option.
    const QRectF bounds = item->boundingRect();
    // Leaves 4 spare pixels on each side, so the hover shift of 2 cannot push anything out of the
    // image.
    QImage image(bounds.size().toSize() + QSize(8, 8), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-bounds.topLeft() + QPointF(4, 4));
    QStyleOptionGraphicsItem option;
    option.state = mouseOver ? QStyle::State_MouseOver : QStyle::State_None;
    item->paint(&painter, &option);
    painter.end();
    // The hover shift moves everything by (-2, -2).
    const QRect close = QRect(item->textRect().x() + item->textRect().width() + 4, item->textRect().y(), 16, 16)
                            .translated((-bounds.topLeft() + QPointF(4, 4)).toPoint())
                            .translated(mouseOver ? QPoint(-2, -2) : QPoint());
    int bright = 0;
    // QRect's bottom and right are inclusive, so this visits 16 x 16 = 256 pixels. Alpha is tested
    // apart from lightness because QColor built from a pixel value drops it.
    for (int y = close.top(); y <= close.bottom(); ++y)
        for (int x = close.left(); x <= close.right(); ++x)
            bright += QColor(image.pixel(x, y)).lightness() > 150 && qAlpha(image.pixel(x, y)) > 200;
    return bright;
}

TEST_F(MapSceneTest, RemoveButtonOnlyInEditModeUnderTheMouse)
{
    CMapLabelItem *item = scene->item("7_3");
    // closeRect() is empty outside edit mode, so the helper works out the square from the text
    // rectangle and can still prove that nothing is painted there.
    EXPECT_TRUE(item->closeRect().isEmpty());
    EXPECT_EQ(BrightInCloseRect(item, true), 0);
    item->setEditable(true);
    EXPECT_EQ(item->closeRect().size(), QSize(16, 16));
    EXPECT_EQ(BrightInCloseRect(item, false), 0);
    EXPECT_GT(BrightInCloseRect(item, true), 10);
}

TEST_F(MapSceneTest, RemoveButtonRemovesSubMapWithPictureAndSubtree)
{
    QGraphicsView view;
    ShowScene(view, QPointF(200, 100));
    QStringList signalsSeen;
    QObject::connect(scene, &CMapScene::itemChanged, [&] { signalsSeen << "itemChanged"; });
    // The symbols arrive with the removed one already gone: 8 - 1 = 7.
    QObject::connect(scene, &CMapScene::updateItems,
        [&](QMap<QString, QGraphicsWidget *> &items) { signalsSeen << QString("updateItems %1").arg(items.size()); });
    QObject::connect(scene, &CMapScene::itemRemove, [&](QString id) { signalsSeen << "itemRemove " + id; });

    CMapLabelItem *hall = scene->item("2");
    // closeRect() is in the item's own coordinates, so its centre is mapped to the scene before
    // the click.
    const QPointF button = hall->mapToScene(QRectF(hall->closeRect()).center());
    Mouse(view, QEvent::MouseButtonPress, button, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, button, Qt::NoButton);

    // The order matters too: itemRemove comes last, after listeners have received the reduced set
    // of symbols.
    EXPECT_EQ(signalsSeen, QStringList({ "itemChanged", "updateItems 7", "itemRemove 2" }));
    EXPECT_EQ(scene->item("2"), nullptr);
    EXPECT_FALSE(QFile::exists(userFolder + "/maps/Hall.png"));
    EXPECT_TRUE(QFile::exists(userFolder + "/maps/Room.png")); // deeper pictures stay
    EXPECT_EQ(file.findMap("2"), nullptr);
    EXPECT_EQ(file.findMap("3"), nullptr);
    // findMap() only finds maps, so the saved text is searched to show that camera 8_0 inside Hall
    // went too.
    ASSERT_TRUE(file.save());
    EXPECT_FALSE(Read(userFolder + "/map.xml").contains("8_0"));
}

TEST_F(MapSceneTest, PicturesOutsideTheMapsFolderSurvive)
{
    for (const char *id : { "4", "5", "6" }) {
        SCOPED_TRACE(id);
        scene->removeItem(QString::fromLatin1(id));
        EXPECT_EQ(scene->item(QString::fromLatin1(id)), nullptr);
        EXPECT_EQ(file.findMap(QString::fromLatin1(id)), nullptr);
        // Checked after each removal, so a failure names the path form that let the deletion
        // through.
        EXPECT_TRUE(QFileInfo(outside).isFile());
    }
    // The link lies in "maps" itself, but it is kept like its target.
    EXPECT_TRUE(QFileInfo(userFolder + "/maps/Linked.png").isSymLink());

    // The map's own picture goes with the map, when it is in "maps".
    scene->removeMapElement();
    EXPECT_FALSE(QFile::exists(userFolder + "/maps/Floor.png"));
    EXPECT_EQ(file.findMap("1"), nullptr);
}

TEST_F(MapSceneTest, UpdateItemRelabelsKnownKeysOnly)
{
    // The label is built anew without the text passed in; an unknown key neither adds a symbol nor
    // fails.
    scene->updateItem("7_3", "ignored");
    EXPECT_EQ(scene->item("7_3")->text(), QStringLiteral(":Channel 4"));
    scene->updateItem("nobody", "x");
    EXPECT_EQ(scene->items().size(), 8);
}

TEST_F(MapSceneTest, BlinkingAlternatesAndEndsThreeSecondsAfterStop)
{
    CMapLabelItem *item = scene->item("7_3");
    EXPECT_EQ(item->textColor(), int(Qt::white));
    QList<int> colours;
    QElapsedTimer clock;
    clock.start();
    item->start();
    item->start(0); // one timer
    // Notes a colour only when it differs from the last one and is not the resting white. The time
    // limit ends the loop if blinking never starts.
    while (colours.size() < 3 && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (colours.isEmpty() || colours.last() != item->textColor())
            if (item->textColor() != int(Qt::white))
                colours.append(item->textColor());
    }
    EXPECT_EQ(colours, QList<int>({ int(Qt::green), int(Qt::red), int(Qt::green) }));
    // Three colours take at least three intervals, 1200 ms; a second timer from the repeated
    // start() would get there sooner.
    EXPECT_GE(clock.elapsed(), 3 * 400);

    QElapsedTimer sinceStop;
    // Started before stop(), so the measured time cannot come out shorter than the real delay.
    sinceStop.start();
    item->stop(1);
    // The blinking goes on while the stop is pending; a start then does not
    // cancel it.
    const int atStop = item->textColor();
    // Waiting for the other blink colour proves that a further change happened after stop().
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return item->textColor() != atStop && item->textColor() != int(Qt::white); }, 10000));
    item->start();
    EXPECT_TRUE(item->isBlinking());
    EXPECT_TRUE(QTest::qWaitFor([item] { return !item->isBlinking(); }, 10000));
    // Measured from stop(), not from the later start().
    EXPECT_GE(sinceStop.elapsed(), 3000);
    EXPECT_EQ(item->textColor(), int(Qt::white));
}

} // namespace
