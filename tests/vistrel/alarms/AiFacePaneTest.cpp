// The face panes fed through the facade's face signal, and the face tip's
// fade.
#include "CSmallDisk.h"
#include "alarms/CAIFaceTipWidget.h"
#include "alarms/CAiFaceLeftInfoWidget.h"
#include "alarms/CAiFaceRightInfoWidget.h"
#include "core/FacadeTestSupport.h"
#include "platform/CAppFolder.h"
#include "tesralink/TesraLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <vector>

namespace {

// Feeds hand-made face records and a synthetic picture to the two face panes and checks the list
// entries and saved crops that result. A test passes its faces to setFaceData() on the right pane,
// and the result arrives through the facade's queued signal, so the event loop has to run before
// anything is checked. The left pane is also driven directly, without the signal. The tip test
// stands apart: it sends synthetic enter and leave events and calls fadeTick() itself, so no timer
// decides the outcome.
Tesra_AIFaceInfo_CV_Face face(int left, int top, int right, int bottom, int age, int male = 1)
{
    Tesra_AIFaceInfo_CV_Face f {};
    f.rectLeft = left;
    f.rectTop = top;
    f.rectRight = right;
    f.rectBottom = bottom;
    f.age = age;
    f.male = male;
    return f;
}

class AiFacePaneTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        ASSERT_FALSE(facade->getCapturePath().isEmpty());
        // The attribute icons: one colour per file, so a test can tell them apart.
        QDir().mkpath(CAppFolder::FilePath("face"));
        for (int i = 0; i < 16; ++i) {
            // The file name is i in binary, highest bit first: i = 10 gives "1010.png", filled
            // with red 160.
            const QString name = QStringLiteral("%1%2%3%4").arg(i >> 3 & 1).arg(i >> 2 & 1).arg(i >> 1 & 1).arg(i & 1);
            QImage icon(8, 8, QImage::Format_RGB32);
            icon.fill(QColor(i * 16, 0, 0));
            icon.save(CAppFolder::FilePath("face/" + name + ".png"));
        }
        QDir().mkpath(facade->getCapturePath());
        // A 200 x 100 picture, blue-green-red bytes: blue rises to the right.
        picture.resize(200 * 100 * 3);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Rows follow each other without padding, three bytes to a pixel. Pixel (7, 0)
                // starts at byte 21 and holds blue 7; x ends at 199, so the value fits a byte.
                unsigned char *p = &picture[size_t(y * 200 + x) * 3];
                p[0] = uchar(x);
                p[1] = 10;
                p[2] = 200;
            }
        }
    }

    // Hands the faces over and waits until the panes have them.
    bool deliver(CAiFaceRightInfoWidget &right, const std::vector<Tesra_AIFaceInfo_CV_Face> &faces, int *signals)
    {
        // The count is taken before the call, so a signal from an earlier delivery can't end the
        // wait. The test's counter is bumped by a queued slot and moves only while PumpEvents runs
        // the loop. A refused picture returns at once without waiting.
        const int before = *signals;
        if (!right.setFaceData(int(faces.size()), faces.data(), picture.data(), 200, 100, true))
            return false;
        return PumpEvents([&] { return *signals > before; });
    }

    std::vector<unsigned char> picture;
};

} // namespace

TEST_F(AiFacePaneTest, AttributeIconsNameMaleGlassesSmilingHat)
{
    // The digits follow the argument order, so true, false, true, false reads 1010.
    EXPECT_TRUE(CAiFaceLeftInfoWidget::attributeIconPath(true, false, true, false).endsWith("/face/1010.png"));
    EXPECT_TRUE(CAiFaceLeftInfoWidget::attributeIconPath(false, false, false, false).endsWith("/face/0000.png"));
}

