// The alarm preview with the simulator: a motion alarm's start moves the
// camera to its preset and plays the channel in window 385; its end does
// nothing.
#include "CDevsimFixture.h"
#include "alarms/CAlarmPreviewFrame.h"
#include "core/FacadeTestSupport.h"
#include "ui/CModelManager.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItemModel>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "preview-pw";

// Runs the preview against one simulated four-channel device. SetUp returns only once the device
// holds a login handle, so a test body can change settings and raise alarms at once.
class AlarmPreviewDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject simulated { { "name", "Yard" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 4 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        // The simulator starts first because addDevice needs the address and port it reports.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        CModelManager::Instance();
        logInAdmin();
        CMainIni::setMotionDetect(true);
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Yard"), 0, 0, 0, 2);
        ASSERT_GT(device, 0);
        // addDevice returns an id before the log-in is through, so the handle is polled for up to
        // 20 s.
        ASSERT_TRUE(PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
            },
            20s))
            << "the device did not log in";
    }
    void TearDown() override
    {
        // The facade goes down before the simulator, so the device does not vanish under a library
        // still connected to it.
        TearDownWithModels();
        sim.Stop();
    }

    CDevsimFixture sim;
    int device = 0;
};

} // namespace

TEST_F(AlarmPreviewDevsimTest, AMotionStartShowsTheChannelAndGoesToThePreset)
{
    Tesra_AlarmSettingsInfo s;
    std::memset(&s, 0, sizeof s);
    ASSERT_GT(facade->getDeviceAlarmSettingConfig(device, 1, &s), 0);
    // Index 2 is the alarm type the table prints as "Motion Detect". PTZType 1 with PTZParam 3
    // gives "Preset - 3" there. ShowTime is left alone, so the "20 S" expected below is not of the
    // test's making.
    s.Setting[2].ShowVideo = 1;
    s.Setting[2].PTZType = 1;
    s.Setting[2].PTZParam = 3;
    ASSERT_NE(facade->setDeviceAlarmSettingConfig(device, 1, &s), 0);

    CAlarmPreviewFrame frame(nullptr, 1);
    frame.resize(800, 650);
    // Empties the simulator's record, so the first "ptz" entry read below belongs to this alarm.
    ASSERT_TRUE(sim.ClearReceived(0));

    // The end of a motion alarm opens nothing.
    int delivered = 0;
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 4, 0, &delivered));
    // One delivery proves that the alarm went out, so a hidden frame means it was ignored rather
    // than lost.
    ASSERT_EQ(delivered, 1);
    // The condition is never true, so events run for the whole 500 ms before the frame is checked.
    PumpEvents([] { return false; }, 500ms);
    EXPECT_FALSE(frame.isVisible());

    ASSERT_TRUE(sim.InjectAlarm(0, 1, 4, 1, &delivered));
    ASSERT_TRUE(PumpEvents([&] { return frame.isVisible(); }, 10s)) << "the preview did not open";
    const QStringList row { "1", "Yard", "20 S", "1", "Motion Detect" };
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(frame.alarmModel()->index(0, c).data().toString(), row[c]) << c;
    EXPECT_EQ(frame.alarmModel()->index(0, 6).data().toString(), "NONE");
    EXPECT_EQ(frame.alarmModel()->index(0, 7).data().toString(), "Preset - 3");
    // The alarm time depends on the run, so it only has to be present.
    EXPECT_FALSE(frame.alarmModel()->index(0, 5).data().toString().isEmpty());

    // Window 385 plays: its picture changes from frame to frame.
    QWidget *surface = frame.videoPanel()->wndAt(0)->surface()->mainFrame();
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(surface); }, 20s)) << "no video in window 385";
    // One later grab that differs is enough; a frozen picture fails after 10 s.
    const QImage first = surface->grab().toImage();
    EXPECT_TRUE(PumpEvents([&] { return surface->grab().toImage() != first; }, 10s));

    QJsonArray ptz;
    ASSERT_TRUE(PumpEvents(
        [&] {
            ptz = sim.Received(0, "ptz");
            return !ptz.isEmpty();
        },
        10s));
    const QJsonObject go = ptz.at(0).toObject();
    // The command must name the alarm's channel 1 and carry PTZParam 3 as its first value.
    EXPECT_EQ(go.value("command").toInt(), 19);
    EXPECT_EQ(go.value("channel").toInt(), 1);
    EXPECT_EQ(go.value("values").toArray().at(0).toInt(), 3);

    frame.on_closed_slots();
    EXPECT_FALSE(frame.isVisible());
}
