// PTZ, device control, log, time, upload and the network change without log-in.
#include "CRavokTestBase.h"
#include "SimPtzJournal.h"

#include <QJsonArray>

#include <cstring>

// Tests here log in themselves, since they need different devices and some lose the link on
// purpose. Effects are read back through three paths: the device log through Log, the simulator's
// journal through m_sim.Received, and its current state through m_sim.Control.
class RavokControlTest : public CRavokTestBase
{
protected:
    // The device log as (type word, text) pairs.
    std::vector<std::pair<std::string, std::string>> Log(int handle, int type = 0)
    {
        // Zeroed, so that type is the only filter a caller can set. The default type 0 is the one
        // used to read the log as a whole after it is cleared.
        Ravok_LogQuery query {};
        query.Type = type;
        Ravok_LogReply reply;
        // A non-fatal check, because GoogleTest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(Ravok_FindDevLog(handle, &query, &reply, sizeof(reply), 4000), 1);
        std::vector<std::pair<std::string, std::string>> entries;
        for (int i = 0; i < reply.Count; ++i) {
            entries.emplace_back(reply.Entries[i].Type, reply.Entries[i].Text);
        }
        return entries;
    }
};

TEST_F(RavokControlTest, PtzFormsAreRecordedByTheDevice)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    // The simple form has a single value, 5, which the journal shows in the first of three slots
    // as { 5, 0, 0 }.
    EXPECT_EQ(Ravok_PTZControl(handle, 1, 3, 0, 5), 1);
    EXPECT_EQ(Ravok_PTZControlEx(handle, 2, 17, 4, 2, 3, 0), 1);
    const Ravok_PtzBlock block { 10, 20, 30, 1 };
    // The block carries no command number; the device records this form as command 31, with 10,
    // 20, 30 as the values and the trailing 1 in the last field.
    EXPECT_EQ(Ravok_PTZControlExtend(handle, 3, &block), 1);
    EXPECT_EQ(Ravok_PTZControl(handle, 4, 3, 0, 5), 0); // device 0 has channels 0-3
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);

    const QJsonArray ptz = m_sim.Received(0, "ptz");
    // Four entries, because the refused command for channel 4 is journalled too. The list below
    // spells out the three accepted ones.
    ASSERT_EQ(ptz.size(), 4);
    ExpectPtzJournal(ptz,
        {
            { "simple", 1, 3, { 5, 0, 0 }, 0 },
            { "values", 2, 17, { 4, 2, 3 }, 0 },
            { "extended", 3, 31, { 10, 20, 30 }, 1 },
        });
}

TEST_F(RavokControlTest, PresetAndTourCommandsAnswerTheirRecordsAndKeepTheLists)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    // The buffer serves both ways: it goes in with its first byte set and comes back holding the
    // answer record.
    char preset[68] = { 2 };
    ASSERT_EQ(Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_SET_PRESET, 4, 2, 3, 0, preset, sizeof(preset), 3000), 1);
    Ravok_PtzPreset record;
    // Copied rather than cast, since a char array need not have the alignment the struct wants.
    memcpy(&record, preset, sizeof(record));
    EXPECT_EQ(record.Channel, 2);
    EXPECT_EQ(record.Preset, 4);
    EXPECT_STREQ(record.Name, "Preset 4");

    // One byte longer than the preset buffer: the tour number comes first and the preset record
    // follows at point + 1.
    char point[69] = { 1 };
    ASSERT_EQ(
        Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_ADD_TOUR_POINT, 1, 4, 5, 0, point, sizeof(point), 3000), 1);
    EXPECT_EQ(point[0], 1);
    memcpy(&record, point + 1, sizeof(record));
    // The arguments 1, 4, 5 were tour, preset and stay; preset and stay come back inside the
    // record.
    EXPECT_EQ(record.Preset, 4);
    EXPECT_EQ(record.Stay, 5);
    // A tour point of a preset the channel does not have, and a go-to of one, fail.
    EXPECT_EQ(
        Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_ADD_TOUR_POINT, 1, 9, 5, 0, point, sizeof(point), 3000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_PTZControlEx(handle, 2, RAVOK_PTZ_GOTO_PRESET, 9, 2, 3, 0), 0);
    // An answer longer than the buffer is refused.
    char small[8] = {};
    EXPECT_EQ(Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_SET_PRESET, 6, 2, 3, 0, small, sizeof(small), 3000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);

    // Asks the simulator directly, so the lists are checked without going through the SDK calls
    // under test.
    QJsonObject state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 2 } });
    EXPECT_EQ(state.value("presets").toArray().size(), 2); // 4, and 6 although its answer did not fit
    const QJsonArray tours = state.value("tours").toArray();
    ASSERT_EQ(tours.size(), 1);
    EXPECT_EQ(
        tours[0].toObject().value("points").toArray(), (QJsonArray { QJsonObject { { "preset", 4 }, { "stay", 5 } } }));

    // Clearing the preset takes it out of the tour as well.
    memset(preset, 0, sizeof(preset));
    ASSERT_EQ(
        Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_CLEAR_PRESET, 4, 2, 3, 0, preset, sizeof(preset), 3000), 1);
    // The buffer was zeroed just before, so this 4 must come from the answer.
    EXPECT_EQ(preset[1], 4);
    state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 2 } });
    // The tour itself is still listed, only without points; it takes the clear-tour command below
    // to remove it.
    EXPECT_TRUE(state.value("tours").toArray()[0].toObject().value("points").toArray().isEmpty());
    // The nines are markers: a one-byte answer must change only the first byte.
    char tour[4] = { 0, 9, 9, 9 };
    ASSERT_EQ(Ravok_PTZControlWithBuffer(handle, 2, RAVOK_PTZ_CLEAR_TOUR, 1, 2, 3, 0, tour, sizeof(tour), 3000), 1);
    EXPECT_EQ(tour[0], 1);
    EXPECT_EQ(tour[1], 9); // the rest of the buffer stays
    EXPECT_TRUE(m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 2 } })
                    .value("tours")
                    .toArray()
                    .isEmpty());
}

