// The plate area dialog against the recording stand-in serving function code
// 12: the province and city lists, the width checks, the kind masks, a read
// filling the widgets from the area record at offset 24, and a write that
// closes the dialog only when the device accepts it and leaves every byte
// outside the area record as read.
#include "devconfig/plate/CLPRPlateAreaSetDialog.h"
#include "devconfig/plate/CLabelPlateArea.h"
#include "operations/OperationsTestSupport.h"
#include "ui/CCheckCombox.h"
#include "ui/FancyMessageBox.h"

#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Where the area record starts inside PLATE_CHECK_ALARM_CONFIG_INFO. The field offsets below are
// added to it, and the record's 156 bytes end at 180.
constexpr int kAreaAt = 24;

// Serve takes the record as unsigned bytes, while RecordBuilder hands back a QByteArray of plain
// char.
std::vector<unsigned char> toVector(const QByteArray &bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The check state is read from the text kept under Qt::UserRole, where a checked item ends in
// ":1".
bool isChecked(const QComboBox *combo, int index)
{
    return combo->itemData(index, Qt::UserRole).toString().endsWith(QLatin1String(":1"));
}

// Each test gets a dialog bound to device 4, channel 1, but not yet shown. Showing it is what
// sends the read, so a test can serve a record first through openWith or go straight to a write.
class PlateAreaDialogTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // The message box is a shared instance, so it is dropped here and in TearDown to keep one
        // test's notice from being read by the next.
        FancyMessageBox::destroyInstance();
        ASSERT_TRUE(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("capture.png"));
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(QColor(70, 70, 70));
        ASSERT_TRUE(image.save(m_picture));
        m_dialog = std::make_unique<CLPRPlateAreaSetDialog>();
        m_dialog->setDeviceChannel(4, 1);
        // No record is passed, just the picture's path, so the area values come from the read that
        // a test serves.
        m_dialog->setAreaConfig(nullptr, m_picture);
    }

    void TearDown() override
    {
        // An answer may still be under way when a test ends, so it is waited for while the dialog
        // is still alive.
        CExportRecorder::WaitServed();
        m_dialog.reset();
        FancyMessageBox::destroyInstance();
        OperationsTest::TearDown();
    }

    // A device record: every byte outside the area patterned, the area's fields set.
    static QByteArray deviceRecord()
    {
        QByteArray base(int(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO)), '\0');
        // The factor 7 shares no divisor with 256, so the pattern repeats only after 256 bytes (3,
        // 10, 17 and so on, wrapping past 255). A zeroed or shifted byte therefore shows up in the
        // comparison.
        for (int i = 0; i < base.size(); ++i)
            base[i] = char(i * 7 + 3);
        RecordBuilder b(base);
        // The masks hold one bit per list item: 0x06 checks plate types 1 and 2, 0x11 colours 0
        // and 4, 0x02 size 1. The four values from 16 are the in-line's two points, with just the
        // second y set. The four from 32 are the area's left, top, width and height in 1/8192 of
        // the picture, so 2048 * 640 / 8192 gives x 160.
        b.i32(kAreaAt + 0, 3) // city slot 3: D
            .i32(kAreaAt + 4, 5) // 安徽省
            .byte(kAreaAt + 8, 0x06)
            .byte(kAreaAt + 9, 0x11)
            .byte(kAreaAt + 10, 0x02)
            .i32(kAreaAt + 12, (1 << 0) | (1 << 23))
            .i32(kAreaAt + 16, 0)
            .i32(kAreaAt + 20, 0)
            .i32(kAreaAt + 24, 0)
            .i32(kAreaAt + 28, 4096)
            .i32(kAreaAt + 32, 2048)
            .i32(kAreaAt + 36, 2048)
            .i32(kAreaAt + 40, 4096)
            .i32(kAreaAt + 44, 4096)
            .i32(kAreaAt + 144, 200)
            .i32(kAreaAt + 148, 60);
        return b.bytes();
    }

    // Shows the dialog; the read is served with the record and result.
    void openWith(const QByteArray &record, int result = 1)
    {
        // The answer has to be lined up before show(), because show() sends the read at once.
        CExportRecorder::Serve(
            "Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_PLATE_AREA, toVector(record), result);
        m_dialog->show();
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
    }

    // OK, with the write answered with the result.
    void pressOk(int result)
    {
        // A write brings no record back, so the served bytes are empty and the result alone
        // decides what the dialog does.
        CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_PLATE_AREA, {}, result);
        m_dialog->onOK();
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
    }

    // Copies the dialog's whole buffer in record layout, so its offsets can be compared with those
    // of deviceRecord().
    QByteArray sent() const
    {
        return QByteArray(
            reinterpret_cast<const char *>(&m_dialog->buffer()), int(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO)));
    }
    // The count grows until ClearCalls, so a test that writes several times must clear the calls
    // or check after the first.
    static size_t writes() { return CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfigByFunction").size(); }
    static QString toast() { return FancyMessageBox::instance()->text(); }

    // Declared before m_dialog and so destroyed after it: the picture file outlasts the dialog
    // that loads it.
    QTemporaryDir m_dir;
    QString m_picture;
    std::unique_ptr<CLPRPlateAreaSetDialog> m_dialog;
};

