// The human detection, vehicle-shape, blur-check and face detection pages
// against the real library and the simulator: each edit reaches the device
// and comes back; the vehicle-shape record travels as the device's named JSON,
// whose channel masks hold 32 channels; the face area is drawn over a
// picture the device captured.
#include "ConfigDevsimSupport.h"
#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CCarShapeDetect.h"
#include "devconfig/smart/CDVRHumanDetect.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"
#include "setvane_records.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The human detection record starts with 20 bytes, followed by one entry of this size per channel,
// counted from 0. Channel 1 therefore takes bytes 2596 to 5171.
constexpr int kEntrySize = 2576;
int entryAt(int channel)
{
    return 20 + kEntrySize * channel;
}

// Only the length both arrays share is compared, and a longer tail goes unnoticed. Callers check
// the size of the stored record first, or a cut record could pass as unchanged.
std::vector<int> changedOffsets(const QByteArray &before, const QByteArray &after)
{
    std::vector<int> offsets;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

// The vehicle-shape detection as the device keeps it by name.
QJsonObject carShapeJson()
{
    // One entry per channel of the device, 32 in all. Only index 3 has a preset, which the page
    // must show as channel 4, since it numbers channels from 1.
    QJsonArray ptz;
    for (int i = 0; i < 32; ++i)
        ptz.append(QJsonArray { i == 3 ? QJsonValue("Preset") : QJsonValue(), i == 3 ? 5 : 0 });
    // Seven days of six sections. A single section, the first of day 1, differs from the rest, so
    // a save that mixed up days or sections would show when the table is compared.
    QJsonArray week;
    for (int day = 0; day < 7; ++day) {
        QJsonArray row;
        for (int k = 0; k < 6; ++k)
            row.append(k == 0 && day == 1 ? "1 08:00:00-17:30:00" : "0 00:00:00-24:00:00");
        week.append(row);
    }
    const QJsonObject handler { { "AlarmInfo", "" }, { "AlarmOutEnable", true }, { "AlarmOutLatch", 20 },
        { "AlarmOutMask", "0x00000002" }, { "BeepEnable", true }, { "EventLatch", 1 }, { "FTPEnable", false },
        { "LogEnable", false }, { "MailEnable", false }, { "MatrixEnable", false }, { "MatrixMask", "0x00000000" },
        { "MessageEnable", false }, { "MsgtoNetEnable", false }, { "MultimediaMsgEnable", false },
        { "PtzEnable", true }, { "PtzLink", ptz }, { "RecordEnable", true }, { "RecordLatch", 0 },
        { "RecordMask", "0x00000001" }, { "ShortMsgEnable", false }, { "ShowInfo", false },
        { "ShowInfoMask", "0x00000000" }, { "SnapEnable", false }, { "SnapShotMask", "0x00000000" },
        { "TimeSection", week }, { "TipEnable", false }, { "TourEnable", true }, { "TourMask", "0x00000005" },
        { "VoiceEnable", false }, { "VoiceTipInterval", 0 }, { "VoiceType", 0 } };
    // The page shows level 5 as list index 4. The masks in the handler count from bit 0: a tour
    // mask of 5 has bits 0 and 2 set, which are the first and third channel.
    return QJsonObject { { "Enable", true }, { "Level", 5 }, { "LoiterLatch", 12 }, { "EventHandler", handler } };
}

// A test calls start first, then opens a page, edits it, saves, and reads the simulator's copy to
// compare. The helpers use ASSERT, which leaves only the helper itself, so tests wrap the calls in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class SmartDetectDevsimTest : public ConfigDevsimTest
{
protected:
    // The devices must run before the window is bound to one of them. The extra fields go into the
    // recorder's description, and the channel counts from 0.
    void start(const QJsonObject &extra, int channel)
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(extra) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, channel));
    }
    // Shows the window's page of a function and waits for its record.
    void open(int function, int cmd)
    {
        // The spy is set up before the function is chosen, so an answer that comes quickly is
        // still counted.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onReturnMainPanel();
        window->onFunctionSelected(function);
        QWidget *page = window->pageOf(function);
        // Both conditions are needed: the answer to this very command has come, and the page has
        // been enabled again for editing.
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, cmd) && page->isEnabled(); }, 15s))
            << "the record did not arrive";
    }
    // Shows a page that no button opens (its tab container comes later) and
    // waits for its record.
    void openAlone(CConfigPageBase *page)
    {
        page->resize(900, 900);
        page->show();
        // These pages are not selected through the window, so the wait watches the page's own
        // waiting state instead of the window's signal.
        ASSERT_TRUE(PumpEvents([&] { return !page->isWaiting(); }, 15s)) << "the record did not arrive";
    }
    void saveAndWait(const std::function<void()> &apply)
    {
        // The message box is one shared object. Text left from an earlier save would end the wait
        // at once and be taken for the result of this one. The wait ends on a failure text too, so
        // success has to be checked by the test.
        FancyMessageBox::instance()->clear();
        apply();
        ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s))
            << "no save result";
    }
    QJsonValue storedJson(const char *name)
    {
        // Asks the simulator directly, past the library and the page, so the value is what the
        // device really holds. An unknown name gives an undefined value that reads as an empty
        // object.
        return sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", name } }).value("value");
    }
};

