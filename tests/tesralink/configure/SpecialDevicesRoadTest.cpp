// The decoder, plate camera and lighting controller through the C interface
// against the simulator: the decoder's digital channel record (63) read and
// saved whole by the blocking calls, its channel states (70) at their full
// 64 entries, the decoder split (function code 13 as command 235), the plate
// area (function code 12) per channel, the function codes the library does
// not serve, and the lighting road (308 and 309).
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include "Setvane.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<char>;

// Positions in the simulator's device list, in the order SetUp builds it. The same numbers index
// ids.
constexpr int kDecoder = 0;
constexpr int kCamera = 1;
constexpr int kLighting = 2;

// Starts three simulated devices, adds them to the library and waits until all are logged in.
// Library calls take a device's ID from ids, while calls on sim take its position, such as
// kDecoder; the two must not be mixed up.
struct SpecialDevicesRoad : CExportsFixture
{
    CDevsimFixture sim;
    // The library's device IDs; 0 until the device is added, as a valid ID is greater than 0.
    int ids[3] = { 0, 0, 0 };

    void SetUp() override
    {
        // The decoder's seeded bindings point at the plate camera.
        const QJsonObject decoder { { "role", "decoder" }, { "bind", "127.0.0.3" } };
        // Two channels, so the plate test can change channel 1 and check that channel 0 stays as
        // it was.
        const QJsonObject camera { { "role", "plateCamera" }, { "analogChannels", 2 } };
        const QJsonObject lighting { { "role", "lighting" } };
        std::string error;
        // The simulator has to run first: the addresses and ports used for adding the devices come
        // from it.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { decoder, camera, lighting } } }, &error))
            << error;
        CExportsFixture::SetUp();
        // The tests never log in to a device themselves; they rely on this setting and wait below
        // for the login events.
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
        for (int i = 0; i < 3; ++i) {
            const CDevsimFixture::Device &d = sim.Devices().at(size_t(i));
            ids[i] = Tesra_Client_AddDeviceByIP(
                d.address.c_str(), d.port, "admin", "", 0, ("Sim" + std::to_string(i)).c_str(), 0, 0, 2, 2);
            ASSERT_GT(ids[i], 0);
        }
        for (int id : ids) {
            // v[0] carries the device ID and v[2] the login state, where 1 or more counts as
            // logged in. Each device has up to 10 seconds.
            ASSERT_TRUE(events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                        && e.v[2] >= 1;
                },
                10s));
        }
        // Drops the login events, so each test starts with an empty record.
        events.Clear();
    }
    void TearDown() override
    {
        // When the simulator did not start, SetUp returned before the base was set up, so the base
        // must not be torn down either. Otherwise the library side goes first, while its devices
        // are still there.
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }

    // Asks the simulator directly for the bytes it holds, past the library, so a test can compare
    // both sides. Takes the device's position, not its ID; channel -1 stands for the whole device.
    // An answer without hex gives an empty array.
    QByteArray Stored(int device, int command, int channel)
    {
        const QJsonObject answer = sim.Control(
            QJsonObject { { "cmd", "binary" }, { "device", device }, { "command", command }, { "channel", channel } });
        return QByteArray::fromHex(answer.value("hex").toString().toLatin1());
    }
    // The next configuration event of this sub-type and code (third value); v[2] -1 when none came.
    TestEvent Next(int subType, int code)
    {
        TestEvent found;
        found.v[2] = -1;
        events.WaitFor(
            [&](const TestEvent &e) { return e.type == TESRA_EVENT_CONFIG && e.subType == subType && e.v[2] == code; },
            10s, &found);
        // Removes the event just taken, so a second wait for the same code cannot be met by the
        // old answer.
        events.Clear();
        return found;
    }
    // The call's own return of 1 only says that the request was taken; the outcome arrives later
    // in the event's v[5], which is returned here. The buffer must stay alive until then.
    int ReadByFunction(int device, int channel, int code, void *buffer, int length)
    {
        // An earlier answer with the same code would otherwise be taken for this one.
        events.Clear();
        EXPECT_EQ(Tesra_Client_GetDeviceConfigByFunction(device, channel, code, buffer, length, 0, nullptr), 1);
        return int(Next(TESRA_CONFIG_READ_BY_FUNCTION, code).v[5]);
    }
    // Counterpart of ReadByFunction: it waits for the saved event instead, whose outcome is also
    // in v[5].
    int SaveByFunction(int device, int channel, int code, void *buffer, int length)
    {
        events.Clear();
        EXPECT_EQ(Tesra_Client_SetDeviceConfigByFunction(device, channel, code, buffer, length, 0, ""), 1);
        return int(Next(TESRA_CONFIG_SAVED_BY_FUNCTION, code).v[5]);
    }
    // Counts reads and saves that reached the simulator. Call ClearReceived first when earlier
    // traffic must not count.
    int ConfigRequests(int device)
    {
        return int(sim.Received(device, "getConfig").size() + sim.Received(device, "setConfig").size());
    }
};

