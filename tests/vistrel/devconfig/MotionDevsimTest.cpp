// The motion detection page in the video-detect window against the real
// library and the simulator: the region button captures a picture of the
// channel through the window, the plain grid opens over it, and the region
// drawn there is stored by the device for that channel. Pictures the grid
// lets go of are deleted only when the window's own capture wrote them.
#include "ConfigDevsimSupport.h"
#include "devconfig/alarm/CAreaSelect.h"
#include "devconfig/alarm/CMotionDetectArea.h"
#include "devconfig/alarm/CVDMotionDetect.h"
#include "devconfig/alarm/CVideoDetectConfig.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FancyMessageBox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

void click(QWidget *w, QPoint pos)
{
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(), Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
}

class MotionDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
        ASSERT_TRUE(folder.isValid());
        captures = folder.filePath(QStringLiteral("captures"));
        ASSERT_TRUE(QDir().mkpath(captures));
        ASSERT_EQ(facade->setCapturePath(captures), 1);
        ASSERT_NO_FATAL_FAILURE(bind(id, 2));
    }

    // Opens "Video Detect" with the motion tab and waits for its record.
    CVDMotionDetect *openMotionPage()
    {
        EXPECT_NE(g_deviceAbility, nullptr);
        if (!g_deviceAbility)
            return nullptr;
        g_deviceAbility->Flags[13] = 1;
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(23);
        auto *container = qobject_cast<CVideoDetectConfig *>(window->pageOf(23));
        EXPECT_NE(container, nullptr);
        if (!container)
            return nullptr;
        CVDMotionDetect *page = container->motionPage();
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        EXPECT_TRUE(PumpEvents([&] { return answered(updates, CVDMotionDetect::kConfigId) && page->isEnabled(); }, 15s))
            << "the motion record did not arrive";
        return page;
    }

    // Presses the region button and waits for the dialog the picture opens.
    QString capture(CVDMotionDetect *page, QList<QWidget *> &opened)
    {
        const int before = int(opened.size());
        page->regionButton()->click();
        EXPECT_TRUE(PumpEvents([&] { return opened.size() > before; }, 20s)) << "no picture came";
        if (opened.size() <= before)
            return QString();
        return page->areaDialog()->grid()->picturePath();
    }

    QTemporaryDir folder;
    QString captures;
};

TEST_F(MotionDevsimTest, RegionDrawnOnACapturedPictureIsStoredForItsChannel)
{
    CVDMotionDetect *page = openMotionPage();
    ASSERT_NE(page, nullptr);
    QList<QWidget *> opened;
    page->setDialogRunner([&](QWidget *dialog) { opened << dialog; });

    // A picture the operator's own file: not the window's capture.
    const QString outside = folder.filePath(QStringLiteral("outside.bmp"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM");
    }
    page->areaDialog()->setPicture(outside);

    const QString first = capture(page, opened);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(opened.back(), page->areaDialog());
    EXPECT_TRUE(first.startsWith(captures)) << first.toStdString();
    EXPECT_FALSE(page->areaDialog()->grid()->picture().isNull()) << "the channel's picture loads";
    EXPECT_TRUE(QFile::exists(outside)) << "a file the window did not capture survives";

    CAreaSelect *dialog = page->areaDialog();
    dialog->show();
    ASSERT_EQ(dialog->rows(), 18);
    ASSERT_EQ(dialog->columns(), 22);
    CMotionGridBase *grid = dialog->grid();
    for (int r = 0; r < 18; ++r) {
        for (int c = 0; c < 22; ++c)
            grid->setCellValue(r, c, 0);
    }
    click(grid, grid->cellRect(0, 0).center());
    click(grid, grid->cellRect(3, 21).center());
    dialog->okButton()->click();

    FancyMessageBox::instance()->clear();
    page->onSaveConfig();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";
    const QByteArray kept = stored(SETVANE_CMD_MOTION_ALARM, 2);
    ASSERT_EQ(kept.size(), CVDMotionDetect::kLength);
    const auto &record = *reinterpret_cast<const MOTION_ALARM_CONFIG_INFO *>(kept.constData());
    EXPECT_EQ(record.Settings.Region[0], 1u);
    EXPECT_EQ(record.Settings.Region[3], 1u << 21);
    EXPECT_EQ(record.Settings.Region[1], 0u);
    const QByteArray other = stored(SETVANE_CMD_MOTION_ALARM, 1);
    if (other.size() == CVDMotionDetect::kLength) {
        const auto &first1 = *reinterpret_cast<const MOTION_ALARM_CONFIG_INFO *>(other.constData());
        EXPECT_NE(first1.Settings.Region[3], 1u << 21) << "another channel keeps its own";
    }

    // The next capture replaces the first, which was the window's own.
    const QString second = capture(page, opened);
    ASSERT_FALSE(second.isEmpty());
    if (second != first)
        EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(outside));
}

} // namespace