TEST_F(SmartDetectDevsimTest, HumanDetectionOfOneChannelRoundTrips)
{
    ASSERT_NO_FATAL_FAILURE(start({}, 1));
    auto *page = qobject_cast<CDVRHumanDetect *>(window->pageOf(55));
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(55, CDVRHumanDetect::kConfigId));
    // QByteArray copies the bytes here, so later edits in the page's buffer do not alter the state
    // compared against.
    const QByteArray before(page->configBuffer(), CDVRHumanDetect::kLength);
    EXPECT_EQ(page->form().wanderingTime->value(), 5);

    page->form().enable->setChecked(true);
    page->form().wanderingTime->setValue(33);
    page->form().interval->setText(QStringLiteral("120"));
    ASSERT_NO_FATAL_FAILURE(saveAndWait([&] { page->form().apply->click(); }));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral(" Save Config Success"));

    const QByteArray kept = stored(SETVANE_CMD_HUMAN_MOTION, 1);
    ASSERT_EQ(kept.size(), CDVRHumanDetect::kLength);
    // The record covers the other channels too, and a save must leave them alone: only offsets
    // from 2596 up to 5171 may differ.
    for (int offset : changedOffsets(before, kept))
        EXPECT_TRUE(offset >= entryAt(1) && offset < entryAt(2)) << offset;
    int32_t wandering = 0;
    // The entry begins with the enable byte, and the wandering time is a 32-bit value four bytes
    // in. Copying it out avoids reading an integer through a pointer that may not be aligned.
    std::memcpy(&wandering, kept.constData() + entryAt(1) + 4, 4);
    EXPECT_EQ(wandering, 33);
    EXPECT_EQ(kept.at(entryAt(1)), 1);

    ASSERT_NO_FATAL_FAILURE(open(55, CDVRHumanDetect::kConfigId));
    EXPECT_EQ(page->form().wanderingTime->value(), 33);
    EXPECT_EQ(page->form().interval->text(), QStringLiteral("120"));
}

