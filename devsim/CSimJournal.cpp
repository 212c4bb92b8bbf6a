/*
 * Keeps a bounded record of requests as JSON objects. Add shortens the texts of an entry,
 * estimates its size in the same pass and then drops the oldest entries until both limits hold.
 * Add masks nothing itself: Redact is a separate step that a caller applies to a JSON text before
 * putting it into the fields.
 */
#include "CSimJournal.h"

#include <QJsonDocument>

namespace {

// Declared ahead because the two overloads call each other. Without it the call for an object
// below would convert the object back to a QJsonValue and choose its own overload again, without
// end.
QJsonObject Shortened(const QJsonObject &object, size_t &bytes);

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
            // A matching key hides its whole value, even an object or array; other values are
            // searched further down.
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

// The value with every text cut to kMaxText characters; adds its rough size
// in memory to bytes.
QJsonValue Shortened(const QJsonValue &value, size_t &bytes)
{
    constexpr size_t kOverhead = 32;
    bytes += kOverhead;
    if (value.isString()) {
        QString text = value.toString();
        if (text.size() > CSimJournal::kMaxText) {
            text.truncate(CSimJournal::kMaxText);
            // The cut may fall between the two halves of a surrogate pair; the lone first half is
            // removed so that the text stays valid. A text of 300 plain characters ends up as 256
            // and the ellipsis, counted as 32 + 257 * 2 = 546 bytes.
            if (text.back().isHighSurrogate()) {
                text.chop(1);
            }
            text += QChar(0x2026);
        }
        bytes += static_cast<size_t>(text.size()) * 2;
        return text;
    }
    if (value.isObject()) {
        return Shortened(value.toObject(), bytes);
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray()) {
            array.append(Shortened(item, bytes));
        }
        return array;
    }
    return value;
}

QJsonObject Shortened(const QJsonObject &object, size_t &bytes)
{
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bytes += static_cast<size_t>(it.key().size()) * 2;
        result.insert(it.key(), Shortened(it.value(), bytes));
    }
    return result;
}

} // namespace

void CSimJournal::Add(const QString &kind, uint32_t waitMs, QJsonObject fields)
{
    fields.insert("kind", kind);
    fields.insert("wait", static_cast<int>(waitMs));
    Entry entry;
    entry.fields = Shortened(fields, entry.bytes);
    m_bytes += entry.bytes;
    m_entries.push_back(std::move(entry));
    // An entry that is over kMaxBytes by itself drives out all the others and then itself, which
    // is why the loop also checks for an empty queue.
    while (!m_entries.empty() && (m_bytes > kMaxBytes || m_entries.size() > kMaxEntries)) {
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
}

QJsonArray CSimJournal::Entries(const QString &kind) const
{
    QJsonArray entries;
    for (const Entry &entry : m_entries) {
        if (kind.isEmpty() || entry.fields.value("kind").toString() == kind) {
            entries.append(entry.fields);
        }
    }
    return entries;
}

void CSimJournal::Clear()
{
    m_entries.clear();
    m_bytes = 0;
}

QString CSimJournal::Redact(const QString &fullText)
{
    // The journal keeps the start of a text; a long one is not parsed whole
    // (cut, it is no JSON, and any password word in it hides all of it).
    constexpr qsizetype kLongText = 16 * 1024;
    const QString text = fullText.size() > kLongText ? fullText.left(kLongText) : fullText;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull()) {
        return IsSecretKey(text) ? QStringLiteral("***") : text;
    }
    const QJsonValue clean
        = RedactSecrets(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    const QJsonDocument redacted = clean.isObject() ? QJsonDocument(clean.toObject()) : QJsonDocument(clean.toArray());
    // When nothing was masked the text is returned as it came, with its own spacing and key order;
    // otherwise it is written anew in compact form.
    return redacted == document ? text : QString::fromUtf8(redacted.toJson(QJsonDocument::Compact));
}
