/*
 * Builds the simulator's configuration, its service ports, cloud settings and list of devices,
 * from built-in defaults and a JSON object. LoadFile parses the file and passes its object to
 * LoadJson, which has ReadDevice build one device for each entry of "devices". ReadDevice starts
 * from DefaultDevice and the role's defaults and lays the description over them. Most range checks
 * and the search for clashes between devices are left to Validate; the loaders do not call it, so
 * it has to run after loading. Failures return false with a text in error, and each level puts its
 * own context in front of that text.
 */
#include "CDevsimConfig.h"

#include "SimAbilities.h"
#include "SimSpecialDevices.h"

#include "CWireSocket.h"
#include "SimNetRecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QString DefaultAddress(int index)
{
    // The sum is made on the address as a 32-bit number, so the carry from one byte to the next
    // needs no code of its own.
    return QString::fromStdString(CWireSocket::FormatIpv4(0x7F000002u + static_cast<uint32_t>(index)));
}

// The function list of a device whose description has no "abilities". It is a set of groups, each
// an object of named flags, the same shape that a description's "abilities" has.
QJsonObject DefaultAbilities()
{
    // ReadDevice replaces the whole NetServerFunction group by that of the chosen netProfile, or
    // the whole list by the description's "abilities". The DHCP, DNS and NTP flags here therefore
    // count only for a device that was not read from a description.
    return QJsonObject {
        { "EncodeFunction", QJsonObject { { "DoubleStream", true }, { "SnapStream", true } } },
        { "AlarmFunction",
            QJsonObject { { "MotionDetect", true }, { "BlindDetect", true }, { "LossDetect", true },
                { "AlarmConfig", true }, { "StorageNotExist", true }, { "StorageLowSpace", true },
                { "StorageFailure", true } } },
        { "NetServerFunction", QJsonObject { { "NetDHCP", true }, { "NetDNS", true }, { "NetNTP", true } } },
        { "PreviewFunction", QJsonObject { { "Tour", true } } },
        { "OtherFunction", QJsonObject { { "SupportDeviceInfoNew", true }, { "SupportTimeZone", true } } },
    };
}

// The general settings, locale, volume, camera log and car-shape detection every device answers
// unless its description says otherwise.
QJsonObject DefaultNamedConfigs()
{
    // One ["None", 0] pair for each of 32 places, used below as the PtzLink of the car-shape event
    // handler.
    QJsonArray ptzLinks;
    for (int i = 0; i < 32; ++i) {
        ptzLinks.append(QJsonArray { "None", 0 });
    }
    // Seven days of six sections each, 42 strings in all. In each day the first section starts
    // with 1 and the other five with 0, and all of them span 00:00:00 to 24:00:00.
    QJsonArray week;
    for (int day = 0; day < 7; ++day) {
        // The list is made anew for each day; kept outside the loop it would grow by six sections
        // a day.
        QJsonArray sections { "1 00:00:00-24:00:00" };
        for (int k = 1; k < 6; ++k) {
            sections.append("0 00:00:00-24:00:00");
        }
        week.append(sections);
    }
    // Start and end of daylight saving share this one value, which goes with the rule "Off" in the
    // record below.
    const QJsonObject dstTime { { "Year", 2024 }, { "Month", 1 }, { "Week", 1 }, { "Day", 0 }, { "Hour", 0 },
        { "Minute", 0 } };
    // The keys are flat: "General.General" is one name with a dot in it, not a path into nested
    // objects. ReadDevice replaces an entry by its whole name, so a description that gives
    // "General.General" with only a MachineName drops the other fields of this default.
    return QJsonObject {
        { "General.General",
            QJsonObject { { "AutoLogout", 10 }, { "FontSize", 0 }, { "IranCalendarEnable", 0 }, { "LocalNo", 0 },
                { "MachineName", "LocalHost" }, { "OverWrite", "OverWrite" }, { "ScreenAutoShutDown", 0 },
                { "ScreenSaveTime", 0 }, { "VideoOutPut", "Auto" } } },
        { "General.Location",
            QJsonObject { { "DSTEnd", dstTime }, { "DSTStart", dstTime }, { "DSTRule", "Off" },
                { "DateFormat", "YYMMDD" }, { "DateSeparator", "-" }, { "IranCalendar", 0 }, { "Language", "English" },
                { "TimeFormat", "24" }, { "VideoFormat", "PAL" }, { "WorkDay", 62 } } },
        // The languages and video standards the device offers.
        { "MultiLanguage", QJsonArray { "English", "SimpChinese", "French", "German", "Japanese" } },
        { "MultiVstd", QJsonArray { "PAL", "NTSC" } },
        { "fVideo.Volume",
            QJsonArray { QJsonObject { { "AudioMode", "Single" }, { "LeftVolume", 50 }, { "RightVolume", 50 } } } },
        { "LostConetLogEnable", QJsonObject { { "IpcLogEnable", 1 } } },
        // The lost-connection log of the recorder's cameras, answered under "LostConetLogInfo".
        { "GetIpcLog", QJsonArray() },
        { "Detect.CarShapeDetection",
            QJsonObject { { "Enable", false }, { "Level", 3 }, { "LoiterLatch", 0 },
                { "EventHandler",
                    QJsonObject { { "AlarmInfo", "" }, { "AlarmOutEnable", false }, { "AlarmOutLatch", 10 },
                        { "AlarmOutMask", "0x00000000" }, { "BeepEnable", false }, { "EventLatch", 1 },
                        { "FTPEnable", false }, { "LogEnable", false }, { "MailEnable", false },
                        { "MatrixEnable", false }, { "MatrixMask", "0x00000000" }, { "MessageEnable", false },
                        { "MsgtoNetEnable", false }, { "MultimediaMsgEnable", false }, { "PtzEnable", false },
                        { "PtzLink", ptzLinks }, { "RecordEnable", true }, { "RecordLatch", 30 },
                        { "RecordMask", "0x00000001" }, { "ShortMsgEnable", false }, { "ShowInfo", false },
                        { "ShowInfoMask", "0x00000000" }, { "SnapEnable", false }, { "SnapShotMask", "0x00000000" },
                        { "TimeSection", week }, { "TipEnable", false }, { "TourEnable", false },
                        { "TourMask", "0x00000000" }, { "VoiceEnable", false }, { "VoiceTipInterval", 0 },
                        { "VoiceType", 0 } } } } },
    };
}

// Reads the bytes of a record in one of three forms, tried in this order: "hex", "base64", then
// "size" for that many zero bytes. With none of them the result is empty, which is valid. Bytes
// may come back even after a failure, so the caller has to look at error and not at the result.
// The function never clears error, which must therefore be empty on entry.
QByteArray ReadBytes(const QJsonObject &object, QString &error)
{
    if (object.contains("hex")) {
        // Spaces between bytes are allowed in the text. They are taken out first because the
        // length check below compares against the number of characters left.
        const QString hex = object.value("hex").toString().remove(' ');
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // fromHex reports no failure of its own, so the lengths are compared: two characters must
        // have made one byte. "01 0a" becomes 4 characters and 2 bytes and passes; "abc" gives 2
        // bytes, 4 against 3, and fails.
        if (bytes.size() * 2 != hex.size()) {
            error = QStringLiteral("bad hex data");
        }
        return bytes;
    }
    if (object.contains("base64")) {
        // The strict option makes bad input show up as a failed result; without it Qt skips
        // characters that are not base64 and decodes the rest.
        auto result = QByteArray::fromBase64Encoding(
            object.value("base64").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result) {
            error = QStringLiteral("bad base64 data");
        }
        return *result;
    }
    // A size that is missing, not a number or not whole counts as 0 and gives an empty record.
    const int size = object.value("size").toInt(0);
    // The limit is 16 MiB, 16777216 bytes. It is tested before the array is made, so a mistyped
    // size does not turn into a huge allocation.
    if (size < 0 || size > 16 * 1024 * 1024) {
        error = QStringLiteral("bad size");
        return QByteArray();
    }
    return QByteArray(size, '\0');
}

