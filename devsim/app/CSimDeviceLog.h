// The log a simulated device keeps (log-ins, settings, alarms, reboots), in
// its local time, and the pages the client's log query reads.
#pragma once

#include "CDevsimConfig.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <deque>

#include <vector>

class CSimDeviceLog
{
public:
    struct Entry
    {
        QString type;
        QString text;
        QDateTime time; // device local time
    };

    explicit CSimDeviceLog(const QVector<SimLogSeed> &seeds);

    void Add(const QString &type, const QString &text, const QDateTime &time);
    void Clear();
    // The entries, oldest first: { type, text, time "yyyy-MM-dd hh:mm:ss" }.
    QJsonArray Describe() const;

    // Up to max entries from position on, of one category (0: all) and within
    // [begin, end] (an invalid time: no limit); each with its position.
    std::vector<std::pair<int, Entry>> Page(
        int category, const QDateTime &begin, const QDateTime &end, int position, int max) const;

    // The category of a log type word, as the client classifies them (1 system,
    // 2 configuration, 3 storage, 4 alarm, 5 record, 6 account, 7 file, 8 other).
    static int Category(const QString &type);

private:
    std::deque<Entry> m_entries;
};
