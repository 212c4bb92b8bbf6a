// The camera masking and video loss pages against the real library and the
// simulator (4 analog and 4 digital channels, 2 alarm outputs): the device's
// factory record shows its counts and voices, a sensitivity change reaches
// the device with the window's toast, and a save without edits leaves the
// device's record as it was.
#include "ConfigDevsimSupport.h"
#include "devconfig/alarm/CVDBlindDetect.h"
#include "devconfig/alarm/CVDVideoLoss.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

class BlindVideoLossDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            startDevices(QJsonArray { recorder(QJsonObject { { "digitalChannels", 4 }, { "alarmOutputs", 2 } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    }

    void TearDown() override
    {
        blind.reset();
        loss.reset();
        ConfigDevsimTest::TearDown();
    }

    // Shows a page as the video-detect window shows its tab: the page asks
    // the configuration window for its record and fills from the answer.
    template <typename Page> void showAndRead(Page *page)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        page->resize(1000, 800);
        page->show();
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, Page::kConfigId) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
    }
    void applyAndWait(CConfigPageBase *page)
    {
        FancyMessageBox::instance()->clear();
        page->onSaveConfig();
        ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s))
            << "no save result";
    }
    std::unique_ptr<CVDBlindDetect> blind;
    std::unique_ptr<CVDVideoLoss> loss;
};

TEST_F(BlindVideoLossDevsimTest, HighestSensitivityReachesTheDevice)
{
    blind = std::make_unique<CVDBlindDetect>();
    showAndRead(blind.get());
    auto *channels = blind->findChild<QComboBox *>(QStringLiteral("comboBoxCho"));
    EXPECT_EQ(channels->count(), 9) << "8 channels and ALL";
    EXPECT_EQ(channels->currentIndex(), 1);
    EXPECT_EQ(blind->findChild<CCheckGroupWidget *>(QStringLiteral("alarmOutFrame"))->buttonCount(), 2);
    auto *voices = blind->findChild<QComboBox *>(QStringLiteral("comboBoxSoundPlayType"));
    ASSERT_EQ(voices->count(), 3);
    EXPECT_EQ(voices->itemData(1).toInt(), 550);
    EXPECT_EQ(voices->itemData(2).toInt(), -2);

    const QByteArray before(blind->configBuffer(), CVDBlindDetect::kLength);
    auto *sensitivity = blind->findChild<QComboBox *>(QStringLiteral("comboBoxSensitivity"));
    sensitivity->setCurrentText(QStringLiteral("Highest"));
    applyAndWait(blind.get());
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Camera Masking Save Config Success"));

    const QByteArray kept = stored(SETVANE_CMD_SHELTER_ALARM, 1);
    ASSERT_EQ(kept.size(), CVDBlindDetect::kLength);
    int32_t level = 0;
    std::memcpy(&level, kept.constData() + 0x18, 4);
    EXPECT_EQ(level, 6);
    // Besides the level nothing changes.
    for (int offset = 0; offset < kept.size(); ++offset) {
        if (kept[offset] != before[offset])
            EXPECT_TRUE(offset >= 0x18 && offset < 0x1C) << offset;
    }
}

TEST_F(BlindVideoLossDevsimTest, VideoLossSavesTheDevicesRecordUnchanged)
{
    loss = std::make_unique<CVDVideoLoss>();
    showAndRead(loss.get());
    const QByteArray before(loss->configBuffer(), CVDVideoLoss::kLength);
    applyAndWait(loss.get());
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Video Loss Detect Save Config Success"));
    // Byte for byte.
    EXPECT_EQ(stored(SETVANE_CMD_VIDEO_LOSS_ALARM, 1), before);
}

} // namespace
