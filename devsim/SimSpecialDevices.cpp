/*
 * Builds the default settings and binary records of the decoder, plate camera and lighting roles,
 * and plays the lighting controller while it runs. ApplyRoleDefaults sets device.role, which
 * SeedRoleRecords later reads to choose the records it puts in front of the configured ones.
 * CSimLighting works apart from these: Write changes one stored record and a clock offset, Read
 * and State derive their answers from that pair, and State adds the sensor values that SetSensors
 * replaces.
 */
#include "SimSpecialDevices.h"

#include "devicefacts/DeviceRecords.h"
#include "setvane_records.h"

#include <QJsonValue>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace simspecial {

namespace {

// Copies at most N - 1 bytes into the cleared field, so a terminator remains even after a cut.
template <size_t N> void PutText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min(N - 1, size_t(text.size())));
}

// Copies the record's memory as it lies, so T must be a plain structure without pointers or Qt
// members.
template <typename T> QByteArray Bytes(const T &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), qsizetype(sizeof(T)));
}

// Fills one source slot of a digital channel; the fields not set here keep the zeros of the
// caller's cleared record.
void Bind(DIGIT_REMOTE_CONFIG &slot, const QString &address, int channel)
{
    slot.Enable = 1;
    PutText(slot.UserName, "admin");
    PutText(slot.IpAddress, address.toUtf8());
    PutText(slot.ConfigName, "Auto");
    slot.Port = 34567;
    slot.RemoteChannel = channel;
}

} // namespace

// An unknown role returns false before the device is touched, and an empty one succeeds without
// changing anything.
bool ApplyRoleDefaults(const QString &role, SimDeviceConfig &device)
{
    if (role.isEmpty())
        return true;
    if (role == QLatin1String("decoder")) {
        device.deviceType = 3;
        device.analogChannels = 2;
        device.digitalChannels = 14;
        device.model = device.lanModel = QStringLiteral("SIM-DEC");
        // The decoder's screen and the configuration pages log in apart.
        device.users = { { QStringLiteral("admin"), QString(), false }, { QStringLiteral("wall"), QString(), false } };
        // The one kind of device that exports its channels' logs.
        QJsonObject other = device.abilities.value(QStringLiteral("OtherFunction")).toObject();
        // toObject() gives a copy, so the changed object has to be inserted again; the other keys
        // of "OtherFunction" survive.
        other.insert(QStringLiteral("SupportExportIPCLog"), true);
        device.abilities.insert(QStringLiteral("OtherFunction"), other);
    } else if (role == QLatin1String("plateCamera")) {
        device.deviceType = 2;
        device.analogChannels = 1;
        device.digitalChannels = 0;
        device.alarmInputs = 1;
        device.model = device.lanModel = QStringLiteral("SIM-LPR");
    } else if (role == QLatin1String("lighting")) {
        device.analogChannels = 1;
        device.digitalChannels = 0;
        device.model = device.lanModel = QStringLiteral("SIM-EBM");
    } else {
        return false;
    }
    device.role = role;
    return true;
}

void SeedRoleRecords(SimDeviceConfig &device)
{
    QVector<SimBinaryConfig> seeds;
    if (device.role == QLatin1String("decoder")) {
        // The digital channels point back at this device's own address, the bind address being
        // preferred when one is set.
        const QString bind = device.bindAddress.isEmpty() ? device.address : device.bindAddress;
        seeds.push_back({ SETVANE_CMD_DIG_CHANNEL, -1, DecoderChannels(device.digitalChannels, bind) });
        seeds.push_back({ SETVANE_CMD_DECODER_STATE, -1, DecoderStates(device.digitalChannels) });
    } else if (device.role == QLatin1String("plateCamera")) {
        // The record is seeded once per channel, counting digital channels too, since the
        // description may have changed the role's default counts.
        for (int c = 0; c < device.analogChannels + device.digitalChannels; ++c)
            seeds.push_back({ SETVANE_CMD_PLATE_CHECK, c, PlateCheck(c) });
    }
    // The seeds must stay in front: the configured records that follow are meant to win over them.
    device.configs = seeds + device.configs;
}

