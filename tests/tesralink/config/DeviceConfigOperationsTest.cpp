// The configuration session's operations against the simulator: every
// configuration library function at its record's size, the reads that clear
// or keep the caller's record, the composite and checked reads, the direct
// commands, the device status block and the alarm-output switch.
#include "CConfigSessionFixture.h"
#include "adapters/CZelkConnect.h"
#include "adapters/SdkErrors.h"
#include "media/CDeviceConfigSession.h"
#include "stores/CDeviceStatusTable.h"

#include "Ravok.h"
#include "Setvane.h"
#include "SetvaneEncodeProfile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Session = CDeviceConfigSession;
using Bytes = std::vector<char>;

// Device 0 has the simulator's default abilities (alarm outputs, the new
// device status); device 1 has human detection with its PEA variant and
// neither of the others; device 2 has human detection alone.
class DeviceConfigOperationsTest : public CConfigSessionFixture
{
protected:
    // The position in the array is the simulator's device index. The empty first object leaves
    // device 0 at its defaults, so tests about abilities depend on this order.
    QJsonObject SimulatorConfig() const override
    {
        const QJsonObject pea { { "AlarmFunction",
            QJsonObject { { "MotionDetect", true }, { "HumanDection", true }, { "PEAInHumanPed", true } } } };
        const QJsonObject human { { "AlarmFunction", QJsonObject { { "HumanDection", true } } } };
        return QJsonObject { { "devices",
            QJsonArray {
                QJsonObject(), QJsonObject { { "abilities", pea } }, QJsonObject { { "abilities", human } } } } };
    }

    void SetUp() override
    {
        CConfigSessionFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the sessions would be opened on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        for (int id = 1; id <= 3; ++id)
            Open(id);
    }

    // Sessions are numbered by device id from 1, while m_sim and StoredRecord count devices from
    // 0. S(1) and Received(0) therefore concern the same device, and S(2) goes with Received(1).
    Session &S(int deviceId) { return *m_sessions.at(deviceId); }

    // The simulator's journal of one kind of request for one command.
    QJsonArray Requests(int device, const char *kind, int command)
    {
        // The journal grows until ClearReceived empties it, so a test that expects an exact number
        // of entries has to clear it first or use a command that nothing before it has sent.
        QJsonArray found;
        for (const QJsonValue &entry : m_sim.Received(device, kind)) {
            if (entry.toObject().value("command").toInt() == command)
                found.append(entry);
        }
        return found;
    }
    QJsonArray Sets(int device, int command) { return Requests(device, "setConfig", command); }
    QJsonArray Gets(int device, int command) { return Requests(device, "getConfig", command); }
};

// Makes a record of the given size whose bytes run from 1 to 251 and are never zero, so a cleared
// or missing byte cannot pass for a saved one. With seed 1 the first bytes are 2 and 33, and byte
// 9 is (279 + 1) % 251 + 1 = 30. Different small seeds differ at every position.
Bytes Pattern(int size, int seed)
{
    Bytes bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 251 + 1);
    return bytes;
}

// One configuration: its get and save operations, its record and the device
// command it travels as.
struct Row
{
    const char *name;
    int size;
    int command;
    // True when the operation takes a channel, which must then appear in the request. Whole-device
    // operations are expected to travel with channel -1.
    bool channel;
    // Null for a record that can only be written, as save is null for one that can only be read.
    // The test skips the missing direction.
    std::function<int(Session &, int, void *)> get;
    std::function<int(Session &, int, const void *)> save;
};

// These four give operations with and without a channel one common signature, so the table can
// hold them all and the test can call them alike.
#define GET(op) [](Session &s, int, void *r) { return s.op(r); }
#define GET_CH(op) [](Session &s, int ch, void *r) { return s.op(ch, r); }
#define SAVE(op) [](Session &s, int, const void *r) { return s.op(r); }
#define SAVE_CH(op) [](Session &s, int ch, const void *r) { return s.op(ch, r); }

