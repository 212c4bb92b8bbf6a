// The media encode page against the real library and the simulator: a
// device streaming the factory profile's settings (1080P + D1, H.265): a
// read fills both bit-rate boxes, a larger main resolution asks once for its
// rates and the answer cuts the frame rates to what the device's capacity
// leaves, and a save changes only what was edited; a device with the
// simulator's own streams shows them as they are sent.
#include "ConfigDevsimSupport.h"
#include "SetvaneEncodeProfile.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;
using Profile = setvane::EncodeProfile;

namespace {

// The device command the encode settings travel as.
constexpr int kEncodeCommand = 1008;
constexpr int kChannel = 0;

class EncodeDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        // Every channel streams what the factory profile describes.
        const QJsonObject profile { { "audio", false }, { "codec", "h265" },
            { "main", QJsonObject { { "width", 1920 }, { "height", 1080 }, { "bitRate", 4096 } } },
            { "sub", QJsonObject { { "width", 704 }, { "height", 576 }, { "frameRate", 25 }, { "bitRate", 1024 } } } };
        ASSERT_NO_FATAL_FAILURE(open(recorder({ { "channelDefaults", profile } }), kChannel));
    }

    void open(QJsonObject device, int channel)
    {
        device.insert("address", "127.0.9.40");
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { device }));
        ASSERT_NO_FATAL_FAILURE(bind(id, channel));
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        container = qobject_cast<CEncodeConfig *>(window->pageOf(18));
        ASSERT_NE(container, nullptr);
        page = container->mediaPage();
        window->onFunctionSelected(18);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 41) && page->isEnabled(); }, 30s))
            << "the encode record did not arrive";
        received = QByteArray(page->configBuffer(), CEncodeMediaConfig::kLength);
    }

    QComboBox *box(const char *name) const
    {
        auto *found = page->findChild<QComboBox *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // What the device keeps; empty until a save stored it.
    QByteArray stored()
    {
        for (int channel : { kChannel, -1 }) {
            const QByteArray record = ConfigDevsimTest::stored(kEncodeCommand, channel);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }
    static int32_t int32At(const QByteArray &record, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }

    CEncodeConfig *container = nullptr;
    CEncodeMediaConfig *page = nullptr;
    QByteArray received;
};

} // namespace

TEST_F(EncodeDevsimTest, ALargerResolutionIsHeldToTheCapacityLeftAndTheSaveChangesOnlyWhatWasEdited)
{
    // The read brought the device's rates for both streams.
    ASSERT_TRUE(PumpEvents(
        [&] { return box("comboBoxBitRateMain")->count() > 0 && box("comboBoxBitRateExtra")->count() > 0; }, 15s));
    EXPECT_EQ(box("comboBoxResolutionMain")->currentText(), "1080P");
    EXPECT_EQ(box("comboBoxFPSMain")->count(), 25);

    // 4M on channel 1: the other three channels use three quarters of the
    // capacity, which leaves 1080P + D1 at 25 fps, or 4M at 16 fps.
    QSignalSpy requests(page, &CEncodeMediaConfig::getCodeStearmValue);
    QComboBox *resolution = box("comboBoxResolutionMain");
    resolution->setCurrentIndex(resolution->findText("4M"));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(2).toInt(), 0);
    const int leftFps = (Profile::kPixels1080P + Profile::kPixelsD1) * 25 / (2560 * 1440);
    ASSERT_EQ(leftFps, 16);
    ASSERT_TRUE(PumpEvents([&] { return box("comboBoxFPSMain")->count() == leftFps; }, 15s))
        << box("comboBoxFPSMain")->count() << " frame rates";
    EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "16");
    // The answers to the re-balance's own requests come in; then it is saved.
    PumpEvents([] { return false; }, 500ms);
    ASSERT_EQ(page->findChild<QComboBox *>("comboBoxFPSMain")->count(), leftFps);

    FancyMessageBox::instance()->clear();
    container->onApply();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";
    EXPECT_TRUE(FancyMessageBox::instance()->text().contains(CConfigPageBase::tr("Success"), Qt::CaseInsensitive))
        << FancyMessageBox::instance()->text().toStdString();
    const QByteArray kept = stored();
    ASSERT_EQ(kept.size(), CEncodeMediaConfig::kLength);
    const int block = Profile::LocalBlock(kChannel);
    EXPECT_EQ(int32At(kept, block + 4), 20); // 4M
    EXPECT_EQ(int32At(kept, block + 16), leftFps);
    // Outside channel 1's block only the compression flags and the extra
    // resolutions the re-balance offers may differ.
    for (int offset = 0; offset < CEncodeMediaConfig::kLength; ++offset) {
        if (received[offset] == kept[offset])
            continue;
        const bool inBlock = offset >= block && offset < block + 396;
        const bool flags = offset == 10 || offset == 11;
        const bool extraOffer
            = offset >= Profile::kExtraResolutionOffer && offset < Profile::kExtraResolutionOffer + 128;
        EXPECT_TRUE(inBlock || flags || extraOffer) << offset;
    }
}

namespace {

// A recorder with the simulator's own streams: H.264, 640x360 at 512 kbit/s
// and 320x180 at 15 fps and 128 kbit/s.
class EncodeOwnStreamsDevsimTest : public EncodeDevsimTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(recorder(), kChannel)); }
};

} // namespace

TEST_F(EncodeOwnStreamsDevsimTest, ThePageShowsTheStreamsTheDeviceSends)
{
    EXPECT_EQ(box("comboBoxCompressionMain")->currentText(), "H.264");
    EXPECT_EQ(box("comboBoxResolutionMain")->currentText(), "NHD");
    EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "25");
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "QVGA");
    EXPECT_EQ(box("comboBoxFPSExtra")->currentText(), "15");
    // The rates arrive with the record: the main box holds the device's own.
    ASSERT_TRUE(PumpEvents(
        [&] { return box("comboBoxBitRateMain")->count() > 0 && box("comboBoxBitRateExtra")->count() > 0; }, 15s))
        << "no bit rates on opening";
    EXPECT_EQ(box("comboBoxBitRateMain")->currentText(), "512");
    EXPECT_FALSE(box("comboBoxBitRateExtra")->currentText().isEmpty());
}
