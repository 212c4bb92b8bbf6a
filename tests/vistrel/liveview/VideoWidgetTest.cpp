#include "../kit/KitTestSupport.h"
#include "ui/video/CTitleLabel.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/QSubWidget.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// An overlay that notes what it repaints and lets the test set the flag a
// subclass sets before it changes its proportion selector.
class CountingOverlay : public CVideoWidget
{
public:
    using CVideoWidget::CVideoWidget;
    using CVideoWidget::setSkipNextActivation;

    // One entry for each paint event, in order. Updates that Qt merges before painting make a
    // single entry.
    QList<QRegion> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted.append(event->region());
        CVideoWidget::paintEvent(event);
    }
};

} // namespace

// The panel's side as the overlay expects it, by name.
class FakePanel : public QWidget
{
    Q_OBJECT

public:
    // Handles are stored in the order of the calls and only compared as addresses.
    QList<void *> activated;
    QList<QPair<void *, int>> buttons;
    QList<void *> doubleClicks;

public Q_SLOTS:
    void slot_setActiveWnd(void *handle) { activated.append(handle); }
    // The button type is kept as a plain int, so tests compare it with int(BTN_CAPTURE).
    void slot_OnWndBtnClicked(void *handle, Btn_Type_EX type) { buttons.append({ handle, type }); }
    void slot_dbWndClick(void *handle) { doubleClicks.append(handle); }

Q_SIGNALS:
    // The PTZ signal is raised from the overlay's side and spied on here, while hideFunction runs
    // the other way, from the panel to the overlay.
    void sig_SendPtzCommand(void *handle, int direction, int stop);
    void sig_SelectRegion(void *handle, QPoint start, QPoint end, int width, int height);
    void hideFunction(bool hide);
};

namespace {

class VideoWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With all margins at zero the overlay fills the panel and the panel fills the host, so
        // the overlay gets the host's size.
        host.resize(420, 340);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        overlay = new CountingOverlay(&panel, 5, 6);
        layout->addWidget(&panel);
        auto *panelLayout = new QVBoxLayout(&panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the overlay a child of the panel, which deletes it; the fixture's raw
        // pointer owns nothing.
        panelLayout->addWidget(overlay);
        host.show();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Waits for a repaint of the overlay.
    bool WaitForPaint() const
    {
        // Returns at once if a paint is already noted, so clear the list first when waiting for a
        // new one. The 15 seconds are only an upper limit.
        return QTest::qWaitFor([this] { return !overlay->painted.isEmpty(); }, 15000);
    }
    // A grace for repaints that should not come.
    static void Settle()
    {
        QTest::qWait(30);
        QApplication::processEvents();
    }

    CSkinTestHome home { true };
    QWidget host;
    // Keep this after host. The layout makes the panel a child of the host, and reverse
    // destruction lets the panel detach itself first; the other way round the host would delete a
    // member that was not allocated with new.
    FakePanel panel;
    CountingOverlay *overlay = nullptr;
};

TEST_F(VideoWidgetTest, StructureAndHandle)
{
    EXPECT_EQ(overlay->objectName(), "CVideoWidget");
    EXPECT_EQ(overlay->windowHandle(), static_cast<void *>(overlay->surface()->mainFrame()));
    // An overlay 420 pixels wide has a surface of 418 and a title bar of 416.
    EXPECT_EQ(overlay->surface()->geometry(), overlay->rect().adjusted(1, 1, -1, -1)) << "inside the 1-pixel border";
    EXPECT_EQ(overlay->titleBar()->parentWidget(), overlay->surface());
    EXPECT_EQ(overlay->titleBar()->width(), overlay->width() - 4);
    EXPECT_TRUE(overlay->titleBar()->testAttribute(Qt::WA_TranslucentBackground)) << "title style 6";
    EXPECT_EQ(overlay->position(), 5);
    EXPECT_EQ(overlay->surface()->position(), 5);
}

TEST_F(VideoWidgetTest, ActivationRepaintsTheBorderRingOnce)
{
    // The first paint of the shown window, and whatever follows it.
    ASSERT_TRUE(WaitForPaint());
    Settle();
    // Showing a window can cause more than one paint. Only after they have settled and been
    // cleared does the count below belong to OnActive().
    overlay->painted.clear();
    overlay->OnActive(true, true);
    ASSERT_TRUE(WaitForPaint());
    Settle();
    ASSERT_EQ(overlay->painted.size(), 1);
    // The ring is the overlay's rectangle without the area one pixel further in. Equality with it
    // means that activation left the video area alone and asked for no full repaint.
    const QRegion ring = QRegion(overlay->rect()).subtracted(QRegion(overlay->rect().adjusted(1, 1, -1, -1)));
    EXPECT_EQ(overlay->painted.at(0), ring);
    EXPECT_TRUE(overlay->surface()->isActive());

    overlay->OnActive(true, true);
    Settle();
    EXPECT_EQ(overlay->painted.size(), 1) << "already active: nothing repainted";

    // grab() renders through paintEvent() and adds to the painted list, so the counts are checked
    // before it. The pixel at (0, 10) lies in the left border column, where the colour tells
    // active from inactive.
    const QImage shot = overlay->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 10)), skinColor(SkinVideoWidgetSelected));
    overlay->OnActive(false, false);
    EXPECT_EQ(QColor(overlay->grab().toImage().pixel(0, 10)), skinColor(SkinVideoWidgetUnSelected));
}