// The configurations whose record travels whole as one binary command.
const std::vector<Row> &BinaryRows()
{
    // Built once, on the first call, and returned by reference. The alarm input read needs a kind
    // before the record and the device search takes its channel after the record, so those rows
    // spell out their lambdas. A new row needs the size and command that the simulator will see,
    // because both are checked against its journal.
    static const std::vector<Row> rows {
        { "NetCommon", SETVANE_NET_COMMON_SIZE, SETVANE_CMD_NET_COMMON, false, GET(GetNetCommonConfigInfo),
            SAVE(SaveNetCommonConfigInfo) },
        { "Disk", SETVANE_DISK_INFO_SIZE, SETVANE_CMD_DISK_INFO, false, GET(GetDiskInfo), SAVE(SetDiskCtlInfo) },
        { "Record", SETVANE_RECORD_CONFIG_SIZE, SETVANE_CMD_RECORD_CONFIG, true, GET_CH(GetRecordConfigInfo),
            SAVE_CH(SaveRecordConfigInfo) },
        { "Snapshot", SETVANE_SNAPSHOT_CONFIG_SIZE, SETVANE_CMD_SNAPSHOT_CONFIG, true, GET_CH(GetSnapshotConfigInfo),
            SAVE_CH(SaveSnapshotConfigInfo) },
        { "Defaults", SETVANE_RESUME_DEFAULT_SIZE, SETVANE_CMD_RESUME_DEFAULT, false, GET(GetDefaultSetInfo),
            SAVE(ResumeDefault) },
        { "Encode", SETVANE_ENCODE_CONFIG_SIZE, SETVANE_CMD_ENCODE_CONFIG, true, GET_CH(GetEncodeConfigInfo),
            SAVE_CH(SaveEncodeConfigInfo) },
        { "Camera", SETVANE_CAMERA_PARAM_SIZE, SETVANE_CMD_CAMERA_PARAM, true, GET_CH(GetCameraParamInfo),
            SAVE_CH(SaveCameraParamInfo) },
        { "Abnormal", SETVANE_ABNORMAL_ALARM_SIZE, SETVANE_CMD_ABNORMAL_ALARM, false, GET(GetAbnormalAlarmConfigInfo),
            SAVE(SaveAbnormalAlarmConfigInfo) },
        { "Motion", SETVANE_MOTION_ALARM_SIZE, SETVANE_CMD_MOTION_ALARM, true, GET_CH(GetMotionAlarmConfigInfo),
            SAVE_CH(SaveMotionAlarmConfigInfo) },
        { "Shelter", SETVANE_SHELTER_ALARM_SIZE, SETVANE_CMD_SHELTER_ALARM, true, GET_CH(GetShelterAlarmConfigInfo),
            SAVE_CH(SaveShelterAlarmConfigInfo) },
        { "VideoLoss", SETVANE_VIDEO_LOSS_ALARM_SIZE, SETVANE_CMD_VIDEO_LOSS_ALARM, true,
            GET_CH(GetVideoLossAlarmConfigInfo), SAVE_CH(SaveVideoLossAlarmConfigInfo) },
        { "AlarmIn", SETVANE_ALARM_IN_SIZE, SETVANE_CMD_ALARM_IN, true,
            [](Session &s, int ch, void *r) { return s.GetAlarmInConfigInfo(ch, 0, r); },
            SAVE_CH(SaveAlarmInConfigInfo) },
        { "AlarmOut", SETVANE_ALARM_OUT_SIZE, SETVANE_CMD_ALARM_OUT, false, GET(GetAlarmOutConfigInfo),
            SAVE(SaveAlarmOutConfigInfo) },
        { "SafeQuestion", SETVANE_SAFE_QUESTION_SIZE, SETVANE_CMD_SAFE_QUESTION, false, GET(GetUserManagerSafeQuestion),
            SAVE(SaveUserManagerSafeQuestion) },
        { "DigChannel", SETVANE_DIG_CHANNEL_SIZE, SETVANE_CMD_DIG_CHANNEL, false, GET(GetDigChannelInfo),
            SAVE(SaveDigChannelInfo) },
        { "Uart", SETVANE_UART_CONFIG_SIZE, SETVANE_CMD_UART, false, GET(GetUartConfigInfo), SAVE(SaveUartConfigInfo) },
        { "AutoMaintain", SETVANE_AUTO_MAINTAIN_SIZE, SETVANE_CMD_AUTO_MAINTAIN, false, GET(GetAutoMaintainConfigInfo),
            SAVE(SaveAutoMaintainConfigInfo) },
        { "ImportExport", SETVANE_IMPORT_EXPORT_SIZE, SETVANE_CMD_IMPORT_EXPORT, false, GET(GetExportConfigInfo),
            SAVE(SaveImportConfigInfo) },
        { "ChannelMode", SETVANE_CHANNEL_MODE_SIZE, SETVANE_CMD_CHANNEL_MODE, false, GET(GetChannelModeConfigInfo),
            SAVE(SaveChannelModeConfigInfo) },
        { "Plate", SETVANE_PLATE_CHECK_SIZE, SETVANE_CMD_PLATE_CHECK, true, GET_CH(GetPlateCheckAlarmConfigInfo),
            SAVE_CH(SavePlateCheckAlarmConfigInfo) },
        { "Blur", SETVANE_BLUR_CHECK_SIZE, SETVANE_CMD_BLUR_CHECK, true, GET_CH(GetBlurCheckAlarmConfigInfo),
            SAVE_CH(SaveBlurCheckAlarmConfigInfo) },
        { "Face", SETVANE_FACE_CHECK_SIZE, SETVANE_CMD_FACE_CHECK, true, GET_CH(GetFaceCheckAlarmConfigInfo),
            SAVE_CH(SaveFaceCheckAlarmConfigInfo) },
        { "FaceMotion", SETVANE_FACE_MOTION_CHECK_SIZE, SETVANE_CMD_FACE_MOTION_CHECK, true,
            GET_CH(GetFaceMotionCheckAlarmConfigInfo), SAVE_CH(SaveFaceMotionCheckAlarmConfigInfo) },
        { "VideoAnalyse", SETVANE_VIDEO_ANALYSE_SIZE, SETVANE_CMD_VIDEO_ANALYSE, true,
            GET_CH(GetVideoAnalyseAlarmConfigInfo), SAVE_CH(SaveVideoAnalyseAlarmConfigInfo) },
        { "SnapSchedule", SETVANE_SNAP_SCHEDULE_SIZE, SETVANE_CMD_SNAP_SCHEDULE, true,
            GET_CH(GetSnapScheduleConfigInfo), SAVE_CH(SaveSnapScheduleConfigInfo) },
        { "HumanMotion", SETVANE_HUMAN_MOTION_SIZE, SETVANE_CMD_HUMAN_MOTION, true,
            GET_CH(GetHumanMotionAlarmConfigInfo), SAVE_CH(SaveHumanMotionAlarmConfigInfo) },
        // Read-only records: the device's default answers.
        { "Version", SETVANE_SYSTEM_VERSION_SIZE, SETVANE_CMD_SYSTEM_VERSION, false, GET(GetSystemVirsionInfo),
            nullptr },
        { "Wifi", SETVANE_WIFI_DEVICES_SIZE, SETVANE_CMD_WIFI_DEVICES, false, GET(SearchWifiDevices), nullptr },
        { "Users", SETVANE_USER_MANAGE_SIZE, SETVANE_CMD_USER_MANAGE, false, GET(GetUserManagerConfigInfo), nullptr },
        { "DigRemote", SETVANE_DIG_REMOTE_CHANNEL_SIZE, SETVANE_CMD_DIG_REMOTE_CHANNEL, false,
            GET(GetDigRemoteChannelInfo), nullptr },
        { "LocalSearch", SETVANE_NET_COMMON_SEARCH_SIZE, SETVANE_CMD_LOCAL_SEARCH, false, GET(SearchLocalDeviceList),
            nullptr },
        { "DeviceSearch", SETVANE_NET_DEV_LIST_SIZE, SETVANE_CMD_DEVICE_SEARCH, true,
            [](Session &s, int ch, void *r) { return s.SearchDeviceList(r, ch); }, nullptr },
        { "Upgrade", SETVANE_UPGRADE_SIZE, SETVANE_CMD_UPGRADE, false, GET(GetUpgradeConfigInfo), nullptr },
        { "DecoderState", SETVANE_DECODER_STATE_SIZE, SETVANE_CMD_DECODER_STATE, false,
            [](Session &s, int, void *r) { return s.GetNetDecorderChnStatusConfig(r); }, nullptr },
        { "ChannelName", SETVANE_CHANNEL_NAME_SIZE, SETVANE_CMD_CHANNEL_NAME, false, GET(GetChannelName), nullptr },
        // Write-only records.
        { "AddUser", SETVANE_USER_INFO_SIZE, SETVANE_CMD_ADD_USER, false, nullptr, SAVE(AddUserInfo) },
        { "AddGroup", SETVANE_USER_GROUP_SIZE, SETVANE_CMD_ADD_GROUP, false, nullptr, SAVE(AddGroupInfo) },
        { "ModifyUser", SETVANE_MODIFY_USER_SIZE, SETVANE_CMD_MODIFY_USER, false, nullptr, SAVE(ModifyUserInfo) },
        { "ModifyGroup", SETVANE_MODIFY_GROUP_SIZE, SETVANE_CMD_MODIFY_GROUP, false, nullptr, SAVE(ModifyGroupInfo) },
        { "ModifyPassword", SETVANE_MODIFY_PASSWORD_SIZE, SETVANE_CMD_MODIFY_PASSWORD, false, nullptr,
            SAVE(ModifyPassword) },
        { "IpSet", SETVANE_IP_SET_SIZE, SETVANE_CMD_IP_SET, false, nullptr, SAVE(ModifyDeviceCommNetInfo) },
        { "DeleteUser", SETVANE_USER_INFO_SIZE, SETVANE_CMD_DELETE_USER, false, nullptr, SAVE(DeleteUserInfo) },
        { "DeleteGroup", SETVANE_USER_GROUP_SIZE, SETVANE_CMD_DELETE_GROUP, false, nullptr, SAVE(DeleteGroupInfo) },
    };
    return rows;
}

