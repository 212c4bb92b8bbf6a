// The camera parameters and PTZ pages against the real library and the
// simulator: the camera page shows the simulator's factory record, a DNC
// change reaches the device with nothing else changed, the debug row's Send
// and Save reach it as commands 96 and 115, and choosing channel "2" on the
// PTZ page binds channel index 1 and reads its record.
#include "ConfigDevsimSupport.h"
#include "SimCameraRecords.h"
#include "devconfig/analysis/CCameraParamConfig.h"
#include "devconfig/analysis/CPTZConfig.h"
#include "devconfig/analysis/CameraPtzLayout.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "setvane_records.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// The device's debug commands under which the library sends the two texts.
constexpr int kDeviceDebugSend = 96;
constexpr int kDeviceDebugSave = 115;

class CameraPtzDevsimTest : public ConfigDevsimTest
{
protected:
    // Shows a page by function id on the bound channel and waits for its record.
    template <typename Page> Page *openPage(int functionId)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        auto *page = qobject_cast<Page *>(window->pageOf(functionId));
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        window->onFunctionSelected(functionId);
        EXPECT_TRUE(PumpEvents([&] { return answered(updates, Page::kConfigId) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
        return page;
    }
    template <typename Page> QToolButton *button(Page *page, const QString &text) const
    {
        for (QToolButton *b : page->template findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Clicks the button and waits for the toast it brings.
    QString clickForToast(QToolButton *b)
    {
        FancyMessageBox::instance()->clear();
        b->click();
        EXPECT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no result";
        return FancyMessageBox::instance()->text();
    }
};

TEST_F(CameraPtzDevsimTest, CameraPageShowsAndSavesTheDevicesRecord)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(QJsonObject { { "deviceType", 2 } }) }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    auto *page = openPage<CCameraParamConfig>(20);
    ASSERT_NE(page, nullptr);
    const QByteArray received(page->configBuffer(), page->configLength());
    EXPECT_EQ(received, simrecords::CameraParam::Build());

    auto *mode = page->findChild<QComboBox *>(QStringLiteral("comboBoxExposureMode"));
    ASSERT_EQ(mode->count(), 5);
    EXPECT_TRUE(mode->itemText(1).endsWith(QStringLiteral("1/25")));
    EXPECT_TRUE(mode->itemText(4).endsWith(QStringLiteral("1/1000")));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEditExposureMin"))->text(), QStringLiteral("0.100"));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEditExposureMax"))->text(), QStringLiteral("40.000"));
    auto *dnc = page->findChild<QSlider *>(QStringLiteral("horizontalSliderDncThreshold"));
    EXPECT_EQ(dnc->value(), 20);

    dnc->setValue(35);
    EXPECT_EQ(clickForToast(button(page, page->tr("Apply"))), QStringLiteral("Camera Save Config Success"));
    const QByteArray kept = stored(SETVANE_CMD_CAMERA_PARAM, 1);
    ASSERT_EQ(kept.size(), CCameraParamConfig::kLength);
    QByteArray expected = received;
    setRecordI32(expected.data(), camera_layout::basic(1, camera_layout::kDncThreshold), 35);
    EXPECT_EQ(kept, expected) << "only the DNC threshold changed";

    // The debug row of a type-2 device.
    auto *text = page->findChild<QLineEdit *>(QStringLiteral("lineEditBugInformation"));
    ASSERT_TRUE(text->isVisible());
    text->setText(QStringLiteral("shutter 1/60"));
    EXPECT_EQ(clickForToast(button(page, page->tr("Send"))), QStringLiteral("Send Success"));
    EXPECT_EQ(stored(kDeviceDebugSend, -1), QByteArray("shutter 1/60"));
    EXPECT_EQ(clickForToast(button(page, page->tr("Save"))), QStringLiteral("Save Success"));
    EXPECT_EQ(stored(kDeviceDebugSave, -1), QByteArray("debugsave", 10));
}

TEST_F(CameraPtzDevsimTest, PtzChannelChoiceRebindsAndReads)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 0));
    auto *page = openPage<CPTZConfig>(19);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QByteArray(page->configBuffer(), page->configLength()), simrecords::PtzConfig::Build());
    auto *protocol = page->findChild<QComboBox *>(QStringLiteral("comboBoxProtocol"));
    EXPECT_EQ(protocol->currentText(), QStringLiteral("TLINK-A"));
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("comboBoxBaudRate"))->currentText(), QStringLiteral("9600"));

    auto *channels = page->findChild<QComboBox *>(QStringLiteral("comboBoxChannel"));
    ASSERT_EQ(channels->count(), 5);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    channels->setCurrentIndex(channels->findText(QStringLiteral("2")));
    EXPECT_EQ(g_configChannel, 1);
    ASSERT_TRUE(PumpEvents(
        [&] {
            for (const QList<QVariant> &u : updates) {
                if (u.at(0).toInt() == CPTZConfig::kConfigId && u.at(2).toInt() == 1)
                    return page->isEnabled();
            }
            return false;
        },
        15s))
        << "channel 1's record did not arrive";
    EXPECT_EQ(channels->currentText(), QStringLiteral("2"));

    protocol->setCurrentIndex(2);
    EXPECT_EQ(clickForToast(button(page, page->tr("Apply"))), QStringLiteral("PTZ Save Config Success"));
    const QByteArray kept = stored(SETVANE_CMD_PTZ_CONFIG, 1);
    ASSERT_EQ(kept.size(), CPTZConfig::kLength);
    EXPECT_EQ(kept.mid(ptz_layout::kLines + ptz_layout::kLineSize, 8), QByteArray("TLINK-C\0", 8));
}

} // namespace
