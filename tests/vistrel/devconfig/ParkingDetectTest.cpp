// The parking-lot page, its district dialog and the district rectangle:
// the rectangle's hit zones and drags against its limit, the dialog's
// conversion between 1/8192 units and the picture area both ways, and the
// page's channel entry with the fields it shows, its switch and the
// pictures the window relays.
#include "../ui/SkinTestHome.h"
#include "ConfigFrameTestSupport.h"

#include "devconfig/smart/CCarParkingConfig.h"
#include "devconfig/smart/CCoverArea.h"
#include "devconfig/smart/CDistrictSetDisplay.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// --- the district rectangle ------------------------------------------------

class CoverAreaTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the skin home exists
    // before the parent widget and outlives it.
    CoverAreaTest()
        : home(false)
    { }
    void SetUp() override
    {
        parent.resize(700, 500);
        parent.show();
        // Created with parent as its parent widget and never deleted here, so Qt's parent-child
        // ownership ends its life. The geometry set next is in parent coordinates, the same ones
        // the limit uses.
        area = new CCoverArea(limit, &parent, 0, QStringLiteral("A"));
        area->setGeometry(110, 140, 100, 100);
        area->show();
    }

    // sendEvent delivers synchronously, so a test can check the rectangle on the next line and the
    // event can live on the stack. As in Qt's own events, button is the one that caused the event
    // and buttons are those held after it: a move passes NoButton, a release passes no held
    // buttons.
    void send(
        QEvent::Type type, const QPoint &local, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    }
    void hover(const QPoint &local)
    {
        send(QEvent::MouseMove, local, area->mapToGlobal(local), Qt::NoButton, Qt::NoButton);
    }
    // Hover, press, move by delta and release with the given button.
    void drag(const QPoint &from, const QPoint &delta, Qt::MouseButton button = Qt::LeftButton)
    {
        // A move with no button held picks the zone under the pointer, so the press that follows
        // starts the kind of drag that belongs to from.
        hover(from);
        // Taken once, before the press. The rectangle may move during the drag, and mapping again
        // afterwards would add its own movement to the pointer position.
        const QPoint global = area->mapToGlobal(from);
        send(QEvent::MouseButtonPress, from, global, button, button);
        send(QEvent::MouseMove, from + delta, global + delta, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, from + delta, global + delta, button, Qt::NoButton);
    }

    const QRect limit { 10, 40, 630, 360 }; // right 639, bottom 399
    CSkinTestHome home;
    QWidget parent;
    CCoverArea *area = nullptr;
};

TEST_F(CoverAreaTest, HitZonesAndCursors)
{
    EXPECT_EQ(area->objectName(), "CCoverArea");
    EXPECT_EQ(area->text(), "A");
    // Points are local to the 100 by 100 rectangle, so 99 is its last pixel. The point { 3, 3 }
    // lies within reach of both the left and the top edge and has to report Left, while { 1, 1 }
    // falls through to Move.
    const struct
    {
        QPoint at;
        int zone;
        Qt::CursorShape shape;
    } cases[] = {
        { { 50, 50 }, CCoverArea::Move, Qt::SizeAllCursor },
        { { 1, 1 }, CCoverArea::Move, Qt::SizeAllCursor }, // no top-left handle
        { { 1, 50 }, CCoverArea::Left, Qt::SizeHorCursor }, { { 99, 50 }, CCoverArea::Right, Qt::SizeHorCursor },
        { { 50, 1 }, CCoverArea::Top, Qt::SizeVerCursor }, { { 50, 99 }, CCoverArea::Bottom, Qt::SizeVerCursor },
        { { 99, 99 }, CCoverArea::BottomRight, Qt::SizeFDiagCursor },
        { { 1, 99 }, CCoverArea::BottomLeft, Qt::SizeBDiagCursor },
        { { 99, 1 }, CCoverArea::TopRight, Qt::SizeBDiagCursor },
        { { 3, 3 }, CCoverArea::Left, Qt::SizeHorCursor }, // bounds are inclusive
    };
    for (const auto &c : cases) {
        hover(c.at);
        EXPECT_EQ(area->zone(), c.zone) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(area->cursorShape(), int(c.shape));
        EXPECT_EQ(area->cursor().shape(), c.shape);
    }
    // Leaving restores the arrow and keeps the zone.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(area, &leave);
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
    // Left is the zone of the last table row, { 3, 3 }. Adding a row after it changes what this
    // line has to expect.
    EXPECT_EQ(area->zone(), CCoverArea::Left);
}

