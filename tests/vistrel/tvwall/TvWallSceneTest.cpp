// The wall scene and its decoder tiles, offscreen, each case in its own
// temporary application folder at interface scale 1.
#include "tvwall/CDecoderItem.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"
#include "ui/FancyMessageBox.h"
#include "ui/SkinTestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Every case starts with a fresh scene and an empty scheme. Cases usually fill the scheme with
// addWnd before loadProgram, then send synthetic events straight to the scene, so no view or
// window is needed. Results are read back from both the tiles and the scheme's entries, which an
// edit must keep equal.
class TvWallSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<CSkinTestHome>(true);
        scene = std::make_unique<QTVWallScene>();
        scene->setSceneRect(0, 0, 2000, 1000);
        program = manager.createProgram(QStringLiteral("Hall"));
    }

    void TearDown() override
    {
        // The scene goes first, while the application folder and the scheme it loaded still exist.
        // The scheme's manager is a member and outlives TearDown. Dropping the message box here
        // keeps one case's notice out of the next.
        scene.reset();
        FancyMessageBox::destroyInstance();
        home.reset();
    }

    // The returned pointer is borrowed. Entries live on the heap behind unique_ptr, so it stays
    // valid while later entries are appended, until the entry itself is removed.
    DecoderWndInfo *addWnd(int devId, const QRect &rect)
    {
        auto wnd = std::make_unique<DecoderWndInfo>();
        wnd->devID = devId;
        wnd->name = QStringLiteral("Dec%1").arg(devId);
        wnd->rect = rect;
        program->windows.push_back(std::move(wnd));
        return program->windows.back().get();
    }

    // A row of a device model as the device lists drag it.
    static std::unique_ptr<QMimeData> deviceDrag(long id, int type, int model)
    {
        // The model may die on return because mimeData has already encoded the row into the
        // returned object.
        QStandardItemModel source;
        auto *item = new QStandardItem(QStringLiteral("dev"));
        item->setData(QStringLiteral("Dev%1").arg(id), 34);
        // The cast picks one QVariant constructor; a plain long would be ambiguous between the
        // integer overloads.
        item->setData(qlonglong(id), 35);
        item->setData(type, 39);
        item->setData(model, 40);
        source.appendRow(item);
        return std::unique_ptr<QMimeData>(source.mimeData({ source.index(0, 0) }));
    }

    // Sends the enter and the drop at the same point, with no move between them. The data stays
    // with the caller, so one drag can be dropped several times.
    void drop(QMimeData *data, const QPointF &at)
    {
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        enter.setScenePos(at);
        enter.setMimeData(data);
        enter.setProposedAction(Qt::CopyAction);
        enter.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        // sendEvent delivers before it returns, so the event can live on the stack and the caller
        // can check the result at once.
        QApplication::sendEvent(scene.get(), &enter);
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setScenePos(at);
        event.setMimeData(data);
        event.setProposedAction(Qt::CopyAction);
        event.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        QApplication::sendEvent(scene.get(), &event);
    }

    // `button` is the one that changed and `buttons` those held afterwards. A move therefore
    // passes NoButton with left held, and a release passes left with nothing held.
    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButtonDownScenePos(button, at);
        event.setButton(button);
        event.setButtons(buttons);
        QApplication::sendEvent(scene.get(), &event);
    }

    // A left drag from one scene point to another through a middle step.
    void drag(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, Qt::LeftButton);
        // The scene sees two steps, and its limits apply to each step. A drag from x 110 to 300
        // arrives as 205 and then 300, so the first half can count while the second is dropped.
        mouse(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::GraphicsSceneMouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::GraphicsSceneMouseRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Gives an empty string both when there is no message box and when it is hidden, so a match
    // with the notice also proves that it is showing.
    QString toastText() const
    {
        FancyMessageBox *toast = FancyMessageBox::instance();
        return toast && toast->isVisible() ? toast->text() : QString();
    }

    std::unique_ptr<CSkinTestHome> home;
    CXmlDecoderPreProgramManager manager;
    // Borrowed from the manager. The scene edits this same object, so drops, moves and removals
    // can be read from its windows.
    DecoderPreProgram *program = nullptr;
    std::unique_ptr<QTVWallScene> scene;
};