template <typename T> T As(const QByteArray &bytes)
{
    T record {};
    std::memcpy(&record, bytes.constData(), std::min(sizeof(T), size_t(bytes.size())));
    return record;
}

} // namespace

TEST_F(SpecialDevicesRoad, TheDigitalChannelRecordIsReadAndSavedWholeByTheBlockingCalls)
{
    auto record = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    // Filled with a pattern rather than zeros, so any byte the read fails to write shows up in the
    // comparison with the device's record.
    std::memset(record.get(), 0x5A, sizeof(*record));
    ASSERT_GT(Tesra_Client_GetDeviceConfig_V2(
                  ids[kDecoder], -1, TESRA_CFG_DIGIT_CHANNEL, record.get(), int(sizeof(*record)), -1),
        0);
    const QByteArray device = Stored(kDecoder, SETVANE_CMD_DIG_CHANNEL, -1);
    // Checked first so that the memcmp below stays within the device's bytes.
    ASSERT_EQ(device.size(), qsizetype(sizeof(*record)));
    EXPECT_EQ(std::memcmp(record.get(), device.constData(), sizeof(*record)), 0);
    // With 14 channels the last index is 13, the one changed below.
    EXPECT_EQ(record->ChannelCount, 14);
    EXPECT_STREQ(record->Channels[0].RemoteConfigs[0].IpAddress, "127.0.0.3");

    // A binding in the last digital channel, and a byte of the tail, travel back.
    DIGIT_CHANNEL_ENTRY &entry = record->Channels[13];
    // Clears every old binding first; strcpy alone would leave the rest of a longer address behind
    // the new one, and the other bindings in place.
    std::memset(entry.RemoteConfigs, 0, sizeof(entry.RemoteConfigs));
    entry.SingleLinkConfig = 1;
    entry.TimeSync = 1;
    std::strcpy(entry.RemoteConfigs[0].IpAddress, "127.0.0.9");
    entry.RemoteConfigs[0].RemoteChannel = 3;
    record->TimeSyncMode[63] = 2;
    // The save names channel 13, yet the whole record travels: the comparison below is with the
    // record stored for channel -1.
    EXPECT_GE(
        Tesra_Client_SetDeviceConfig_V2(ids[kDecoder], 13, TESRA_CFG_DIGIT_CHANNEL, record.get(), int(sizeof(*record))),
        0);
    EXPECT_EQ(Stored(kDecoder, SETVANE_CMD_DIG_CHANNEL, -1),
        QByteArray(reinterpret_cast<const char *>(record.get()), qsizetype(sizeof(*record))));
    auto back = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    // Channel 0 and length 0 still yield the whole record, so the buffer must have full size
    // whatever length is passed.
    ASSERT_GT(Tesra_Client_GetDeviceConfig_V2(ids[kDecoder], 0, TESRA_CFG_DIGIT_CHANNEL, back.get(), 0, 0), 0);
    EXPECT_EQ(std::memcmp(back.get(), record.get(), sizeof(*record)), 0);

    // Another command or no buffer is refused without an exchange.
    sim.ClearReceived(kDecoder);
    EXPECT_EQ(Tesra_Client_GetDeviceConfig_V2(ids[kDecoder], -1, 64, back.get(), 0, 0), -1);
    EXPECT_EQ(Tesra_Client_GetDeviceConfig_V2(ids[kDecoder], -1, TESRA_CFG_DIGIT_CHANNEL, nullptr, 0, 0), -1);
    EXPECT_EQ(Tesra_Client_SetDeviceConfig_V2(ids[kDecoder], -1, 64, back.get(), 0), -1);
    // The list was cleared before the three refused calls, so zero means that none of them reached
    // the device.
    EXPECT_EQ(ConfigRequests(kDecoder), 0);
}