TEST_F(PlateAreaDialogTest, TheProvinceListsItsCitiesByLetterAndTheCityGivesThePrefix)
{
    QComboBox *province = m_dialog->provinceCombo();
    QComboBox *city = m_dialog->cityCombo();
    ASSERT_EQ(province->count(), 31);
    EXPECT_EQ(province->itemText(0), QStringLiteral("北京市_京"));
    EXPECT_EQ(m_dialog->prefixLabel()->text(), QStringLiteral("京A"));

    province->setCurrentIndex(2);
    const QStringList shanghai
        = { QStringLiteral("上海市_A"), QStringLiteral("上海市_B"), QStringLiteral("远郊区县, 不准进外环_C"),
              QStringLiteral("上海市_D"), QStringLiteral("崇明、长兴、横沙三岛, 不准上陆地_S") };
    ASSERT_EQ(city->count(), shanghai.size());
    for (int i = 0; i < city->count(); ++i)
        EXPECT_EQ(city->itemText(i), shanghai.at(i));
    city->setCurrentIndex(4);
    EXPECT_EQ(m_dialog->prefixLabel()->text(), QStringLiteral("沪S"));
    EXPECT_EQ(city->currentData().toInt(), 16);

    // The table: 42 rows, the special rows one entry each, 369 cities.
    int cities = 0;
    // The sum runs over all 42 table rows, though the combo box offers just 31 of them.
    for (int r = 0; r < PlateProvinceTable::kRows; ++r)
        cities += m_dialog->province(r).cityCount;
    EXPECT_EQ(cities, 369);
    EXPECT_STREQ(m_dialog->province(41).cities[0].name, "大使馆");
    EXPECT_STREQ(m_dialog->province(14).cities[0].name, "拉萨市");
    // The comparison is exact, so the blank at the end of the table's text counts.
    EXPECT_STREQ(m_dialog->province(11).cities[12].name, "黑河地区行 ");
    // Beijing has no D: its B is slot 1, its E slot 4.
    EXPECT_EQ(m_dialog->province(0).cities[3].index, 4);
}

