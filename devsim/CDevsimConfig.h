// What the simulator plays: its service ports and the devices, read from a
// JSON file or built from command-line flags. The file format is printed by
// `devsim --help`.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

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

// One live stream of a channel: picture size, pace, bit rate and key-frame
// interval in frames (0: two seconds' worth).
struct SimStreamSpec
{
    int width = 640;
    int height = 360;
    int frameRate = 25;
    int bitRateKbps = 512;
    int keyFrameInterval = 0;

    int KeyFrameFrames() const { return keyFrameInterval > 0 ? keyFrameInterval : 2 * frameRate; }
};

// What a channel streams. Channels without an entry use these defaults.
struct SimChannelMedia
{
    bool h265 = false; // else H.264
    SimStreamSpec main;
    SimStreamSpec sub { 320, 180, 15, 128, 0 };
    bool audio = true; // G.711 A-law in both streams
    bool fisheye = false; // information frames before every key frame
    int fisheyeType = 1; // 1 or 2 fisheye, 3 panoramic
};

struct SimDeviceSpec
{
    int vendor = 0;
    QString serial;
    QString uuid;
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
    QString pid;
    QString brand;
    QString shortVersion;
    QString productType;
    QString cloudDomain;
    QString cloudKey;
    int httpPort = 80;
    int sslPort = 8443;
    int udpPort = 34568;
    int maxConnections = 10;
    QVector<SimLogSeed> log;
    QVector<SimAlarmTimer> alarms;
    int rebootMs = 1000;
    QJsonObject safety; // password reset without log-in
    QMap<int, SimChannelMedia> media; // by channel, counted from 0

    SimChannelMedia MediaOf(int channel) const { return media.value(channel, SimChannelMedia()); }
};

class CDevsimConfig
{
public:
    int discoveryPort = 34569;
    int controlPort = 34580;
    QVector<SimDeviceSpec> devices;

    // Reads a configuration file; false with a reason.
    bool LoadFile(const QString &path, QString &error);
    bool LoadJson(const QJsonObject &root, QString &error);

    // A default device number index (addresses, serials and MACs derived from it).
    static SimDeviceSpec DefaultDevice(int index);

    // Checks addresses, ports and counts; false with a reason.
    bool Validate(QString &error) const;

    static QString HelpText();
};
