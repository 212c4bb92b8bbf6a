// What a simulated device received, for tests and the control interface:
// one JSON object per request with its kind and the requester's wait.
// Passwords never show in it.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>

class CSimJournal
{
public:
    void Add(const QString &kind, uint32_t waitMs, QJsonObject fields);
    // Every entry, or those of one kind, oldest first.
    QJsonArray Entries(const QString &kind) const;
    void Clear();

    // What the journal keeps of a JSON text: every member whose key names a
    // password is replaced by "***".
    static QString Redact(const QString &text);

private:
    QJsonArray m_entries;
};
