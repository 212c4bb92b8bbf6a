// The home page, its button panels and picture buttons, driven by Qt Test
// input in a fresh application folder.
#include "../kit/KitTestSupport.h"
#include "ui/CButtonPanel.h"
#include "ui/CFunToolButton.h"
#include "ui/CHomeWidget.h"
#include "ui/CMyCloudWidget.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// A skin folder of the test's own (no default skin) holding only the
// pictures a case writes.
class HomePageTest : public ::testing::Test
{
protected:
    // The home is built before loadSkin runs, because the skin is looked up in the folder that the
    // home sets up. The zoom level has to be in the config text by then too.
    explicit HomePageTest(int zoomLevel = 0)
        : home(false, ScaleConfig(zoomLevel))
    {
        loadSkin();
    }

    // Creates the buttons folder when needed, as QImage::save makes no folders. The cases write
    // their pictures before they add the button that uses them.
    void WritePicture(const QString &name, const QSize &size = QSize(60, 50))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkBlue);
        QDir().mkpath(skinPath() + "/buttons");
        const QString path = skinPath() + "/buttons/" + name;
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    // Gives null for an id the group does not hold, or for a button of another class.
    CFunToolButton *Button(CButtonPanel *panel, int id)
    {
        return qobject_cast<CFunToolButton *>(panel->buttonGroup()->button(id));
    }

    CSkinTestHome home;
};

// TEST_F builds its fixture without arguments, so another zoom level needs a class of its own.
// Level 4 doubles the sizes.
class HomePageAtScale2 : public HomePageTest
{
protected:
    HomePageAtScale2()
        : HomePageTest(4)
    { }
};

// The button's own id 1 is never emitted. The allocator's free index plus 2 is the page id: 0
// gives 2, 1 gives 3, 3 gives 5. With no page free (-1) the last live page, 5, is chosen.
TEST_F(HomePageTest, MonitorOpensTheFirstFreeLiveViewPage)
{
    CHomeWidget page;
    EXPECT_EQ(page.addFunction(0, "Monitor", "Monitor", QIcon(), 1, "Monitor"), 1);
    QSignalSpy selected(&page, &CHomeWidget::selectedFuction);
    const struct
    {
        int freeIndex;
        int emitted;
    } cases[] = { { 0, 2 }, { 1, 3 }, { 3, 5 }, { -1, 5 } };
    for (const auto &c : cases) {
        int askedKind = 0;
        page.setRealPlayPageAllocator([&](int kind) {
            askedKind = kind;
            return c.freeIndex;
        });
        page.panel(0)->buttonGroup()->button(1)->click();
        // Must be an ASSERT: takeFirst on an empty spy would crash. Taking the entry also empties
        // the spy for the next round.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.takeFirst().at(0).toInt(), c.emitted) << c.freeIndex;
        EXPECT_EQ(askedKind, 1);
    }
    // Every other id passes unchanged and asks for no page.
    bool asked = false;
    page.setRealPlayPageAllocator([&](int) {
        asked = true;
        return 0;
    });
    page.onFuctionSelected(7);
    EXPECT_FALSE(asked);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 7);
}

TEST_F(HomePageTest, GroupsAndIds)
{
    CHomeWidget page;
    EXPECT_EQ(page.objectName(), "HomeWidget");
    EXPECT_EQ(page.panel(1)->groupBox()->title(), "Config Manager");
    // Panels are numbered 0 to 2; an index on either side of that adds nothing and gives -1.
    EXPECT_EQ(page.addFunction(3, "Nothing", "Nothing", QIcon(), 9, "Log"), -1);
    EXPECT_EQ(page.addFunction(-1, "Nothing", "Nothing", QIcon(), 9, "Log"), -1);
    // Automatic ids come from one counter shared by every panel.
    const int first = page.addFunction(0, "A", "A", QIcon(), -1, "");
    CButtonPanel other;
    const int second = other.addButton("B", "B", QIcon(), -1, QSize(10, 10), "");
    // The counter outlives a single case, so the first number depends on what ran before. Only the
    // lower bound and the step of one to the next button, even in another panel, can be relied on.
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(page.addFunction(2, "Map", "Map", QIcon(), 50, "Map"), 50);
    EXPECT_EQ(Button(page.panel(2), 50)->functionId(), 50);
}

