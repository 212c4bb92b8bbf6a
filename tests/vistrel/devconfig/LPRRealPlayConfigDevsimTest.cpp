// The plate camera page beside its live window against the real library and
// a simulated plate camera: the library exchanges none of the page's quick
// settings with the device, so every one of them ends in its failed answer
// (and the lists stay as they were); "Set Area" captures the camera's picture
// and opens the area dialog on it.
#include "ConfigDevsimSupport.h"
#include "core/CRootRegistry.h"
#include "devconfig/plate/CLPRPlateAreaSetDialog.h"
#include "devconfig/plate/CLPRRealPlayConfigWidget.h"
#include "devconfig/plate/CLabelPlateArea.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using LPRRealPlayConfigDevsimTest = ConfigDevsimTest;

constexpr int kChannel = 1;
constexpr int kWindow = 3;

// The result of the last answer a spy caught, or 1 when none came.
int lastResult(const QSignalSpy &spy)
{
    return spy.isEmpty() ? 1 : spy.last().at(3).toInt();
}

TEST_F(LPRRealPlayConfigDevsimTest, EveryQuickSettingEndsFailedAndSetAreaOpensTheCapturedPicture)
{
    QJsonObject camera { { "role", "plateCamera" }, { "analogChannels", 2 } };
    camera.insert("users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } });
    startDevices(QJsonArray { camera });
    ASSERT_FALSE(HasFatalFailure());

    QSignalSpy lightRead(facade, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRLightControl);
    QSignalSpy modeRead(facade, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRRecognizeMode);
    QSignalSpy lightSet(facade, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLightControl);
    QSignalSpy modeSet(facade, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRRecognizeMode);
    QSignalSpy ledSet(facade, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRLedShowConfig);
    QSignalSpy gateSet(facade, &CGlobalLogic::updateSetDeviceConfigByFunction_LPROpenGateConfig);
    QSignalSpy lists(facade, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig);

    // The page host's root: the live window plays the channel, the page follows it.
    std::unique_ptr<QWidget> host(CRootRegistry::create(
        QStringLiteral("CLPRRealPlayConfigWidget"), nullptr, RootBinding { id, kChannel, kWindow }));
    ASSERT_TRUE(host);
    host->resize(1000, 560);
    host->show();
    auto *page = host->findChild<CLPRRealPlayConfigWidget *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->wndNo(), kWindow);
    EXPECT_EQ(page->device(), id);
    EXPECT_EQ(page->channel(), kChannel);
    EXPECT_EQ(page->deviceBox()->title(), QStringLiteral("Rec0"));
    EXPECT_TRUE(PumpEvents(
        [&] {
            int state = 0;
            return facade->getPlayStatus(kWindow, &state) == 1 && state == 1;
        },
        std::chrono::seconds(20)))
        << "the live window plays the channel";
    auto *video = host->findChild<CVideoWnd *>();
    ASSERT_NE(video, nullptr);
    // The operator sees the camera's picture before asking for the plate area.
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(video->wndAt(0)); }, std::chrono::seconds(20)))
        << "no picture in the live window";

    // Codes 0 and 4: failed reads leave the lists as they were and write nothing.
    ASSERT_TRUE(PumpEvents([&] { return !lightRead.isEmpty() && !modeRead.isEmpty(); }));
    EXPECT_LE(lastResult(lightRead), 0);
    EXPECT_LE(lastResult(modeRead), 0);
    EXPECT_EQ(page->lightModeCombo()->currentText(), QStringLiteral("Close"));
    EXPECT_EQ(page->recognizeModeCombo()->currentText(), QStringLiteral("Video"));
    EXPECT_TRUE(lightSet.isEmpty());

    page->lightModeCombo()->setCurrentIndex(1);
    page->recognizeModeCombo()->setCurrentIndex(2);
    ASSERT_TRUE(PumpEvents([&] { return !lightSet.isEmpty() && !modeSet.isEmpty(); }));
    EXPECT_LE(lastResult(lightSet), 0);
    EXPECT_LE(lastResult(modeSet), 0);

    page->dataEdit()->setText(QStringLiteral("12"));
    page->saveButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !ledSet.isEmpty(); }));
    EXPECT_LE(lastResult(ledSet), 0);
    EXPECT_TRUE(PumpEvents([&] {
        return FancyMessageBox::instance()->text() == QStringLiteral("Set Led Show Config Failed");
    })) << FancyMessageBox::instance()->text().toStdString();
    page->openGateButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !gateSet.isEmpty(); }));
    EXPECT_LE(lastResult(gateSet), 0);
    EXPECT_TRUE(PumpEvents([&] {
        return FancyMessageBox::instance()->text() == QStringLiteral("Open Gate Config Failed");
    })) << FancyMessageBox::instance()->text().toStdString();
    page->recognizeButton()->click(); // no answer signal: only that nothing breaks

    // Code 7 (list import) is not carried out either, so it is not reported done.
    const QByteArray list = QDir(QDir::tempPath()).filePath(QStringLiteral("WhiteList.csv")).toLocal8Bit();
    facade->getDeviceConfigByFunction(id, 0, 7, nullptr, 4, 0, list.constData());
    ASSERT_TRUE(PumpEvents([&] { return !lists.isEmpty(); }));
    EXPECT_EQ(lists.last().at(1).toInt(), 4) << "the sub-code rides in the channel's place";
    EXPECT_LE(lastResult(lists), 0);

    // "Set Area": the camera's picture opens in the area dialog, which reads the channel's area.
    QString shown;
    bool loaded = false;
    QElapsedTimer sinceOpen;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CLPRPlateAreaSetDialog *dialog = page->plateAreaDialog();
        if (!dialog || !dialog->isVisible())
            return;
        if (!sinceOpen.isValid())
            sinceOpen.start();
        if (dialog->pictureLabel()->hasPicture() || sinceOpen.elapsed() > 15000) {
            shown = dialog->picturePath();
            loaded = dialog->pictureLabel()->hasPicture();
            dialog->close();
            watch.stop();
        }
    });
    watch.start();
    page->setAreaButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !shown.isEmpty(); }, std::chrono::seconds(40)))
        << FancyMessageBox::instance()->text().toStdString();
    EXPECT_TRUE(loaded) << FancyMessageBox::instance()->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(shown)) << shown.toStdString();
    EXPECT_FALSE(QImage(shown).isNull());
}

} // namespace