#undef GET
#undef GET_CH
#undef SAVE
#undef SAVE_CH

// Captures the debug output while it lives.
class CDebugCapture
{
public:
    CDebugCapture()
    {
        // Drops what an earlier capture left in the shared list. No lock is taken, as this class's
        // handler is not installed yet.
        s_lines.clear();
        // Debug lines are off by default; the capture reads every line.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        // The former handler is kept so that the destructor can put it back; until then messages
        // go to the list and not to the usual output.
        m_previous = qInstallMessageHandler(&CDebugCapture::Handle);
    }
    ~CDebugCapture()
    {
        // Later tests get their normal output back here. The lines already captured stay in the
        // static list until the next capture clears them.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString Text() const
    {
        // Messages can arrive from other threads, as Qt calls the handler on the thread that logs,
        // so reading the list takes the same lock as adding to it.
        QMutexLocker lock(&s_mutex);
        return s_lines.join('\n');
    }

private:
    // Qt takes a plain function pointer here, so the handler cannot reach an object. This is why
    // the list and its mutex are static, and why two captures at once would share and clear the
    // same lines.
    static void Handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(text);
    }
    static QMutex s_mutex;
    static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
QMutex CDebugCapture::s_mutex;
QStringList CDebugCapture::s_lines;

} // namespace

TEST_F(DeviceConfigOperationsTest, EveryFunctionRunsAtItsRecordSize)
{
    // A channel other than 0 and -1, so that an operation which dropped its channel or sent a
    // default one would be noticed in the journal.
    constexpr int kChannel = 1;
    int seed = 0;
    for (const Row &row : BinaryRows()) {
        SCOPED_TRACE(row.name);
        // Every row expects exactly one set and one get of its own command, so the requests of the
        // rows before it must not be counted.
        ASSERT_TRUE(m_sim.ClearReceived(0));
        // A null record reaches nothing.
        if (row.get) {
            EXPECT_EQ(row.get(S(1), kChannel, nullptr), -1);
        }
        if (row.save) {
            EXPECT_EQ(row.save(S(1), kChannel, nullptr), -1);
        }
        // Both null calls have to be turned down before anything goes out: the journal holds no
        // request of any kind, not just none of this command.
        EXPECT_EQ(m_sim.Received(0).size(), 0);

        const int channel = row.channel ? kChannel : -1;
        // The seed rises with every row, so a record stored under one command cannot be mistaken
        // for the record of another.
        const Bytes saved = Pattern(row.size, ++seed);
        // The disk record carries an operation the device carries out: a
        // pattern names none, so the device refuses it and keeps its disks.
        const bool operation = row.command == SETVANE_CMD_DISK_INFO;
        // A network change acts on the found device it names (a pattern names
        // none, so it is refused); a recorder's offer and its network search
        // are answered from the simulated devices, not from what was stored;
        // the version record tells what the device is.
        const bool netChange = row.command == SETVANE_CMD_IP_SET;
        const bool derived = row.command == SETVANE_CMD_DIG_REMOTE_CHANNEL || row.command == SETVANE_CMD_LOCAL_SEARCH
            || row.command == SETVANE_CMD_SYSTEM_VERSION;
        // A channel mode record names a mode the device does not list: refused.
        const bool modes = row.command == SETVANE_CMD_CHANNEL_MODE;
        // The user commands change the device's accounts: a pattern names no
        // user or group of it (only a new group may go in), and the device's
        // code comes back unchanged.
        const bool account = row.command >= SETVANE_CMD_ADD_USER && row.command <= SETVANE_CMD_DELETE_GROUP;
        // For the disk record this holds what the device reports before the refused save; the
        // later read must give the same. The journal is cleared afterwards because this extra read
        // would otherwise be counted with the one under test.
        Bytes before(static_cast<size_t>(row.size), 0);
        if (operation) {
            EXPECT_EQ(row.get(S(1), kChannel, before.data()), 1);
            ASSERT_TRUE(m_sim.ClearReceived(0));
        }
        if (row.save) {
            const int result = row.save(S(1), kChannel, saved.data());
            if (account) {
                EXPECT_TRUE(result == 1 || (result >= -1013 && result <= -1006)) << result;
            } else {
                // The conditional covers all three flags joined together: a refused save gives -1
                // and a stored one gives 1. The request is expected in the journal in both cases,
                // since it is the device that refuses.
                EXPECT_EQ(result, operation || netChange || modes ? -1 : 1);
            }
            const QJsonArray sets = Sets(0, row.command);
            ASSERT_EQ(sets.size(), 1);
            const QJsonObject set = sets[0].toObject();
            EXPECT_EQ(set.value("channel").toInt(), channel);
            // The two deletes take a whole user or group record from the caller but send only its
            // name field, so the size on the wire is smaller than the record.
            const bool deleteByName = row.command == SETVANE_CMD_DELETE_USER || row.command == SETVANE_CMD_DELETE_GROUP;
            EXPECT_EQ(set.value("size").toInt(), deleteByName ? SETVANE_NAME_SIZE : row.size);
        }
        if (row.get) {
            // The fill differs from the zeros expected of an unsaved record, so bytes the read
            // does not write are caught.
            Bytes back(static_cast<size_t>(row.size), '\x5A');
            EXPECT_EQ(row.get(S(1), kChannel, back.data()), 1);
            const QJsonArray gets = Gets(0, row.command);
            ASSERT_EQ(gets.size(), 1);
            EXPECT_EQ(gets[0].toObject().value("channel").toInt(), channel);
            // Unsaved: what the device holds (its channel names), else zeros.
            const QByteArray held = StoredRecord(0, row.command, -1);
            const Bytes unsaved
                = held.isEmpty() ? Bytes(static_cast<size_t>(row.size), 0) : Bytes(held.begin(), held.end());
            if (row.command == SETVANE_CMD_USER_MANAGE) {
                // The device's own users, passwords never read back.
                int32_t users = 0;
                // Copied out byte by byte, since an offset into a char buffer need not be aligned
                // for an int32_t.
                std::memcpy(&users, back.data() + SETVANE_UM_USER_COUNT_OFFSET, 4);
                EXPECT_GE(users, 1);
                // The first user's entry is enough here; its password field must be blank from end
                // to end.
                EXPECT_EQ(QByteArray(back.data() + SETVANE_UM_USERS_OFFSET + SETVANE_USER_PASSWORD_OFFSET,
                              SETVANE_PASSWORD_SIZE),
                    QByteArray(SETVANE_PASSWORD_SIZE, '\0'));
            } else if (!derived && !modes) {
                // Three expectations in one: a refused disk operation leaves the earlier state, a
                // saved record comes back as saved, and a read-only record equals what the device
                // holds. Derived records and the channel mode are left out because their content
                // does not come from the pattern.
                EXPECT_TRUE(back == (operation ? before : row.save ? saved : unsaved));
            }
        }
    }
}

