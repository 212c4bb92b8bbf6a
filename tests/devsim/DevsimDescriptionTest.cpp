// What a client reads of a simulated device's description: the encode record
// describes the streams each channel really sends, ability flags given by
// byte number reach the function list, and the example description starts
// the recorder, decoder, plate camera and lighting controller it promises.
#include "CDevsimFixture.h"
#include "Ravok.h"
#include "SetvaneEncodeProfile.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Profile = setvane::EncodeProfile;

// Starts simulated devices and reads them through the Ravok client. The library is initialised
// before each test; a test then calls Start and logs in by the device's index in the description.
// TearDown undoes this in reverse.
class DevsimDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Ravok_Init(nullptr, 0), 1); }
    void TearDown() override
    {
        // Sessions are closed before the library is cleaned up, and the simulator stops last, so
        // the devices are still running while the client logs out.
        for (int handle : m_handles)
            Ravok_Logout(handle);
        Ravok_Cleanup();
        m_sim.Stop();
    }

    // Every device on its own test address.
    void Start(QJsonArray devices)
    {
        for (int i = 0; i < devices.size(); ++i) {
            // toObject gives a copy, so the changed device has to be put back into the array.
            QJsonObject device = devices.at(i).toObject();
            device.insert("address", QStringLiteral("127.0.9.%1").arg(20 + i));
            devices.replace(i, device);
        }
        std::string error;
        // A failed ASSERT leaves only this function, which is why the tests wrap Start in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
    }
    // Gives the handle even when the log-in failed, after recording the failure; a test that
    // cannot go on without a session checks for a value above 0 itself. Only good handles are kept
    // for the log-out in TearDown.
    int Login(int index, Ravok_DeviceInfo *info = nullptr)
    {
        const CDevsimFixture::Device &d = m_sim.Devices().at(size_t(index));
        Ravok_DeviceInfo ignored {};
        int error = 0;
        const int handle
            = Ravok_Login(d.address.c_str(), d.port, "admin", "", info ? info : &ignored, &error, RAVOK_CONNECT_TCP);
        EXPECT_GT(handle, 0) << "device " << index << ": " << error;
        if (handle > 0)
            m_handles.push_back(handle);
        return handle;
    }
    // Returns the inner "SystemFunction" object of the reply. The buffer starts as zeros, so a
    // call that writes nothing gives an empty object, in which Has finds no flag.
    QJsonObject Abilities(int handle)
    {
        std::vector<char> buffer(65536);
        int length = 0;
        EXPECT_EQ(Ravok_GetDevConfig_JsonV2(
                      handle, "SystemFunction", 1360, -1, buffer.data(), int(buffer.size()), &length, 20000),
            1);
        return QJsonDocument::fromJson(QByteArray(buffer.data())).object().value("SystemFunction").toObject();
    }
    // A missing group or name counts as false, so a false result does not tell an absent flag from
    // one switched off.
    static bool Has(const QJsonObject &abilities, const char *group, const char *name)
    {
        return abilities.value(group).toObject().value(name).toBool();
    }

    CDevsimFixture m_sim;
    std::vector<int> m_handles;
};

// Copies the bytes because an offset into the record need not be aligned for an int.
int32_t IntAt(const std::vector<char> &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

} // namespace

