// The e-map page and its view over the real library, logged in as the
// built-in administrator: the first opening, maps through the add-map dialog
// (the file chooser answered by the test), removals, drops as QDropEvents,
// channel drags, zoom, wheel, pan, the menu and the preview table.
#include "EmapTestSupport.h"
#include "alarms/CEMapView.h"
#include "alarms/CEMapWidget.h"
#include "alarms/CEditMapSources.h"
#include "alarms/CMapFile.h"
#include "alarms/CMapLabelItem.h"
#include "alarms/CMapPreviewFrame.h"
#include "alarms/CMapScene.h"
#include "alarms/MyMimeData.h"
#include "app/CFuncWidgetManager.h"
#include "core/LoginUserName.h"
#include "core/RecordText.h"
#include "platform/CIniFile.h"
#include "ui/CDialogTitle.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/devicetree/CDeviceTreeView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace {

// A drag of a channel key entering the view's viewport and dropped there, as
// the toolkit delivers it (a drop reaches only the widget that accepted the
// drag's entry).
void DropOn(CEMapView *view, const QByteArray &key, const QPoint &at)
{
    MyMimeData mime;
    mime.setData(QStringLiteral("id"), key);
    // Both events use the same point, action and data. sendEvent() returns only after delivery, so
    // the data on the stack outlives its use.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
}

// Fixture without any device: keys such as 7_1 belong to devices that are never added, which is
// enough for placing, saving and listing cameras. SetUp() does not open the page, so each test can
// prepare map.xml first and then call Open().
class EMapPageTest : public EmapTest
{
protected:
    void SetUp() override
    {
        FancyMessageBox::destroyInstance();
        setLoginUserName(QStringLiteral("admin"));
        ASSERT_EQ(CGlobalLogic::Instance()->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr), 1);
        // A successful return from userLogin() is not taken as enough; the test waits until the
        // library names the user. The record is cleared on each pass, so a failed read leaves an
        // empty name and the wait goes on.
        ASSERT_TRUE(PumpEvents([] {
            Tesra_UserInfo user;
            std::memset(&user, 0, sizeof user);
            CGlobalLogic::Instance()->getLoginedUser(&user);
            return RecordText::text(user.Name, sizeof user.Name) == QLatin1String("admin");
        }));
        // Source pictures outside the maps folder, with different sizes; adding a map copies one
        // of them into that folder under the map's name.
        pictureA = Picture(QStringLiteral("pictures/plan.png"), 800, 600);
        pictureB = Picture(QStringLiteral("pictures/hall.png"), 400, 300);
        // The lambda reads the member when the chooser is asked, so a test picks the answer by
        // setting chosen beforehand.
        CEMapView::setFileChooser([this](QWidget *) { return chosen; });
    }
    void TearDown() override
    {
        // Tests that delete the page themselves set the pointer to null, otherwise it would be
        // deleted a second time here.
        delete page;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The chooser captures this fixture and must not outlive it.
        CEMapView::setFileChooser(nullptr);
        CEMapWidget::setDragRunner(nullptr);
        CModelManager::UnInstance();
        FancyMessageBox::destroyInstance();
    }

    void Open()
    {
        // The page loads map.xml while it is being opened, so a test's map file has to be on disk
        // before this call.
        page = new CEMapWidget(nullptr);
        // A fixed size keeps viewport points such as (100, 100) inside the view.
        page->resize(1000, 700);
        page->show();
        QApplication::processEvents();
    }
    CEMapView *View() const { return page->view(); }
    QStandardItemModel *Tree() const { return page->mapModel(); }
    // The box keeps its last text, so a test that expects the same message twice has to clear it
    // in between.
    QString Toast() const { return FancyMessageBox::instance()->text(); }
    QString MapXml() const { return QString::fromLocal8Bit(Read(userFolder + QStringLiteral("/map.xml"))); }

    // Answers the next "Add Map" dialog with a name and OK; *open tells
    // whether the dialog stayed open (the map was refused); it is then
    // cancelled.
    void AnswerAddMap(const QString &name, bool *open)
    {
        // The timer is armed before the dialog exists and fires in the dialog's own event loop.
        // The open pointer has to stay valid until then, which holds because the callers wait for
        // the dialog to finish before they leave.
        QTimer::singleShot(0, [name, open] {
            CEditMapSources *dialog = nullptr;
            // Closed dialogs may still be among the top-level widgets, so only a visible one is
            // accepted.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<CEditMapSources *>(w); d && d->isVisible())
                    dialog = d;
            }
            // A failure here leaves only the callback, not the test body, and *open keeps the
            // value the caller gave it.
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("mapName"))->setText(name);
            QPushButton *ok = nullptr;
            QPushButton *cancel = nullptr;
            // The buttons are found by their captions, so a change of either text breaks this
            // helper.
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                if (b->text() == QLatin1String("OK"))
                    ok = b;
                if (b->text() == QLatin1String("Cancel"))
                    cancel = b;
            }
            ok->click();
            *open = dialog->isVisible();
            // A refused map leaves the dialog waiting; unless it is cancelled, its event loop
            // would not end and the caller would hang.
            if (*open)
                cancel->click();
        });
    }
    // Adds a top-level map through the page's menu action.
    bool AddMap(const QString &name, const QString &picture)
    {
        // The chooser answers with this picture, so it must be set before the action is triggered.
        chosen = picture;
        bool open = false;
        AnswerAddMap(name, &open);
        page->addMapAction()->trigger();
        // True means that the dialog closed, not that a map was added: a picture whose copy
        // already exists is refused with the dialog closing, and that also gives true. Callers
        // check the tree as well.
        return !open;
    }
    QModelIndex TopEntry(const QString &text) const
    {
        // Looks at the top level only, so sub-maps are not found; no match gives an invalid index.
        // Tests look an entry up again after a change because an index does not survive a rebuilt
        // model.
        for (int row = 0; row < Tree()->rowCount(); ++row) {
            if (Tree()->item(row)->text() == text)
                return Tree()->index(row, 0);
        }
        return QModelIndex();
    }
    void Drop(const QByteArray &key, const QPoint &at) { DropOn(View(), key, at); }
    // Two maps: 1 "Floor" with cameras 7_1 and 7_2 and sub-map 3, 2 "Hall".
    void WriteTwoMaps()
    {
        const QString maps = userFolder + QStringLiteral("/maps/");
        Picture(maps + "Floor.png", 800, 600);
        Picture(maps + "Hall.png", 400, 300);
        Picture(maps + "Room.png", 300, 200);
        const QByteArray m = maps.toLocal8Bit();
        // Ids 1 to 3 are taken, so NextMap is 4. Cameras and sub-maps are both children of a map
        // element, which is why Floor has three children in the tree.
        WriteFile(userFolder + "/map.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps>"
            "<Map id=\"1\" pos=\"0:0\" name=\"Floor\" image=\""
                + m
                + "Floor.png\">"
                  "<Camera id=\"7_1\" type=\"1\" direction=\"0\" pos=\"100:100\" />"
                  "<Camera id=\"7_2\" type=\"1\" direction=\"0\" pos=\"300:200\" />"
                  "<Map id=\"3\" pos=\"500:400\" name=\"Room\" image=\""
                + m
                + "Room.png\" /></Map>"
                  "<Map id=\"2\" pos=\"0:0\" name=\"Hall\" image=\""
                + m + "Hall.png\" /></Maps><NextMap id=\"4\" /></MapInfo>\n");
    }

    // Null until Open() is called, and again after a test has deleted the page.
    CEMapWidget *page = nullptr;
    QString pictureA;
    QString pictureB;
    QString chosen;
};

} // namespace

