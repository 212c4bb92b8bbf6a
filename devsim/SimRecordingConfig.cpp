/*
 * Turns the "recordings" value of a device description into a SimRecordingConfig and decides
 * whether the result is usable. ReadRecordingConfig lays the given keys over the values already in
 * the struct and refuses only a wrong container or an unreadable end time. CheckRecordingConfig
 * then tests the ranges, the tags and, through FileCount, the size of the catalogue.
 */
#include "SimRecordingConfig.h"

#include <QJsonObject>

namespace {

constexpr int kMaxDaysBack = 366;
constexpr int kMaxFileSeconds = 86400;
constexpr qint64 kMaxFiles = 1000000;
const QString kTags = QStringLiteral("RMHAIGSU");

} // namespace

// The default 2 days of 60 s files without a gap give 3 * 86400 / 60 + 1 = 4321. The early 0 also
// keeps a fileSeconds of 0 without a gap from dividing by zero.
qint64 SimRecordingConfig::FileCount() const
{
    if (daysBack <= 0 || fileSeconds <= 0) {
        return 0;
    }
    // At most this many: the last day ends at the anchor.
    return (qint64(daysBack) + 1) * 86400 / (qint64(fileSeconds) + gapSeconds) + 1;
}

bool ReadRecordingConfig(const QJsonValue &value, SimRecordingConfig &config, QString &error)
{
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isObject()) {
        error = QStringLiteral("recordings must be an object");
        return false;
    }
    const QJsonObject o = value.toObject();
    // A missing key, or one of another JSON type, falls back to the value config already holds.
    config.daysBack = o.value("daysBack").toInt(config.daysBack);
    config.fileSeconds = o.value("fileSeconds").toInt(config.fileSeconds);
    config.gapSeconds = o.value("gapSeconds").toInt(config.gapSeconds);
    config.types = o.value("types").toString(config.types).toUpper();
    config.sub = o.value("sub").toBool(config.sub);
    config.pictures = o.value("pictures").toBool(config.pictures);
    if (o.contains("until")) {
        config.until = QDateTime::fromString(o.value("until").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        config.until.setTimeSpec(Qt::UTC); // local fields, kept as they stand
        if (!config.until.isValid()) {
            error = QStringLiteral("recordings: until must read yyyy-MM-dd hh:mm:ss");
            return false;
        }
    }
    return true;
}

QString CheckRecordingConfig(const SimRecordingConfig &config)
{
    if (config.daysBack < 0 || config.daysBack > kMaxDaysBack) {
        return QStringLiteral("recordings: daysBack must be 0 to %1").arg(kMaxDaysBack);
    }
    if (config.fileSeconds < 1 || config.fileSeconds > kMaxFileSeconds || config.gapSeconds < 0
        || config.gapSeconds > kMaxFileSeconds) {
        return QStringLiteral("recordings: fileSeconds must be 1 to 86400 and gapSeconds 0 to 86400");
    }
    if (config.types.isEmpty()) {
        return QStringLiteral("recordings: types must name at least one tag");
    }
    for (const QChar c : config.types) {
        if (!kTags.contains(c)) {
            return QStringLiteral("recordings: types may hold only the tags %1").arg(kTags);
        }
    }
    // Values that are each in range can still multiply too far: 366 days of 1 s files make over 31
    // million.
    if (config.FileCount() > kMaxFiles) {
        return QStringLiteral("recordings: more than %1 files a stream").arg(kMaxFiles);
    }
    return QString();
}