// Deltas of 1000 overshoot on purpose, so the result shows only the clamp. The limit's inclusive
// right and bottom, 639 and 399, are the largest values of x + width and y + height: a move stops
// at 639 - 100 = 539 and 399 - 100 = 299, and the right edge pulled out gives 639 - 110 = 529.
TEST_F(CoverAreaTest, DragsStopAtTheLimitAndTheMinimumSize)
{
    // For the left and top handles the fixed side is the inclusive right() or bottom() of the
    // start geometry, 209 and 239. Pulled out to the limit, the width becomes 209 - 10 = 199 and
    // the height 239 - 40 = 199; pushed in to the minimum of 25, the left lands on 209 - 25 = 184
    // and the top on 239 - 25 = 214.
    const struct
    {
        const char *what;
        QPoint from;
        QPoint delta;
        QRect expected;
    } cases[] = {
        { "top-left corner moves", { 1, 1 }, { 20, 30 }, { 130, 170, 100, 100 } },
        { "move past bottom-right", { 50, 50 }, { 1000, 1000 }, { 539, 299, 100, 100 } },
        { "move past top-left", { 50, 50 }, { -1000, -1000 }, { 10, 40, 100, 100 } },
        { "right edge far out", { 99, 50 }, { 1000, 0 }, { 110, 140, 529, 100 } },
        { "right edge far in", { 99, 50 }, { -1000, 0 }, { 110, 140, 25, 100 } },
        { "left edge far in", { 1, 50 }, { 1000, 0 }, { 184, 140, 25, 100 } },
        { "left edge far out", { 1, 50 }, { -1000, 0 }, { 10, 140, 199, 100 } },
        { "top edge far out", { 50, 1 }, { 0, -1000 }, { 110, 40, 100, 199 } },
        { "top edge far in", { 50, 1 }, { 0, 1000 }, { 110, 214, 100, 25 } },
        { "bottom edge far out", { 50, 99 }, { 0, 1000 }, { 110, 140, 100, 259 } },
        { "bottom-right far out", { 99, 99 }, { 1000, 1000 }, { 110, 140, 529, 259 } },
        { "bottom-left far out", { 1, 99 }, { -1000, 1000 }, { 10, 140, 199, 259 } },
        { "top-right far out", { 99, 1 }, { 1000, -1000 }, { 110, 40, 529, 199 } },
        { "right edge by 10", { 99, 50 }, { 10, 0 }, { 110, 140, 110, 100 } },
    };
    for (const auto &c : cases) {
        // The previous row left the rectangle moved or resized, and every expected value assumes
        // this start.
        area->setGeometry(110, 140, 100, 100);
        drag(c.from, c.delta);
        EXPECT_EQ(area->geometry(), c.expected) << c.what;
        EXPECT_FALSE(area->isPressed());
        // Zero is Qt::ArrowCursor, so the release also has to drop the resize or move shape that
        // the hover had set.
        EXPECT_EQ(area->cursorShape(), 0);
    }
    // A resize from the minimum size keeps the opposite edge.
    area->setGeometry(110, 140, 25, 100);
    // At a width of 25 the last pixel is 24, which hits the right handle. Five pixels out gives a
    // width of 30 with the left still at 110.
    drag({ 24, 50 }, { 5, 0 });
    EXPECT_EQ(area->geometry(), QRect(110, 140, 30, 100));
}