TEST_F(TvWallSceneTest, LoadProgramPlacesBlueTilesAndConnectionEventsRecolourThem)
{
    // The two entries differ in size, so tile 8 at 160 x 90 proves that a tile takes its entry's
    // size and not the 100 x 80 default.
    addWnd(7, QRect(100, 50, 100, 80));
    addWnd(8, QRect(300, 200, 160, 90));
    scene->loadProgram(program);
    CDecoderItem *tile = scene->tile(8);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->sceneBoundingRect(), QRectF(300, 200, 160, 90));
    EXPECT_EQ(scene->tile(7)->sceneBoundingRect(), QRectF(100, 50, 100, 80));
    EXPECT_EQ(tile->color(), qRgb(49, 135, 194));
    EXPECT_FALSE(tile->isEditable());

    scene->onDeviceDisconnect(8);
    EXPECT_EQ(tile->color(), qRgb(127, 127, 127));
    EXPECT_EQ(scene->tile(7)->color(), qRgb(49, 135, 194));
    scene->onDeviceDisconnect(99); // no tile: ignored
    scene->onDeviceConnect(8);
    EXPECT_EQ(tile->color(), qRgb(49, 135, 194));

    // Switching the mode must reach tiles that already exist, not just those made later.
    scene->setEditMode(true);
    EXPECT_TRUE(scene->tile(7)->isEditable());

    // Another scheme replaces every tile, all blue again.
    scene->onDeviceDisconnect(7);
    // Tile 7 is grey at this point. Finding it blue after the load shows that the colour does not
    // carry over to the new tile of the same device.
    DecoderPreProgram *other = manager.createProgram(QStringLiteral("Other"));
    auto wnd = std::make_unique<DecoderWndInfo>();
    wnd->devID = 7;
    wnd->rect = QRect(0, 0, 100, 80);
    other->windows.push_back(std::move(wnd));
    scene->loadProgram(other);
    EXPECT_EQ(scene->tile(8), nullptr);
    EXPECT_EQ(scene->tile(7)->color(), qRgb(49, 135, 194));
    // Handles are scene items too, so the count goes by type. One tile left means that the old
    // tile 7 went as well, which a lookup by id could not tell.
    int tiles = 0;
    for (QGraphicsItem *item : scene->items())
        tiles += item->type() == CDecoderItem::Type;
    EXPECT_EQ(tiles, 1);
}

TEST_F(TvWallSceneTest, DropsOutsideEditModeAreRefusedWithANotice)
{
    scene->loadProgram(program);
    // Type 3 with model 2 is a drag that edit mode accepts, so only the mode can be the cause of
    // the refusal.
    auto data = deviceDrag(7, 3, 2);
    drop(data.get(), QPointF(100, 100));
    EXPECT_EQ(toastText(), QStringLiteral("Not Edit Status!"));
    EXPECT_TRUE(program->windows.empty());
    EXPECT_EQ(scene->tile(7), nullptr);
}