TEST_F(EMapPageTest, FirstOpeningWithoutAMapFile)
{
    // With the folder gone, the check further down proves that the page creates it.
    QDir(userFolder + QStringLiteral("/maps")).removeRecursively();
    ASSERT_FALSE(QFile::exists(userFolder + QStringLiteral("/map.xml")));
    Open();

    EXPECT_EQ(page->objectName(), QStringLiteral("MainWidget_CEMapWidget"));
    EXPECT_EQ(page->tabWidget()->tabText(0), QStringLiteral("Maps"));
    EXPECT_EQ(page->tabWidget()->tabText(1), QStringLiteral("All Channels"));
    EXPECT_EQ(Tree()->rowCount(), 0);
    EXPECT_TRUE(page->previewCheckBox()->isChecked());
    EXPECT_TRUE(QFileInfo(userFolder + QStringLiteral("/maps")).isDir());
    // Opening writes a map file at once, with numbering that starts at 1.
    EXPECT_TRUE(MapXml().contains(QStringLiteral("<NextMap id=\"1\"")));

    // Unchecking is written to the user's settings at once.
    page->previewCheckBox()->setChecked(false);
    // The fallback is true, so a setting that was not written would fail here; false can only come
    // from the file.
    EXPECT_FALSE(CIniFile(userFolder + QStringLiteral("/config.ini"))
                     .Bool(QStringLiteral("Monitor/ShowPriviewWhenAlarm"), true));
    delete page;
    // Open() overwrites the pointer anyway; the null keeps TearDown() from a second delete should
    // the construction fail.
    page = nullptr;
    Open();
    EXPECT_FALSE(page->previewCheckBox()->isChecked());
}