TEST_F(PlateAreaDialogTest, AReadFillsTheWidgetsFromTheAreaRecordAndTheEditorFromThePicture)
{
    openWith(deviceRecord());
    EXPECT_EQ(toast(), QStringLiteral("Get Area Set Config Success"));
    EXPECT_EQ(m_dialog->maxWidthEdit()->text(), QStringLiteral("200"));
    EXPECT_EQ(m_dialog->minWidthEdit()->text(), QStringLiteral("60"));
    EXPECT_EQ(m_dialog->provinceCombo()->currentData().toInt(), 5);
    EXPECT_EQ(m_dialog->cityCombo()->currentData().toInt(), 3);
    EXPECT_EQ(m_dialog->prefixLabel()->text(), QStringLiteral("皖D"));
    EXPECT_TRUE(isChecked(m_dialog->plateTypeCombo(), 1));
    EXPECT_TRUE(isChecked(m_dialog->plateTypeCombo(), 2));
    EXPECT_FALSE(isChecked(m_dialog->plateTypeCombo(), 0));
    EXPECT_TRUE(isChecked(m_dialog->brandCombo(), 0));
    EXPECT_TRUE(isChecked(m_dialog->brandCombo(), 23));
    EXPECT_TRUE(isChecked(m_dialog->sizeCombo(), 1));
    EXPECT_TRUE(isChecked(m_dialog->colourCombo(), 0));
    EXPECT_TRUE(isChecked(m_dialog->colourCombo(), 4));
    EXPECT_FALSE(isChecked(m_dialog->colourCombo(), 1));
    // The in-line is laid across the area at the stored second y.
    CLabelPlateArea *label = m_dialog->pictureLabel();
    EXPECT_EQ(label->size(), QSize(640, 360));
    EXPECT_EQ(label->areaTopLeft(), QPoint(160, 90));
    EXPECT_EQ(label->inLineFirst(), QPoint(160, 180));
    EXPECT_EQ(label->inLineSecond(), QPoint(480, 180));
    // A plate width is in picture pixels and the label shows the picture at half size: 200 * 640 /
    // 1280 = 100. The height 33 is a third of that, rounded down.
    EXPECT_EQ(label->maxBoxSize(), QSize(100, 33));

    // A province or slot the lists cannot show keeps the current item.
    m_dialog->hide();
    // The dialog was hidden because openWith needs a fresh show() to send another read. Neither
    // province 35 nor slot 20 has an item to select, so 5 and 3 from the first read must remain.
    openWith(RecordBuilder(deviceRecord()).i32(kAreaAt + 4, 35).i32(kAreaAt + 0, 20).bytes());
    EXPECT_EQ(m_dialog->provinceCombo()->currentData().toInt(), 5);
    EXPECT_EQ(m_dialog->cityCombo()->currentData().toInt(), 3);

    // A failed read changes nothing.
    m_dialog->hide();
    // The record served with the failure carries 222, so a dialog that ignored the result and took
    // the record would no longer show 200.
    openWith(RecordBuilder(deviceRecord()).i32(kAreaAt + 144, 222).bytes(), 0);
    EXPECT_EQ(toast(), QStringLiteral("Get Area Set Config Failed"));
    EXPECT_EQ(m_dialog->maxWidthEdit()->text(), QStringLiteral("200"));
}

TEST_F(PlateAreaDialogTest, OkWritesTheAreaRecordAloneAndClosesOnlyOnSuccess)
{
    const QByteArray device = deviceRecord();
    openWith(device);
    m_dialog->provinceCombo()->setCurrentIndex(2);
    m_dialog->cityCombo()->setCurrentIndex(4);
    // Every item is set one way or the other, so bits 1 and 2 from the read are cleared and the
    // mask becomes 1 << 7 = 0x80. The brand loop clears bits 0 and 23 in the same way.
    for (int i = 0; i < m_dialog->plateTypeCombo()->count(); ++i)
        m_dialog->plateTypeCombo()->setItemChecked(i, i == 7); // Plate Individuality
    for (int i = 0; i < m_dialog->brandCombo()->count(); ++i)
        m_dialog->brandCombo()->setItemChecked(i, i == 1 || i == 22); // Toyota, BYD
    m_dialog->maxWidthEdit()->setText(QStringLiteral("250"));
    // 249 against 250 is the smallest gap that still passes the width check.
    m_dialog->minWidthEdit()->setText(QStringLiteral("249"));

    pressOk(0);
    ASSERT_EQ(writes(), 1u);
    EXPECT_EQ(
        CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfigByFunction").front().args.at(2), TESRA_FUNC_PLATE_AREA);
    EXPECT_EQ(toast(), QStringLiteral("Set Area Set Config Failed"));
    EXPECT_TRUE(m_dialog->isVisible());

    pressOk(1);
    EXPECT_EQ(toast(), QStringLiteral("Set Area Set Config Success"));
    EXPECT_FALSE(m_dialog->isVisible());
    const PLATE_CHECK_ALARM_CONFIG_INFO &out = m_dialog->buffer();
    EXPECT_EQ(out.Area.Province, 2);
    EXPECT_EQ(out.Area.City, 16);
    EXPECT_EQ(out.Area.PlateTypeMask, 0x80);
    EXPECT_EQ(out.Area.VehicleBrandMask, (1 << 1) | (1 << 22));
    EXPECT_EQ(out.Area.MaxPlateWidth, 250);
    EXPECT_EQ(out.Area.MinPlateWidth, 249);
    // Nothing was dragged, so the area must survive the trip through label pixels: 160 * 8192 /
    // 640 = 2048, and the height 180 * 8192 / 360 = 4096.
    EXPECT_EQ(out.Area.Area[0], 2048);
    EXPECT_EQ(out.Area.Area[3], 4096);
    // Compares what is sent with what was read, byte by byte. The patterned bytes before 24 and
    // from 180 on must come back as they were.
    for (int offset : changedOffsets(device, sent()))
        EXPECT_TRUE(offset >= kAreaAt && offset < kAreaAt + 156) << offset;
}

TEST_F(PlateAreaDialogTest, WidthsOutsideTheRangeOrNotApartAreRefused)
{
    struct Case
    {
        const char *maximum;
        const char *minimum;
        bool written;
    };
    // Equal widths are refused even when each is in range (250/250, 50/50), a minimum of 49 is too
    // small, and an empty edit is no width at all.
    const Case cases[] = {
        { "250", "249", true },
        { "250", "250", false },
        { "160", "49", false },
        { "", "100", false },
        { "160", "", false },
        { "50", "50", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.maximum) + "/" + c.minimum);
        // Calls and notice are both cleared for each case, so an earlier write or error text
        // cannot satisfy the checks below.
        CExportRecorder::ClearCalls();
        FancyMessageBox::destroyInstance();
        m_dialog->maxWidthEdit()->setText(QLatin1String(c.maximum));
        m_dialog->minWidthEdit()->setText(QLatin1String(c.minimum));
        m_dialog->onOK();
        EXPECT_EQ(writes(), c.written ? 1u : 0u);
        if (!c.written)
            EXPECT_EQ(toast(), QStringLiteral("MaxWidth or MinWidth error."));
    }
}

