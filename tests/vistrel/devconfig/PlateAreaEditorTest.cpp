// The plate area editor over a 1280 x 720 picture in a 640 x 360 label: the
// record's 1/8192 units against label pixels both ways, the plate boxes, the
// hit test around a corner, and the drag rules that keep the area wider and
// higher than the maximum box and the in-line inside it.
#include "CTestHost.h"
#include "devconfig/plate/CLabelPlateArea.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF at(pos);
    const bool move = type == QEvent::MouseMove;
    QMouseEvent event(type, at, at, w->mapToGlobal(at), move ? Qt::NoButton : button,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class PlateAreaEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_label = std::make_unique<CLabelPlateArea>();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("capture.png"));
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 90));
        ASSERT_TRUE(image.save(m_picture));
        m_label->resize(640, 360);
        // Area (160, 90)-(480, 270); in-line across it at y 180.
        m_record.Area[0] = 2048;
        m_record.Area[1] = 2048;
        m_record.Area[2] = 4096;
        m_record.Area[3] = 4096;
        m_record.InLine[0] = 2048;
        m_record.InLine[1] = 4096;
        m_record.InLine[2] = 6144;
        m_record.InLine[3] = 4096;
        m_record.MaxPlateWidth = 160;
        m_record.MinPlateWidth = 100;
    }

    void load() { m_label->loadAreaAndPicture(&m_record, m_picture); }
    // A hover to find the figure, then a left press there.
    void grab(QPoint at)
    {
        mouse(m_label.get(), QEvent::MouseMove, at);
        mouse(m_label.get(), QEvent::MouseButtonPress, at);
    }

    QTemporaryDir m_dir;
    QString m_picture;
    Tesra_LPRAreaCfg m_record {};
    std::unique_ptr<CLabelPlateArea> m_label;
};

TEST_F(PlateAreaEditorTest, TheRecordBecomesLabelPixelsAndGoesBackUnchanged)
{
    load();
    ASSERT_TRUE(m_label->hasPicture());
    EXPECT_EQ(m_label->size(), QSize(640, 360));
    EXPECT_EQ(m_label->areaTopLeft(), QPoint(160, 90));
    EXPECT_EQ(m_label->areaBottomRight(), QPoint(480, 270));
    EXPECT_EQ(m_label->inLineFirst(), QPoint(160, 180));
    EXPECT_EQ(m_label->inLineSecond(), QPoint(480, 180));

    // Only offsets 16 to 47 are written.
    Tesra_LPRAreaCfg out;
    std::memset(&out, 0xAB, sizeof out);
    m_label->storeAreaToRecord(&out);
    EXPECT_EQ(out.Area[0], 2048);
    EXPECT_EQ(out.Area[1], 2048);
    EXPECT_EQ(out.Area[2], 4096);
    EXPECT_EQ(out.Area[3], 4096);
    EXPECT_EQ(out.InLine[1], 4096);
    EXPECT_EQ(out.InLine[2], 6144);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&out);
    for (size_t i = 0; i < sizeof out; ++i) {
        if (i < 16 || i >= 48)
            ASSERT_EQ(bytes[i], 0xAB) << i;
    }

    // Red area edge, blue box edge over the picture.
    const QImage shot = m_label->grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 90), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(320, 180 - 26), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(30, 60, 90));
}

TEST_F(PlateAreaEditorTest, PlateWidthsGiveCentredBoxesOnTheInLinePictureOrNot)
{
    m_label->onSetMaxOrMinPlateSize(160, 100);
    EXPECT_EQ(m_label->maxBoxSize(), QSize(80, 26));
    EXPECT_EQ(m_label->minBoxSize(), QSize(50, 16));
    load();
    EXPECT_EQ(m_label->maxBoxTopLeft(), QPoint(320 - 40, 180 - 26));
    EXPECT_EQ(m_label->maxBoxBottomRight(), QPoint(360, 180));
    EXPECT_EQ(m_label->minBoxTopLeft(), QPoint(320 - 25, 180 - 16));
    m_label->onSetMaxOrMinPlateSize(250, 100);
    EXPECT_EQ(m_label->maxBoxSize(), QSize(125, 41));
    EXPECT_EQ(m_label->maxBoxTopLeft(), QPoint(320 - 62, 180 - 41));
}

