#include "CSimJournal.h"

#include <QJsonDocument>

namespace {

constexpr int kMaxEntries = 10000;

bool IsSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("passwd"))
        || lower.contains(QLatin1String("pwd"));
}

QJsonValue RedactSecrets(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            it.value() = IsSecretKey(it.key()) ? QJsonValue(QStringLiteral("***")) : RedactSecrets(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            array[i] = RedactSecrets(array[i]);
        }
        return array;
    }
    return value;
}

} // namespace

void CSimJournal::Add(const QString &kind, uint32_t waitMs, QJsonObject fields)
{
    fields.insert("kind", kind);
    fields.insert("wait", static_cast<int>(waitMs));
    if (m_entries.size() >= kMaxEntries) {
        m_entries.removeFirst();
    }
    m_entries.append(fields);
}

QJsonArray CSimJournal::Entries(const QString &kind) const
{
    if (kind.isEmpty()) {
        return m_entries;
    }
    QJsonArray filtered;
    for (const QJsonValue &entry : m_entries) {
        if (entry.toObject().value("kind").toString() == kind) {
            filtered.append(entry);
        }
    }
    return filtered;
}

void CSimJournal::Clear()
{
    m_entries = QJsonArray();
}

QString CSimJournal::Redact(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull()) {
        return IsSecretKey(text) ? QStringLiteral("***") : text;
    }
    const QJsonValue clean
        = RedactSecrets(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    const QJsonDocument redacted = clean.isObject() ? QJsonDocument(clean.toObject()) : QJsonDocument(clean.toArray());
    return redacted == document ? text : QString::fromUtf8(redacted.toJson(QJsonDocument::Compact));
}
