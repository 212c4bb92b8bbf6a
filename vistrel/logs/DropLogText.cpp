/*
 * Turns the fixed arrays of a lost-connection log into text for display and export. The small
 * readers bound a single text or index, and recordSpan works out which drop records belong to a
 * channel entry. exportText builds on them, walking that span and starting a new group whenever
 * the date changes. The log stays the caller's and is only read.
 */
#include "DropLogText.h"

#include "tesralink/TesraLinkDiagnostics.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace DropLogText {

namespace {
const QString kNone = QStringLiteral("--------");
}

int channelCount(const Tesra_LostConetLogInfo &log)
{
    return std::clamp(log.ChannelCount, 0, TESRA_LOST_CONET_CHANNELS);
}

// The size must be the array's full length in bytes; a text that fills it without a NUL is then
// taken whole and not read past.
QString field(const char *text, int size)
{
    return QString::fromUtf8(text, int(strnlen(text, size_t(size))));
}

QString ipAddress(const Tesra_LostConetChannelInfo &entry)
{
    return field(entry.IPAddr, sizeof(entry.IPAddr));
}

QString gatewayAddress(const Tesra_LostConetChannelInfo &entry)
{
    return field(entry.GatewayAddr, sizeof(entry.GatewayAddr));
}

QString macAddress(const Tesra_LostConetChannelInfo &entry)
{
    return field(entry.MacAddr, sizeof(entry.MacAddr));
}

bool hasRecord(int index)
{
    return index >= 0 && index < TESRA_LOST_CONET_RECORDS;
}

QString recordTime(const Tesra_LostConetLogInfo &log, int index)
{
    if (!hasRecord(index))
        return QString();
    return field(log.Records[index].Time, sizeof(log.Records[index].Time));
}

// A span that starts inside the array is cut at its end: start 2040 with 20 drops gives 8, records
// 2040 to 2047. A start outside gives 0 and 0, and a negative drop count is taken as 0.
void recordSpan(const Tesra_LostConetChannelInfo &entry, int *first, int *count)
{
    const int start = entry.FirstRecord;
    const int lost = std::max(entry.LostCount, 0);
    if (start < 0 || start >= TESRA_LOST_CONET_RECORDS) {
        *first = 0;
        *count = 0;
        return;
    }
    *first = start;
    *count = std::min(lost, TESRA_LOST_CONET_RECORDS - start);
}

QString lastLostTime(const Tesra_LostConetLogInfo &log, int channelIndex)
{
    if (channelIndex < 0 || channelIndex >= TESRA_LOST_CONET_CHANNELS)
        return kNone;
    const Tesra_LostConetChannelInfo &entry = log.Channels[channelIndex];
    if (entry.LostCount < 1)
        return kNone;
    // Added in 64 bits, so large values from the log cannot overflow before the range check. First
    // record 10 with 3 drops gives 12.
    const long long last = static_cast<long long>(entry.FirstRecord) + entry.LostCount - 1;
    if (last < 0 || last >= TESRA_LOST_CONET_RECORDS)
        return kNone;
    const Tesra_LostConetTime &record = log.Records[last];
    if (record.Channel != entry.Channel)
        return kNone;
    return field(record.Time, sizeof(record.Time));
}

QByteArray exportText(const Tesra_LostConetLogInfo &log, int channelIndex)
{
    QByteArray out;
    if (channelIndex < 0 || channelIndex >= TESRA_LOST_CONET_CHANNELS)
        return out;
    const Tesra_LostConetChannelInfo &entry = log.Channels[channelIndex];
    out += "IP:" + ipAddress(entry).toUtf8() + "\r\n\r\n";
    // This is the entry's own count. The times listed below stop at the end of the record array,
    // so there can be fewer of them.
    out += "Total drop times:" + QByteArray::number(entry.LostCount) + "\r\n\r\n";
    int first = 0;
    int count = 0;
    recordSpan(entry, &first, &count);
    int i = 0;
    while (i < count) {
        // "2024-05-01 08:30:00" splits into the date "2024-05-01" (10 characters) and, past the
        // space, the clock "08:30:00" from position 11.
        const QString date = recordTime(log, first + i).left(10);
        QList<QString> clocks;
        // The first record always matches, since its text contains its own beginning, so i
        // advances on every outer pass and the loop ends. Only neighbouring records are grouped: a
        // date that returns after another one opens a new group.
        while (i < count) {
            const QString time = recordTime(log, first + i);
            if (!time.contains(date))
                break;
            clocks.append(time.mid(11));
            ++i;
        }
        out += "Date:" + date.toUtf8() + " drop times:" + QByteArray::number(clocks.size()) + "\r\n";
        for (const QString &clock : clocks)
            out += "Drop time :" + clock.toUtf8() + "\r\n";
        out += "\r\n";
    }
    return out;
}

QString safeFolderName(const QString &name)
{
    QString safe;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QChar(0x7f))
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    // Trimmed before the checks below, so that " .. " is caught like ".." and a name of spaces
    // counts as empty.
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("Device");
    return safe;
}

} // namespace DropLogText