// Takes the simulator's state record, edits its last entry, puts it back and then reads it through
// the library. A read that stopped early would miss the edit.
TEST_F(SpecialDevicesRoad, EveryDecoderChannelStateArrives)
{
    // A state in the last of the 64 entries, beyond the first nine.
    QByteArray states = Stored(kDecoder, SETVANE_CMD_DECODER_STATE, -1);
    // The bytes are viewed as this struct next, so the sizes must match exactly.
    ASSERT_EQ(states.size(), qsizetype(sizeof(SDK_NetDecorderChnStatusAll)));
    // Points into the byte array itself, so the edits below change states directly; the array must
    // not be resized while the pointer is in use.
    auto *all = reinterpret_cast<SDK_NetDecorderChnStatusAll *>(states.data());
    std::strcpy(all->Channels[63].ChannelName, "D64");
    std::strcpy(all->Channels[63].ConnectStatus, "LoginFailed");
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "setbinary" }, { "device", kDecoder },
                                { "command", SETVANE_CMD_DECODER_STATE }, { "channel", -1 },
                                { "hex", QString::fromLatin1(states.toHex()) } })
                    .value("ok")
                    .toBool());

    auto read = std::make_unique<SDK_NetDecorderChnStatusAll>();
    EXPECT_EQ(
        Tesra_Client_GetDeviceConfig(ids[kDecoder], -1, TESRA_CFG_DECODER_STATE, read.get(), int(sizeof(*read)), 0), 1);
    // The read is only complete once this event has come; the buffer is looked at after that.
    const TestEvent answer = Next(TESRA_CONFIG_READ, TESRA_CFG_DECODER_STATE);
    EXPECT_GE(answer.v[5], 1);
    // The seeded names count from 1, so index 13 is "D14"; the edited last entry, index 63,
    // follows the same pattern.
    EXPECT_STREQ(read->Channels[13].ChannelName, "D14");
    EXPECT_STREQ(read->Channels[63].ChannelName, "D64");
    EXPECT_STREQ(read->Channels[63].ConnectStatus, "LoginFailed");
}

TEST_F(SpecialDevicesRoad, TheDecoderSplitTravelsAsCommand235ForTheWholeDevice)
{
    // Four 32-bit values make the 16 bytes passed as the length.
    const int32_t split[4] = { 0, 16, 0, 0 };
    // Sent with channel 0, though the device must receive it for channel -1, as checked below. The
    // cast is needed because the call takes a non-const buffer.
    EXPECT_GE(SaveByFunction(ids[kDecoder], 0, TESRA_FUNC_DECODER_SPLIT, const_cast<int32_t *>(split), 16), 1);
    QJsonArray splits;
    // Picks out command 235, so other saves the device may have received do not disturb the count.
    for (const QJsonValue &set : sim.Received(kDecoder, "setConfig")) {
        if (set.toObject().value("command").toInt() == 235)
            splits.append(set);
    }
    ASSERT_EQ(splits.size(), 1);
    EXPECT_EQ(splits[0].toObject().value("channel").toInt(), -1);
    EXPECT_EQ(Stored(kDecoder, 235, -1), QByteArray(reinterpret_cast<const char *>(split), 16));

    // The decoder refuses: the answer says so.
    ASSERT_TRUE(sim.SetNextError(kDecoder, -11200, "setConfig"));
    // The call itself is still accepted with 1, which SaveByFunction checks; the refusal shows
    // only in the event's outcome.
    EXPECT_LT(SaveByFunction(ids[kDecoder], 0, TESRA_FUNC_DECODER_SPLIT, const_cast<int32_t *>(split), 16), 1);
}