TEST_F(DevsimDescriptionTest, TheEncodeRecordDescribesTheStreamsEachChannelSends)
{
    // The main stream names no frame rate and the second channel gets no entry at all, so the
    // expected values for those come from the simulator's defaults.
    const QJsonObject full { { "codec", "h265" }, { "audio", false },
        { "main",
            QJsonObject { { "width", 1920 }, { "height", 1080 }, { "bitRate", 3000 }, { "keyFrameInterval", 100 } } },
        { "sub", QJsonObject { { "width", 352 }, { "height", 288 }, { "frameRate", 10 }, { "bitRate", 256 } } } };
    QJsonObject channel0 = full;
    channel0.insert("channel", 0);
    // Two analog channels and one digital one: the record has to list them in separate blocks.
    ASSERT_NO_FATAL_FAILURE(Start(QJsonArray { QJsonObject { { "deviceType", 0 }, { "analogChannels", 2 },
        { "digitalChannels", 1 }, { "channels", QJsonArray { channel0 } } } }));
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    std::vector<char> record(SETVANE_ENCODE_CONFIG_SIZE);
    int length = 0;
    ASSERT_GT(
        Ravok_GetDevConfig(handle, SETVANE_CMD_ENCODE_CONFIG, 0, record.data(), int(record.size()), &length, 20000), 0);
    ASSERT_EQ(length, SETVANE_ENCODE_CONFIG_SIZE);

    // The local count covers the analog channels alone, so it is 2 and not 3.
    EXPECT_EQ(IntAt(record, Profile::kLocalCount), 2);
    struct Half
    {
        const char *what;
        int at;
        int compression, resolution, fps, bitRate, iFrameSeconds, audio;
    };
    // The labels count channels from 1, the blocks from 0. A channel's extra stream lies kHalf
    // bytes behind its main stream. The key frame interval is given in frames but recorded in
    // seconds: 100 frames at 25 a second make 4. Switching audio off for channel 1 shows in both
    // of its halves.
    const Half halves[] = {
        { "channel 1 main: H.265 1080P, 4 s", Profile::LocalBlock(0), 8, 14, 25, 3000, 4, 0 },
        { "channel 1 extra: CIF", Profile::LocalBlock(0) + Profile::kHalf, 8, 3, 10, 256, 2, 0 },
        { "channel 2 main: H.264 640x360 (NHD)", Profile::LocalBlock(1), 7, 27, 25, 512, 2, 1 },
        { "channel 2 extra: 320x180 as QVGA", Profile::LocalBlock(1) + Profile::kHalf, 7, 6, 15, 128, 2, 1 },
        { "digital channel 3 main", Profile::DigitalBlock(0, 0), 7, 27, 25, 512, 2, 1 },
    };
    for (const Half &h : halves) {
        SCOPED_TRACE(h.what);
        // Offsets count from the start of the half: the numbers are 4-byte integers, while the
        // video and audio switches at 40 and 41 are single bytes.
        EXPECT_EQ(IntAt(record, h.at), h.compression);
        EXPECT_EQ(IntAt(record, h.at + 4), h.resolution);
        EXPECT_EQ(IntAt(record, h.at + 16), h.fps);
        EXPECT_EQ(IntAt(record, h.at + 20), h.bitRate);
        EXPECT_EQ(IntAt(record, h.at + 24), h.iFrameSeconds);
        EXPECT_EQ(record[size_t(h.at + 40)], 1) << "video on";
        EXPECT_EQ(record[size_t(h.at + 41)], h.audio);
    }
    // What the channels send is offered, and the capacity is what they use.
    for (int r : { 14, 27 })
        EXPECT_EQ(IntAt(record, Profile::kMainResolutionOffer + 4 * r), 1) << r;
    // The offer holds one integer per resolution number, so number 6 lies 24 bytes into it.
    for (int r : { 3, 6 })
        EXPECT_EQ(IntAt(record, Profile::kExtraResolutionOffer + 4 * r), 1) << r;
    // Capacity is pixels times frames per second, summed over the four analog streams; the digital
    // channel adds nothing. The 320x180 stream counts as the QVGA it is listed as, 320 * 240 =
    // 76800 pixels, not 57600. The sum is 59765760.
    EXPECT_EQ(IntAt(record, Profile::kTotalCapacity), 2073600 * 25 + 101376 * 10 + 230400 * 25 + 76800 * 15);
    // The digital channel is listed as connected.
    EXPECT_EQ(IntAt(record, Profile::kHasDigital), 1);
    EXPECT_EQ(record[size_t(Profile::DigitalChoosable(2))], 1);
    EXPECT_STREQ(record.data() + Profile::DigitalStateText(0), "Connected");
}

TEST_F(DevsimDescriptionTest, AbilityBytesSetTheirFlagsOverTheDefaults)
{
    // The first device gives bytes alone, the second an abilities object as well, so flags set by
    // byte are checked both on top of the default list and on top of a list the description
    // supplies.
    ASSERT_NO_FATAL_FAILURE(Start(QJsonArray { QJsonObject { { "abilityBytes", QJsonArray { 0, 35, 195, 206, 229 } } },
        QJsonObject { { "abilities", QJsonObject { { "TipShow", QJsonObject { { "NoFTPTipShow", true } } } } },
            { "abilityBytes", QJsonArray { 105, 228 } } } }));
    const QJsonObject first = Abilities(Login(0));
    EXPECT_TRUE(Has(first, "EncodeFunction", "DoubleStream")); // byte 0
    EXPECT_TRUE(Has(first, "AlarmFunction", "HumanDectionDVR")); // 35
    EXPECT_TRUE(Has(first, "OtherFunction", "SupportParkingGuide")); // 195
    EXPECT_TRUE(Has(first, "OtherFunction", "SupportFaceDetectV2")); // 206
    EXPECT_TRUE(Has(first, "AlarmFunction", "CarShapeDetection")); // 229, after the other groups
    // The defaults stay beside them.
    EXPECT_TRUE(Has(first, "AlarmFunction", "MotionDetect"));
    EXPECT_TRUE(Has(first, "OtherFunction", "SupportTimeZone"));

    const QJsonObject second = Abilities(Login(1));
    EXPECT_TRUE(Has(second, "TipShow", "NoFTPTipShow"));
    EXPECT_TRUE(Has(second, "TipShow", "NoBeepTipShow")); // 105
    EXPECT_TRUE(Has(second, "OtherFunction", "SupportRestoreConfigV2")); // 228, the last name
    // The first device had this flag without asking for it, so its absence here shows that the
    // defaults are gone.
    EXPECT_FALSE(Has(second, "AlarmFunction", "MotionDetect")) << "abilities replace the defaults";
}

