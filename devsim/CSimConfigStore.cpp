#include "CSimConfigStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

CSimConfigStore::CSimConfigStore(const SimDeviceConfig &device)
{
    for (auto it = device.json.begin(); it != device.json.end(); ++it) {
        m_json[it.key()] = it.value();
    }
    m_json[QStringLiteral("SystemFunction")] = device.abilities;
    for (const SimBinaryConfig &config : device.configs) {
        m_records[qMakePair(config.command, config.channel)] = config.data;
    }
}

std::optional<QByteArray> CSimConfigStore::Record(int command, int channel) const
{
    auto it = m_records.find(qMakePair(command, channel));
    if (it == m_records.end()) {
        it = m_records.find(qMakePair(command, -1));
    }
    if (it == m_records.end()) {
        return std::nullopt;
    }
    return it.value();
}

QByteArray CSimConfigStore::StoredRecord(int command, int channel) const
{
    return m_records.value(qMakePair(command, channel));
}

void CSimConfigStore::SetRecord(int command, int channel, const QByteArray &data)
{
    m_records[qMakePair(command, channel)] = data;
}

std::optional<QJsonValue> CSimConfigStore::Lookup(const QString &name) const
{
    auto it = m_json.find(name);
    if (it != m_json.end()) {
        return it.value();
    }
    const int at = name.indexOf('@');
    if (at > 0) {
        auto base = m_json.find(name.left(at));
        const QString member = name.mid(at + 1);
        if (base != m_json.end() && base.value().isObject() && base.value().toObject().contains(member)) {
            return base.value().toObject().value(member);
        }
    }
    return std::nullopt;
}

bool CSimConfigStore::Store(const QString &name, int channel, const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        return false;
    }
    QJsonValue value = document.array().at(0);
    if (value.isObject() && value.toObject().value("Name").toString() == name && value.toObject().contains(name)) {
        value = value.toObject().value(name);
    }
    auto it = m_json.find(name);
    if (it != m_json.end() && it.value().isArray() && !value.isArray() && channel >= 0
        && channel < it.value().toArray().size()) {
        QJsonArray array = it.value().toArray();
        array[channel] = value;
        it.value() = array;
        return true;
    }
    m_json[name] = value;
    return true;
}
