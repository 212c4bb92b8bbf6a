// The face detection area dialog: the stored area against the drawn
// rectangle, drags in every direction and off the picture, short drags that
// store nothing, Cancel keeping the area as OK does, and a picture that does
// not load.
#include "../kit/KitTestSupport.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Area = std::array<int32_t, 4>;

void mouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    const QPointF at(pos);
    QMouseEvent event(type, at, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Press, one move and release on the picture, in label coordinates.
void drag(QWidget *label, QPoint from, QPoint to)
{
    mouse(label, QEvent::MouseButtonPress, from);
    mouse(label, QEvent::MouseMove, to);
    mouse(label, QEvent::MouseButtonRelease, to);
}

class FaceAreaDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // 1600 x 800 shows as 711 x 355 in the full-width label.
        m_picture = m_dir.filePath(QStringLiteral("capture.png"));
        QImage image(1600, 800, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 140));
        ASSERT_TRUE(image.save(m_picture));
    }

    Area area() const
    {
        Area values {};
        m_dlg.getArea(reinterpret_cast<char *>(values.data()));
        return values;
    }

    void open(const Area &values, const QString &path)
    {
        m_dlg.setArea(reinterpret_cast<const char *>(values.data()), path);
        m_dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    }

    CSkinTestHome m_home { true };
    QTemporaryDir m_dir;
    QString m_picture;
    CFaceDetectSelectAreaConfig m_dlg;
};

TEST_F(FaceAreaDialogTest, AreaBecomesTheRectangleOnThePicture)
{
    open({ 4096, 2048, 2048, 4096 }, m_picture);
    ASSERT_EQ(m_dlg.pictureLabel()->size(), QSize(711, 355));
    EXPECT_EQ(m_dlg.topLeft(), QPoint(355, 88));
    EXPECT_EQ(m_dlg.bottomRight(), QPoint(355 + 177, 88 + 177));
    // Red lines along the rectangle's edges, the picture inside it.
    const QImage shot = m_dlg.pictureLabel()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(355, 150), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(440, 88), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(440, 150), QColor(40, 90, 140));
}

TEST_F(FaceAreaDialogTest, DragsStoreFromThePressCorner)
{
    open({}, m_picture);
    QWidget *label = m_dlg.pictureLabel();
    const struct
    {
        QPoint from, to;
        Area expected;
    } cases[] = {
        { { 300, 200 }, { 200, 100 }, { 3456, 4615, -1152, -2307 } },
        { { 200, 100 }, { 300, 200 }, { 2304, 2307, 1152, 2307 } },
        // Up into the title band: y + height falls below 0.
        { { 100, 230 }, { 200, -30 }, { 1152, 5307, 1152, -5999 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.x());
        drag(label, c.from, c.to);
        EXPECT_EQ(area(), c.expected);
        EXPECT_EQ(m_dlg.topLeft(), c.from);
        EXPECT_EQ(m_dlg.bottomRight(), c.to);
    }
}

TEST_F(FaceAreaDialogTest, ClickOrShortDragStoresNothingAndTheNextPressAnchors)
{
    const Area stored { 100, 200, 300, 400 };
    open(stored, m_picture);
    QWidget *label = m_dlg.pictureLabel();
    // A click without movement leaves the drag open; the next press moves its
    // anchor.
    mouse(label, QEvent::MouseButtonPress, { 50, 50 });
    mouse(label, QEvent::MouseButtonRelease, { 50, 50 });
    EXPECT_EQ(area(), stored);
    drag(label, { 200, 100 }, { 300, 200 });
    const Area dragged { 2304, 2307, 1152, 2307 };
    EXPECT_EQ(area(), dragged);
    // Under 5 pixels both ways: nothing stored, the small rectangle shown.
    drag(label, { 300, 200 }, { 304, 196 });
    EXPECT_EQ(area(), dragged);
    EXPECT_EQ(m_dlg.topLeft(), QPoint(200, 100));
    // 5 pixels one way is enough.
    drag(label, { 300, 200 }, { 305, 201 });
    EXPECT_EQ(area(), (Area { 3456, 4615, 57, 23 }));
}

TEST_F(FaceAreaDialogTest, CancelKeepsTheDrawnAreaAsOkDoes)
{
    open({}, m_picture);
    drag(m_dlg.pictureLabel(), { 200, 100 }, { 300, 200 });
    m_dlg.cancelButton()->click();
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(area(), (Area { 2304, 2307, 1152, 2307 }));
    // A null area keeps it; the owner's next area replaces it.
    m_dlg.setArea(nullptr, QString());
    EXPECT_EQ(area(), (Area { 2304, 2307, 1152, 2307 }));
    const Area next { 1, 2, 3, 4 };
    m_dlg.setArea(reinterpret_cast<const char *>(next.data()), QString());
    EXPECT_EQ(area(), next);
}

TEST_F(FaceAreaDialogTest, PictureThatDoesNotLoadShowsAndStoresNothing)
{
    const Area stored { 100, 200, 300, 400 };
    open(stored, m_dir.filePath(QStringLiteral("missing.png")));
    drag(m_dlg.pictureLabel(), { 20, 20 }, { 200, 150 });
    EXPECT_EQ(area(), stored);
    const QImage shot = m_dlg.pictureLabel()->grab().toImage();
    EXPECT_NE(shot.pixelColor(20, 20), QColor(255, 0, 0));
}

// Presses what lies under the point, drags by (15, 25) and returns how far
// the dialog moved.
QPoint moveBy(QWidget *dlg, QPoint at)
{
    QWidget *target = dlg->childAt(at) ? dlg->childAt(at) : dlg;
    const QPoint local = target->mapFrom(dlg, at);
    const QPoint before = dlg->pos();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseMove(target, local + QPoint(15, 25));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local + QPoint(15, 25));
    return dlg->pos() - before;
}

TEST_F(FaceAreaDialogTest, TitleBandMovesTheWindowThePictureDraws)
{
    open({}, m_picture);
    ASSERT_TRUE(ShowActive(&m_dlg));
    EXPECT_EQ(moveBy(&m_dlg, { 300, 10 }), QPoint(15, 25));
    const QPoint onPicture = m_dlg.pictureLabel()->geometry().center();
    EXPECT_EQ(moveBy(&m_dlg, onPicture), QPoint(0, 0));
    EXPECT_NE(area(), Area {});
}

} // namespace