// Length decides first: "Alarm Config" with 12 characters stays whole, "Device Config" with 13 is
// broken. The break goes in front of the space, which is kept. In "Maps and Plans" the space at
// position 4 is passed over and the one at 8 is used.
TEST(ButtonPanelCaption, LongNamesBreakBeforeTheirSecondWord)
{
    const struct
    {
        const char *text;
        const char *caption;
    } cases[] = { { "Batch Upgrade", "Batch\n Upgrade" }, { "Record Settings", "Record\n Settings" },
        { "Device Manager", "Device\n Manager" }, { "Device Config", "Device\n Config" },
        { "System Config", "System\n Config" }, { "Alarm Config", "Alarm Config" }, { "User Manager", "User Manager" },
        // The space must be at position 5 or later; without one the text stays.
        { "Maps and Plans", "Maps and\n Plans" }, { "Thirteenchars", "Thirteenchars" } };
    for (const auto &c : cases)
        EXPECT_EQ(CButtonPanel::captionText(QString::fromLatin1(c.text)), QString::fromLatin1(c.caption)) << c.text;
}

TEST_F(HomePageTest, PicturesFallBackToTheNormalOne)
{
    WritePicture("Full_normal.png");
    WritePicture("Full_press.png");
    WritePicture("Full_dis.png");
    WritePicture("Bare_normal.png");
    const QString dir = skinPath() + "/buttons/";
    CButtonPanel panel;
    CFunToolButton *full = Button(&panel, panel.addButton("Full", "Full", QIcon(), 100, QSize(60, 50), "Full"));
    // No hover picture was written: hovering shows the pressed one. Bare, below, has neither, so
    // all its states end at the normal picture.
    EXPECT_EQ(full->hoverImage(), dir + "Full_press.png");
    EXPECT_EQ(full->pressedImage(), dir + "Full_press.png");
    EXPECT_EQ(full->disabledImage(), dir + "Full_dis.png");
    EXPECT_EQ(full->hasPictures(), 1);
    EXPECT_TRUE(
        full->styleSheet().contains("QToolButton:disabled{border:0px;border-image:url(" + dir + "Full_dis.png)}"));

    CFunToolButton *bare = Button(&panel, panel.addButton("Bare", "Bare", QIcon(), 101, QSize(60, 50), "Bare"));
    for (const QString &image : { bare->hoverImage(), bare->pressedImage(), bare->disabledImage() })
        EXPECT_EQ(image, dir + "Bare_normal.png");

    CFunToolButton *none = Button(&panel, panel.addButton("None", "None", QIcon(), 102, QSize(60, 50), ""));
    // An empty picture name still yields a path, just one where no file exists, and hasPictures
    // tells the two apart.
    EXPECT_EQ(none->normalImage(), dir + ".png");
    EXPECT_EQ(none->hasPictures(), 0);
}

// A picture's size is taken as it is, 90x70 even at double scale. Without a picture the default of
// 140x100 is doubled to 280x200, and the caption's 140x40 to 280x80.
TEST_F(HomePageAtScale2, ButtonsTakeThePictureSizeElseTheScaledDefault)
{
    WritePicture("Sized_normal.png", QSize(90, 70));
    CHomeWidget page;
    page.addFunction(0, "Sized", "Sized", QIcon(), 60, "Sized");
    page.addFunction(0, "Missing", "Missing", QIcon(), 61, "Missing");
    EXPECT_EQ(Button(page.panel(0), 60)->size(), QSize(90, 70));
    EXPECT_EQ(Button(page.panel(0), 61)->size(), QSize(280, 200));
    EXPECT_EQ(Button(page.panel(0), 61)->captionLabel()->size(), QSize(280, 80));
}

// A shown page with two buttons in group 0 and one in group 1.
class HomePageShown : public HomePageTest
{
protected:
    void SetUp() override
    {
        // Sized before it is shown, so that the point (890, 590) used by the hover case lies on
        // the page.
        page.resize(900, 600);
        page.addFunction(0, "Device Manager", "Device Manager", QIcon(), 6, "DeviceManager");
        page.addFunction(0, "Playback", "Playback tip", QIcon(), 7, "PlayBack");
        page.addFunction(1, "Tour Config", "Tour Config", QIcon(), 10, "TourConfig");
        ASSERT_TRUE(ShowActive(&page));
        button = Button(page.panel(0), 7);
    }

