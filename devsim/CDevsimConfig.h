// What the simulator plays: its service ports and the devices, read from a
// JSON file or built from command-line flags. The file format is printed by
// `devsim --help`.
#pragma once

#include "SimRecordingConfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "CSimCloudConfig.h"

struct SimUser
{
    QString name;
    QString password;
    bool locked = false;
};

struct SimBinaryConfig
{
    int command = 0;
    int channel = -1;
    QByteArray data;
};

struct SimLogSeed
{
    QString type;
    QString text;
    QDateTime time;
};

struct SimAlarmTimer
{
    int channel = 0;
    int event = 1;
    int status = 1;
    int everyMs = 10000;
};

// One live stream of a channel: picture size, pace, bit rate (0: by the
// picture's area, 512 kbit/s for 640x360) and key-frame interval in frames
// (0: two seconds' worth).
struct SimStreamConfig
{
    int width = 640;
    int height = 360;
    int frameRate = 25;
    int bitRateKbps = 0;
    int keyFrameInterval = 0;

    int BitRateKbps() const
    {
        return bitRateKbps > 0 ? bitRateKbps : int((512LL * width * height + 115200) / (640 * 360));
    }
    int KeyFrameFrames() const { return keyFrameInterval > 0 ? keyFrameInterval : 2 * frameRate; }
};

// What a channel streams.
struct SimChannelConfig
{
    bool h265 = false; // else H.264
    // False (H.264): no IDR picture after a stream's first; its key frames
    // are recovery points of pictures refreshed a part at a time.
    bool idr = true;
    SimStreamConfig main;
    SimStreamConfig sub { 320, 180, 15, 0, 0 };
    bool audio = true; // G.711 A-law in both streams
    bool fisheye = false; // information frames before every key frame
    int fisheyeType = 1; // 1 or 2 fisheye, 3 panoramic
    SimRecordingConfig recordings; // what it has recorded
};

struct SimDeviceConfig
{
    int vendor = 0;
    QString serial;
    QString uuid;
    // The UUID persona: the version record carries the hardware block and
    // the UUID (what a client reached by UUID shows).
    bool cloudInfo = false;
    QString mac;
    QString name;
    QString address; // dotted loopback address
    int port = 34567; // 0: a free port
    int deviceType = 2;
    int deviceKind = 0;
    QVector<SimUser> users;
    int analogChannels = 4;
    int digitalChannels = 0;
    int alarmInputs = 4;
    int alarmOutputs = 1;
    int audioInputs = 1;
    int talkInputs = 1;
    int talkOutputs = 1;
    QString softwareVersion;
    QString hardwareVersion;
    QString encryptVersion;
    QDateTime buildTime;
    QString model; // the device information text
    QJsonObject abilities; // the "SystemFunction" object
    QJsonObject json; // named JSON configurations
    QVector<SimBinaryConfig> configs;
    QMap<int, QByteArray> deviceInfo; // extra device-information records by kind
    // LAN search values.
    QString mask = QStringLiteral("255.0.0.0");
    QString gateway = QStringLiteral("127.0.0.1");
    QString lanModel;
    // The address text a Dahua LAN answer carries; empty: the device's own.
    QString lanAddress;
    // The name's bytes in LAN search answers, as they stand (UTF-8 or not);
    // empty: the name in UTF-8.
    QByteArray lanNameBytes;
    QByteArray LanName() const { return lanNameBytes.isEmpty() ? name.toUtf8() : lanNameBytes; }
    QString pid;
    QString brand;
    QString shortVersion;
    QString productType;
    QString cloudDomain;
    QString cloudKey;
    int httpPort = 80;
    int sslPort = 8443;
    int udpPort = 34568;
    int maxConnections = 10; // connections at once, attached live streams aside
    // A connection must log in (or attach a live stream) within this.
    int loginTimeoutMs = 10000;
    // A frame must arrive whole within this from its first byte.
    int frameTimeoutMs = 10000;
    QVector<SimLogSeed> log;
    QVector<SimAlarmTimer> alarms;
    int rebootMs = 1000;
    // How long an ONVIF camera answers on after it took SystemReboot, before
    // it goes down (a camera winds down for a few seconds).
    int rebootAfterMs = 50;
    // False: an ONVIF device offers no event service (none in its
    // capabilities or services).
    bool onvifEvents = true;
    // Scripted data uploads by name ("ping", "netflow"): { "everyMs": 100,
    // "repeat": false, "results": [ { ... }, ... ] }, sent while an upload of
    // that name runs.
    QJsonObject uploads;
    QJsonObject safety; // password reset without log-in
    QJsonObject randomAccount; // a random default account (CSimRandomAccount)
    QMap<int, SimChannelConfig> channels; // what each channel streams, by channel counted from 0
    SimChannelConfig channelDefaults; // for channels without an entry; entries start from it
    int recordingCacheMiB = 256; // encoded recordings kept for reuse
    QString upgradeVersion; // the software version after an upgrade; empty: the last number counts up
    int upgradeMs = 500; // how long the device takes to apply an upgrade it received
    int upgradeRebootMs = 0; // how long an upgraded device stays up before it reboots
    // The device keeps its own maintenance (SimMaintenance.h): restoring
    // defaults, the automatic maintenance and online upgrade records, and
    // configuration files and upgrade images taken only whole and in its own
    // format. Otherwise those records are plain stored bytes and any file or
    // image is taken; an export before any import still answers the device's
    // own file.
    bool maintenance = false;
    QString role; // "decoder", "plateCamera", "lighting" (SimSpecialDevices.h); empty: none
    QString bindAddress; // a decoder's seeded bindings point here; empty: its own address
    bool offline = false; // starts dropped, as a camera that is switched off
    QJsonObject remoteChannel; // a recorder's remote channel offer (SimDigitalChannels.h)

    SimChannelConfig ChannelOf(int channel) const { return channels.value(channel, channelDefaults); }
};

class CDevsimConfig
{
public:
    int discoveryPort = 34569;
    int controlPort = 34580;
    QVector<SimDeviceConfig> devices;

    // Reads a configuration file; false with a reason. A device that gives no
    // address, serial, UUID or MAC takes those of default device firstIndex +
    // its place in the file.
    bool LoadFile(const QString &path, QString &error, int firstIndex = 0);
    bool LoadJson(const QJsonObject &root, QString &error, int firstIndex = 0);

    // A default device number index (addresses, serials and MACs derived from it).
    static SimDeviceConfig DefaultDevice(int index);
    // A vendor type given as a number, or by a personality's name ("maker",
    // "hikvision", "dahua"); the fallback when it is neither.
    static int VendorOf(const QJsonValue &value, int fallback);

    // Checks addresses, ports and counts; false with a reason.
    bool Validate(QString &error) const;

    static QString HelpText();

    // The cloud account service, when the file has a "cloud" object.
    CSimCloudConfig cloud;
};