// Lays the given fields of a stream over the ones already in stream. False means only that value
// is there but is not an object; ranges are left to CheckStream.
bool ReadStream(const QJsonValue &value, SimStreamConfig &stream)
{
    // A missing "main" or "sub" is fine and leaves the stream as it was. An explicit JSON null is
    // not undefined, so it goes on to the next test and is refused.
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isObject()) {
        return false;
    }
    const QJsonObject o = value.toObject();
    // Each field falls back to its present value when it is missing, not a number or not whole.
    // Width and height are independent: {"width": 1920} laid over 640x360 gives 1920x360, so a new
    // picture shape needs both.
    stream.width = o.value("width").toInt(stream.width);
    stream.height = o.value("height").toInt(stream.height);
    stream.frameRate = o.value("frameRate").toInt(stream.frameRate);
    stream.bitRateKbps = o.value("bitRate").toInt(stream.bitRateKbps);
    stream.keyFrameInterval = o.value("keyFrameInterval").toInt(stream.keyFrameInterval);
    return true;
}

// What a channel streams: {"codec": "h264"|"h265", "idr": bool, "audio": bool,
// "fisheye": bool, "fisheyeType": 1-3, "main": {...}, "sub": {...}}; what is
// not given stays as it was.
bool ReadChannelSettings(const QJsonObject &o, SimChannelConfig &config, QString &error)
{
    // The default is the codec already set, so an entry without "codec" keeps that of
    // channelDefaults. Lower case is applied before the comparison, and "H265" is accepted as
    // well.
    const QString codec
        = o.value("codec").toString(config.h265 ? QStringLiteral("h265") : QStringLiteral("h264")).toLower();
    // An unknown name is an error rather than a fall back to the default, so that a misspelt codec
    // does not silently stream as something else.
    if (codec != QLatin1String("h264") && codec != QLatin1String("h265")) {
        error = QStringLiteral("codec must be h264 or h265");
        return false;
    }
    config.h265 = codec == QLatin1String("h265");
    config.idr = o.value("idr").toBool(config.idr);
    config.audio = o.value("audio").toBool(config.audio);
    config.fisheye = o.value("fisheye").toBool(config.fisheye);
    config.fisheyeType = o.value("fisheyeType").toInt(config.fisheyeType);
    // Tested whether or not fisheye is on, since the type may come from the defaults or from this
    // object. On failure config already holds the fields read before it; the callers give up on
    // the device then.
    if (config.fisheyeType < 1 || config.fisheyeType > 3) {
        error = QStringLiteral("fisheyeType must be 1, 2 or 3");
        return false;
    }
    // The second stream is not read when the first one fails, and both cases share one message.
    if (!ReadStream(o.value("main"), config.main) || !ReadStream(o.value("sub"), config.sub)) {
        error = QStringLiteral("main and sub must be objects");
        return false;
    }
    return ReadRecordingConfig(o.value("recordings"), config.recordings, error);
}

// A "channels" entry: {"channel": n, ...settings}, starting from the device's defaults.
bool ReadChannel(const QJsonObject &o, int &channel, SimChannelConfig &config, QString &error)
{
    // The number has no default because it says which channel the settings belong to. Whether the
    // device has such a channel is checked in Validate, once all counts are final.
    const QJsonValue number = o.value("channel");
    // toInt gives 0 for a number with a fraction, so 1.5 is compared with 0 and refused. A number
    // written as a string, "2", fails isDouble.
    if (!number.isDouble() || number.toDouble() != number.toInt()) {
        error = QStringLiteral("a channels entry needs its \"channel\" number");
        return false;
    }
    channel = number.toInt();
    if (!ReadChannelSettings(o, config, error)) {
        // The context grows on the way out: "codec must be h264 or h265" becomes "channel 2: codec
        // must be h264 or h265" here, and ReadDevice then puts "device 0: " in front.
        error = QStringLiteral("channel %1: %2").arg(channel).arg(error);
        return false;
    }
    return true;
}

// What the encoders accept; sizes even for 4:2:0.
QString CheckStream(const SimStreamConfig &stream)
{
    // The sizes 16 and 8192 themselves are allowed. With 4:2:0 the colour planes have half the
    // width and half the height, so 640x360 passes and 641x360 does not.
    if (stream.width < 16 || stream.height < 16 || stream.width > 8192 || stream.height > 8192 || stream.width % 2
        || stream.height % 2) {
        return QStringLiteral("picture size must be even and between 16 and 8192");
    }
    if (stream.frameRate < 1 || stream.frameRate > 120) {
        return QStringLiteral("frame rate must be 1 to 120");
    }
    // The test calls BitRateKbps() rather than reading the field that ReadStream fills, so what is
    // checked is the rate that the method reports. By the help text a rate that was not given
    // follows from the picture's area.
    if (stream.BitRateKbps() < 16 || stream.BitRateKbps() > 100000) {
        return QStringLiteral("bit rate must be 16 to 100000 kbit/s");
    }
    if (stream.keyFrameInterval < 0 || stream.keyFrameInterval > 10000) {
        return QStringLiteral("key-frame interval must be 1 to 10000 frames");
    }
    // An empty text means the stream is accepted; CheckChannel tests for just that.
    return QString();
}

// Checks the recordings and both streams of one channel and stops at the first problem. name says
// whose settings they are, "channel 2" or "channelDefaults", and begins the message, as in
// "channel 2 sub stream: frame rate must be 1 to 120".
bool CheckChannel(const SimChannelConfig &channel, const QString &name, QString &error)
{
    // Like CheckStream, this returns the problem as a text, empty when there is none.
    const QString recordings = CheckRecordingConfig(channel.recordings);
    if (!recordings.isEmpty()) {
        error = QStringLiteral("%1 %2").arg(name, recordings);
        return false;
    }
    // The loop goes over pointers, not copies, because the message below tells main from sub by
    // comparing the address with that of channel.main.
    for (const SimStreamConfig *stream : { &channel.main, &channel.sub }) {
        const QString problem = CheckStream(*stream);
        if (!problem.isEmpty()) {
            error = QStringLiteral("%1 %2 stream: %3")
                        .arg(name, stream == &channel.main ? QStringLiteral("main") : QStringLiteral("sub"), problem);
            return false;
        }
    }
    return true;
}

// Reads a local time such as "2024-01-01 08:00:00". A missing or malformed text gives the present
// time instead of an error, so a log entry without a "time" is stamped with the moment of loading.
QDateTime ReadTime(const QJsonValue &value)
{
    const QDateTime time = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return time.isValid() ? time : QDateTime::currentDateTime();
}

// A device that records its sub streams says so to the storage check of a
// sub-stream search (command 184), unless the description answers it.
void SeedSubStreamStorage(SimDeviceConfig &d)
{
    // The command number is compared with the description's entries and used again for the record
    // added at the end.
    constexpr int kSubStorageCommand = 184;
    // Recording a sub stream takes both the switch and at least one day: sub on with daysBack 2
    // counts, sub on with daysBack 0 does not. The defaults count even if each channel has an
    // entry of its own.
    bool sub = d.channelDefaults.recordings.sub && d.channelDefaults.recordings.daysBack > 0;
    for (const SimChannelConfig &channel : d.channels) {
        sub = sub || (channel.recordings.sub && channel.recordings.daysBack > 0);
    }
    // One entry for command 184, whatever its channel, turns the seeding off, so the description's
    // answer is the one that stays.
    for (const SimBinaryConfig &config : d.configs) {
        sub = sub && config.command != kSubStorageCommand;
    }
    if (sub) {
        // Four bytes, the number 1 in little-endian order, stored for channel -1, the same value
        // that ReadDevice gives an entry without a "channel".
        d.configs.push_back({ kSubStorageCommand, -1, QByteArray::fromHex("01000000") });
    }
}