// The page opens on its first map, selected in the tree and drawn in the
// view, instead of an empty area until a map is clicked; when the shown map
// is removed, the first map left takes its place.
TEST_F(EMapPageTest, OpensShowingTheFirstMapAndKeepsAMapShown)
{
    WriteTwoMaps();
    Open();
    ASSERT_EQ(Tree()->rowCount(), 2);
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("1"));
    EXPECT_EQ(page->mapTree()->currentIndex(), TopEntry(QStringLiteral("Floor")));
    EXPECT_EQ(page->selectedMapEntry(), TopEntry(QStringLiteral("Floor")));
    CMapScene *floor = View()->scenes().value(QStringLiteral("1"));
    ASSERT_NE(floor, nullptr);
    // The scene drawn must be the very one kept in the table for map 1, not just one with the same
    // id.
    EXPECT_EQ(View()->scene(), floor);

    // The right click decides which entry the remove action works on. It also opens the menu,
    // which is closed again, and the action is triggered directly.
    page->onViewItemRClicked(TopEntry(QStringLiteral("Floor")));
    page->treeMenu()->close();
    page->removeAction()->trigger();
    ASSERT_EQ(Tree()->rowCount(), 1);
    // Map 3 lies under Floor and goes with it, so Hall, map 2, is the first one left.
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("2"));
    EXPECT_EQ(page->mapTree()->currentIndex(), TopEntry(QStringLiteral("Hall")));
}

TEST_F(EMapPageTest, MapsThroughTheDialogAndRemovals)
{
    Open();
    ASSERT_TRUE(AddMap(QStringLiteral("Floor1"), pictureA));
    ASSERT_EQ(Tree()->rowCount(), 1);
    EXPECT_EQ(Tree()->item(0)->text(), QStringLiteral("Floor1"));
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("1"));
    EXPECT_EQ(page->selectedMapEntry(), Tree()->index(0, 0));
    // The copy takes the map's name and the picture's extension: plan.png added as "Floor1"
    // becomes Floor1.png.
    EXPECT_TRUE(QFile::exists(userFolder + QStringLiteral("/maps/Floor1.png")));

    // The same name again: refused, the dialog stays open.
    EXPECT_FALSE(AddMap(QStringLiteral("Floor1"), pictureB));
    EXPECT_EQ(Toast(), QStringLiteral("Map name is exist!"));
    // A picture whose copy is there already: refused, the dialog closes.
    QFile::copy(pictureB, userFolder + QStringLiteral("/maps/Floor2.png"));
    // The helper returns true here because the dialog closes; the toast and the unchanged row
    // count show the refusal.
    EXPECT_TRUE(AddMap(QStringLiteral("Floor2"), pictureB));
    EXPECT_EQ(Toast(), QStringLiteral("File is Exist!"));
    EXPECT_EQ(Tree()->rowCount(), 1);

    // A sub-map from the view's menu lands at the menu point.
    ASSERT_TRUE(AddMap(QStringLiteral("Hall"), pictureB));
    page->mapTree()->selectIndex(TopEntry(QStringLiteral("Floor1")));
    ASSERT_EQ(View()->currentMapId(), QStringLiteral("1"));
    View()->setMenuPos(QPoint(200, 150));
    // Converted before the map is added, because the view then switches to the new map and the
    // same viewport point would be mapped through another scene.
    const QPoint scenePoint = View()->mapToScene(QPoint(200, 150)).toPoint();
    chosen = pictureB;
    bool open = false;
    // This goes through the view's own menu slot and not the page's action, so the dialog is
    // answered without AddMap().
    AnswerAddMap(QStringLiteral("Sub"), &open);
    View()->onAddMap();
    EXPECT_FALSE(open);
    CMapScene *floor = View()->scenes().value(QStringLiteral("1"));
    ASSERT_NE(floor, nullptr);
    // The id is 3: Floor1 took 1 and Hall 2, and the two refused maps used up none.
    CMapLabelItem *sub = floor->item(QStringLiteral("3"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos().toPoint(), scenePoint);
    EXPECT_TRUE(
        MapXml().contains(QStringLiteral("pos=\"%1:%2\" name=\"Sub\"").arg(scenePoint.x()).arg(scenePoint.y())));
    // A newly added map is shown at once, here the sub-map and not its parent.
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("3"));
    const QModelIndex floorEntry = TopEntry(QStringLiteral("Floor1"));
    ASSERT_EQ(Tree()->rowCount(floorEntry), 1);
    EXPECT_EQ(floorEntry.model()->index(0, 0, floorEntry).data().toString(), QStringLiteral("Sub"));

    // Removing Floor1 takes its sub-map and their pictures.
    page->onViewItemRClicked(TopEntry(QStringLiteral("Floor1")));
    ASSERT_NE(page->treeMenu(), nullptr);
    // An entry's menu has two actions with "Remove" first, whereas the menu of the empty tree area
    // has one.
    ASSERT_EQ(page->treeMenu()->actions().size(), 2);
    EXPECT_EQ(page->treeMenu()->actions().at(0)->text(), QStringLiteral("Remove"));
    page->treeMenu()->close();
    page->removeAction()->trigger();
    EXPECT_EQ(Tree()->rowCount(), 1);
    EXPECT_EQ(Tree()->item(0)->text(), QStringLiteral("Hall"));
    // Both scenes must go, as a sub-map has no place without its parent; the file and the picture
    // folder are checked for the same two maps.
    EXPECT_FALSE(View()->scenes().contains(QStringLiteral("1")));
    EXPECT_FALSE(View()->scenes().contains(QStringLiteral("3")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("Floor1")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("Sub")));
    EXPECT_FALSE(QFile::exists(userFolder + QStringLiteral("/maps/Floor1.png")));
    EXPECT_FALSE(QFile::exists(userFolder + QStringLiteral("/maps/Sub.png")));

    // The empty tree's menu offers "Add Map" only.
    page->onTriggerTreeBackContex();
    ASSERT_EQ(page->treeMenu()->actions().size(), 1);
    EXPECT_EQ(page->treeMenu()->actions().at(0)->text(), QStringLiteral("Add Map"));
    page->treeMenu()->close();
}