TEST_F(PlateAreaDialogTest, AWriteBeforeAnyReadIsZeroOutsideTheDialogsFields)
{
    m_dialog->onOK();
    ASSERT_EQ(writes(), 1u);
    // Zeroed throughout: with no read, the first province, the first city and empty masks all
    // store 0. The two widths are the dialog's defaults.
    PLATE_CHECK_ALARM_CONFIG_INFO expected {};
    expected.Area.MaxPlateWidth = 160;
    expected.Area.MinPlateWidth = 100;
    EXPECT_EQ(sent(), QByteArray(reinterpret_cast<const char *>(&expected), int(sizeof expected)));
}

TEST_F(PlateAreaDialogTest, TheArmyPlatesAreOfferedDisabledAndTheHiddenWidgetsStayHidden)
{
    // The enabled state belongs to the model's items and the combo box has no getter for it, hence
    // the cast.
    auto *model = qobject_cast<QStandardItemModel *>(m_dialog->plateTypeCombo()->model());
    ASSERT_NE(model, nullptr);
    // Items 0 to 7 use up the eight bits of the one-byte PlateTypeMask, so the two disabled items
    // at 8 and 9 have no bit in it.
    ASSERT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->item(7)->text(), QStringLiteral("Plate Individuality"));
    EXPECT_TRUE(model->item(7)->isEnabled());
    EXPECT_FALSE(model->item(8)->isEnabled());
    EXPECT_FALSE(model->item(9)->isEnabled());
    EXPECT_EQ(m_dialog->brandCombo()->count(), 24);
    // isVisible() is false for any child of an unshown window, so the dialog must be on screen for
    // the three checks below to prove anything.
    m_dialog->show();
    CExportRecorder::WaitServed();
    EXPECT_FALSE(m_dialog->findChild<QWidget *>(QStringLiteral("checkBoxEnable"))->isVisible());
    EXPECT_FALSE(m_dialog->findChild<QWidget *>(QStringLiteral("comboBoxPlateColorType"))->isVisible());
    EXPECT_FALSE(m_dialog->findChild<QWidget *>(QStringLiteral("toolButtonApply"))->isVisible());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Plate Area and Config"));
    // The width edits drive the editor's boxes as they change.
    m_dialog->maxWidthEdit()->setText(QStringLiteral("200"));
    EXPECT_EQ(m_dialog->pictureLabel()->maxBoxSize(), QSize(100, 33));
}

} // namespace