TEST_F(VideoWidgetTest, OwnProportionChangesDoNotActivate)
{
    QSignalSpy active(overlay, &CVideoWidget::sig_activWnd);
    QSignalSpy proportion(overlay, &CVideoWidget::sig_ChangeProtortion);
    // The flag covers a single change. The first call uses it up and still reports the proportion;
    // the second call activates as usual.
    overlay->setSkipNextActivation(true);
    overlay->slot_OnChangeProtortion(1);
    EXPECT_EQ(active.count(), 0);
    ASSERT_EQ(proportion.count(), 1);
    EXPECT_EQ(proportion.at(0).at(1).toInt(), 1);

    overlay->slot_OnChangeProtortion(2);
    EXPECT_EQ(active.count(), 1) << "the operator's next change activates the window";
    EXPECT_EQ(proportion.count(), 2);
    EXPECT_EQ(panel.activated.size(), 1) << "the activation reaches the panel";
}

TEST_F(VideoWidgetTest, SurfaceEventsReachThePanelWithTheHandle)
{
    void *handle = overlay->windowHandle();
    QSignalSpy ptz(&panel, &FakePanel::sig_SendPtzCommand);
    QSignalSpy rightClick(overlay, &CVideoWidget::sig_OnMouseRightBtnClick);

    QSubWidget *surface = overlay->surface();
    // In this mouse mode a press with its release gives one activation and two PTZ commands, and
    // both kinds reach the panel.
    surface->setMouseMode(1);
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, surface->rect().center());
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, surface->rect().center());
    ASSERT_EQ(panel.activated.size(), 1);
    EXPECT_EQ(panel.activated.at(0), handle);
    ASSERT_EQ(ptz.count(), 2);
    EXPECT_EQ(ptz.at(0).at(0).value<void *>(), handle);

    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, surface->rect().center());
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, surface->rect().center());
    ASSERT_EQ(panel.doubleClicks.size(), 1);
    EXPECT_EQ(panel.doubleClicks.at(0), handle);

    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, surface->rect().center());
    EXPECT_EQ(rightClick.count(), 1);

    QSignalSpy open(overlay, &CVideoWidget::sig_openVideoByDrag);
    // The clicks above have already activated the window, so the drop is judged by the difference
    // and not by the total.
    const int before = static_cast<int>(panel.activated.size());
    // The frame's own signal stands in for a real drop. The frame knows only device and channel;
    // the overlay's relay puts the window handle in front of them.
    Q_EMIT surface->mainFrame()->sig_openVideoByDrag(12, 0);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).value<void *>(), handle);
    EXPECT_EQ(panel.activated.size(), before + 1) << "a drop activates the window first";

    QSignalSpy hide(overlay, &CVideoWidget::hideFunction);
    Q_EMIT panel.hideFunction(true);
    EXPECT_EQ(hide.count(), 1);

    QSignalSpy button(overlay, &CVideoWidget::sig_OnBtnClick);
    // Raising the overlay's signal directly tests just the connection to the panel's slot, with no
    // button involved.
    Q_EMIT overlay->sig_OnBtnClick(handle, BTN_CAPTURE);
    ASSERT_EQ(panel.buttons.size(), 1);
    EXPECT_EQ(panel.buttons.at(0).second, int(BTN_CAPTURE));
}