TEST_F(DeviceConfigOperationsTest, PtzSaveTakesTheChannelAndTheReadDoesNot)
{
    const Bytes saved = Pattern(SETVANE_PTZ_CONFIG_SIZE, 11);
    // Channel 2 tells the two directions apart: the save stores the record under the channel it is
    // given, while the read has no channel argument and asks for -1.
    EXPECT_EQ(S(1).SavePTZConfigInfo(2, saved.data()), 1);
    EXPECT_EQ(StoredRecord(0, SETVANE_CMD_PTZ_CONFIG, 2), QByteArray(saved.data(), SETVANE_PTZ_CONFIG_SIZE));
    // Stores the same pattern for the whole device, which is where the read below looks.
    EXPECT_EQ(S(1).SavePTZConfigInfo(-1, saved.data()), 1);
    Bytes back(SETVANE_PTZ_CONFIG_SIZE, 0);
    EXPECT_EQ(S(1).GetPTZConfigInfo(back.data()), 1);
    EXPECT_TRUE(back == saved);
    const QJsonArray gets = Gets(0, SETVANE_CMD_PTZ_CONFIG);
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets[0].toObject().value("channel").toInt(), -1);
    EXPECT_EQ(S(1).GetPTZConfigInfo(nullptr), -1);
    EXPECT_EQ(S(1).SavePTZConfigInfo(0, nullptr), -1);
}

TEST_F(DeviceConfigOperationsTest, NetworkServicesTravelBySize)
{
    int seed = 0;
    // The services and their record sizes come from the shared table, so a service added there is
    // tested here with no further change.
    for (const setvane::RecordSize &service : setvane::kNetServices) {
        SCOPED_TRACE(service.command);
        // A service has no command of its own in the table: its number is added to a common base.
        // Each service thus has a distinct command, and the journal needs no clearing between
        // rounds.
        const int command = SETVANE_CMD_NET_SERVICE_BASE + service.command;
        const Bytes saved = Pattern(service.size, ++seed);
        // The PMS clear and the mail and FTP tests are requests the device
        // answers, not records it keeps.
        const bool request = service.command == 1005 || service.command == 1006 || service.command == 1007;
        // For the three requests the result is not compared, since it depends on what the device
        // answers. That they were sent, and at the right size, is still checked.
        const int result = S(1).SaveNetServiceConfigInfo(service.command, saved.data());
        if (!request)
            EXPECT_EQ(result, 1);
        const QJsonArray sets = Sets(0, command);
        ASSERT_EQ(sets.size(), 1);
        EXPECT_EQ(sets[0].toObject().value("size").toInt(), service.size);
        if (request)
            continue;
        Bytes back(static_cast<size_t>(service.size), 0);
        EXPECT_EQ(S(1).GetNetServiceConfigInfo(service.command, back.data()), 1);
        EXPECT_TRUE(back == saved);
    }
    Bytes record(64, 0);
    // A service number that is turned down even though a usable record is passed.
    EXPECT_EQ(S(1).GetNetServiceConfigInfo(7, record.data()), -1);
    EXPECT_EQ(S(1).GetNetServiceConfigInfo(0, nullptr), -1);
    EXPECT_EQ(S(1).SaveNetServiceConfigInfo(0, nullptr), -1);
}

TEST_F(DeviceConfigOperationsTest, JsonKeptRecordsAndStreamValues)
{
    // The general record: what was read is saved and read back the same.
    Bytes general(SETVANE_GENERAL_CONFIG_SIZE, 0);
    ASSERT_EQ(S(1).GetGeneralConfigInfo(general.data()), 1);
    ASSERT_EQ(S(1).SaveGeneralConfigInfo(general.data()), 1);
    Bytes again(SETVANE_GENERAL_CONFIG_SIZE, 0);
    ASSERT_EQ(S(1).GetGeneralConfigInfo(again.data()), 1);
    // Compared only up to the time part, as the clock may have moved on between the two reads.
    EXPECT_EQ(memcmp(general.data(), again.data(), SETVANE_TIME_OFFSET), 0);
    EXPECT_EQ(S(1).GetGeneralConfigInfo(nullptr), -1);
    EXPECT_EQ(S(1).SaveGeneralConfigInfo(nullptr), -1);

    // The car-shape record: its first 2570 bytes travel; a read clears the rest.
    Bytes car(SETVANE_CARSHAPE_CONFIG_SIZE, '\x33');
    ASSERT_EQ(S(1).GetCarShapeAlarmConfigInfo(2, car.data()), 1);
    // The first byte past the travelling part was 0x33 before the read and must now be cleared.
    EXPECT_EQ(car[SETVANE_CARSHAPE_PART_SIZE], 0);
    car[0] = 1; // Enable
    ASSERT_EQ(S(1).SaveCarShapeAlarmConfigInfo(2, car.data()), 1);
    Bytes carBack(SETVANE_CARSHAPE_CONFIG_SIZE, 0);
    ASSERT_EQ(S(1).GetCarShapeAlarmConfigInfo(2, carBack.data()), 1);
    // The whole record can be compared although only its first part travels: the earlier read
    // cleared the tail of one buffer, and the other started with zeros.
    EXPECT_TRUE(carBack == car);

    // The abilities and the display record with its general part.
    Bytes abilities(SETVANE_SYSTEM_FUNCTION_SIZE, 0);
    EXPECT_EQ(S(1).GetSystemFunction(abilities.data(), -1), 1);
    EXPECT_EQ(abilities[SETVANE_ABILITY_ALARM_CONFIG], 1);
    // The display read fills two records one after the other, so the caller's buffer must have
    // room for both. A buffer of the display size alone would be overrun.
    Bytes display(SETVANE_DISPLAY_CONFIG_SIZE + SETVANE_GENERAL_CONFIG_SIZE, 0);
    const Bytes shown = Pattern(SETVANE_DISPLAY_CONFIG_SIZE, 9);
    ASSERT_EQ(S(1).SaveDisplayConfigInfo(shown.data()), 1);
    ASSERT_EQ(S(1).GetDisplayConfigInfo(display.data()), 1);
    // The front of the buffer is the display record itself. The save took only this part, without
    // the general record behind it.
    EXPECT_EQ(memcmp(display.data(), shown.data(), shown.size()), 0);
    // Record 39 carries the general and location parts at 4 and 96, where
    // the settings page leaves the bytes alone.
    EXPECT_EQ(memcmp(display.data() + SETVANE_DISPLAY_CONFIG_SIZE, general.data() + 4, SETVANE_GENERAL_PART_SIZE), 0);
    // The offsets differ on the two sides. Behind the display record the general part starts at 0
    // and the location part at SETVANE_LOCATION_OFFSET; in the general record they follow each
    // other from byte 4.
    EXPECT_EQ(memcmp(display.data() + SETVANE_DISPLAY_CONFIG_SIZE + SETVANE_LOCATION_OFFSET,
                  general.data() + 4 + SETVANE_GENERAL_PART_SIZE, SETVANE_LOCATION_PART_SIZE),
        0);

    // Stream values and frame changes: the library's answer as it is.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    Bytes encode(SETVANE_ENCODE_CONFIG_SIZE, 0);
    int table[SETVANE_STREAM_TABLE_SIZE / sizeof(int)] = {};
    // The stream number selects the table that is fetched: stream 1 asks for the extra table, and
    // the frame change below, on stream 0, asks for the main one.
    EXPECT_EQ(S(1).GetCodeStreamValue(encode.data(), 1, 1, table), 0); // the empty record's bit rate
    EXPECT_EQ(Gets(0, SETVANE_CMD_STREAM_EXTRA).size(), 1);
    const Bytes format = Pattern(SETVANE_VIDEO_FORMAT_SIZE, 4);
    // A frame change first sends the video format as a set and then reads the rate table, so it
    // leaves one entry of each kind in the journal.
    EXPECT_EQ(S(1).FrameChange(encode.data(), 1, format.data(), 0, table), 0);
    const QJsonArray formats = Sets(0, SETVANE_CMD_VIDEO_FORMAT);
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].toObject().value("size").toInt(), SETVANE_VIDEO_FORMAT_SIZE);
    EXPECT_EQ(Gets(0, SETVANE_CMD_STREAM_MAIN).size(), 1);
    // Stream 5 does not exist. The library's error is handed on as it is, without being turned
    // into -1.
    EXPECT_EQ(S(1).GetCodeStreamValue(encode.data(), 1, 5, table), SETVANE_ERR_PARAM);
}

