// The device configuration session and the configuration library against
// the simulator: registration per device, the roads of the get and set
// callbacks, and what each road puts on the wire.
#include "CConfigSessionFixture.h"
#include "media/CDeviceConfigSession.h"
#include "media/ConfigRecords.h"

#include "Setvane.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

class DeviceConfigSessionTest : public CConfigSessionFixture
{
};

} // namespace

TEST_F(DeviceConfigSessionTest, EachRegisteredDeviceReachesItsOwnDevice)
{
    Open(1);
    Open(2);
    std::vector<char> uart(SETVANE_UART_CONFIG_SIZE, 0);
    Config_Module_GetUartConfigInfo(uart.data(), 1);
    EXPECT_EQ(m_sim.Received(0, "getConfig").size(), 1);
    EXPECT_EQ(m_sim.Received(1, "getConfig").size(), 0);
    Config_Module_GetUartConfigInfo(uart.data(), 2);
    EXPECT_EQ(m_sim.Received(0, "getConfig").size(), 1);
    EXPECT_EQ(m_sim.Received(1, "getConfig").size(), 1);
    EXPECT_EQ(m_sim.Received(1, "getConfig")[0].toObject().value("command").toInt(), SETVANE_CMD_UART);

    // Once the session is gone, the library makes no exchange for its device.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    m_sessions.erase(1);
    EXPECT_EQ(Config_Module_GetUartConfigInfo(uart.data(), 1), SETVANE_ERR_NOT_REGISTERED);
    EXPECT_EQ(Config_Module_GetUartConfigInfo(nullptr, 2), SETVANE_ERR_PARAM);
    EXPECT_EQ(m_sim.Received(0).size(), 0);
    EXPECT_EQ(m_sim.Received(1, "getConfig").size(), 1);
}

TEST_F(DeviceConfigSessionTest, DeviceThatIsNotLoggedInGetsNoRequest)
{
    Open(1);
    std::vector<char> buffer(SETVANE_GENERAL_CONFIG_SIZE, 0);
    m_host->states[1] = 4;
    EXPECT_EQ(Config_Module_GetUartConfigInfo(buffer.data(), 1), -3);
    EXPECT_EQ(Config_Module_SaveGeneralConfigInfo(buffer.data(), 1), -3);
    // The by-name road does not ask for the state, only for a log-in handle.
    m_host->devices[1].LoginHandle = 0;
    EXPECT_EQ(Config_Module_GetSystemFunction(buffer.data(), -1, 1), -3);
    m_host->devices.erase(1);
    EXPECT_EQ(Config_Module_GetSystemFunction(buffer.data(), -1, 1), -2);
    // A vendor without an adapter.
    m_host->devices[2].Vendor = 7;
    Open(2);
    EXPECT_EQ(Config_Module_GetUartConfigInfo(buffer.data(), 2), -3);
    EXPECT_EQ(m_sim.Received(0).size(), 0);
    EXPECT_EQ(m_sim.Received(1).size(), 0);
    EXPECT_EQ(CDeviceConfigSession::onSetvaneGetConfig(33, -1, buffer.data(), 16, 0, nullptr), -1);
}

TEST_F(DeviceConfigSessionTest, BinaryCommandsReachTheDeviceUnchanged)
{
    Open(1);
    std::vector<char> uart(SETVANE_UART_CONFIG_SIZE);
    for (size_t i = 0; i < uart.size(); ++i)
        uart[i] = static_cast<char>(i * 7);
    EXPECT_GE(Config_Module_SaveUartConfigInfo(uart.data(), 1), 0);
    EXPECT_EQ(StoredRecord(0, SETVANE_CMD_UART, -1), QByteArray(uart.data(), int(uart.size())));

    std::vector<char> back(SETVANE_UART_CONFIG_SIZE, 0);
    int returned = 0;
    EXPECT_GT(CDeviceConfigSession::onSetvaneGetConfig(
                  SETVANE_CMD_UART, -1, back.data(), int(back.size()), User(1), &returned),
        0);
    EXPECT_EQ(returned, SETVANE_UART_CONFIG_SIZE);
    EXPECT_EQ(back, uart);

    // Command 29 goes straight to the SDK with its long wait.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    const char record[4] = { 1, 2, 3, 4 };
    CDeviceConfigSession::onSetvaneSetConfig(29, 2, record, sizeof(record), User(1), 0);
    const QJsonArray sets = m_sim.Received(0, "setConfig");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].toObject().value("command").toInt(), 29);
    EXPECT_EQ(sets[0].toObject().value("channel").toInt(), 2);
    EXPECT_EQ(sets[0].toObject().value("wait").toInt(), 300000);
}