TEST_F(RavokControlTest, RebootDropsTheLinkAndTheDeviceComesBack)
{
    CDisconnectRecorder recorder;
    // Registered before the log-in so that the drop of this link cannot be missed. The recorder's
    // address is passed as the user value.
    Ravok_Init(&CDisconnectRecorder::Callback, reinterpret_cast<intptr_t>(&recorder));
    const int handle = Login(1);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Ravok_ControlDevice(handle, RAVOK_CTRL_REBOOT, 4000), 1);
    ASSERT_TRUE(recorder.WaitFor(handle, std::chrono::seconds(5)));

    int again = 0;
    // Up to 50 tries with a 100 ms pause before each, so at least five seconds before giving up;
    // the loop ends at the first valid handle.
    for (int i = 0; i < 50 && again <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        again = Login(1);
    }
    ASSERT_GT(again, 0);
    // Read through the new handle, since the old link went down with the reboot.
    const auto log = Log(again, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, "Reboot");
}

TEST_F(RavokControlTest, ClearLogLeavesOnlyItsOwnEntry)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    EXPECT_FALSE(Log(handle, 6).empty()); // the log-in itself
    EXPECT_EQ(Ravok_ControlDevice(handle, RAVOK_CTRL_CLEAR_LOG, 4000), 1);
    const auto log = Log(handle);
    // Not zero: the device logs the clearing after it has emptied the log, and the earlier log-in
    // entry is gone.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "ClearLog");
    EXPECT_EQ(Ravok_ControlDevice(handle, 7, 4000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
}

TEST_F(RavokControlTest, SetTimeMovesTheDeviceClock)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    const Ravok_Time time { 2021, 3, 4, 4, 5, 6, 7, 0 };
    EXPECT_EQ(Ravok_SetDevTime(handle, &time, 0), 1);
    // 48 values of four bytes are the 192 bytes of command 18. The date sits at indexes 0 to 2 and
    // the time at 4 to 6.
    int32_t record[48] = {};
    int length = 0;
    ASSERT_GT(Ravok_GetDevConfig(handle, 18, -1, record, sizeof(record), &length, 3000), 0);
    EXPECT_EQ(length, 192);
    EXPECT_EQ(record[0], 2021);
    EXPECT_EQ(record[1], 3);
    EXPECT_EQ(record[2], 4);
    EXPECT_EQ(record[4], 5);
    EXPECT_EQ(record[5], 6);
    EXPECT_LE(record[6] - 7, 2); // seconds run on
}

TEST_F(RavokControlTest, UploadStartAndStopAreRecorded)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Ravok_StartUploadData(handle, 8, 3, 4, "traffic"), 1);
    EXPECT_EQ(Ravok_StopUploadData(handle, 8, "traffic"), 1);
    const QJsonArray upload = m_sim.Received(0, "upload");
    // Fatal, because both entries are indexed below: the start first, then the stop.
    ASSERT_EQ(upload.size(), 2);
    EXPECT_TRUE(upload[0].toObject().value("on").toBool());
    EXPECT_EQ(upload[0].toObject().value("values").toArray(), (QJsonArray { 3, 4 }));
    EXPECT_EQ(upload[0].toObject().value("text").toString(), "traffic");
    EXPECT_FALSE(upload[1].toObject().value("on").toBool());
}