QByteArray DecoderChannels(int digitalChannels, const QString &bindAddress)
{
    // The record is built on the heap, which keeps the whole channel table off the stack, and is
    // copied into the returned array.
    auto record = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    // A count beyond the record's table is cut to the table's size, and a negative one becomes 0,
    // so the loop cannot run past Channels.
    const int count = std::clamp(digitalChannels, 0, int(TESRA_DIGIT_CHANNELS));
    record->ChannelCount = count;
    record->FirstChannelNo = 0;
    for (int k = 0; k < count; ++k) {
        DIGIT_CHANNEL_ENTRY &entry = record->Channels[k];
        entry.Enable = 1;
        entry.TourTime = 10;
        // SingleLinkConfig counts from 1, with 0 for no choice: 1 stands for RemoteConfigs[0] and
        // 2 for RemoteConfigs[1]. The cases must agree with the states DecoderStates reports for
        // the same k.
        switch (k) {
        case 1: // enabled, nothing chosen
            Bind(entry.RemoteConfigs[0], bindAddress, 0);
            break;
        case 2: // the chosen slot has no address
            entry.SingleLinkConfig = 1;
            break;
        case 3: // touring two sources
            entry.ConnectMode = 1;
            entry.SingleLinkConfig = 2;
            Bind(entry.RemoteConfigs[0], bindAddress, 0);
            Bind(entry.RemoteConfigs[1], bindAddress, 1);
            break;
        case 4:
            entry.Enable = 0;
            break;
        case 5: // multiple links without a number
            entry.ConnectMode = 1;
            break;
        // Channel 0 and those from 6 on land here; channel 6, for example, is linked to remote
        // channel 6 through its first slot.
        default:
            entry.SingleLinkConfig = 1;
            Bind(entry.RemoteConfigs[0], bindAddress, k);
            break;
        }
    }
    return QByteArray(reinterpret_cast<const char *>(record.get()), qsizetype(sizeof(DIGIT_CHANNEL_CONFIG_INFO)));
}

QByteArray DecoderStates(int digitalChannels)
{
    SDK_NetDecorderChnStatusAll states {};
    const int count = std::clamp(digitalChannels, 0, int(TESRA_DECODER_STATES));
    for (int k = 0; k < count; ++k) {
        DigitalChannelStatus &state = states.Channels[k];
        PutText(state.ChannelName, QStringLiteral("D%1").arg(k + 1, 2, 10, QLatin1Char('0')).toUtf8());
        // These are the channels that DecoderChannels binds in its default case. With 14 digital
        // channels, D01 and D07 to D14 read as connected, D05 as "None" because it is disabled,
        // and the rest as "NoConfig".
        const bool bound = k == 0 || k >= 6;
        PutText(state.MaxResolution, bound ? "1920x1080" : "Unknown");
        PutText(state.CurResolution, bound ? "640x360" : "Unknown");
        PutText(state.ConnectStatus, bound ? "Connected" : (k == 4 ? "None" : "NoConfig"));
    }
    return Bytes(states);
}

QByteArray PlateCheck(int channel)
{
    PLATE_CHECK_ALARM_CONFIG_INFO plate {};
    plate.RecordSupported = 1;
    plate.SnapSupported = 1;
    plate.LogSupported = 1;
    plate.ChannelCount = 1;
    plate.AlarmOutCount = 1;
    plate.Enable = 1;
    Tesra_LPRAreaCfg &area = plate.Area;
    // The channel number goes in here, so the records of two channels differ in this one field.
    area.Province = channel;
    area.PlateTypeMask = 0x03;
    area.VehicleColorMask = 0x01;
    area.VehicleSizeMask = 0x01;
    area.InLine[0] = 1024;
    area.InLine[1] = 6144;
    area.InLine[2] = 7168;
    area.InLine[3] = 6144;
    area.Area[0] = 2048;
    area.Area[1] = 2048;
    area.Area[2] = 4096;
    area.Area[3] = 4096;
    area.MaxPlateWidth = 160;
    area.MinPlateWidth = 100;
    plate.Linkage.RecordDelay = 10;
    plate.Linkage.AlarmOutDelay = 10;
    return Bytes(plate);
}

} // namespace simspecial