// Builds one device from its description. The order matters: built-in defaults, role defaults, the
// description's fields, and last the records that depend on them. index sets the default address,
// serial, UUID, MAC and name, and appears in the error texts. error must be empty on entry,
// because the loops over "configs" and "deviceInfo" take a text in it as a failure. When the
// result is false, d is only partly filled.
bool ReadDevice(const QJsonObject &o, int index, SimDeviceConfig &d, QString &error)
{
    // Overwrites whatever d held before, so no setting of an earlier device can leak in.
    d = CDevsimConfig::DefaultDevice(index);
    // Comes before the fields are read so that the description can override what the role sets.
    // The role text is empty when the key is missing.
    if (!simspecial::ApplyRoleDefaults(o.value("role").toString(), d)) {
        error = QStringLiteral("device %1: unknown role %2").arg(index).arg(o.value("role").toString());
        return false;
    }
    // This field and the next two do not fall back on d: without the key the address is empty, the
    // device starts online and the offer is an empty object, whatever the role set.
    d.bindAddress = o.value("bind").toString();
    d.offline = o.value("offline").toBool(false);
    d.remoteChannel = o.value("remoteChannel").toObject();
    // The fallback tells two cases apart. Without a "vendor" the device keeps the vendor it has by
    // default or by its role; with one that cannot be read VendorOf returns -1, and the next test
    // refuses the device.
    d.vendor = CDevsimConfig::VendorOf(o.value("vendor"), o.contains("vendor") ? -1 : d.vendor);
    if (d.vendor < 0) {
        error = QStringLiteral("device %1: unknown vendor %2").arg(index).arg(o.value("vendor").toVariant().toString());
        return false;
    }
    // From here on a field is read with its present value as the fallback, so a key that is
    // missing or of the wrong type leaves the default alone without an error.
    d.serial = o.value("serial").toString(d.serial);
    d.uuid = o.value("uuid").toString(d.uuid);
    d.cloudInfo = o.value("cloudInfo").toBool(d.cloudInfo);
    d.mac = o.value("mac").toString(d.mac);
    d.name = o.value("name").toString(d.name);
    d.address = o.value("address").toString(d.address);
    d.port = o.value("port").toInt(d.port);
    d.deviceType = o.value("deviceType").toInt(d.deviceType);
    d.deviceKind = o.value("deviceKind").toInt(d.deviceKind);
    // A given list replaces the default account instead of adding to it. An empty list therefore
    // leaves the device without accounts, which Validate refuses.
    if (o.contains("users")) {
        d.users.clear();
        for (const QJsonValue &u : o.value("users").toArray()) {
            const QJsonObject user = u.toObject();
            d.users.push_back({ user.value("name").toString(), user.value("password").toString(),
                user.value("locked").toBool(false) });
        }
    }
    d.analogChannels = o.value("analogChannels").toInt(d.analogChannels);
    d.digitalChannels = o.value("digitalChannels").toInt(d.digitalChannels);
    d.alarmInputs = o.value("alarmInputs").toInt(d.alarmInputs);
    d.alarmOutputs = o.value("alarmOutputs").toInt(d.alarmOutputs);
    d.audioInputs = o.value("audioInputs").toInt(d.audioInputs);
    d.talkInputs = o.value("talkInputs").toInt(d.talkInputs);
    d.talkOutputs = o.value("talkOutputs").toInt(d.talkOutputs);
    // Without a "versions" object this is an empty one, and the lookups below then all fall back
    // to the defaults. "lan", "limits" and "upgrade" are read in the same way.
    const QJsonObject versions = o.value("versions").toObject();
    d.softwareVersion = versions.value("software").toString(d.softwareVersion);
    d.hardwareVersion = versions.value("hardware").toString(d.hardwareVersion);
    d.encryptVersion = versions.value("encrypt").toString(d.encryptVersion);
    // Read only when given: ReadTime answers a missing value with the present time, which would
    // replace the fixed default build time.
    if (versions.contains("build")) {
        d.buildTime = ReadTime(versions.value("build"));
    }
    // The model has three sources in order of rank: "info" inside "versions", then "model" of the
    // device itself, then the default.
    d.model = versions.value("info").toString(o.value("model").toString(d.model));
    // "abilities" replaces the entire function list, and netProfile is then not looked at. Without
    // it the other default groups stay and only the network services are exchanged.
    if (o.contains("abilities")) {
        d.abilities = o.value("abilities").toObject();
    } else {
        // The network services of a camera or a recorder; a recorder's unless told.
        const QJsonObject net = simnet::NetServerAbilities(o.value("netProfile").toString("recorder"));
        // An empty group is taken as an unknown profile name; "camera" and "recorder" are the two
        // that the help text gives.
        if (net.isEmpty()) {
            error = QStringLiteral("device %1: unknown netProfile %2").arg(index).arg(o.value("netProfile").toString());
            return false;
        }
        d.abilities.insert("NetServerFunction", net);
    }
    // Flags by the byte of the client's ability record they fill, over the above.
    const QJsonValue bytes = o.value("abilityBytes");
    // A missing list passes, because toArray of an undefined value is empty and the loop does
    // nothing. Other values that are not lists, null among them, are refused.
    if (!bytes.isUndefined() && !bytes.isArray()) {
        error = QStringLiteral("device %1: abilityBytes must be a list of byte numbers").arg(index);
        return false;
    }
    // Has to run after the function list is settled, since a replacement of d.abilities at a later
    // point would lose these flags.
    for (const QJsonValue &b : bytes.toArray()) {
        // The tests run from left to right, so Set is called only with a whole number. 35.5 is
        // refused because toInt makes it 0; a number that Set does not accept ends up in the same
        // message.
        if (!b.isDouble() || b.toDouble() != b.toInt() || !simabilities::Set(d.abilities, b.toInt())) {
            error = QStringLiteral("device %1: abilityBytes: %2 is not a byte 0 to %3")
                        .arg(index)
                        .arg(b.toVariant().toString())
                        .arg(simabilities::kBytes - 1);
            return false;
        }
    }
    // The description's named objects replace the defaults of the same name.
    const QJsonObject json = o.value("json").toObject();
    // Replacement is by whole object: nothing is merged below the name. Names that have no default
    // are added.
    for (auto it = json.begin(); it != json.end(); ++it) {
        d.json.insert(it.key(), it.value());
    }
    for (const QJsonValue &c : o.value("configs").toArray()) {
        const QJsonObject config = c.toObject();
        SimBinaryConfig entry;
        // -1 stands for a missing command, which the test below refuses. For the channel the same
        // -1 is a valid value and is stored, as in the help text's example entry.
        entry.command = config.value("command").toInt(-1);
        entry.channel = config.value("channel").toInt(-1);
        entry.data = ReadBytes(config, error);
        // ReadBytes reports through error alone, so its text is examined here and wrapped with the
        // command number. Without a text the cause is the missing command.
        if (!error.isEmpty() || entry.command < 0) {
            error = QStringLiteral("device %1: config %2: %3")
                        .arg(index)
                        .arg(entry.command)
                        .arg(error.isEmpty() ? QStringLiteral("no command") : error);
            return false;
        }
        d.configs.push_back(entry);
    }
    const QJsonObject info = o.value("deviceInfo").toObject();
    // JSON keys are strings, so "2" is turned into the number 2 that the map is keyed by. Each
    // value is an object in the forms ReadBytes takes.
    for (auto it = info.begin(); it != info.end(); ++it) {
        d.deviceInfo[it.key().toInt()] = ReadBytes(it.value().toObject(), error);
        if (!error.isEmpty()) {
            error = QStringLiteral("device %1: deviceInfo %2: %3").arg(index).arg(it.key(), error);
            return false;
        }
    }
    const QJsonObject lan = o.value("lan").toObject();
    d.mask = lan.value("mask").toString(d.mask);
    d.gateway = lan.value("gateway").toString(d.gateway);
    d.lanModel = lan.value("model").toString(d.lanModel);
    d.lanAddress = lan.value("address").toString(d.lanAddress);
    // Gives the name as raw bytes because a JSON string can hold only Unicode text, while a name
    // in a LAN answer may be in another encoding. The length check is the same as in ReadBytes.
    if (lan.contains("nameHex")) {
        const QString hex = lan.value("nameHex").toString().remove(' ');
        d.lanNameBytes = QByteArray::fromHex(hex.toLatin1());
        if (d.lanNameBytes.size() * 2 != hex.size()) {
            error = QStringLiteral("device %1: lan: bad nameHex").arg(index);
            return false;
        }
    }
    d.pid = lan.value("pid").toString(d.pid);
    d.brand = lan.value("brand").toString(d.brand);
    d.shortVersion = lan.value("shortVersion").toString(d.shortVersion);
    d.productType = lan.value("productType").toString(d.productType);
    d.cloudDomain = lan.value("cloudDomain").toString(d.cloudDomain);
    d.cloudKey = lan.value("cloudKey").toString(d.cloudKey);
    d.httpPort = lan.value("httpPort").toInt(d.httpPort);
    d.sslPort = lan.value("sslPort").toInt(d.sslPort);
    d.udpPort = lan.value("udpPort").toInt(d.udpPort);
    d.maxConnections = lan.value("maxConnections").toInt(d.maxConnections);
    // Both times are in milliseconds. Zero and negative values are read without complaint here and
    // refused in Validate.
    const QJsonObject limits = o.value("limits").toObject();
    d.loginTimeoutMs = limits.value("loginTimeoutMs").toInt(d.loginTimeoutMs);
    d.frameTimeoutMs = limits.value("frameTimeoutMs").toInt(d.frameTimeoutMs);
    // Entries are added behind any that the device already has, in the order of the list.
    for (const QJsonValue &l : o.value("log").toArray()) {
        const QJsonObject entry = l.toObject();
        d.log.push_back(
            { entry.value("type").toString(), entry.value("text").toString(), ReadTime(entry.value("time")) });
    }
    // Each field has a default of its own, so an empty object {} is a full timer: channel 0, event
    // 1, status 1, every 10000 ms.
    for (const QJsonValue &a : o.value("alarms").toArray()) {
        const QJsonObject alarm = a.toObject();
        SimAlarmTimer timer;
        timer.channel = alarm.value("channel").toInt(0);
        timer.event = alarm.value("event").toInt(1);
        timer.status = alarm.value("status").toInt(1);
        timer.everyMs = alarm.value("everyMs").toInt(10000);
        d.alarms.push_back(timer);
    }
    d.rebootMs = o.value("rebootMs").toInt(d.rebootMs);
    // Clamped instead of refused, unlike the upgrade times that Validate checks: 90000 becomes
    // 60000 and -5 becomes 0.
    d.rebootAfterMs = qBound(0, o.value("rebootAfterMs").toInt(d.rebootAfterMs), 60000);
    d.onvifEvents = o.value("onvifEvents").toBool(d.onvifEvents);
    // This object and the two after it are kept as raw JSON; nothing in them is checked while
    // loading.
    d.uploads = o.value("uploads").toObject();
    d.safety = o.value("safety").toObject();
    d.randomAccount = o.value("randomAccount").toObject();
    // Must come before the "channels" loop, which copies channelDefaults as the start of each
    // entry. Read later, the defaults would not reach the channels listed.
    if (o.contains("channelDefaults")
        && !ReadChannelSettings(o.value("channelDefaults").toObject(), d.channelDefaults, error)) {
        error = QStringLiteral("device %1: channelDefaults: %2").arg(index).arg(error);
        return false;
    }
    for (const QJsonValue &c : o.value("channels").toArray()) {
        int channel = 0;
        // A fresh copy for each entry, so settings of one channel do not carry over to the next.
        // If a channel number appears twice, the later entry replaces the earlier one and starts
        // from the defaults again.
        SimChannelConfig config = d.channelDefaults;
        if (!ReadChannel(c.toObject(), channel, config, error)) {
            error = QStringLiteral("device %1: %2").arg(index).arg(error);
            return false;
        }
        d.channels[channel] = config;
    }
    d.recordingCacheMiB = o.value("recordingCacheMiB").toInt(d.recordingCacheMiB);
    const QJsonObject upgrade = o.value("upgrade").toObject();
    d.upgradeVersion = upgrade.value("version").toString(d.upgradeVersion);
    d.upgradeMs = upgrade.value("applyMs").toInt(d.upgradeMs);
    d.upgradeRebootMs = upgrade.value("rebootAfterMs").toInt(d.upgradeRebootMs);
    d.maintenance = o.value("maintenance").toBool(d.maintenance);
    // Needs the channels, channelDefaults and configs to be complete: it looks for sub-stream
    // recordings in the first two and for an answer to command 184 in the last.
    SeedSubStreamStorage(d);
    // Runs last, when the fields a role's records draw on, such as the channel counts and the bind
    // address, have their final values.
    simspecial::SeedRoleRecords(d);
    return true;
}

} // namespace