TEST_F(VideoWidgetTest, MessagesSetTitleAndSurfaceText)
{
    overlay->setWndMessage(WND_MES_TITLE, 0, "Gate_CH01");
    EXPECT_EQ(overlay->titleLabel()->text(), "Gate_CH01");
    overlay->setWndMessage(WND_MES_TEXT, 0, "No Video");
    EXPECT_EQ(overlay->surface()->messageText(), "No Video");
    // Both messages carry a number and a text that differ from what is shown, so any use of them
    // would change the title or the surface text.
    overlay->setWndMessage(WND_MES_SLIDER_POS, 500, "x");
    overlay->setWndMessage(WND_MES_PLAY_SPEED, 2048, "y");
    EXPECT_EQ(overlay->titleLabel()->text(), "Gate_CH01") << "live overlays ignore types 0 and 1";
    EXPECT_EQ(overlay->surface()->messageText(), "No Video");

    overlay->setTitle("<b>Lobby</b>");
    EXPECT_EQ(overlay->titleLabel()->toolTip(), "<b>Lobby</b>");
    EXPECT_EQ(overlay->titleLabel()->textFormat(), Qt::PlainText) << "device names are shown as they are";

    overlay->setMouseMode(2);
    // A title and a mouse mode are set at this point, so the empty title below has to come from
    // the reset.
    overlay->resetWnd();
    EXPECT_FALSE(overlay->isDigitalZoom());
    EXPECT_TRUE(overlay->titleLabel()->text().isEmpty());
}

// Titles too long for their bar keep what tells windows apart: a character
// of each end of the device name and the channel, whatever room is left.
TEST_F(VideoWidgetTest, NarrowTitlesKeepTheirCamerasApart)
{
    const QFontMetrics metrics = overlay->titleLabel()->fontMetrics();
    const QString ellipsis(QChar(0x2026));
    // The titles differ in one place each: the last character of the name, the channel, or the
    // first character. Cutting at the end would make "Camera 1_CH01" and "Camera 2_CH01" look the
    // same.
    const QString titles[]
        = { "Camera 1_CH01", "Camera 2_CH01", "Camera 2_CH02", "North Gate_CH03", "South Gate_CH03 (Offline)" };
    // The shortest form with the longest mark sets the lower bound; below this width the titles
    // are not required to stay apart.
    const int narrowest = metrics.horizontalAdvance("C" + ellipsis + "1_01 (Offline)");
    for (int width = narrowest; width < 400; width += 3) {
        QStringList shown;
        for (const QString &title : titles) {
            const QString text = CTitleLabel::fitted(title, metrics, width);
            EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();
            // Each title is compared with those already fitted at the same width, so a repeated
            // text means two cameras that cannot be told apart.
            EXPECT_FALSE(shown.contains(text)) << width << " px: " << text.toStdString();
            shown.append(text);
        }
        // Index 2 is "Camera 2_CH02", which differs from the title before it only by its channel.
        EXPECT_TRUE(shown.at(2).contains("02")) << shown.at(2).toStdString();
    }
    const int whole = metrics.horizontalAdvance(titles[0]);
    // These three show the order in which room is given up. At its exact width the title stays
    // whole, then the middle of the name goes, and then the letters CH, leaving the channel's
    // digits.
    EXPECT_EQ(CTitleLabel::fitted(titles[0], metrics, whole), titles[0]);
    EXPECT_EQ(CTitleLabel::fitted(titles[0], metrics, metrics.horizontalAdvance("C" + ellipsis + "1_CH01")),
        "C" + ellipsis + "1_CH01");
    EXPECT_EQ(CTitleLabel::fitted(titles[0], metrics, metrics.horizontalAdvance("C" + ellipsis + "1_01")),
        "C" + ellipsis + "1_01");

    // The label shows the fitted title; its text and tool tip stay whole.
    overlay->setTitle(titles[3]);
    auto *label = static_cast<CTitleLabel *>(overlay->titleLabel());
    // There is room for the name cut to its two ends with the full channel, plus 4 pixels, but not
    // for the whole title.
    label->setFixedWidth(metrics.horizontalAdvance("N" + ellipsis + "e_CH03") + 4);
    EXPECT_EQ(label->text(), titles[3]);
    EXPECT_EQ(label->toolTip(), titles[3]);
    EXPECT_NE(label->shownText(), titles[3]);
    EXPECT_TRUE(label->shownText().endsWith("_CH03")) << label->shownText().toStdString();
}