namespace {

// Views the bytes in place, so the array must hold at least sizeof(Tesra_EBM_CfgAll) bytes and
// must outlive the reference. The call to data() detaches a shared QByteArray, so writing through
// the result leaves other copies alone.
Tesra_EBM_CfgAll &All(QByteArray &record)
{
    return *reinterpret_cast<Tesra_EBM_CfgAll *>(record.data());
}

const Tesra_EBM_CfgAll &All(const QByteArray &record)
{
    return *reinterpret_cast<const Tesra_EBM_CfgAll *>(record.constData());
}

// The order is that of m_sensors: SetSensors pairs names and values by index, and State reads the
// same positions.
const char *const kSensorNames[] = { "illum1", "illum2", "temp1", "temp2", "humidity" };

// A number, or a text of one (the control client sends key=value texts).
bool NumberOf(const QJsonValue &value, int *out)
{
    if (value.isDouble()) {
        *out = value.toInt();
        return true;
    }
    if (value.isBool()) {
        *out = value.toBool() ? 1 : 0;
        return true;
    }
    bool ok = false;
    *out = value.toString().toInt(&ok);
    // A text that is no number has already set *out to 0 here, so callers should pass a scratch
    // variable and drop it on false.
    return value.isString() && ok;
}

} // namespace

// Starts with illum2 and temp2 unconnected and with four named lamps. The clock offset begins at
// 0, so the controller shows the computer's time until a write changes it.
CSimLighting::CSimLighting()
    : m_record(int(sizeof(Tesra_EBM_CfgAll)), '\0')
    , m_sensors { 320, SENSOR_NOT_CONNECTED, 24, SENSOR_NOT_CONNECTED, 45 }
{
    Tesra_EBM_CfgAll &all = All(m_record);
    // Just the three digits are copied; the bytes after them are zero from the record's
    // construction.
    std::memcpy(all.version, "105", 3);
    // Write reads -1 as all channels, so a client that sends back what it read replaces all four
    // lamps.
    all.channel = -1;
    for (int n = 0; n < 4; ++n) {
        Tesra_EBM_Cfg &lamp = all.channels[n];
        const QByteArray name = QStringLiteral("Lamp %1").arg(n + 1).toUtf8();
        std::memcpy(lamp.name, name.constData(), size_t(name.size()));
        lamp.openHour = 18;
        lamp.openMinute = 30;
        lamp.closeHour = 6;
        lamp.closeMinute = 0;
        // Lamps 1 to 4 get the modes 2, 5, 2 and 0.
        lamp.mode = n == 3 ? 0 : (n % 2 == 0 ? 2 : 5); // time control; remote with temperature; one abnormal
        lamp.protectTemp = 55;
        lamp.illumSet = 200;
        lamp.gearA = 100;
        lamp.gearB = 75;
        lamp.gearC = 50;
        lamp.gearD = 25;
        lamp.power = n == 1 ? 255 : 7500;
    }
}

QByteArray CSimLighting::Read(const QDateTime &now) const
{
    // A copy is stamped with the time, so reading never changes the stored record, whose own clock
    // fields stay unused.
    QByteArray record = m_record;
    Tesra_EBM_CfgAll &all = All(record);
    const QDateTime clock = now.addSecs(m_clockOffset);
    // The year is kept as an offset from 2000, which Write adds back.
    all.year = clock.date().year() - 2000;
    all.month = clock.date().month();
    all.day = clock.date().day();
    all.hour = clock.time().hour();
    all.minute = clock.time().minute();
    return record;
}