TEST_F(PlateAreaEditorTest, ACornerHitsWithinASquaredDistanceOfSix)
{
    load();
    struct Case
    {
        QPoint at;
        int code;
    };
    const Case cases[] = {
        { { 158, 88 }, CLabelPlateArea::HitNone }, // (2, 2) off the top-left corner: 8
        { { 158, 89 }, CLabelPlateArea::HitTopLeft }, // (2, 1): 5
        { { 482, 272 }, CLabelPlateArea::HitNone }, { { 482, 271 }, CLabelPlateArea::HitBottomRight },
        { { 159, 272 }, CLabelPlateArea::HitBottomLeft }, { { 481, 88 }, CLabelPlateArea::HitTopRight },
        { { 162, 120 }, CLabelPlateArea::HitLeft },
        { { 163, 120 }, CLabelPlateArea::HitNone }, // inside: the area does not move whole
        { { 300, 92 }, CLabelPlateArea::HitTop }, { { 300, 269 }, CLabelPlateArea::HitBottom },
        { { 300, 182 }, CLabelPlateArea::HitInLine },
        { { 160, 180 }, CLabelPlateArea::HitInLine }, // the in-line is tested first
    };
    for (const Case &c : cases) {
        mouse(m_label.get(), QEvent::MouseMove, c.at);
        EXPECT_EQ(m_label->hitCode(), c.code) << c.at.x() << "," << c.at.y();
    }
    mouse(m_label.get(), QEvent::MouseMove, { 158, 89 });
    EXPECT_EQ(m_label->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(PlateAreaEditorTest, TheLeftEdgeStopsAtTheMaximumBoxAndResumesFromTheLastAcceptedPoint)
{
    load();
    grab({ 160, 120 });
    ASSERT_TRUE(m_label->isDragging());
    mouse(m_label.get(), QEvent::MouseMove, { 300, 120 });
    EXPECT_EQ(m_label->areaTopLeft().x(), 300);
    // 480 - 400 is the maximum box's width: refused, the last point stays at 300.
    mouse(m_label.get(), QEvent::MouseMove, { 400, 120 });
    EXPECT_EQ(m_label->areaTopLeft().x(), 300);
    mouse(m_label.get(), QEvent::MouseMove, { 350, 120 });
    EXPECT_EQ(m_label->areaTopLeft().x(), 350);
    // The in-line follows the edge and the boxes its new middle.
    EXPECT_EQ(m_label->inLineFirst().x(), 350);
    const int mid = 350 + (480 - 350) / 2;
    EXPECT_EQ(m_label->maxBoxTopLeft().x(), mid - 40);
    EXPECT_EQ(m_label->minBoxTopLeft().x(), mid - 25);
    // Off the inner rectangle: ignored.
    mouse(m_label.get(), QEvent::MouseMove, { 1, 120 });
    EXPECT_EQ(m_label->areaTopLeft().x(), 350);
    mouse(m_label.get(), QEvent::MouseButtonRelease, { 350, 120 });
    EXPECT_FALSE(m_label->isDragging());

    // Stored back in record units.
    Tesra_LPRAreaCfg out = m_record;
    m_label->storeAreaToRecord(&out);
    EXPECT_EQ(out.Area[0], (350 << 13) / 640);
    EXPECT_EQ(out.Area[2], (130 << 13) / 640);
    EXPECT_EQ(out.InLine[0], (350 << 13) / 640);
}

TEST_F(PlateAreaEditorTest, TheInLineStaysBelowTheTopByTheBoxHeightAndAboveTheBottom)
{
    load();
    grab({ 300, 180 });
    ASSERT_EQ(m_label->hitCode(), CLabelPlateArea::HitInLine);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 117 }); // 90 < 117 - 26
    EXPECT_EQ(m_label->inLineFirst().y(), 117);
    EXPECT_EQ(m_label->inLineSecond().y(), 117);
    EXPECT_EQ(m_label->maxBoxTopLeft().y(), 117 - 26);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 116 }); // the box would reach the top
    EXPECT_EQ(m_label->inLineFirst().y(), 117);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 270 }); // on the bottom
    EXPECT_EQ(m_label->inLineFirst().y(), 117);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 269 });
    EXPECT_EQ(m_label->inLineFirst().y(), 269);
    mouse(m_label.get(), QEvent::MouseButtonRelease, { 300, 269 });

    // The top edge stays above the maximum box: its top is now 243.
    grab({ 300, 90 });
    ASSERT_EQ(m_label->hitCode(), CLabelPlateArea::HitTop);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 243 });
    EXPECT_EQ(m_label->areaTopLeft().y(), 90);
    mouse(m_label.get(), QEvent::MouseMove, { 300, 242 });
    EXPECT_EQ(m_label->areaTopLeft().y(), 242);
}

TEST_F(PlateAreaEditorTest, APictureThatDoesNotLoadKeepsTheSizeAndStoresNothing)
{
    m_label->loadAreaAndPicture(&m_record, m_dir.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(m_label->hasPicture());
    EXPECT_EQ(m_label->size(), QSize(640, 360));
    Tesra_LPRAreaCfg out;
    std::memset(&out, 0x11, sizeof out);
    m_label->storeAreaToRecord(&out);
    EXPECT_EQ(out.Area[0], 0x11111111);
    mouse(m_label.get(), QEvent::MouseMove, { 160, 120 });
    EXPECT_EQ(m_label->hitCode(), CLabelPlateArea::HitNone);
    // A null record changes nothing either.
    m_label->loadAreaAndPicture(nullptr, m_picture);
    EXPECT_FALSE(m_label->hasPicture());
}

} // namespace