TEST_F(CoverAreaTest, TheRightButtonIsIgnored)
{
    // The point is in the Move zone, so a drag that was accepted would end at (150, 180), well
    // inside the limit, and could not be mistaken for a clamp.
    drag({ 50, 50 }, { 40, 40 }, Qt::RightButton);
    EXPECT_EQ(area->geometry(), QRect(110, 140, 100, 100));
    EXPECT_FALSE(area->isPressed());
}

// --- the district dialog ---------------------------------------------------

Tesra_PgsDetectParam threeDistricts()
{
    Tesra_PgsDetectParam p {};
    p.CityIndex = 4;
    p.ProvinceIndex = 9;
    // Non-zero bytes, so that a dialog which rebuilt the record instead of editing its copy would
    // fail the byte comparison.
    std::memcpy(p.Reserved8, "\x11\x22\x33\x44", 4);
    // The picture is 8192 units wide and high whatever its size in pixels. These three cover it
    // without overlap: two halves on top and a full-width strip below. Each edge falls on a whole
    // pixel of the 630 by 360 area, so converting to pixels and back loses nothing.
    p.Districts[0] = { 0, 0, 4096, 4096 };
    p.Districts[1] = { 4096, 0, 4096, 4096 };
    p.Districts[2] = { 0, 4096, 8192, 4096 };
    // Lies beyond DistrictCount and is filled anyway, to show that a district which is not
    // displayed keeps its stored values.
    p.Districts[3] = { 100, 200, 300, 400 };
    p.MaxPlate = 900;
    p.MinPlate = 12;
    p.DistrictCount = 3;
    return p;
}

bool sameParam(const Tesra_PgsDetectParam &a, const Tesra_PgsDetectParam &b)
{
    // Compares raw bytes, so reserved bytes and undisplayed districts count as much as the fields
    // the dialog edits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class DistrictDialogTest : public ::testing::Test
{
protected:
    DistrictDialogTest()
        : home(true)
    { }

    // A district's place relative to the picture area.
    QRect relative(int i)
    {
        // Rectangles sit in dialog coordinates while stored districts start at the picture's
        // corner. Subtracting the corner, (10, 40), makes the two comparable.
        const QRect area = dialog.getVideoArea();
        return dialog.districtArea(i)->geometry().translated(-area.topLeft());
    }
    Tesra_PgsDetectParam result()
    {
        // Starts zeroed, so a field that getPlateInfo leaves out shows up as zero in the
        // comparison.
        Tesra_PgsDetectParam p {};
        dialog.getPlateInfo(&p);
        return p;
    }

    CSkinTestHome home;
    CDistrictSetDisplay dialog;
};

TEST_F(DistrictDialogTest, StoredDistrictsShowOverThePictureAndComeBack)
{
    EXPECT_EQ(dialog.objectName().left(10), "BoxDialog_");
    EXPECT_EQ(dialog.windowTitle(), "Regional Settings");
    EXPECT_EQ(dialog.getVideoArea(), QRect(10, 40, 630, 360));
    Tesra_PgsDetectParam p = threeDistricts();
    EXPECT_EQ(dialog.initPlateInfo(&p, QString()), 1);
    // 4096 of 8192 units is half of the picture: 630 / 2 = 315 wide and 360 / 2 = 180 high.
    EXPECT_EQ(relative(0), QRect(0, 0, 315, 180));
    EXPECT_EQ(relative(1), QRect(315, 0, 315, 180));
    EXPECT_EQ(relative(2), QRect(0, 180, 630, 180));
    EXPECT_EQ(dialog.districtArea(0)->text(), QString::fromUtf8("左"));
    EXPECT_EQ(dialog.districtArea(1)->text(), QString::fromUtf8("中"));
    EXPECT_EQ(dialog.districtArea(2)->text(), QString::fromUtf8("右"));
    EXPECT_EQ(dialog.districtArea(3)->text(), QString());
    // The combo's index is the district count less one, so three districts select index 2.
    EXPECT_EQ(dialog.countCombo()->currentIndex(), 2);
    // The dialog is never shown, so isVisible would be false for all its children. isHidden
    // reports the explicit hide or show of each rectangle.
    for (int i = 0; i < CDistrictSetDisplay::kDistricts; ++i)
        EXPECT_EQ(!dialog.districtArea(i)->isHidden(), i < 3) << i;
    EXPECT_EQ(dialog.districtArea(0)->limit(), QRect(10, 40, 630, 360));

    // OK converts the rectangles back: the same units, the rest as loaded.
    dialog.onOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sameParam(result(), p));

    // A rectangle against the right edge of its limit stays below 8192.
    dialog.districtArea(0)->setGeometry(400, 40, 239, 100);
    // The right side is at 400 + 239 = 639, or 629 pixels into the 630 wide picture. That converts
    // to about 629 * 8192 / 630 = 8179 units, under the 8191 allowed.
    dialog.onOK();
    EXPECT_LE(result().Districts[0].X + result().Districts[0].Width, 8191);
}