TEST_F(DeviceConfigOperationsTest, StreamRatesFollowTheTablesTimesTheFrameRate)
{
    using Profile = setvane::EncodeProfile;
    struct Case
    {
        const char *what;
        int channel;
        int stream;
        int compression; // -1: as built
        int fps; // -1: as built
        int standard;
        int resolution; // -1: as built
        // The first six table entries expected, in the order the library writes them.
        std::vector<int> rates;
        // The returned value is the bit rate in the encode record, not one taken from the table:
        // the case without a table row still returns 1024 beside six zeros.
        int value;
    };
    // Rates scale with fps over the full rate, which is 25 for standard 0 and 30 for standard 1,
    // and fractions are cut off. At 10 of 25 the entry 1024 becomes 409.6 and so 409, and 8192
    // becomes 3276. The main H.265 row equals 0.65 of the H.264 one: 1024 gives 665. A frame rate
    // of 60 counts as 25, so the full rates come out.
    const std::vector<Case> cases = {
        { "main 1080P H.265 at 25", 0, 0, -1, -1, 0, -1, { 665, 1331, 1996, 2662, 3993, 5324 }, 4096 },
        { "extra D1 H.265 at 25", 2, 1, -1, -1, 0, -1, { 332, 499, 665, 998, 1331, 1664 }, 1024 },
        { "H.264 at 10 of 25", 1, 0, 7, 10, 0, -1, { 409, 819, 1228, 1638, 2457, 3276 }, 4096 },
        { "full rate of standard 1", 0, 0, 7, 30, 1, -1, { 1024, 2048, 3072, 4096, 6144, 8192 }, 4096 },
        { "above the full rate counts as full", 0, 0, 7, 60, 0, -1, { 1024, 2048, 3072, 4096, 6144, 8192 }, 4096 },
        { "no table row", 0, 1, -1, -1, 0, 40, { 0, 0, 0, 0, 0, 0 }, 1024 },
        { "the whole device as its first channel", -1, 0, 7, 10, 0, -1, { 409, 819, 1228, 1638, 2457, 3276 }, 4096 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes encode = Profile::Build();
        // Finds the stream's half within the channel's block. Channel -1 uses the block of channel
        // 0, as the last case expects. From there compression lies at 0, resolution at 4 and the
        // frame rate at 16.
        const int half = Profile::LocalBlock(std::max(c.channel, 0)) + Profile::kHalf * c.stream;
        if (c.compression >= 0)
            Profile::Put(encode, half, c.compression);
        if (c.resolution >= 0)
            Profile::Put(encode, half + 4, c.resolution);
        if (c.fps >= 0)
            Profile::Put(encode, half + 16, c.fps);
        Profile::Put(encode, Profile::kVideoStandard, c.standard);
        int table[SETVANE_STREAM_TABLE_SIZE / sizeof(int)];
        // Filled with a value that is no expected rate, so entries the call leaves alone show up.
        // The case without a table row has to write real zeros over it.
        std::fill(std::begin(table), std::end(table), 77);
        EXPECT_EQ(S(1).GetCodeStreamValue(encode.data(), c.channel, c.stream, table), c.value);
        EXPECT_EQ(std::vector<int>(table, table + 6), c.rates);
        EXPECT_EQ(table[7], 0) << "the rest of the table is the device's";
        // A frame change gives the same rates for the record as it stands.
        const Bytes previous(encode.begin() + half, encode.begin() + half + SETVANE_VIDEO_FORMAT_SIZE);
        // Emptied again, since otherwise the rates of the first call would satisfy the comparison.
        std::fill(std::begin(table), std::end(table), 0);
        EXPECT_EQ(S(1).FrameChange(encode.data(), c.channel, previous.data(), c.stream, table), c.value);
        EXPECT_EQ(std::vector<int>(table, table + 6), c.rates);
    }

    // A digital channel takes its rates from its digital block.
    Bytes encode = Profile::Build(true);
    // Digital channels are numbered after the local ones, so digital block 1 answers for channel
    // kLocalChannels + 1. The small resolution gives rates well below those of the larger pictures
    // above, which shows that this block was the one used.
    Profile::Put(encode, Profile::DigitalBlock(1, 0) + 4, 4); // QCIF main
    int table[SETVANE_STREAM_TABLE_SIZE / sizeof(int)] = {};
    EXPECT_EQ(S(1).GetCodeStreamValue(encode.data(), Profile::kLocalChannels + 1, 0, table), 4096);
    EXPECT_EQ(std::vector<int>(table, table + 6), (std::vector<int> { 41, 83, 124, 249, 291, 332 }));
}

TEST_F(DeviceConfigOperationsTest, FailedReadsClearOrKeepTheCallersRecord)
{
    const int refused = translateSdkError(RAVOK_ERR_NO_RIGHT, SDK_FAMILY_MAKER);
    // The comparisons below rest on this code being a real error. If it translated to 0 or more, a
    // refused read could not be told from another outcome.
    ASSERT_LT(refused, 0);

    // A cleared read hands back its zeroed copy whole, also after a failure.
    Bytes motion(SETVANE_MOTION_ALARM_SIZE, '\x5A');
    // The error is meant for the next getConfig request only, so each failing read in this test
    // arms its own.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    EXPECT_EQ(S(1).GetMotionAlarmConfigInfo(0, motion.data()), refused);
    EXPECT_TRUE(motion == Bytes(SETVANE_MOTION_ALARM_SIZE, 0));

    // The disk read writes the caller's record only on success.
    Bytes disk(SETVANE_DISK_INFO_SIZE, '\x5A');
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    EXPECT_EQ(S(1).GetDiskInfo(disk.data()), refused);
    EXPECT_TRUE(disk == Bytes(SETVANE_DISK_INFO_SIZE, '\x5A'));

    // The display read reports the general read, and its failure stays one.
    Bytes display(SETVANE_DISPLAY_CONFIG_SIZE + SETVANE_GENERAL_CONFIG_SIZE, 0);
    // The maker's table turns -107 into 0, so the failure looks like neither success, which is 1,
    // nor a negative code. This line fixes that meaning before the display read relies on it.
    ASSERT_EQ(translateSdkError(-107, SDK_FAMILY_MAKER), 0);
    // Here the answer itself arrives and carries a "Ret" of 107, unlike the library errors above.
    // Only the general part of the display read is affected.
    ASSERT_TRUE(m_sim.SetNextRet(0, 107, "General.General"));
    EXPECT_EQ(S(1).GetDisplayConfigInfo(display.data()), 0);
}

TEST_F(DeviceConfigOperationsTest, CompositeCheckedAndNamedOperations)
{
    // Network id 8: service 1001 then service 2 in one record; the save sends service 2 only.
    const Bytes first = Pattern(324, 1);
    const Bytes second = Pattern(1680, 2);
    ASSERT_EQ(S(1).SaveNetServiceConfigInfo(1001, first.data()), 1);
    Bytes composite(324 + 1680, 0);
    // The leading 324 bytes stay zero on purpose. If the save sent service 1001 as well, it would
    // overwrite the pattern stored above and the comparison after the read would fail.
    memcpy(composite.data() + 324, second.data(), second.size());
    ASSERT_TRUE(m_sim.ClearReceived(0));
    ASSERT_EQ(S(1).SaveNetServiceComposite(composite.data()), 1);
    // Taken without a command filter, so a second set of any kind would be counted too.
    const QJsonArray sets = m_sim.Received(0, "setConfig");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].toObject().value("command").toInt(), SETVANE_CMD_NET_SERVICE_BASE + 2);
    Bytes back(324 + 1680, '\x5A');
    ASSERT_EQ(S(1).GetNetServiceComposite(back.data()), 1);
    EXPECT_EQ(memcmp(back.data(), first.data(), 324), 0);
    EXPECT_EQ(memcmp(back.data() + 324, second.data(), 1680), 0);
    // Only the second read's result counts.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    // The armed error hits the first of the two reads. The second goes through, so the call gives
    // 1 although the first part of the record is only zeros.
    EXPECT_EQ(S(1).GetNetServiceComposite(back.data()), 1);
    EXPECT_TRUE(Bytes(back.begin(), back.begin() + 324) == Bytes(324, 0));

    // Alarm input: the kind goes first, 16 bits wide; the save sends kind 0.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    Bytes alarmIn(SETVANE_ALARM_IN_SIZE, 0);
    // The kind is cut to 16 bits: 0x10003 becomes 0x0003, which travels low byte first as "0300".
    // It is sent as a set for the same channel before the alarm input is read.
    ASSERT_EQ(S(1).GetAlarmInConfigInfo(2, 0x10003, alarmIn.data()), 1);
    ASSERT_EQ(S(1).SaveAlarmInConfigInfo(2, alarmIn.data()), 1);
    const QJsonArray kinds = Sets(0, SETVANE_CMD_ALARM_IN_KIND);
    // One from the read and one from the save: both directions select a kind before they touch the
    // alarm input record.
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0].toObject().value("hex").toString(), "0300");
    EXPECT_EQ(kinds[0].toObject().value("channel").toInt(), 2);
    EXPECT_EQ(kinds[1].toObject().value("hex").toString(), "0000");

    // The checked motion read: -1 without a read unless human detection
    // without its PEA variant.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    ASSERT_TRUE(m_sim.ClearReceived(1));
    Bytes motion(SETVANE_MOTION_ALARM_SIZE, '\x5A');
    // Session 2 has the PEA variant and session 1 lacks human detection, so each fails a different
    // half of the condition. Neither may send a read or touch the caller's buffer, which still
    // holds its fill below.
    EXPECT_EQ(S(2).GetMotionAlarmConfigInfoChecked(0, motion.data()), -1);
    EXPECT_EQ(S(1).GetMotionAlarmConfigInfoChecked(0, motion.data()), -1);
    EXPECT_EQ(Gets(1, SETVANE_CMD_MOTION_ALARM).size(), 0);
    EXPECT_EQ(Gets(0, SETVANE_CMD_MOTION_ALARM).size(), 0);
    EXPECT_EQ(motion[0], '\x5A');
    EXPECT_EQ(S(3).GetMotionAlarmConfigInfoChecked(0, motion.data()), 1);
    // The device's factory record: its four channels at 0x0C, no byte of the fill left.
    int32_t channels = 0;
    std::memcpy(&channels, motion.data() + 0x0C, 4);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(std::count(motion.begin(), motion.end(), '\x5A'), 0);
    EXPECT_EQ(S(3).GetMotionAlarmConfigInfoChecked(0, nullptr), -1);

    // Deletes send the name field of the whole record.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    Bytes group(SETVANE_USER_GROUP_SIZE, 0);
    // The name sits at its own offset inside the zeroed record, so it is terminated and the bytes
    // before it stay zero. The delete must take the name from there and not from the start of the
    // record.
    strcpy(group.data() + SETVANE_GROUP_NAME_OFFSET, "operators");
    Bytes user(SETVANE_USER_INFO_SIZE, 0);
    strcpy(user.data() + SETVANE_USER_NAME_OFFSET, "guest");
    // The device knows neither; its codes come back as they are.
    EXPECT_EQ(S(1).DeleteGroupInfo(group.data()), -1010);
    EXPECT_EQ(S(1).DeleteUserInfo(user.data()), -1008);
    ASSERT_EQ(Sets(0, SETVANE_CMD_DELETE_GROUP).size(), 1);
    EXPECT_EQ(Sets(0, SETVANE_CMD_DELETE_GROUP)[0].toObject().value("size").toInt(), SETVANE_NAME_SIZE);
    ASSERT_EQ(Sets(0, SETVANE_CMD_DELETE_USER).size(), 1);
    EXPECT_EQ(Sets(0, SETVANE_CMD_DELETE_USER)[0].toObject().value("size").toInt(), SETVANE_NAME_SIZE);
}