TEST_F(DevsimDescriptionTest, AByteOutsideTheRecordIsRefused)
{
    // Bytes 0 and 229 are accepted in the test above, so 230 and -1 lie just outside the range.
    // 3.5 is no whole number, and "35" is a text although it reads as a valid byte.
    for (const QJsonValue &bad : { QJsonValue(230), QJsonValue(-1), QJsonValue(3.5), QJsonValue("35") }) {
        SCOPED_TRACE(QJsonDocument(QJsonArray { bad }).toJson().toStdString());
        // These descriptions go straight to the simulator, past the fixture's Start, so they carry
        // an address of their own.
        const QJsonObject device { { "address", "127.0.9.20" }, { "abilityBytes", QJsonArray { bad } } };
        EXPECT_FALSE(m_sim.Start(QJsonObject { { "devices", QJsonArray { device } } }));
    }
    // 35 is a valid byte inside a list; here it has to be refused because it stands alone.
    const QJsonObject notAList { { "address", "127.0.9.20" }, { "abilityBytes", 35 } };
    EXPECT_FALSE(m_sim.Start(QJsonObject { { "devices", QJsonArray { notAList } } }));
}

TEST_F(DevsimDescriptionTest, TheExampleStartsARecorderOfEveryPageADecoderAPlateCameraAndALightingController)
{
    QFile file(TestPaths::SourceFile("devsim/examples/every-page.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray devices = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
    // The log-ins below go by position in the file: recorder, decoder, plate camera, lighting
    // controller.
    ASSERT_EQ(devices.size(), 4);
    ASSERT_NO_FATAL_FAILURE(Start(devices));
    ASSERT_EQ(m_sim.Devices().size(), 4u);

    Ravok_DeviceInfo info {};
    const int recorder = Login(0, &info);
    ASSERT_GT(recorder, 0);
    EXPECT_EQ(info.DeviceType, 0) << "a recorder, not an IP camera";
    EXPECT_GT(info.DigChannel, 0);
    const QJsonObject abilities = Abilities(recorder);
    // The flags behind the pages that only they open.
    const std::pair<const char *, const char *> pages[] = {
        { "AlarmFunction", "HumanDection" }, // Smart alert
        { "AlarmFunction", "HumanDectionDVR" }, // Human Detect
        { "AlarmFunction", "FaceDetect" },
        { "OtherFunction", "SupportFaceDetectV2" }, // Face Detect
        { "OtherFunction", "SupportParkingGuide" }, // License Plate Detect
        { "AlarmFunction", "CarShapeDetection" }, // CarShape Detect
        { "AlarmFunction", "BlurCheck" },
        { "OtherFunction", "SupportPlateDetect" },
        { "OtherFunction", "SupportFaceDetect" }, // the intelligent alarms' tabs
        { "AlarmFunction", "NewVideoAnalyze" },
        { "AlarmFunction", "AlarmConfig" },
        { "CommFunction", "CommRS485" },
        { "CommFunction", "CommRS232" },
        { "OtherFunction", "SupportDigitalEncode" },
        { "OtherFunction", "SupportModifyFrontcfg" },
        { "OtherFunction", "SupportAIBox" },
        { "EncodeFunction", "CustomChnDAMode" },
    };
    // EXPECT lets the loop go on, so one run names every missing flag.
    for (const auto &[group, name] : pages)
        EXPECT_TRUE(Has(abilities, group, name)) << group << "/" << name;

    // The same info is used for each log-in; asserting the handle first keeps a failed log-in from
    // being judged by the previous device's values.
    ASSERT_GT(Login(1, &info), 0);
    EXPECT_EQ(info.DeviceType, 3) << "the decoder";
    ASSERT_GT(Login(2, &info), 0);
    EXPECT_EQ(info.ChannelNum, 1) << "the plate camera";
    EXPECT_GT(Login(3), 0) << "the lighting controller";
}