TEST_F(DistrictDialogTest, FewerDistrictsWriteOnlyThoseShown)
{
    Tesra_PgsDetectParam p = threeDistricts();
    dialog.initPlateInfo(&p, QString());
    dialog.countCombo()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.districtArea(0)->isHidden());
    EXPECT_TRUE(dialog.districtArea(1)->isHidden());
    EXPECT_TRUE(dialog.districtArea(2)->isHidden());
    dialog.districtArea(0)->setGeometry(10 + 63, 40 + 36, 126, 72);
    // This rectangle is hidden by the count of one. Moving it has to leave Districts[1] at its
    // stored value, which expected still holds.
    dialog.districtArea(1)->setGeometry(10, 40, 30, 30);
    dialog.onOK();
    Tesra_PgsDetectParam expected = p;
    expected.DistrictCount = 1;
    // The rectangle is 63 and 36 pixels into the picture, a tenth of each side, and two tenths in
    // size. 63 * 8192 / 630 = 819.2 and 126 * 8192 / 630 = 1638.4, stored as 819 and 1638.
    expected.Districts[0] = { 819, 819, 1638, 1638 };
    EXPECT_TRUE(sameParam(result(), expected));
}

TEST_F(DistrictDialogTest, CancelKeepsTheWorkingCopy)
{
    Tesra_PgsDetectParam p = threeDistricts();
    dialog.initPlateInfo(&p, QString());
    dialog.countCombo()->setCurrentIndex(1);
    dialog.districtArea(0)->setGeometry(200, 200, 50, 50);
    // Until OK the edits live only in the combo and the rectangles. Rejecting the dialog must not
    // convert them, so getPlateInfo still returns the record as loaded.
    dialog.reject();
    EXPECT_TRUE(sameParam(result(), p));
    // A null record keeps the copy and lays the rectangles out again.
    dialog.initPlateInfo(nullptr, QString());
    EXPECT_EQ(relative(0), QRect(0, 0, 315, 180));
    EXPECT_EQ(dialog.countCombo()->currentIndex(), 2);
}

TEST_F(DistrictDialogTest, CountsTheComboCannotShowGoBackAsRead)
{
    // The combo has no entry for these counts and stays at -1. The rectangles still follow the raw
    // number: 0 and -2 show none, 5 shows all of them.
    for (int count : { 0, 5, -2 }) {
        SCOPED_TRACE(count);
        Tesra_PgsDetectParam p = threeDistricts();
        p.DistrictCount = count;
        dialog.initPlateInfo(&p, QString());
        EXPECT_EQ(dialog.countCombo()->currentIndex(), -1);
        for (int i = 0; i < CDistrictSetDisplay::kDistricts; ++i)
            EXPECT_EQ(!dialog.districtArea(i)->isHidden(), i < count) << i;
        // With no combo selection OK has to keep the stored count. For 5 the fourth district is
        // shown too, and its X of 100 units is 7.7 pixels; a whole pixel would convert back to
        // about 91 or 104. Equal bytes therefore require keeping the stored values instead of
        // converting that rectangle.
        dialog.onOK();
        EXPECT_TRUE(sameParam(result(), p));
    }
}