TEST_F(AiFacePaneTest, FacesWithAnAgeAreSavedAndTheNewestGoesOnTop)
{
    CAiFaceRightInfoWidget right;
    CAiFaceLeftInfoWidget left;
    right.resize(120, 330);
    int signals = 0;
    QObject::connect(
        facade, &CGlobalLogic::emitSetAiFaceInfo, &right, [&] { ++signals; }, Qt::QueuedConnection);

    // Crops left in the capture folder by an earlier run would spoil the check below that face 1
    // has no file.
    for (const QString &old : QDir(facade->getCapturePath()).entryList({ "face_image_*.png" }))
        QFile::remove(facade->getCapturePath() + "/" + old);
    // The middle face has age 0. It gets no entry in the right pane and no file, yet it still uses
    // up index 1.
    ASSERT_TRUE(
        deliver(right, { face(0, 0, 103, 50, 25), face(10, 10, 30, 30, 0), face(120, 20, 170, 60, 40, 0) }, &signals));
    EXPECT_EQ(right.shownLimit(), 3);
    ASSERT_EQ(right.listWidget()->count(), 2);
    // Of the two faces with an age, the one later in the array counts as newer and ends up above
    // the other.
    EXPECT_EQ(right.listWidget()->item(0)->text(), "Female 40");
    EXPECT_EQ(right.listWidget()->item(1)->text(), "Male 25");
    EXPECT_FALSE(QFile::exists(CAiFaceRightInfoWidget::faceImagePath(1)));
    const QImage saved(CAiFaceRightInfoWidget::faceImagePath(0));
    EXPECT_EQ(saved.size(), QSize(100, 50)); // 103 wide: cut to a multiple of 4
    // Blue-green-red in, red-green-blue out: pixel (7, 0) is blue 7.
    EXPECT_EQ(saved.pixelColor(7, 0), QColor(200, 10, 7));

    // The left pane takes every face of the delivery, the one without an age included, so it has
    // three entries where the right pane has two.
    ASSERT_EQ(left.listWidget()->count(), 3);
    EXPECT_EQ(left.listWidget()->item(1)->text(), "0");

    // Two more faces with ages: the pane keeps three, the oldest went.
    ASSERT_TRUE(deliver(right, { face(0, 0, 40, 40, 31), face(0, 0, 40, 40, 32) }, &signals));
    // Two entries plus two new ones make four, one above the limit of three, so "Male 25" at the
    // bottom drops out.
    ASSERT_EQ(right.listWidget()->count(), 3);
    EXPECT_EQ(right.listWidget()->item(0)->text(), "Male 32");
    EXPECT_EQ(right.listWidget()->item(1)->text(), "Male 31");
    EXPECT_EQ(right.listWidget()->item(2)->text(), "Female 40");
}

// The picture folder's disk full: a face's crop is not saved, the picture an
// earlier face left there stays whole (it was cut), and the pane shows the new
// face's crop all the same.
TEST_F(AiFacePaneTest, AFaceTheDiskRefusesLeavesTheLastPictureWhole)
{
    CAiFaceRightInfoWidget right;
    right.resize(120, 330);
    int signals = 0;
    QObject::connect(
        facade, &CGlobalLogic::emitSetAiFaceInfo, &right, [&] { ++signals; }, Qt::QueuedConnection);
    CSmallDisk disk(facade->getCapturePath(), "64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_TRUE(deliver(right, { face(0, 0, 40, 20, 25) }, &signals));
    // Proves that a whole 40 x 20 picture exists before the disk fills up. Without it the size
    // check at the end would have nothing to compare with.
    ASSERT_EQ(QImage(CAiFaceRightInfoWidget::faceImagePath(0)).size(), QSize(40, 20));
    ASSERT_TRUE(disk.Fill());
    // A face of noise: its picture needs more room than the last one held.
    uint32_t seed = 1;
    // Noise barely compresses, while the smooth gradient does, so the new crop can't fit into the
    // room of the old one. The unsigned product wraps by definition, and the top byte is used
    // because the low bits of such a generator repeat quickly.
    for (unsigned char &byte : picture) {
        seed = seed * 1103515245u + 12345u;
        byte = uchar(seed >> 24);
    }
    ASSERT_TRUE(deliver(right, { face(0, 0, 120, 80, 33) }, &signals));
    // Both deliveries use index 0 and so the same path. Reading 40 x 20 here means the old file
    // was neither replaced nor truncated.
    EXPECT_EQ(QImage(CAiFaceRightInfoWidget::faceImagePath(0)).size(), QSize(40, 20));
    ASSERT_GE(right.listWidget()->count(), 1);
    EXPECT_EQ(right.listWidget()->item(0)->text(), "Male 33");
    // The icon can't have come from the file, which still holds the 40 x 20 crop; its size shows
    // that it was made from the new face.
    const QList<QSize> sizes = right.listWidget()->item(0)->icon().availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.first(), QSize(120, 80)) << "the new face's crop";
}

