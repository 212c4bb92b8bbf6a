// The plate detection tab against the real library and the simulator: the
// smart-alert page (function 29) reads the channel's plate record, the plate
// dialog opens on a picture the device captured, a dragged area and new
// widths reach the device, and nothing outside the plate parameters moves.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/smart/CIntelligentAlarmConfig.h"
#include "devconfig/smart/CLPRConfig.h"
#include "devconfig/smart/CLPRDetectConfig.h"
#include "setvane_records.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// A move carries no button of its own but reports the left one as held, which is what makes it a
// drag, and a release reports none held. sendEvent returns after the widget has handled the event.
void mouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    const QPointF at(pos);
    QMouseEvent event(type, at, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class PlateDetectDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        // The ability is declared for the simulated recorder so that the smart-alert page offers
        // the plate tab, the one tab the test expects.
        const QJsonObject abilities { { "OtherFunction", QJsonObject { { "SupportPlateDetect", true } } } };
        // An ASSERT inside a helper leaves just that helper, so the wrapper is needed to stop
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder({ { "abilities", abilities } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    }
};

TEST_F(PlateDetectDevsimTest, AreaDraggedOnACapturedPictureReachesTheDevice)
{
    // Created before the page is opened, so the record's answer cannot slip past it.
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onReturnMainPanel();
    window->onFunctionSelected(29);
    auto *container = qobject_cast<CIntelligentAlarmConfig *>(window->pageOf(29));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->tabs()->count(), 1);
    ASSERT_EQ(container->tabs()->tabText(0), "Plate Detect");
    CLPRDetectConfig *page = container->platePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, CLPRDetectConfig::kConfigId) && page->isEnabled(); }, 15s))
        << "the plate record did not arrive";
    // A deep copy taken before any edit; the later comparisons need it because the page's buffer
    // changes.
    const QByteArray before(page->configBuffer(), CLPRDetectConfig::kLength);
    CLPRConfig *dialog = page->plateDialog();
    EXPECT_EQ(dialog->maxWidthEdit()->text(), "160");
    EXPECT_EQ(dialog->minWidthEdit()->text(), "100");

    int runs = 0;
    bool pictured = false;
    QSize shown;
    // The runner opens the dialog itself and drives it to OK, so the test does not block on a
    // dialog waiting for a user.
    page->setDialogRunner([&](QWidget *) {
        ++runs;
        dialog->show();
        // Leaving early keeps pictured false, and the ASSERT after the wait then ends the test.
        if (!QTest::qWaitForWindowExposed(dialog))
            return;
        QLabel *label = dialog->pictureLabel();
        pictured = !label->pixmap().isNull();
        shown = label->size();
        // Press and release become opposite corners of the new area. In a label 540 wide, x 54 is
        // stored as 54 * 8192 / 540 = 819, and the width 270 as 4096.
        mouse(label, QEvent::MouseButtonPress, { 54, 30 });
        mouse(label, QEvent::MouseMove, { 324, 150 });
        mouse(label, QEvent::MouseButtonRelease, { 324, 150 });
        dialog->maxWidthEdit()->setText(QStringLiteral("200"));
        dialog->minWidthEdit()->setText(QStringLiteral("80"));
        dialog->okButton()->click();
    });
    page->lprInfoButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return runs > 0; }, 30s)) << "no picture came";
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(pictured);
    ASSERT_EQ(shown.width(), 540);

    // Emptied first, so that the next text to appear is the result of this save. OK closed the
    // dialog, but the record goes to the device with Apply.
    FancyMessageBox::instance()->clear();
    container->applyButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";

    const QByteArray kept = stored(SETVANE_CMD_PLATE_CHECK, 1);
    ASSERT_EQ(kept.size(), CLPRDetectConfig::kLength);
    const std::vector<int> changed = changedOffsets(before, kept);
    ASSERT_FALSE(changed.empty());
    for (int offset : changed)
        EXPECT_TRUE(offset >= 24 && offset < 180) << offset;
    PLATE_CHECK_ALARM_CONFIG_INFO record {};
    std::memcpy(&record, kept.constData(), sizeof record);
    EXPECT_EQ(record.Area.Area[0], 54 * 8192 / 540);
    // The height is taken from the label as it was shown, because it depends on the captured
    // picture's proportions.
    EXPECT_EQ(record.Area.Area[1], 30 * 8192 / shown.height());
    EXPECT_EQ(record.Area.Area[2], (324 - 54) * 8192 / 540);
    EXPECT_EQ(record.Area.Area[3], (150 - 30) * 8192 / shown.height());
    EXPECT_EQ(record.Area.MaxPlateWidth, 200);
    EXPECT_EQ(record.Area.MinPlateWidth, 80);
    // Channel 0 keeps the factory record.
    const QByteArray other = stored(SETVANE_CMD_PLATE_CHECK, 0);
    // An empty result means that nothing is stored for channel 0, which is accepted as unchanged
    // too.
    EXPECT_TRUE(other.isEmpty() || other.mid(24, 156) == before.mid(24, 156));
}

} // namespace