TEST_F(SmartDetectDevsimTest, VehicleShapeTravelsAsNamedJsonOfThirtyTwoChannels)
{
    // 4 analog and 36 digital channels: the linkage lists 40, the device's
    // masks hold 32.
    ASSERT_NO_FATAL_FAILURE(start(QJsonObject { { "digitalChannels", 36 }, { "alarmOutputs", 2 },
                                      { "json", QJsonObject { { "Detect.CarShapeDetection", carShapeJson() } } } },
        2));
    auto *page = qobject_cast<CCarShapeDetect *>(window->pageOf(56));
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(open(56, CCarShapeDetect::kConfigId));

    // The channel box lists only the analog channels, while the linkage further down lists the
    // digital ones as well, 4 + 36 = 40.
    EXPECT_EQ(page->form().channel->count(), 5) << "four analog channels and ALL";
    EXPECT_EQ(page->form().channel->currentData().toInt(), 2);
    EXPECT_TRUE(page->form().enable->isChecked());
    EXPECT_EQ(page->form().sensitivity->currentIndex(), 4);
    EXPECT_EQ(page->form().wanderingTime->value(), 12);
    auto *tour = page->findChild<CCheckGroupWidget *>(QStringLiteral("tourFrame"));
    ASSERT_EQ(tour->buttonCount(), 40);
    EXPECT_TRUE(tour->button(0)->isChecked());
    EXPECT_TRUE(tour->button(2)->isChecked());
    EXPECT_FALSE(tour->button(1)->isChecked());
    auto *ptz = page->findChild<QComboBox *>(QStringLiteral("comboBoxPTZActivitionChannel"));
    ASSERT_EQ(ptz->count(), 40);
    EXPECT_EQ(ptz->itemText(3), QStringLiteral("Channel4-Preset-5"));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEditAlarmOutDelay"))->text(), QStringLiteral("20"));
    // The schedule is taken from the device before the save, so the later comparison shows that a
    // page where nobody touched it sends it back unchanged.
    const QJsonValue week
        = storedJson("Detect.CarShapeDetection").toObject().value("EventHandler").toObject().value("TimeSection");

    // Tick tour channels 2 and 36: the device keeps channel 2 only.
    tour->button(1)->click();
    // Button 35 would need bit 35, which a 32-bit mask does not have.
    tour->button(35)->click();
    // The record delay is 0 and its row hidden: the save still goes.
    ASSERT_NO_FATAL_FAILURE(saveAndWait([&] { page->form().apply->click(); }));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("CarShape Detect Save Config Success"));

    const QJsonObject kept = storedJson("Detect.CarShapeDetection").toObject();
    EXPECT_EQ(kept.value("Level").toInt(), 5);
    EXPECT_EQ(kept.value("LoiterLatch").toInt(), 12);
    const QJsonObject handler = kept.value("EventHandler").toObject();
    // The mask was 5, and bit 1 for channel 2 makes it 7. Had bit 35 wrapped round to bit 3, the
    // mask would read 0x0000000F.
    EXPECT_EQ(handler.value("TourMask").toString(), QStringLiteral("0x00000007"));
    EXPECT_EQ(handler.value("AlarmOutMask").toString(), QStringLiteral("0x00000002"));
    EXPECT_EQ(handler.value("RecordMask").toString(), QStringLiteral("0x00000001"));
    EXPECT_EQ(handler.value("RecordLatch").toInt(), 0);
    // The page lists 40 channels, but the device's list must keep its 32 entries, with the preset
    // still at index 3.
    EXPECT_EQ(handler.value("PtzLink").toArray().size(), 32);
    EXPECT_EQ(handler.value("PtzLink").toArray().at(3).toArray(), (QJsonArray { "Preset", 5 }));
    EXPECT_EQ(handler.value("TimeSection"), week);

    // Read again: the tick past channel 32 is gone.
    ASSERT_NO_FATAL_FAILURE(open(56, CCarShapeDetect::kConfigId));
    EXPECT_TRUE(tour->button(1)->isChecked());
    EXPECT_FALSE(tour->button(35)->isChecked());
}

TEST_F(SmartDetectDevsimTest, BlurCheckRoundTrips)
{
    ASSERT_NO_FATAL_FAILURE(start({}, 1));
    auto page = std::make_unique<CBlurCheckAlarmConfig>();
    ASSERT_NO_FATAL_FAILURE(openAlone(page.get()));
    auto *level = page->findChild<QLineEdit *>(QStringLiteral("lineEditLevel"));
    auto *frequency = page->findChild<QLineEdit *>(QStringLiteral("lineEditCheckFrequency"));
    EXPECT_EQ(level->text(), QStringLiteral("3"));
    EXPECT_EQ(frequency->text(), QStringLiteral("5"));
    const QByteArray before(page->configBuffer(), CBlurCheckAlarmConfig::kLength);

    level->setText(QStringLiteral("6"));
    frequency->setText(QStringLiteral("40"));
    ASSERT_NO_FATAL_FAILURE(saveAndWait([&] { page->onApply(); }));
    const QByteArray kept = stored(SETVANE_CMD_BLUR_CHECK, 1);
    ASSERT_EQ(kept.size(), CBlurCheckAlarmConfig::kLength);
    // Both new values, 6 and 40, fit in one byte as the old ones did, so a single byte per field
    // changes. A value above 255 would add further offsets to this list.
    EXPECT_EQ(changedOffsets(before, kept), (std::vector<int> { 24, 28 }));

    // Showing a widget that is already visible does nothing in Qt, so the page is hidden first to
    // make the next show a real one that reads the record again.
    page->hide();
    ASSERT_NO_FATAL_FAILURE(openAlone(page.get()));
    EXPECT_EQ(level->text(), QStringLiteral("6"));
    EXPECT_EQ(frequency->text(), QStringLiteral("40"));
}

