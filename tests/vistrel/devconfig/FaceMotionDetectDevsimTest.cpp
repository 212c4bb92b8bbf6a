// The face-motion detection page against the real library and the
// simulator: function 25 on channel 1 reads the simulator's record 344 whole
// and offers the voices of list B (the recorder is not of device type 2); a
// custom voice and Apply reach the device with only the voice bytes changed.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/smart/CFaceMotionDetectConfig.h"
#include "setvane_records.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// Runs one full round trip: the page is filled from a simulated recorder, a voice is picked and
// applied, and the record the simulator then holds is compared with the one first read. The steps
// depend on each other, so a failed wait or lookup ends the test. Replies arrive through the event
// loop, which is why each wait pumps events.
class FaceMotionDetectDevsimTest : public ConfigDevsimTest
{
};

TEST_F(FaceMotionDetectDevsimTest, ListBVoiceAndApplyReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
    ASSERT_NO_FATAL_FAILURE(bind(id, 1));
    auto *page = qobject_cast<CFaceMotionDetectConfig *>(window->pageOf(25));
    ASSERT_NE(page, nullptr);
    // Connected before the function is selected, so that an early answer is not missed.
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onFunctionSelected(25);
    ASSERT_TRUE(
        PumpEvents([&] { return answered(updates, CFaceMotionDetectConfig::kConfigId) && page->isEnabled(); }, 15s))
        << "record 344 did not arrive";
    // A deep copy, taken before any edit, as the page's buffer may change later.
    const QByteArray read(page->configBuffer(), page->configLength());
    ASSERT_EQ(read.size(), SETVANE_FACE_MOTION_CHECK_SIZE);
    int32_t countB = 0;
    std::memcpy(&countB, read.constData() + SETVANE_FACE_MOTION_VOICES_B_OFFSET, 4);
    EXPECT_EQ(countB, 3) << "the whole record, list B included, came over";

    auto *sound = page->findChild<QComboBox *>(QStringLiteral("comboBoxAlarmSound"));
    auto *files = page->findChild<QComboBox *>(QStringLiteral("comboBoxSoundPlayType"));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(sound->count(), 3);
    EXPECT_EQ(sound->itemText(2), QStringLiteral("Voice"));
    ASSERT_EQ(files->count(), 3);
    EXPECT_EQ(files->itemData(1).toInt(), 550);
    EXPECT_EQ(files->itemData(2).toInt(), -2);

    sound->setCurrentIndex(2);
    files->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it is
    // sent by hand.
    Q_EMIT files->activated(1);

    // The message box is shared; text left from earlier would end the wait below at once.
    FancyMessageBox::instance()->clear();
    QToolButton *apply = nullptr;
    // The buttons share one object name, so the text tells them apart.
    for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton")))
        if (b->text() == QStringLiteral("Apply"))
            apply = b;
    ASSERT_NE(apply, nullptr);
    apply->click();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Face Detect Save Config Success"));

    const QByteArray kept = stored(SETVANE_CMD_FACE_MOTION_CHECK, 1);
    ASSERT_EQ(kept.size(), SETVANE_FACE_MOTION_CHECK_SIZE);
    const int voice = SETVANE_FACE_MOTION_LINKAGE_OFFSET + 2349;
    const int voiceId = SETVANE_FACE_MOTION_VOICE_ID_OFFSET;
    // This loop only limits where changes may fall and would pass with none; the checks after it
    // prove that the flag and the number 550 arrived.
    for (int at : changedOffsets(read, kept))
        EXPECT_TRUE(at == voice || (at >= voiceId && at < voiceId + 4)) << at;
    EXPECT_EQ(kept[voice], 1);
    int32_t id = 0;
    std::memcpy(&id, kept.constData() + voiceId, 4);
    EXPECT_EQ(id, 550);
}

} // namespace
