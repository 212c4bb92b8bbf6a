// The abnormality and parking-lot pages against the real library and the
// simulator: an abnormality edit reaches the device and is read back, and
// the parking districts are drawn on a picture the device captured, saved
// through the device's one parking record and land in the bound channel's
// entry.
#include "ConfigDevsimSupport.h"
#include "SimAlarmRecords.h"
#include "devconfig/smart/CCarParkingConfig.h"
#include "devconfig/smart/CCoverArea.h"
#include "devconfig/smart/CDistrictSetDisplay.h"
#include "devconfig/smart/CExceptionHandling.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The offsets at which two records of one size differ.
std::vector<int> smartChangedOffsets(const QByteArray &before, const QByteArray &after)
{
    std::vector<int> offsets;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

class SmartPagesDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
        ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    }

    // Shows the window's page of a function and waits for its record.
    void open(int function, int cmd)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onReturnMainPanel();
        window->onFunctionSelected(function);
        QWidget *page = window->pageOf(function);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, cmd) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
    }
    void clickAndWaitForResult(QAbstractButton *button)
    {
        FancyMessageBox::instance()->clear();
        button->click();
        ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s))
            << "no save result";
    }
    // What the device keeps of a device-wide record.
    QByteArray storedRecord(int command)
    {
        const QByteArray all = stored(command, -1);
        return all.isEmpty() ? stored(command, 0) : all;
    }
};

TEST_F(SmartPagesDevsimTest, AnAbnormalityEditReachesTheDeviceAndComesBack)
{
    auto *page = qobject_cast<CExceptionHandling *>(window->pageOf(22));
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(22, CExceptionHandling::kConfigId));
    auto *events = page->findChild<QComboBox *>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    ASSERT_EQ(events->count(), 5);
    const QByteArray before(page->configBuffer(), CExceptionHandling::kLength);

    events->setCurrentIndex(events->findData(CExceptionHandling::StorageLack));
    auto *limit = page->findChild<QLineEdit *>(QStringLiteral("lineEditLowerLimit"));
    EXPECT_EQ(limit->text(), "10");
    limit->setText(QStringLiteral("25"));
    ASSERT_NO_FATAL_FAILURE(clickAndWaitForResult(page->applyButton()));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Exception Save Config Success"));

    const QByteArray kept = storedRecord(SETVANE_CMD_ABNORMAL_ALARM);
    ASSERT_EQ(kept.size(), CExceptionHandling::kLength);
    const std::vector<int> changed = smartChangedOffsets(before, kept);
    ASSERT_FALSE(changed.empty());
    for (int offset : changed)
        EXPECT_TRUE(offset >= 0x1430 && offset < 0x1434) << offset;

    // Read again: the page shows the device's value.
    ASSERT_NO_FATAL_FAILURE(open(22, CExceptionHandling::kConfigId));
    events->setCurrentIndex(events->findData(CExceptionHandling::StorageLack));
    EXPECT_EQ(limit->text(), "25");
}

TEST_F(SmartPagesDevsimTest, ParkingDistrictsAreDrawnOnACapturedPicture)
{
    auto *page = qobject_cast<CCarParkingConfig *>(window->pageOf(26));
    ASSERT_NE(page, nullptr);
    CDistrictSetDisplay *dialog = page->districtDialog();
    int runs = 0;
    bool pictured = false;
    page->setDialogRunner([&](QDialog *) {
        ++runs;
        pictured = !dialog->pictureLabel()->pixmap().isNull();
        // Two districts: the left and the right half of the top.
        dialog->countCombo()->setCurrentIndex(1);
        const QRect area = dialog->getVideoArea();
        dialog->districtArea(0)->setGeometry(area.x(), area.y(), area.width() / 2, area.height() / 2);
        dialog->districtArea(1)->setGeometry(
            area.x() + area.width() / 2, area.y(), area.width() / 2, area.height() / 2);
        dialog->onOK();
    });
    ASSERT_NO_FATAL_FAILURE(open(26, CCarParkingConfig::kConfigId));
    EXPECT_EQ(dialog->countCombo()->currentIndex(), 0) << "the device's one district";
    const QByteArray before(page->configBuffer(), CCarParkingConfig::kLength);

    // Switched off, the device's factory entry greys the drawing button.
    EXPECT_FALSE(page->setButton()->isEnabled());
    page->findChild<QCheckBox *>(QStringLiteral("checkBoxEnable"))->setChecked(true);
    page->setButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return runs > 0; }, 30s)) << "no picture came";
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pictured);
    EXPECT_FALSE(dialog->picturePath().isEmpty());

    ASSERT_NO_FATAL_FAILURE(clickAndWaitForResult(page->applyButton()));
    const QByteArray kept = storedRecord(simalarm::kParkingCommand);
    ASSERT_EQ(kept.size(), CCarParkingConfig::kLength);
    for (int offset : smartChangedOffsets(before, kept))
        EXPECT_TRUE(offset >= 144 && offset < 288) << offset;
    Tesra_ParkingDetectEntry entry {};
    std::memcpy(&entry, kept.constData() + 144, sizeof entry);
    EXPECT_EQ(entry.Enable, 1);
    EXPECT_EQ(entry.Param.DistrictCount, 2);
    EXPECT_EQ(entry.Param.Districts[0].X, 0);
    EXPECT_EQ(entry.Param.Districts[0].Width, 4096);
    EXPECT_EQ(entry.Param.Districts[1].X, 4096);
    EXPECT_EQ(entry.Param.Districts[1].Height, 4096);
}

} // namespace