// Size and channel are checked before anything is stored, so a refused record leaves lamps and
// clock as they were.
bool CSimLighting::Write(const QByteArray &record, const QDateTime &now)
{
    if (record.size() < int(sizeof(Tesra_EBM_CfgAll)))
        return false;
    const Tesra_EBM_CfgAll &in = All(record);
    if (in.channel < -1 || in.channel > 3)
        return false;
    Tesra_EBM_CfgAll &all = All(m_record);
    // Only the lamps are taken over; the version and the channel of -1 in m_record stay as
    // constructed, whatever the client sent.
    if (in.channel == -1) {
        std::memcpy(all.channels, in.channels, sizeof(all.channels));
    } else if (in.powerOnly) {
        all.channels[in.channel].power = in.channels[in.channel].power;
    } else {
        all.channels[in.channel] = in.channels[in.channel];
    }
    // The record has no seconds, so the new time starts at a full minute: with now at 10:00:20, a
    // written 10:05 gives an offset of 280 s. A date that does not exist, such as month 0, keeps
    // the old offset, though the lamps are already stored and the call still succeeds.
    const QDateTime clock(QDate(2000 + in.year % 100, in.month, in.day), QTime(in.hour, in.minute), now.timeSpec());
    if (clock.isValid())
        m_clockOffset = now.secsTo(clock);
    return true;
}

QByteArray CSimLighting::State(const QDateTime &now) const
{
    Tesra_EBMSensorInfo state {};
    state.illum1 = m_sensors[0];
    state.illum2 = m_sensors[1];
    state.temp1 = m_sensors[2];
    state.temp2 = m_sensors[3];
    state.humidity = m_sensors[4];
    state.rs485Ok = uint8_t(m_rs485Ok ? 1 : 0);
    const Tesra_EBM_CfgAll &all = All(m_record);
    for (int n = 0; n < 4; ++n) {
        const Tesra_EBM_Cfg &lamp = all.channels[n];
        state.mode[n] = lamp.mode;
        state.power[n] = lamp.power;
        state.status[n] = lamp.status;
        // Hour and minute become one decimal number: 18:30 gives 1830 and 6:00 gives 600.
        state.openTime[n] = lamp.openHour * 100 + lamp.openMinute;
        state.closeTime[n] = lamp.closeHour * 100 + lamp.closeMinute;
        state.protectTemp[n] = lamp.protectTemp;
        state.illumSet[n] = lamp.illumSet;
    }
    const QDateTime clock = now.addSecs(m_clockOffset);
    state.year = clock.date().year() - 2000;
    state.month = clock.date().month();
    state.day = clock.date().day();
    state.hour = clock.time().hour();
    state.minute = clock.time().minute();
    return QByteArray(reinterpret_cast<const char *>(&state), qsizetype(sizeof(state)));
}

bool CSimLighting::SetSensors(const QJsonObject &values)
{
    int sensors[5];
    // The values are changed in a copy and taken over together at the end, so one bad value leaves
    // all sensors unchanged. Sensors not named keep their reading.
    std::copy(std::begin(m_sensors), std::end(m_sensors), sensors);
    int rs485 = m_rs485Ok;
    for (int i = 0; i < 5; ++i) {
        const QJsonValue value = values.value(QLatin1String(kSensorNames[i]));
        if (!value.isUndefined() && !NumberOf(value, &sensors[i]))
            return false;
    }
    const QJsonValue bus = values.value(QLatin1String("rs485Ok"));
    if (!bus.isUndefined() && !NumberOf(bus, &rs485))
        return false;
    std::copy(std::begin(sensors), std::end(sensors), m_sensors);
    // Any number is kept as given; State reports each value other than 0 as 1.
    m_rs485Ok = rs485;
    return true;
}