TEST_F(SpecialDevicesRoad, ThePlateAreaIsReadAndSavedPerChannel)
{
    PLATE_CHECK_ALARM_CONFIG_INFO plate {};
    // Channel 1 is read because its record must be told apart from channel 0's; the Province value
    // below is the mark.
    ASSERT_GE(ReadByFunction(ids[kCamera], 1, TESRA_FUNC_PLATE_AREA, &plate, int(sizeof(plate))), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&plate), qsizetype(sizeof(plate))),
        Stored(kCamera, SETVANE_CMD_PLATE_CHECK, 1));
    EXPECT_EQ(plate.Area.Area[0], 2048);
    EXPECT_EQ(plate.Area.Area[3], 4096);
    EXPECT_EQ(plate.Area.MaxPlateWidth, 160);
    EXPECT_EQ(plate.Area.MinPlateWidth, 100);
    EXPECT_EQ(plate.Area.Province, 1); // the channel's own record

    // Kept to prove at the end that saving channel 1 leaves channel 0 untouched.
    const QByteArray before = Stored(kCamera, SETVANE_CMD_PLATE_CHECK, 0);
    plate.Area.MaxPlateWidth = 220;
    plate.Linkage.Reserved204[127] = 7; // a byte past the area travels too
    ASSERT_GE(SaveByFunction(ids[kCamera], 1, TESRA_FUNC_PLATE_AREA, &plate, int(sizeof(plate))), 1);
    // Compares the whole record, so both the new width of 220 and the byte in the linkage part
    // must have arrived.
    EXPECT_EQ(Stored(kCamera, SETVANE_CMD_PLATE_CHECK, 1),
        QByteArray(reinterpret_cast<const char *>(&plate), qsizetype(sizeof(plate))));
    EXPECT_EQ(Stored(kCamera, SETVANE_CMD_PLATE_CHECK, 0), before);
}

// Each call is accepted and answered by an event, but no request may reach the camera. An outcome
// of 0 differs both from success, which is 1 or more, and from the -25 of code 7.
TEST_F(SpecialDevicesRoad, TheFunctionCodesWithoutAnExchangeAnswerAsSpecifiedAndSendNothing)
{
    sim.ClearReceived(kCamera);
    char buffer[4096] = {};
    // Code 7 (list import and export) reports what happened: nothing.
    events.Clear();
    // For code 7 the length argument carries the list's sub-code, here 2, and there is no buffer.
    // That 2 comes back in the event's v[1].
    ASSERT_EQ(Tesra_Client_GetDeviceConfigByFunction(ids[kCamera], 0, 7, nullptr, 2, 0, "/tmp/WhiteList.csv"), 1);
    const TestEvent lists = Next(TESRA_CONFIG_READ_BY_FUNCTION, 7);
    EXPECT_EQ(lists.v[5], -25);
    EXPECT_EQ(lists.v[1], 2); // the list's sub-code in the channel's place
    // Codes 1 and 11 are tried only as saves, in the loop below.
    for (int code : { 0, 3, 4, 5, 6, 8, 10 })
        EXPECT_EQ(ReadByFunction(ids[kCamera], 0, code, buffer, 0), 0) << code;
    for (int code : { 0, 1, 3, 4, 5, 6, 8, 10, 11 })
        EXPECT_EQ(SaveByFunction(ids[kCamera], 0, code, buffer, 0), 0) << code;
    // Covers everything since the clearing at the top: code 7 and both loops.
    EXPECT_EQ(ConfigRequests(kCamera), 0);
}