TEST_F(TvWallSceneTest, DroppedDecoderAppendsAnEntryAtTheDropPoint)
{
    addWnd(3, QRect(0, 0, 100, 80));
    scene->loadProgram(program);
    scene->setEditMode(true);
    auto data = deviceDrag(7, 3, 2);
    drop(data.get(), QPointF(1990.6, 10.2));
    ASSERT_EQ(program->windows.size(), 2u);
    const DecoderWndInfo &entry = *program->windows.back();
    EXPECT_EQ(entry.devID, 7);
    EXPECT_EQ(entry.name, QStringLiteral("Dev7"));
    // The drop point is cut to whole units, not rounded: 1990.6 becomes 1990. The tile may reach
    // past the wall, here to 2090 of 2000, because the edge limit is not applied to drops.
    EXPECT_EQ(entry.rect, QRect(1990, 10, 100, 80));
    ASSERT_NE(scene->tile(7), nullptr);
    EXPECT_TRUE(scene->tile(7)->isEditable());

    // The same decoder again, a camera and a decoder from another model are refused.
    struct Case
    {
        const char *what;
        long id;
        int type;
        int model;
    };
    // The first case repeats an accepted drag, so only the duplicate id can refuse it. The last
    // differs from an accepted one in its model alone.
    for (const Case &c : { Case { "same decoder", 7, 3, 2 }, Case { "camera", 9, 2, 3 },
             Case { "decoder of another model", 10, 3, 0 } }) {
        SCOPED_TRACE(c.what);
        auto refused = deviceDrag(c.id, c.type, c.model);
        drop(refused.get(), QPointF(500, 500));
        EXPECT_EQ(program->windows.size(), 2u);
    }
    EXPECT_EQ(scene->tile(9), nullptr);

    // Removing the tile removes its entry; dropping it again appends it anew.
    QSignalSpy right(scene.get(), &QTVWallScene::rightClicked);
    EXPECT_TRUE(scene->removeTile(7));
    EXPECT_FALSE(scene->removeTile(7));
    ASSERT_EQ(program->windows.size(), 1u);
    // The point lies on tile 3, so a drop over another tile must work too. Id 7 is free again
    // after the removal.
    drop(data.get(), QPointF(40, 40));
    ASSERT_EQ(program->windows.size(), 2u);
    EXPECT_EQ(program->windows.back()->rect, QRect(40, 40, 100, 80));
    // The new tile's clicks reach the scene's signals.
    mouse(QEvent::GraphicsSceneMousePress, QPointF(90, 80), Qt::RightButton, Qt::RightButton);
    // The click is at the new tile's centre: 40 + 50 across and 40 + 40 down.
    mouse(QEvent::GraphicsSceneMouseRelease, QPointF(90, 80), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).value<long>(), 7L);
}

TEST_F(TvWallSceneTest, NewTileHasItsSizeBodyAndHandlePlaces)
{
    CDecoderItem tile(QStringLiteral("Dec"));
    EXPECT_EQ(tile.boundingRect(), QRectF(0, 0, 100, 80));
    EXPECT_EQ(tile.handleSize(), 6);
    // These are QGraphicsItem::UserType (65536) plus 100 for the tile and plus 1 for the handle.
    // They must differ for code that tells scene items apart by type.
    EXPECT_EQ(tile.type(), 65636);
    ASSERT_EQ(tile.handles().size(), 8);
    EXPECT_EQ(tile.handles().at(0)->type(), 65537);

    // The painted body: the fill covers 6,6,88,68 and nothing outside it.
    QImage image(100, 80, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the alpha checks outside
    // the body mean anything.
    image.fill(Qt::transparent);
    tile.setColor(qRgb(49, 135, 194));
    {
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        option.rect = QRect(0, 0, 100, 80);
        tile.paint(&painter, &option);
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(49, 135, 194));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255)); // the body's border
    // The border of an 88 x 68 rectangle at 6,6 ends on 6 + 88 = 94 and 6 + 68 = 74, so pixel
    // 95,75 must stay untouched.
    EXPECT_EQ(image.pixel(94, 74), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(95, 75)), 0);

    // Handle places by position (s 6, w 100, h 80).
    const QPointF places[8]
        = { { 46, 7 }, { 87, 7 }, { 87, 36 }, { 87, 67 }, { 46, 67 }, { 7, 67 }, { 7, 36 }, { 7, 7 } };
    // Positions run clockwise from the top middle, with 3 at the bottom right and 7 at the top
    // left. Corner places leave one unit inside the body: 6 + 1 = 7, 100 - 12 - 1 = 87 and 80 - 12
    // - 1 = 67.
    tile.showHandles(true);
    for (EResizeFocus *handle : tile.handles()) {
        SCOPED_TRACE(handle->position());
        // Looked up by the handle's own position, so the order of the list does not matter.
        EXPECT_EQ(handle->pos(), places[handle->position()]);
        EXPECT_EQ(handle->rect(), QRectF(0, 0, 6, 6));
        EXPECT_TRUE(handle->isVisible());
    }
    tile.showHandles(false);
    EXPECT_FALSE(tile.handles().at(3)->isVisible());
}

