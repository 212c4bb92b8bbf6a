/*
 * Keeps a device's log in memory as a queue, oldest entry first, filled from the configured seeds
 * and then by Add. It is read back either whole, as JSON, or in pages filtered by category and
 * time. A page identifies entries by their place in the queue, so those numbers shift when Add
 * drops the oldest entry.
 */
#include "CSimDeviceLog.h"

#include <QJsonObject>
#include <QMap>

namespace {

constexpr int kMaxEntries = 4096;
// Both lengths count QString characters (UTF-16 units), not encoded bytes.
constexpr int kMaxType = 24;
constexpr int kMaxText = 100;

} // namespace

CSimDeviceLog::CSimDeviceLog(const QVector<SimLogSeed> &seeds)
{
    for (const SimLogSeed &seed : seeds) {
        m_entries.push_back({ seed.type, seed.text, seed.time });
    }
}

void CSimDeviceLog::Add(const QString &type, const QString &text, const QDateTime &time)
{
    // Makes room before adding: at 4096 entries the oldest goes, and the new one brings the count
    // back to 4096.
    if (m_entries.size() >= static_cast<size_t>(kMaxEntries)) {
        m_entries.pop_front();
    }
    // No more than the log records of a query can show.
    m_entries.push_back({ type.left(kMaxType), text.left(kMaxText), time });
}

void CSimDeviceLog::Clear()
{
    m_entries.clear();
}

QJsonArray CSimDeviceLog::Describe() const
{
    QJsonArray entries;
    for (const Entry &entry : m_entries) {
        entries.append(QJsonObject { { "type", entry.type }, { "text", entry.text },
            { "time", entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) } });
    }
    return entries;
}

// The position counts through the whole log, not through the matches, and each entry returns with
// its own index so that a reader can go on from the last index plus one. With max 2 and matches at
// 3, 5 and 9, position 0 gives 3 and 5, and position 6 gives 9. A negative position starts at 0.
std::vector<std::pair<int, CSimDeviceLog::Entry>> CSimDeviceLog::Page(
    int category, const QDateTime &begin, const QDateTime &end, int position, int max) const
{
    std::vector<std::pair<int, Entry>> page;
    for (int i = std::max(0, position); i < static_cast<int>(m_entries.size()) && static_cast<int>(page.size()) < max;
         ++i) {
        const Entry &entry = m_entries[static_cast<size_t>(i)];
        // Category 0 takes every type, an invalid begin or end leaves that side open, and both
        // limits are inclusive.
        if ((category != 0 && Category(entry.type) != category) || (begin.isValid() && entry.time < begin)
            || (end.isValid() && entry.time > end)) {
            continue;
        }
        page.emplace_back(i, entry);
    }
    return page;
}

// The match is exact and case-sensitive, hence both "LogIn" and "Login"; any type not listed, such
// as "login", falls into 8. A new key must fit in kMaxType characters, or entries cut by Add would
// not match it.
int CSimDeviceLog::Category(const QString &type)
{
    static const QMap<QString, int> categories = {
        { "ShutDown", 1 },
        { "TimeChanged", 1 },
        { "ModifyTime", 1 },
        { "RecoverTime", 1 },
        { "NTP", 1 },
        { "ClearLog", 1 },
        { "Reboot", 1 },
        { "Upgrade", 1 },
        { "Update", 1 },
        { "SetTime", 1 },
        { "NatServer", 1 },
        { "SaveSystemState", 1 },
        { "SaveConfig", 2 },
        { "SetDriverType", 3 },
        { "ClearDriver", 3 },
        { "DiskOver", 3 },
        { "DiskChanged", 3 },
        { "StorageDeviceError", 3 },
        { "EventStart", 4 },
        { "EventStop", 4 },
        { "EventLatch", 4 },
        { "Record", 5 },
        { "AccountRestore", 6 },
        { "LogIn", 6 },
        { "Login", 6 },
        { "LogOut", 6 },
        { "Logout", 6 },
        { "AddUser", 6 },
        { "ModifyUser", 6 },
        { "DeleteUser", 6 },
        { "ModifyPassword", 6 },
        { "AddGroup", 6 },
        { "DeleteGroup", 6 },
        { "ModifyGroup", 6 },
        { "FileAccessError", 7 },
        { "FileSearch", 7 },
        { "FileAccess", 7 },
    };
    return categories.value(type, 8);
}