TEST_F(DistrictDialogTest, PicturesSizeTheLabelAndABadOneKeepsIt)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QImage(800, 400, QImage::Format_RGB32).save(wide);
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the text to disk before the dialog tries to read the file as a picture.
    file.close();

    Tesra_PgsDetectParam p = threeDistricts();
    // No path: the label stays as it was, empty at first.
    dialog.initPlateInfo(&p, QString());
    EXPECT_TRUE(dialog.pictureLabel()->pixmap().isNull());
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(630, 360));

    dialog.initPlateInfo(&p, wide);
    EXPECT_EQ(dialog.picturePath(), wide);
    // Scaled to fit 630 by 360 with its proportions kept: the width limits it at 630 / 800 =
    // 0.7875, and 400 * 0.7875 = 315.
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(630, 315));
    EXPECT_EQ(dialog.pictureLabel()->pixmap().size(), QSize(630, 315));

    // One file exists but cannot be decoded, the other does not exist. Both drop the old pixmap,
    // while the label keeps the 630 by 315 left by the wide picture.
    for (const QString &bad : { broken, dir.filePath(QStringLiteral("missing.bmp")) }) {
        dialog.initPlateInfo(&p, bad);
        EXPECT_EQ(dialog.pictureLabel()->size(), QSize(630, 315));
        EXPECT_TRUE(dialog.pictureLabel()->pixmap().isNull());
    }
}

// --- the parking-lot page --------------------------------------------------

constexpr long kLogin = 5;

// Drives the page without a device. rec is the reference record a test fills, load hands the page
// a copy as if a read had been answered, and apply saves, so comparing rec with the page's buffer
// shows exactly what the page changed.
class ParkingPageTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        g_configLogin = kLogin;
        g_configChannel = 0;
        page = std::make_unique<CCarParkingConfig>();
        // The runner notes the dialog and calls onDialog instead of entering a modal loop, which
        // would block the test. A test plays the operator inside onDialog; left empty, the dialog
        // returns untouched.
        page->setDialogRunner([this](QDialog *dialog) {
            dialogsRun << dialog;
            if (onDialog)
                onDialog();
        });
        rec = std::make_unique<Tesra_ParkingDetectConfig>();
        // Clears every byte, including any padding, because the tests compare whole records.
        std::memset(rec.get(), 0, sizeof(Tesra_ParkingDetectConfig));
    }
    void TearDown() override
    {
        // The page goes before the base fixture takes down what SetUp built ahead of it.
        page.reset();
        g_configChannel = 0;
        ConfigFrameTest::TearDown();
    }

    // The page edits its own buffer, so rec stays as loaded and can be compared later. Passing 0
    // for valid plays a failed read.
    void load(int channel, int valid = 1)
    {
        g_configChannel = channel;
        std::memcpy(page->configBuffer(), rec.get(), sizeof(Tesra_ParkingDetectConfig));
        page->onUpdateConfig(CCarParkingConfig::kConfigId, kLogin, channel, page->configBuffer(), valid);
    }
    // click() emits synchronously and does nothing on a disabled button, so false means that no
    // save, or more than one, was sent. A save leaves the page waiting; tests answer it with
    // onNotifySavedResult before they save again.
    bool apply()
    {
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->applyButton()->click();
        return saved.count() == 1;
    }
    // A view into the page's buffer, not a copy: the next load or edit changes what it shows, and
    // it must not outlive the page.
    const Tesra_ParkingDetectConfig &sent() const
    {
        return *reinterpret_cast<const Tesra_ParkingDetectConfig *>(page->configBuffer());
    }
    QByteArray recordBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(rec.get()), int(sizeof(Tesra_ParkingDetectConfig)));
    }
    // kLength has to equal the size of the record, or the comparisons with recordBytes fail on
    // length alone.
    QByteArray sentBytes() const { return QByteArray(page->configBuffer(), CCarParkingConfig::kLength); }

    // Finds a child by type and object name together and returns null if either differs, so the
    // names used in the tests must match those the page sets.
    template <typename W> W *w(const char *name) const { return page->findChild<W *>(QLatin1String(name)); }

    std::unique_ptr<CCarParkingConfig> page;
    std::unique_ptr<Tesra_ParkingDetectConfig> rec;
    QList<QDialog *> dialogsRun;
    std::function<void()> onDialog;
};