// A marked title says what befell a device's window, which its picture says
// too: at any width it shows as much of the name as the title without the
// mark, and the channel; the mark's word gives up its room first.
TEST_F(VideoWidgetTest, MarkedTitlesKeepTheirDevicesName)
{
    const QFontMetrics metrics = overlay->titleLabel()->fontMetrics();
    const QString ellipsis(QChar(0x2026));
    for (const QString &title :
        { QStringLiteral("Yard 12_CH01 (Video Lost)"), QStringLiteral("North Gate_CH03 (Offline)") }) {
        // For "Yard 12_CH01 (Video Lost)" the plain title is "Yard 12_CH01" and the name is "Yard
        // 12".
        const QString plain = title.left(title.indexOf(" ("));
        const QString name = title.left(title.indexOf("_CH"));
        // The range runs from the whole name with bare channel digits up to the complete title, so
        // the mark goes from having no room to fitting in full.
        for (int width = metrics.horizontalAdvance(name + "_01"); width <= metrics.horizontalAdvance(title);
             width += 2) {
            const QString text = CTitleLabel::fitted(title, metrics, width);
            EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();
            const QString plainShown = CTitleLabel::fitted(plain, metrics, width);
            // The part up to and including the last underscore, such as "Yard 12_", is what the
            // unmarked title shows of the name at this width. The marked title must begin with the
            // same text, so the mark never costs letters of the name.
            EXPECT_TRUE(text.startsWith(plainShown.left(plainShown.lastIndexOf('_') + 1)))
                << width << " px: " << text.toStdString() << " beside " << plainShown.toStdString();
            const int markAt = title.indexOf(" (");
            // In "Yard 12_CH01 (Video Lost)" the mark starts at index 12, so this takes the "01"
            // at 10 and 11. The character at index 14 is the V, which makes the smallest marked
            // form "Yard 12_01 (V…)". From that width on, the whole name and a closing bracket are
            // required.
            const QString number = title.mid(markAt - 2, 2);
            if (width >= metrics.horizontalAdvance(name + "_" + number + " (" + title.at(markAt + 2) + ellipsis + ")"))
                EXPECT_TRUE(text.startsWith(name + "_") && text.endsWith(")"))
                    << width << " px: " << text.toStdString();
        }
        EXPECT_EQ(CTitleLabel::fitted(title, metrics, metrics.horizontalAdvance(title)), title);
    }
    // The letters CH go before the mark is touched.
    EXPECT_EQ(
        CTitleLabel::fitted("Yard 12_CH01 (Video Lost)", metrics, metrics.horizontalAdvance("Yard 12_01 (Video Lost)")),
        "Yard 12_01 (Video Lost)");
    // With still less room the mark's word is cut, while the name and the digits stay whole and
    // the bracket stays closed.
    EXPECT_EQ(CTitleLabel::fitted(
                  "Yard 12_CH01 (Video Lost)", metrics, metrics.horizontalAdvance("Yard 12_01 (Vid" + ellipsis + ")")),
        "Yard 12_01 (Vid" + ellipsis + ")");
}

