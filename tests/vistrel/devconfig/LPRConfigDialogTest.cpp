// The plate area and recognition dialog: the region table behind the
// province and city lists, the prefix, the width checks, filling from a
// handed-in block, and the area drawn on and dragged over a captured picture.
#include "ConfigFrameTestSupport.h"

#include "devconfig/smart/CLPRConfig.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstring>

namespace {

using Block = std::array<char, CLPRConfig::kBlockSize>;

// Builds the event as Qt would: a move names no button of its own but reports the left one as
// held, and a release reports none held. sendEvent() delivers at once, so the result can be
// checked on return.
void lprMouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    const QPointF at(pos);
    QMouseEvent event(type, at, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// One move straight to the end point is enough, as the area depends on the press and the end, not
// on the path between.
void lprDrag(QWidget *label, QPoint from, QPoint to)
{
    lprMouse(label, QEvent::MouseButtonPress, from);
    lprMouse(label, QEvent::MouseMove, to);
    lprMouse(label, QEvent::MouseButtonRelease, to);
}

// Copies the four bytes out instead of casting the pointer, since a char array need not be aligned
// for an int32_t. The value is read in the host's byte order, as put() writes it.
int32_t at(const Block &b, int offset)
{
    int32_t v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

void put(Block &b, int offset, int32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

QStringList lprTexts(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

// Works on a dialog of its own with no page behind it. Tests hand a block in through
// setPlateParam(), act on the widgets, and read the outcome with block().
class LPRConfigDialogTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // 1600 x 800 shows as 540 x 270 in the picture label.
        picture = dir.filePath(QStringLiteral("capture.png"));
        QImage image(1600, 800, QImage::Format_RGB32);
        // A single flat colour, kept exactly by PNG, lets a pixel check tell the picture from the
        // lines drawn over it.
        image.fill(QColor(40, 90, 140));
        ASSERT_TRUE(image.save(picture));
        dlg = std::make_unique<CLPRConfig>();
    }
    void TearDown() override
    {
        // The dialog is a widget and must go before the base fixture takes down what it set up.
        dlg.reset();
        ConfigFrameTest::TearDown();
    }
    Block block() const
    {
        Block b {};
        dlg->getPlateParam(b.data());
        return b;
    }
    // The block and picture path go in before the dialog is shown; waiting for exposure makes sure
    // that the layout is settled before sizes are read or the mouse is used.
    void open(const Block &b, const QString &path)
    {
        dlg->setPlateParam(b.data(), path);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    QString city() const { return dlg->cityList()->currentText(); }

    QTemporaryDir dir;
    QString picture;
    std::unique_ptr<CLPRConfig> dlg;
};

TEST_F(LPRConfigDialogTest, FirstOpeningShowsTheFirstProvinceAndDefaultWidths)
{
    EXPECT_EQ(dlg->objectName(), "CLPRConfig");
    EXPECT_EQ(dlg->windowTitle(), "Plate Area and Config");
    EXPECT_EQ(dlg->maxWidthEdit()->text(), "160");
    EXPECT_EQ(dlg->minWidthEdit()->text(), "100");
    EXPECT_EQ(dlg->provinceList()->currentText(), QString::fromUtf8("北京市_京"));
    EXPECT_EQ(city(), QString::fromUtf8("北京市_A"));
    EXPECT_EQ(dlg->prefixLabel()->text(), QString::fromUtf8("京A"));
    // 31 provinces offered, 358 cities among them.
    ASSERT_EQ(dlg->provinceList()->count(), 31);
    int cities = 0;
    for (int i = 0; i < 31; ++i) {
        // Choosing a province refills the city list, so the count is taken after the switch. The
        // loop ends on row 30, which the last check relies on.
        dlg->provinceList()->setCurrentIndex(i);
        cities += dlg->cityList()->count();
    }
    EXPECT_EQ(cities, 358);
    EXPECT_EQ(dlg->provinceList()->currentText(), QString::fromUtf8("宁夏回族自治区_宁"));
}

TEST_F(LPRConfigDialogTest, ShanghaiListsItsCitiesAndSavesLetterAndProvince)
{
    QComboBox *provinces = dlg->provinceList();
    provinces->setCurrentIndex(provinces->findText(QString::fromUtf8("上海市_沪")));
    EXPECT_EQ(lprTexts(dlg->cityList()),
        QStringList(
            { QString::fromUtf8("上海市_A"), QString::fromUtf8("上海市_B"), QString::fromUtf8("远郊区县, 不准进外环_C"),
                QString::fromUtf8("上海市_D"), QString::fromUtf8("崇明、长兴、横沙三岛, 不准上陆地_S") }));
    dlg->cityList()->setCurrentIndex(4);
    EXPECT_EQ(dlg->prefixLabel()->text(), QString::fromUtf8("沪S"));
    Block before {};
    // A nonzero pattern makes a cleared or overwritten byte show up in the comparison below.
    before.fill(char(0x5A));
    dlg->setPlateParam(before.data(), QString());
    // The stored province is none of the list's; the operator picks one.
    provinces->setCurrentIndex(0);
    // Row 2 was current before the block came in. Going through row 0 makes this a real change,
    // and QComboBox signals its index just when it changes.
    provinces->setCurrentIndex(2);
    dlg->cityList()->setCurrentIndex(4);
    dlg->maxWidthEdit()->setText("200");
    dlg->minWidthEdit()->setText("60");
    // The dialog has to be visible first, or the check that OK closed it would prove nothing.
    dlg->show();
    dlg->okButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    const Block after = block();
    EXPECT_EQ(at(after, 0), 16);
    EXPECT_EQ(at(after, 4), 2);
    EXPECT_EQ(at(after, 144), 200);
    EXPECT_EQ(at(after, 148), 60);
    // Nothing else of the block changed.
    for (int i = 8; i < CLPRConfig::kBlockSize; ++i) {
        // Bytes 0 to 7 hold the letter and province and 144 to 151 the two widths, the four fields
        // that this test edits.
        if (i < 144 || i >= 152)
            EXPECT_EQ(after[i], before[i]) << i;
    }
}

// Both limits are inclusive: 250 and 50 pass while 251 and 49 do not. Equal widths pass, a maximum
// below the minimum is refused, and so is text that is no number.
TEST_F(LPRConfigDialogTest, WidthsOutsideTheRangeAreRefused)
{
    const struct
    {
        const char *max, *min;
        bool taken;
    } cases[] = {
        { "160", "160", true },
        { "250", "50", true },
        { "100", "120", false },
        { "251", "100", false },
        { "160", "49", false },
        { "abc", "100", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.max) + "/" + c.min);
        Block zero {};
        // Handing in zeros undoes the widths stored by the case before. It must precede the
        // setText() calls, because it fills the edits from the block.
        dlg->setPlateParam(zero.data(), QString());
        FancyMessageBox::instance()->clear();
        dlg->maxWidthEdit()->setText(QString::fromLatin1(c.max));
        dlg->minWidthEdit()->setText(QString::fromLatin1(c.min));
        dlg->show();
        dlg->okButton()->click();
        // OK closes the dialog either way.
        EXPECT_FALSE(dlg->isVisible());
        const Block after = block();
        if (c.taken) {
            EXPECT_TRUE(toast().isEmpty());
            EXPECT_EQ(at(after, 144), QByteArray(c.max).toInt());
            EXPECT_EQ(at(after, 148), QByteArray(c.min).toInt());
        } else {
            EXPECT_EQ(toast(), "MaxWidth or MinWidth error.");
            // A refusal leaves the whole block as handed in, so neither width is stored when just
            // one of them is wrong.
            EXPECT_EQ(after, zero);
        }
    }
}

TEST_F(LPRConfigDialogTest, ReopeningShowsTheHandedInBlock)
{
    Block b {};
    put(b, 0, 5); // F
    put(b, 4, 13); // 山东省
    put(b, 144, 200);
    put(b, 148, 60);
    dlg->setPlateParam(b.data(), QString());
    EXPECT_EQ(dlg->provinceList()->currentText(), QString::fromUtf8("山东省_鲁"));
    EXPECT_EQ(city(), QString::fromUtf8("潍坊市_F"));
    EXPECT_EQ(dlg->prefixLabel()->text(), QString::fromUtf8("鲁F"));
    EXPECT_EQ(dlg->maxWidthEdit()->text(), "200");
    EXPECT_EQ(dlg->minWidthEdit()->text(), "60");
    // Cancel keeps the block as handed in.
    dlg->show();
    dlg->cancelButton()->click();
    EXPECT_EQ(block(), b);

    // Values the lists cannot show go back as read unless the operator picks.
    put(b, 0, 23);
    put(b, 4, 35);
    dlg->setPlateParam(b.data(), QString());
    dlg->show();
    dlg->okButton()->click();
    // The widths of 200 and 60 are still valid, so OK does store here; the letter and province
    // codes survive because no list was touched.
    EXPECT_EQ(at(block(), 0), 23);
    EXPECT_EQ(at(block(), 4), 35);
}

// The area is stored as left, top, width and height at 32, 36, 40 and 44, on a scale where 8192
// spans the picture. On 540 x 270, 2048 gives 135 across and 67.5, cut to 67, down; 4096 gives 270
// by 135.
TEST_F(LPRConfigDialogTest, StoredAreaIsDrawnOnThePicture)
{
    Block b {};
    put(b, 32, 2048);
    put(b, 36, 2048);
    put(b, 40, 4096);
    put(b, 44, 4096);
    ASSERT_NO_FATAL_FAILURE(open(b, picture));
    ASSERT_EQ(dlg->pictureLabel()->size(), QSize(540, 270));
    EXPECT_EQ(dlg->storedTopLeft(), QPoint(135, 67));
    EXPECT_EQ(dlg->storedBottomRight(), QPoint(405, 67 + 135));
    const QImage shot = dlg->pictureLabel()->grab().toImage();
    // The first two points lie on the left and top edges; the third is inside, where the picture
    // must show through unfilled.
    EXPECT_EQ(shot.pixelColor(135, 150), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(300, 67), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(300, 150), QColor(40, 90, 140));
}

// Pixels turn into stored units by 8192 / 540 across and 8192 / 270 down, cut toward zero. A press
// at (100, 50) gives 1517 for both, and a drag of 200 by 150 gives 3034 and 4551. Dragging up or
// left keeps the press corner and yields negative sizes: -70 rows become -2123.
TEST_F(LPRConfigDialogTest, DragsStoreTheAreaFromThePressCorner)
{
    ASSERT_NO_FATAL_FAILURE(open(Block {}, picture));
    QLabel *label = dlg->pictureLabel();
    const struct
    {
        QPoint from, to;
        std::array<int32_t, 4> area;
    } cases[] = {
        { { 100, 50 }, { 300, 200 }, { 1517, 1517, 3034, 4551 } },
        { { 300, 200 }, { 100, 50 }, { 4551, 6068, -3034, -4551 } },
        // Off the picture upwards: a negative height from the press row.
        { { 100, 50 }, { 300, -20 }, { 1517, 1517, 3034, -2123 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.x());
        lprDrag(label, c.from, c.to);
        // No button has been pressed: the release by itself puts the area into the block.
        const Block after = block();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<int32_t, 4> { at(after, 32), at(after, 36), at(after, 40), at(after, 44) }), c.area);
        EXPECT_EQ(dlg->storedTopLeft(), c.from);
        EXPECT_EQ(dlg->storedBottomRight(), c.to);
        EXPECT_FALSE(dlg->isDragging());
    }
    // A click leaves the drag open, a short drag stores nothing.
    const Block kept = block();
    lprMouse(label, QEvent::MouseButtonPress, { 20, 20 });
    lprMouse(label, QEvent::MouseButtonRelease, { 20, 20 });
    EXPECT_TRUE(dlg->isDragging());
    // Three pixels each way is too short to count as an area, so the release neither writes the
    // block nor ends the drag.
    lprMouse(label, QEvent::MouseMove, { 23, 23 });
    lprMouse(label, QEvent::MouseButtonRelease, { 23, 23 });
    EXPECT_EQ(block(), kept);
    EXPECT_TRUE(dlg->isDragging());
}

TEST_F(LPRConfigDialogTest, PictureWhileHiddenOrUnreadableLoadsNothing)
{
    // The dialog has not been shown yet, so even a readable picture is ignored.
    dlg->onUpdateCapturePic(picture);
    EXPECT_TRUE(dlg->pictureLabel()->pixmap().isNull());
    ASSERT_NO_FATAL_FAILURE(open(Block {}, dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(dlg->pictureLabel()->pixmap().isNull());
    // With no picture to fit to, the label measures 540 x 360 and not the 540 x 270 of the test
    // picture.
    EXPECT_EQ(dlg->pictureLabel()->size(), QSize(540, 360));
}

} // namespace