TEST_F(ParkingPageTest, AZeroRecordShowsTheWholeCountryAndNoDistrict)
{
    EXPECT_EQ(page->objectName(), "DeviceConfig_PARKING_LOT_DETECT");
    auto *provinces = w<QComboBox>("comboBoxProvince");
    ASSERT_EQ(provinces->count(), 36);
    EXPECT_EQ(provinces->itemText(0), QString::fromUtf8("全国"));
    EXPECT_EQ(provinces->itemText(1), QString::fromUtf8("京"));
    EXPECT_EQ(provinces->itemText(35), QString::fromUtf8("学"));
    auto *cities = w<QComboBox>("comboBoxCity");
    ASSERT_EQ(cities->count(), 26);
    EXPECT_EQ(cities->itemText(25), "Z");

    load(0);
    EXPECT_EQ(provinces->currentIndex(), 0);
    EXPECT_EQ(cities->currentText(), "A");
    EXPECT_EQ(w<QLineEdit>("lineEditMax")->text(), "0");
    EXPECT_EQ(w<QLineEdit>("lineEditMin")->text(), "0");
    EXPECT_FALSE(w<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("checkBoxSaveLog")->isChecked());
    // A count of zero has no combo entry, hence no selection here rather than the first one.
    EXPECT_EQ(page->districtDialog()->countCombo()->currentIndex(), -1);
    for (int i = 0; i < CDistrictSetDisplay::kDistricts; ++i)
        EXPECT_TRUE(page->districtDialog()->districtArea(i)->isHidden());
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(ParkingPageTest, TheChannelsEntryIsShownAndSavedInPlace)
{
    auto *bytes = reinterpret_cast<uint8_t *>(rec.get());
    // Neighbouring bytes differ by 3, modulo 256, so bytes that are shifted, cleared or copied
    // from another channel are noticed. Only the fields the page shows get sensible values below;
    // the rest of the entry keeps the pattern.
    for (size_t i = 0; i < sizeof(Tesra_ParkingDetectConfig); ++i)
        bytes[i] = uint8_t(0x40 + i * 3);
    Tesra_ParkingDetectEntry &e = rec->Channels[3];
    e.Enable = 1;
    e.SaveLog = 0;
    e.Param = threeDistricts();
    e.Param.CityIndex = 5;
    e.Param.ProvinceIndex = 7;
    load(3);
    EXPECT_TRUE(w<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_EQ(w<QComboBox>("comboBoxCity")->currentText(), "F");
    EXPECT_EQ(w<QComboBox>("comboBoxProvince")->currentText(), QString::fromUtf8("粤"));
    EXPECT_EQ(w<QLineEdit>("lineEditMax")->text(), "900");
    EXPECT_EQ(w<QLineEdit>("lineEditMin")->text(), "12");
    EXPECT_EQ(page->districtDialog()->countCombo()->currentIndex(), 2);

    // Unedited, the record goes back byte for byte.
    ASSERT_TRUE(apply());
    EXPECT_EQ(sentBytes(), recordBytes());
    page->onNotifySavedResult(CCarParkingConfig::kConfigId, 1);
    FancyMessageBox::instance()->clear();

    load(3);
    w<QComboBox>("comboBoxProvince")->setCurrentIndex(2);
    // Text that is not a number is saved as 0, and without a message, as the empty text check
    // after the save shows.
    w<QLineEdit>("lineEditMin")->setText(QStringLiteral("abc"));
    w<QLineEdit>("lineEditMax")->setText(QStringLiteral("1234"));
    w<QCheckBox>("checkBoxSaveLog")->setChecked(true);
    ASSERT_TRUE(apply());
    EXPECT_TRUE(FancyMessageBox::instance()->text().isEmpty());
    // An entry is 144 bytes, so channel 3 starts at 3 * 144 = 432 and ends before 576. A changed
    // byte outside that range would belong to another channel.
    for (int offset : changedOffsets(recordBytes(), sentBytes())) {
        EXPECT_GE(offset, 432);
        EXPECT_LT(offset, 432 + 144);
    }
    const Tesra_ParkingDetectEntry &s = sent().Channels[3];
    EXPECT_EQ(s.SaveLog, 1);
    EXPECT_EQ(s.Param.ProvinceIndex, 2);
    EXPECT_EQ(s.Param.CityIndex, 5);
    EXPECT_EQ(s.Param.MinPlate, 0);
    EXPECT_EQ(s.Param.MaxPlate, 1234);
    EXPECT_EQ(s.Param.DistrictCount, 3);
    int32_t at432 = 0;
    // Reads the raw buffer rather than the struct, which pins the layout itself: the province sits
    // 8 bytes into the entry, at offset 440.
    std::memcpy(&at432, page->configBuffer() + 432 + 8, 4);
    EXPECT_EQ(at432, 2) << "the province of channel 3's entry";
}

TEST_F(ParkingPageTest, IndexesTheListsCannotShowGoBackAsRead)
{
    // The city list ends at index 25 and a combo has no negative entries, so neither value can be
    // selected. Saving the resulting -1 would destroy the stored number, so an empty selection has
    // to leave it alone.
    rec->Channels[2].Param.CityIndex = 30;
    rec->Channels[2].Param.ProvinceIndex = -4;
    load(2);
    EXPECT_EQ(w<QComboBox>("comboBoxCity")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("comboBoxProvince")->currentIndex(), -1);
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Channels[2].Param.CityIndex, 30);
    EXPECT_EQ(sent().Channels[2].Param.ProvinceIndex, -4);
    page->onNotifySavedResult(CCarParkingConfig::kConfigId, 1);
    // A province the operator picks is written.
    w<QComboBox>("comboBoxProvince")->setCurrentIndex(3);
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Channels[2].Param.ProvinceIndex, 3);
}