TEST_F(VideoWidgetTest, StatusAndProportionReachTheSurface)
{
    EXPECT_FALSE(overlay->hasVideo());
    overlay->setWndStatus(1);
    EXPECT_TRUE(overlay->hasVideo());
    overlay->setKeepProportion(true);
    overlay->setProportion(16.0 / 9);
    const QRect frame = overlay->surface()->mainFrame()->geometry();
    // Frames have whole pixels, so the ratio is rarely exact: 418 by 235 gives 1.7787 against
    // 1.7778. The tolerance allows for that rounding.
    EXPECT_NEAR(double(frame.width()) / frame.height(), 16.0 / 9, 0.02);

    QRect geometry;
    QPoint global;
    // Both results come back through reference arguments: the frame's rectangle in its parent's
    // coordinates, and its top left corner on the screen.
    overlay->getFrameGeometry(geometry, global);
    EXPECT_EQ(geometry, frame);
    EXPECT_EQ(global, overlay->surface()->mainFrame()->mapToGlobal(QPoint(0, 0)));

    overlay->setAudioOn(true);
    EXPECT_TRUE(overlay->isAudioOn());
}

TEST_F(VideoWidgetTest, ADockedSurfaceReturnsToItsPlace)
{
    // Taken before floating, so that the place after the return can be compared with it.
    const QRect docked = overlay->surface()->geometry();
    QSignalSpy floating(overlay, &CVideoWidget::floatingChanged);
    overlay->setSubFloating(true);
    EXPECT_TRUE(overlay->isFloating());
    overlay->surface()->close();
    // Floating gives the first signal and the return the second. Waiting for two or more ends the
    // wait even if there are extra signals, which the exact count below then catches.
    EXPECT_TRUE(QTest::qWaitFor([&] { return floating.count() >= 2; }, 15000));
    EXPECT_FALSE(overlay->isFloating());
    EXPECT_EQ(overlay->surface()->geometry(), docked);
    ASSERT_EQ(floating.count(), 2);
    EXPECT_EQ(floating.at(1).at(0).value<void *>(), overlay->windowHandle());
}

TEST_F(VideoWidgetTest, FetchedPicturesAreTheWindowsToDelete)
{
    QTemporaryDir dir;
    const QString fetched = dir.filePath("fetched.bmp");
    const QString kept = dir.filePath("kept.bmp");
    for (const QString &path : { fetched, kept }) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("BM");
    }
    overlay->setWndStatus(3);
    // The second argument hands the file over to the window. Without it, as for the next picture,
    // the file stays the caller's.
    EXPECT_TRUE(overlay->setFramePicture(fetched, true));
    EXPECT_TRUE(overlay->setFramePicture(kept));
    EXPECT_FALSE(QFile::exists(fetched));
    // The fetched file is gone by now and the call still returns true. What counts is that
    // replacing the other picture leaves its file in place.
    EXPECT_TRUE(overlay->setFramePicture(fetched));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(VideoWidgetTest, TheTitleBarMovesInsideItsSurface)
{
    overlay->moveTitleBar();
    EXPECT_EQ(overlay->titleBar()->pos(), QPoint(0, 0)) << "only the active window moves its bar";
    // The same call has no effect until the window is active. The position is relative to the
    // surface, which is the bar's parent.
    overlay->OnActive(true, false);
    overlay->moveTitleBar();
    EXPECT_EQ(overlay->titleBar()->pos(), QPoint(2, 1));
}

TEST_F(VideoWidgetTest, TourWindowsSayTheyAreUnbound)
{
    CVideoWidget tour(nullptr, 0, 5, 6);
    EXPECT_EQ(tour.surface()->messageText(), "Unbinding Channel");
    EXPECT_FALSE(tour.titleBar()->testAttribute(Qt::WA_TranslucentBackground));
    // Without a panel the relays still run.
    QSignalSpy active(&tour, &CVideoWidget::sig_activWnd);
    // With no panel to tell, the activation must still be signalled by the overlay itself.
    tour.slot_OnChangeFishMode(1);
    EXPECT_EQ(active.count(), 1);
}

TEST_F(VideoWidgetTest, TheFrameTakesDropsAndFiltersFromThePanel)
{
    // Switching off first shows that the later true comes from the call and not from the frame's
    // initial state.
    overlay->setFrameAcceptDrops(false);
    EXPECT_FALSE(overlay->surface()->mainFrame()->acceptDrops());
    overlay->setFrameAcceptDrops(true);
    EXPECT_TRUE(overlay->surface()->mainFrame()->acceptDrops());
}

} // namespace

#include "VideoWidgetTest.moc"