TEST_F(DeviceConfigSessionTest, GeneralRecordsTravelAsNamedJson)
{
    Open(1);
    std::vector<char> general(SETVANE_GENERAL_CONFIG_SIZE, 0);
    ASSERT_GE(Config_Module_GetGeneralConfigInfo(general.data(), 1), 0);
    const auto *g = reinterpret_cast<const GeneralRecord *>(general.data() + SETVANE_GENERAL_OFFSET);
    const auto *l = reinterpret_cast<const LocationRecord *>(general.data() + SETVANE_LOCATION_OFFSET);
    const auto *t = reinterpret_cast<const TimeRecord *>(general.data() + SETVANE_TIME_OFFSET);
    EXPECT_STREQ(g->MachineName, "LocalHost");
    EXPECT_EQ(g->AutoLogout, 10);
    EXPECT_STREQ(l->Language, "English");
    EXPECT_EQ(l->TimeFormat, 1);
    EXPECT_GE(t->Year, 2000);

    // 66544 asks with an empty name (the device refuses it).
    std::vector<char> other(128, 0);
    EXPECT_LT(CDeviceConfigSession::onSetvaneGetConfig(66544, 0, other.data(), 128, User(1), nullptr), 0);
    const QJsonArray gets = m_sim.Received(0, "jsonGet");
    ASSERT_EQ(gets.size(), 4);
    const struct
    {
        const char *name;
        int id;
    } expected[] = { { "General.General", 1042 }, { "General.Location", 1042 }, { "OPTimeQuery", 1452 }, { "", 1042 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gets[i].toObject().value("name").toString().toStdString(), expected[i].name);
        EXPECT_EQ(gets[i].toObject().value("commandId").toInt(), expected[i].id) << expected[i].name;
        EXPECT_EQ(gets[i].toObject().value("wait").toInt(), 20000);
    }

    // Saving the page unchanged leaves the device's objects as they were,
    // sent device-wide with id 1040.
    const QJsonValue generalBefore = StoredJson(0, "General.General");
    const QJsonValue locationBefore = StoredJson(0, "General.Location");
    ASSERT_TRUE(m_sim.ClearReceived(0));
    ASSERT_GE(Config_Module_SaveGeneralConfigInfo(general.data(), 1), 0);
    const QJsonArray sets = m_sim.Received(0, "jsonSet");
    ASSERT_EQ(sets.size(), 2);
    for (const QJsonValue &set : sets) {
        EXPECT_EQ(set.toObject().value("commandId").toInt(), 1040);
        EXPECT_EQ(set.toObject().value("channel").toInt(), -1);
        EXPECT_EQ(set.toObject().value("wait").toInt(), 5000);
    }
    EXPECT_EQ(StoredJson(0, "General.General"), generalBefore);
    EXPECT_EQ(StoredJson(0, "General.Location"), locationBefore);

    // A device refusal comes back negated.
    ASSERT_TRUE(m_sim.SetNextRet(0, 107, "General.General"));
    EXPECT_EQ(Config_Module_GetGeneralConfigInfo(general.data(), 1), -107);
}