TEST_F(DeviceConfigOperationsTest, DirectCommandsPassTheAdaptersCode)
{
    const int refused = translateSdkError(RAVOK_ERR_NO_RIGHT, SDK_FAMILY_MAKER);
    // One buffer serves every command in the table, so it has to be at least as large as the
    // largest record among them.
    Bytes record(9216, 0);
    struct Case
    {
        const char *name;
        int command;
        std::function<int(Session &, void *)> call;
    } cases[] = {
        { "get 188", 188, [](Session &s, void *r) { return s.GetConfig188(r); } },
        { "save 188", 188, [](Session &s, void *r) { return s.SaveConfig188(r); } },
        { "get 328", 328, [](Session &s, void *r) { return s.GetConfig328(r); } },
        { "save 328", 328, [](Session &s, void *r) { return s.SaveConfig328(r); } },
        { "get 340", 340, [](Session &s, void *r) { return s.GetConfig340(r); } },
        { "get 309", 309, [](Session &s, void *r) { return s.GetConfig309(r); } },
        { "save 235", 235, [](Session &s, void *r) { return s.SaveConfig235(r); } },
        { "get 84", 84, [](Session &s, void *r) { return s.GetConfig84And94(1, r); } },
        { "save 84", 84, [](Session &s, void *r) { return s.SaveConfig84And94(1, r); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(S(1), record.data()), 1);
        // The name's first word decides which kind of request gets the error. A row that writes
        // must begin with "save", or the error would wait for a read that never comes and the call
        // would succeed.
        const bool set = QByteArray(c.name).startsWith("save");
        // For the pair 84 and 94 the error falls on the first request, 84, and that code is what
        // the operation returns.
        ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, set ? "setConfig" : "getConfig"));
        EXPECT_EQ(c.call(S(1), record.data()), refused);
    }

    // 94 follows 84 only when 84 went through.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    // The record is 204 bytes with its parts in the reverse of the sending order: bytes 0 to 83
    // belong to 94, and bytes 84 to 203 are the 120 bytes of 84.
    const Bytes both = Pattern(204, 3);
    ASSERT_EQ(S(1).SaveConfig84And94(2, both.data()), 1);
    EXPECT_EQ(StoredRecord(0, 84, 2), QByteArray(both.data() + 84, 120));
    EXPECT_EQ(StoredRecord(0, 94, 2), QByteArray(both.data(), 84));
    Bytes read(204, 0);
    ASSERT_EQ(S(1).GetConfig84And94(2, read.data()), 1);
    EXPECT_TRUE(read == both);
    ASSERT_TRUE(m_sim.ClearReceived(0));
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "setConfig"));
    EXPECT_EQ(S(1).SaveConfig84And94(2, both.data()), refused);
    // With 84 refused, 94 must not be sent, so the device is not left with one half of the change.
    EXPECT_EQ(Sets(0, 94).size(), 0);
    // The fill shows that a refused first read also leaves the caller's record as it was.
    Bytes kept(204, '\x5A');
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    EXPECT_EQ(S(1).GetConfig84And94(2, kept.data()), refused);
    EXPECT_EQ(Gets(0, 94).size(), 0);
    EXPECT_EQ(kept[0], '\x5A');

    // Missing record, device or adapter: the operation's own answer, nothing sent.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    // The answers without a device request are not uniform: 188 gives 0 where 328 and the pair
    // give -1. Callers may depend on either, so keep each operation's own value.
    EXPECT_EQ(S(1).GetConfig188(nullptr), 0);
    EXPECT_EQ(S(1).GetConfig328(nullptr), -1);
    EXPECT_EQ(S(1).GetConfig84And94(0, nullptr), -1);
    // No adapter goes with this vendor number, so the device is still known but cannot be reached.
    m_host->devices[1].Vendor = 7;
    EXPECT_EQ(S(1).GetConfig188(record.data()), 0);
    EXPECT_EQ(S(1).SaveConfig235(record.data()), 0);
    EXPECT_EQ(S(1).GetConfig328(record.data()), -1);
    EXPECT_EQ(S(1).SaveConfig84And94(0, record.data()), -1);
    // Takes the device away from the host while its session stays open, so each call has to look
    // the device up again and cope with not finding it.
    m_host->devices.erase(1);
    EXPECT_EQ(S(1).GetConfig340(record.data()), 0);
    EXPECT_EQ(S(1).SaveConfig328(record.data()), -1);
    EXPECT_EQ(S(1).GetDeviceStatusInfo(), 0);
    EXPECT_EQ(m_sim.Received(0).size(), 0);
}