TEST_F(AiFacePaneTest, TheLeftPaneHidesAndReusesItsEntries)
{
    CAiFaceLeftInfoWidget left;
    const auto send = [&](int n, int age) {
        // At least one record is allocated, so data() points at a real face for counts of 0 and
        // -1, and a negative count never becomes a huge vector size.
        std::vector<Tesra_AIFaceInfo_CV_Face> faces(size_t(std::max(n, 1)), face(0, 0, 10, 10, age, 0));
        left.SetAllAiFaceInfo(n, faces.data(), picture.data(), 200, 100);
    };
    const auto shown = [&] {
        int n = 0;
        for (int i = 0; i < left.listWidget()->count(); ++i)
            n += left.listWidget()->item(i)->isHidden() ? 0 : 1;
        return n;
    };
    send(5, 1);
    send(2, 2);
    // Going from five faces to two hides three entries instead of deleting them. The seven that
    // follow reuse all five and add two.
    EXPECT_EQ(left.listWidget()->count(), 5);
    EXPECT_EQ(shown(), 2);
    send(7, 3);
    EXPECT_EQ(left.listWidget()->count(), 7);
    EXPECT_EQ(shown(), 7);
    // Entry 4 was hidden by the second call and still belonged to the first; "3" shows that it was
    // filled again, not just made visible.
    EXPECT_EQ(left.listWidget()->item(4)->text(), "3");
    // Counts outside 1-29 change nothing.
    for (int n : { 0, -1, 30 })
        send(n, 9);
    EXPECT_EQ(left.listWidget()->item(0)->text(), "3");
}

TEST_F(AiFacePaneTest, OversizePicturesAreRefusedAndRectanglesCutToThePicture)
{
    CAiFaceRightInfoWidget right;
    right.resize(120, 330);
    // Holds 122910 bytes, enough for each size tried below, so a refusal comes from the dimensions
    // and not from a short buffer.
    std::vector<unsigned char> big(size_t(4097) * 10 * 3);
    const Tesra_AIFaceInfo_CV_Face one = face(0, 0, 10, 10, 5);
    EXPECT_FALSE(right.setFaceData(1, &one, big.data(), 4097, 10, true));
    EXPECT_FALSE(right.setFaceData(1, &one, big.data(), 10, 2049, true));
    EXPECT_FALSE(right.setFaceData(1, &one, big.data(), 0, 10, true));

    int signals = 0;
    QObject::connect(
        facade, &CGlobalLogic::emitSetAiFaceInfo, &right, [&] { ++signals; }, Qt::QueuedConnection);
    // A rectangle reaching past every edge. Two records are all the caller
    // has: only those are copied.
    std::vector<Tesra_AIFaceInfo_CV_Face> two { face(-50, -20, 400, 300, 30), face(0, 0, 8, 8, 0) };
    ASSERT_TRUE(deliver(right, two, &signals));
    // Left -50 and top -20 become 0, right 400 becomes 200 and bottom 300 becomes 100. A width of
    // 200 is already a multiple of 4 and loses nothing more.
    EXPECT_EQ(QImage(CAiFaceRightInfoWidget::faceImagePath(0)).size(), QSize(200, 100));
}

TEST_F(AiFacePaneTest, TheTipFadesToZero190TicksAfterThePointerLeft)
{
    auto *tip = new CAIFaceTipWidget(0);
    EXPECT_TRUE(tip->isFading());
    EXPECT_DOUBLE_EQ(tip->opacity(), 0.7);
    tip->setFaceInfo(false, true, true, false, 33);
    EXPECT_EQ(tip->ageLabel()->text(), "33");
    EXPECT_FALSE(tip->pictureLabel()->pixmap().isNull());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tip, &enter);
    // More ticks than a whole fade takes, so an unchanged opacity shows that the pointer over the
    // tip holds it back.
    for (int i = 0; i < 300; ++i)
        tip->fadeTick();
    EXPECT_DOUBLE_EQ(tip->opacity(), 0.7);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tip, &leave);
    // The first 50 ticks after the pointer leaves are a pause at full 0.7.
    for (int i = 0; i < 50; ++i)
        tip->fadeTick();
    EXPECT_DOUBLE_EQ(tip->opacity(), 0.7);
    // 50 + 139 = 189 ticks, one short of the end, so a little opacity must be left; the next tick
    // brings it to zero.
    for (int i = 0; i < 139; ++i)
        tip->fadeTick();
    EXPECT_GT(tip->opacity(), 0.0);
    tip->fadeTick();
    EXPECT_DOUBLE_EQ(tip->opacity(), 0.0);
    // A tick after the end must neither push the opacity below zero nor destroy the tip, which the
    // test still reads and then deletes.
    tip->fadeTick();
    EXPECT_DOUBLE_EQ(tip->opacity(), 0.0);

    // A fixed tip shows no age and does not fade.
    CAIFaceTipWidget fixed(1);
    EXPECT_FALSE(fixed.isFading());
    EXPECT_TRUE(fixed.ageLabel()->isHidden());
    EXPECT_DOUBLE_EQ(fixed.opacity(), 1.0);
    delete tip;
}
