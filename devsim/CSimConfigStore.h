// The configurations a simulated device keeps: numbered binary records by
// command and channel, and named JSON values. Seeded from the device
// description; changed by the client's sets.
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

class CSimConfigStore
{
public:
    explicit CSimConfigStore(const SimDeviceConfig &device);

    // The record of a command for a channel, or the device-wide one (channel -1).
    std::optional<QByteArray> Record(int command, int channel) const;
    // Exactly the record stored under command and channel; empty when none.
    QByteArray StoredRecord(int command, int channel) const;
    void SetRecord(int command, int channel, const QByteArray &data);

    // A stored name, or one member of a stored object as "Object@Member".
    std::optional<QJsonValue> Lookup(const QString &name) const;
    // Stores a JSON text (object, array or bare value; also the wrapped form
    // {"Name": name, name: value}). A single value sent for a channel of a
    // stored array replaces that element. False when the text is not JSON.
    bool Store(const QString &name, int channel, const QString &text);

private:
    QMap<QString, QJsonValue> m_json;
    QMap<QPair<int, int>, QByteArray> m_records;
};