TEST_F(DeviceConfigOperationsTest, DeviceStatusBlockFollowsTheFirstGoodRead)
{
    // No "SupportDeviceInfoNew": no exchange and no block.
    EXPECT_EQ(S(2).GetDeviceStatusInfo(), 0);
    EXPECT_EQ(Gets(1, 275).size(), 0);
    // A block number of 0 means that the device has no status block.
    EXPECT_EQ(m_host->devices[2].StatusBlock, 0);

    // A refused read makes no block either.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    EXPECT_LT(S(1).GetDeviceStatusInfo(), 0);
    EXPECT_EQ(m_host->devices[1].StatusBlock, 0);

    // Started after the refused read, so the captured text comes from the successful reads alone.
    CDebugCapture debug;
    EXPECT_EQ(S(1).GetDeviceStatusInfo(), 1);
    const int32_t block = m_host->devices[1].StatusBlock;
    ASSERT_TRUE(CDeviceStatusTable::Exists(block));
    char version[64] = {};
    // The version text lies at byte 168 of the block. The zeroed buffer keeps it terminated if
    // fewer than 64 characters are stored.
    ASSERT_TRUE(CDeviceStatusTable::Read(block, 168, version, sizeof(version)));
    EXPECT_STREQ(version, "V1.0.0.0.00000.0.0");
    // The version has to be logged both while still empty and once filled in. The newline pins the
    // empty one to the end of its line.
    EXPECT_TRUE(debug.Text().contains("Version: \"\"\n"));
    EXPECT_TRUE(debug.Text().contains("Version: \"V1.0.0.0.00000.0.0\""));

    // Later reads keep the block.
    EXPECT_EQ(S(1).GetDeviceStatusInfo(), 1);
    // The block number must stay the same, because whoever noted it after the first read goes on
    // reading through it.
    EXPECT_EQ(m_host->devices[1].StatusBlock, block);

    // The connection count is the streams the device sends now.
    const auto connections = [&] {
        int32_t count = -1;
        EXPECT_EQ(S(1).GetDeviceStatusInfo(), 1);
        EXPECT_TRUE(CDeviceStatusTable::Read(block, 0, &count, sizeof(count)));
        return count;
    };
    EXPECT_EQ(connections(), 0);
    // Atomic because the stream callback may run on another thread. Its address is handed to both
    // streams, so it has to outlive them.
    std::atomic<int> frames { 0 };
    const StreamDataCallback counting = [](int, int, const unsigned char *, int, void *user) {
        ++*static_cast<std::atomic<int> *>(user);
        return 1;
    };
    const int login = m_host->devices[1].LoginHandle;
    const int first = m_adapter->ConnectChanel(login, 0, 0, 0, nullptr, counting, &frames);
    const int second = m_adapter->ConnectChanel(login, 1, 1, 0, nullptr, counting, &frames);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // The device counts a stream from its attach; the count is read again
    // until it settles, never for long.
    const auto settlesAt = [&](int expected) {
        // Tries every 20 ms for at most five seconds. Each try is a full status read, as the count
        // in the block changes only when the block is refreshed.
        const QDeadlineTimer deadline(5000);
        while (connections() != expected && !deadline.hasExpired())
            QThread::msleep(20);
        // Reads once more and returns the real count, so after a timeout the failure message shows
        // what the device reported.
        return connections();
    };
    EXPECT_EQ(settlesAt(2), 2);
    m_adapter->DisconnectChanel(second, login, 1, 0);
    EXPECT_EQ(settlesAt(1), 1);
    // Both streams are ended before the test returns, since they hold a pointer to the local frame
    // counter.
    m_adapter->DisconnectChanel(first, login, 0, 0);
}

