// The configurations a simulated device keeps: numbered binary records by
// command and channel, and named JSON values. Seeded from the device
// description; changed by the client's sets, within a size per entry and per
// store that no peer can push it past. A command the configuration library or
// the direct configuration commands use answers its default record (zeros of
// its size, or factory settings, see DefaultRecord) until something is stored
// for it.
#pragma once

#include "CDevsimConfig.h"
#include "SimAlarmRecords.h"
#include "SimEncodeRecord.h"
#include "SimNetPlatformRecords.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

class CSimConfigStore
{
public:
    static constexpr qsizetype kMaxEntryBytes = 1024 * 1024; // a name and its JSON value
    static constexpr qsizetype kMaxStoreBytes = 4 * 1024 * 1024; // all JSON values
    static constexpr int kMaxEntries = 4096; // records, and names
    // Binary records: the library's largest record (the encode settings) is near 4 MB.
    static constexpr qsizetype kMaxRecordBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxRecordStoreBytes = 48 * 1024 * 1024;

    enum StoreResult {
        Stored,
        Malformed, // not JSON
        Full, // over a size or count limit; nothing changed
    };

    explicit CSimConfigStore(const SimDeviceConfig &device);

    // The record of a command for a channel, or the device-wide one (channel
    // -1), or the command's default record. The alarm records follow their
    // own channel rule (SimAlarmRecords.h).
    std::optional<QByteArray> Record(int command, int channel) const;
    // The size of the command's default record; 0 when it has none.
    static int DefaultRecordSize(int command);
    // What a device answers for a command nothing is stored for: zeros of
    // the size, or for the record and snapshot settings of a channel the
    // factory settings (Auto mode and a week plan), for the disks two disks
    // (SetvaneDiskRecord.h), for the serial port and the snapshot schedule
    // the records of SimPortRecords.h, for the camera and PTZ settings those
    // of SimCameraRecords.h. (The encode settings describe the device's own
    // streams: SimEncodeRecord.h.)
    static QByteArray DefaultRecord(int command, int size);
    // Exactly the record stored under command and channel; empty when none.
    QByteArray StoredRecord(int command, int channel) const;
    // An alarm record written for channel -1 is stored for every channel.
    StoreResult SetRecord(int command, int channel, const QByteArray &data);
    // Forgets what is stored for a command on every channel: its default
    // record answers again.
    void Forget(int command);
    // Every stored record, by command and channel.
    const QMap<QPair<int, int>, QByteArray> &Records() const { return m_records; }

    // A stored name, or one member of a stored object as "Object@Member".
    std::optional<QJsonValue> Lookup(const QString &name) const;
    // Stores a JSON text (object, array or bare value; also the wrapped form
    // {"Name": name, name: value}). A single value sent for a channel of a
    // stored array replaces that element.
    StoreResult Store(const QString &name, int channel, const QString &text);

private:
    static qsizetype SizeOf(const QString &name, const QJsonValue &value);

    QMap<QString, QJsonValue> m_json;
    QMap<QString, qsizetype> m_jsonSizes;
    qsizetype m_jsonBytes = 0;
    QMap<QPair<int, int>, QByteArray> m_records;
    qsizetype m_recordBytes = 0;
    simencode::Streams m_encodeStreams; // what the encode record describes
    simalarm::Profile m_alarmProfile;
    simnet::PlatformFacts m_platformFacts; // the platform services' factory records
};