TEST_F(ParkingPageTest, EnableOffGreysAllButTheSwitchAndTheButtons)
{
    rec->Channels[0].Enable = 1;
    load(0);
    auto *city = w<QComboBox>("comboBoxCity");
    // The city list stays disabled even with the switch on, and turning the switch off and on
    // again must not enable it.
    EXPECT_FALSE(city->isEnabled());
    EXPECT_TRUE(w<QComboBox>("comboBoxProvince")->isEnabled());
    w<QCheckBox>("checkBoxEnable")->setChecked(false);
    // Walks the direct children instead of a list of names, so a widget added to the page later is
    // checked as well. The overlay is left out because it does not follow the switch.
    for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == page->overlay())
            continue;
        const bool stays = child == w<QCheckBox>("checkBoxEnable") || child == page->okButton()
            || child == page->applyButton() || child == page->cancelButton();
        EXPECT_EQ(child->isEnabled(), stays) << child->objectName().toStdString();
    }
    w<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(page->setButton()->isEnabled());
    EXPECT_TRUE(w<QLineEdit>("lineEditMin")->isEnabled());
    EXPECT_FALSE(city->isEnabled());

    // A failed read leaves nothing to save with.
    load(0, 0);
    EXPECT_FALSE(page->applyButton()->isEnabled());
    EXPECT_FALSE(w<QCheckBox>("checkBoxEnable")->isEnabled());
    EXPECT_TRUE(page->cancelButton()->isEnabled());
}