// A complete device that needs no description. Serial, UUID, MAC, name and address are derived
// from index so that devices side by side differ; all else is the same for each of them. The
// result is also what ReadDevice overlays, so a change here shows in described devices that do not
// set the field.
SimDeviceConfig CDevsimConfig::DefaultDevice(int index)
{
    SimDeviceConfig d;
    // The number is index + 1, filled with zeros to 12 digits: index 0 gives "SIM000000000001".
    // Validate refuses a serial that is used twice, so it has to differ from device to device.
    d.serial = QStringLiteral("SIM%1").arg(index + 1, 12, 10, QLatin1Char('0'));
    d.uuid = QStringLiteral("uuid-sim-%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    // The last two bytes are the low 16 bits of index in hexadecimal: index 258 is 0x0102 and
    // gives 02:00:00:00:01:02. A first byte of 02 marks an address as locally administered,
    // outside the ranges given to makers.
    d.mac = QStringLiteral("02:00:00:00:%1:%2")
                .arg((index >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg(index & 0xFF, 2, 16, QLatin1Char('0'));
    d.name = QStringLiteral("Device%1").arg(index + 1);
    d.address = DefaultAddress(index);
    // One account that is not locked. Validate refuses a device without accounts, so a default
    // device needs at least this one.
    d.users.push_back({ QStringLiteral("admin"), QString(), false });
    d.softwareVersion = QStringLiteral("V1.0.0.0.00000.0.0");
    d.hardwareVersion = QStringLiteral("SIM-HW-1");
    d.encryptVersion = QStringLiteral("V1.0");
    // A fixed time instead of the present one, so the version record is the same on each run.
    d.buildTime = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0));
    d.model = QStringLiteral("SIM-NVR");
    d.abilities = DefaultAbilities();
    d.json = DefaultNamedConfigs();
    d.lanModel = QStringLiteral("SIM-NVR");
    d.pid = QStringLiteral("SIMPID0001");
    return d;
}

// Turns a vendor given as a number, as a number in a string or as a name into its number: 2, "2"
// and "Hikvision" all give 2. A missing value, a negative number, a fraction or an unknown name
// gives fallback. No upper limit is applied, so 7 comes back as 7. Passing -1 as fallback lets a
// caller tell an unreadable value from a real vendor.
int CDevsimConfig::VendorOf(const QJsonValue &value, int fallback)
{
    if (value.isDouble()) {
        return value.toInt(fallback) >= 0 ? value.toInt(fallback) : fallback;
    }
    // For a missing value the text is empty; it is neither a number nor one of the names, so the
    // code falls through to the fallback at the end.
    const QString text = value.toString();
    bool number = false;
    const int vendor = text.toInt(&number);
    if (number) {
        return vendor >= 0 ? vendor : fallback;
    }
    // Names are compared without regard to case.
    if (text.compare(QLatin1String("maker"), Qt::CaseInsensitive) == 0) {
        return 0;
    }
    if (text.compare(QLatin1String("onvif"), Qt::CaseInsensitive) == 0) {
        return 1;
    }
    if (text.compare(QLatin1String("hikvision"), Qt::CaseInsensitive) == 0) {
        return 2;
    }
    if (text.compare(QLatin1String("dahua"), Qt::CaseInsensitive) == 0) {
        return 3;
    }
    return fallback;
}

// Reads and parses the file and leaves the rest to LoadJson. A file that cannot be read or parsed
// changes nothing in the object, because the fields are set only in LoadJson.
bool CDevsimConfig::LoadFile(const QString &path, QString &error, int firstIndex)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // This one test covers both failures: after a parse error the document is null, and a file
    // whose top level is a list is valid JSON but no object. In the second case the parser has no
    // error of its own to put in the message.
    if (!document.isObject()) {
        error = QStringLiteral("%1: not a JSON object (%2 at %3)")
                    .arg(path, parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    return LoadJson(document.object(), error, firstIndex);
}

// Takes the ports, the cloud part and the devices from root, in that order. A port that is not
// given keeps its present value, but the device list is replaced, so without "devices" it ends up
// empty. After a failure the object may be partly changed: the ports are set already and the
// devices before the bad one are in the list.
bool CDevsimConfig::LoadJson(const QJsonObject &root, QString &error, int firstIndex)
{
    discoveryPort = root.value("discoveryPort").toInt(discoveryPort);
    controlPort = root.value("controlPort").toInt(controlPort);
    if (!cloud.Load(root.value("cloud"), error)) {
        return false;
    }
    // Comes after the cloud part has been read, so a failure there leaves the old device list in
    // place.
    devices.clear();
    const QJsonArray list = root.value("devices").toArray();
    for (int i = 0; i < list.size(); ++i) {
        SimDeviceConfig device;
        if (!ReadDevice(list.at(i).toObject(), firstIndex + i, device, error)) {
            return false;
        }
        devices.push_back(device);
    }
    return true;
}

// Checks the limits that reading leaves open and what concerns several devices at once. It changes
// nothing and stops at the first problem. Here "device %1" is the position in the devices list,
// while ReadDevice counts from firstIndex.
bool CDevsimConfig::Validate(QString &error) const
{
    // 0 is allowed and asks the system for a free port; 65535 is the highest port number there is.
    auto portOk = [](int port) { return port >= 0 && port <= 65535; };
    if (!portOk(discoveryPort) || !portOk(controlPort)) {
        error = QStringLiteral("bad service port");
        return false;
    }
    // Collects the serials of the devices already passed, so a clash is reported at the later of
    // the two.
    QSet<QString> serials;
    for (int i = 0; i < devices.size(); ++i) {
        const SimDeviceConfig &d = devices[i];
        uint32_t address = 0;
        // Devices may live on 127.x.y.z only, which keeps the simulated ones off the real network.
        // The text must parse before the number is tested, since address is only filled by the
        // parser.
        if (!CWireSocket::ParseIpv4(d.address.toStdString(), address) || !CWireSocket::IsLoopback(address)) {
            error = QStringLiteral("device %1: address %2 is not a 127.x.y.z address").arg(i).arg(d.address);
            return false;
        }
        if (!portOk(d.port)) {
            error = QStringLiteral("device %1: bad port %2").arg(i).arg(d.port);
            return false;
        }
        // Each count is tested on its own as well as in the sum; otherwise a negative count could
        // hide behind a large one, as -4 + 8 = 4 would pass.
        if (d.analogChannels < 0 || d.digitalChannels < 0 || d.alarmInputs < 0 || d.alarmOutputs < 0
            || d.analogChannels + d.digitalChannels > 1024) {
            error = QStringLiteral("device %1: bad channel or alarm counts").arg(i);
            return false;
        }
        // Both time-outs must be at least 1 ms, and a device must be able to take at least one
        // connection.
        if (d.maxConnections < 1 || d.maxConnections > 10000 || d.loginTimeoutMs < 1 || d.frameTimeoutMs < 1) {
            error = QStringLiteral("device %1: maxConnections and time-outs must be 1 or more").arg(i);
            return false;
        }
        if (d.users.isEmpty()) {
            error = QStringLiteral("device %1: no user accounts").arg(i);
            return false;
        }
        // Empty serials are left out of the comparison, so several devices may go without one.
        if (!d.serial.isEmpty() && serials.contains(d.serial)) {
            error = QStringLiteral("device %1: serial %2 used twice").arg(i).arg(d.serial);
            return false;
        }
        serials.insert(d.serial);
        for (auto it = d.channels.begin(); it != d.channels.end(); ++it) {
            // Channel numbers count from 0 through the analog and then the digital ones: 4 analog
            // and 2 digital channels allow 0 to 5. The check cannot be made while reading a single
            // entry, because the counts belong to the device.
            if (it.key() < 0 || it.key() >= d.analogChannels + d.digitalChannels) {
                error = QStringLiteral("device %1: no channel %2 to set up").arg(i).arg(it.key());
                return false;
            }
            if (!CheckChannel(it.value(), QStringLiteral("channel %1").arg(it.key()), error)) {
                error = QStringLiteral("device %1: %2").arg(i).arg(error);
                return false;
            }
        }
        // Checked even when each channel has its own entry, so bad defaults are reported in any
        // case. Entries start from a copy of the defaults, but the loop above has already run, so
        // a bad value that was copied is reported under the channel first.
        if (!CheckChannel(d.channelDefaults, QStringLiteral("channelDefaults"), error)) {
            error = QStringLiteral("device %1: %2").arg(i).arg(error);
            return false;
        }
        // The cache may be at most 65536 MiB, which is 64 GiB, and each upgrade time at most
        // 600000 ms, ten minutes. Zero is valid for all three.
        if (d.recordingCacheMiB < 0 || d.recordingCacheMiB > 65536 || d.upgradeMs < 0 || d.upgradeMs > 600000
            || d.upgradeRebootMs < 0 || d.upgradeRebootMs > 600000) {
            error = QStringLiteral(
                "device %1: recordingCacheMiB must be 0 to 65536 and upgrade applyMs and rebootAfterMs 0 to 600000")
                        .arg(i);
            return false;
        }
    }
    return true;
}

// The text for --help and the user's reference for the description file. Much of it repeats facts
// that the code above fixes, such as key names, defaults, the fisheye types and which setting
// overrides which, so a change in ReadDevice or DefaultDevice usually needs one here.
QString CDevsimConfig::HelpText()
{
    // One long string: the compiler joins neighbouring literals, so a printed line ends only where
    // a "\n" stands, and a missing one runs two lines together. Quotes in the JSON samples need
    // their backslashes. The text goes out as it is, with no arguments filled in.
    return QStringLiteral(
        "Usage: devsim [options]\n"
        "       devsim ctl [--host H] [--port P] <command> [key=value ...]\n"
        "\n"
        "Plays devices of the maker (and of vendors 2 and 3, below) on loopback\n"
        "addresses (127.0.0.2 upward), each on its own ports, with a LAN discovery\n"
        "responder and a control interface.\n"
        "\n"
        "Options:\n"
        "  --config FILE        device description (JSON, below)\n"
        "  --devices N          N default devices (default 1; with --config none unless\n"
        "                       given: then N default devices ahead of the file's, whose\n"
        "                       devices take the addresses after them unless they name one)\n"
        "  --channels N         analog channels of default devices (default 4)\n"
        "  --digital N          digital channels of default devices (default 0)\n"
        "  --user NAME          user of default devices (default admin)\n"
        "  --password TEXT      its password (default empty)\n"
        "  --port P             device port (default 34567; 0 a free port)\n"
        "  --main WxH           main stream picture size of every channel without an\n"
        "                       entry of its own (default 640x360; e.g. 1920x1080)\n"
        "  --main-bitrate KBPS  its bit rate (default: by the picture's area, 512 kbit/s\n"
        "                       for 640x360, 4608 for 1920x1080)\n"
        "  --record-days N      days of recordings of every channel without an entry of\n"
        "                       its own (default 2; 0 none)\n"
        "  --vendor V           vendor of default devices: maker (0), onvif (1),\n"
        "                       hikvision (2) or dahua (3) (default maker)\n"
        "  --discovery-port P   discovery responder on 127.0.0.1 (default 34569)\n"
        "  --control-port P     control interface on 127.0.0.1 (default 34580)\n"
        "  --free-ports         every port 0: the system picks free ones\n"
        "  --verbose            log requests to standard error\n"
        "  --exit-with-parent   stop when the program that started it ends\n"
        "  --help               this text\n"
        "\n"
        "At start it prints one line per service, then \"devsim ready\":\n"
        "  devsim control 127.0.0.1 PORT\n"
        "  devsim discovery 127.0.0.1 PORT\n"
        "  devsim ws-discovery 239.255.255.250 3702   (with ONVIF devices: their\n"
        "                       WS-Discovery group on the loopback interface; or\n"
        "                       \"unicast (reason)\" when the system refuses it, and\n"
        "                       probes go to the discovery port only)\n"
        "  devsim device INDEX SERIAL ADDRESS PORT\n"
        "SIGTERM or SIGINT stop it cleanly (\"devsim stopped\").\n"
        "\n"
        "Control commands (devsim ctl, or one JSON object per line on the control port,\n"
        "e.g. {\"cmd\":\"alarm\",\"device\":0,\"channel\":1,\"event\":4}); a device is named by\n"
        "index, serial, MAC or address:\n"
        "  list                                  devices and their state\n"
        "  alarm device= channel= event= status= text=   push an alarm (status 1 start, 0 stop)\n"
        "  drop device=      restore device=     take a device off the network and back\n"
        "  reboot device= [ms=]                  reboot (connections drop, device returns)\n"
        "  cutlive device= [channel=] [hold=true] [silent=true] [mute=true]\n"
        "                                        close the live stream connections of a channel\n"
        "                                        (default 0; ONVIF too); the log-ins stay. hold:\n"
        "                                        new streams of it are refused too, silent: they\n"
        "                                        stay open and send nothing, mute (ONVIF): new\n"
        "                                        ones reach an RTSP server that takes the\n"
        "                                        connection and answers nothing; all until\n"
        "  slowlive device= every=MS [channel=]  the channel's live streams (ONVIF too) send one\n"
        "                                        picture every MS ms, each a key frame, and nothing\n"
        "                                        else, as a camera set to a low rate; until\n"
        "  restorelive device= [channel=]        the channel streams again\n"
        "  livecodec device= [channel=] codec=h264|h265\n"
        "                                        the channel's live streams turn to that codec at\n"
        "                                        once, as a camera whose encoding was changed: each\n"
        "                                        goes on with a key frame of it\n"
        "  next device= [match=] [ret=] [error=] [silent=1] [empty=1] [count=]\n"
        "       [command=] [delay=MS]\n"
        "                                        the next matching request answers \"Ret\" ret\n"
        "                                        (JSON), fails with SDK error, is not answered, or\n"
        "                                        succeeds with an empty record (login, getConfig,\n"
        "                                        devInfo, logQuery); match: a request kind or a\n"
        "                                        JSON name; command: only numbered configuration\n"
        "                                        reads and writes of that command; delay: the\n"
        "                                        answer (that one, or the real one) leaves MS later;\n"
        "                                        a vendor personality's stream open (liveOpen)\n"
        "                                        takes error, silent and delay\n"
        "  received device= [kind=]              what the device received (kinds: login, logout,\n"
        "                                        getConfig, setConfig, devInfo, jsonGet, jsonSet,\n"
        "                                        jsonRequest, noLoginGet, noLoginSet, setTime, ptz,\n"
        "                                        control, logQuery, alarmListen, upload, netConfig,\n"
        "                                        liveOpen, liveAttach, keyFrame, findFile, playOpen,\n"
        "                                        playAttach, playControl, pictureOpen, talkOpen,\n"
        "                                        talkAttach, opFile, fileOpen, upgradeOpen,\n"
        "                                        fileAttach; and what ended: playback, download,\n"
        "                                        pictures (bytes, sha256 of a download, complete,\n"
        "                                        stalled), talkEnd, fileReceived, fileSent,\n"
        "                                        upgrade)\n"
        "  clear device=                         forget what was received\n"
        "  json device= name=                    the stored named configuration\n"
        "  binary device= command= [channel=]    the stored numbered configuration (hex)\n"
        "  setbinary device= command= [channel=] hex=|base64=\n"
        "                                        store a numbered configuration as a client's write\n"
        "                                        would (the alarm records: channel -1 sets every\n"
        "                                        channel, the parking-lot record 328 is one record)\n"
        "  ddns device= [result=]                the domain the device holds with the DDNS service;\n"
        "                                        result= answers the next registration with it\n"
        "  ptz device= [channel=]                a channel's presets, tours, last preset, running tour\n"
        "  log device=                           the device's own log (type, text, local time)\n"
        "  recordings device= [channel=] [stream=] [begin=] [end=] [type=] [text=] [ext=] [most=]\n"
        "                                        the catalogue of a channel's stream (files of a\n"
        "                                        search: type, text and ext as in its condition;\n"
        "                                        times \"yyyy-MM-dd hh:mm:ss\", device local time)\n"
        "                                        and what the recording cache holds\n"
        "  stall device= [after=BYTES]           the next download (by file, by time, or a file\n"
        "                                        the device sends) stops for good after that many\n"
        "                                        bytes (default 0) and keeps its connection\n"
        "  talk device= [clear=1]                talk packets received (count, refused, the heads\n"
        "                                        and sizes of the last 64) and the talks open\n"
        "  files device=                         the files the device received (its own names,\n"
        "                                        purpose, channel, size, SHA-256)\n"
        "  failupgrade device= [error=]          the next upgrade fails with this SDK error\n"
        "                                        (default -11300) once it has its image\n"
        "  sensors device= [illum1=] [illum2=] [temp1=] [temp2=] [humidity=] [rs485Ok=]\n"
        "                                        a lighting controller's sensors (-1000: not connected)\n"
        "  quit                                  stop the simulator\n"
        "\n"
        "Configuration file:\n"
        "{ \"discoveryPort\": 34569, \"controlPort\": 34580,\n"
        "  \"devices\": [ {\n"
        "    \"vendor\": 0, \"serial\": \"...\", \"uuid\": \"...\", \"mac\": \"02:00:00:00:00:01\",\n"
        "    \"cloudInfo\": false (true: the version record carries the hardware block and the UUID),\n"
        "    \"name\": \"...\", \"address\": \"127.0.0.2\", \"port\": 34567, \"deviceType\": 2,\n"
        "    \"deviceKind\": 0,\n"
        "    \"role\": \"decoder\" | \"plateCamera\" | \"lighting\", \"bind\": \"127.0.0.3\", \"offline\": false,\n"
        "                (role: defaults and seeded records of a decoder (type 3, 2 + 14 channels,\n"
        "                record 63 bound to \"bind\"), a plate camera (record 72 per channel) or a\n"
        "                lighting controller (commands 308 and 309); offline: starts dropped)\n"
        "    \"remoteChannel\": { \"id\": \"...\", \"protocolChoice\": 1, \"mac\": 1, \"nat\": 0, \"counted\": 1,\n"
        "                \"netSet\": 1, \"hideStream\": 0 } (a recorder's offer for its digital channels)\n"
        "    \"users\": [ { \"name\": \"admin\", \"password\": \"\", \"locked\": false } ],\n"
        "    \"analogChannels\": 4, \"digitalChannels\": 0, \"alarmInputs\": 4, \"alarmOutputs\": 1,\n"
        "    \"versions\": { \"software\": \"...\", \"hardware\": \"...\", \"encrypt\": \"...\",\n"
        "                  \"build\": \"2024-01-01 12:00:00\", \"info\": \"model text\" },\n"
        "    \"abilities\": { \"OtherFunction\": { \"SupportNetDetect\": true } },\n"
        "    (or \"netProfile\": \"camera\" | \"recorder\": the network services of one;\n"
        "     without either, a recorder's)\n"
        "    (\"OtherFunction\": { \"SupportAIBox\": true } makes an AI box of four camera slots)\n"
        "    \"abilityBytes\": [ 35, 40, 206 ] (flags by byte number, over abilities; see Abilities)\n"
        "    \"json\": { \"General.General\": { ... } },\n"
        "                (\"GetIpcLog\": [ { \"chnal\": 3, \"LostTime\": 1, \"MacAddr\": \"...\",\n"
        "                \"time\": [ { \"time\": \"...\" } ] } ] is the lost-connection log of the\n"
        "                recorder's cameras; \"ResetIpcLostLog\" drops a camera by its MAC)\n"
        "                (replaces the defaults of General.General, General.Location and\n"
        "                Detect.CarShapeDetection by name)\n"
        "    \"configs\": [ { \"command\": 18, \"channel\": -1, \"hex\": \"...\" | \"base64\": \"...\" | \"size\": 192 "
        "} ],\n"
        "    \"deviceInfo\": { \"2\": { \"hex\": \"...\" } },\n"
        "    \"lan\": { \"mask\": \"255.0.0.0\", \"gateway\": \"127.0.0.1\", \"model\": \"\", \"pid\": \"\",\n"
        "             \"brand\": \"\", \"shortVersion\": \"\", \"productType\": \"\", \"cloudDomain\": \"\",\n"
        "             \"cloudKey\": \"\", \"httpPort\": 80, \"sslPort\": 8443, \"udpPort\": 34568,\n"
        "             \"maxConnections\": 10, \"address\": \"\", \"nameHex\": \"\" },\n"
        "                (address: the IP text of a Dahua LAN answer; empty: the device's own;\n"
        "                nameHex: the bytes a LAN answer gives as the device's name, UTF-8 or\n"
        "                not; empty: the name. A name longer than a record's field fills it)\n"
        "    \"limits\": { \"loginTimeoutMs\": 10000, \"frameTimeoutMs\": 10000 },\n"
        "    \"log\": [ { \"type\": \"LogIn\", \"text\": \"admin,Network\", \"time\": \"2024-01-01 08:00:00\" } ],\n"
        "    \"alarms\": [ { \"channel\": 0, \"event\": 4, \"status\": 1, \"everyMs\": 10000 } ],\n"
        "    \"rebootMs\": 1000,\n"
        "    \"rebootAfterMs\": 50,   (an ONVIF camera answers on this long after SystemReboot)\n"
        "    \"onvifEvents\": true,   (false: an ONVIF device offers no event service)\n"
        "    \"uploads\": { \"ping\": { \"everyMs\": 100, \"repeat\": false,\n"
        "                 \"results\": [ { \"Ret\": 1, \"time\": 10 } ] } },\n"
        "                (results sent one by one while an upload of that name runs;\n"
        "                a ping result without \"realIP\" names the address set by\n"
        "                \"AppointPingIp\"; nothing is ever really pinged. \"WorkState\"\n"
        "                without a stored value reports each channel's main bit rate)\n"
        "    \"safety\": { \"questions\": [\"q1\", \"q2\"], \"answers\": [\"a1\", \"a2\"],\n"
        "                \"verifyCode\": \"...\", \"qrCode\": \"...\", \"setResetUser\": 1 },\n"
        "                (password reset without log-in; five wrong answers or five wrong\n"
        "                codes lock that check for five minutes; \"SetResetUser\" is\n"
        "                answered only when setResetUser is given)\n"
        "                (\"codes\": { \"VerifyQRCode\": \"...\", \"AppQRCode\": \"...\",\n"
        "                  \"IOSAppQRCode\": \"...\" } answers those reads as module bits of a\n"
        "                stand-in symbol of each text; one missing is refused)\n"
        "    \"randomAccount\": { \"user\": \"r4nd0m\", \"password\": \"Xy7kP2q\", \"report\": \"password\",\n"
        "                       \"reserved\": [\"default\", \"guest\"] },\n"
        "                (a random default account, reported in LAN answers with its password,\n"
        "                \"101\" or \"102\"; \"ChangeRandomUser\" replaces it once)\n"
        "    \"recordingCacheMiB\": 256,\n"
        "    \"upgrade\": { \"version\": \"V1.0.0.0.00000.0.1\", \"applyMs\": 500, \"rebootAfterMs\": 0 },\n"
        "    \"channelDefaults\": { \"codec\": \"h264\", \"main\": { \"width\": 1920, \"height\": 1080 } },\n"
        "    \"channels\": [ { \"channel\": 0, \"codec\": \"h264\", \"audio\": true, \"fisheye\": false,\n"
        "      \"fisheyeType\": 1,\n"
        "      \"main\": { \"width\": 640, \"height\": 360, \"frameRate\": 25, \"bitRate\": 512,\n"
        "                \"keyFrameInterval\": 50 },\n"
        "      \"sub\": { \"width\": 320, \"height\": 180, \"frameRate\": 15, \"bitRate\": 128,\n"
        "               \"keyFrameInterval\": 30 },\n"
        "      \"recordings\": { \"daysBack\": 2, \"until\": \"2024-03-05 12:00:00\", \"fileSeconds\": 60,\n"
        "                      \"gapSeconds\": 0, \"types\": \"RMRARHRIRGRSRU\", \"sub\": false,\n"
        "                      \"pictures\": true } } ]\n"
        "  } ] }\n"
        "\n"
        "Live streams: every channel has a main and a sub stream, a moving test pattern\n"
        "with the device clock burnt in and a band of grain that makes the encoder spend\n"
        "about its bit rate, encoded while someone watches (codec h264 or\n"
        "h265; bitRate in kbit/s, default by the picture's area (512 for 640x360, 128 for\n"
        "320x180, 4608 for 1920x1080); keyFrameInterval in frames, default two seconds' worth;\n"
        "A-law audio when audio is on; fisheye information frames before every key\n"
        "frame when fisheye is on; fisheyeType 1 or 2 a fisheye lens, 3 panoramic; idr\n"
        "false: an H.264 stream has no IDR picture after its first, its key frames are\n"
        "recovery points of pictures refreshed a column at a time, at the interval only).\n"
        "Channels not listed use channelDefaults, and listed\n"
        "ones start from it; without it, the values shown above for channel 0.\n"
        "\n"
        "Recordings: nothing is stored; a channel's \"recordings\" (in channelDefaults or\n"
        "its entry) give one catalogue: files of fileSeconds (gapSeconds apart) from\n"
        "midnight daysBack days before the last day up to \"until\" (device local time;\n"
        "default the device clock at start), tagged in turn by the letters of types in\n"
        "their names (\"[R]\" regular, \"[M]\" motion, \"[A]\" alarm, \"[H]\" manual,\n"
        "\"[I]\", \"[G]\", \"[S]\", \"[U]\" analysis), the sub stream too when sub is on\n"
        "(the device then answers command 184 with 1 unless configs set it), and a JPEG\n"
        "picture at the start of every alarm recording (all tags but R and H) when\n"
        "pictures is on. A file is encoded from the channel's stream settings with its\n"
        "own time burnt in when it is first played or downloaded, and kept in a cache of\n"
        "recordingCacheMiB. Playback goes at the pace of the frames' times (fast 2, 4,\n"
        "8 times, slow 1/2, 1/4, 1/8); downloads go as fast as the client reads.\n"
        "Talk answers with a 1 kHz A-law tone. Files sent to the device need an \"OPFile\"\n"
        "announcement first and are kept in memory under the device's own names (the\n"
        "last one of purpose 1 comes back for purpose 2, that of purpose 4 for a channel\n"
        "for purpose 5). An upgrade is applied after upgrade applyMs; the device then\n"
        "reboots with upgrade version (default: the last number of its version counts up),\n"
        "after upgrade rebootAfterMs (default 0), so a client's log-out can be seen first.\n"
        "A device with \"maintenance\": true restores the chosen groups of defaults\n"
        "(keeping its address), reports automatic maintenance and an online offer of its\n"
        "next version, and takes configuration files (69, path imports) and upgrade\n"
        "images only whole in its own format (magic, board, length, SHA-256; an image's\n"
        "payload is its new version); it answers its own file for purpose 2.\n"
        "Every other recorder answers an export (69) with its own file too, its stored\n"
        "records in that format, and after an import with the last file it was given.\n"
        "\n"
        "Abilities: \"abilities\" is the device's function list, groups of named\n"
        "flags; without it, a recorder's few. The client reads it into a record of\n"
        "230 bytes, one flag each, in this order of groups: EncodeFunction 0-12,\n"
        "AlarmFunction 13-42, NetServerFunction 43-99, PreviewFunction 100-101,\n"
        "CommFunction 102-103, InputMethod 104, TipShow 105-108, MobileDVR 109-113,\n"
        "OtherFunction 114-228, and AlarmFunction's CarShapeDetection 229.\n"
        "\"abilityBytes\" sets flags by byte number, whatever their names. The bytes\n"
        "the configuration pages read (byte: name, what it offers):\n"
        "  2 SnapStream: Snapshot       10 CustomChnDAMode: channel mode controls\n"
        "  13-15 MotionDetect, BlindDetect, LossDetect: Video Detect and its tabs\n"
        "  16 AlarmConfig: Alarm Input and Output   17 NetAlarm: Alarm Input\n"
        "  23 VideoAnalyze, 29 NewVideoAnalyze: Video Analysis\n"
        "  31 BlurCheck, 178 SupportPlateDetect, 181 SupportFaceDetect: the Blur,\n"
        "     Plate and Face Detect tabs of the intelligent alarms\n"
        "  34, 36, 38 HumanDection, HumanDectionNVR, HumanDectionNVRNew: Smart alert\n"
        "  35 HumanDectionDVR: Human Detect   41 HumanDVRSupportLevel: its sensitivity\n"
        "  40 FaceDetect and 206 SupportFaceDetectV2, both: Face Detect (a channel)\n"
        "  43-91, 98 the network services' tabs (NetIPFilter ... NetIPv6, Net4G,\n"
        "     NetSPVMNSIP, NetEmailTLS)\n"
        "  102 CommRS485: PTZ Config   103 CommRS232: UART Config\n"
        "  105 NoBeepTipShow: no \"Beep\" in alarm sounds   133 NOHDDRECORD: no storage\n"
        "  147 SupportDigitalEncode: Encode Config of digital channels\n"
        "  151 SupportDigitalPre: pre-record of digital channels\n"
        "  154 SupportCommDataUpload   158 SupportModifyFrontcfg: Camera Param of\n"
        "     digital channels   159 SupportFTPTest   168 SupportStorageFailReboot\n"
        "  174, 216 SupportCorridorMode, SupportHideNormalDLMode: camera page items\n"
        "  176 SupportSnapSchedule   177 SupportPWDSafety   179 SupportBreviary\n"
        "  183 SupportBallCameraTrackDetect   189 SupportAlarmLinkLight\n"
        "  195 SupportParkingGuide: License Plate Detect (an analog channel)\n"
        "  198 SupportShowH265X   199 SupportLogStorageCtrl   200 SupportAdminContactInfo\n"
        "  202 SupportStringChangedXPOE   218 SupportExportIPCLog\n"
        "  220 SupportMultiTransData   227 SupportAIBox: AI Box\n"
        "  228 SupportRestoreConfigV2: default categories\n"
        "  229 CarShapeDetection: CarShape Detect (an analog channel)\n"
        "Digital Channel needs digital channels, Channel Mode the device chosen (not\n"
        "a channel); neither shows on an IP camera: deviceType 2, the default, so give\n"
        "a recorder \"deviceType\": 0.\n"
        "devsim/examples/every-page.json describes a recorder that offers every page,\n"
        "a decoder, a plate camera and a lighting controller.\n"
        "\n"
        "Personalities: a device of vendor 2 (\"hikvision\") or 3 (\"dahua\"; \"vendor\"\n"
        "takes the number or the name) speaks only that vendor's protocol\n"
        "(sdk/wire/PeerProtocol.h, as the HCRavok and dhnetsdk stand-ins speak it)\n"
        "over the same accounts, clock, channels, streams and recordings, and hangs up\n"
        "on anything else. hikvision: log-in, live streams with key frames (channels\n"
        "from 1 on its wire), PTZ commands (journalled, no state), reboot and its LAN\n"
        "probe. dahua: the same (channels from 0) with set time, numbered configuration\n"
        "reads (configs), PTZ presets and tours, record query, playback by time,\n"
        "download by file, alarms to listening log-ins, and its LAN probe. Their\n"
        "journal kinds: login, logout, liveOpen, liveAttach, keyFrame, ptz, reboot,\n"
        "setTime, getConfig, recordQuery, playOpen, playAttach, playControl,\n"
        "alarmListen, playback, download, other. The next command does not apply to\n"
        "them.\n"
        "\n"
        "Limits: a device takes maxConnections connections at once (attached live\n"
        "streams aside; more are closed at once) and frames of at most 64 KiB before\n"
        "log-in. It closes a connection that has not logged in within loginTimeoutMs,\n"
        "one whose frame stays incomplete for frameTimeoutMs, and one that leaves more\n"
        "than 4 MiB of answers unread. Numbered and named configurations a client\n"
        "stores take at most 1 MiB each and 4 MiB (4096 entries) of each kind in all;\n"
        "the journal of what was received keeps texts of 256 characters and 256 KiB.\n"
        "A device runs at most 64 playbacks and downloads, 16 talks and 16 file\n"
        "transfers at once; a time span of more than 20000 files is refused. It keeps\n"
        "32 received files of at most 16 MiB each (64 MiB in all; the oldest go first;\n"
        "a custom alarm voice, purpose 0, of at most 40960 bytes)\n"
        "and takes upgrade images of up to 64 MiB.\n");
}