    // Belongs to the derived class, so it is built after the home and skin are ready and destroyed
    // before they go.
    CHomeWidget page;
    CFunToolButton *button = nullptr;
};

// The release point decides, with the far edges counted as inside: x equal to the width still
// reports, one more does not. QRect::contains on the button's rectangle would already refuse the
// first of these.
TEST_F(HomePageShown, OnlyALeftReleaseInsideReportsOnce)
{
    QSignalSpy selected(&page, &CHomeWidget::selectedFuction);
    const QPoint inside(5, 5);
    const QPoint corner(button->width(), button->height());
    const struct
    {
        Qt::MouseButton mouse;
        QPoint at;
        bool reports;
    } cases[] = { { Qt::LeftButton, inside, true }, { Qt::LeftButton, corner, true },
        { Qt::LeftButton, corner + QPoint(1, 0), false }, { Qt::LeftButton, QPoint(-1, 5), false },
        { Qt::RightButton, inside, false } };
    for (const auto &c : cases) {
        QTest::mousePress(button, c.mouse, Qt::NoModifier, inside);
        // The press does nothing: the button is never held down.
        EXPECT_FALSE(button->isDown());
        EXPECT_TRUE(selected.isEmpty());
        QTest::mouseRelease(button, c.mouse, Qt::NoModifier, c.at);
        ASSERT_EQ(selected.size(), c.reports ? 1 : 0) << c.at.x() << "," << c.at.y();
        if (c.reports) {
            EXPECT_EQ(selected.takeFirst().at(0).toInt(), 7);
        }
    }
    // The keyboard's click reports through the group, once.
    button->setFocus();
    // A key click takes QAbstractButton's own path and not the mouse handler, so this shows that
    // the two together do not report twice.
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 7);
}

// The caption is a child of the panel, not of the button. Its place therefore has to be worked out
// in the panel's coordinates, with its top 30 pixels above the button's lower edge, and hiding or
// showing the button has to be passed on to it.
TEST_F(HomePageShown, CaptionSitsOverTheButtonsLowestPart)
{
    QLabel *caption = button->captionLabel();
    EXPECT_EQ(caption->parentWidget(), page.panel(0));
    EXPECT_TRUE(caption->isVisible());
    const QPoint buttonInPanel = button->mapTo(page.panel(0), QPoint(0, 0));
    EXPECT_EQ(caption->pos(), QPoint(buttonInPanel.x(), buttonInPanel.y() + button->height() - 30));
    button->hide();
    EXPECT_FALSE(caption->isVisible());
    button->show();
    EXPECT_TRUE(caption->isVisible());
}

TEST_F(HomePageShown, HoverNamesTheButtonInTheTipLine)
{
    QLabel *tip = page.panel(0)->tipLabel();
    // Parks the mouse away from the button first, so that the next move really enters it.
    QTest::mouseMove(&page, QPoint(890, 590));
    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_EQ(tip->text(), "Playback tip");
    QTest::mouseMove(&page, QPoint(890, 590));
    EXPECT_TRUE(tip->text().isEmpty());
}

TEST_F(HomePageShown, PanelHidesWhenAllItsButtonsAre)
{
    CButtonPanel *panel = page.panel(0);
    panel->setButtonHidden(6, true);
    panel->updateVisibility();
    EXPECT_TRUE(panel->isVisible());
    panel->setButtonHidden(7, true);
    panel->setButtonHidden(99, false); // unknown: nothing
    panel->updateVisibility();
    EXPECT_FALSE(panel->isVisible());
    // The button's own hidden flag has to count here. While the panel is hidden, isVisible() is
    // false for everything in it, and a panel judged by that could never come back.
    panel->setButtonHidden(6, false);
    panel->updateVisibility();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Button(panel, 6)->captionLabel()->isVisible());
    EXPECT_FALSE(Button(panel, 7)->captionLabel()->isVisible());
    // A panel without buttons is left as it is.
    page.panel(2)->updateVisibility();
    EXPECT_TRUE(page.panel(2)->isVisible());
}

// Only the password field hides its input; the count covers it and the form's three other fields.
TEST_F(HomePageTest, CloudFormKeepsThePasswordHidden)
{
    CMyCloudWidget form;
    EXPECT_EQ(form.objectName(), "CMyCloudWidget");
    EXPECT_EQ(form.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.findChildren<QLineEdit *>().size(), 4);
    EXPECT_EQ(form.okButton()->text(), "OK");
}

} // namespace
