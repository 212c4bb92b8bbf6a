// What a simulated device received, for tests and the control interface:
// one JSON object per request with its kind and the requester's wait.
// Passwords never show in it. It stays small whatever peers send: every text
// in it is cut to kMaxText characters (ending in "…" when cut), and the oldest
// entries go once the journal passes kMaxBytes or kMaxEntries.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>

class CSimJournal
{
public:
    static constexpr int kMaxText = 256;
    static constexpr size_t kMaxBytes = 256 * 1024;
    static constexpr size_t kMaxEntries = 10000;

    void Add(const QString &kind, uint32_t waitMs, QJsonObject fields);
    // Every entry, or those of one kind, oldest first.
    QJsonArray Entries(const QString &kind) const;
    void Clear();

    // What the journal keeps of a JSON text: every member whose key names a
    // password is replaced by "***".
    static QString Redact(const QString &fullText);

private:
    struct Entry
    {
        QJsonObject fields;
        size_t bytes = 0;
    };

    std::deque<Entry> m_entries;
    size_t m_bytes = 0;
};