TEST_F(EMapPageTest, NamesThatLeaveThePictureFolderAreRefused)
{
    Open();
    // The signal must be sent on a refusal too, once for each of the three names.
    QSignalSpy result(page, &CEMapWidget::setAddMapResult);
    const QString message = QStringLiteral("FileName error, can not contain .[ ]%/\\*?<>|");
    // The first name would climb out of the folder, since maps/../escape.png is escape.png in the
    // user's folder. The second holds a separator, and the empty name is refused with the same
    // message.
    for (const QString &name : { QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral("") }) {
        page->onMapAdded(pictureA, name);
        EXPECT_EQ(Toast(), message) << name.toStdString();
    }
    EXPECT_EQ(result.size(), 3);
    EXPECT_EQ(Tree()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(userFolder + QStringLiteral("/escape.png")));
    // An extension with a separator puts the copy elsewhere: refused too.
    page->onMapAdded(home.Path() + QStringLiteral("/pictures.d/plan"), QStringLiteral("Plan"));
    EXPECT_EQ(Toast(), message);
    EXPECT_EQ(Tree()->rowCount(), 0);
}

// A map.xml that does not parse whole (here a declaration whose quotes do not
// match, which used to swallow the maps, and the next save wrote none) is
// named with its reason on the page and left as it is until it is mended.
TEST_F(EMapPageTest, RefusedMapFileIsNamedAndKept)
{
    WriteTwoMaps();
    const QString path = userFolder + QStringLiteral("/map.xml");
    QByteArray text = Read(path);
    // The value now opens with a single quote and ends with a double one. Column 30 in the notice
    // is that opening quote: 20 characters precede "encoding=", which fills columns 21 to 29.
    text.replace("encoding=\"UTF-8\" ?>", "encoding='UTF-8\"?>");
    WriteFile(path, text);
    // Listed before the page opens, to show at the end that no picture was added or removed.
    const QStringList pictures = QDir(userFolder + QStringLiteral("/maps")).entryList(QDir::Files);
    Open();
    EXPECT_EQ(Tree()->rowCount(), 0);
    QLabel *notice = page->refusalLabel();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QLatin1String("The map file map.xml cannot be read")))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QLatin1String("(line 1, column 30: "))) << notice->text().toStdString();
    EXPECT_EQ(notice->toolTip(), path);
    EXPECT_LE(notice->geometry().right(), page->view()->geometry().left());

    // Adding a map says why before a picture is asked for; nothing is written.
    bool asked = false;
    // This chooser records that it was asked; the refusal has to come earlier, so the flag must
    // stay false.
    CEMapView::setFileChooser([&asked](QWidget *) {
        asked = true;
        return QString();
    });
    page->addMapAction()->trigger();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Toast(), notice->text());
    // The same text is expected again, and without clearing it the earlier toast would satisfy the
    // next check.
    FancyMessageBox::instance()->clear();
    QSignalSpy result(page, &CEMapWidget::setAddMapResult);
    // Called directly, past the dialog, the slot must refuse as well and still report its result
    // once.
    page->onMapAdded(pictureA, QStringLiteral("New"));
    EXPECT_EQ(Toast(), notice->text());
    EXPECT_EQ(result.size(), 1);
    // Neither a change nor a removal may save while the file is refused; the file is compared byte
    // for byte with the damaged text.
    page->onMapChanged();
    page->onRemove();
    EXPECT_EQ(Read(path), text);
    EXPECT_EQ(QDir(userFolder + QStringLiteral("/maps")).entryList(QDir::Files), pictures);

    // Mended, the next load takes it and the notice goes.
    WriteTwoMaps();
    // The same page reads the mended file again, so no reopening is needed to get the maps back.
    page->loadMapFile();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(Tree()->rowCount(), 2);
}