TEST_F(RavokControlTest, NetworkChangeMovesTheDeviceAfterCheckingThePassword)
{
    const CDevsimFixture::Device &device = m_sim.Devices()[2];
    // Zeroed, so the fields that the test does not fill are empty.
    Ravok_NetConfig config {};
    strcpy(config.HostName, "Cam2");
    const uint8_t newAddress[4] = { 127, 0, 0, 19 };
    memcpy(config.HostIP, newAddress, 4);
    const uint8_t mask[4] = { 255, 0, 0, 0 };
    memcpy(config.Submask, mask, 4);
    config.TcpPort = 0; // keep the port
    // The MAC selects the device. Device 2 announces its own in lower case, ending in 03, so
    // letter case must not matter in the match.
    strcpy(config.DeviceMAC, "02:AA:00:00:00:03");
    strcpy(config.UserName, "admin");
    strcpy(config.Password, "wrong");
    // Tried first with a bad password and then again with only the password changed, so the
    // password alone decides.
    EXPECT_EQ(Ravok_SetConfigOverNet(20, 254, &config, sizeof(config), 3000), RAVOK_ERR_PASSWORD);

    strcpy(config.Password, Password(2).c_str());
    EXPECT_EQ(Ravok_SetConfigOverNet(20, 254, &config, sizeof(config), 3000), 1);
    Ravok_DeviceInfo info;
    int error = 0;
    // The new address with the old port: a TcpPort of 0 left the port as it was.
    EXPECT_GT(Ravok_Login("127.0.0.19", device.port, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_TCP), 0)
        << error;
    // The device has moved rather than gained an address, so the old one no longer answers.
    EXPECT_EQ(Ravok_Login(
                  device.address.c_str(), device.port, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_TCP),
        RAVOK_ERR_OFFLINE);

    // A MAC that no device owns goes unanswered; other commands are not known.
    strcpy(config.DeviceMAC, "02:ff:ff:ff:ff:ff");
    EXPECT_EQ(Ravok_SetConfigOverNet(20, 254, &config, sizeof(config), 300), RAVOK_ERR_TIMEOUT);
    EXPECT_EQ(Ravok_SetConfigOverNet(21, 254, &config, sizeof(config), 300), RAVOK_ERR_NOT_SUPPORTED);

    // Both attempts on this device are covered: the new address may appear in the journal, the
    // rejected and the accepted password may not.
    const QByteArray journal = QJsonDocument(m_sim.Received(2, "netConfig")).toJson();
    EXPECT_TRUE(journal.contains("127.0.0.19"));
    EXPECT_FALSE(journal.contains("wrong"));
    EXPECT_FALSE(journal.contains(QByteArray::fromStdString(Password(2))));
}

TEST_F(RavokControlTest, TimeZoneIsKeptWithinADayOfUtc)
{
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    struct Case
    {
        int32_t sent;
        // The limit is 1440 either way, the minutes in a day. Values beyond it are pulled to the
        // nearer end, while -480 lies inside and is kept.
        int32_t kept;
    } cases[] = { { INT32_MIN, -1440 }, { INT32_MAX, 1440 }, { -480, -480 } };
    for (const Case &c : cases) {
        int32_t zone[4] = { c.sent, 0, 0, 0 };
        ASSERT_GT(Ravok_SetDevConfig(handle, 165, -1, zone, sizeof(zone), 2000), 0);
        int32_t back[4] = {};
        int length = 0;
        ASSERT_GT(Ravok_GetDevConfig(handle, 165, -1, back, sizeof(back), &length, 2000), 0);
        EXPECT_EQ(back[0], c.kept) << c.sent;
    }

    // At the far end the device clock reads a day after UTC.
    int32_t zone[4] = { INT32_MIN, 0, 0, 0 };
    // INT32_MIN is stored as -1440. The sign runs against the clock: a negative value puts the
    // device ahead of UTC, here by 24 hours.
    ASSERT_GT(Ravok_SetDevConfig(handle, 165, -1, zone, sizeof(zone), 2000), 0);
    int32_t record[48] = {};
    int length = 0;
    // Taken before the read, so the request's travel time falls within the five seconds allowed
    // below.
    const QDateTime expected = QDateTime::currentDateTimeUtc().addDays(1);
    ASSERT_GT(Ravok_GetDevConfig(handle, 18, -1, record, sizeof(record), &length, 3000), 0);
    // The fields are labelled as UTC only so that the subtraction is plain; the host's own time
    // zone must not enter into it.
    const QDateTime shown(QDate(record[0], record[1], record[2]), QTime(record[4], record[5], record[6]), Qt::UTC);
    // Needed before the comparison, because secsTo returns 0 for an invalid date and the check
    // would then pass.
    ASSERT_TRUE(shown.isValid());
    EXPECT_LE(std::abs(shown.secsTo(expected)), 5);
}