TEST_F(DeviceConfigSessionTest, CarShapeRecordTravelsAsDetectionJson)
{
    Open(1);
    std::vector<char> buffer(SETVANE_CARSHAPE_CONFIG_SIZE, 0);
    auto *record = reinterpret_cast<CarShapeAlarmRecord *>(buffer.data());
    record->Enable = 1;
    record->Level = 4;
    record->PtzLink[0] = { 1, 5 };
    record->PtzLink[1] = { 7, 9 };
    record->TimeSection[0][0] = { 1, 8, 0, 0, 17, 30, 0 };
    record->RecordMask[0] = 1;
    record->RecordMask[4] = 1;
    record->RecordMask[40] = 1;
    record->RecordEnable = 1;
    strcpy(record->AlarmInfo, "vehicle");
    ASSERT_GE(Config_Module_SaveCarShapeAlarmConfigInfo(buffer.data(), 2, 1), 0);

    const QJsonArray sets = m_sim.Received(0, "jsonSet");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].toObject().value("name").toString(), "Detect.CarShapeDetection");
    EXPECT_EQ(sets[0].toObject().value("commandId").toInt(), 1040);
    EXPECT_EQ(sets[0].toObject().value("channel").toInt(), 2);
    EXPECT_EQ(sets[0].toObject().value("wait").toInt(), 5000);
    const QJsonObject detection = StoredJson(0, "Detect.CarShapeDetection").toObject();
    EXPECT_EQ(detection.value("Enable").toBool(), true);
    EXPECT_EQ(detection.value("Level").toInt(), 4);
    const QJsonObject handler = detection.value("EventHandler").toObject();
    EXPECT_EQ(handler.value("PtzLink").toArray().at(0).toArray(), (QJsonArray { "Preset", 5 }));
    EXPECT_EQ(handler.value("PtzLink").toArray().at(1).toArray(), (QJsonArray { QJsonValue(), 9 }));
    EXPECT_EQ(handler.value("TimeSection").toArray().at(0).toArray().at(0).toString(), "1 08:00:00-17:30:00");
    EXPECT_EQ(handler.value("RecordMask").toString(), "0x00000011");
    EXPECT_EQ(handler.value("RecordEnable").toBool(), true);
    EXPECT_EQ(handler.value("AlarmInfo").toString(), "vehicle");

    // Read back through the by-name road: the same record but for the flag
    // past channel 31 and the link type no one knows.
    std::vector<char> back(SETVANE_CARSHAPE_CONFIG_SIZE, 0);
    ASSERT_EQ(Config_Module_GetCarShapeAlarmConfigInfo(back.data(), 2, 1), 1);
    record->RecordMask[40] = 0;
    record->PtzLink[1].type = 0;
    EXPECT_EQ(memcmp(back.data(), buffer.data(), sizeof(CarShapeAlarmRecord)), 0);
    const auto *read = reinterpret_cast<const CarShapeAlarmRecord *>(back.data());
    EXPECT_EQ(read->TimeSection[0][0].endMinute, 30);
    EXPECT_STREQ(read->AlarmInfo, "vehicle");
}

TEST_F(DeviceConfigSessionTest, AbilitiesComeFromTheDevice)
{
    Open(1);
    SDK_SYSTEM_FUNCTION_EX abilities {};
    EXPECT_EQ(Config_Module_GetSystemFunction(&abilities, -1, 1), 100);
    EXPECT_EQ(abilities.Flags[13], 1); // MotionDetect in the simulator's defaults
    EXPECT_EQ(abilities.Flags[kAbilitySupportAIBox], 0);
    const QJsonArray gets = m_sim.Received(0, "jsonGet");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets[0].toObject().value("name").toString(), "SystemFunction");
    EXPECT_EQ(gets[0].toObject().value("commandId").toInt(), 1360);
}

// A device of another family with a session: its adapter answers what it
// lacks with -25, which the operations hand on as -25 (not as an unknown
// error printed on the standard output at every status pass), and the
// maker's SDK is never asked with that device's log-in handle, which names
// one of the maker's log-ins (here the simulator's second device).
TEST_F(DeviceConfigSessionTest, AnotherFamilysDeviceGetsNotSupportedQuietlyAndNoMakerRequest)
{
    {
        std::lock_guard<std::mutex> lock(m_host->mutex);
        m_host->devices[2].Vendor = 2;
    }
    CDeviceConfigSession *session = Open(2);
    ASSERT_TRUE(m_sim.ClearReceived(1));
    std::vector<char> names(4096, 0);
    std::vector<char> general(SETVANE_GENERAL_CONFIG_SIZE, 0);
    std::vector<char> uart(SETVANE_UART_CONFIG_SIZE, 0);
    std::vector<char> abilities(SETVANE_SYSTEM_FUNCTION_SIZE, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(session->GetChannelName(names.data()), -25);
    EXPECT_EQ(session->GetUartConfigInfo(uart.data()), -25);
    EXPECT_LE(Config_Module_GetGeneralConfigInfo(general.data(), 2), 0);
    EXPECT_LE(Config_Module_SaveGeneralConfigInfo(general.data(), 2), 0);
    EXPECT_LT(Config_Module_GetSystemFunction(abilities.data(), -1, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(m_sim.Received(1).size(), 0) << "the maker's SDK was asked with another family's log-in handle";
}