TEST_F(EMapPageTest, CameraRemoveTakesOnlyThatCamera)
{
    WriteTwoMaps();
    Open();
    const QModelIndex floor = TopEntry(QStringLiteral("Floor"));
    ASSERT_TRUE(floor.isValid());
    // Two cameras and the sub-map Room.
    ASSERT_EQ(Tree()->rowCount(floor), 3);
    page->onViewItemLClicked(floor);
    const QModelIndex camera = Tree()->index(0, 0, floor);
    // In the tree's data, role 34 holds the id, 36 the kind of the entry and 76 a coordinate, here
    // 100 from "100:100".
    EXPECT_EQ(camera.data(34).toString(), QStringLiteral("7_1"));
    EXPECT_EQ(camera.data(36).toString(), QStringLiteral("Camera"));
    EXPECT_EQ(camera.data(76).toInt(), 100);

    // Everything is expanded first; otherwise the collapsed tree checked below would prove
    // nothing.
    page->mapTree()->expandAll();
    page->onViewItemRClicked(camera);
    page->treeMenu()->close();
    page->removeAction()->trigger();
    // Removing a camera must leave the scenes of its map and of the sub-map alone.
    EXPECT_TRUE(View()->scenes().contains(QStringLiteral("1")));
    EXPECT_TRUE(View()->scenes().contains(QStringLiteral("3")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("7_1")));
    EXPECT_TRUE(MapXml().contains(QStringLiteral("7_2")));
    EXPECT_TRUE(MapXml().contains(QStringLiteral("name=\"Floor\"")));
    // The entry is looked up anew because the removal rebuilt the tree. Of its three children, 7_2
    // and Room remain.
    EXPECT_EQ(Tree()->rowCount(TopEntry(QStringLiteral("Floor"))), 2);
    // The tree comes back collapsed.
    EXPECT_FALSE(page->mapTree()->isExpanded(TopEntry(QStringLiteral("Floor"))));
    // The view keeps showing the map it showed.
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("1"));
}

TEST_F(EMapPageTest, DropsPlaceACameraOnlyInEditModeAndOnlyOnce)
{
    WriteTwoMaps();
    Open();
    page->onViewItemLClicked(TopEntry(QStringLiteral("Hall")));
    ASSERT_EQ(View()->currentMapId(), QStringLiteral("2"));

    // Outside edit mode the drop is answered with a message and nothing is saved.
    Drop("9_0", QPoint(100, 100));
    EXPECT_EQ(Toast(), QStringLiteral("Not edit mode are not allowed to drag and drop the device"));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("9_0")));

    View()->editButton()->click();
    ASSERT_TRUE(View()->isEditMode());
    EXPECT_EQ(View()->editButton()->text(), QStringLiteral("Cancel the editor"));
    // Computed from the same viewport point as the drop, before it happens; the saved position is
    // this scene point in whole numbers.
    const QPoint at = View()->mapToScene(QPoint(100, 100)).toPoint();
    QSignalSpy added(View(), &CEMapView::addItem);
    Drop("9_0", QPoint(100, 100));
    ASSERT_EQ(added.size(), 1);
    // The second argument of the signal is the key of the dropped channel.
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("9_0"));
    EXPECT_TRUE(MapXml().contains(
        QStringLiteral("<Camera id=\"9_0\" type=\"1\" direction=\"0\" pos=\"%1:%2\"").arg(at.x()).arg(at.y())));
    const QModelIndex hall = TopEntry(QStringLiteral("Hall"));
    ASSERT_EQ(Tree()->rowCount(hall), 1);
    EXPECT_EQ(Tree()->index(0, 0, hall).data(34).toString(), QStringLiteral("9_0"));

    // A channel that is on any map already.
    Drop("7_1", QPoint(150, 150));
    EXPECT_EQ(Toast(), QStringLiteral("Channel has been placed!"));
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(MapXml().count(QStringLiteral("7_1")), 1);

    // Leaving edit mode keeps the document saved; the menu then offers the
    // preview entries, in edit mode only "Add Map".
    View()->showContextMenu(QPoint(0, 0));
    ASSERT_EQ(View()->contextMenu()->actions().size(), 1);
    View()->contextMenu()->close();
    View()->editButton()->click();
    EXPECT_FALSE(View()->isEditMode());
    // The view is given camera 9_0 before the menu is requested; the list below compares both the
    // texts and their order.
    View()->onItemDeviceInfo(QStringLiteral("9_0"), QPoint());
    View()->showContextMenu(QPoint(0, 0));
    QStringList texts;
    for (QAction *a : View()->contextMenu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList { "Add Map", "Preview", "CloseVideo", "CloseALLPreview" }));
    View()->contextMenu()->close();
}