// Qt separates the button that caused an event from those held: a move has no causing button but
// keeps the left one held, and a release names the left button with none held any more. sendEvent
// returns after the widget has handled the event, so the event can live on the stack.
void mouse(QWidget *w, QEvent::Type type, QPoint pos)
{
    const QPointF at(pos);
    QMouseEvent event(type, at, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

TEST_F(SmartDetectDevsimTest, TheFaceAreaIsDrawnOverACapturedPicture)
{
    ASSERT_NO_FATAL_FAILURE(start({}, 1));
    auto page = std::make_unique<CFaceDetectConfig>();
    // The page stands outside the window, so the test joins them: the request for a picture goes
    // to the window, and the captured picture comes back to the page.
    QObject::connect(page.get(), &CFaceDetectConfig::catchPicture, window, &CDeviceConfigWidget::onCatchPicture);
    QObject::connect(
        window, &CDeviceConfigWidget::updateCapturePic, page.get(), &CFaceDetectConfig::onUpdateCapturePic);
    CFaceDetectSelectAreaConfig *dialog = page->areaDialog();
    int runs = 0;
    bool pictured = false;
    // The runner takes the place of showing the dialog and waiting for a user. It draws from 20,
    // 20 to 120, 80 and accepts. Dialogs other than the area dialog are ignored.
    page->setDialogRunner([&](QWidget *shown) {
        if (shown != dialog)
            return;
        // Counted before the checks, because an ASSERT in here leaves only this function. The wait
        // outside then ends promptly rather than running into its time limit.
        ++runs;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto *label = qobject_cast<QLabel *>(dialog->pictureLabel());
        // Noted before the drawing starts, so it tells whether the captured picture was already in
        // place when the dialog opened.
        pictured = label && !label->pixmap().isNull();
        mouse(label, QEvent::MouseButtonPress, { 20, 20 });
        mouse(label, QEvent::MouseMove, { 120, 80 });
        mouse(label, QEvent::MouseButtonRelease, { 120, 80 });
        dialog->onOK();
    });
    ASSERT_NO_FATAL_FAILURE(openAlone(page.get()));
    const QByteArray before(page->configBuffer(), CFaceDetectConfig::kLength);

    // The factory entry is off, which greys the drawing button.
    page->findChild<QCheckBox *>(QStringLiteral("checkBoxEnable"))->setChecked(true);
    // The click only starts the request; the dialog runs once the device has delivered its
    // picture, hence the wait with a longer limit.
    page->areaButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return runs > 0; }, 30s)) << "no picture came";
    EXPECT_TRUE(pictured);
    char drawn[16];
    dialog->getArea(drawn);
    // The area takes bytes 24 to 39 of the record. It must differ from the one read at the start,
    // or the comparison after the save would pass without anything having been drawn.
    EXPECT_NE(QByteArray(drawn, 16), before.mid(24, 16));

    ASSERT_NO_FATAL_FAILURE(saveAndWait([&] { page->onApply(); }));
    const QByteArray kept = stored(SETVANE_CMD_FACE_CHECK, 1);
    ASSERT_EQ(kept.size(), CFaceDetectConfig::kLength);
    EXPECT_EQ(kept.mid(24, 16), QByteArray(drawn, 16));
    // Byte 20 changes because the detection was switched on, and the area's 16 bytes because of
    // the drawing. A change at another offset means the save touched a setting nobody edited.
    for (int offset : changedOffsets(before, kept))
        EXPECT_TRUE(offset == 20 || (offset >= 24 && offset < 40)) << offset;
}

} // namespace