TEST_F(ParkingPageTest, PicturesOpenTheDialogOnlyWhileThePageShows)
{
    rec->Channels[1].Param = threeDistricts();
    load(1);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("shot.png"));
    QImage(640, 360, QImage::Format_RGB32).save(picture);

    // Hidden: a picture for another page opens nothing.
    page->onUpdateCapturePic(picture);
    EXPECT_TRUE(dialogsRun.isEmpty());

    page->resize(900, 600);
    page->show();
    QApplication::processEvents();
    load(1);
    CDistrictSetDisplay *dialog = page->districtDialog();
    // Runs while onUpdateCapturePic is still on the stack, so the picture must already be in the
    // dialog when the runner is called. Index 1 stands for two districts.
    onDialog = [&] {
        EXPECT_EQ(dialog->picturePath(), picture);
        EXPECT_FALSE(dialog->pictureLabel()->pixmap().isNull());
        dialog->countCombo()->setCurrentIndex(1);
        dialog->onOK();
    };
    page->onUpdateCapturePic(picture);
    ASSERT_EQ(dialogsRun.size(), 1);
    EXPECT_EQ(dialogsRun.front(), dialog);
    // The districts reach the record with the next save.
    EXPECT_EQ(rec->Channels[1].Param.DistrictCount, 3);
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Channels[1].Param.DistrictCount, 2);
    // The second district went through pixels and back: 4096 units became 315 pixels and returned
    // as 4096.
    EXPECT_EQ(sent().Channels[1].Param.Districts[1].X, 4096);

    // OK returns at once, the save still out.
    QSignalSpy back(page.get(), &CCarParkingConfig::returnToMainPanel);
    // Answers the save from apply. Without it the page would still be waiting when OK is clicked.
    page->onNotifySavedResult(CCarParkingConfig::kConfigId, 1);
    QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
    page->okButton()->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(page->isWaiting());
}

TEST_F(ParkingPageTest, AChannelBeyondTheRecordIsRefused)
{
    // The last entry still works.
    rec->Channels[63].Param.MaxPlate = 77;
    // Entries run from 0 to 63, so this is the highest channel the record holds.
    load(63);
    EXPECT_EQ(w<QLineEdit>("lineEditMax")->text(), "77");
    EXPECT_TRUE(apply());
    page->onNotifySavedResult(CCarParkingConfig::kConfigId, 1);
    FancyMessageBox::instance()->clear();

    // 64 is the first index past the end, 100 lies further out, and -1 checks the lower bound.
    for (int channel : { 64, 100, -1 }) {
        SCOPED_TRACE(channel);
        load(channel);
        EXPECT_FALSE(toast().isEmpty());
        EXPECT_FALSE(page->applyButton()->isEnabled());
        EXPECT_FALSE(w<QCheckBox>("checkBoxEnable")->isEnabled());
        EXPECT_TRUE(page->cancelButton()->isEnabled());
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        // Called directly because the disabled button would swallow a click; the save itself has
        // to refuse too and leave the buffer untouched.
        page->onSaveConfig();
        EXPECT_EQ(saved.count(), 0);
        EXPECT_EQ(sentBytes(), recordBytes());
        // Clears the message so that the next channel has to raise its own.
        FancyMessageBox::instance()->clear();
    }
}

TEST_F(ParkingPageTest, TheWindowShowsThisPageForFunction26)
{
    // The cast gives null both for a missing page and for a page of another class, so this one
    // check covers the two.
    EXPECT_NE(qobject_cast<CCarParkingConfig *>(window->pageOf(26)), nullptr);
}

} // namespace