TEST_F(TvWallSceneTest, ResizingGrowsTheEntryAndStopsAtTheLeastBody)
{
    DecoderWndInfo *wnd = addWnd(7, QRect(100, 50, 100, 80));
    scene->loadProgram(program);
    scene->setEditMode(true);
    CDecoderItem *tile = scene->tile(7);
    tile->setSelected(true);
    tile->showHandles(true);

    // Bottom-right handle at tile (87,67): drag by 30, 20.
    drag(QPointF(190, 120), QPointF(220, 140));
    // The press at 190,120 is tile point 90,70, inside the 6 x 6 handle at 87,67. The size grows
    // to 100 + 30 by 80 + 20 and the top left corner stays.
    EXPECT_EQ(wnd->rect, QRect(100, 50, 130, 100));
    EXPECT_EQ(tile->sceneBoundingRect(), QRectF(100, 50, 130, 100));
    EXPECT_EQ(tile->outline(), nullptr);

    // Middle-left handle at tile (7, 47) of the 130x100 tile: far to the right.
    tile->showHandles(true);
    drag(QPointF(110, 100), QPointF(300, 100));
    // The 12 is the 6 unit margin on both sides of the body. The drag comes in steps of 95: the
    // first, taken whole, leaves 130 - 95 = 35, a body of 23, and the second would make the width
    // negative.
    EXPECT_GE(wnd->rect.width() - 12, 20);
    EXPECT_LT(wnd->rect.width() - 12, 20 + 100); // the step that would go below 20 was dropped
    // Pulling the left side must leave the right one in place. QRect::right() is left + width - 1,
    // so 100 + 130 - 1 = 229.
    EXPECT_EQ(wnd->rect.right(), 229);
}

TEST_F(TvWallSceneTest, MovesStopAtTheWallEdge)
{
    DecoderWndInfo *wnd = addWnd(7, QRect(1800, 50, 100, 80));
    scene->loadProgram(program);
    scene->setEditMode(true);
    // 94 units bring the body's right edge (1800 + 94) exactly to 2000.
    drag(QPointF(1830, 90), QPointF(1830 + 106, 90));
    // The drag is 106 units in two steps of 53, to 1800 + 106 = 1906. The body then ends at 1906 +
    // 94 = 2000, while the tile's frame reaches 2006, so the limit counts the body only.
    EXPECT_EQ(wnd->rect, QRect(1906, 50, 100, 80));
    // Any further step would cross it and is dropped.
    drag(QPointF(1930, 90), QPointF(1940, 90));
    // The first step of 5 would already put the body's edge at 2005.
    EXPECT_EQ(wnd->rect, QRect(1906, 50, 100, 80));
    // Inside the wall a move goes through.
    drag(QPointF(1930, 90), QPointF(1530, 290));
    EXPECT_EQ(wnd->rect, QRect(1506, 250, 100, 80));
}

TEST_F(TvWallSceneTest, OutsideEditModeAPressNeitherSelectsNorMovesButRightClicksReport)
{
    DecoderWndInfo *wnd = addWnd(7, QRect(100, 50, 100, 80));
    scene->loadProgram(program);
    CDecoderItem *tile = scene->tile(7);
    QSignalSpy right(scene.get(), &QTVWallScene::rightClicked);
    QSignalSpy doubled(scene.get(), &QTVWallScene::doubleClicked);
    // The same press and drag would move the tile in edit mode; here entry and tile must both
    // stay.
    drag(QPointF(150, 90), QPointF(250, 190));
    EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(wnd->rect, QRect(100, 50, 100, 80));
    EXPECT_EQ(tile->pos(), QPointF(100, 50));
    EXPECT_EQ(right.count(), 0);

    mouse(QEvent::GraphicsSceneMousePress, QPointF(150, 90), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::GraphicsSceneMouseRelease, QPointF(150, 90), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).value<long>(), 7L);

    mouse(QEvent::GraphicsSceneMouseDoubleClick, QPointF(150, 90), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).value<long>(), 7L);
}

} // namespace