// Reads the configuration, saves one channel's power, then saves the whole device, and checks each
// save through the state record. The values set for the first save are used again by the second,
// so the order of the steps matters.
TEST_F(SpecialDevicesRoad, TheLightingRecordsTravelWhole)
{
    Tesra_EBM_CfgAll all {};
    all.channel = -1;
    all.powerOnly = 1;
    events.Clear();
    ASSERT_EQ(Tesra_Client_GetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING, &all, int(sizeof(all)), -1), 1);
    const TestEvent read = Next(TESRA_CONFIG_READ, TESRA_CFG_LIGHTING);
    EXPECT_GE(read.v[5], 1);
    EXPECT_EQ(read.v[4], 516);
    // The event hands back the address of the caller's buffer, so the record must stay where it is
    // until the event has arrived.
    EXPECT_EQ(read.v[3], reinterpret_cast<intptr_t>(&all));
    // Compared by length, so the check does not depend on a terminator after the three characters.
    EXPECT_EQ(std::string(all.version, 3), "105");
    EXPECT_EQ(all.channels[0].power, 7500);
    EXPECT_EQ(all.channels[1].power, 255);

    // Power alone for channel 2: the other bytes of that channel stay the device's.
    Tesra_EBM_CfgAll change = all;
    change.channel = 2;
    change.powerOnly = 1;
    // The only channel value this save may change. The next two lines are set to be ignored:
    // protectTemp because powerOnly is 1, and channel 0's power because the save names channel 2.
    change.channels[2].power = 2500;
    change.channels[2].protectTemp = 90;
    change.channels[0].power = 100;
    // The date goes along with the power-only save as well; the state read below returns 26, 3 and
    // 1.
    change.year = 26;
    change.month = 3;
    change.day = 1;
    change.hour = 8;
    change.minute = 0;
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING, &change, int(sizeof(change))), 1);
    // A saved event of this kind carries its outcome in v[3], unlike the read events, which use
    // v[5].
    EXPECT_GE(Next(TESRA_CONFIG_SAVED, TESRA_CFG_LIGHTING).v[3], 1);

    Tesra_EBMSensorInfo state {};
    ASSERT_EQ(
        Tesra_Client_GetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING_STATE, &state, int(sizeof(state)), -1), 1);
    const TestEvent polled = Next(TESRA_CONFIG_READ, TESRA_CFG_LIGHTING_STATE);
    EXPECT_GE(polled.v[5], 1);
    EXPECT_EQ(polled.v[4], 168);
    // The state lands in the request's own buffer.
    EXPECT_EQ(state.power[2], 2500);
    // Still the device's own 55 and not the 90 in the request; likewise channel 0 below keeps 7500
    // and not 100.
    EXPECT_EQ(state.protectTemp[2], 55);
    EXPECT_EQ(state.power[0], 7500);
    EXPECT_EQ(state.openTime[0], 1830);
    EXPECT_EQ(state.year, 26);
    EXPECT_EQ(state.month, 3);
    EXPECT_EQ(state.day, 1);
    // A sensor that is not connected reports this marker in place of a reading.
    EXPECT_EQ(state.illum2, SENSOR_NOT_CONNECTED);

    // The whole device: every channel is replaced; the sensors follow the simulator.
    change.channel = -1;
    // With channel -1 and powerOnly 0 the values ignored before now take effect: channel 0's power
    // becomes 100 and channel 2's protectTemp 90.
    change.powerOnly = 0;
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING, &change, int(sizeof(change))), 1);
    EXPECT_GE(Next(TESRA_CONFIG_SAVED, TESRA_CFG_LIGHTING).v[3], 1);
    // Changes the sensor values in the simulator itself, so the next state read shows whether they
    // come from the device rather than from the saved record.
    ASSERT_TRUE(
        sim.Control(QJsonObject { { "cmd", "sensors" }, { "device", kLighting }, { "temp2", 31 }, { "rs485Ok", 0 } })
            .value("ok")
            .toBool());
    // Reuses the state buffer, so the checks below need this answer to have overwritten the
    // earlier values.
    ASSERT_EQ(
        Tesra_Client_GetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING_STATE, &state, int(sizeof(state)), -1), 1);
    EXPECT_GE(Next(TESRA_CONFIG_READ, TESRA_CFG_LIGHTING_STATE).v[5], 1);
    EXPECT_EQ(state.power[0], 100);
    EXPECT_EQ(state.protectTemp[2], 90);
    EXPECT_EQ(state.temp2, 31);
    EXPECT_EQ(state.rs485Ok, 0);

    // A device that is gone answers the read with a failure.
    ASSERT_TRUE(sim.Drop(kLighting));
    // The request is still accepted with 1 although the device was dropped; the failure is
    // reported only by the event's outcome below 1.
    ASSERT_EQ(Tesra_Client_GetDeviceConfig(ids[kLighting], -1, TESRA_CFG_LIGHTING, &all, int(sizeof(all)), -1), 1);
    EXPECT_LT(Next(TESRA_CONFIG_READ, TESRA_CFG_LIGHTING).v[5], 1);
}