TEST_F(DeviceConfigOperationsTest, AlarmOutputSwitchFlipsOneOutput)
{
    Bytes outputs(SETVANE_ALARM_OUT_SIZE, 0);
    // An output takes eight bytes from byte 16 on, the mode first and the value after it. Output 2
    // has its mode at 32 and its value at 36; output 63, the last, ends at byte 528.
    const auto setEntry = [&outputs](int n, int32_t mode, int32_t value) {
        memcpy(outputs.data() + 16 + 8 * n, &mode, 4);
        memcpy(outputs.data() + 20 + 8 * n, &value, 4);
    };
    setEntry(2, 1, 7);
    setEntry(3, 2, 7);
    setEntry(63, 0, 7);
    ASSERT_EQ(S(1).SaveAlarmOutConfigInfo(outputs.data()), 1);

    const auto switchOutput = [this](int n) {
        // Only the output number at byte 12 is filled in. The other entries are zero here, so the
        // states that survive a switch have to come from the device's record and not from this
        // request.
        Bytes request(SETVANE_ALARM_OUT_SIZE, 0);
        const int32_t number = n;
        memcpy(request.data() + 12, &number, 4);
        return S(1).SwitchAlarmOut(request.data());
    };
    const auto entry = [this](int n) {
        const QByteArray stored = StoredRecord(0, SETVANE_CMD_ALARM_OUT, -1);
        int32_t values[2] = {};
        memcpy(values, stored.constData() + 16 + 8 * n, 8);
        return std::make_pair(values[0], values[1]);
    };
    EXPECT_EQ(switchOutput(2), 1);
    // The switch turns mode 1 into 2, and modes 2 and 0 into 1. The value of the switched output
    // is set from 7 to 0 each time.
    EXPECT_EQ(entry(2), std::make_pair(2, 0));
    EXPECT_EQ(switchOutput(3), 1);
    EXPECT_EQ(entry(3), std::make_pair(1, 0));
    EXPECT_EQ(switchOutput(63), 1);
    EXPECT_EQ(entry(63), std::make_pair(1, 0));
    // Output 2 keeps the state from the first switch after two others were flipped, so a switch
    // writes back the rest of the record unchanged.
    EXPECT_EQ(entry(2), std::make_pair(2, 0));

    // Outside the record, a null request, a device without alarm outputs.
    ASSERT_TRUE(m_sim.ClearReceived(0));
    // Valid outputs run from 0 to 63, so these two lie just outside on either side. They must not
    // lead to a write.
    EXPECT_EQ(switchOutput(64), -1);
    EXPECT_EQ(switchOutput(-1), -1);
    EXPECT_EQ(Sets(0, SETVANE_CMD_ALARM_OUT).size(), 0);
    EXPECT_EQ(S(1).SwitchAlarmOut(nullptr), 0);
    // The same null request gives 0 on a device with alarm outputs and -25 on one without, so the
    // ability is checked before the request is looked at.
    EXPECT_EQ(S(2).SwitchAlarmOut(nullptr), -25);
    EXPECT_EQ(Gets(1, SETVANE_CMD_ALARM_OUT).size(), 0);
}

TEST_F(DeviceConfigOperationsTest, PasswordChangeLogsNoPassword)
{
    Bytes change(SETVANE_MODIFY_PASSWORD_SIZE, 0);
    strcpy(change.data() + SETVANE_PSW_USER_OFFSET, "admin");
    // Both passwords contain the same word, so one search of the log below covers the old and the
    // new one.
    strcpy(change.data() + SETVANE_PSW_OLD_OFFSET, "OldSecret1");
    strcpy(change.data() + SETVANE_PSW_NEW_OFFSET, "NewSecret2");
    CDebugCapture debug;
    // Not the admin's password: the device's code passes through.
    EXPECT_EQ(S(1).ModifyPassword(change.data()), -1009);
    // Proves that the operation's debug lines were captured at all. Without it the check for the
    // passwords would also pass on an empty log.
    EXPECT_TRUE(debug.Text().contains("Modify Password:"));
    EXPECT_FALSE(debug.Text().contains("Secret"));
}

TEST_F(DeviceConfigOperationsTest, ByFunctionRequests)
{
    Bytes plate = Pattern(SETVANE_PLATE_CHECK_SIZE, 5);
    // These codes answer 0 and send nothing, which the empty journal below confirms. The write
    // list is longer than the read list by 1 and 11.
    for (int code : { 0, 3, 4, 5, 6, 8, 10 })
        EXPECT_EQ(S(1).GetConfigByFunction(code, 0, plate.data()), 0) << code;
    for (int code : { 0, 1, 3, 4, 5, 6, 8, 10, 11 })
        EXPECT_EQ(S(1).SetConfigByFunction(code, 0, plate.data()), 0) << code;
    EXPECT_EQ(m_sim.Received(0).size(), 0);
    // Nothing is imported or exported: unsupported, not a success.
    EXPECT_EQ(S(1).GetConfigByFunction(7, 0, nullptr), -25);
    // Code 12 is the plate check record with its channel, so it can be written and read back like
    // the direct operation.
    EXPECT_EQ(S(1).SetConfigByFunction(12, 3, plate.data()), 1);
    EXPECT_EQ(StoredRecord(0, SETVANE_CMD_PLATE_CHECK, 3), QByteArray(plate.data(), SETVANE_PLATE_CHECK_SIZE));
    Bytes back(SETVANE_PLATE_CHECK_SIZE, 0);
    EXPECT_EQ(S(1).GetConfigByFunction(12, 3, back.data()), 1);
    EXPECT_TRUE(back == plate);
    // Code 13 travels as command 235 for the whole device. Only the first 16 bytes of the buffer
    // are stored.
    EXPECT_EQ(S(1).SetConfigByFunction(13, 0, plate.data()), 1);
    EXPECT_EQ(StoredRecord(0, 235, -1), QByteArray(plate.data(), 16));
    m_host->devices.erase(1);
    // Without the device the answer is 0 and no longer -25, so the device is looked up before the
    // code is judged unsupported.
    EXPECT_EQ(S(1).GetConfigByFunction(7, 0, nullptr), 0);
}