TEST_F(EMapPageTest, ChannelDragsCarryTheKeyOfAChannelOrASingleCamera)
{
    QStandardItemModel model;
    // Appends a row with the four roles that dragKeyOf() is tested on and returns its index. Rows
    // follow the order of the calls, which the picks by row number further down depend on.
    auto entry = [&model](int kind, int id, int ipc, int owner) {
        auto *item = new QStandardItem(QStringLiteral("entry"));
        item->setData(kind, CModelManager::RoleKind);
        item->setData(id, CModelManager::RoleId);
        item->setData(ipc, CModelManager::RoleIpc);
        item->setData(owner, CModelManager::RoleConnected);
        model.appendRow(item);
        return item->index();
    };
    struct Case
    {
        int kind, id, ipc, owner;
        const char *key;
    };
    // A channel's key joins owner and id, so owner 12 and id 3 give "12_3". A single camera uses
    // its own id with channel 0, so id 9 gives "9_0" and its owner plays no part. An empty key
    // means that there is nothing to drag.
    const Case cases[] = {
        { CModelManager::KindChannel, 3, 0, 12, "12_3" }, // a channel
        { CModelManager::KindDevice, 9, 1, 1, "9_0" }, // a single IP camera
        { CModelManager::KindDevice, 5, 0, 1, "" }, // a recorder
        { CModelManager::KindGroup, 1, 0, 0, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CEMapWidget::dragKeyOf(entry(c.kind, c.id, c.ipc, c.owner)), QString::fromLatin1(c.key)) << c.key;

    WriteTwoMaps();
    Open();
    page->onViewItemLClicked(TopEntry(QStringLiteral("Hall")));
    // Without edit mode the drop made inside the runner would be refused.
    View()->setEditMode(true);
    int runs = 0;
    // The runner takes the place of the toolkit's drag and drops on the view while the page still
    // counts as dragging. The flag must be down again once the call has returned.
    CEMapWidget::setDragRunner([&](QDrag *drag) {
        ++runs;
        EXPECT_TRUE(page->isDragging());
        EXPECT_EQ(drag->mimeData()->data(QStringLiteral("id")), QByteArray("12_3"));
        DropOn(View(), drag->mimeData()->data(QStringLiteral("id")), QPoint(120, 80));
        return Qt::IgnoreAction;
    });
    // Row 2 is the recorder, whose key is empty, so the runner must not be called.
    page->onChannelItemLClicked(model.index(2, 0)); // the recorder: no drag
    page->onChannelDraged(0, 0, 0);
    EXPECT_EQ(runs, 0);
    page->onChannelItemLClicked(model.index(0, 0));
    page->onChannelDraged(0, 0, 3); // another tree kind: nothing
    EXPECT_EQ(runs, 0);
    page->onChannelDraged(0, 0, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(page->isDragging());
    EXPECT_TRUE(MapXml().contains(QStringLiteral("12_3")));
}

TEST_F(EMapPageTest, ZoomWheelAndPan)
{
    // No map to show: zoom changes nothing.
    Open();
    View()->zoomSlider()->setValue(60);
    // The slider was moved to 60, yet the zoom stays at its starting value of 50.
    EXPECT_EQ(View()->zoom(), 50);
    delete page;
    page = nullptr;

    WriteTwoMaps();
    Open();
    page->onViewItemLClicked(TopEntry(QStringLiteral("Floor")));
    ASSERT_NE(View()->currentScene(), nullptr);

    struct Step
    {
        int to;
        double scale;
    };
    // The scale is 1.125 to the power of zoom minus 50: 51 gives 1.125, 49 about 0.889 and 50
    // exactly 1. The repeated 49 shows that setting the same value does not scale twice.
    const Step steps[] = { { 51, 1.125 }, { 49, std::pow(1.125, -1) }, { 49, std::pow(1.125, -1) }, { 50, 1.0 } };
    for (const Step &s : steps) {
        View()->zoomSlider()->setValue(s.to);
        EXPECT_EQ(View()->zoom(), s.to);
        EXPECT_NEAR(View()->transform().m11(), s.scale, 1e-9) << s.to;
        EXPECT_NEAR(View()->transform().m22(), s.scale, 1e-9) << s.to;
    }

    // Wheel: a full step away lowers by one, towards raises by one; a half
    // step away lowers by one, towards changes nothing.
    const QPointF centre(View()->viewport()->rect().center());
    // Sends the event to the viewport, where the toolkit delivers wheel events, and returns the
    // zoom that results. A full step is 120.
    auto wheel = [&](int delta) {
        QWheelEvent event(centre, View()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View()->viewport(), &event);
        return View()->zoom();
    };
    EXPECT_EQ(wheel(120), 49);
    EXPECT_EQ(wheel(-120), 50);
    // From 50, half a step away lowers the zoom to 49; half a step back leaves it there, so the
    // two directions do not cancel out.
    EXPECT_EQ(wheel(60), 49);
    EXPECT_EQ(wheel(-60), 49);
    View()->zoomSlider()->setValue(1);
    // 1 is the lower end, and a further step down must not go below it.
    EXPECT_EQ(wheel(120), 1);
    // Back to scale 1 before panning, so that scene and viewport distances agree.
    View()->zoomSlider()->setValue(50);

    // Pan: 50 scene pixels a press; "up" moves the centre down.
    const QPoint start = View()->center();
    // The middle of Floor's 800 by 600 picture.
    EXPECT_EQ(start, QPoint(400, 300));
    View()->on_moveCenterUp();
    EXPECT_EQ(View()->center(), start + QPoint(0, 50));
    View()->on_moveCenterLeft();
    EXPECT_EQ(View()->center(), start + QPoint(50, 50));
    View()->on_moveCenterDown();
    View()->on_moveCenterRight();
    EXPECT_EQ(View()->center(), start);
    // The view scrolls in whole pixels, so its real centre may be off the stored one by a little;
    // two pixels are allowed.
    EXPECT_LE((View()->mapToScene(View()->viewport()->rect().center()).toPoint() - start).manhattanLength(), 2);
}

TEST_F(EMapPageTest, PreviewTableWindowsAndClosing)
{
    WriteTwoMaps();
    Open();
    page->onViewItemLClicked(TopEntry(QStringLiteral("Floor")));
    // Keys 1_0 to 16_0 fill indexes 0 to 15 in order, so index i holds device i + 1 and plays in
    // window 432 + i, up to 447.
    for (int k = 1; k <= 16; ++k)
        View()->onStartPreview(QStringLiteral("%1_0").arg(k));
    ASSERT_EQ(View()->previews().size(), 16);
    for (int i = 0; i < 16; ++i) {
        CMapPreviewFrame *frame = View()->previews().value(i);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowNumber(), 432 + i);
        PlayWindowInfo info;
        ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(432 + i, &info));
        EXPECT_EQ(info.stream, 1);
        EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    // The 17th replaces index 0.
    View()->onStartPreview(QStringLiteral("17_0"));
    // The table is full at 16: the new preview takes over index 0 and the key 1_0 is no longer
    // found.
    EXPECT_EQ(View()->previews().size(), 16);
    EXPECT_EQ(View()->previews().value(0)->key(), QStringLiteral("17_0"));
    EXPECT_EQ(View()->previewOf(QStringLiteral("1_0")), nullptr);

    // A preview stopped but still in the table plays again at its index; a
    // negative device changes nothing.
    CMapPreviewFrame *fifth = View()->previews().value(4);
    fifth->stopAndClose();
    EXPECT_FALSE(fifth->isVisible());
    View()->onStartPreview(fifth->key());
    // The same frame object is used again, not a new one at the same index.
    EXPECT_EQ(View()->previews().value(4), fifth);
    EXPECT_TRUE(fifth->isPlaying());
    EXPECT_TRUE(fifth->isVisible());
    // The other arguments are valid on purpose; the frame must keep device 5 and channel 0, so the
    // call is ignored as a whole.
    fifth->playChannel(-1, QPoint(5, 5), 4, 3);
    EXPECT_EQ(fifth->device(), 5);
    EXPECT_EQ(fifth->channel(), 0);

    // The title bar's close stops the video and reports once.
    CMapPreviewFrame *third = View()->previews().value(2);
    QSignalSpy closed(third, &CMapPreviewFrame::closePreviewID);
    third->titleBar()->closeButton()->click();
    ASSERT_EQ(closed.size(), 1);
    // The signal carries the table index, 2, and not the window number, 434.
    EXPECT_EQ(closed.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(View()->previews().contains(2));
    EXPECT_FALSE(CGlobalData::Instance()->findWindowInfo(434, nullptr));

    // A key that does not split opens nothing; the factory's hideTips
    // (a confirmed close of the main window) closes every preview.
    View()->onStartPreview(QStringLiteral("3"));
    // 15 is what the close above left of the 16; the key without a channel part adds none.
    EXPECT_EQ(View()->previews().size(), 15);
    // The factory hands out the page that is already open, so that getPage() makes it known to the
    // manager and hideTips() can reach its previews.
    CFuncWidgetManager::Instance()->registerPage(50, [this](int) -> QWidget * { return page; });
    ASSERT_EQ(CFuncWidgetManager::Instance()->getPage(50), page);
    CFuncWidgetManager::Instance()->hideTips();
    EXPECT_TRUE(View()->previews().isEmpty());
    // Dropped within the test, because the registered factory captures this fixture.
    CFuncWidgetManager::UnInstance();
}

TEST_F(EMapPageTest, DeviceRemovalTakesItsKeysFromEveryMap)
{
    const QString maps = userFolder + QStringLiteral("/maps/");
    Picture(maps + "Floor.png", 800, 600);
    Picture(maps + "Hall.png", 400, 300);
    QByteArray cameras;
    // The keys lie on both sides of each limit: 63 and 64 for device 77, 15 and 16 for device 78.
    for (const char *key : { "77_0", "77_63", "77_64", "78_0", "78_15", "78_16" })
        cameras += QByteArray("<Camera id=\"") + key + "\" type=\"1\" direction=\"0\" pos=\"10:10\" />";
    const QByteArray m = maps.toLocal8Bit();
    WriteFile(userFolder + "/map.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps><Map id=\"1\" pos=\"0:0\" name=\"Floor\" "
        "image=\""
            + m + "Floor.png\">" + cameras + "</Map><Map id=\"2\" pos=\"0:0\" name=\"Hall\" image=\"" + m
            + "Hall.png\"><Camera id=\"77_5\" pos=\"1:1\" /></Map></Maps><NextMap id=\"3\" /></MapInfo>\n");
    Open();

    // Never logged in and no channel counts: channels 0 to 63, on every map.
    Tesra_DeviceInfo never;
    Tesra_InitDeviceInfo(&never);
    // Counts and login handle are all zero, so the number of channels is unknown and the range 0
    // to 63 is used instead.
    never.DeviceID = 77;
    never.AnalogChan = 0;
    never.DigitalChan = 0;
    never.LoginHandle = 0;
    // The signal is sent by the test, as neither device exists in the library.
    Q_EMIT CGlobalLogic::Instance()->deviceRemoved(never);
    // The quotes belong to the search text, so that a key is matched whole and not as the
    // beginning of a longer one.
    EXPECT_FALSE(MapXml().contains(QStringLiteral("\"77_0\"")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("\"77_63\"")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("\"77_5\"")));
    // 77_64 lies just past the range and stays in the file.
    EXPECT_TRUE(MapXml().contains(QStringLiteral("\"77_64\"")));

    // Logged in with 16 channels: channels 0 to 15.
    Tesra_DeviceInfo sixteen = never;
    sixteen.DeviceID = 78;
    // 12 analog and 4 digital channels make 16, so the last key taken is 78_15.
    sixteen.AnalogChan = 12;
    sixteen.DigitalChan = 4;
    sixteen.LoginHandle = 3;
    Q_EMIT CGlobalLogic::Instance()->deviceRemoved(sixteen);
    EXPECT_FALSE(MapXml().contains(QStringLiteral("\"78_0\"")));
    EXPECT_FALSE(MapXml().contains(QStringLiteral("\"78_15\"")));
    EXPECT_TRUE(MapXml().contains(QStringLiteral("\"78_16\"")));
    const QModelIndex floor = TopEntry(QStringLiteral("Floor"));
    // Of Floor's six cameras, 77_64 and 78_16 are left. The scene is checked too, so tree, file
    // and view agree.
    EXPECT_EQ(Tree()->rowCount(floor), 2);
    EXPECT_EQ(View()->scenes().value(QStringLiteral("1"))->items().size(), 2);
}
